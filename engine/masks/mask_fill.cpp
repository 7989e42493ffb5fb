#include "masks/mask_fill.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Marks of the fill: a map of (w + 2) x (h + 2) bytes whose outer frame is always a wall,
// so the growth needs no bounds tests. Mark (x, y) of mask pixel (x, y) lies at row y + 1,
// column x + 1.
constexpr uint8_t kMaskFillFree = 0;
constexpr uint8_t kMaskFillWall = 1;
constexpr uint8_t kMaskFillReached = 2;

struct MaskFillJob : MP_JobBlock {
    uint16_t *mask = nullptr;
    uint8_t *marks = nullptr;
    uint16_t level = 0;
    bool finalize = false; // false: mark the walls; true: write the level where reached
};

void maskFillTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MaskFillJob *>(task.job);
    const size_t w = size_t(job.width);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *values = job.mask + size_t(y) * w;
        uint8_t *marks = job.marks + (size_t(y) + 1) * (w + 2);
        if (!job.finalize) {
            marks[0] = marks[w + 1] = kMaskFillWall;
            for (size_t x = 0; x < w; ++x)
                marks[x + 1] = values[x] >= job.level ? kMaskFillWall : kMaskFillFree;
        } else {
            for (size_t x = 0; x < w; ++x)
                if (marks[x + 1] == kMaskFillReached)
                    values[x] = job.level;
        }
    }
}

void maskFillRows(MaskFillJob &job)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(maskFillTask, &task, job.height, std::max(1, MP_UI_GetThreadCount()));
}

struct MaskFillGrowth {
    bool complete = false;
    int iterations = 0;
    int64_t largestFrontier = 0; // MaxAm
};

// Grows the reached area from the seed, one frontier per iteration: for each point the
// free pixels above and below it and the whole free runs to its left and right are marked
// and become the next frontier. A point is kept as its index in the mark map, so its
// neighbours lie at +-1 and +-stride. The lists grow when a frontier outgrows them; not
// complete when that memory cannot be had.
MaskFillGrowth maskFillGrow(uint8_t *marks, int width, int height, size_t seed)
{
    MaskFillGrowth growth;
    const size_t stride = size_t(width) + 2;
    const int64_t iterationLimit = int64_t(width) * int64_t(height);
    try {
        std::vector<size_t> current, next;
        const size_t room = 4 * (size_t(width) + size_t(height) + 1);
        current.reserve(room);
        next.reserve(room);
        current.push_back(seed);
        const auto reach = [&](size_t at) {
            if (marks[at] != kMaskFillFree)
                return false;
            marks[at] = kMaskFillReached;
            next.push_back(at);
            return true;
        };
        while (!current.empty() && growth.iterations < iterationLimit) {
            next.clear();
            for (const size_t point : current) {
                reach(point - stride);
                reach(point + stride);
                for (size_t at = point - 1; reach(at); --at) {
                }
                for (size_t at = point + 1; reach(at); ++at) {
                }
            }
            ++growth.iterations;
            growth.largestFrontier = std::max<int64_t>(growth.largestFrontier, int64_t(next.size()));
            std::swap(current, next);
        }
    } catch (const std::bad_alloc &) {
        return growth;
    }
    growth.complete = true;
    return growth;
}

} // namespace

void MP_UI_FillMaskAtPos(int ipx, int ipy, int isizex, int isizey, uint16_t *mask, int opacity)
{
    const bool log = MP_UI_GetLogOutput() != 0;
    const uint16_t opacity16 = uint16_t(std::clamp(opacity, 0, 65535));
    if (log)
        std::printf("MP_UI_FillMaskAtPos(ipx=%d, ipy=%d, isizex=%d, isizey=%d, *mask=%d, opacity=%d) \r\n", ipx, ipy,
                    isizex, isizey, int(reinterpret_cast<intptr_t>(mask)), int(opacity16));
    const bool inside = mask && isizex > 0 && isizey > 0 && ipx >= 0 && ipx < isizex && ipy >= 0 && ipy < isizey;
    auto *marks = inside && MP_UI_GetAbort() == 0
                      ? static_cast<uint8_t *>(MP_GetScratchBuffer((uint64_t(isizex) + 2) * (uint64_t(isizey) + 2)))
                      : nullptr;
    if (marks) {
        const size_t stride = size_t(isizex) + 2;
        MaskFillJob job;
        job.width = isizex;
        job.height = isizey;
        job.mask = mask;
        job.marks = marks;
        job.level = uint16_t(std::max(0, int(opacity16) - 192));

        double stamp = MP_GetTimeStamp();
        maskFillRows(job);
        std::memset(marks, kMaskFillWall, stride);
        std::memset(marks + (size_t(isizey) + 1) * stride, kMaskFillWall, stride);
        if (log)
            std::printf("Prepare Buffer.. %10.4f ms \r\n", MP_GetElapsedMs(stamp));

        // A cancel during the preparation left rows unmarked: nothing is grown or written.
        MaskFillGrowth growth;
        if (MP_UI_GetAbort() == 0) {
            // The seed is reached whatever it holds; the finalize writes the level there too.
            stamp = MP_GetTimeStamp();
            const size_t seed = (size_t(ipy) + 1) * stride + size_t(ipx) + 1;
            marks[seed] = kMaskFillReached;
            growth = maskFillGrow(marks, isizex, isizey, seed);
            if (log)
                std::printf("Flood fill...... %10.4f ms - Iterations: %d  MaxAm: %d\r\n", MP_GetElapsedMs(stamp),
                            growth.iterations, int(growth.largestFrontier));
        }
        if (growth.complete && MP_UI_GetAbort() == 0) {
            stamp = MP_GetTimeStamp();
            job.finalize = true;
            maskFillRows(job);
            if (log)
                std::printf("Finalize Buffer. %10.4f ms \r\n", MP_GetElapsedMs(stamp));
        }
    }
    const double stamp = MP_GetTimeStamp();
    if (log)
        std::printf("Free Memory..... %10.4f ms \r\n", MP_GetElapsedMs(stamp));
}
