#pragma once
// Colour operators that change each channel by a tone curve of its own: levels per channel
// ("RGB Transformation"), an automatic per-channel stretch between two percentiles
// ("gewogene Farbkanäle") and bleaching toward white under a luminance curve ("graue
// Tinte"). Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

// Rows 0..8: black point, gamma and white point for red, green and blue (sliders, 0..1);
// 9 layer effect, 10 geometry. Also run by the automatic RGB transform with measured
// points. Returns 0.
int32_t MP_calcPixelRGBTransform(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows 0..2: the spread of red, green and blue (share of pixels clipped at each end);
// 3 layer effect, 4 geometry. Returns 0.
int32_t MP_calcPixelWeighedRGB(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 bleaching strength, 1 mask curve over luminance, 2 layer effect, 3 geometry.
// The high-key style runs it with a constant curve. Returns 0.
int32_t MP_calcPixelColorTint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
