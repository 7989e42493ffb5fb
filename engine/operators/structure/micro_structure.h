#pragma once
// The micro-structure pass (MP_calcPixelAddMicroStructure), a structure overlay
// (operators/structure/structure_frame.h) outside the catalogue: the film-type stage of the
// pipeline runs it by name once for each chosen texture set. It adds fine photographic
// texture to the brightness (HSV value) of the image: a general grain where colours are
// weak, and one texture per hue band (red, yellow, green, cyan, blue, magenta) where they
// are strong, each read at three scales, and only where the image already has local
// contrast (the spread of the channel means of the eight neighbours). A tile of the
// textures spans 2000 min(W, H) / max(W, H) image pixels at any image size.
//
// Rows: 0 the set (first slot 1000 + int(value x 55 + 0.05): the general texture, then the
// red .. magenta ones, seven slots of 8-bit RGB of one size), 1 overall strength
// (R = 3 value^1.5), 2 the general texture's strength, 3..8 the hue bands' strengths (each
// 6 value sqrt(preview scale)), 9 layer effect, 10 geometry.
//
// Values from a record are held to 0..1 (the preview scale too). Each pixel reads its
// neighbours, so the result is built in a work image and copied to the destination at the
// end; source and destination may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when a slot
// of the set holds no 8-bit texture, the seven differ in size, or the work image cannot be
// had; MP_ZEROPOINTER without a buffer or record; MP_BADSIZE for pixels that are not RGB16;
// MP_ABORTED when the engine's abort flag is set. In all of these the destination holds
// what it held.

#include <cstdint>

struct MP_Params;

// The sets as the program ships them: eight sets of seven textures from slot 1000 on, set j
// at 1000 + 7 j; the pass reads the textures' size from the set's first slot.
constexpr int MP_MICRO_STRUCTURE_FIRST_SLOT = 1000;
constexpr int MP_MICRO_STRUCTURE_SETS = 8;
constexpr int MP_MICRO_STRUCTURE_SET_SIZE = 7;
constexpr int MP_MICRO_STRUCTURE_SIZE = 128;

int32_t MP_calcPixelAddMicroStructure(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
