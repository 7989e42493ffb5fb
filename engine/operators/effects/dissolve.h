#pragma once
// "Aufloesen" (MP_calcPixelDissolve, catalogue type "geometry"): the picture dissolved
// into grains. In each of N iterations every pixel takes the colour of a random
// neighbour at most three pixels away in each direction (no move is twice as likely as
// any one step), mixed with its own colour by the smoothing weight.
//
// Rows: 0 "Radius" (N = trunc(p x 49 x preview scale + 1), at least 1), 1 "Zufall"
// (trunc(p x 100) extra reseeds of every band's stream), 2 "Glättung" (own-colour weight
// c = trunc(p x 64) of 256), 3 layer effect, 4 geometry.
//
// The pattern is reproducible: the rows are cut into 16 fixed bands, each with its own
// random stream seeded per iteration from one fixed seed (advanced once per video frame),
// so the result depends on the settings, the picture size and the frame, never on the
// thread count. Both work images belong to the call, so source and destination may be
// one buffer. Returns 0, -1 when the work images cannot be had, or MP_ABORTED when the
// engine's abort flag cut the run short (the destination is untouched in both cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDissolve(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
