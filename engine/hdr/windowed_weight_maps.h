#pragma once
// Weight maps that compare each pixel's powered luminance P = (L / 65535)^E x 65535 with
// the samples of a window of radius R around it (weight_window.h), a bilateral-style local
// contrast scaled by the day-night factor and the exposure weight F:
//  - MP_calcPixelHDRlinear: mean of |dP|^B over the window (raw luminance, K = 16383);
//  - MP_calcPixelHDRloglinear: squared differences of log2 P, raised to B, averaged with
//    spatial and range weights, x 150 F, fourth root (bilateral B with 1.999);
//  - MP_calcPixelHDRquadriclinear: |dP|^(4B) averaged with spatial and range weights, x 150
//    F, eighth root (K = 16384);
//  - MP_calcPixelHDRlumentropy: (entropy of the sample + |dP|^0.1)^B averaged (K = 16384).
// At R = 1 each uses its four-neighbour form. Frame, parameters and results:
// weight_map_frame.h. Scratch: a 16-bit plane of W x H (8 x W x H bytes of pairs for
// loglinear, plus its 2 MiB exponent table); MP_OUTOFMEMORY with nothing written when it
// cannot be had.
//
// loglinear: a logarithm difference of 1 or more counts as the largest difference (the
// exponent table covers 0..1), and a black pixel's logarithm is that of the darkest
// non-black level, so black and near-black compare as alike instead of as undefined.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelHDRlinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params);
int32_t MP_calcPixelHDRloglinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params);
int32_t MP_calcPixelHDRquadriclinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRlumentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params);
