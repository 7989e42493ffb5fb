#pragma once
// "Fraktales_Korn": a multi-scale grain grown over a stack of levels from a coarse grid up
// to full size, each level getting fresh noise and then resampled to the size of the
// next. The three entries differ only in where the grain goes: each of R, G and B (mask
// weight by the luminance), the value V of HSV or the lightness L of HSL (mask weight by
// the source's V or L; the grain moves them by at most about 0.5).
//
// Rows: 0 "ISO" (amplitude (int)(p^0.75 x 32766 + 1)), 1 "Zufall" (stream mixing steps
// (int)(p x 1000)), 2 "Iterationen" (levels - 1 = (int)(p x 50)), 3 "Maskierung" curve,
// 4 layer effect, 5 geometry. The aging look and the RAW development call it directly.
//
// The noise comes from the engine's generator and its eight indexed streams, reseeded on
// every run from fixed constants and the video frame; every stream serves fixed rows of
// each level, so a grain is the same on every run and with any number of threads. Leaves
// the generator at the frame seed and the streams at their mixed states.
// Returns 0, -1 when a plane or the tables cannot be had (nothing written), or
// MP_ABORTED when the engine's abort flag stopped the run.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelFractalGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelFractalHSVGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelFractalHSLGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
