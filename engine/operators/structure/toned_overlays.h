#pragma once
// The toned texture overlays: three structure overlays (operators/structure/structure_frame.h)
// that lay a colour texture over the image and tone it by hue and saturation. Each weights
// its effect per pixel by its masking curve over the source luminance.
//
// "Struktur (Tonung)" (MP_calcPixelStructureTone) recolours the image with a turned tone
// pattern while keeping each pixel's luminance, and bleaches shadows and highlights towards
// mid grey. Rows: 0 "Typ" (slots 140..171, RGB16), 1 "Intensität" s, 2 "Winkel" (the
// pattern turned by (value - 0.5) x 360 degrees; its middle m, 0.95 at a multiple of 90
// degrees down to 0.525 at 45 degrees in between, is stretched over the image),
// 3 "Farbton" (hue shift (value - 0.5) x 360 degrees), 4 "Sättigung" (saturation shift
// 2 value - 1), 5 "Schatten" and 6 "Lichter" (bleach of the dark and the bright half),
// 7 masking curve, 8 layer effect, 9 geometry.
//
// "Struktur (Licht)" (MP_calcPixelStructureLight) adds a toned light pattern to the image
// and then stretches the result's luminance range to 0..1 with the operator
// "automatischer Schwarz/Weißpunkt", mixed by the same layer effect and geometry. Rows:
// 0 "Typ" (slots 110..139, RGB16), 1 "Intensität", 2 "Farbton", 3 "Sättigung",
// 4 "Position" (half of the pattern each way covers the image; (0.5, 0.5) shows its
// middle), 5 masking curve, 6 layer effect, 7 geometry. The record is left rewritten for
// the stretch: every row 0 but row 0 (mode, opacity) and row 1 (the geometry row as it
// came), lummin and lummax the luminance range of the lit image.
//
// "Struktur (Doppelbelichtung)" (MP_calcPixelStructureDouble) blends a second exposure
// with contrast and saturation. Rows: 0 "Typ" (slots 280..291, 8-bit RGB; the first type
// is the image itself: it is scaled to the slot's size and written into slot 280, where it
// stays for later calls), 1 "Intensität" (s = 0.75 value), 2 "Kontrast" (k = 2 value),
// 3 "Sättigung", 4 "Position", 5 masking curve, 6 layer effect, 7 geometry. The fast
// worker clamps the blend before the masking weight, the general one after it.
//
// Slider, position and curve values from a preset are held to 0..1. Source and destination
// may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no texture of the
// set's pixel size or a per-call copy cannot be had; MP_ZEROPOINTER without a buffer or
// record; MP_BADSIZE for pixels that are not RGB16 (the destination untouched in these
// cases); MP_ABORTED when the engine's abort flag is set (untouched when it was set
// before the call; a cancel during the passes leaves the bands that had run).

#include <cstdint>

struct MP_Params;

// The sets as the program ships them; the kernels read each texture's size from its slot.
constexpr int MP_STRUCTURE_TONE_FIRST_SLOT = 140;
constexpr int MP_STRUCTURE_TONE_COUNT = 32;
constexpr int MP_STRUCTURE_TONE_SIZE = 128;
constexpr int MP_STRUCTURE_LIGHT_FIRST_SLOT = 110;
constexpr int MP_STRUCTURE_LIGHT_COUNT = 30;
constexpr int MP_STRUCTURE_LIGHT_SIZE = 96;
constexpr int MP_STRUCTURE_DOUBLE_FIRST_SLOT = 280;
constexpr int MP_STRUCTURE_DOUBLE_COUNT = 12;
constexpr int MP_STRUCTURE_DOUBLE_SIZE = 176;

int32_t MP_calcPixelStructureTone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureDouble(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
