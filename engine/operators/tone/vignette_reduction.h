#pragma once
// Vignette reduction ("Randschatten ausgleichen"): lightens the darkened borders of a
// photograph by pulling, over several iterations, the HSV value of every pixel toward
// the value of a strongly blurred copy of the image, the more the farther the pixel lies
// from the centre and the darker it is.
//
// Rows: 0 strength (0..1; sets the blur radius, up to 0.48 of the shorter side, and the
// weight of the correction), 1 iterations (4..12 over the slider, 6 at the default
// 0.251), 2 layer effect, 3 geometry; both sliders held to 0..1. Works in place. Returns
// 0, -1 when its working memory (12 bytes per pixel) or the blur's cannot be had, or
// MP_ABORTED when the engine's abort flag is set before an iteration; the destination is
// then left as it was.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelReduceVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
