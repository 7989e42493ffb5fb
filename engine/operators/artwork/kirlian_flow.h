#pragma once
// "Kirlian Weichzeichnung" (MP_calcPixelSoftKirlian) and "Verflüssigen"
// (MP_calcPixelFluidKirlian), catalogue type "smooth": every pixel becomes the mean of the
// source colours along a flow line that starts at rest on it and is accelerated, step by
// step, by the direction channels of the glow gradient map of the source
// (operators/artwork/glow_gradient.h). The fluid variant pulls twice as hard sideways and
// adds a constant upward pull of 0.15 pixel per step, so the picture melts upwards; it
// traces on transposed copies, where its mainly vertical lines run along memory.
//
// Rows: 0 "Glättung" (blur of the map's directions), 1 "Länge" (L = max(1, trunc(sqrt(S)
// p 100)) steps, S the preview scale), 2 "Kohäsion" (c = (p - 0.5) 2: how strongly the
// map steers), 3 layer effect, 4 geometry (a line's length is scaled by the geometry
// opacity of its start pixel; the fluid variant also mixes its result by it). Slider
// values outside 0..1 and a preview scale outside 0..1 are held to them, so a preset
// cannot make a line endless; a line ends where it leaves the picture.
//
// Each pixel's mean depends on its own line only, so the result is the same for any
// thread count. Source and destination may be one buffer; the source is never changed.
// Returns 0; MP_OUTOFMEMORY (-1) when memory runs out, MP_ABORTED when the engine's abort
// flag cut the run short (the destination is then not written), MP_BADSIZE for a pixel
// size other than 6 bytes, MP_ZEROPOINTER without a buffer or record.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelSoftKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelFluidKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
