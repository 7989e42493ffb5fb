#pragma once
// The embossed material overlays: five structure overlays (operators/structure/structure_frame.h)
// that lay a tiling material texture over the image as a relief. The texture's height
// shifts the image locally by a small displacement and scales its brightness, so the
// picture looks printed on fabric, linen, a cracked surface, stone or paper. The texture
// repeats from the image centre; k tiles span the short image side (Stone: its double).
//
// "Struktur (Stoffe)" (MP_calcPixelStructureCloth, slots 4..10), "Struktur (Leinen)"
// (MP_calcPixelStructureLinen, slots 46..52) and "Struktur (Risse)" (MP_calcPixelStructureCrack,
// slots 11..17) are one relief: h the texture's green at the pixel, the source read at
// (x - d, y + d) with d = (2h - 1) a, and E = D (1 - b + 1.8 h b). Rows: 0 "Typ",
// 1 "Feinheit" (k = 1 + 5 value), 2 "Prägung" (b), 3 "Unschärfe" (a = 20 value pixels at full
// size), 4 layer effect, 5 geometry.
//
// "Struktur (Stein)" (MP_calcPixelStructureStone, slots 200..227) is the same relief with a
// gain of 2.5 on a texture turned by "Winkel" and shifted by "Position". Rows: 0 "Typ",
// 1 "Feinheit" (k = 1 + 3 value), 2 "Prägung", 3 "Unschärfe", 4 "Winkel" (0..180 degrees),
// 5 "Position" (the texture moved by (x - 0.5, y - 0.5) tiles), 6 layer effect, 7 geometry.
//
// "Struktur (Papier)" (MP_calcPixelStructurePaper, slots 18..24) reads the whole texel T:
// its red shifts the source horizontally, its blue vertically (a = 30 "Prägung" pixels), and
// its green lights each channel by the proportions of the colour "Farbton" (c): f = (c / max c
// + 0.5) b T1 + 1 - b, each weight at least 0.001, so black acts as white. Rows: 0 "Typ",
// 1 "Feinheit", 2 "Prägung", 3 colour "Farbton", 4 layer effect, 5 geometry.
//
// Displacements scale with the record's preview scaling factor. Every pixel reads the
// source elsewhere, so the passes write into the engine's work image, which is copied to
// the destination at the end: source and destination may be one buffer. Slider, position
// and colour values from a preset are held to 0..1. Returns 0; MP_OUTOFMEMORY (-1) when the
// slot holds no 8-bit texture, or the work image or (Stone) a texture copy cannot be had;
// MP_ZEROPOINTER without a buffer or record; MP_BADSIZE for pixels that are not RGB16;
// MP_ABORTED when the engine's abort flag is set. The destination is untouched in all of
// these cases.

#include <cstdint>

struct MP_Params;

// The sets as the program ships them; the kernels read each texture's size from its slot.
constexpr int MP_STRUCTURE_CLOTH_FIRST_SLOT = 4;
constexpr int MP_STRUCTURE_CRACK_FIRST_SLOT = 11;
constexpr int MP_STRUCTURE_PAPER_FIRST_SLOT = 18;
constexpr int MP_STRUCTURE_LINEN_FIRST_SLOT = 46;
constexpr int MP_STRUCTURE_MATERIAL_COUNT = 7; // cloth, linen, crack and paper each
constexpr int MP_STRUCTURE_STONE_FIRST_SLOT = 200;
constexpr int MP_STRUCTURE_STONE_COUNT = 28;
constexpr int MP_STRUCTURE_EMBOSS_SIZE = 128;

int32_t MP_calcPixelStructureCloth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureLinen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureCrack(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureStone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructurePaper(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
