#pragma once
// "Schwarz-Weiß": turns the picture into pure black and white by a local threshold. Each
// pixel's luminance is compared with a percentile of the luminance histogram (256 levels)
// of a superquadric neighbourhood around it, so the split between black and white follows
// the local brightness; the mask curve over the luminance decides how far the two-tone
// result replaces the colour.
//
// Rows: 0 "Radius" (1..500 px at full size, read through the record's kernel rows lx,
// sampled every loop step), 1 "Weißpunkt" (share of the neighbourhood that must lie
// below the threshold), 2 "Maskierung" curve, 3 layer effect, 4 geometry. In panorama
// mode the columns wrap around the sides. Source and destination may be one buffer.
// Returns 0; -1 when the luminance plane or the mask table cannot be had, MP_BADSIZE for
// pixels that are not RGB16 (6 bytes) and MP_ABORTED when the abort flag cut the run
// short (the destination is then incomplete); in those cases nothing or only part is
// written.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelQuillmere(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
