#pragma once
// The whole-pixel shift search: the shift (dx, dy) within a range of the mean image side
// at which the exposure's bitmap best matches the reference bitmap on a coarse sample
// grid, tried from the middle outwards and abandoned per candidate as soon as it cannot
// beat the best.

#include "hdr/align_search.h"

#include <cstdint>

// Result codes of align_search.h. quality is not used; radius scales
// MP_align_scroll_radius. The crop rectangle is set to (0, 0, w, h) first and, on
// success, to (-dx, -dy, w - dx, h - dy), not clamped to the image.
int MP_AlignScroll(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w,
                   int h, float quality, float radius, float *before, float *after, int *left, int *top, int *right,
                   int *bottom, const uint8_t *referenceBitmap);

// Rows first .. end - 1 of dst: dst(x, y) = src(clamp(x + dx), clamp(y + dy)), so the
// source's edge pixels repeat into the uncovered border.
void MP_ShiftRGB16Rows(int dx, int dy, int w, int h, int firstRow, int endRow, uint16_t *dst, const uint16_t *src);
