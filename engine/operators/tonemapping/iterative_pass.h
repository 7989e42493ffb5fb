#pragma once
// The tone-mapping pass of the iterative tone mappers: the colour after the light
// compression times a gain read at the pixel's local mean m from the iteration gain table
//   G[0] = 1 - s,  G[x] = (1 - s) + (x / s)^0.0625 x s^2 / x,
// which is 1 where m equals the strength s, above 1 in darker and below 1 in brighter
// surroundings. It runs once per iteration over the mapper's working image; the caller
// owns the luminance plane (width x height) and the colour map (width x height x 3), which
// the pass fills. Source and destination may be the same buffer. No progress is reported.
// Returns 0, -1 when a plane is missing, -2 when an image is missing.

#include "core/params.h"

#include <cstdint>

int32_t MP_TMcalcIterPass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                          uint16_t *luminance, uint16_t *colmap);

// The iteration gain table for entries [first, end).
void MP_TMiterTableRows(int first, int end, float strength);
