#pragma once
// Relighting a photograph for another hour of the day or another season.
//
// "Tageszeit" (MP_calcPixelDaytime) takes a darkness b and a colour temperature from two
// tables of 25 entries indexed by the hour H = p[0][0] x 24 x 0.9999 (linear between the
// hours), pulls the colours towards the white of that temperature, darkens them by the
// power g = (1 - b / 2) x 1.99 + 0.005 (squared from 1 on) and brightens or darkens the
// whole picture towards mid-grey by its mean luminance. Per pixel, in 14- and 15-bit
// fixed point: L = luminance table at each channel, d = L x (1 + mean gain - own gain),
// M = mask curve (row 1) at the luminance of L, out = M x dark(d) + (1 - M) x L. Rows:
// 0 "Uhrzeit", 1 mask curve, 2 layer effect, 3 geometry. Reads only the pixel it writes,
// so source and destination may be one buffer.
//
// "Jahreszeit" (MP_calcPixelYeartime) reads ten values off a five-point season table at
// s = p[0][0] x 4 x 0.9999 and runs the colour palette, the colour temperature and light
// and shadow one after the other on a private copy of its record, each with the
// operator's geometry, then mixes the chained result in once more by the layer effect of
// row 1 and the geometry of row 2.
//
// Both return 0; -1 when a table or the work image cannot be had, MP_BADSIZE for pixels
// that are not RGB16 and MP_ABORTED when the abort flag cut the run short (the
// destination is then incomplete for the time of day, untouched for the season).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDaytime(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelYeartime(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
