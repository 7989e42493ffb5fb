#pragma once
// "Polygonize": the picture cut into polygons of averaged colour.
//
// A jittered grid of (K + 1) x (N + 1) points (n = trunc(p^2 x 195 + 5) cells along the
// longer side, K and N in proportion, each at least 1) is laid over the picture, every
// inner point pulled onto the strongest edge of its cell's neighbourhood, and each grid
// cell cut into two triangles, or kept as one quadrilateral region. Every region takes the
// average colour of the pixels it covers; regions whose averages lie within the merge
// threshold on every channel take the colour of the lowest-numbered one, wherever they
// lie. The flat colours may take back some of the picture's brightness ("Struktur"), the
// region borders may be drawn in a line colour ("Umranden"), and the result is embossed
// with the wax relief ("Relief").
//
// Rows: 0 "Radius" (edge radius R = max(1, trunc(p x 50 x previewscalingfactor x
// unit_kernel_multiplier)), at most 500; the record's kernel rows lx of that reach),
// 1 "Feinheit", 2 "Relief", 3 "Ecken" (3 + trunc(p + 0.01) corners), 4 "Umranden",
// 5 "Struktur", 6 "Auflösen" (threshold trunc(p x 4096) on the 16-bit scale, 0: off),
// 7 "Randfarbe", 8 layer effect, 9 geometry. Slider values from a preset are held to
// 0..1. The jitter is drawn from a fixed seed, so a picture size and settings give one
// result on every run and thread count. Source and destination may be one buffer.
//
// Returns 0; -1 when a buffer cannot be had, MP_ZEROPOINTER without a buffer or record,
// MP_BADSIZE for pixels that are not RGB16, MP_ABORTED when the abort flag cut the run
// short, or the relief's own code when it fails: in every one of these cases the
// destination keeps what it held.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelPolygonize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
