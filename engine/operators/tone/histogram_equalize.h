#pragma once
// Histogram equalisation ("Histogramm Abgleich"): samples the luminance histogram on a
// grid of every 7th row and column (16384 bins, bin = (wr R + wg G + wb B) >> 16 with the
// weights as 14-bit integers), reads its cumulative distribution F at the levels 0.2,
// 0.4, 0.6 and 0.8 and moves the inner points of a tone curve toward F by "Stärke" S:
// the outer points 35 %, the middle points 70 % of the way at S = 1, each kept within
// 0.01..0.99. Bins 0 to 9 and above 16374 take no part. The curve is then applied by the
// gradation curve operator with the record the operator was given.
//
// Rows: 0 "Stärke" (replaced by the curve), 1 layer effect, 2 geometry: the layout of the
// gradation curve's rows. The record therefore no longer holds the slider value after a
// run. Returns 0 whatever the curve operator returns. Source and destination may be one
// buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHistogramEqualize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                      MP_Params *params);
