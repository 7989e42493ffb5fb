#pragma once
// Passes over single-channel 16-bit planes (w x h values, top row first, 0 = not
// selected, 65535 = fully selected): the luminance plane of an RGB16 image, the detail
// and block-artefact masks of a luminance plane, stretching, smoothing, inverting,
// lifting and intersecting masks, showing a mask in an image and blending two images
// through a mask. Each call keeps its job record to itself. The MP_Params pointers are
// handed to the workers; only the luminance pass reads its record.

#include <cstdint>

struct MP_Params;

// Luminance plane of the RGB16 image src: with 14-bit weights from the record's lumr,
// lumg, lumb, or, while the engine option bits are not 0 and `weights` is given, with
// that image's three channels as per-pixel weights summing to at most 32767.
void MP_MT_CalcGrey16Luminance(const uint16_t *src, const uint16_t *weights, uint16_t *luminance, int width, int height,
                               MP_Params *params);

// Detail mask of a luminance plane: high where the 3 x 3 neighbourhood varies. The
// sensitivity s (0..1) shapes the curve, `emphasis` (-1..1) adds the bright (> 0) or dark
// (< 0) half of the centre luminance, a negative `sign` inverts the mask. `bands` is the
// requested band count (lowered for small images). Nothing when a plane is null.
void MP_MT_CalcGrey16DetailMask(float sensitivity, float emphasis, float sign, int unused, int bands, int width,
                                int height, const uint16_t *luminance, uint16_t *mask, MP_Params *params);

// Block-artefact mask: highest at the borders and corners of the 8 x 8 pixel grid that
// block compression leaves, (d / (3.5 sqrt 2))^((1 - s) 7 + 1) with d the distance of
// (x mod 8, y mod 8) from the block's centre; `emphasis` and `sign` as for the detail
// mask. Nothing when a plane is null.
void MP_MT_CalcGrey16ArtifactMask(float sensitivity, float emphasis, float sign, int bands, int width, int height,
                                  const uint16_t *luminance, uint16_t *mask, MP_Params *params);

// Stretches the mask in place so that its minimum becomes 0 and its maximum 65532; a flat
// mask is left unchanged.
void MP_MT_NormalizeGrey16(uint16_t *mask, int width, int height, MP_Params *params);

// Box-blurs the mask in place: nothing below radius 1, one pass up to radius 1, two above.
// Wraps around the edges in panorama mode. `work` holds at least width x height values.
void MP_SmoothGrey16MaskTmp(uint16_t *mask, int width, int height, float radius, uint16_t *work);

// The same with a work plane of its own, the kernel size trunc(radius) spread over the
// passes (ceil(k / passes) first, the rest in the second); the mask stays as it was when
// the work plane cannot be had.
void MP_SmoothGrey16Mask(uint16_t *mask, int width, int height, float radius);

// 65535 - v for every value when `flag` is not 0 (callers pass trunc(slider + 0.4), so a
// 0..1 slider inverts from 0.6 up).
void MP_MT_InvertGrey16(uint16_t *mask, int width, int height, int flag, MP_Params *params);

// v = trunc(v x + (1 - x) 65535) in single precision, so nothing falls below (1 - x) 65535;
// nothing when x >= 1 (or NaN). Callers keep x within 0..1.
void MP_MT_LiftGrey16(uint16_t *mask, int width, int height, float x, MP_Params *params);

// destination = min(destination, source), value by value.
void MP_MT_MinGrey16(uint16_t *destination, const uint16_t *source, int width, int height, MP_Params *params);

// Paints the mask into the RGB16 image as grey: each channel c becomes
// (c (16384 - s) + s m) >> 14 for the mask value m; nothing for a strength s below 3,
// strengths above 16384 count as 16384.
void MP_MT_ShowGrey16OnRGB16(uint16_t *image, const uint16_t *mask, int width, int height, int strength,
                             MP_Params *params);

// image = mask x image + (1 - mask) x other per channel with 14-bit weights, the weight
// rounded so that a mask of 65535 keeps the image exactly and 0 gives the other image
// exactly. Nothing when a pointer is null or a size below 1.
void MP_MT_BlendRGB16ByGrey16Mask(int width, int height, const uint16_t *other, uint16_t *image,
                                  const uint16_t *mask);
