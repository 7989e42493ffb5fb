#pragma once
// Two structure overlays (operators/structure/structure_frame.h) that stretch a whole
// texture over the image.
//
// "Struktur (Filmrahmen)" (MP_calcPixelStructureFilmframe) multiplies a grey film frame
// (film strips, rounded borders, sprocket holes, scratched edges) onto the image. Rows:
// 0 "Typ" (slots 300..329, 8-bit RGB), 1 "Intensität" s: E = X S s + (1 - s) S with X the
// frame stretched over the image, 2 layer effect, 3 geometry.
//
// "Struktur (Projektion)" (MP_calcPixelStructureProjection) shows the image as if projected
// into a room. The room texture gives per pixel the wall brightness (red) and a depth
// (green, 0 near, 1 far; blue is not read). Depth shrinks the projected image towards the
// middle, D = 1 / (q + 1 + depth), and darkens wall and picture down to half at depth 1.
// Rows: 0 "Typ" (slots 340..345, 8-bit RGB), 1 "Belichtung" (share of the picture against
// the wall, a = 0.8 value + 0.1), 2 "Perspektive" (q = 1 - sqrt(0.9 value + 0.1)),
// 3 "Spiegelung" (above 0.5 the picture stands upside down and mirrored, as in a camera
// obscura), 4 layer effect, 5 geometry. Each pixel reads the source elsewhere, so the
// passes write into the engine's work image, which is copied to the destination at the end.
//
// Slider values from a preset are held to 0..1. Source and destination may be one buffer.
// Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no texture of the set's pixel size or a
// table or work image cannot be had; MP_ZEROPOINTER without a buffer or record; MP_BADSIZE
// for pixels that are not RGB16 (the destination untouched in these cases); MP_ABORTED
// when the engine's abort flag is set (the projection then leaves the destination as it
// was; the frame keeps the bands that had run when the cancel came during its passes).

#include <cstdint>

struct MP_Params;

// The sets as the program ships them; the kernels read each texture's size from its slot.
constexpr int MP_STRUCTURE_FILMFRAME_FIRST_SLOT = 300;
constexpr int MP_STRUCTURE_FILMFRAME_COUNT = 30;
constexpr int MP_STRUCTURE_FILMFRAME_SIZE = 160;
constexpr int MP_STRUCTURE_OBSCURA_FIRST_SLOT = 340;
constexpr int MP_STRUCTURE_OBSCURA_COUNT = 6;
constexpr int MP_STRUCTURE_OBSCURA_SIZE = 128;

int32_t MP_calcPixelStructureFilmframe(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                       MP_Params *params);
int32_t MP_calcPixelStructureProjection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                        MP_Params *params);
