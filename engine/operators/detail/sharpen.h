#pragma once
// Small-radius sharpeners: each pixel's luminance is stretched against the darkest and
// brightest luminance of its 3 x 3 neighbourhood, and its colour scaled by the resulting
// gain, so that the channels keep their ratios. Both read the neighbourhood from a 16-bit
// luminance plane in the engine's scratch buffer, so they may run in place; both return
// 0, or -1 when the plane cannot be had (nothing written).

#include <cstdint>

struct MP_Params;

// "Schärfen": rows 0 "Stärke" (0..1; 0 leaves the image unchanged), 1 "Maskierung" curve
// over the luminance, 2 layer effect, 3 geometry. The luminance is mapped from
// [N / 2, 32768 + M / 2] onto 0..1 (N, M the window's extremes in 16-bit units), faded in
// over window contrasts up to 1/20 of the range.
int32_t MP_calcPixelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The sharpening step that follows a tone mapper (not in the catalogue): rows 0 strength
// (0..1), 1 how far the window's extremes replace the pixel's own luminance (0..1),
// 2 geometry. In 16-bit units throughout; a result above 65535 is cut.
int32_t MP_calcPixelSubSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
