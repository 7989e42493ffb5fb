#pragma once
// Chromatic zoom ("Chromatische Korrektur"): scales each colour channel radially about a
// centre by its own factor, which grows with the distance from the centre, to correct
// (or imitate) lateral colour fringes.
//
// Slider s of a channel gives k = 0.1 (s - 0.5)^2 with the sign of s - 0.5 (-0.025..0.025).
// A channel samples the source bilinearly at f (p - c) / zoom + c, f = 1 + k r, with r the
// distance from the centre c over the picture's diagonal; zoom = 1 + 0.015 A, A the largest
// (2 (s - 0.5))^2 of the channels spread outward (s > 0.5), so spreading a channel outward
// zooms the picture in enough to hide its fringe. A sample outside the picture is 0.
//
// Rows: 0 "Beugung Grün", 1 "Beugung Blau", 2 "Beugung Rot", 3 "Zoom" (not read), 4 centre
// as fractions of width and height (columns 0, 1), 5 layer effect, 6 geometry. The result
// is assembled in the engine's scratch buffer and copied to the destination at the end,
// so source and destination may be one buffer. Returns 0, or MP_OUTOFMEMORY with the
// destination untouched when the scratch buffer cannot be had.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelChromaticZoom(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
