#include "core/resample.h"

#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The arguments of one call: floats as passed for the formulas, ints for the pixel counts.
struct Region {
    int dstW = 0;
    int dstH = 0;
    int dstStride = 0;
    int srcW = 0;
    int srcH = 0;
    float dstWf = 0.0f;
    float dstHf = 0.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float rw = 0.0f; // region width and height
    float rh = 0.0f;
};

int pixelCount(float v)
{
    if (!(v >= 1.0f))
        return 0;
    return v >= float(INT_MAX / 8) ? INT_MAX / 8 : int(v);
}

bool makeRegion(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0, float y0,
                float x1, float y1, const uint16_t *src, const uint16_t *dst, Region &g)
{
    g.dstW = pixelCount(dstWidth);
    g.dstH = pixelCount(dstHeight);
    g.srcW = pixelCount(srcWidth);
    g.srcH = pixelCount(srcHeight);
    if (!src || !dst || g.dstW < 1 || g.dstH < 1 || g.srcW < 1 || g.srcH < 1)
        return false;
    // A row length shorter than a row would make rows overlap.
    g.dstStride = std::max(g.dstW, pixelCount(dstStride));
    g.dstWf = dstWidth;
    g.dstHf = dstHeight;
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    g.rw = x1 - x0;
    g.rh = y1 - y0;
    return true;
}

enum class Method { Copy, Bilinear, Area };

Method chooseMethod(const Region &g)
{
    if (g.dstWf == g.rw && g.dstHf == g.rh)
        return Method::Copy;
    if (g.rw / g.dstWf < 2.0f || g.rh / g.dstHf < 2.0f)
        return Method::Bilinear;
    return Method::Area;
}

// trunc(v) limited to 0..last; positions outside the source read its edge.
int clampedIndex(float v, int last)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= float(last))
        return last;
    return int(v);
}

// 14-bit weight of the fraction of v; a position left of or above the source gets 0 so it
// reads the edge pixel instead of extrapolating out of range.
int fractionWeight(float v)
{
    if (!(v > 0.0f) || !std::isfinite(v))
        return 0;
    return int((v - std::trunc(v)) * 16384.0f);
}

// ---- Plain copy: the region's pixels from (trunc(x0), trunc(y0)) on.

void copyRegion(const Region &g, const uint16_t *src, uint16_t *dst)
{
    const int left = int(std::clamp(g.x0, -1e9f, 1e9f));
    const int top = int(std::clamp(g.y0, -1e9f, 1e9f));
    const bool inside = left >= 0 && top >= 0 && int64_t(left) + g.dstW <= g.srcW && int64_t(top) + g.dstH <= g.srcH;
    for (int row = 0; row < g.dstH; ++row) {
        uint16_t *out = dst + size_t(row) * g.dstStride * 3;
        if (inside) {
            std::memcpy(out, src + (size_t(top + row) * g.srcW + left) * 3, size_t(g.dstW) * 3 * sizeof(uint16_t));
            continue;
        }
        const int64_t y = std::clamp<int64_t>(int64_t(top) + row, 0, g.srcH - 1);
        for (int col = 0; col < g.dstW; ++col) {
            const int64_t x = std::clamp<int64_t>(int64_t(left) + col, 0, g.srcW - 1);
            std::memcpy(out + size_t(col) * 3, src + (size_t(y) * g.srcW + size_t(x)) * 3, 3 * sizeof(uint16_t));
        }
    }
}

// ---- Bilinear, 14-bit fixed point: vertical pair first, then horizontal.

struct ColumnTap {
    int first;  // value offset of column ix
    int second; // value offset of column ix + 1 (limited to the last column)
    int weight; // 14-bit weight of the second column
};

template <int Channels> std::unique_ptr<ColumnTap[]> bilinearColumns(const Region &g)
{
    std::unique_ptr<ColumnTap[]> table(new (std::nothrow) ColumnTap[size_t(g.dstW)]);
    if (!table)
        return table;
    const float step = g.rw / g.dstWf;
    const int last = g.srcW - 1;
    for (int j = 0; j < g.dstW; ++j) {
        const float sx = step * float(j) + g.x0;
        const int ix = clampedIndex(sx, last);
        table[j] = ColumnTap{ix * Channels, std::min(ix + 1, last) * Channels, fractionWeight(sx)};
    }
    return table;
}

template <int Channels> void bilinearRows(const Region &g, const uint16_t *src, uint16_t *dst, int firstRow, int endRow)
{
    // Without its column table a band draws nothing; noted for whoever waits for it.
    const auto table = bilinearColumns<Channels>(g);
    if (!table) {
        MP_HelperFailed(MP_OUTOFMEMORY);
        return;
    }
    const float step = g.rh / g.dstHf;
    const int last = g.srcH - 1;
    const size_t srcRow = size_t(g.srcW) * Channels;
    for (int i = firstRow; i < endRow; ++i) {
        const float sy = step * float(i) + g.y0;
        const int iy = clampedIndex(sy, last);
        const int wy = fractionWeight(sy);
        const uint16_t *top = src + size_t(iy) * srcRow;
        const uint16_t *bottom = src + size_t(std::min(iy + 1, last)) * srcRow;
        uint16_t *out = dst + size_t(i) * g.dstStride * Channels;
        for (int j = 0; j < g.dstW; ++j) {
            const ColumnTap t = table[j];
            for (int c = 0; c < Channels; ++c) {
                const int left = (int(top[t.first + c]) * (16384 - wy) + int(bottom[t.first + c]) * wy) >> 14;
                const int right = (int(top[t.second + c]) * (16384 - wy) + int(bottom[t.second + c]) * wy) >> 14;
                out[j * Channels + c] = uint16_t((left * (16384 - t.weight) + right * t.weight) >> 14);
            }
        }
    }
}

// ---- Area average: every source pixel under a destination pixel, the partly covered
// ones at the span's ends weighted by their covered fraction.

struct Span {
    int first;
    int last;
    float firstWeight;
    float lastWeight;
};

// Source rows (or columns) under destination row i: from sa = i * r / n + o to sb.
Span areaSpan(int i, float regionSize, float dstSize, float origin, int sourceLast)
{
    const float sa = float(i) * regionSize / dstSize + origin;
    const float sb = float(i + 1) * regionSize / dstSize + origin;
    Span s;
    s.first = clampedIndex(sa, sourceLast);
    s.last = clampedIndex(sb, sourceLast);
    s.firstWeight = float(s.first + 1) - sa;
    s.lastWeight = sb - float(s.last);
    return s;
}

// The first rule wins where a span covers a single row.
inline float spanWeight(const Span &s, int k)
{
    return k == s.first ? s.firstWeight : (k == s.last ? s.lastWeight : 1.0f);
}

void areaRows(const Region &g, const uint16_t *src, uint16_t *dst, int firstRow, int endRow)
{
    std::unique_ptr<Span[]> columns(new (std::nothrow) Span[size_t(g.dstW)]);
    if (!columns) {
        MP_HelperFailed(MP_OUTOFMEMORY);
        return;
    }
    for (int j = 0; j < g.dstW; ++j)
        columns[j] = areaSpan(j, g.rw, g.dstWf, g.x0, g.srcW - 1);
    for (int i = firstRow; i < endRow; ++i) {
        const Span rows = areaSpan(i, g.rh, g.dstHf, g.y0, g.srcH - 1);
        uint16_t *out = dst + size_t(i) * g.dstStride * 3;
        for (int j = 0; j < g.dstW; ++j) {
            const Span &cols = columns[j];
            float sum[3] = {0.0f, 0.0f, 0.0f};
            float weightSum = 0.0f;
            for (int y = rows.first; y <= rows.last; ++y) {
                const float rowWeight = spanWeight(rows, y);
                const uint16_t *p = src + (size_t(y) * g.srcW + cols.first) * 3;
                for (int x = cols.first; x <= cols.last; ++x, p += 3) {
                    const float w = rowWeight * spanWeight(cols, x);
                    sum[0] += float(p[0]) * w;
                    sum[1] += float(p[1]) * w;
                    sum[2] += float(p[2]) * w;
                    weightSum += w;
                }
            }
            for (int c = 0; c < 3; ++c) {
                const float v = weightSum > 0.0f ? sum[c] / weightSum : 0.0f;
                out[j * 3 + c] = uint16_t(std::clamp(v, 0.0f, 65535.0f));
            }
        }
    }
}

// ---- Row bands on the engine's threads.

struct ResampleJob : MP_JobBlock {
    Region region;
    const uint16_t *src = nullptr;
    uint16_t *dst = nullptr;
};

void bilinearRGBTask(TaskFuncParams task)
{
    const auto *job = static_cast<const ResampleJob *>(task.job);
    bilinearRows<3>(job->region, job->src, job->dst, task.firstRow, task.endRow);
}

void bilinearMonoTask(TaskFuncParams task)
{
    const auto *job = static_cast<const ResampleJob *>(task.job);
    bilinearRows<1>(job->region, job->src, job->dst, task.firstRow, task.endRow);
}

void areaTask(TaskFuncParams task)
{
    const auto *job = static_cast<const ResampleJob *>(task.job);
    areaRows(job->region, job->src, job->dst, task.firstRow, task.endRow);
}

void runBands(MP_TaskFunc worker, const Region &g, const uint16_t *src, uint16_t *dst)
{
    ResampleJob job;
    job.width = g.dstW;
    job.height = g.dstH;
    job.region = g;
    job.src = src;
    job.dst = dst;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, g.dstH, std::clamp(MP_UI_GetThreadCount(), 1, 64), true);
}

// Both RGB entries: the same region and method, on the calling thread or in bands.
int resampleRGB16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0, float y0,
                  float x1, float y1, const uint16_t *src, uint16_t *dst, bool threaded)
{
    Region g;
    if (!makeRegion(dstWidth, dstHeight, dstStride, srcWidth, srcHeight, x0, y0, x1, y1, src, dst, g))
        return MP_SUCCESS;
    switch (chooseMethod(g)) {
    case Method::Copy:
        copyRegion(g, src, dst);
        break;
    case Method::Bilinear:
        if (threaded)
            runBands(&bilinearRGBTask, g, src, dst);
        else
            bilinearRows<3>(g, src, dst, 0, g.dstH);
        break;
    case Method::Area:
        if (threaded)
            runBands(&areaTask, g, src, dst);
        else
            areaRows(g, src, dst, 0, g.dstH);
        break;
    }
    return MP_SUCCESS;
}

} // namespace

int MP_ResampleRGB16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                     float y0, float x1, float y1, const uint16_t *src, uint16_t *dst)
{
    return resampleRGB16(dstWidth, dstHeight, dstStride, srcWidth, srcHeight, x0, y0, x1, y1, src, dst, false);
}

int MP_MT_ResampleRGB16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                        float y0, float x1, float y1, const uint16_t *src, uint16_t *dst)
{
    return resampleRGB16(dstWidth, dstHeight, dstStride, srcWidth, srcHeight, x0, y0, x1, y1, src, dst, true);
}

void MP_MT_ResampleMono16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                          float y0, float x1, float y1, const uint16_t *src, uint16_t *dst)
{
    Region g;
    if (!makeRegion(dstWidth, dstHeight, dstStride, srcWidth, srcHeight, x0, y0, x1, y1, src, dst, g))
        return;
    runBands(&bilinearMonoTask, g, src, dst);
}
