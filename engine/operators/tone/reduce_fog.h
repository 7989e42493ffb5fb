#pragma once
// "Nebel reduzieren": removes haze in three chained steps on a work image, then mixes the
// result in with the operator's own layer effect and geometry:
//   1. the weighted black and white point stretch at spread 0.25 S, blended over the
//      source with opacity sqrt(S);
//   2. light and shadow darkening the lights ("Lichter anpassen" 0.5 - 0.5 S);
//   3. from S = 0.001 on, a large-radius local contrast (radius 0.5, strength 0.5 S +
//      0.25) under a midtone curve, its kernel rows filled for that radius.
// Rows: 0 "Stärke" S, 1 layer effect, 2 geometry.
//
// Progress: the window is cut into thirds, one per step (also for a skipped step); the
// window is left moved on behind the run. Returns 0 whatever the chained operators
// return, or -1 with the destination and the progress window untouched when the work
// image cannot be had. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelReduceFog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
