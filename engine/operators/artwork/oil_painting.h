#pragma once
// "Gemälde": flattens the picture into patches of paint. Each pixel looks at the samples
// of a superquadric disc around it (the record's kernel rows lx, every loop step d in
// rows and columns); when a clear majority of them is darker than the pixel (channel sum
// below its own) or a clear majority is not darker, the pixel takes their mean colour,
// otherwise it keeps its own. Edges between light and dark survive, flat parts smear.
//
// Rows: 0 "Radius" (0..500 px at full size: K0 = trunc(p x 500 x previewscalingfactor x
// unit_kernel_multiplier); the walk reaches K = K0 lowered to a multiple of d, at least
// 1), 1 layer effect, 2 geometry. Rows are cut at the top and bottom on the grid of d
// (in panorama mode a walk that would leave the top starts at the top row), columns at
// the sides or, in panorama mode, wrapped around them. A pixel whose walk meets no sample
// keeps its colour.
//
// The result is built aside, so source and destination may be one buffer. Returns 0,
// -1 when the result buffer cannot be had, MP_ZEROPOINTER without a buffer or record,
// MP_BADSIZE for pixels that are not RGB16 and MP_ABORTED when the abort flag cut the run
// short; the destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelOilpaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
