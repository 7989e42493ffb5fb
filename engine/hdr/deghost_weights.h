#pragma once
// De-ghost weights of one exposure: its threshold bitmap (by the engine's de-ghost option
// and local method) is compared with the reference exposure's in square blocks from 16
// pixels down to 4 (or 1); a block where too many decided pixels disagree is a ghost and
// gets a soft negative spot in both correction planes, so the fusion counts the exposure
// less there. The planes accumulate: callers clear them before a fresh run.

#include <cstdint>

// pw x ph: preview size, at which the bitmaps are compared (exposure: the preview RGB16
// image, reference: the reference bitmap, previewPlane: the preview correction plane);
// fw x fh: full size of fullPlane. strength: the de-ghosting strength; gradientSize and
// gradientFloor: the gradient sliders (see below); gradientFlags: direction bits of
// MP_CalcDeGhostGradientWeight, 0 for none. Reads the preview scaling factor and the
// 360-degree panorama flag.
// Returns 1 when a block was painted, 0 when none was (also for an exposure too dark or
// too bright for a meaningful bitmap, or a local method outside 0..3), MP_OUTOFMEMORY when
// the scratch bitmap cannot be had, MP_ZEROPOINTER for a missing image or reference.
int MP_CalcDeGhostWeights(int pw, int ph, int fw, int fh, const uint16_t *exposure, const uint8_t *reference,
                          int16_t *previewPlane, int16_t *fullPlane, float strength, float gradientSize,
                          float gradientFloor, int gradientFlags);

// Gradient bits: 0x01 top edge, 0x02 bottom edge, 0x04 left edge, 0x08 right edge,
// 0x10 centre, 0x20 corners, 0x40 vertical middle line, 0x80 horizontal middle line.
// Result: g^exponent x (1 - floor) + floor with g the largest weight of the set bits at
// (x, y) (clamped to the w x h image); exactly 1 for flags 0.
float MP_CalcDeGhostGradientWeight(int flags, float exponent, float floor, float x, float y, int w, int h);
// The gradient slider v (0..1) as exponent: (((1 - v) 0.75 + 0.25 - 0.5) 1.5 + 1)^2.5.
float MP_CalcDeGhostGradientPower(float v);
// The gradient minimum slider v (0..1) as floor: v^1.9.
float MP_CalcDeGhostGradientGamma(float v);
