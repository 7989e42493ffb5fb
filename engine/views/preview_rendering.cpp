/*
 * Samples a rectangle of a 16-bit source, nearest pixel and without filtering, into an ARGB32
 * view. Each entry fills a job record through prepareSampling, adds its source pointers and hands
 * the job to a row worker, which supplies only the colour rule while sampleRows does the walking.
 * MP_MT_RenderPreviewARGB32 uses the shared record and row bands, so its calls must not overlap;
 * the other two renderers keep the record on their own stack and run on the calling thread.
 */
#include "views/preview_rendering.h"

#include "core/curve_tables.h"
#include "core/engine_state.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

namespace
{

// The channels are not masked, so each must be at most 255 or it spills into its neighbour.
inline uint32_t previewRenderingOpaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// Maps a 16-bit value through the power g and back to the same range: with g = 0.5, entry 16384
// becomes 32767.
void fillGammaTable(int32_t *table, float g)
{
    for (int i = 0; i < MP_CURVE_TABLE_SIZE; ++i)
        table[i] = int32_t(std::pow(float(i) / 65535.0f, g) * 65535.0f);
}

// The walk over the destination rows of a job: the source row is found once per row in
// floats, the column in 14-bit fixed point with one add per pixel. pixel(sourceIndex)
// gives each destination pixel.
template <class PixelFn> void sampleRows(const MP_ViewJobBlock &job, int firstRow, int endRow, PixelFn pixel)
{
    for (int i = firstRow; i < endRow; ++i) {
        // The source position is not limited here, so the caller's rectangle must lie within the
        // source picture.
        const size_t rowStart = size_t(int(job.y0 + float(i) * job.yStep)) * size_t(job.srcRowLength);
        uint32_t *out = job.dstARGB + size_t(i) * size_t(job.dstRowLength);
        int64_t column = job.x0Fixed;
        for (int j = 0; j < job.width; ++j, column += job.xStepFixed)
            out[j] = pixel(rowStart + size_t(column >> 14));
    }
}

const MP_ViewJobBlock &previewRenderingJobOf(const TaskFuncParams &task)
{
    return *static_cast<const MP_ViewJobBlock *>(task.job);
}

void previewLimitsRows(TaskFuncParams task)
{
    const MP_ViewJobBlock &job = previewRenderingJobOf(task);
    sampleRows(job, task.firstRow, task.endRow, [src = job.rgb48](size_t p) {
        const uint16_t *px = src + 3 * p;
        const uint32_t L = (uint32_t(px[0]) + 2u * px[1] + px[2]) >> 2;
        // The top eighth runs from yellow to red: 57344 gives green 255 and 65535 gives green 0.
        if (L >= 57344u)
            return previewRenderingOpaque(255, 255 - ((L - 57344u) >> 5), 0);
        // The bottom eighth runs from blue at 0 to magenta at 8191, where 8191 >> 5 = 255.
        if (L < 8192u)
            return previewRenderingOpaque(L >> 5, 0, 255);
        return previewRenderingOpaque(L >> 8, L >> 8, L >> 8);
    });
}

void previewGammaRows(TaskFuncParams task)
{
    const MP_ViewJobBlock &job = previewRenderingJobOf(task);
    sampleRows(job, task.firstRow, task.endRow, [src = job.rgb48, d = job.gammaTable](size_t p) {
        const uint16_t *px = src + 3 * p;
        return previewRenderingOpaque(uint32_t(d[px[0]]) >> 8, uint32_t(d[px[1]]) >> 8, uint32_t(d[px[2]]) >> 8);
    });
}

void previewPlainRows(TaskFuncParams task)
{
    const MP_ViewJobBlock &job = previewRenderingJobOf(task);
    sampleRows(job, task.firstRow, task.endRow, [src = job.rgb48](size_t p) {
        const uint16_t *px = src + 3 * p;
        return previewRenderingOpaque(px[0] >> 8, px[1] >> 8, px[2] >> 8);
    });
}

void exposureGreyRows(TaskFuncParams task)
{
    const MP_ViewJobBlock &job = previewRenderingJobOf(task);
    const int16_t *gains = MP_CalcCurveTables().signedGain;
    sampleRows(job, task.firstRow, task.endRow, [weight = job.mono16, correction = job.signed16, gains](size_t p) {
        // The offset moves the signed correction to a table index of 0..65535. Weight 32768 with
        // gain 4096 gives (32768 + 8192) >> 8 = 160; a negative sum ends at 0 and one above the
        // range at 255.
        const int v = std::clamp((int(weight[p]) + 2 * int(gains[int(correction[p]) + 32768])) >> 8, 0, 255);
        return previewRenderingOpaque(uint32_t(v), uint32_t(v), uint32_t(v));
    });
}

// The sampling part of a job; false when there is nothing to draw.
bool prepareSampling(MP_ViewJobBlock &job, float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                     float x0, float y0, float x1, float y1, uint32_t *dst)
{
    // Written as negated comparisons so that a size that is not a number is rejected too.
    if (!dst || !(dstWidth >= 1.0f) || !(dstHeight >= 1.0f))
        return false;
    job.width = int(dstWidth);
    job.height = int(dstHeight);
    job.dstARGB = dst;
    job.dstRowLength = int(dstRowLength);
    job.srcRowLength = int(srcRowLength);
    job.y0 = y0;
    job.yStep = (y1 - y0) / dstHeight;
    job.x0Fixed = int64_t(x0 * 16384.0f);
    // One source pixel is 16384, so 300 source columns over 200 pixels step by 24576 and read
    // columns 0, 1, 3, 4 and so on.
    job.xStepFixed = int64_t((x1 - x0) / dstWidth * 16384.0f);
    return true;
}

// Runs one worker over all rows of a job kept by the caller, on the calling thread.
void runHere(MP_TaskFunc worker, MP_ViewJobBlock &job)
{
    // The braces set the first row to 0, so the single slice covers the whole job.
    TaskFuncParams task{};
    task.endRow = job.height;
    task.sliceCount = 1;
    task.job = &job;
    worker(task);
}

} // namespace

void MP_UI_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float, float x0,
                               float y0, float x1, float y1, const uint16_t *src, uint32_t *dst, int applyGamma)
{
    MP_ViewJobBlock job;
    if (!src || !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.rgb48 = src;
    // The limits display takes precedence over the gamma, which is then not applied.
    if (MP_UI_GetShowLimits() != 0) {
        runHere(previewLimitsRows, job);
        return;
    }
    if (applyGamma != 0) {
        // A table of its own, so that loader threads may render at the same time.
        std::unique_ptr<int32_t[]> gamma(new (std::nothrow) int32_t[MP_CURVE_TABLE_SIZE]);
        // If the table cannot be allocated, the preview is still drawn, only without gamma.
        if (gamma) {
            fillGammaTable(gamma.get(), MP_UI_GetGamma());
            job.gammaTable = gamma.get();
            runHere(previewGammaRows, job);
            return;
        }
    }
    runHere(previewPlainRows, job);
}

void MP_MT_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float, float x0,
                               float y0, float x1, float y1, const uint16_t *src, uint32_t *dst, int applyGamma)
{
    // The worker and its table are chosen before the bands start, because all bands read this one
    // record.
    MP_ViewJobBlock &job = MP_ViewJob;
    if (!src || !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.rgb48 = src;
    MP_TaskFunc worker = previewPlainRows;
    if (MP_UI_GetShowLimits() != 0) {
        worker = previewLimitsRows;
    } else if (applyGamma != 0) {
        job.gammaTable = MP_UI_GetDisplayGammaTable();
        worker = previewGammaRows;
    }
    MP_MT_RunViewBands(worker, 0, job.height, MP_UI_GetThreadCount());
}

void MP_UI_RenderExposureGreyPreview(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float,
                                     float x0, float y0, float x1, float y1, const uint16_t *weight,
                                     const int16_t *correction, uint32_t *dst)
{
    MP_ViewJobBlock job;
    if (!weight || !correction ||
        !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.mono16 = weight;
    job.signed16 = correction;
    runHere(exposureGreyRows, job);
}

// Keeps one table and rebuilds it only when the gamma differs from the one it was built for. The
// lock covers the rebuild but not later reads through the returned pointer, so no reader may be at
// work when the first call after a gamma change is made.
const int32_t *MP_UI_GetDisplayGammaTable()
{
    static int32_t table[MP_CURVE_TABLE_SIZE];
    // A display gamma is positive, so this start value makes the first call build the table.
    static float builtFor = -1.0f;
    static std::mutex building;
    const std::lock_guard lock(building);
    const float gamma = MP_UI_GetGamma();
    if (gamma != builtFor) {
        fillGammaTable(table, gamma);
        builtFor = gamma;
    }
    return table;
}
