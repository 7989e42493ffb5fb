#pragma once
// Normalisation between a dark and a light point found in the image itself
// ("Normalisieren", "Normalisieren (RGB)"). A histogram of the pixel means, sampled on a
// grid of every q-th row and column (q = 1..4 by the shorter side), cuts off 0.25 % of
// the darkest and the brightest samples per amount of 1; the colour averages of the
// samples beyond the cuts then become 0 and 1 of each channel.
//
// "Normalisieren" rows: 0 shadow amount, 1 light amount (2 x p, 1 at the default 0.5),
// 2 layer effect, 3 geometry. The iterative tone mapper calls it directly, in place, with
// rows 0 to 3 of a record of its own and relies on it reading nothing else of them.
// "Normalisieren (RGB)" rows: 0..5 shadow and light amounts of red, green and blue in
// turn, 6 layer effect, 7 geometry; the cuts follow the largest shadow and light amount.
//
// Amounts above 1 widen the cuts but move the points no further. Both work in place and
// always return 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelBalanceShadowLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                       MP_Params *params);

int32_t MP_calcPixelBalanceRGBShadowLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                          MP_Params *params);
