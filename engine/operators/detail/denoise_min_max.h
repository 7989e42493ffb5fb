#pragma once
// "Entrauschen (Min-Max)": luminance noise reduction in a 3 x 3 neighbourhood. Each
// pixel's colour is scaled by the ratio of its neighbourhood's mean luminance to its own;
// the correction is damped where the neighbourhood's luminance range is wide, so edges
// stay. All three channels share one gain, so their ratios stay too.
//
// Rows: 0 "Schärfe" (strength k = 0.99 p^0.25; 0 leaves the image unchanged),
// 1 "Maskierung" curve over the luminance, 2 layer effect, 3 geometry. Rows are clamped
// at the top and bottom, columns at the sides or, in panorama mode, wrapped. The local
// contrast operators run it as their pre-denoise. Source and destination may be one
// buffer. Returns 0, -1 when the luminance plane cannot be had (destination untouched),
// or MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseMinMax(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
