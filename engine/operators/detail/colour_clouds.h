#pragma once
// "Entrauschen Farbwolken" (MP_calcPixelColorClouds): removes colour blotches. Each pixel
// takes the edge-preserving mean colour of its neighbourhood (bilateral_walk.h, with the
// weight of the absolute luminance difference) where the neighbourhood's luminance is
// flat and keeps its own where it has detail, mixed by T = ((32 D)^(0.05 + 1.95 s))^2,
// D the weighted mean luminance difference as a fraction; the colour is then rescaled to
// the pixel's own luminance, so that only chroma is smoothed.
//
// Rows: 0 "Radius" (reach up to 500 pixels), 1 "Stärke" (low "schwach", high "stark";
// s held to 0..1), 2 "Maskierung" curve over the luminance, 3 layer effect, 4 geometry.
// A pixel whose walk visits nothing keeps its colour. The RAW development runs it in
// place. The OpenCL kernel of the same name computes the same.
//
// The result is built aside and copied at the end, so source and destination may be one
// buffer. Returns 0, -1 when a plane or table cannot be had, or MP_ABORTED when the
// engine's abort flag cut the run short; the destination is untouched in both cases.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelColorClouds(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
