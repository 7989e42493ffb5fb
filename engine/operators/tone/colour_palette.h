#pragma once
// Colour palette and colour spectrum looks: each pixel's saturation (and, for the two
// spectrum operators, its lightness) moves by how close its colour lies to eight fixed
// anchor colours, anchor k weighted by w_k = 2 p[k][0] - 1 (row value 0.5 leaves it out).
//
// Closeness: u is the pixel's colour plus 0.001 per channel, made a unit vector; for an
// anchor a_k (a unit vector) h_k = 1 - 0.3333 |u - a_k|_1, and I = sum w_k h_k^n_k with a
// fixed integer exponent per anchor. The saturation becomes S + sqrt(S) I, limited to
// 0.001..1, so even neutral weights leave a faint cast of 0.001 on grey pixels.
//
// "Farbpalette" works in HSV (saturation only); the spectrum operators, which the grey
// conversion runs in place before it turns the image grey, work in HSL and also move the
// lightness against the weight, most at mid lightness: L - 0.5 I (1 - (2 |L - 0.5|)^4).
// The extended spectrum's anchors lie between the main hues.
//
// Rows: 0..7 the anchor weights (red, orange, yellow, green, sky blue, royal blue,
// purple, magenta; the extended spectrum's in-between hues in the same order), 8 layer
// effect, 9 geometry. Source and destination may be one buffer. They return 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelColorPalette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorSpectrum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelExtendedColorSpectrum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                          MP_Params *params);
