#pragma once
// Weight maps whose weight of a pixel depends on one 16-bit value of that pixel alone (its
// luminance, its largest channel, or in MP_calcPixelFastHDRrgrbgb its luminance and a
// chroma value): the weight function is evaluated once per value into a table, and the
// pixel pass reads the table. Frame, parameters and results: weight_map_frame.h. With
// x = i / 65535 for table entry i, the weights before clamping are:
//   entropy     c = x^E; (1 - |N - c|) |1 - c| E F                         (luminance)
//   maxentropy  c = ((0.999 i + 0.001) / 65535)^E, H = -c log2 c;
//               (1 - |N - H|) H F                                          (largest channel)
//   absdist     (1 - |N - x|) F |N / 2 + 1 - x| E / (N / 2 + 1)           (luminance)
//   rgbabsdist  the same                                                   (largest channel)
//   distance    c = log2(2 - 2 |0.5 - x^E|)^B; (1 - |N - c|) c F           (luminance)
//   rgrbgb      (chroma / 65535)^B (1 - |N - x^E|) F at luminance x, at most 1
// The luminance uses 14-bit weights at K = 16383, in rgrbgb at K = 16384, where the chroma
// is (|R - G| wb + |R - B| wg + |G - B| wr) >> 14.
//
// The first five keep their encoded weights in 131072 bytes of the engine's scratch buffer
// and return MP_OUTOFMEMORY (nothing written) when it cannot be had; rgrbgb needs no
// scratch. Otherwise 0.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelFastHDRentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params);
int32_t MP_calcPixelFastHDRmaxentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelFastHDRabsdist(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params);
int32_t MP_calcPixelFastHDRrgbabsdist(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t, int32_t, MP_Params *params);
int32_t MP_calcPixelFastHDRdistance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params);
int32_t MP_calcPixelFastHDRrgrbgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params);
