#pragma once
// Colour key looks: grey tones except for one chosen hue ("Sin City"), or the other way
// round ("Sin City Invers"). A pixel's distance to the key colour is the mean absolute
// difference of the two unit direction vectors (0 for the key's own hue). The kept colour
// is strengthened by a per-channel tone curve, (ln(1 + x) / ln 2)^3, that preserves the
// channel sum; the grey is the pixel's luminance through the grey curve.

#include <cstdint>

struct MP_Params;

// Rows (both): 0 grey curve "Gradationskurve", 1 key colour "Farbton" (red, green, blue
// in entries 2..4), 2 layer effect, 3 geometry. Source and destination may be one buffer.
// Return 0.
//
// "Sin City": colour weight (1 - distance)^8, the rest grey.
int32_t MP_calcPixelSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
// "Sin City Invers": grey weight (1 - max(0, 1.2 distance - 0.2))^4, so every pixel within
// a distance of 1/6 becomes fully grey, the rest keeps colour.
int32_t MP_calcPixelInvSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
