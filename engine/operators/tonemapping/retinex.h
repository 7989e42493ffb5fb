#pragma once
// Multi-scale retinex with colour restoration: the logarithm of a channel (or of the
// luminance) is averaged over a cascade of Gaussian blurs of growing sigma (2 up to 2 + L/2,
// L = clamp(max(width, height) / 20, 20, 250)), set against the logarithm of the pixel,
// restored in colour against the pixel's channel sum and stretched so that restored values
// in [20 - 3d, 20 + 3d] span the 16-bit range. The result is mixed back into the source by
// a strength curve over the source's channel mean, then by layer method, opacity and
// geometry sets.
//  - MP_calcPixelRetinex: per colour channel;
//  - MP_calcPixelLumRetinex: on the luminance (lumr, lumg, lumb); the restoration gives
//    each channel its own factor (channel values below 7 count as 7).
//
// Record: p[0][0] scales S = clamp(trunc(4 p + 1), 1, 5); p[1][0] curve strength k = p (k =
// p^0.8 for the luminance form); p[2][0] contrast d = 1.5 p + 1 (2.25 p + 1.25); row 5 the
// strength curve (six points over the channel mean 0..1); row 6 layer method and opacity
// in percent; row 7 geometry sets. Source and destination may be the same image (RGB16).
//
// Results: 0, or MP_OUTOFMEMORY when the result image or the engine's working memory
// (accumulator of W x H x 3 floats in the scratch buffer, two float planes)
// cannot be had; the destination is then untouched. Progress goes to the calling thread's
// window. The strength curve and the scratch buffer belong to the run (the scratch buffer
// is per thread), so two calculations may run retinex at once as long as neither uses
// geometry sets, whose tables are still engine-wide.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelRetinex(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelLumRetinex(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The engines: from source into result (RGB16, width x height), S scales, contrast d,
// progress offset + fraction x scale under progressId. Return 0, or MP_OUTOFMEMORY with the
// result unwritten. channels is 3.
int32_t MP_RetinexRGB(const uint16_t *source, uint16_t *result, int width, int height, int channels, float d, int S,
                      int progressId, float progressOffset, float progressScale);
int32_t MP_RetinexLum(const uint16_t *source, uint16_t *result, int width, int height, int channels, float d, int S,
                      int progressId, float progressOffset, float progressScale, const MP_Params *params);

// The front ends the two kernel entries forward to.
int32_t MP_RetinexApply(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_LumRetinexApply(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t destinationBytesPerPixel, MP_Params *params);
