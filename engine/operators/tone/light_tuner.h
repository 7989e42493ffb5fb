#pragma once
// Light tuner ("Lichttuner"): relights the image as if its luminance were a relief lit
// from a chosen direction. The local luminance slope (dx, dy) of every pixel comes from a
// derivative-of-Gaussian kernel over its neighbourhood; the cosine c between the normal
// (dx, dy, 1) and the light vector ((x - 0.5) / 2, (y - 0.5) / 2, 0.1) of the position
// (x, y) becomes the factor |c|^e x (1 + e / 2) on all three channels. A flat image lit
// from the centre position is thus multiplied by 1 + e / 2.

#include <cstdint>

struct MP_Params;

// Rows: 0 "Radius" (0..1 of 50 pixels, scaled by the preview and unit factors, at least
// 1), 1 "Lichtschärfe" (exponent 2 x value + 0.001), 2 "Position" (x, y, 0..1 of the
// image), 3 layer effect, 4 geometry. lx of the record must hold the row half-widths of
// the neighbourhood (MP_CalcKernelLx) for a reach not above the radius; columns beyond the
// radius are not read. In panorama mode the columns wrap around the left and right edges.
// Source and destination may be one buffer. Returns 0, or -1 (destination untouched)
// when its luminance plane in the engine's scratch buffer cannot be had.
int32_t MP_calcPixelLightTuner(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
