#pragma once
// The combined import pass of a freshly loaded exposure: in one pass a 3 x 3 luminance
// smoothing, a desaturation of dark areas, per-channel balance gains and the colour-space
// conversion through two 3 x 3 matrices. An internal operator, on the processor only.
//
// Rows: p[0][0] smoothing strength (below 0: none), p[1][0] dark-area desaturation (0 or
// 1), p[2][0..2] balance values of red, green and blue, p[3][0..8] and p[4][0..8] the two
// matrices, row-major. The smoothing window wraps at the left and right edges while the
// engine's panorama mode is on. The result is built in the engine's scratch buffer, so the
// operator works in place. Returns 0, -1 when the scratch buffer cannot be had, or
// MP_ABORTED when the engine's abort flag cut the run short; the destination is untouched
// in both failures.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelCombinedPrePass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
