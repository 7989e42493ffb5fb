#pragma once
// "Linsenreflexion" (MP_calcPixelLensFlare, catalogue type "artwork"): the flare of a
// camera lens added to the picture. Twenty elements (discs, soft discs, rings and glows)
// lie on the line from the light source through the picture's centre and beyond, each
// with its place t on the line (0 at the light, 1 at the centre), size, profile, share of
// streaks and colour weights. Their outline is the superellipse |dx|^e + |dy|^e = r^e,
// from a four-pointed star (e 0.4) through a circle (e 2) to a rounded square (e 3.6), and
// ns radial streaks of depth P modulate their brightness. Each element's profile S is
// added to the source colour times the element's colour; the sum is clamped to 0..1.
//
// Rows: 0 "Intensität" (colour scale k = p x 2), 1 "Größe" (size scale z = p x 2),
// 2 "Form" (e = ((p - 0.5) x 0.8 + 0.5) x 4, snapped to 2 within 0.001), 3 "Strahlen"
// (ns = trunc((p + 0.01) x 47) + 3), 4 "Stärke" (P = p), 5 position "Lichtquelle",
// 6 colour "Farbton" (only its hue counts: (c + 0.001) / |c + 0.001| x k), 7 layer effect,
// 8 geometry. The position row comes before the colour row although the catalogue lists
// the colour first: rows are numbered by kind. Values outside 0..1 (from a preset) are
// held to it, a value that is no number to 0.
//
// A pixel's flare depends only on the source pixel at its place, so source and
// destination may be one buffer. With a layer mode, an opacity below 100 % or a geometry
// set, the flare colour is stored as a 16-bit value first and that value is mixed with the
// source. Returns 0; MP_ABORTED when the engine's abort flag cut the run short (set before
// the call, nothing is written); MP_BADSIZE for a pixel size other than 6 bytes;
// MP_ZEROPOINTER for a missing buffer or record.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLensFlare(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
