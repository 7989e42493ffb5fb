#pragma once
// "Bleistiftzeichnung" (MP_calcPixelPencilPaint) and "Buntstiftzeichnung"
// (MP_calcPixelColorPencilPaint): the picture drawn in pencil on white paper, in grey or
// in the picture's own colours. A pixel becomes a stroke where the luminance around it
// varies: the mean of |g - c|^(pw + 0.001) over the samples g of a disc around the
// centre luminance c (pw = 1 - (0.16 "Linienstärke" + 0.74)) less 0.4, times 1.66666,
// gives the stroke f = a^st (st = (1 - "Linienhärte") x 0.5 + 0.4; 0 where a < 0). The
// mask curve "Maskierung" at c gives the drawing's share E over the photograph:
//   grey:     E (1 - f) + (1 - E) s
//   coloured: E (s f + 1 - f) + (1 - E) s
//
// The disc reaches K = psf x 25 x unit multiplier rows (at least 2, at most 500) with the
// half-widths of the record's kernel rows lx; it is cut at the picture's sides or, in
// panorama mode, wraps around them. Rows: 0 "Linienstärke", 1 "Linienhärte", 2
// "Maskierung" (curve), 3 layer effect, 4 geometry.
//
// Neighbours are read from a luminance plane only, so source and destination may be one
// buffer. Return 0; -1 when the plane or the tables cannot be had (nothing written),
// MP_ZEROPOINTER without a buffer or record, MP_BADSIZE for pixels that are not RGB16 and
// MP_ABORTED when the abort flag cut the run short (the destination is then incomplete).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
