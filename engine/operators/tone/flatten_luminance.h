#pragma once
// "Helligkeit ebnen": evens out flat areas whose brightness lies near a base colour's
// luminance. It builds a desaturated and softened version of the image (colour
// intensity at 0.25 - 0.25 S, then soft detail with "Details" at its lowest), and blends
// that version, raised to a brightness exponent, into the source where the source is
// flat (its 7 x 7 neighbourhood even, the flatness plane blurred once more) and near the
// base luminance (a weight falling from the base to 0 at the distance 0.15 G + 0.1).
// Rows: 0 "Stärke" S, 1 "Glättung" G, 2 "Helligkeit" (exponent (1 - p) x 1.9 + 0.05, 1 at
// 0.5), 3 colour "Basisfarbe", 4 layer effect, 5 geometry.
//
// Progress: the window is halved, one half per chained step; the window is left moved on
// behind the run. Returns 0 whatever the chained operators return, or -1 with the
// destination and the progress window untouched when the work image or one of its two
// planes cannot be had. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelFlattenLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
