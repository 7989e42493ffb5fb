#pragma once
// Two per-pixel picture effects.
//
// "Rahmen" (MP_calcPixelBorder) lays a frame of one colour around the picture, f x
// max(width, height) pixels wide on every side (f = "Breite" x 0.32 + 0.001), whose
// inner corners are rounded: inside the frame a pixel's weight is (ry + cx)^8 clamped to
// 0..1, ry and cx its distances from the frame's inner edge raised to q = "Rundung" x
// 0.25 + 0.1, and it moves towards the frame colour by the weight's complement. With
// "Rundung" at 0 the frame is a hard rectangle and the inside keeps its colours.
// Rows: 0 "Rundung", 1 "Breite", 2 "Randfarbe" (colour), 3 layer effect, 4 geometry.
//
// "Solarize" (MP_calcPixelColorSolarize) replaces each pixel's brightness by a
// triangular wave of its luminance (lum x k folded back at most twice, k = "Stärke" x 5 +
// 0.999) and keeps its hue: the colour is scaled so that its largest channel equals the
// wave. A black pixel, or one whose product folds exactly to 0, keeps its colour.
// Rows: 0 "Stärke", 1 layer effect, 2 geometry.
//
// Both read only the pixel they write, so source and destination may be one buffer.
// Slider and colour values from a preset are held to 0..1. Return 0; -1 when the border's
// tables cannot be had, MP_ZEROPOINTER without a buffer or record, MP_BADSIZE for
// pixels that are not RGB16 and MP_ABORTED when the abort flag cut the run short (the
// destination is then incomplete).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelBorder(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorSolarize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
