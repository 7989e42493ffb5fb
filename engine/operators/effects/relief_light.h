#pragma once
// Two operators that light the slope of the picture's luminance as if it were a surface;
// both may run in place (their neighbourhoods are read from a luminance plane, the image
// only at the pixel itself).
//
// The slope around a pixel (x, y) is summed over the kernel rows k = -R..R that lie in
// the picture (rows never wrap), each row as wide as the half-width lx[500 + k] of the
// record (columns cut at the picture's sides or, in panorama mode, wrapped around them):
// Gx = sum (E - q) w(j), Sx = sum |w(j)| over every sample q at column offset j, and
// Gy = sum over rows of w(k) x (sum (E - q) of the row), Sy = sum of n_k |w(k)|, n_k the
// samples of row k; w is antisymmetric in the offset (w(0) = 0).
//
// "Weiches Relief" (MP_calcPixelSoftRelief): the plane is the 15-bit luminance smoothed by
// a wrapping box blur, E the pixel's own luminance, w(k) = sign(k) R / (|k| + 1). The
// normal (40 Gx / Sx, 40 Gy / Sy, 1) is lit from the light position; the cosine, taken
// without its sign, goes through the light response (c^x (x / 2 + 1)), scales the colour,
// and two tint steps pull it towards the tint colour while keeping its luminance.
// Rows: 0 "Radius" (R = max(1, (int)(p x 50 x previewscalingfactor x
// unit_kernel_multiplier))), 1 "Schärfe" (x = p x 1.5 + 0.001), 2 "Glättung" (blur radius
// (int)(max(w, h) x (p x 0.05 + 0.001) x 0.5), two passes), 3 "Farbtonung" (tint
// strength), 4 "Lichtquelle" (light ((x - 0.5) 0.95, (y - 0.5) 0.95, 0.1)), 5 "Farbton"
// (tint colour in p[5][2..4]), 6 layer effect, 7 geometry.
//
// "Foto-Reflektor" (MP_calcPixelAddReflector): the plane is the 16-bit luminance, E the
// plane at the pixel, w(k) = exp(-k^2 / R^2) sign(k) / (pi R^2) with R = max(1,
// (int)(previewscalingfactor x 25 x unit_kernel_multiplier)). The slope normal (Gx / Sx,
// Gy / Sy, 0.125) is lit from the reflector's position and the reflector colour, scaled
// to its largest channel, is added by |cos|^4.001 x 3.0005 x 0.95 E |L|.
// Rows: 0 "Position" (light ((x - 0.5) 0.5, (y - 0.5) 0.5, 0.15)), 1 "Farbe" (p[1][2..4]),
// 2 layer effect, 3 geometry.
//
// Both return 0, -1 when their plane or tables cannot be had (nothing written),
// MP_BADSIZE for an empty picture, or MP_ABORTED after a cancel (bands not yet run keep
// their pixels). Slider and colour values outside 0..1 (a preset may hold anything) are
// taken as their nearest end, a position that is no finite number as the default one; a
// kernel row wider than 500 pixels is cut to 500.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelSoftRelief(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelAddReflector(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
