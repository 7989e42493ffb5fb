#pragma once
// "Struktur (Staub)" (MP_calcPixelStructureDust): up to 128 dust specks scattered over the
// image at seeded random positions, a structure overlay (operators/structure/structure_frame.h).
// Each speck is one of the 16 tiles of a dust atlas (4 x 4 tiles of 128 x 128 texels,
// RGB16; only green is read, 65000 and above being the clean ground), drawn at a size
// relative to the image, darkening (intensity above the middle) or lightening the pixels
// under it. The same settings always give the same specks.
//
// Rows: 0 "Typ" (slots 61..67), 1 "Dichte" (int(value x 127 + 1) specks), 2 "Größe"
// (speck side int(max(W, H) x value / 640 x 128) pixels), 3 "Intensität" (s = 2 value - 1),
// 4 "Zufall" (int(value x 1000) generator steps before the positions are drawn),
// 5 "Position" (shifts every speck by px W, py H, wrapping at the image edges), 6 layer
// effect, 7 geometry. With a layer mode, an opacity below 100 % or geometry shapes the
// specks are drawn into a work copy and mixed in by a second pass.
//
// Slider and position values from a preset are held to 0..1. Source and destination may
// be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no atlas or the work
// copy cannot be had; MP_ZEROPOINTER, MP_BADSIZE as the other overlays (nothing written);
// MP_ABORTED when the engine's abort flag is set (the destination untouched when it was
// set before the call).

#include <cstdint>

struct MP_Params;

// The atlases as the program ships them: the size of the slot table, as the kernel's tile
// positions are fixed at 128 texels.
constexpr int MP_STRUCTURE_DUST_FIRST_SLOT = 61;
constexpr int MP_STRUCTURE_DUST_COUNT = 7;
constexpr int MP_STRUCTURE_DUST_SIZE = 512;
constexpr int MP_STRUCTURE_DUST_TILE = 128;

int32_t MP_calcPixelStructureDust(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
