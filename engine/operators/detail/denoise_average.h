#pragma once
// Averaging noise reduction over the 3 x 3 block of every pixel.
//
// "Entrauschen" (MP_calcPixelDeNoiseAverage) mixes each pixel with the mean of its block,
// leaning to the mean where the eight neighbours are close to the pixel in luminance and
// to the pixel where they differ, through a power curve of the luminance difference.
// Rows: 0 "Schärfe" (exponent p + 0.005 of the curve; low "scharf", high "weich"),
// 1 "Maskierung" curve over the luminance, 2 layer effect, 3 geometry.
//
// MP_calcPixelSubDeNoiseAverage is the pipeline's lighter variant after tone mapping,
// without masking curve or layer effect: p[0][0] the share a of the mean, p[1][0] the
// balance b between the centre's and the mean's luminance, row 2 geometry. Border pixels
// average over the 6 or 3 pixels of their block that lie inside the image.
//
// Rows are clamped at the top and bottom, columns at the sides or, in panorama mode,
// wrapped. Both build the result aside, so source and destination may be one buffer.
// Return 0, -1 when the result buffer cannot be had, or MP_ABORTED when the engine's
// abort flag cut the run short; in both failures the destination is untouched.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseAverage(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelSubDeNoiseAverage(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
