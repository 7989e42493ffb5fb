#pragma once
// "Entrauschen (Median)" (MP_calcPixelDeNoiseMedian): each channel of each pixel mixed with
// the median of that channel over the pixel's 3 x 3 block, t = q median + (1 - q) centre,
// q = p[0][0] ("Schärfe", held to 0..1), and t mixed with the centre by the masking curve
// of row 1 at the centre's luminance. Row 2 is the layer effect, row 3 the geometry.
//
// Rows above and below the image are clamped in both modes; columns are clamped at the
// sides or, in panorama mode, wrapped. The direct path works on the 16-bit samples and
// truncates once, the mixing path on fractions; so a sample can come back one step higher
// on the direct path. With q = 1 and the curve at 1 every channel becomes exactly its
// 3 x 3 median (the exposure loader removes hot pixels so). The result is built aside, so
// source and destination may be one buffer. Returns 0, -1 when the result image or the
// curve table cannot be had (destination untouched), or MP_ABORTED when the engine's
// abort flag cut the run short (destination untouched, or partly copied when the flag
// came during the final copy).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseMedian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
