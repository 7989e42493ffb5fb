#pragma once
// Patterns laid over the picture.
//
// "Halftone" darkens the picture with round dots on a staggered grid of cells, each dot
// as large as its cell is dark. Rows: 0 "Größe" (cell size c = 48 p psf + 2, grid step
// l = int(c + 0.05)), 1 "Intensität" (darkness h at a dot's centre), 2 "Schärfe" (dot
// exponent (p + 1)^2), 3 layer effect, 4 geometry. The dots are drawn on the calling
// thread, one after another, as later dots overlap earlier ones. Without a mix the
// destination receives the source first and every cell averages and darkens what the
// dots before it left there, whether or not the caller passes one buffer; with a mix the
// dots are drawn from the untouched source into a work image, which is then mixed in.
//
// "Flaggen", "Motive (Fußball)" and "Motive (Halloween)" lay a picture of the texture
// table over the image. Rows: 0 "Typ" (slot first + int(p (count - 1) + 0.05)), 1
// "Intensität" (amount a), 2 layer effect, 3 geometry. Flags stretches its flag over the
// whole image and mixes it in, (1 - a) s + a t; the motifs cut the middle of the motif
// with the image's aspect ratio and multiply by it, (1 - a) s + a t s. The slots hold
// 8-bit RGB pictures; the operators read their width and height from the slot.
//
// Sliders from a preset are held to 0..1. The results are built aside, so source and
// destination may be one buffer. Returns 0; -1 when a work image cannot be had or, for
// the texture operators, when the slot holds no 8-bit RGB picture; MP_ZEROPOINTER without
// a buffer or record, MP_BADSIZE for pixels that are not RGB16 and MP_ABORTED when the
// abort flag cut a pass short. The destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

// The texture sets: first slot, number of slots and the size of the pictures the program
// ships (the loader refuses files of another size).
constexpr int MP_FLAG_FIRST_SLOT = 360;
constexpr int MP_FLAG_COUNT = 32;
constexpr int MP_FLAG_WIDTH = 64;
constexpr int MP_FLAG_HEIGHT = 48;
constexpr int MP_MOTIV_FIRST_SLOT = 420;
constexpr int MP_MOTIV_COUNT = 10;
constexpr int MP_MOTIV_WIDTH = 96;
constexpr int MP_MOTIV_HEIGHT = 72;
constexpr int MP_HWMOTIV_FIRST_SLOT = 480;
constexpr int MP_HWMOTIV_COUNT = 18;
constexpr int MP_HWMOTIV_SIZE = 96;

int32_t MP_calcPixelHalftone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelFlags(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelMotiv(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelHWMotiv(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
