#pragma once
// Two artwork operators built from a fixed number of whole-picture stages, each stage
// reading the image the previous one wrote and writing the other of two work images; both
// end with the blend of the effect image into the destination (layer mode, opacity,
// geometry). The work images belong to the call, so source and destination may be one
// buffer, and a run cut short by an abort (MP_ABORTED) or by memory that cannot be had
// (MP_OUTOFMEMORY) leaves the destination as it was.
//
// "Kaleidoskop" (MP_calcPixelKaleidoskop): u stages each keep, per channel, the brighter
// of a pixel and the bilinear sample (wrapping at the edges) of the previous stage at the
// point turned back by 2 pi / u about the centre, twisted with the radius and shrunk by
// the zoom, so that after u stages the picture holds all its turns by multiples of
// 2 pi / u; the weighed black and white point then spreads the contrast. The angles come
// from a sine table of the run; the pattern turns with the video position.
// Rows: 0 "Ecken" (u = trunc(p x 13 + 3.051), 3..16), 1 "Twist" ((0.5 - p) x 0.0007 /
// preview scale radians per pixel of radius), 2 "Zoom" (p^1.8 + 1), 3 "Kontrast" (the
// spread p x 0.99 + 0.01 of the black and white point), 4 position "Zentrum", 5 layer
// effect, 6 geometry.
//
// "Abstrakte Malerei" (MP_calcPixelPointilize): N times every pixel takes the colour of
// its brightest neighbour (the first in reading order among equals, itself when none is
// strictly brighter) on a smoothed brightness plane (half the channel spread plus half the
// luminance), mixed with its own colour by the smoothing weight, so colours flow out of
// the plane's maxima into flat patches. The outermost ring of pixels keeps its colour.
// Rows: 0 "Pinsel" (N = trunc(preview scale^2 x p x 49 + 1), 1..50), 1 "Glättung" (own
// colour's weight trunc(p^0.9 x 0.98 x 256) of 256), 2 layer effect, 3 geometry.
//
// Slider values a preset holds beyond 0..1 (and a position beyond the picture) are held
// to their ends, a value that is no number counts as 0 (the centre as the middle).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelKaleidoskop(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelPointilize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
