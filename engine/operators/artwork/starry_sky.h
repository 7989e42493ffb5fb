#pragma once
// "Sternenhimmel" (MP_calcPixelStars, catalogue type "artwork"): turns the sky of a
// photograph into a night sky. Up to 10000 small soft stars of random size and tint are
// drawn into a star layer (their sizes twinkle with the video position, each star with a
// phase and speed of its own); then every pixel above the horizon takes the star layer by
// a weight that grows with how closely its colour direction matches the sky colour, with
// its height above the horizon and with its darkness. Where the layer holds no star the
// sky turns black.
//
// Rows: 0 "Dichte" (ceil(p^2 x 10000) stars), 1 "Größe" (star radius up to
// p x preview scale x 40 pixels), 2 "Himmelschärfe" (the similarity raised to p x 46 + 1),
// 3 position "Horizont" (the horizon at y x height; x unused), 4 colour "Himmelfarbe",
// 5 layer effect, 6 geometry. The position row comes before the colour row although the
// catalogue lists the colour first: rows are numbered by kind. Values outside 0..1 (from a
// preset) are held to it.
//
// Both random streams are seeded afresh at every call and drawn on the calling thread;
// the layer is drawn in row bands that each take the larger value per pixel of every star
// reaching their rows, so equal settings, picture size and video position give the same
// picture for every thread count. A star's disc that runs over a side comes back at the
// opposite one, modulo the size on pictures smaller than a disc.
//
// Source and destination may be one buffer. Returns 0; MP_OUTOFMEMORY when a table or the
// star layer cannot be had (nothing written then); MP_ABORTED when the engine's abort flag
// cut the run short; MP_BADSIZE for a pixel size other than 6 bytes; MP_ZEROPOINTER for a
// missing buffer or record.

#include <cstdint>

struct MP_Params;

// The largest number of stars, at "Dichte" 1.
constexpr int MP_STARS_MOST = 10000;

int32_t MP_calcPixelStars(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
