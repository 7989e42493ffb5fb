#pragma once
// Three graduated filters whose effect grows with a pixel's distance d from a line the
// user draws. The picture counts as the unit square whatever its aspect ratio (x / width,
// y / height), and d is the distance from the infinite line through the two points (from
// the first point when both are the same).
//
// "Tilt Shift" (MP_calcPixelTiltShift): the miniature look. A pixel is pulled towards the
// box mean of its neighbourhood by w = min(2d, 1)^(3.99 "Breite" + 0.001), three times in
// a row; then a logarithmic colour curve of exponent c changes the colourfulness while the
// channel sum stays (c from "Farbe": 2.5 p below 0.5, 10 p - 3.75 from there; 0 makes
// every pixel the grey of its channel mean).
// Rows: 0 "Radius" (reach (int)(p x 500 x previewscalingfactor x unit_kernel_multiplier),
// walked on the loop-step grid over the kernel rows lx the caller filled), 1 "Breite",
// 2 "Farbe", 3 line "Schärfegrenze", 4 layer effect, 5 geometry.
// Returns 0, -1 when its result image or planes cannot be had, or MP_ABORTED after a
// cancel (nothing written then).
//
// "Farbverlauf" (MP_calcPixelTiltColor): with Q = min(1, 4 "Breite" d), the pixel becomes
// Q parts its luminance times the tint and 1 - Q parts itself, and "Intensität" of its
// own luminance is given back. Rows: 0 "Breite", 1 "Intensität", 2 line "Position",
// 3 colour "Farbton" (p[3][2..4]), 4 layer effect, 5 geometry. Returns 0.
//
// "Helligkeitsverlauf" (MP_calcPixelTiltGamma): each channel goes K parts through the
// power curve v^g, K = min(1, d^(2 "Weichheit" + 1)), g = (1 - p) 1.8 + 0.1 from
// "Helligkeit", cubed above 1 (6.859 at 0, 1 at 0.5, 0.1 at 1). Rows: 0 "Helligkeit",
// 1 "Weichheit", 2 line "Position", 3 layer effect, 4 geometry. Returns 0. The RAW
// development chain runs it for its four graduated filters.
//
// All three run in place. Slider values outside 0..1 (a preset may hold anything) are
// taken as their nearest end; a line with a coordinate that is no finite number, or
// lies more than 10000 picture sides away, is replaced by the catalogue's default line.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelTiltShift(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelTiltColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelTiltGamma(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
