#pragma once
// "Struktur (Spot)" (MP_calcPixelStructureSpot): a coloured spot light of adjustable size
// added to the image at a position, a structure overlay (operators/structure/structure_frame.h).
// The spot picture (8-bit RGB) is sharpened by a gamma curve, placed off the centre of a
// square canvas of 1174 texels and the canvas turned about its centre, so that "Winkel"
// swings the spot about "Position"; the canvas is then stretched over a square of 0.01 to 3
// times the longer image side centred on "Position" and added to the image.
//
// Rows: 0 "Typ" (slots 740..763), 1 "Größe" g (square side max(W, H) x (2.99 g + 0.01)),
// 2 "Winkel", 3 "Intensität" (strength value^0.8), 4 "Schärfe" h (gamma 3 h^0.75 + 1),
// 5 "Position", 6 colour "Farbton" (entries 2..4), 7 layer effect, 8 geometry.
//
// Slider, colour and position values from a preset are held to 0..1. Source and
// destination may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no
// texture of the set's pixel size or a per-call buffer cannot be had; MP_ZEROPOINTER,
// MP_BADSIZE as the other overlays (nothing written); MP_ABORTED when the engine's abort
// flag is set (the destination untouched when it was set before the call).

#include <cstdint>

struct MP_Params;

// The spot pictures as the program ships them: the size of the slot table, as the spot's
// place on the canvas, and so its swing about "Position", follows from the picture's size.
constexpr int MP_STRUCTURE_SPOT_FIRST_SLOT = 740;
constexpr int MP_STRUCTURE_SPOT_COUNT = 24;
constexpr int MP_STRUCTURE_SPOT_SIZE = 600;
// The turning canvas: side, and the column and row one past the picture's last texel.
constexpr int MP_STRUCTURE_SPOT_CANVAS = 1174;
constexpr int MP_STRUCTURE_SPOT_CANVAS_END = 1099;

int32_t MP_calcPixelStructureSpot(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
