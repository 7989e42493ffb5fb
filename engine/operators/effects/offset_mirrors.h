#pragma once
// The picture moved or repeated without scaling (catalogue type "geometry").
//
// "Offset" (MP_calcPixelOffset) shifts the whole picture cyclically: what leaves one edge
// comes back at the opposite one. Rows: 0 "Horizontal", 1 "Vertikal" (0.5 each: no
// shift; a slider p moves the picture right or down by (p - 0.5) of its width or height),
// 2 layer effect, 3 geometry. Every pixel is a wrap-around bilinear sample of the source.
//
// "Spiegelung links-rechts" (MP_calcPixelHorMirror) and "Spiegelung oben-unten"
// (MP_calcPixelVerMirror) replace the part of the picture on one side of a vertical or
// horizontal line by the mirror image of the other side. Rows: 0 "Richtung" (direction
// d = 2 p - 1: below 0 the left or upper part takes the mirror image, above 0 the right
// or lower part, mixed with the picture by |d|), 1 "Position" (the line through its x or
// y), 2 layer effect, 3 geometry. Pixels on the line and pixels whose mirror partner lies
// outside the picture keep their colour.
//
// The result is built aside, so source and destination may be one buffer. Each returns 0,
// -1 when the work buffer cannot be had, or MP_ABORTED when the engine's abort flag cut
// the run short (the destination is untouched in both cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelOffset(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelHorMirror(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelVerMirror(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
