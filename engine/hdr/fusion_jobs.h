#pragma once
// Row-band routines of one HDR calculation that the calculation thread of the document
// model runs as numbered jobs, several bands of one record at the same time on separate
// threads. Each band works on rows firstRow .. endRow - 1 (clipped to the record's height)
// and writes only those rows of the record's outputs; the bands of one record read the same
// inputs. The caller keeps the record alive until every band has finished. None of them
// reports progress or failure.

#include "hdr/fusion_params.h"

#include <cstdint>

// Weighted 16-bit fusion of the record's complete exposure entries into its output image.
// Exposure k weighs P + 2 T at a pixel, P its weight plane and T = MP_DeGhostTable at its
// correction value, at least 32. The weights are scaled to sum 2^31 and every channel is
// the weighted sum >> 31, limited to 0..65535. Nothing is written without an output image,
// without a complete entry, or when the band's row buffers cannot be had.
void MP_CalcHDRFusionRows(const HDRFusionParams *params, int firstRow, int endRow);

// False-colour map of the mean brightness of the exposure entries that have an image: the
// channel sum over all of them, / 3, >> 8 and scaled by 65536 / m (m such images), picks
// one of 256 colours of a ramp through magenta, blue, cyan, green, yellow and red. Nothing
// is written without an output image or without such an entry.
void MP_CalcLuminanceFalseColorMap(const HDRFusionParams *params, int firstRow, int endRow);

// The record's output plane from its first complete exposure entry: its effective fusion
// weight P + 2 D (weight plane P, correction plane D), limited to 0..65535, or 65535 minus
// that when invert is not 0. Writes only with an output image and an output plane and when
// the first entry is complete.
void MP_CalcHDRPlaneRows(const HDRFusionParams *params, int firstRow, int endRow, int invert);

// Box-average reduction of the rectangle (x0, y0)-(x1, y1) of a signed 16-bit plane of
// srcWidth x srcHeight values (rows packed) to a dstWidth x dstHeight plane whose rows are
// dstStride values apart. Destination (i, j) averages the source box of half sizes
// trunc(sx / 2), trunc(sy / 2) (sx, sy the reduction factors) around row
// trunc(y0) + trunc(i sy) and column trunc(x0) + trunc(j sx), clipped to the source; a box
// that lies wholly outside the source gives 0. Nothing happens for a null plane or a
// destination size that is not above 0.
void MP_ResampleShort16BoxAverage(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight,
                                  float x0, float y0, float x1, float y1, const int16_t *source, int16_t *destination);
