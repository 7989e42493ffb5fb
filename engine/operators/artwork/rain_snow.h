#pragma once
// Precipitation laid over a photograph (catalogue type "artwork"). Processor only.
//
// "Regen" (MP_calcPixelRain) draws n = trunc((width + height) x 50 x d) thin slanted
// streaks that lighten the picture towards 80 % grey. Rows: 0 "Dichte" (d = p x 0.99 +
// 0.01), 1 "Länge" (base length height^0.6 x (p x 0.99 + 0.01) pixels), 2 "Richtung"
// (slope (p - 0.5) x 2 pixels per row), 3 "Transparenz" (drop opacity up to (1 - p) x
// 0.4), 4 layer effect, 5 geometry. Drop j starts at row trunc(j x height / n); a streak
// rises to full strength at 80 % of its length and fades out at its end, and covers two
// neighbouring columns in 14-bit weights. The drops are drawn in three stages (those
// inside one quarter of the width, those inside one half, the rest), each in table order.
//
// "Schnee" (MP_calcPixelSnow) adds ten layers of nf = trunc((p x 0.99 + 0.01) x 40000 x
// previewscalingfactor) soft white flakes, each the product of a shape sprite and a
// pattern sprite of the snow sheet (texture slot 32, 576 x 640 RGB48, green read), three
// of them weighted and added. Rows: 0 "Dichte", 1 "Größe" (later layers reach bigger
// flakes), 2 "Intensität" (weights up to about p x 2720 / 16384), 3 layer effect,
// 4 geometry.
//
// Both fill their particle tables from a generator of their own seeded with 0x12345678
// at every call, so that equal settings and picture sizes give equal pictures for every
// thread count, and then draw in row bands: each band draws the part of every particle
// that falls into its rows, in the order the particles take, so the bands never share a
// pixel. Streaks and flakes that run past a side come back at the opposite one (modulo
// the size for pictures smaller than a particle). Source and destination may be one
// buffer; the layer mix is made against the unchanged picture.
//
// Each returns 0, MP_BADSIZE for a pixel size other than 6 bytes, -1 (MP_OUTOFMEMORY) when
// a table or the copy of the unchanged picture cannot be had (nothing written then), or
// MP_ABORTED when the engine's abort flag cut the run short. Without a usable snow sheet
// in slot 32, Snow leaves the picture as it is.

#include <cstdint>

struct MP_Params;

// The texture slot, size and sprite layout of the snow sheet.
constexpr int MP_SNOW_TEXTURE_SLOT = 32;
constexpr int MP_SNOW_TEXTURE_WIDTH = 576;
constexpr int MP_SNOW_TEXTURE_HEIGHT = 640;

int32_t MP_calcPixelRain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelSnow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
