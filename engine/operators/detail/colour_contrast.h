#pragma once
// "Color Contrast" (MP_calcPixelColorContrast): each channel c0 of a pixel with
// luminance l becomes a c0 / (l + 0.001), with the level a = m s/7 + (1 - s/7) l +
// s sign(d) |d|^(1 + 4|d|), m the edge-preserving mean of that channel over the
// neighbourhood (bilateral_walk.h) and d = c0 - m: flat coloured areas gain saturation
// and local colour differences are strengthened.
//
// Rows: 0 "Radius" (reach up to 500 pixels), 1 "Stärke" (low "schwach", high "stark";
// s = 8 (p - 0.25), held to 0..1 first), 2 "Maskierung" curve over the luminance, 3
// layer effect, 4 geometry. A pixel whose walk visits nothing keeps its colour.
//
// The result is built aside and copied at the end, so source and destination may be one
// buffer. Returns 0, -1 when a plane or table cannot be had, or MP_ABORTED when the
// engine's abort flag cut the run short; the destination is untouched in both cases.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelColorContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
