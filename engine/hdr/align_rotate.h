#pragma once
// The rotation search: the angle (up to MP_align_rotate_maxangle degrees either way) and
// the centre (on a small grid around the image middle) at which the exposure's bitmap best
// matches the reference bitmap. Result codes, scratch block and acceptance of
// align_search.h.
//
// A turn by angle a (radians, positive clockwise on screen) about c carries the frame
// corners (0, 0), (w, 0), (0, h), (w, h) to A, B, C, D; output pixel (x, y) samples the
// exposure at left + x (right - left) / w with left = (1 - t) A + t C, right = (1 - t) B +
// t D and t = y / h.

#include "hdr/align_search.h"

#include <cstdint>

// The frame corners A, B, C, D (x, y pairs) of a turn by angle about (cx, cy).
void MP_RotatedFrameCorners(int w, int h, float angle, float cx, float cy, float corners[8]);

// pass: 1-based pass of the alignment run (with MP_align_pass_reduce the centre grid
// shrinks per pass). The three unnamed floats are not used. The crop rectangle is written
// only on success.
int MP_AlignRotate(int pass, int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure,
                   int w, int h, int interpolation, float, float, float, float *before, float *after, int *left,
                   int *top, int *right, int *bottom, const uint8_t *referenceBitmap);

// Agreement of the reference bitmap with the exposure bitmap turned by angle about
// (cx, cy) on a sample grid. With MP_align_rotate_singleskip samples outside count as
// mismatches and the measure stops once it cannot reach best (All); otherwise only the
// overlap counts (Overlap; 0 when nothing overlaps). The group and the unnamed pointer
// are not used.
float MP_CalcRotatedMTBEquality(int group, const void *, const uint8_t *reference, const uint8_t *bitmap, int w, int h,
                                float angle, float cx, float cy, float best);
float MP_CalcRotatedMTBEqualityAll(const uint8_t *reference, const uint8_t *bitmap, int w, int h, float angle, float cx,
                                   float cy, float best);
float MP_CalcRotatedMTBEqualityOverlap(const uint8_t *reference, const uint8_t *bitmap, int w, int h, float angle,
                                       float cx, float cy);

// Rows first .. end - 1 of dst from src through the frame corners (x, y pairs A, B, C, D);
// pixels whose truncated source position lies outside are left alone. interpolation below
// 1: nearest pixel, else bilinear with the zoom table.
void MP_WarpQuadRGB16Rows(int interpolation, int w, int h, int firstRow, int endRow, const float corners[8],
                          uint16_t *dst, const uint16_t *src);
