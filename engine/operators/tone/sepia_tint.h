#pragma once
// Sepia tint ("Sepia Tönung"): tints the image toward a tone colour by a mask curve over
// the luminance. The tone colour is shifted so that its mean is 1, and a masked pixel
// becomes its luminance times that tint; a mask of 0 leaves the pixel as it is. The
// pipeline's toning stage and style operators also run it directly with records of
// their own.

#include <cstdint>

struct MP_Params;

// Rows: 0 mask curve "Maskierung", 1 tone colour "Farbton" (red, green, blue in entries
// 2..4), 2 layer effect, 3 geometry. Source and destination may be one buffer. Returns 0.
int32_t MP_calcPixelSepia(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
