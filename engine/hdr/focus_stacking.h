#pragma once
// Focus-stacking weight maps: run once per exposure of a focus stack (one scene shot at
// different focus distances), each gives every pixel a weight that grows with the local
// sharpness, so that the fusion takes every part of the picture from the exposure in which
// it is sharpest. They have the form of the HDR weight maps (weight_map_frame.h: RGB16
// source, separate 16-bit destination plane, bytes-per-pixel arguments not read) and are
// run by kernel name.
//
// Record: p[0][0] radius (R = trunc(p0 x 50 x previewscalingfactor x unit_kernel_multiplier),
// cut to a multiple of the loop step, at least 1: R'), p[2][0] weight (G = (2 p2)^3),
// p[3][0] threshold; p[1][0] is not read. The window of a pixel is rows y - R' .. y + R' and
// in row ky the columns x - lx[500 + ky] .. x + lx[500 + ky] of the record, clipped to the
// image. Every member stores v = min(1, max(0, mean x G - theta)) as trunc(v x 65534 + 1).
//
// Kinds:
//  - measure members: a per-pixel sharpness measure averaged over the window, once
//    (mce, mse, var, rgb) or as the mean of three full-size maps made at scales 1, 1/2 and
//    1/4 (the pyramid members). Measure types: 0 (mce) root of the mean cubed difference of
//    the channel sum to the eight surrounding pixels; 1 (mse) root mean square of the
//    twelve channel differences to the four neighbours; 2 (var) their mean absolute value;
//    3 (rgb) mean absolute deviation of the luminances of the pixel and its four neighbours
//    from their mean. Neighbours beyond the edge are the nearest pixels inside.
//  - window members: lin, the distance of the centre luminance from the window's mean;
//    lum, the mean luminance difference to the centre.
//  - point-spread members (radius R not cut): the mean of |difference|^1.5 of luminances
//    (psflum) or |difference|^1.25 of channels (psfrgb) between neighbouring pixels, in all
//    eight directions, on a grid of step trunc(R^0.4) over the window.
// Thresholds: p3 x 0.5 x (0.14 mce, 0.27 mse, 0.4 var, 0.72 rgb) divided by megapixels^0.08
// above one megapixel; lin p3 x 0.13; lum p3 x 0.29 divided by megapixels^0.01 above one
// megapixel; point-spread p3^1.8 x 0.13.
//
// Results: 0, or MP_OUTOFMEMORY with the destination untouched when the scratch (the
// engine's scratch buffer: 8 x W x H bytes for the measures, 2 x W x H for the luminance
// plane; 8 x W x H more for the pyramid's levels) cannot be had. A pyramid level too small
// to have a pixel is left out of the mean.

#include "core/params.h"

#include <cstdint>

// The measure engines under the measure members: type 0..3 as above.
int32_t MP_CalcFocusStackMeasure(int type, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                                 const MP_Params *params);
int32_t MP_CalcFocusStackPyramid(int type, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                                 const MP_Params *params);

int32_t MP_calcPixelHDRfocusstackmce(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackmse(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackvar(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpyramidmce(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                            int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpyramidmse(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                            int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpyramidvar(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                            int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpyramidrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                            int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstacklin(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstacklum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpsflum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params);
int32_t MP_calcPixelHDRfocusstackpsfrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params);
