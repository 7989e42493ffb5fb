#pragma once
// "Weicher Kontrast": a soft-light gain of each pixel's luminance against a wide box blur
// of the luminance (of the inverted luminance on the "hell" side of the strength), which
// scales the pixel's colour, limited by a masking curve over the luminance.
//
// Rows: 0 "Glättung" (blur reach: a box radius of max(width, height) x p x 0.25 x 0.5,
// two passes), 1 "Stärke" (s = 8 p - 4; 0.5 leaves the image unchanged), 2 "Maskierung"
// curve, 3 layer effect, 4 geometry. Composites call it directly with records of their
// own, in place. The luminance plane and the blur's work plane lie in the engine's
// scratch buffer; when it cannot be had the entry reports completion and returns -1 with
// the destination untouched. Otherwise 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelSoftContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
