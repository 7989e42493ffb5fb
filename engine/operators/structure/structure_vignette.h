#pragma once
// "Struktur (Vignette)" (MP_calcPixelStructureVignette), a structure overlay
// (operators/structure/structure_frame.h) that darkens or brightens the image towards its
// borders after a grey vignette picture (soft, torn or brushed edges). The picture is not
// tiled but mapped once over the image: a window of three quarters of its width and height,
// reached through a power law (m = a^q for the centred coordinate a in -1..1) that keeps
// the picture's middle large and compresses its edges. The position moves the window, so
// the vignette's centre follows it.
//
// Rows: 0 "Typ" (slots 240..260, 8-bit RGB), 1 "Vignette" (s = 4 value - 2: the factor
// 1 - s (1 - t) of the picture's green channel t darkens the image where s > 0 and
// brightens it up to 1 + |s| times where s < 0), 2 "Rundung" (q = 1 + value), 3 "Position"
// (the window's offsets (1 - x) / 4 and (1 - y) / 4 in the picture), 4 layer effect,
// 5 geometry.
//
// Slider and position values from a preset are held to 0..1. Source and destination may be
// one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no 8-bit texture or the
// work image or table cannot be had; MP_ZEROPOINTER without a buffer or record; MP_BADSIZE
// for pixels that are not RGB16 (the destination untouched in these cases); MP_ABORTED when
// the engine's abort flag is set (the destination then holds what it held).

#include <cstdint>

struct MP_Params;

// The set as the program ships it; the kernel reads each picture's size from its slot.
constexpr int MP_STRUCTURE_VIGNETTE_FIRST_SLOT = 240;
constexpr int MP_STRUCTURE_VIGNETTE_COUNT = 21;
constexpr int MP_STRUCTURE_VIGNETTE_SIZE = 128;

int32_t MP_calcPixelStructureVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
