#pragma once
// The luminance plane of the selective painter's local effects: one unsigned 16-bit value
// a pixel, (R + G + B) / 3 of the destination image in 14-bit fixed point, for the steps
// that look at a pixel's surroundings (sharpen, details, beauty, texture relief).

#include <cstdint>

struct SPEffectParams;

// Writes L(x, y) = ((R + G + B) x 5461) >> 14 of the block's destination image (in its
// current state) into `scratch`, a plane of out_width x out_height values with row stride
// out_width, over the rectangle x0 <= x < x1, y0 <= y < y1 grown by `radius` on every side
// and clipped to the image; plane values outside the grown rectangle are not written. A
// negative radius counts as 0. The rows run in the composite's bands. Does nothing for a
// missing block, destination or plane.
void MP_CalcSPLuminanceMap(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1, int radius);
