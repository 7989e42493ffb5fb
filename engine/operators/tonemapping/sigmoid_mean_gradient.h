#pragma once
// Two local tone mappers driven by the signed mean difference of the neighbourhood
// (positive where the pixel is brighter than its weighted surroundings):
//   TMsigmoid      scales the colour by the pixel's luminance over a logistic curve of
//                  log2(1 + luminance) that the signed difference shifts: a pixel brighter
//                  than its surroundings is lifted more, a darker one less;
//   TMlummeangrad  scales the colour by the reciprocal of the local mean plus a signed
//                  power of the signed difference, blended with the plain colour by the
//                  strength.
// Rows: 0 radius, 1 strength, 2 light compression, 5 mask curve, 6 layer effect,
// 7 geometry sets (3 and 4 are accepted and have no effect). Source and destination may
// be the same buffer. Returns 0, or -1 when a plane or buffer cannot be had.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelTMsigmoid(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMlummeangrad(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Slope table of TMlummeangrad for entries [first, end): (i / 65535)^(1 - 0.5 x strength).
void MP_TMlummeangradTableRows(int first, int end, float strength);
