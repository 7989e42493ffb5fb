#pragma once
// The photo mosaics: the picture cut into blocks of the tile size, each block drawn as the
// tile of a prepared set that differs least from it, toned toward the block's mean colour.
//
// "Foto Mosaik" (MP_calcPixelFotoMosaik) takes its tiles from the picture itself: the
// picture cut into n x n cut-outs, each scaled to the tile size, in five gamma variants
// (0.25, 0.5, 1, 2, 4) of four orientations each (as is, upside down, mirrored, turned by
// 180 degrees): 20 n^2 tiles. Rows: 0 "Feinheit" (tile fraction k = (1 - p) x 0.022 +
// 0.008), 1 "Ausschnitte" (n = trunc((p + 0.001) x 9 + 1), 1..10), 2 "Tonung", 3 layer
// effect, 4 geometry.
//
// "Foto Themen-Mosaik" (MP_calcPixelThemeMosaik) takes them from a theme sheet of the
// texture table: slot 540 + trunc(p x 2 + 0.05) of row 0 "Typ", an RGB48 sheet holding a
// 6 x 6 grid of pictures of (sheet width / 6) x (sheet height / 6) pixels, each scaled to
// the tile size in its five gamma variants: 180 tiles. Rows: 0 "Typ", 1 "Feinheit" (k =
// (1 - p) x 0.026 + 0.004), 2 "Tonung", 3 layer effect, 4 geometry.
//
// Tiles are max(5, trunc(width x k)) x max(5, trunc(height x k)) pixels; blocks start at
// multiples of the tile size, the last ones cut at the picture's sides. A block's score
// for a tile is the sum over its rows of (the row's sum of |dR| + |dG| + |dB|) >> 8; the
// first tile of the lowest score wins. Its pixel channel t becomes t (1 - b) + min(65535,
// m C / L) b, b the toning, m the block's mean channel, C the tile pixel's brightness
// (R + G + B) / 3 / 65535 and L the block's, at least 0.001. Slider values from a preset
// are held to 0..1.
//
// Source and destination may be one buffer (the mosaic is built aside). Return 0; -1
// when a buffer cannot be had or the theme slot is empty, MP_BADSIZE for pixels that are
// not RGB16 or a theme sheet that is not RGB48 of at least 6 x 6 pixels, -2 for a null
// pointer, MP_ABORTED when the abort flag cut the run short; in every one of these cases
// the destination keeps what it held.

#include <cstdint>

struct MP_Params;

// The first slot of the theme sheets; the operator reads 540..542.
constexpr int MP_THEME_FIRST_SLOT = 540;
constexpr int MP_THEME_SHEET_COUNT = 3;
// Pictures per side of a theme sheet.
constexpr int MP_THEME_GRID = 6;

int32_t MP_calcPixelFotoMosaik(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelThemeMosaik(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
