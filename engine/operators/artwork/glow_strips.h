#pragma once
// The tracks of fire and smoke summed column by column into fixed-point sums: tasks of
// whole columns on the engine's threads, each summing into a strip of columns of its own.
// Integer additions give the same sums in any order, so neither the tasks nor the tracks
// within a task need a fixed order.

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

// A worker's additions into the whole sums, held back and added atomically in one run
// when it is full and when the worker ends: an atomic addition in the midst of the
// tracing holds up the loads of every track in flight behind it, where a run of them
// waits for nothing but each other.
struct MP_GlowSpill {
    static constexpr int kCapacity = 4096;
    int64_t *sums = nullptr;
    int count = 0;
    size_t at[kCapacity];
    int64_t value[kCapacity];

    void add(size_t index, int64_t v)
    {
        if (count == kCapacity)
            flush();
        at[count] = index;
        value[count] = v;
        ++count;
    }
    void flush()
    {
        for (int i = 0; i < count; ++i)
            std::atomic_ref<int64_t>(sums[at[i]]).fetch_add(value[i], std::memory_order_relaxed);
        count = 0;
    }
};

// Where a task adds a track's sums: plain additions into the task's own strip of columns
// origin .. origin + span - 1, atomic additions (held back in `spill`) into the whole sums
// past it. The strip is a ring of `span` columns that slides along the picture with the
// worker's blocks: column x lies in ring column x - base, less span where that reaches
// span (base is origin rounded down to a multiple of span), laid out like the sums but
// Stride values a pixel, the first Values of them used, ring column r at r x height. A
// stride of four lets a pixel's three sums go with one vector addition that never reaches
// into the next pixel. Past the span x height pixels of the strip lie kGlowSpareSlots
// more, never read: a tracer may add into them instead of testing whether a lane adds at
// all.
constexpr int kGlowSpareSlots = 16;
template <int Values, int Stride = Values> struct MP_GlowStrip {
    int64_t *strip;
    int64_t *sums;
    int origin, span, height;
    int base;
    MP_GlowSpill *spill;

    bool holds(int column) const { return unsigned(column - origin) < unsigned(span); }
    // The ring column of a column the strip holds.
    int ringColumn(int column) const
    {
        const int r = column - base;
        return r >= span ? r - span : r;
    }
    int64_t *slot(int column, int row) const
    {
        return strip + (size_t(ringColumn(column)) * size_t(height) + size_t(row)) * Stride;
    }

    void add(int column, int row, const int64_t *add) const
    {
        if (holds(column)) {
            int64_t *sum = slot(column, row);
            for (int k = 0; k < Values; ++k)
                sum[k] += add[k];
        } else {
            const size_t at = (size_t(column) * size_t(height) + size_t(row)) * Values;
            for (int k = 0; k < Values; ++k)
                if (add[k] != 0)
                    spill->add(at + size_t(k), add[k]);
        }
    }
};

// The columns a strip reaches past its block on either side, at most: tracks drift a long
// way sideways (smoke's particles as far as thousands of columns), and an addition that
// leaves the strip goes atomically into the whole sums, many times dearer than a plain
// one. Narrower where the strips of all workers together would take more memory than the
// budget below, and never more than a quarter of the picture's width, where the strips of
// all workers would mostly hold the same columns.
constexpr int kGlowStripMargin = 1024;
constexpr uint64_t kGlowStripBudget = uint64_t(512) << 20;

// Adds the strip's sums of columns first .. end - 1 (columns the strip holds) that are not
// 0 into the whole sums atomically (other workers' strips reach the same columns) and
// clears them. Most of a strip's edges stay 0: a run of eight values is skipped at once.
template <int Values, int Stride>
void MP_GlowFlushColumns(const MP_GlowStrip<Values, Stride> &target, int first, int end)
{
    const size_t columnValues = size_t(target.height) * size_t(Values);
    const size_t stripColumnValues = size_t(target.height) * size_t(Stride);
    for (int column = first; column < end; ++column) {
        int64_t *from = target.strip + size_t(target.ringColumn(column)) * stripColumnValues;
        int64_t *to = target.sums + size_t(column) * columnValues;
        for (size_t i = 0; i < stripColumnValues; i += 8) {
            const size_t n = std::min<size_t>(8, stripColumnValues - i);
            int64_t any = 0;
            for (size_t j = 0; j < n; ++j)
                any |= from[i + j];
            if (any == 0)
                continue;
            for (size_t j = i; j < i + n; ++j) {
                const size_t k = j % size_t(Stride);
                if (k < size_t(Values) && from[j] != 0)
                    std::atomic_ref<int64_t>(to[j / size_t(Stride) * size_t(Values) + k])
                        .fetch_add(from[j], std::memory_order_relaxed);
                from[j] = 0;
            }
        }
    }
}

// Calls traceColumns(first, end, strip) for blocks of at most `blockColumns` columns first
// .. end - 1 that together cover a picture `width` columns of `height` pixels, adding into
// `sums` (Values sums a pixel, column x at x x height, zeroed by the caller). One worker a
// thread takes the next block whenever it has finished one, so that a thread whose
// columns hold longer tracks, or that the machine slows down, holds up no other. A worker
// sums a block's tracks into a strip of its own that reaches a margin of columns past the
// block on both sides: plain additions into memory of its own, where an atomic addition
// into the whole sums costs many times as much. Only what leaves the strip is added
// atomically. A worker's blocks come in increasing order, so its strip slides on with
// them as a ring: the columns it leaves behind are added into the sums (atomically: other
// workers' strips reach the same columns) and cleared for the columns it takes on, and
// the columns it keeps stay in place, however wide the margin. An abort check and a
// progress report after each block. Returns MP_SUCCESS, MP_ABORTED or MP_OUTOFMEMORY.
template <int Values, int Stride = Values, class TraceColumns>
int32_t MP_GlowTraceColumns(int width, int height, int64_t *sums, int blockColumns, TraceColumns &&traceColumns)
{
    static_assert(Values <= Stride);
    const int threads = std::max(1, MP_UI_GetThreadCount());
    // About eight blocks a thread at least, so that the last blocks leave little waiting.
    const int block = std::clamp(width / (8 * threads), 1, std::max(1, blockColumns));
    const int blocks = (width + block - 1) / block;
    const int workers = std::min(threads, blocks);
    int margin = std::min(kGlowStripMargin, width / 4);
    const auto stripBytes = [&](int m) {
        return uint64_t(block + 2 * m) * uint64_t(height) * uint64_t(Stride) * sizeof(int64_t) * uint64_t(workers);
    };
    if (stripBytes(margin) > kGlowStripBudget) {
        // The columns of one worker's strip that its share of the budget holds.
        const int64_t columns = int64_t(kGlowStripBudget / (stripBytes(0) / uint64_t(block)));
        margin = int(std::clamp<int64_t>((columns - block) / 2, 0, margin));
    }
    const int span = block + 2 * margin;
    const size_t stripValues = size_t(span) * size_t(height) * size_t(Stride);
    const size_t stripStride = stripValues + size_t(kGlowSpareSlots) * size_t(Stride);
    const MP_WorkBuffer stripBuffer = MP_GetWorkBuffer<int64_t>(stripStride * size_t(workers));
    if (!stripBuffer)
        return MP_OUTOFMEMORY;
    int64_t *strips = stripBuffer.as<int64_t>();
    std::atomic<int> nextBlock{0}, doneColumns{0};
    MP_RunWorkers(workers, [&](int worker, int) {
        int64_t *strip = strips + size_t(worker) * stripStride;
        std::memset(strip, 0, stripStride * sizeof(int64_t));
        const auto spill = std::make_unique<MP_GlowSpill>();
        spill->sums = sums;
        MP_GlowStrip<Values, Stride> target{strip, sums, 0, span, height, 0, spill.get()};
        bool holding = false;
        // The columns of the picture the strip holds: origin .. origin + span - 1.
        const auto flush = [&](int first, int end) {
            MP_GlowFlushColumns(target, std::max(0, first), std::min(width, end));
        };
        for (int b = nextBlock.fetch_add(1, std::memory_order_relaxed); b < blocks && MP_UI_GetAbort() == 0;
             b = nextBlock.fetch_add(1, std::memory_order_relaxed)) {
            const int c0 = b * block, c1 = std::min(width, c0 + block);
            const int origin = c0 - margin;
            if (holding)
                flush(target.origin, std::min(origin, target.origin + span));
            holding = true;
            target.origin = origin;
            // origin rounded down to a multiple of span (origin may be negative).
            const int below = origin >= 0 ? origin % span : (span - (-origin) % span) % span;
            target.base = origin - below;
            traceColumns(c0, c1, target);
            const int done = doneColumns.fetch_add(c1 - c0, std::memory_order_relaxed) + (c1 - c0);
            if (worker == 0)
                MP_ReportOperatorProgress(float(done) / float(width));
        }
        if (holding)
            flush(target.origin, target.origin + span);
        spill->flush();
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// Samples 0 and 2 of pixels first .. end - 1 of `map` (three samples a pixel) as one 32-bit
// value a pixel, sample 2 in the high half: all that a track's step reads of the map, in
// two thirds of its memory and with one 4-byte load.
inline void MP_GlowSteeringMap(const uint16_t *map, uint32_t *steering, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
        steering[i] = uint32_t(map[3 * i]) | uint32_t(map[3 * i + 2]) << 16;
}

// The buffer of a picture's steering map where the tracks run with AVX-512, the only level
// that reads it; an empty buffer elsewhere.
inline MP_WorkBuffer MP_GlowSteeringBuffer(size_t pixels)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::avx512())
        return MP_GetWorkBuffer<uint32_t>(pixels);
#endif
    return {};
}

// The `count` fixed-point sums of `sums` (2^32 units per 1.0) as floats in place, over the
// first half of their buffer: float i takes the bytes of sum i / 2. Returns the largest
// float (at least 0). The sums are converted in rounds of indices lo .. 2 lo - 1, each
// round on all threads: a round writes the bytes of sums lo / 2 .. lo - 1, all read in
// earlier rounds, and reads only sums from lo on, which no float of the round covers.
inline float MP_GlowSumsToFloats(int64_t *sums, size_t count)
{
    unsigned char *bytes = reinterpret_cast<unsigned char *>(sums);
    std::atomic<float> largest{0.0f};
    const auto convert = [&](size_t from, size_t to) {
        float most = 0.0f;
        for (size_t i = from; i < to; ++i) {
            int64_t sum;
            std::memcpy(&sum, bytes + i * sizeof(int64_t), sizeof sum);
            const float value = float(double(sum) * (1.0 / 4294967296.0));
            most = std::max(most, value);
            std::memcpy(bytes + i * sizeof(float), &value, sizeof value);
        }
        float seen = largest.load(std::memory_order_relaxed);
        while (most > seen && !largest.compare_exchange_weak(seen, most, std::memory_order_relaxed)) {
        }
    };
    // A first round too small to share out.
    constexpr size_t kFirstRound = size_t(1) << 16;
    size_t lo = std::min(count, kFirstRound);
    convert(0, lo);
    // Rounds shared out in blocks of this many values, which keeps the block count an int.
    constexpr size_t kBlock = 4096;
    while (lo < count) {
        const size_t hi = std::min(count, 2 * lo);
        MP_RunSinglePass(int((hi - lo + kBlock - 1) / kBlock), [&](int firstBlock, int endBlock) {
            convert(lo + size_t(firstBlock) * kBlock, std::min(hi, lo + size_t(endBlock) * kBlock));
        });
        lo = hi;
    }
    return largest.load(std::memory_order_relaxed);
}
