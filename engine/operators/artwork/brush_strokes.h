#pragma once
// Brush strokes: the picture repainted with square strokes shaped by a brush texture.
//
// "Pinselstriche" (MP_calcPixelPaintbrush) paints L layers of strokes, large to small,
// over a copy of the photograph and lays the relief of the wax picture
// (MP_calcPixelWaxPaint) over the result; "Pinselstriche (Aquarell)"
// (MP_calcPixelAquaPaintbrush) paints on white paper, each layer only where the
// picture's detail mask lies in the layer's band, so that flat parts get large strokes
// and detailed parts small ones.
//
// A layer of strokes of half-size c and grid step d: grid points (x0, y0) from -c in
// steps of d while below the size + c, rows first; each stroke is the square of 2c x 2c
// pixels at top row y0 + J[65535 - h] - c and centre column x0 + J[h], h the stroke key
// trunc(x0 x 0.1415926 x 17 + y0 x 0.71281826 x 31) mod 65536 and J the layer's jitter
// table; the brush texture is stretched over the square, and its texels with a mask value
// K (high byte of the green sample) of at least 4 take part. The stroke's colour is the
// mean of (channel >> 3) of the source under those texels (a stroke over none paints
// nothing); it is laid over the canvas with 14-bit opacity O and 8-bit weight K:
// new = (old (256 - K) + K ((avg 8 O + old (16384 - O)) >> 14)) >> 8. Later strokes paint
// over earlier ones.
//
// Random numbers come from a generator of the run (the engine's sequence: seed 305419896,
// then "Zufall" reseeds), so equal settings and sizes give equal pictures on every run
// and for every thread count, and two calculations at once do not disturb each other.
//
// Paintbrush rows: 0 "Typ" (texture slot 440 + trunc(p x 31 + 0.05)), 1 "Schichten"
// (L = trunc(p x 95) + 5), 2 "Größe" (S = texture width x p x previewscalingfactor x 3;
// layer k has half-size trunc((1 - k / L x 0.8) S), at least 1, grid step twice that),
// 3 "Deckkraft", 4 "Zufall" (trunc(p x 1000) reseeds), 5 "Relief" (the relief's opacity;
// no relief at 0.01 or below), 6 "Position" (its light), 7 layer effect, 8 geometry.
// AquaPaintbrush rows: 0 "Typ" (slot 770 + trunc(p x 15 + 0.05)), 1 "Schichten"
// (L = trunc(p x 19) + 2), 2 "Deckkraft" (o = p x 0.99 + 0.01), 3 "Detail" (sensitivity
// of the detail mask), 4 "Feinheit" (layer k has half-size trunc((1 - k / L x 0.99)^(1 +
// p) x texture width x previewscalingfactor), at least 2, grid step half of it), 5
// "Glätten" (band overlap G = L x 0.25 x (1 - p x 0.9); layer k paints where the mask lies
// in [trunc((k - G) / L x 65535), trunc((k + 1 + G) / L x 65535))), 6 "Zufall" (hidden),
// 7 layer effect, 8 geometry.
//
// Slider values outside 0..1 (a preset may hold anything) are taken as their nearest end.
// The canvas is a buffer of its own, so source and destination may be one. Both return
// 0, MP_ZEROPOINTER without a buffer or record, MP_BADSIZE for pixels other than RGB16,
// -1 when the brush slot holds no 16-bit RGB texture or a buffer cannot be had, and
// MP_ABORTED when the abort flag stopped the layers; in those cases the destination is
// untouched.

#include <cstdint>

struct MP_Params;

// The texture slots of the brushes.
constexpr int MP_PAINTBRUSH_FIRST_SLOT = 440;
constexpr int MP_PAINTBRUSH_COUNT = 32;
constexpr int MP_PAINTBRUSH_SIZE = 64;
constexpr int MP_AQUABRUSH_FIRST_SLOT = 770;
constexpr int MP_AQUABRUSH_COUNT = 16;
constexpr int MP_AQUABRUSH_SIZE = 128;

int32_t MP_calcPixelPaintbrush(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelAquaPaintbrush(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
