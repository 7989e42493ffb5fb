#pragma once
// "Chrominanz ausgleichen" (MP_calcPixelBalanceChroma): evens out the chroma of each pixel
// on its own. In N rounds every channel loses a share that grows with its square, so the
// strongest channels lose most, and the pixel's luminance is restored after each round;
// dark pixels (luminance below 1/15) are spared in proportion. Then each channel goes
// through the curve (ln(1 + x) / ln 2)^gamma and the channels are rescaled to keep their
// sum, and the masking curve over the source luminance mixes the result in.
//
// Rows: 0 "Stärke" (s = 0.1 p0), 1 "Iterationen" (N = trunc(19 p1 + 0.1) + 1, 1..20),
// 2 "Maskierung", 3 layer effect, 4 geometry; sliders held to 0..1. gamma =
// ((1.5 s N) / 20 + 0.125) x 10, 1.25..2.75. Every pixel reads only itself, so source and
// destination may be one buffer. Returns 0, -1 when its tables cannot be had, or
// MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelBalanceChroma(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
