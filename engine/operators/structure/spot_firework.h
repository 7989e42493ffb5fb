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

//
// "Struktur (Feuerwerk)" (MP_calcPixelStructureFirework): a firework picture (8-bit RGB)
// turned, its texels displaced by a seeded random offset of up to 5 x "Zufall" texels each
// way (the same on every call), tinted by hue and saturation and laid over the image three
// times: sharp, then blurred by 2 % and by 6 % of the shorter image side. Rows: 0 "Typ"
// (slots 720..737), 1 "Größe" g (picture width max(W, H) x (0.39 g + 0.01)), 2 "Winkel",
// 3 "Intensität" i (strength 1.9 i; the light lifts by the power 1 + 2.28 i), 4 "Farbton",
// 5 "Sättigung", 6 "Zufall", 7 "Position", 8 layer effect (its mode in the first lay only;
// its opacity in all three), 9 geometry. Results and refusals as the spot's.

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

// The firework pictures as the program ships them, at a size of our own: the kernel reads
// each picture's size from its slot and stretches it over the image.
constexpr int MP_STRUCTURE_FIREWORK_FIRST_SLOT = 720;
constexpr int MP_STRUCTURE_FIREWORK_COUNT = 18;
constexpr int MP_STRUCTURE_FIREWORK_SIZE = 128;

int32_t MP_calcPixelStructureFirework(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureSpot(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
