#pragma once
// Gradient-compression tone mapper: the local mean luminance of each pixel's neighbourhood
// is compressed with an exponent that grows with the neighbourhood's mean luminance
// difference, so flat regions are pulled towards a common level while regions of strong
// local differences keep more of their contrast.
// Rows: 0 radius, 1 strength ("Intensität"), 2 light compression, 3 and 4 macro and micro
// detail (accepted, without effect), 5 mask curve, 6 layer effect, 7 geometry sets. Source
// and destination may be the same buffer. Returns 0, or -1 when the luminance plane or the
// colour map cannot be had.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelTMfattal(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
