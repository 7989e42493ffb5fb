#pragma once
// The tracks of fire and smoke summed column by column into fixed-point sums: tasks of
// whole columns on the engine's threads, each summing into a strip of columns of its own.
// Integer additions give the same sums in any order, so neither the tasks nor the tracks
// within a task need a fixed order.

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

// Where a task adds a track's sums: plain additions into the task's own strip of columns
// origin .. origin + span - 1 (laid out like the sums, but Stride values a pixel, the
// first Values of them used, column x at (x - origin) x height), atomic additions into
// the whole sums past it. A stride of four lets a pixel's three sums go with one vector
// addition that never reaches into the next pixel.
template <int Values, int Stride = Values> struct MP_GlowStrip {
    int64_t *strip;
    int64_t *sums;
    int origin, span, height;

    void add(int column, int row, const int64_t *add) const
    {
        if (unsigned(column - origin) < unsigned(span)) {
            int64_t *sum = strip + (size_t(column - origin) * size_t(height) + size_t(row)) * Stride;
            for (int k = 0; k < Values; ++k)
                sum[k] += add[k];
        } else {
            int64_t *sum = sums + (size_t(column) * size_t(height) + size_t(row)) * Values;
            for (int k = 0; k < Values; ++k)
                if (add[k] != 0)
                    std::atomic_ref<int64_t>(sum[k]).fetch_add(add[k], std::memory_order_relaxed);
        }
    }
};

// Calls traceColumns(first, end, strip) for blocks of columns first .. end - 1 that
// together cover a picture `width` columns of `height` pixels, adding into `sums` (Values
// sums a pixel, column x at x x height, zeroed by the caller). Passes of about
// `columnsPerThread` columns per thread, a wait, an abort check and a progress report
// after each. Within a pass every task takes a block of whole columns and sums its tracks
// into a strip of its own that reaches a margin of columns past the block on both sides:
// plain additions into memory the task keeps warm, where an atomic addition into the
// whole sums costs many times as much. Only what leaves the strip is added atomically.
// After the wait the strips are added into the sums, column by column. Returns
// MP_SUCCESS, MP_ABORTED or MP_OUTOFMEMORY.
template <int Values, int Stride = Values, class TraceColumns>
int32_t MP_GlowTraceColumns(int width, int height, int64_t *sums, int columnsPerThread, TraceColumns &&traceColumns)
{
    // Columns a task's own sums reach past its block on either side (tracks drift a long
    // way sideways), and the most memory all tasks' strips together may take: a narrower
    // margin where the picture is so high that they would take more.
    constexpr int kMargin = 192;
    constexpr uint64_t kBudget = uint64_t(512) << 20;
    const int threads = std::max(1, MP_UI_GetThreadCount());
    const int passes = std::max(1, width / (columnsPerThread * threads));
    const int bands = std::max(1, MP_BandsPerThread * threads);
    const auto passEndOf = [&](int pass) { return int(std::min<int64_t>(width, int64_t(pass) * width / passes)); };
    int widestBand = 1;
    for (int pass = 1, start = 0; pass <= passes; start = passEndOf(pass), ++pass)
        widestBand = std::max(widestBand, (passEndOf(pass) - start + bands - 1) / bands);
    int margin = kMargin;
    while (margin > 0 &&
           uint64_t(widestBand + 2 * margin) * uint64_t(height) * uint64_t(Stride) * sizeof(int64_t) * uint64_t(bands) >
               kBudget)
        margin /= 2;
    const int stripColumns = widestBand + 2 * margin;
    const size_t columnValues = size_t(height) * size_t(Values);
    const size_t stripColumnValues = size_t(height) * size_t(Stride);
    const size_t stripValues = size_t(stripColumns) * stripColumnValues;
    const MP_WorkBuffer stripBuffer = MP_GetWorkBuffer<int64_t>(stripValues * size_t(bands));
    if (!stripBuffer)
        return MP_OUTOFMEMORY;
    int64_t *strips = stripBuffer.as<int64_t>();
    std::vector<int> stripOrigin(static_cast<size_t>(bands)), stripWidth(static_cast<size_t>(bands));
    int passStart = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        const int passEnd = passEndOf(pass);
        const int columns = passEnd - passStart;
        if (columns > 0) {
            const int first = passStart;
            const int used = std::min(bands, columns);
            MP_RunBandPass(used, used, [&](int firstBand, int endBand) {
                for (int band = firstBand; band < endBand; ++band) {
                    const int c0 = first + int(int64_t(band) * columns / used);
                    const int c1 = first + int(int64_t(band + 1) * columns / used);
                    const int origin = c0 - margin;
                    const int span = c1 - c0 + 2 * margin;
                    int64_t *strip = strips + size_t(band) * stripValues;
                    std::memset(strip, 0, size_t(span) * stripColumnValues * sizeof(int64_t));
                    stripOrigin[size_t(band)] = origin;
                    stripWidth[size_t(band)] = span;
                    const MP_GlowStrip<Values, Stride> target{strip, sums, origin, span, height};
                    traceColumns(c0, c1, target);
                }
            });
            const int mergeFirst = std::max(0, first - margin);
            const int mergeEnd = std::min(width, passEnd + margin);
            MP_RunSinglePass(mergeEnd - mergeFirst, [&](int begin, int end) {
                for (int column = mergeFirst + begin; column < mergeFirst + end; ++column) {
                    int64_t *to = sums + size_t(column) * columnValues;
                    for (int band = 0; band < used; ++band) {
                        const int at = column - stripOrigin[size_t(band)];
                        if (at < 0 || at >= stripWidth[size_t(band)])
                            continue;
                        const int64_t *from = strips + size_t(band) * stripValues + size_t(at) * stripColumnValues;
                        if constexpr (Stride == Values)
                            for (size_t i = 0; i < columnValues; ++i)
                                to[i] += from[i];
                        else
                            for (size_t row = 0; row < size_t(height); ++row)
                                for (int k = 0; k < Values; ++k)
                                    to[row * Values + size_t(k)] += from[row * Stride + size_t(k)];
                    }
                }
            });
            passStart = passEnd;
        }
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        MP_ReportOperatorProgress(float(passEnd) / float(width));
    }
    return MP_SUCCESS;
}
