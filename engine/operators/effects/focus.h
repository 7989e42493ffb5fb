#pragma once
// "Fokus": a shallow depth of field. Every pixel becomes an edge-preserving average of its
// neighbourhood (a Gaussian in distance times 1 / (luminance difference + 0.25)), mixed
// back towards the untouched pixel the nearer it lies to the chosen centre: with d its
// distance from the centre in units of the shorter side and dz = 2 - 1.99 (1 - radius)^0.33,
// the pixel keeps the share dz^4 / (d^2 + dz^2)^2 of itself.
//
// Rows: 0 "Weichzeichnung" (reach 1..500 pixels, walked on the grid of the loop step over
// the kernel rows `lx` the caller filled), 1 "Radius" (size of the sharp zone), 2 "Zentrum"
// (x, y as fractions of width and height), 3 layer effect, 4 geometry. The style looks
// call it directly, in place. Returns 0; -1 when its planes cannot be had and -10 (MP_ABORTED) when the
// run was aborted (the destination is then untouched).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelFocus(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
