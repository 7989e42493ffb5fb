#pragma once
// "Entrauschen (Iterativ)" (MP_calcPixelDeNoiseIterative): the variance noise reduction
// ("Entrauschen (Varianz)") once, then n rounds of the min-max luminance-ratio correction
// over each 3 x 3 neighbourhood with a strength that falls from round to round
// (k = 0.99 S (1 - j / n) in round j; the range sensitivity k^4 and the mix k^0.25), and
// a final mix with the source by the layer effect and the geometry.
//
// Rows: 0 "Radius" (hidden in the dock; the variance run's reach, 1..50 pixels),
// 1 "Iterationen" (n = trunc(p1 x 9 + 1), 1..10), 2 "Schärfe" (S: the variance run's
// exponent and the first round's strength), 3 "Maskierung" curve over the luminance
// (of the variance run and of every round), 4 layer effect, 5 geometry. Sliders are held
// to 0..1. The source is read again only by the final mix, after every round is done, so
// source and destination may be one buffer. Returns 0, -1 when the work images cannot be
// had, the variance run's own failure, or MP_ABORTED when the engine's abort flag cut the
// run short; the destination is untouched on every failure.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseIterative(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
