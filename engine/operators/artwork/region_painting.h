#pragma once
// Region painting: the picture cut into regions grown from seed pixels over similar
// colours, every pixel painted in the mean colour of its region.
//
// Seeds are taken ring by ring (Chebyshev distance from the centre (width >> 1,
// height >> 1)), each ring in row-major order; every pixel still outside a region starts
// the next one (labels 0, 1, 2 ...), which is grown whole before the scan goes on. The
// growth runs on an explicit stack in the order a depth-first recursion would take, so a
// large flat picture needs no deep call stack.
//
// "Pinselzeichnung" (MP_calcPixelPainting) grows over the RGB colour: from each labelled
// pixel up, left and right (each branch followed to its end before the next), then one
// row down, as long as every channel differs from the seed's by at most the integer part
// of the path's tolerance, which starts at T0 and shrinks by 0.998 per pixel of the path;
// a path ends after N pixels. Rows: 0 "Pinsel" (N = trunc(p^1.2 x 1000 x
// previewscalingfactor^2) + 1), 1 "Schärfe" (T0 = p x 0.6 x 65535), 2 layer effect,
// 3 geometry.
//
// "Barock Gemälde" (MP_calcPixelOelbild) grows over the grey plane (R + 2G + B) >> 2 with
// eight neighbours, the darkest first (ties in the order up-left, up, up-right, left,
// right, down-left, down, down-right): a pixel at depth d joins while the grey difference
// to the pixel it was reached from is at most T - d, and paths end after N pixels. The
// region colours are then lit as a wax relief (operators/effects/relief_shading.h) with
// "Schärfe" 0.5, the light at x 0.3 + 0.35, y 0.3 + 0.35 and the operator's own layer
// mode, opacity and geometry, which so act twice. Rows: 0 "Relief" (the relief's radius,
// whose kernel rows lx the caller fills), 1 "Pinsel" (N as above), 2 "Schärfe" (T =
// trunc(p x 0.04 x 3 x 65535)), 3 "Lichtquelle", 4 layer effect, 5 geometry.
//
// In panorama mode regions grow across the left and right edges. Both run in place.
// Slider values outside 0..1 (a preset may hold anything) are taken as their nearest end,
// and a path is never longer than the picture has pixels.
//
// Both return 0, MP_ZEROPOINTER without a buffer or record, MP_BADSIZE for pixels that are
// not RGB16, -1 when a buffer cannot be had (nothing written), or MP_ABORTED after a
// cancel (before the painting pass nothing is written). The baroque painting passes on
// a failure of its relief stage, which finds the regions' colours in the destination.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelPainting(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelOelbild(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
