#pragma once
// Threshold bitmaps of the exposure alignment and their agreement. An exposure is cut
// into 2, 4 or 6 luminance classes at its own luminance percentiles, so that a dark and a
// bright shot of one scene give nearly the same bitmap; the searches then compare bytes.
//
// Bitmaps are w x h bytes, rows packed, one level per pixel. Routines taking a task group
// run their row bands on engine task list `group` (0..63) and wait for it; a negative
// group runs everything on the calling thread. Calls with different groups may run at
// the same time; two calls with one group must not overlap.

#include "core/samplers.h"
#include "core/task_queue.h"

#include <cstdint>

// Operands of the row-band workers of the alignment routines. Each call fills a record
// of its own and waits for its bands before it returns, so concurrent jobs never share one.
struct MP_AlignJobRecord : MP_JobBlock {
    int32_t lumR = 0, lumG = 0, lumB = 0; // luminance weights x 16384
    const uint8_t *labels = nullptr;      // 16384 entries
    const uint8_t *bitmapSource = nullptr;
    const uint8_t *bitmapSecond = nullptr; // the other bitmap of a comparison
    uint8_t *bitmapDestination = nullptr;
    const uint16_t *source = nullptr; // RGB16
    uint16_t *destination = nullptr;  // RGB16
    int32_t shiftX = 0, shiftY = 0;
    float corners[8] = {}; // A, B, C, D as (x, y)
    int32_t interpolation = 0;
    const MP_ResampleColumn *columns = nullptr;
    int64_t *counts = nullptr; // two per band
};

// The engine's luminance weights x 16384, truncated, each limited to 0..16384 so that the
// luminance index of any pixel stays within 0..16383.
void MP_AlignLuminanceWeights(int32_t *r, int32_t *g, int32_t *b);

// Luminance index (R Wr + G Wg + B Wb) >> 16 of one RGB16 pixel, 0..16383.
inline int MP_AlignLuminanceIndex(const uint16_t *pixel, uint32_t wr, uint32_t wg, uint32_t wb)
{
    const uint32_t l = (pixel[0] * wr + pixel[1] * wg + pixel[2] * wb) >> 16;
    return l < 16383u ? int(l) : 16383;
}

// Builds the bitmap with MP_align_mtb_size levels. low, middle and high receive the 17th,
// 50th and the 95th (2 levels) or 83rd (4 and 6 levels) percentile as a fraction of full
// scale; each may be null.
void MP_CalcAlignMTB(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                     float *high);
// 2 levels from a histogram of every pixel; only the brightest 5 % become 1.
void MP_CalcAlignMTB2(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high);
// 4 and 6 levels from a histogram of at most about 400 x 400 pixels.
void MP_CalcAlignMTB4(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high);
void MP_CalcAlignMTB6(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high);

// bitmap = labels[luminance index] for every pixel.
void MP_MT_ApplyLuminanceLabels(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, int32_t wr, int32_t wg,
                                int32_t wb, const uint8_t *labels);

// Box smoothing in place over windows of 2 x radius (x - radius + 1 .. x + radius, edges
// repeated), each pass scaled by trunc(2^20 / (2 radius)) >> 20; temporary holds w x h
// bytes. Radius 2 on images larger than 4 x 4 takes the banded MP_BoxSmoothMTB2.
void MP_SmoothAlignMTB(int group, int radius, int w, int h, uint8_t *bitmap, uint8_t *temporary);
// Any radius, calling thread. A radius below 1 changes nothing; one of w or more is cut
// to w - 1. Unchanged when its column sums cannot be allocated.
void MP_BoxSmoothMTB(int radius, int w, int h, uint8_t *bitmap, uint8_t *temporary);
// Radius 2 for w > 4 and h > 4, both passes in row bands of the group; the same result
// as MP_BoxSmoothMTB with radius 2.
void MP_BoxSmoothMTB2(int group, int w, int h, uint8_t *bitmap, uint8_t *temporary);

// Share of equal pixels on every 4th column of every 4th row; 0 for a null bitmap.
float MP_CalcMTBEqualitySubsampled(const uint8_t *a, const uint8_t *b, int w, int h);
// Share of equal pixels over all w x h pixels; 0 for a null bitmap.
float MP_CalcMTBEquality(const uint8_t *a, const uint8_t *b, int w, int h);
// Builds and smooths the image's bitmap into `bitmap` and returns its agreement with the
// reference over all pixels.
float MP_CalcMTBEqualityToReference(int group, const uint8_t *reference, uint8_t *temporary, uint8_t *bitmap,
                                    const uint16_t *image, int w, int h);
// Agreement of a with b as they stand (straight) and with b turned by 180 degrees
// (turned), counted in row bands on task list 0. Nothing is written for a null bitmap.
// Either output may be null.
void MP_CalcMTBEqualityRotated180(const uint8_t *a, const uint8_t *b, int w, int h, float *straight, float *turned);
