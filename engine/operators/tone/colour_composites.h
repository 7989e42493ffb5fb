#pragma once
// Two composite looks that chain other operators on a private copy of the record and a
// work image of the picture's size, then blend the result into the image with their own
// layer effect and geometry (the chained operators run without either).
//
// "Polfilter", rows 0 "Details" D, 1 "Lichter" L, 2 "Farbe" F, 3 layer effect, 4 geometry:
// local contrast (radius 1, strength 0.75 D + 0.25, the kernel rows of the caller's
// record), soft contrast (smoothing 1, strength 0.5 - 0.15 D), light and shadow (highlight
// adjustment L), colour light and shadow (highlight colouring F), a gradation curve
// through (0.2 i, 0.2 i (1 - 0.4 L)) and, last, the automatic black and white point
// stretch over the work image's own luminance range. No progress of its own.
//
// "Pastellfarben", rows 0 "Stärke" S, 1 "Detailtiefe" T, 2 "Detailgröße" G, 3 layer
// effect, 4 geometry: a pastel colour pass of strength S, then soft contrast with
// smoothing 0.95 G^2 + 0.05 and strength 0.5 - 0.25 S (1.4 T + 0.1). Reports 0.4, 0.9
// and 1.0 of its progress window.
//
// Both return 0 whatever the chained operators return, or -1 with the destination
// untouched when the work image cannot be had. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelPolfilter(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelPastell(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
