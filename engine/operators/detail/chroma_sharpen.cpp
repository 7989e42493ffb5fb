#include "operators/detail/chroma_sharpen.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/patch_filters.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kChromaSharpenCurveRow = 2, kChromaSharpenLayerRow = 3, kChromaSharpenGeometryRow = 4;

// One run's job, a local of the entry; its tasks get it through TaskFuncParams::job.
struct ChromaSharpenRun : MP_JobBlock {
    MP_PatchChromaSource reference;
    const float *curve = nullptr; // masking curve over the luminance
    uint16_t *destination = nullptr;
    int layerMode = 0;
    float opacity = 1.0f;
    bool mixing = false;
};

// A slider's fraction held to 0..1 (NaN to 0): a preset may hold anything.
float chromaSharpenFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The inner pixels (patch and window inside the picture) are filtered a tile at a time,
// one channel and one candidate offset after another: the squared differences of the
// offset are formed once per sample of the tile and its patch margin, and each pixel's
// distance is the weighted sum of the differences its patch covers, point by point in the
// patch's order, so that it is the sum the general path forms.
constexpr int kChromaSharpenTileRows = 16, kChromaSharpenTileColumns = 256;
// The HD grade's patch radius is 1 or 2; a diamond of radius 2 holds 13 points.
constexpr int kChromaSharpenMaxK = 2, kChromaSharpenMaxPoints = 13;
constexpr int kChromaSharpenSquareStride = kChromaSharpenTileColumns + 2 * kChromaSharpenMaxK;

struct ChromaSharpenPoint {
    int dx, dy;
    float weight; // w / sum(w) x 65535
};

// One candidate offset for `count` pixels of a tile row: each pixel's distance is the
// weighted sum of the squared differences its patch covers (squares[p][i] for point p),
// formed point by point from 0; then sums[i] += s x values[i] and norms[i] += s, s the
// similarity of the distance.
inline void chromaSharpenCandidatePlain(const float *const *squares, const float *weights, int pointCount,
                                        const float *values, const float *similarity, float *sums, float *norms,
                                        int first, int count)
{
    for (int i = first; i < count; ++i) {
        float distance = 0.0f;
        for (int p = 0; p < pointCount; ++p)
            distance += weights[p] * squares[p][i];
        const float s = similarity[distance < 65535.0f ? int(distance) : 65535];
        sums[i] += s * values[i];
        norms[i] += s;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight pixels at a time, the distance kept in a register and the table read
// with a gather: min(distance, 65535) truncated is the index above, a distance that is
// not a number included.
[[gnu::target("avx2")]] void chromaSharpenCandidateAvx2(const float *const *squares, const float *weights,
                                                        int pointCount, const float *values, const float *similarity,
                                                        float *sums, float *norms, int count)
{
    const __m256 top = _mm256_set1_ps(65535.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 distance = _mm256_setzero_ps();
        for (int p = 0; p < pointCount; ++p)
            distance =
                _mm256_add_ps(distance, _mm256_mul_ps(_mm256_set1_ps(weights[p]), _mm256_loadu_ps(squares[p] + i)));
        const __m256i index = _mm256_cvttps_epi32(_mm256_min_ps(distance, top));
        const __m256 s = _mm256_i32gather_ps(similarity, index, 4);
        _mm256_storeu_ps(sums + i,
                         _mm256_add_ps(_mm256_loadu_ps(sums + i), _mm256_mul_ps(s, _mm256_loadu_ps(values + i))));
        _mm256_storeu_ps(norms + i, _mm256_add_ps(_mm256_loadu_ps(norms + i), s));
    }
    chromaSharpenCandidatePlain(squares, weights, pointCount, values, similarity, sums, norms, i, count);
}
#endif

// Each channel's means of the tile of `rows` x `columns` inner pixels from (x0, y0), into
// means[c][row][column].
struct ChromaSharpenTile {
    alignas(64) float squares[(kChromaSharpenTileRows + 2 * kChromaSharpenMaxK) * kChromaSharpenSquareStride];
    alignas(64) float sums[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float norms[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float means[3][kChromaSharpenTileRows][kChromaSharpenTileColumns];
};

void chromaSharpenTileMeans(const ChromaSharpenRun &run, const ChromaSharpenPoint *points, int pointCount,
                            bool gatherAvx2, int x0, int y0, int columns, int rows, ChromaSharpenTile &tile)
{
    const int width = run.width, k = run.reference.patch, l = run.reference.search;
    const float *similarity = run.reference.similarity;
    const int squareColumns = columns + 2 * k;
    float weights[kChromaSharpenMaxPoints];
    for (int p = 0; p < pointCount; ++p)
        weights[p] = points[p].weight;
    for (int c = 0; c < 3; ++c) {
        const float *plane = run.reference.plane[c];
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx)
                tile.sums[ty][tx] = tile.norms[ty][tx] = 0.0f;
        for (int oy = -l; oy <= l; ++oy) {
            const int r = l - std::abs(oy);
            for (int ox = -r; ox <= r; ++ox) {
                const ptrdiff_t shift = ptrdiff_t(oy) * width + ox;
                for (int ry = 0; ry < rows + 2 * k; ++ry) {
                    const float *centre = plane + ptrdiff_t(y0 - k + ry) * width + (x0 - k);
                    const float *candidate = centre + shift;
                    float *square = tile.squares + ry * kChromaSharpenSquareStride;
                    for (int rx = 0; rx < squareColumns; ++rx) {
                        const float d = candidate[rx] - centre[rx];
                        square[rx] = d * d;
                    }
                }
                for (int ty = 0; ty < rows; ++ty) {
                    const float *squares[kChromaSharpenMaxPoints];
                    for (int p = 0; p < pointCount; ++p)
                        squares[p] =
                            tile.squares + (ty + k + points[p].dy) * kChromaSharpenSquareStride + k + points[p].dx;
                    const float *values = plane + ptrdiff_t(y0 + ty) * width + x0 + shift;
#if defined(__x86_64__) && defined(__GNUC__)
                    if (gatherAvx2) {
                        chromaSharpenCandidateAvx2(squares, weights, pointCount, values, similarity, tile.sums[ty],
                                                   tile.norms[ty], columns);
                        continue;
                    }
#endif
                    chromaSharpenCandidatePlain(squares, weights, pointCount, values, similarity, tile.sums[ty],
                                                tile.norms[ty], 0, columns);
                }
            }
        }
        for (int ty = 0; ty < rows; ++ty) {
            const float *own = plane + ptrdiff_t(y0 + ty) * width + x0;
            for (int tx = 0; tx < columns; ++tx) {
                const float norm = tile.norms[ty][tx];
                tile.means[c][ty][tx] = norm > 0.0f ? tile.sums[ty][tx] / norm : own[tx];
            }
        }
    }
}

// The pushed colours of `count` pixels of row y from column x, from their means.
inline void chromaSharpenStore(const ChromaSharpenRun &run, const MP_Params *params, int y, int x, int count,
                               const float *meanR, const float *meanG, const float *meanB, bool geometry,
                               float *opacity)
{
    const size_t first = size_t(y) * size_t(run.width) + size_t(x);
    const float *red = run.reference.plane[0] + first, *green = run.reference.plane[1] + first;
    const float *blue = run.reference.plane[2] + first;
    uint16_t *out = run.destination + 3 * first;
    if (geometry)
        MP_calcGeometryRowOpacity(y, x, x + count, params, opacity);
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    for (int i = 0; i < count; ++i) {
        const MP_Color c0{red[i], green[i], blue[i]};
        const float m = run.curve[MP_ToneIndex(lumr * c0.r + lumg * c0.g + lumb * c0.b)];
        const MP_Color v{m * (2.0f * c0.r - meanR[i]) + (1.0f - m) * c0.r,
                         m * (2.0f * c0.g - meanG[i]) + (1.0f - m) * c0.g,
                         m * (2.0f * c0.b - meanB[i]) + (1.0f - m) * c0.b};
        if (run.mixing) {
            MP_StoreRGB16(MP_FinalMixColor(c0, v, geometry ? opacity[i] : 1.0f, run.layerMode, run.opacity),
                          out + 3 * i);
        } else {
            out[3 * i] = MP_StoreUnit(v.r);
            out[3 * i + 1] = MP_StoreUnit(v.g);
            out[3 * i + 2] = MP_StoreUnit(v.b);
        }
    }
}

// A task: rows firstRow..endRow-1, every column.
void chromaSharpenRows(TaskFuncParams task)
{
    const ChromaSharpenRun &run = *static_cast<const ChromaSharpenRun *>(task.job);
    const MP_Params *params = task.params;
    const int width = run.width, height = run.height;
    const int k = run.reference.patch, l = run.reference.search;
    const bool geometry = run.mixing && params->geometry_needed != 0;
#if defined(__x86_64__) && defined(__GNUC__)
    const bool gatherAvx2 = mp_simd::level() == mp_simd::Level::Avx2;
#else
    const bool gatherAvx2 = false;
#endif

    // The patch's points in the general path's order, with the same weights.
    ChromaSharpenPoint points[kChromaSharpenMaxPoints];
    int pointCount = 0;
    const bool tiled = k <= kChromaSharpenMaxK;
    if (tiled) {
        float sum = 0.0f;
        for (int dy = -k; dy <= k; ++dy)
            for (int dx = -(k - std::abs(dy)); dx <= k - std::abs(dy); ++dx) {
                points[pointCount] = {dx, dy, std::exp(-float(dx * dx + dy * dy) / (1.0f * 1.0f))};
                sum += points[pointCount++].weight;
            }
        for (int p = 0; p < pointCount; ++p)
            points[p].weight = points[p].weight / sum * 65535.0f;
    }

    ChromaSharpenTile tile;
    alignas(64) float means[3][MP_PATCH_MEANS_RUN], opacity[kChromaSharpenTileColumns];
    // The general path for the columns x0..x1-1 of row y.
    const auto generalRun = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; x += MP_PATCH_MEANS_RUN) {
            const int count = std::min(MP_PATCH_MEANS_RUN, x1 - x);
            MP_PatchChromaMeans(run.reference, y, x, count, means);
            MP_RunSimd(
                [&](int) {
                    chromaSharpenStore(run, params, y, x, count, means[0], means[1], means[2], geometry, opacity);
                },
                0);
        }
    };
    const int insideFirst = l + k, insideEnd = width - l - k;
    for (int y0 = task.firstRow; y0 < task.endRow; y0 += kChromaSharpenTileRows) {
        const int y1 = std::min(task.endRow, y0 + kChromaSharpenTileRows);
        // The rows whose windows stay inside the picture.
        const int inner0 = std::clamp(l + k, y0, y1), inner1 = std::clamp(height - l - k, inner0, y1);
        const bool tiles = tiled && inner1 > inner0 && insideEnd > insideFirst;
        for (int y = y0; y < y1; ++y)
            if (!tiles || y < inner0 || y >= inner1)
                generalRun(y, 0, width);
        if (!tiles)
            continue;
        for (int y = inner0; y < inner1; ++y) {
            generalRun(y, 0, insideFirst);
            generalRun(y, insideEnd, width);
        }
        for (int x0 = insideFirst; x0 < insideEnd; x0 += kChromaSharpenTileColumns) {
            const int columns = std::min(kChromaSharpenTileColumns, insideEnd - x0);
            MP_RunSimd(
                [&](int) {
                    chromaSharpenTileMeans(run, points, pointCount, gatherAvx2, x0, inner0, columns, inner1 - inner0,
                                           tile);
                    for (int y = inner0; y < inner1; ++y)
                        chromaSharpenStore(run, params, y, x0, columns, tile.means[0][y - inner0],
                                           tile.means[1][y - inner0], tile.means[2][y - inner0], geometry, opacity);
                },
                0);
        }
    }
}

} // namespace

int32_t MP_calcPixelHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    const float strength = chromaSharpenFraction(params->p[0][0]);
    // The engine keeps the factor in 0..1; held there, so that a larger one cannot take the
    // square root of a negative number below.
    const float scaling = chromaSharpenFraction(params->previewscalingfactor);
    const MP_PatchRadii radii = MP_PatchFilterRadii(MP_PATCH_HD, params->p[1][0]);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer image = MP_GetWorkBuffer<float>(3 * pixels);
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(MP_TONE_TABLE_SIZE));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!image)
        return MP_OUTOFMEMORY;

    ChromaSharpenRun run;
    run.width = width;
    run.height = height;
    run.destination = destination;
    MP_GetLayerSettings(params, kChromaSharpenLayerRow, &run.layerMode, &run.opacity);
    MP_PrepareGeometrySets(width, height, kChromaSharpenGeometryRow, params);
    run.mixing = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    const float noise = strength * strength * scaling;
    const float h = 0.27f * noise * (1.0f - std::sqrt(1.0f - scaling)) + 0.000001f;
    float *similarity = tables.data();
    float *curve = similarity + MP_TONE_TABLE_SIZE;
    MP_FillPatchTables(h, params->p[kChromaSharpenCurveRow], similarity, curve);
    run.curve = curve;

    float *planes = image.as<float>();
    MP_FillPatchPlanes(source, width, height, planes, nullptr);
    run.reference.width = width;
    run.reference.height = height;
    for (int c = 0; c < 3; ++c)
        run.reference.plane[c] = planes + size_t(c) * pixels;
    run.reference.similarity = similarity;
    run.reference.patch = radii.patch;
    run.reference.search = radii.search;

    // Row bands of every column, in slices four times as fine as the common split; at the
    // lower qualities progress after every fourth slice only.
    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    const int slices = MP_PatchChromaSliceCount(MP_PATCH_HD, height, threads);
    const bool everySlice = radii.search - 1 >= 5;
    TaskFuncParams task{};
    task.params = params;
    task.job = &run;
    task.firstColumn = 0;
    task.endColumn = width;
    int start = 0;
    for (int j = 0; j < slices; ++j) {
        for (int band = 1; band <= bands; ++band) {
            const int end = MP_MultiPassBandEnd(band, j, height, bands, slices);
            if (end <= start)
                continue;
            task.firstRow = start;
            task.endRow = end;
            task.sliceIndex = band - 1;
            MP_MT_AddTask(chromaSharpenRows, &task);
            start = end;
        }
        MP_MT_WaitForTasks();
        if (everySlice || j % 4 == 0)
            MP_ReportOperatorProgress(float(start) / float(height));
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    return MP_SUCCESS;
}
