#pragma once
// Edge-preserving smoothing that acts only where the local colour is close to a target
// hue: each pixel becomes a bilateral mean of its neighbourhood (weighted by distance and
// by closeness in luminance), kept nearer the pixel where the luminance differences are
// large, and is blended in by a weight that falls steeply (to the power 24) with the
// distance between the neighbourhood's mean chromaticity and the target's. Rows:
// 0 "Radius" (reach up to 500 pixels), 1 "Schärfe" (0 sharp .. 1 soft), 2 the target
// colour, 3 layer effect, 4 geometry. Each returns 0, -1 when its buffers cannot be had,
// or the engine's abort code when the run was cancelled; the destination is written
// only when 0 is returned. A pixel whose walk finds no neighbour keeps its colour.

#include <cstdint>

struct MP_Params;

// "Farbton Weichzeichnung": the target is the colour row "Farbton" (white by default, so
// neutral areas are smoothed).
int32_t MP_calcPixelColorSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Himmel entrauschen": the same with the target "Himmelfarbe" (a sky blue by default),
// to take the noise out of skies.
int32_t MP_calcPixelSkySmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
