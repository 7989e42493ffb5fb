#pragma once
// Bubbles over a photograph (catalogue type "artwork"). Processor only.
//
// "Bubble-Tea" (MP_calcPixelBubble) replaces the picture by a grid of shaded spheres. The
// picture is cut into square cells of u = trunc(s + 0.05) pixels, s = min(width, height)
// x p0 x 0.05 + 3 ("Raster"), cut at the right and lower sides. Each cell's sphere has the
// radius E = (mR + mG + mB + 0.5) x 0.3333 x s, m the cell's mean colour (0..1), about
// the cell's centre, and covers at most the box from (left, top) - trunc(u F) to (left,
// top) + trunc((F + 1) u), F = E / s x 0.5, so spheres of bright cells are cut by it. Its
// height at distance d from the centre is h = 1 - d / (E + 0.001); where spheres overlap
// the highest one wins (the first in cell order on a tie). A sphere pixel is ((1 - a) m +
// a x pixel) x (shade^16 + sqrt h), a = p1 ("Struktur"), shade the cosine-like term
// (n . L) / (|n| |L|^2) of the normal n = (dx / u, dy / u, sqrt h) and the light L = (x -
// 0.5, y - 0.5, 1) of position row 2 ("Lichtquelle"); held at white. A pixel that no
// sphere covers is black. Rows: 0 "Raster", 1 "Struktur", 2 "Lichtquelle", 3 layer effect,
// 4 geometry. The cell means use the exact channel sums.
//
// "Luftblasen" (MP_calcPixelAirBubbles) and "Seifenblasen" (MP_calcPixelSoapBubbles)
// add the light of n = trunc((p0 x 0.99 + 0.01) x 1000) bubble pictures of the texture
// table (slots 40 to 45, RGB48 of one size; tw x th that of slot 40) to the picture. Air
// bubbles rise from the emitter (position row 4) spread by e = p3 x 0.5 ("Emitter") and
// drift; a pixel of the bubble picture brighter than 128 in (B + 2 G + R) / 4 adds
// (brightness x I) >> 14 to every channel. Soap bubbles lie around the emitter, spread by
// e = p3, twice as large and upside down; each picture channel c adds (I x c) >> 14 to its
// channel. I = trunc(p2 x 16383) ("Intensität"); radius trunc(r / 256 x (p1 x 0.99 +
// 0.01) x previewscalingfactor x tw) pixels (r a random 0..255; twice that for soap). Each
// run draws from its own generator, seeded with 0x12345678 (air) or 0x86315279 (soap), on
// the calling thread, so equal settings and picture sizes give equal pictures for every
// thread count; the picture's rows are then drawn in bands, each band the part of every
// bubble in its rows (the additions, held at 65535, do not depend on their order). In the
// program's panorama mode a bubble crossing a side continues on the other one; otherwise
// it is cut. Rows: 0 "Dichte", 1 "Größe", 2 "Intensität", 3 "Emitter", 4 "Position",
// 5 layer effect, 6 geometry. Without all six pictures of one layout (at least 2 x 2
// pixels) no bubble is drawn and the picture stays as it is.
//
// Slider and position values from a preset beyond 0..1, and a preview scale beyond it,
// are held to 0..1. Source and destination may be one buffer; with two, the source stays
// untouched and the layer mix is made against it. Each returns 0; MP_BADSIZE for pixels
// other than RGB16; -2 for a null pointer; -1 (MP_OUTOFMEMORY) when the cell table or the
// copy of the unchanged picture cannot be had (nothing written then); MP_ABORTED when the
// engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

// The texture slots of the bubble pictures and the size the program's own pictures have.
constexpr int MP_BUBBLE_FIRST_SLOT = 40;
constexpr int MP_BUBBLE_PICTURE_COUNT = 6;
constexpr int MP_BUBBLE_PICTURE_SIZE = 128;

int32_t MP_calcPixelBubble(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAirBubbles(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelSoapBubbles(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
