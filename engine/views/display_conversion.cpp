#include "views/display_conversion.h"

#include "core/engine_state.h"
#include "hdr/deghost_correction.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <cmath>
#include <mutex>

MP_AmbientColorRecord g_AmbientColor;

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

inline uint32_t opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return kOpaque | (red << 16) | (green << 8) | blue;
}

void argbRowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job.width);
    const size_t end = size_t(task.endRow) * size_t(job.width);
    const uint16_t *src = job.rgb48 + first * 3;
    for (size_t i = first; i < end; ++i, src += 3)
        job.dstARGB[i] = opaque(src[0] >> 8, src[1] >> 8, src[2] >> 8);
}

void rgb24RowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *src = job.rgb48 + size_t(y) * size_t(job.srcRowLength) * 3;
        uint8_t *dst = job.dstBytes + size_t(y) * size_t(job.width) * 3;
        for (int i = 0; i < job.width * 3; ++i)
            dst[i] = uint8_t(src[i] >> 8);
    }
}

// Nearest-neighbour walk of the preview renderers: the source row is found once per
// destination row in floats, the column in 14-bit fixed point with one add per pixel.
template <typename Pixel>
inline void sampleRows(const MP_ViewJobBlock &job, int firstRow, int endRow, Pixel pixel)
{
    for (int i = firstRow; i < endRow; ++i) {
        const int sy = int(job.y0 + float(i) * job.yStep);
        const size_t rowOffset = size_t(sy) * size_t(job.srcRowLength);
        uint32_t *out = job.dstARGB + size_t(i) * size_t(job.dstRowLength);
        int32_t column = job.x0Fixed;
        for (int x = 0; x < job.width; ++x, column += job.xStepFixed)
            out[x] = pixel(rowOffset + size_t(column >> 14));
    }
}

// Highlights from 0xE000 yellow turning red, shadows below 0x2000 blue turning magenta,
// the rest grey.
inline uint32_t limitsPixel(const uint16_t *p)
{
    const uint32_t luminance = (uint32_t(p[0]) + 2u * p[1] + p[2]) >> 2;
    if (luminance >= 57344u)
        return opaque(255, 255 - ((luminance - 57344u) >> 5), 0);
    if (luminance < 8192u)
        return opaque(luminance >> 5, 0, 255);
    const uint32_t grey = luminance >> 8;
    return opaque(grey, grey, grey);
}

void previewLimitsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    sampleRows(job, task.firstRow, task.endRow, [&](size_t i) { return limitsPixel(job.rgb48 + i * 3); });
}

void previewGammaTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    const int32_t *d = job.gammaTable;
    sampleRows(job, task.firstRow, task.endRow, [&](size_t i) {
        const uint16_t *p = job.rgb48 + i * 3;
        return opaque(uint32_t(d[p[0]]) >> 8, uint32_t(d[p[1]]) >> 8, uint32_t(d[p[2]]) >> 8);
    });
}

void previewPlainTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    sampleRows(job, task.firstRow, task.endRow, [&](size_t i) {
        const uint16_t *p = job.rgb48 + i * 3;
        return opaque(p[0] >> 8, p[1] >> 8, p[2] >> 8);
    });
}

void exposureGreyTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    sampleRows(job, task.firstRow, task.endRow, [&](size_t i) {
        const int32_t sum = int32_t(job.mono16[i]) + 2 * int32_t(MP_DeGhostCorrectionTable[job.signed16[i] + 32768]);
        const uint32_t v = uint32_t(std::clamp(sum >> 8, 0, 255));
        return opaque(v, v, v);
    });
}

// Fills the sampling part of the job record; false when there is nothing to draw.
bool prepareSampling(MP_ViewJobBlock &job, float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                     float x0, float y0, float x1, float y1, uint32_t *dst)
{
    if (dst == nullptr || !(dstWidth > 0.0f) || !(dstHeight > 0.0f))
        return false;
    job.width = int(dstWidth);
    job.height = int(dstHeight);
    job.dstARGB = dst;
    job.dstRowLength = int(dstRowLength);
    job.srcRowLength = int(srcRowLength);
    const float xStep = (x1 - x0) / dstWidth;
    job.yStep = (y1 - y0) / dstHeight;
    job.y0 = y0;
    job.x0Fixed = int32_t(x0 * 16384.0f);
    job.xStepFixed = int32_t(xStep * 16384.0f);
    return job.width > 0 && job.height > 0;
}

// The preview worker for the job's switches.
MP_TaskFunc previewWorker(MP_ViewJobBlock &job, int applyGamma)
{
    if (MP_UI_GetShowLimits() != 0)
        return previewLimitsTask;
    if (applyGamma == 0)
        return previewPlainTask;
    job.gammaTable = MP_UI_GetDisplayGammaTable();
    return previewGammaTask;
}

// Runs one worker over all rows of a job kept on the caller's stack.
void runHere(MP_TaskFunc worker, MP_ViewJobBlock &job)
{
    TaskFuncParams task{};
    task.firstRow = 0;
    task.endRow = job.height;
    task.sliceCount = 1;
    task.job = &job;
    worker(task);
}

} // namespace

void MP_UI_ConvertRGB48ToARGB32(int width, int height, const uint16_t *src, uint32_t *dst)
{
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return;
    MP_ViewJob.width = width;
    MP_ViewJob.height = height;
    MP_ViewJob.rgb48 = src;
    MP_ViewJob.dstARGB = dst;
    MP_MT_RunViewBands(argbRowsTask, 0, height, MP_UI_GetThreadCount());
}

void MP_UI_ConvertRGB48ToRGB24(int width, int height, int srcRowLength, int /*srcHeight*/, const uint16_t *src,
                               uint8_t *dst)
{
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return;
    const int threads = MP_UI_GetThreadCount();
    const int64_t pixels = int64_t(width) * height;
    int bands = threads;
    if (threads > 8 && pixels < 250000)
        bands = 8;
    else if (threads > 16 && pixels < 1000000)
        bands = 16;
    else if (threads > 32 && pixels < 1500000)
        bands = 32;
    MP_ViewJob.width = width;
    MP_ViewJob.height = height;
    MP_ViewJob.srcRowLength = srcRowLength;
    MP_ViewJob.rgb48 = src;
    MP_ViewJob.dstBytes = dst;
    MP_MT_RunViewBands(rgb24RowsTask, 0, height, bands);
}

void MP_UI_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                               float /*srcHeight*/, float x0, float y0, float x1, float y1, const uint16_t *src,
                               uint32_t *dst, int applyGamma)
{
    MP_ViewJobBlock job;
    if (src == nullptr || !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.rgb48 = src;
    runHere(previewWorker(job, applyGamma), job);
}

void MP_MT_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                               float /*srcHeight*/, float x0, float y0, float x1, float y1, const uint16_t *src,
                               uint32_t *dst, int applyGamma)
{
    MP_ViewJobBlock &job = MP_ViewJob;
    if (src == nullptr || !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.rgb48 = src;
    MP_MT_RunViewBands(previewWorker(job, applyGamma), 0, job.height, MP_UI_GetThreadCount());
}

void MP_UI_RenderExposureGreyPreview(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                                     float /*srcHeight*/, float x0, float y0, float x1, float y1, const uint16_t *weight,
                                     const int16_t *correction, uint32_t *dst)
{
    MP_ViewJobBlock job;
    if (weight == nullptr || correction == nullptr ||
        !prepareSampling(job, dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst))
        return;
    job.mono16 = weight;
    job.signed16 = correction;
    runHere(exposureGreyTask, job);
}

const int32_t *MP_UI_GetDisplayGammaTable()
{
    static int32_t table[65536];
    static float builtFor = -1.0f;
    static std::mutex building;
    const std::lock_guard lock(building);
    const float gamma = MP_UI_GetGamma();
    if (gamma != builtFor) {
        for (int i = 0; i < 65536; ++i)
            table[i] = int32_t(powf(float(i) / 65535.0f, gamma) * 65535.0f);
        builtFor = gamma;
    }
    return table;
}
