#pragma once
// "Ornament" (MP_calcPixelOrnament, catalogue type "artwork"): a symmetric ornament of soft
// dots laid over the picture in one colour.
//
// Rows: 0 "Länge" (points per ray N = trunc(p0 x 50000 x (p2 x 1.5) + 1)), 1 "Radius" (dot
// radius scale R = (p1 x 49 + 1) x previewscalingfactor), 2 "Ausdehnung" (extent
// X = p2 x 1.5), 3 "Strahlen" (c = p3 x 39 + 1.1, trunc(c) rays), 4 "Fluktuation"
// (frequency scale f = (p4 x 2 + 0.05) x 2), 5 "Anziehung" (a), 6 "Zufall" (variant
// v = trunc(p6 x 10000)), 7 colour "Farbe", 8 layer effect, 9 geometry.
//
// Each ray k is a chain of N points n whose path is a sum of sines with six frequency
// factors drawn from the engine's generator (seeded with 0x87654321 and reseeded v + 1
// times); a point at least half a pixel away from the last one drawn gets a dot of radius
// R sqrt(sin(pi n / N)) with the profile sqrt(1 - sqrt(d^2 / rho^2)). A dot raises the
// 16-bit mask at its pixel, mirrored about both centre lines, and at the pixel with x and
// y swapped, mirrored likewise, where those fall inside the picture. The mask then lays
// the colour over the picture: channel = (C m + v (16384 - m)) >> 14, m = mask >> 2, on the
// direct path; through the mix with weight mask / 65535 otherwise.
//
// The points are cut into 4 passes of 16 ranges whatever the thread count, each range
// starting its rays afresh, and the dots raise the shared mask by an atomic maximum: the
// ornament is the same for every thread count and every timing. The mask, symmetric about
// both centre lines, is kept folded (a quarter of the picture, 16 bits a pixel): a dot
// walks only the pixels that land on the picture, directly or swapped, and raises the one
// or two values they fold onto. Source and destination may be one buffer. Returns 0; -1
// when a buffer cannot be had; MP_BADSIZE for pixels other than RGB16; -2 for a null
// pointer; MP_ABORTED when the engine's abort flag cut the run short (the destination is
// then untouched unless the abort came during the final pass). Values from a preset
// beyond 0..1, and a preview scale beyond it, are held to it.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelOrnament(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
