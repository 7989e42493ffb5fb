#pragma once
// The geometry step of RAW development: lens distortion, vertical and horizontal
// perspective, rotation, zoom (with an automatic fit that leaves no empty border),
// trapezoid and stretch in both directions, aspect and shift. Each output pixel is mapped
// back to a source position and sampled bilinearly; a position outside the picture gives
// black. An internal operator, on the processor only.
//
// Rows, each a slider position as a fraction (0.5 the neutral middle): p[0][0] lens
// (exactly 0.5: off), p[1][0] vertical and p[2][0] horizontal perspective, p[3][0]
// rotation (20 degrees either way), p[4][0] zoom offset (0 = factor 1), p[5][0] aspect,
// p[6][0] and p[6][1] shift left-right and top-bottom, p[7][0] and p[7][1] the centre as
// fractions of width and height, p[8][0] the automatic fit (non-zero after truncation),
// p[9][0..3] one minus the trapezoid top-bottom, trapezoid left-right, stretch top-bottom
// and stretch left-right positions.
//
// The result is built aside, so source and destination may be one buffer. A picture one
// pixel wide or high has no area to sample between and passes unchanged. Returns 0, -1
// when the work image cannot be had, or MP_ABORTED when the engine's abort flag cut the
// run short; the destination is untouched in both failures.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelRAWGeometry(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
