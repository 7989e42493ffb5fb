#pragma once
// Weight maps over colour measures in the window of the windowed weight maps
// (weight_window.h), without the global exponent:
//  - MP_calcPixelHDRlumrgb: how far the colours around a pixel deviate from their own
//    luminance, relative to the pixel's luminance: (deviation / luminance)^B averaged with
//    spatial and range weights, x F x day-night;
//  - MP_calcPixelHDRsatlig: the differences of saturation and value to the neighbourhood,
//    each raised to B, averaged, x 10 F x day-night, square root.
// Luminances at K = 16384. At R = 1 each uses its four-neighbour form. Frame, parameters
// and results: weight_map_frame.h. Scratch: 8 x W x H bytes of pairs, and for satlig a
// luminance plane of 2 x W x H bytes of its own; MP_OUTOFMEMORY with nothing written when
// either cannot be had.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelHDRlumrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params);
int32_t MP_calcPixelHDRsatlig(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params);
