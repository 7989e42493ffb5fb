#pragma once
// A number for the detail an exposure contributes: the weighted average, over a grid of
// sample pixels, of a local detail value of its RGB16 image, each sample weighted by a
// 16-bit plane of the same size (the exposure's fusion weight plane). The exposure dock's
// test for unused exposures compares it with a threshold.

#include "core/task_queue.h"

#include <cstdint>

// The job of one measurement: image and plane (w x h), and one result slot pair per band.
struct MP_AverageDetailJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    const uint16_t *weights = nullptr;
    double *bandValues = nullptr; // per band: sum of detail^(1/8) x weight / (largest detail)^(1/8)
    int32_t *bandCounts = nullptr; // per band: samples taken
};

// Band worker: rows firstRow..endRow-1 of the task's MP_AverageDetailJob, result into slot
// sliceIndex. Samples every g-th row of the band from its first and every g-th column from
// 1 below w - 1, g = 1 below 1 megapixel, 2 below 4, 3 below 9, 4 below 16, else 5.
void MP_CalcAverageDetailBand(TaskFuncParams task);

// The weighted mean on the weight plane's scale (0..65535) over bands of rows, one per
// engine thread (at most 64), each normalised by its own largest detail, so the value
// depends a little on the thread count. 0 without samples (width 2 or less, no rows) or
// without image or plane. Runs the bands on task list 0 and waits for them.
double MP_UI_CalcAverageDetail(const uint16_t *image, const uint16_t *weights, int w, int h);
