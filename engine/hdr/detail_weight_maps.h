#pragma once
// Weight maps by the local detail around each pixel. A gradient energy A is computed for
// every pixel against its four direct neighbours (up, down, left, right; outside the image
// the pixel itself), summed over the kernel window of radius R (the record's lx rows), or
// over the five-point cross when R is 1, and the weight is
//   sqrt(sum / 65535^2) x (1 - |N - m / 65535|) x 0.2 x F, at most 1,
// m = ((R + G + B) x 5461) >> 14 the pixel's mean. MP_calcPixelHDRdetail squares the
// differences of the powered luminance L^(E^0.5) (14-bit weights at K = 16383);
// MP_calcPixelHDRrgbdetail adds the largest difference of the powered channels c^(E^1.5).
// Frame, parameters and results: weight_map_frame.h.
//
// Two float planes of W x H (8 x W x H bytes of the engine's scratch buffer) hold the
// energies and their sums of four along each row; MP_OUTOFMEMORY (nothing written) when
// they cannot be had, else 0.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelHDRdetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                              int32_t, MP_Params *params);
int32_t MP_calcPixelHDRrgbdetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params);
