#pragma once
// Operators for the bright end of the tonal range.
//
// Highlight recovery ("Spitzlichter wiederherstellen"): where the smoothed luminance is
// high each channel is pulled toward its square, four times over, which darkens and
// spreads washed-out tones; weakly coloured pixels keep their channel ratios. Rows:
// 0 strength, 1 smoothing of the luminance, 2 contrast exponent - 1 (hidden, 1 by
// default), 3 layer effect, 4 geometry. Returns 0, or -1 when its luminance plane or the
// engine scratch buffer cannot be had (the destination is then untouched).
//
// Highlight protection (internal, no catalogue entry): bright pixels are compressed
// through the curve (log2(1 + x))^P, weighted by the cube of their luminance. Rows:
// 0 pass count (0..1 gives 1..10 passes), 1 protection amount, 2 curve strength,
// 3 layer effect, 4 geometry. Always returns 0.
//
// Both work in place; with separate buffers they give the in-place result.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHighlightRecover(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelHighlightProtect(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The protection curve's exponent P for the pass count N and the curve strength d:
// 0.625 at d = 0, rising to 3.136 at d = 1 with one pass.
float MP_HighlightProtectExponent(int passes, float strength);
