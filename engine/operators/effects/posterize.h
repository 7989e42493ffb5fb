#pragma once
// Colour effects on brightness levels and on hue.
//
// "Posterize" (MP_calcPixelPosterize) lowers each pixel's luminance to the multiple of a
// step s below it and scales the three channels alike, so the hue stays: with b the
// luminance (14-bit weights), the channels are multiplied by
// (b - fmod(b, s)) / b x 0.99 + 0.005 (0 for black), read from a table of 65536 entries.
// s = (0.3 - 0.3 p) x 0.99 + 0.005 from row 0 "Abstufungen"; rows 1 layer effect,
// 2 geometry. Reads only the pixel it writes.
//
// "Pop-Art" (MP_calcPixelPopart) repeats the picture n x n times (n = 1..10 from row 0),
// turns the hue of tile D (numbered row by row) by (D f - 0.4) x 360 degrees,
// f = dist x 0.8 / n^2, all tiles by the hue shift of row 1, shifts the saturation by
// row 2, and posterizes the brightness with the step of row 4 ("Farbabstand" row 3 sets
// dist). Rows 5 layer effect, 6 geometry. The tiles sample the whole picture, so the
// result is built aside and copied.
//
// "Psychedelic" (MP_calcPixelPsycho) turns each pixel's hue by the hue shift of row 0
// plus (luminance - 0.5) x dist x 360 degrees (dist from row 2), shifts its saturation
// by row 1 and mixes the result in by the mask curve of row 3 over the luminance. Rows
// 4 layer effect, 5 geometry. Reads only the pixel it writes.
//
// Hue, saturation and value: hue in degrees, a colour without spread counted as spread
// 0.001 (so a grey pixel takes the hue of red once its saturation is raised).
//
// All three return 0; -1 when a table or the work image cannot be had (the destination
// is then untouched), MP_BADSIZE for pixels that are not RGB16 and MP_ABORTED when the
// abort flag cut the run short. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelPosterize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelPopart(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelPsycho(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
