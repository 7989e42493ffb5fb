#pragma once
// "RGB Transformation (autom.)": per channel levels measured from the image. Black and
// white levels come from the channel histograms of all pixels (the levels below which
// 0.25 % and 99.999 % of the pixels lie); the gamma of each channel is then searched in
// halving steps (0.5 +- 0.25 +- 0.125 ...) so that the channel's median, measured on
// every second row and column of each step's result, approaches the target brightness.
// Each step runs "RGB Transformation" with the levels and gammas found so far; the last
// step's result is mixed in with the operator's own layer effect and geometry.
// Rows: 0 "Helligkeit" (target level trunc(p x 65536)), 1 "Iterationen" (5 - trunc(-6 p)
// steps: 5 to 11), 2 layer effect, 3 geometry; both sliders held to 0..1.
//
// Progress: the window is cut into one part per step; the window is left moved on behind
// the run. Returns 0, or -1 with the destination and the progress window untouched when
// the work image or a histogram cannot be had, or MP_ABORTED with the destination
// untouched when the engine's abort flag is set before a step. Source and destination
// may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelAutoRGBTransform(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
