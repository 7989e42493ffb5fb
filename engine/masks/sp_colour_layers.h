#pragma once
// The colour layers of the selective painter's local effects: the eight colour filters
// (a coloured glass in front of monochrome film, at fixed hues) and the colorize layers
// (a tint toward a chosen colour with its own brightness curve, contrast and luminance
// coupling). Both change destination pixels x0 <= x < x1, y0 <= y < y1 in place, weighted
// by the layer's opacity and its mask read through the call's column and row maps.

#include <cstdint>

struct SPEffectParams;

// Channel weights of a colour filter at `hue` degrees (any value; taken around the circle)
// with `strength`: red 1.4, green and blue -0.22 at hue 0 and strength 0.45. False, and
// the weights untouched, for a hue or strength that is not a finite number.
bool MP_CalcSPColorFilterWeights(float hue, float strength, float weights[3]);

// A colour-filter layer: each pixel keeps its colour ratios while its brightness moves
// toward the grey the filter lets through. Nothing is written for a missing block,
// destination, mask or map, a layer outside 0..7 or a hue or strength that is not finite.
void MP_CalcSPEffects_ColorFilter(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, float hue, float strength);

// Exponent of the colorize tint curve for a brightness of 0..1 (0.5 gives 1, 0 gives
// 2^2.5, 1 gives 0.15); the brightness is held to 0..1, a NaN counting as 0.
float MP_CalcSPColorizeExponent(float brightness);

// A colorize layer: the tint directly (blend mode below 1) or through the layer blend mode.
// The layer's colour, luminance, brightness, contrast and opacity are held to 0..1 (a NaN
// counts as 0). Nothing is written for a missing block, destination, mask or map, a layer
// outside 0..7, or when the tint curve cannot be had.
void MP_CalcSPEffects_Colorize(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                               const int32_t *columnMap, const int32_t *rowMap);
