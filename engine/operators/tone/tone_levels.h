#pragma once
// Tone level adjustments: two operators that reshape the tonal scale and apply their
// curve as a gain on all three channels at the pixel's luminance, so the channel ratios
// stay.
//
// "Tonwerte justieren": eight tonal zones, from deep shadows to bright lights, are the
// ordinates of a natural cubic spline through (0, 0), (k/9, zone k) and (1, 1). At the
// catalogue defaults the curve is almost the identity.
//
// "Percentile justieren": the image's own luminance distribution places a shadow, a
// middle and a light level at chosen percentiles; pixels are mapped through two
// quadratic pieces between them (a parabola that rises from 0 at the shadow level to 1/2
// at the middle one and on to about 1 at the light level, and falls again above it);
// pixels below the shadow level become black.
//
// Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

// Rows: 0..7 the zones "tiefe Schatten" .. "helle Lichter" (0..1), 8 layer effect,
// 9 geometry. The luminance comes from the colour map while the engine option bits are
// positive. Returns -1 (destination untouched) when its table in the engine's scratch
// buffer or the colour map cannot be had, else 0.
int32_t MP_calcPixelAdjustLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 "Schatten", 1 "Mitteltöne", 2 "Lichter" (0..1), 3 layer effect, 4 geometry.
// The levels are measured over the whole source, geometry regardless. Returns 0.
int32_t MP_calcPixelpercentbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
