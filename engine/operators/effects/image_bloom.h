#pragma once
// Two glow operators on interleaved RGB16 images; both may run in place.
//
// "Bildleuchten" (MP_calcPixelImageBloom): every pixel is pulled towards the squared,
// colour-temperature-tinted mean luminance of its neighbourhood (reach up to 500 pixels),
// so that bright surroundings bloom over the picture.
// Rows: 0 "Radius" (reach (int)(p x 500 x previewscalingfactor x unit_kernel_multiplier),
// walked on the loop-step grid over the kernel rows lx of the record), 1 "Stärke"
// (s = p x 0.5), 2 "Temperatur" (p x 15500 + 1000 kelvin), 3 "Maskierung" (spline over
// the pixel's own luminance), 4 layer effect, 5 geometry.
// Style looks call it directly with a record of their own (rows 0 to 5, lx and lx_max
// filled for their reach). Returns 0, -1 when its plane or tables cannot be had, or
// MP_ABORTED after a cancel (nothing written then).
//
// "Neon Leuchten" (MP_calcPixelNeonLight): pixels close to the glow colour in direction
// are marked in a plane, the plane is blurred widely and added in the glow colour to a
// copy of the image darkened by a power curve.
// Rows: 0 "Stärke" (gain p x 5), 1 "Weichheit" (blur size max(max(w, h) x (p x 0.1 +
// 0.025) x 0.48 - 1, 2)), 2 "Abdunkeln" (exponent p^2 x 10 + 1), 3 "Farbton" (glow colour
// in p[3][2..4]), 4 layer effect, 5 geometry.
// Returns 0, -1 when its planes or table cannot be had or the blur fails, or MP_ABORTED
// after a cancel (nothing written then).
//
// Slider values outside 0..1 (a preset may hold anything) are taken as their nearest end.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelImageBloom(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelNeonLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
