#pragma once
// "Entrauschen (Gap Fill)" (MP_calcPixelDeNoiseGapfill): isolated noise filled in
// n = trunc(9 p[1][0] + 0.1) + 1 rounds (1..10). In round j a pixel becomes the per-channel
// median of its 3 x 3 block, mixed with the block's mean by s_j, and that mixed with the
// pixel by the masking curve of row 3 at its luminance, but only where the largest
// difference between the pixel's luminance and the 14-bit luminances of its block lies in
// [min(t_j / 4, 0.02), t_j): the block is neither flat already nor holds an edge. The
// threshold t_j = (n - j) g / n (g = p[0][0], "Grenzwert") and the smoothing s_j =
// (n - j) s / n (s = p[2][0], "Glätten") shrink from round to round; every other pixel
// passes through the float conversion (v x k x 65535, truncated). Row 4 is the layer
// effect, row 5 the geometry: both act in a final mix against the source, and a pixel
// outside every geometry set is never filled.
//
// Rows above and below the picture are held to its first and last row; columns are held
// to its sides or, in panorama mode, wrapped. Slider values from a preset are held to
// 0..1 (NaN to 0), so the round count stays within 1..10 and a mix never leaves the
// samples' range. The rounds alternate between two buffers of their own (the last one
// writes the destination when no mix follows and it does not read it), so source and
// destination may be one buffer. Returns 0, -1 when a buffer or the curve table cannot be
// had (destination untouched), or MP_ABORTED when the engine's abort flag cut the run
// short (the destination then holds no valid result: unwritten or partly written).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseGapfill(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
