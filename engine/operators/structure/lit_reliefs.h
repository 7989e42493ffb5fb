#pragma once
// Three structure overlays (operators/structure/structure_frame.h) that read a texture as a
// relief lit from a movable light: its red and blue channels are the two slopes of a
// surface normal, and the image brightens with the cosine between that normal and the
// direction of the light "Lichtquelle" (x - 0.5, y - 0.5, 1).
//
// "Struktur (Metalle)" (MP_calcPixelStructureMetal): tiles of a metal surface centred on the
// image, min(W, H) / k pixels a tile with k = 1 + 1.5 "Feinheit"; the texture's green
// channel is a height that lifts or lowers the image. Rows: 0 "Typ" (slots 25..31, 8-bit
// RGB), 1 "Feinheit", 2 "Prägung" (e = 0.4 value), 3 "Unschärfe" (shift along the slopes,
// up to 16 pixels at full size), 4 "Lichtquelle", 5 layer effect, 6 geometry.
//
// "Struktur (Wellen)" (MP_calcPixelStructureWave): one wave texture stretched over the
// image; the height is the mean of the shifted image itself. Rows: 0 "Typ" (slots
// 400..403), 1 "Prägung" (e = 0.4 value), 2 "Unschärfe" (shift up to 256 pixels at full
// size), 3 "Lichtquelle", 4 layer effect, 5 geometry.
//
// Both: slopes nx = 8 - 16 T0, ny = 8 - 16 T2; D the source sampled (clamped) at
// (x - nx e a, y + ny e a); L the cosine to the light (0 facing away); height K in -1..1,
// J = K sqrt(e), G = 1 - e + K e + L^2 sqrt(e / 0.4); E = ((1 - J) D + J) G.
//
// "Struktur (Puzzle)" (MP_calcPixelStructurePuzzle): the cut of a jigsaw puzzle laid
// k x k times over the image, k = 1 + 3 "Feinheit"; the image is multiplied by
// 1.2 C^(4 "Prägung"), C the cosine between (T0 - 0.5, T2 - 0.5, 2) and the light, looked
// up in a table of 65536 powers. No shift. Rows: 0 "Typ" (slots 33..39), 1 "Feinheit",
// 2 "Prägung", 3 "Lichtquelle", 4 layer effect, 5 geometry.
//
// Slider and position values from a preset are held to 0..1. The passes write into the
// engine's work image, which is copied to the destination at the end, so source and
// destination may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no
// texture of the set's pixel size or the work image cannot be had; MP_ZEROPOINTER without a
// buffer or record; MP_BADSIZE for pixels that are not RGB16; MP_ABORTED when the engine's
// abort flag is set. In all these cases the destination is left as it was.

#include <cstdint>

struct MP_Params;

// The sets as the program ships them (sizes our own choice, small enough to ship); the
// kernels read each texture's size from its slot.
constexpr int MP_STRUCTURE_METAL_FIRST_SLOT = 25;
constexpr int MP_STRUCTURE_METAL_COUNT = 7;
constexpr int MP_STRUCTURE_METAL_SIZE = 160;
constexpr int MP_STRUCTURE_WAVE_FIRST_SLOT = 400;
constexpr int MP_STRUCTURE_WAVE_COUNT = 4;
constexpr int MP_STRUCTURE_WAVE_SIZE = 192;
constexpr int MP_STRUCTURE_PUZZLE_FIRST_SLOT = 33;
constexpr int MP_STRUCTURE_PUZZLE_COUNT = 7;
// Width and height of puzzle i (0..6): landscape, portrait and square cuts.
constexpr int MP_STRUCTURE_PUZZLE_WIDTHS[MP_STRUCTURE_PUZZLE_COUNT] = {192, 144, 128, 192, 192, 144, 128};
constexpr int MP_STRUCTURE_PUZZLE_HEIGHTS[MP_STRUCTURE_PUZZLE_COUNT] = {144, 192, 128, 192, 144, 192, 128};

int32_t MP_calcPixelStructureMetal(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureWave(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructurePuzzle(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
