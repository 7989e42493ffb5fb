// Copies, grey expansion, flips, accumulation and mask pictures (declared in
// image_conversion.h).

#include "core/image_conversion.h"

#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// One record type serves every pass here: an entry sets only the pointers its worker reads and
// leaves the others null. width and height come from MP_JobBlock.
struct CopyJob : MP_JobBlock {
    const uint16_t *src = nullptr;
    uint16_t *dst = nullptr;
    uint16_t *image = nullptr;
    uint32_t *sums = nullptr;
    uint32_t *argb = nullptr;
    int srcWidth = 0;
    int dstWidth = 0;
    // Clipped source region of the render pass. There is no y1, because the last row arrives
    // through the task's row range.
    int x0 = 0, y0 = 0, x1 = 0;
    uint32_t table[256] = {};
};

// Each entry fills a record of its own and waits for its bands, so copies on different
// threads never share one.
void runCopyBands(MP_TaskFunc worker, CopyJob &job, int height, int bands)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, bands);
}

// The rows of a band are contiguous, so a single memcpy moves them. With width 100, rows 10 to 19
// are 6000 bytes starting at value 3000. Source and destination must not overlap.
void copyRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<CopyJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    std::memcpy(job->dst + size_t(task.firstRow) * rowValues, job->src + size_t(task.firstRow) * rowValues,
                size_t(task.endRow - task.firstRow) * rowValues * sizeof(uint16_t));
}

void monoRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<CopyJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    // i counts pixels, so it indexes the plane directly and the RGB image at i * 3: pixel 5 fills
    // values 15 to 17.
    for (size_t i = first; i < end; ++i) {
        const uint16_t v = job->src[i];
        uint16_t *out = job->dst + i * 3;
        out[0] = v;
        out[1] = v;
        out[2] = v;
    }
}

void swapPixels(uint16_t *a, uint16_t *b)
{
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
}

void flipHorizontalTask(TaskFuncParams task)
{
    // The flag is read once per band, so a band that has started still finishes all its rows.
    if (MP_UI_GetAbort())
        return;
    const auto *job = static_cast<CopyJob *>(task.job);
    const int w = job->width;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *row = job->image + size_t(y) * size_t(w) * 3;
        // Stopping at w / 2 matters, since going on would swap every pair back. With w = 5 the
        // pairs are 0-4 and 1-3, and column 2 stays in place.
        for (int x = 0; x < w / 2; ++x)
            swapPixels(row + size_t(x) * 3, row + size_t(w - 1 - x) * 3);
    }
}

// Needs a row range limited to the top half and the full image height in the job. Each pair of
// rows then belongs to one band, so no two bands touch the same row. With height 5, rows 0 and 1
// trade with 4 and 3, and row 2 stays.
void flipVerticalTask(TaskFuncParams task)
{
    if (MP_UI_GetAbort())
        return;
    const auto *job = static_cast<CopyJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *top = job->image + size_t(y) * rowValues;
        uint16_t *bottom = job->image + size_t(job->height - 1 - y) * rowValues;
        std::swap_ranges(top, top + rowValues, bottom);
    }
}

// Each band adds into its own range of sums, so no locking is needed. A sum holds 65537 additions
// of 65535 before it wraps.
void accumulateRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<CopyJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job->width) * 3;
    for (size_t i = first; i < end; ++i)
        job->sums[i] += job->src[i];
}

void renderMonoRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<CopyJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *in = job->src + size_t(y) * size_t(job->srcWidth);
        // Rows are numbered in source coordinates. Subtracting y0 here and x0 below puts the
        // region's top left corner at the first pixel of the picture.
        uint32_t *out = job->argb + size_t(y - job->y0) * size_t(job->dstWidth);
        for (int x = job->x0; x < job->x1; ++x)
            out[x - job->x0] = job->table[in[x] >> 8];
    }
}

// Bands for a copy of p pixels with t threads: few bands for small images, where the
// task overhead would outweigh the copy.
int copyBandCount(int64_t pixels, int t)
{
    // With 8 threads, 40000 pixels get 2 bands and 90000 get 4. Larger images, or thread counts
    // too low for these limits, take the general rule below.
    if (t > 2 && pixels < 60000)
        return 2;
    if (t > 4 && pixels < 125000)
        return 4;
    return MP_SmallImageBandCount(pixels, t);
}

// Value 200 with factor 128 gives 25600 >> 8 = 100; with factor 400 it would be 312 and becomes
// 255. A negative factor gives 0.
uint32_t tintChannel(uint32_t value, int factor)
{
    // Factors above 256 would carry into the neighbouring byte; the channel saturates.
    return uint32_t(std::clamp((int(value) * factor) >> 8, 0, 255));
}

// A source-to-destination pass over a whole w x h image; nothing for a missing or empty one.
void runFromSource(MP_TaskFunc worker, const uint16_t *src, uint16_t *dst, int w, int h, int bands)
{
    if (!src || !dst || w <= 0 || h <= 0)
        return;
    CopyJob job;
    job.width = w;
    job.height = h;
    job.src = src;
    job.dst = dst;
    runCopyBands(worker, job, h, bands);
}

// An in-place pass over `rows` rows of a w x h image; nothing for a missing or empty one.
void runInPlace(MP_TaskFunc worker, uint16_t *image, int w, int h, int rows)
{
    if (!image || w <= 0 || h <= 0)
        return;
    CopyJob job;
    job.width = w;
    // The full height even when `rows` is smaller, because the vertical flip finds the mirror row
    // from it.
    job.height = h;
    job.image = image;
    runCopyBands(worker, job, rows, MP_UI_GetThreadCount());
}

} // namespace

void MP_MT_CopyRGB16(const uint16_t *src, uint16_t *dst, int w, int h)
{
    runFromSource(copyRowsTask, src, dst, w, h, copyBandCount(int64_t(w) * h, MP_UI_GetThreadCount()));
}

void MP_MT_CopyRGB16Group(int bands, int group, int w, int h, const uint16_t *src, uint16_t *dst)
{
    // Copying an image onto itself would hand memcpy overlapping ranges, and there is nothing to
    // do anyway.
    if (!src || !dst || w < 1 || h < 1 || src == dst)
        return;
    CopyJob job;
    job.width = w;
    job.height = h;
    job.src = src;
    job.dst = dst;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunGroupBands(copyRowsTask, &task, h, std::max(1, bands), group);
}

void MP_MT_Mono16ToRGB16(const uint16_t *src, uint16_t *dst, int w, int h)
{
    runFromSource(monoRowsTask, src, dst, w, h, MP_SmallImageBandCount(int64_t(w) * h, MP_UI_GetThreadCount()));
}

void MP_MT_FlipHorizontal(uint16_t *image, int w, int h)
{
    runInPlace(flipHorizontalTask, image, w, h, h);
}

void MP_MT_FlipVertical(uint16_t *image, int w, int h)
{
    // Each task swaps row y with its mirror, so only the top half is split.
    runInPlace(flipVerticalTask, image, w, h, h / 2);
}

int MP_MT_AccumulateRGB16(int w, int h, uint32_t *sums, const uint16_t *src)
{
    if (!sums || !src || w <= 0 || h <= 0)
        return 0;
    CopyJob job;
    job.width = w;
    job.height = h;
    job.src = src;
    job.sums = sums;
    runCopyBands(accumulateRowsTask, job, h, MP_UI_GetThreadCount());
    return 0;
}

void MP_MT_RenderMono16ToARGB32(int srcW, int srcH, int x0, int y0, int x1, int y1, int dstW, int dstH,
                                const uint16_t *src, uint32_t *dst, int alphaFromValue, float gamma, int redFactor,
                                int greenFactor, int blueFactor)
{
    if (!src || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return;

    CopyJob job;
    // A gamma of 0 would make pow(0, 0) = 1 and turn black into full value; a negative one would
    // give infinity at entry 0.
    gamma = std::clamp(gamma, 0.001f, 1e9f);
    for (int i = 0; i < 256; ++i) {
        // With gamma 2, entry 128 becomes 128 x 128 / 255 = 64.25, cut to 64.
        const uint32_t v = uint32_t(std::pow(float(i) / 255.0f, gamma) * 255.0f);
        const uint32_t alpha = alphaFromValue ? v : 255u;
        job.table[i] = (alpha << 24) | (tintChannel(v, redFactor) << 16) | (tintChannel(v, greenFactor) << 8) |
                       tintChannel(v, blueFactor);
    }

    // Clipping to the source comes first, so the picture limit below counts from the column and
    // row really drawn. With srcW 100, x0 = -20, x1 = 150 and dstW 60, the region becomes 0 to 100
    // and then 0 to 60.
    x0 = std::clamp(x0, 0, srcW);
    x1 = std::clamp(x1, 0, srcW);
    y0 = std::clamp(y0, 0, srcH);
    y1 = std::clamp(y1, 0, srcH);
    // Never write past the picture, whatever region the caller asks for.
    x1 = std::min(x1, x0 + dstW);
    y1 = std::min(y1, y0 + dstH);
    if (x1 <= x0 || y1 <= y0)
        return;

    job.width = x1 - x0;
    job.height = y1 - y0;
    job.src = src;
    job.argb = dst;
    job.srcWidth = srcW;
    job.dstWidth = dstW;
    job.x0 = x0;
    job.y0 = y0;
    job.x1 = x1;

    TaskFuncParams task{};
    task.job = &job;
    const int bands = MP_UI_GetThreadCount();
    int start = y0;
    // The rows are split by hand because they begin at y0 and not at 0. `start` moves only when a
    // band is queued, so an empty band leaves no gap.
    for (int k = 1; k <= bands; ++k) {
        const int end = y0 + MP_BandEnd(k, y1 - y0, bands);
        if (end > start) {
            task.firstRow = start;
            task.endRow = end;
            MP_MT_AddTask(renderMonoRowsTask, &task);
            start = end;
        }
    }
    // The tasks point at `job`, which lives in this stack frame, so the function must not return
    // before they finish.
    MP_MT_WaitForTasks();
}
