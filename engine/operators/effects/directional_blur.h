#pragma once
// Blurs along a path through each pixel.
//
// "gerichtete Weichzeichnung" (MP_calcPixelDirBlur) averages the source along a short
// segment through the pixel, parallel to the line "Richtung" the user draws: a quarter of
// the line, centred on the pixel, sampled evenly (at most 500 samples at full size, fewer
// at preview scale; past 1256 pixels of segment the samples thin out). Only the line's
// direction and length count, not where it lies. "horizontale Weichzeichnung"
// (MP_calcPixelHorBlur) and "vertikale Weichzeichnung" (MP_calcPixelVerBlur) take a box
// mean of 2r + 1 pixels along the row or the column instead, r an eighth of the line's
// horizontal or vertical extent (edge pixels repeated).
//
// All three then brighten the blur ("Leuchten" g: (1 - g) a + g min(1, 0.707 (c^2 + a^2))
// for source c and blur a) and mix it into the source by the masking curve at the
// source's luminance. Rows: 0 "Leuchten", 1 the line (x1, y1, x2, y2 as fractions of
// width and height), 2 "Maskierung", 3 layer effect, 4 geometry. In panorama mode the
// directional segment wraps around the left and right edges; rows are always held to the
// picture.
//
// "Bewegungsunschärfe reduzieren" (MP_calcPixelDirSharpen) works the other way round: each
// channel moves away from the same segment mean by d^0.65 (d the distance from it), by
// the share "Stärke", masked by the curve at the source's luminance; rows 0 "Stärke", 1
// "Richtung", 2 "Maskierung", 3 layer effect, 4 geometry.
//
// "Kreis-Weichzeichnung" (MP_calcPixelRadialBlur) turns the picture about its centre: each
// pixel becomes the mean of N samples along the arc of its circle, N up to 200 from
// "Länge" (row 0), the arc's turn about 0.4 "Länge" x A radians with A = (0.5 - "Winkel")
// x 2 pi (row 1); samples beyond the picture are left out, and a pixel without any keeps
// its colour. Rows 2 layer effect, 3 geometry.
//
// Results: 0; -1 (MP_OUTOFMEMORY) when a work image or table cannot be had, and
// MP_ABORTED when the engine's abort flag cut the run short; the destination is untouched
// in both cases (an aborted run of the row blurs may have written some of its rows).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDirBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelHorBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelVerBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDirSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelRadialBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
