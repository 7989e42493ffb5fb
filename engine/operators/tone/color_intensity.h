#pragma once
// Colour intensity and vibrance ("Farbleuchtkraft", "Farbdynamik", "Farbdynamik (Smart)"):
// each channel goes through the curve (log2(1 + x))^gamma, rescaled so that the pixel's
// channel sum stays, under a mask curve over the luminance. The vibrance operators weigh
// that change per pixel, sparing saturated pixels and hues far from sky blue.
//
// Rows of all three: 0 strength u (0..1), 1 mask curve (six points), 2 layer effect,
// 3 geometry. Besides these they read only lumr, lumg, lumb and geometry_needed, so other
// operators call them directly with records of their own. They work in place and
// always return 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelColorIntensity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorVibrance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelSmartColorVibrance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                       MP_Params *params);
