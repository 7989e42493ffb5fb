#pragma once
// Hue-weighted grey and colour-filter operators ("Graustufenumwandlung", "Farbfilter").
// Both work in place, pixel by pixel, and always return 0. The colour filter is also
// called directly by the infrared photo style with a record of its own.

#include <cstdint>

struct MP_Params;

// Rows: 0..5 the weights of red, yellow, green, cyan, blue and violet (0..1, 0.5 = weight
// 1), 6 layer effect, 7 geometry. Grey pixels keep their brightness whatever the weights.
int32_t MP_calcPixelGreyscale(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 filter hue (0..1 around the colour circle, red at both ends), 1 intensity
// (x 4), 2 decolouring (1 = the filtered grey only), 3 layer effect, 4 geometry.
int32_t MP_calcPixelColorFilter(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
