#pragma once
// Luminance contrast ("Luminanz Kontrast"): compresses the large-scale brightness
// differences while keeping local detail. Each pixel's luminance is overlaid with the
// inverted luminance of its blurred surroundings, which gives a gain that lifts locally
// dark areas and lowers locally bright ones; a gamma curve and a luminance mask curve
// shape the result, which is then screened over the image by the square root of the
// strength.
//
// Rows: 0 strength, 1 detail size (blur kernel up to a quarter of the longer side),
// 2 brightness (gamma 8 .. 1 .. 0.1), 3 mask curve over luminance, 4 layer effect,
// 5 geometry.

#include <cstdint>

struct MP_Params;

// Reads only the source and writes only the destination; the two may be one buffer.
// Returns 0, or -1 with the destination untouched when the luminance plane, the colour
// map or the blur's work memory cannot be had.
int32_t MP_calcPixelLuminanceContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
