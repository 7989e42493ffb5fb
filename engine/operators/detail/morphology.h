#pragma once
// Soft grey-level morphology and the Doppler filter: each pixel moves, under a masking
// curve over its luminance, toward a weighted mean of selected neighbours.
//
// "Erosion" and "Dilatation": the mean of those pixels of the 3 x 3 window (the centre
// included) whose plane luminance lies below (erosion) or above (dilation) the centre's,
// weighted exp(-a (dx^2 + dy^2)) with a = 0.5 (1 + 1.96 p[1][0]). The step is repeated
// (int)(10 p[0][0]) + 1 times, every iteration at full strength but the last, which gets
// the fractional part of 10 p[0][0]. Rows: 0 "Radius", 1 "Schärfe", 2 "Maskierung" curve,
// 3 layer effect, 4 geometry.
//
// "Doppler": the mean of the (2q + 1)^2 window, q = (int)(9 p[0][0] + 1.01), each
// neighbour weighted by its luminance difference to the centre times (1 - g) +
// g exp(-d^2 / z^2), z = (0.5 + 0.5 p[1][0]) q, g = p[1][0]^0.75: near an edge each side
// moves toward the other. Rows: 0 "Qualität", 1 "Schärfe", then as above.
//
// Windows are cut at the picture's edges; in panorama mode their columns wrap. Slider
// values are held to 0..1. All three read the source and write the destination, which
// may be the same image. Each returns 0, -1 when its planes cannot be had (nothing
// written) or -10 after an abort (the destination keeps what it held).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelErode(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDilate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDoppler(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
