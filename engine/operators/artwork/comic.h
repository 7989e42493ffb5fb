#pragma once
// "Comic-Stil": draws the picture as a comic. Every pixel takes the average colour of a
// sparse neighbourhood (every second row and column of the kernel rows lx), optionally
// solarised and posterised by its own luminance, and is pulled toward the outline colour
// where the luminances of the neighbourhood differ strongly from its own.
//
// Rows: 0 "Radius" (1..50 px at full size: reach max(1, trunc(p x 50 x
// previewscalingfactor x unit_kernel_multiplier)), at most 500), 1 "Linienstärke"
// (difference exponent e = 1 - (p x 0.08 + 0.82)), 2 "Solarisierung" (strength s = p x 2
// + 1), 3 "Abstufungen" (posterize step q = (0.3 - p x 0.3) x 0.99 + 0.005), 4 colour
// "Farbe" (the outline colour), 5 layer effect, 6 geometry. Slider values from a preset
// are held to 0..1. In panorama mode the columns wrap around the sides.
//
// Per pixel, with c0 its 16-bit luminance, a the mean colour of the samples (0..1), m the
// mean of D[|c1 - c0|] over the samples' luminances c1, and the tables over the levels
// i (x = i / 65535) D = x^(e + 0.001), L = log2(1 + x), S = fmod(x s, 2) folded back
// above 1, P = max(0.001, x - fmod(x, q)) / max(0.001, x):
//   a is scaled to its largest channel times S[c0] when S[c0] > 0 and the pixel is not
//   black; t = 2 (m - 0.5), g = t^(1/4) (0 for t < 0), w = (1 - g)^2;
//   colour = (w L[a] + (1 - w) k) P[c0].
// The direct rows take c0 from the 14-bit luminance plane, the mixing rows from the
// pixel's float luminance.
//
// Source and destination may be one buffer (the result is built aside). Returns 0; -1
// when the luminance plane, the tables or the result image cannot be had (nothing is
// written then), -2 for a null pointer, MP_BADSIZE for pixels that are not RGB16 and
// MP_ABORTED when the abort flag cut the run short (the destination keeps what it held).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelComicPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
