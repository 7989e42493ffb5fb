#pragma once
// Three local tone mappers that differ only in their gain:
//   TMintense       brightens each pixel by a gain inversely proportional to its own
//                   luminance and raises the result to the power 1.5 - luminance; the
//                   neighbourhood serves only the edge protection;
//   TMgradlum       mixes a luminance-normalised colour with the colour's direction, whose
//                   share grows with the local mean times the mean difference (the local
//                   gradient) relative to the pixel's luminance;
//   TMconstgradlum  mixes the colour with the colour scaled by 0.75 / (local mean + 0.01);
//                   the fourth root of the mean difference decides how much plain colour
//                   remains.
// Rows: 0 radius, 1 strength, 2 light compression, 5 mask curve, 6 layer effect,
// 7 geometry sets (3 and 4 are accepted and have no effect). Source and destination may
// be the same buffer. Returns 0, or -1 when a plane or buffer cannot be had.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelTMintense(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMgradlum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMconstgradlum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
