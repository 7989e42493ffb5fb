#pragma once
// Two radial exposure operators around a movable centre. Both measure the distance from
// the centre with an aspect control a that blends between a circle (a = 0: units of the
// shorter side) and the image's own proportions (a = 1: each axis as a fraction of its
// length).
//
// MP_calcPixelVignette ("Vignettierung") darkens or lightens toward the borders along a
// cosine-power fall-off and can tint the outer zone. Rows: 0 strength (0.5 neutral,
// left darkens, right lightens), 1 sharpness, 2 aspect, 3 centre (entries 0 and 1 as
// fractions of width and height), 4 tint colour (entries 2, 3, 4), 5 layer effect,
// 6 geometry.
//
// MP_calcPixelCenterLight ("Zentrum belichten") raises every channel to a power that
// depends on the distance: one amount for the inner disc, one for the outer zone.
// Rows: 0 centre amount, 1 border amount (both 0.5 neutral; right lightens), 2 aspect,
// 3 centre, 4 layer effect, 5 geometry. The photographic-style operators call it
// directly with layer mode 0, opacity 100 and no geometry, in place or into a scratch
// image, and rely on that result.
//
// Both work in place and always return 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelCenterLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
