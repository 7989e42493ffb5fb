#pragma once
// Gaussian smoothing by four box passes whose size follows the shorter picture side, so
// that a preview and the full picture are blurred in the same proportion:
// b = trunc(min(width, height) x p0^1.3 x 0.48), each pass a horizontal and a vertical
// box mean of radius b / 4 with the border sample repeated (no wrap, whatever the
// panorama mode). Below b = 4 the blur keeps the picture.
//
// "Gauss-Weichzeichnung" (MP_calcPixelGaussSmooth) writes the blurred colour;
// "Gauss-Weichzeichnung (Farbe)" (MP_calcPixelGaussSaturationSmooth) keeps all lightness
// detail: hue of the blurred colour, geometric mean of the two saturations and the
// source's lightness (in HSL), which smooths colour noise and blotches.
//
// Rows: 0 "Radius" (held to 0..1), 1 layer effect, 2 geometry. Every pixel reads only its
// own pixel of the source and of the blurred picture, so source and destination may be
// one buffer. Returns 0, -1 when the blurred picture cannot be had (destination
// untouched), or MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelGaussSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelGaussSaturationSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                          MP_Params *params);
