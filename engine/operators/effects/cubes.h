#pragma once
// "Würfel" (MP_calcPixelCubify, catalogue type "artwork"): the picture rebuilt from small
// shaded cubes in a staggered arrangement.
//
// Rows: 0 "Größe" (level h = trunc(p x 7 + 1), 1..8), 1 "Transparenz" (e, the share of the
// picture's own colour in a cube), 2 "Rand" (border b = trunc(p x 8 + 0.05), 0..8), 3 the
// curve "Maskierung", 4 layer effect, 5 geometry.
//
// A cell is 2o x 2o pixels, o = b + 2h + 1. Rows of cells have their centre lines at
// w = -2o + k (2o - h), k = 0, 1, ... while w < height + 2o, so that consecutive rows
// overlap by h rows; the cells of even rows are centred at x = -2o, 0, 2o, ..., those of
// odd rows shifted by o. Cell (x, w) covers columns x - o .. x + o - 1 and rows w - o ..
// w + o - 1; its image pixel (c, r) reads the cube picture of texture slot 3 at column
// c - x + o and row r - w + o + 64 (h - 1): one cube picture per level, in bands of 64
// rows. A texel whose red is 0 lies outside the cube.
//
// Each cell's average colour is taken over its pixels inside the cube (32-bit sums,
// truncated quotient; 0 without any). Every such pixel of the cube layer becomes
// min(65535, (v e + (1 - e) average) t x 1.5 / 65535) per channel, v the picture's and t
// the texel's channel, truncated; a texel of 43690 thus keeps the brightness. Later cells
// (row by row from the top, left to right within a row) cover earlier ones; what no cube
// covers stays black. Then per pixel, m = curve[trunc((R + G + B) x 0.33333)] of the
// picture and the colour is ((1 - m) v + m cube) / 65535, at most 1, mixed through layer
// mode, opacity and geometry.
//
// The cube layer is built aside, so source and destination may be one buffer; the result
// does not depend on the thread count. Returns 0; -1 when the cube picture is missing, is
// not RGB16 or is too small for the level's window (2o columns, 64 (h - 1) + 2o rows), or
// when a buffer cannot be had; MP_BADSIZE for pixels other than RGB16; -2 for a null
// pointer; MP_ABORTED when the engine's abort flag cut the run short (the destination is
// then untouched unless the abort came during the final pass). Slider values from a
// preset beyond 0..1 are held to it.

#include <cstdint>

struct MP_Params;

// The slot and the size of the cube picture the program loads at start.
constexpr int MP_CUBES_TEXTURE_SLOT = 3;
constexpr int MP_CUBES_TEXTURE_SIZE = 512;
// Rows of the cube picture per size level.
constexpr int MP_CUBES_LEVEL_ROWS = 64;

int32_t MP_calcPixelCubify(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
