#pragma once
// The mean family of local tone mappers: each pixel is compared with the luminance-weighted
// mean of its neighbourhood, and the gain follows from that mean.
//   TMmeandiff  the pixel takes its neighbourhood's mean colour, rescaled by the ratio of
//               its own luminance to the local mean (reads neighbour colours from a copy
//               of the source in the scratch buffer);
//   TMmeanlog   a gain from a logarithmic curve of the local mean;
//   TMmeanlin   a linear gain damped by the local mean less a signed detail term;
//   TMmeanexp   a power of the pixel's luminance over the local mean.
// Rows: 0 radius, 1 strength, 2 light compression, 5 mask curve, 6 layer effect,
// 7 geometry sets (3 and 4 are accepted and have no effect). Source and destination may
// be the same buffer. Returns 0, or -1 when a plane or buffer cannot be had.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelTMmeandiff(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMmeanlog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMmeanlin(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMmeanexp(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Gain table of TMmeanlog over the local mean in 16-bit units, entries [first, end):
// G[i] = Lg[trunc(v x 65535)]^v / Lg[i]^v with v = strength x 0.999, Lg the engine's
// log2(1 + x) table.
void MP_TMmeanlogTableRows(int first, int end, float strength);
