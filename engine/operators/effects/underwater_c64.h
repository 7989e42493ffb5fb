#pragma once
// Two colour effects that read only the source pixels under the pixels they write, and so
// work on the destination directly (source and destination may be one buffer).
//
// "Unter Wasser" (MP_calcPixelUnderWater, type artwork): row 0 "Wassertiefe" (depth = p),
// 1 layer effect, 2 geometry. Row y lies at g = y / height x 0.2 + depth; red fades by kr =
// clamp(1.5 g), green by kg = clamp(1.5 (g - 0.25)), blue by kb = clamp(1.5 (g - 0.5)),
// each kept with the 14-bit weight 16384 - trunc(16384 k): R' = (R wr) >> 14 ...
//
// "C64 Farben" (MP_calcPixelC64, type color): row 0 "Raster" (block height e = trunc(9 p +
// 1.05), 1..10, block width 2e), 1 layer effect, 2 geometry. Each block, cut at the right
// and bottom borders, takes the entry of a fixed 16-colour palette nearest (squared RGB
// distance, lowest index on a tie) to the 8-bit mean of its pixels. Runs on the calling
// thread, block by block.
//
// Each returns 0; MP_ZEROPOINTER for a missing buffer or record, MP_BADSIZE for pixels
// other than RGB16, MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelUnderWater(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelC64(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The index of the palette entry nearest to the 8-bit colour (r, g, b).
int MP_C64PaletteIndex(int r, int g, int b);
