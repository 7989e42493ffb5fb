#pragma once
// The zoom search: the scale factor (within +-MP_align_zoom_percent) and the centre (on
// the rotation search's centre grid) at which the exposure's bitmap best matches the
// reference bitmap. Output pixel (x, y) samples the exposure at (cx + (x - cx) z,
// cy + (y - cy) z): z > 1 shrinks the content, z < 1 enlarges it. Result codes, scratch
// block and acceptance of align_search.h.

#include "core/samplers.h"
#include "hdr/align_search.h"

#include <cstdint>

// The sample columns a zoom measure keeps per call when both image sides are below this.
constexpr int MP_ZOOM_COLUMN_BUFFER = 30000;

// Arguments as MP_AlignRotate. The crop rectangle is written only on success after a
// factor above 1.
int MP_AlignZoom(int pass, int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure,
                 int w, int h, int interpolation, float, float, float, float *before, float *after, int *left, int *top,
                 int *right, int *bottom, const uint8_t *referenceBitmap);

// Agreement of the reference bitmap with the exposure bitmap zoomed by z about (cx, cy)
// over the samples whose source lies inside; stops once the misses exceed what best
// allows. columns holds at least MP_ZOOM_COLUMN_BUFFER ints; images with a side of 30000
// or more are measured without it and without the early stop.
float MP_CalcZoomedMTBEquality(int *columns, const uint8_t *reference, const uint8_t *bitmap, int w, int h, float z,
                               float cx, float cy, float best);

// Rows first .. end - 1 of dst from src through the source box (L, T) - (R, B), the corners
// given as x, y pairs A = (L, T), B = (R, T), C = (L, B), D = (R, B). Rows whose source row
// lies outside are skipped. interpolation below 1: nearest pixel (columns outside left
// alone); else bilinear with the zoom table, through the column table when one is given.
void MP_ZoomRGB16Rows(int interpolation, int w, int h, int firstRow, int endRow, const float corners[8], uint16_t *dst,
                      const uint16_t *src, const MP_ResampleColumn *columns);
