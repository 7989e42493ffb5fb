#pragma once
// The Mandelbrot fractal: a coloured picture of the Mandelbrot set with anti-aliasing,
// colour cycling by iteration count and cycle detection, mixed over the source by
// layer mode, opacity and geometry. An internal operator without a catalogue entry; the
// engine's start-up renders its sample picture with it.
//
// Parameter rows (values 0..1):
//   0 iteration limit (16..10000)      1 zoom (1..6500)
//   2 colour offset                    3 colour spread
//   4 twirl: ratio of the red and blue colour periods to the green one
//   5 anti-aliasing (1..10 samples per axis)
//   6 centre: p[6][0], p[6][1]         7 colour: p[7][2..4] red, green, blue
//   8 layer mode, opacity in percent   9 geometry sets

#include <cstdint>

struct MP_Params;

// Renders w x h RGB16 pixels into destination, which may be the source itself. Returns
// MP_SUCCESS; MP_ZEROPOINTER when a needed buffer or the record is missing and MP_BADSIZE
// when a byte count per pixel is not 6 (both before anything is written); MP_ABORTED when
// the engine's abort flag kept bands from being drawn.
int32_t MP_calcPixelMandelbrot(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
