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
#include <bit>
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
    float inverseSquare = 0.0f;   // 1 / h^2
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
// one channel after another. A pixel z and its candidate z + o compare the same two
// patches as the pixel z + o and its candidate z, so each pair of offsets o and -o is
// worked once: the offset's squared differences are formed once per sample, each
// distance is summed from them by the patch's rows, and its similarity enters the sums of
// both pixels. The sums differ from the general path's only by float rounding.
constexpr int kChromaSharpenTileRows = 16, kChromaSharpenTileColumns = 256;
// The HD grade's radii: patch 1 or 2 (13 points at most), search 1..10.
constexpr int kChromaSharpenMaxK = 2, kChromaSharpenMaxL = 10;
constexpr int kChromaSharpenSquareRows = kChromaSharpenTileRows + kChromaSharpenMaxL + 2 * kChromaSharpenMaxK;
constexpr int kChromaSharpenSquareStride = kChromaSharpenTileColumns + kChromaSharpenMaxL + 2 * kChromaSharpenMaxK;

// The similarity exp(-(j / 65535)^2 / h^2) of a distance's table index j, with e^x
// formed by a polynomial in place of the run's table: a look-up of the table per
// candidate and channel is the dearest step of the inner path, where the polynomial
// vectorises. Its result differs from the table's entry by at most 2e-7 of it.
// Below -87, where e^x leaves the normal range, the similarity is 0.
constexpr float kChromaSharpenExpFloor = -87.0f;
constexpr float kChromaSharpenRound = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer
constexpr float kChromaSharpenLog2E = 1.44269504f, kChromaSharpenLn2High = 0.693359375f,
                kChromaSharpenLn2Low = -2.12194440e-4f;
constexpr float kChromaSharpenExpPoly[5] = {1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f, 1.6666665459e-1f,
                                            5.0000001201e-1f};

inline float chromaSharpenSimilarity(float distance, float inverseSquare)
{
    const int j = distance < 65535.0f ? int(distance) : 65535;
    const float t = float(j) * MP_INV_65535;
    const float x = std::max(-t * t * inverseSquare, kChromaSharpenExpFloor);
    const float n = (x * kChromaSharpenLog2E + kChromaSharpenRound) - kChromaSharpenRound;
    const float r = (x - n * kChromaSharpenLn2High) - n * kChromaSharpenLn2Low;
    float p = kChromaSharpenExpPoly[0];
    for (int i = 1; i < 5; ++i)
        p = p * r + kChromaSharpenExpPoly[i];
    const float y = (p * (r * r) + r) + 1.0f;
    const float scale = std::bit_cast<float>((int(n) + 127) << 23);
    return x > kChromaSharpenExpFloor ? y * scale : 0.0f;
}

// The similarities of `count` distances.
inline void chromaSharpenSimilaritiesPlain(const float *distance, float inverseSquare, float *out, int first, int count)
{
    for (int i = first; i < count; ++i)
        out[i] = chromaSharpenSimilarity(distance[i], inverseSquare);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight at a time, step for step: min(distance, 65535) truncated is the index
// above, a distance that is not a number included.
[[gnu::target("avx2")]] void chromaSharpenSimilaritiesAvx2(const float *distances, float inverseSquare, float *out,
                                                           int count)
{
    const __m256 top = _mm256_set1_ps(65535.0f), unit = _mm256_set1_ps(MP_INV_65535);
    const __m256 inverse = _mm256_set1_ps(inverseSquare), floor = _mm256_set1_ps(kChromaSharpenExpFloor);
    const __m256 round = _mm256_set1_ps(kChromaSharpenRound), log2e = _mm256_set1_ps(kChromaSharpenLog2E);
    const __m256 ln2High = _mm256_set1_ps(kChromaSharpenLn2High), ln2Low = _mm256_set1_ps(kChromaSharpenLn2Low);
    const __m256 one = _mm256_set1_ps(1.0f), sign = _mm256_set1_ps(-0.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 distance = _mm256_loadu_ps(distances + i);
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_min_ps(distance, top))), unit);
        const __m256 x = _mm256_max_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_xor_ps(t, sign), t), inverse), floor);
        const __m256 n = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(x, log2e), round), round);
        const __m256 r = _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(n, ln2High)), _mm256_mul_ps(n, ln2Low));
        __m256 p = _mm256_set1_ps(kChromaSharpenExpPoly[0]);
        for (int k = 1; k < 5; ++k)
            p = _mm256_add_ps(_mm256_mul_ps(p, r), _mm256_set1_ps(kChromaSharpenExpPoly[k]));
        const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p, _mm256_mul_ps(r, r)), r), one);
        const __m256 scale = _mm256_castsi256_ps(
            _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(n), _mm256_set1_epi32(127)), 23));
        const __m256 kept = _mm256_cmp_ps(x, floor, _CMP_GT_OQ);
        _mm256_storeu_ps(out + i, _mm256_and_ps(_mm256_mul_ps(y, scale), kept));
    }
    chromaSharpenSimilaritiesPlain(distances, inverseSquare, out, i, count);
}
#endif

// The patch distances of `count` pixels from the squared differences of their offset: the
// diamond's weights exp(-(dx^2 + dy^2)) factor by rows, so a row's part is a sum over the
// row's own three-point sums t = e + e^-1 (left + right) (`threes`, same layout as
// `squares`), and the whole is scaled to the table's range once. rows[dy + k] points at the
// pixels' columns in square row dy.
inline void chromaSharpenDistances(int k, const float *const *squareRows, const float *const *threeRows, float scale,
                                   float *distance, int count)
{
    const float e1 = std::exp(-1.0f), e4 = std::exp(-4.0f);
    if (k == 2) {
        const float *up2 = squareRows[0], *mid = squareRows[2], *down2 = squareRows[4];
        const float *up1 = threeRows[1], *three = threeRows[2], *down1 = threeRows[3];
        for (int i = 0; i < count; ++i) {
            const float row0 = three[i] + e4 * (mid[i - 2] + mid[i + 2]);
            distance[i] = ((row0 + e1 * (up1[i] + down1[i])) + e4 * (up2[i] + down2[i])) * scale;
        }
    } else {
        const float *up = squareRows[0], *mid = squareRows[1], *down = squareRows[2];
        for (int i = 0; i < count; ++i)
            distance[i] = (mid[i] + e1 * ((mid[i - 1] + mid[i + 1]) + (up[i] + down[i]))) * scale;
    }
}

// sums[i] += s[i] x values[i] and norms[i] += s[i].
inline void chromaSharpenAccumulate(const float *s, const float *values, float *sums, float *norms, int count)
{
    for (int i = 0; i < count; ++i) {
        sums[i] += s[i] * values[i];
        norms[i] += s[i];
    }
}

// Each channel's means of the tile of `rows` x `columns` inner pixels from (x0, y0), into
// means[c][row][column].
struct ChromaSharpenTile {
    alignas(64) float squares[kChromaSharpenSquareRows * kChromaSharpenSquareStride];
    alignas(64) float threes[kChromaSharpenSquareRows * kChromaSharpenSquareStride];
    alignas(64) float distances[kChromaSharpenSquareStride];
    alignas(64) float similarities[kChromaSharpenSquareStride];
    alignas(64) float sums[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float norms[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float means[3][kChromaSharpenTileRows][kChromaSharpenTileColumns];
};

void chromaSharpenTileMeans(const ChromaSharpenRun &run, bool useAvx2, int x0, int y0, int columns, int rows,
                            ChromaSharpenTile &tile)
{
    const int width = run.width, k = run.reference.patch, l = run.reference.search;
    const float e1 = std::exp(-1.0f), e4 = std::exp(-4.0f);
    // The distance on the table's scale: the weighted sum over the sum of the weights, x 65535.
    const float weightSum = k == 2 ? 1.0f + 4.0f * e1 + 4.0f * (e1 * e1) + 4.0f * e4 : 1.0f + 4.0f * e1;
    const float scale = 65535.0f / weightSum;
    for (int c = 0; c < 3; ++c) {
        const float *plane = run.reference.plane[c];
        // The pixel itself, at distance 0.
        const float self = run.reference.similarity[0];
        for (int ty = 0; ty < rows; ++ty) {
            const float *own = plane + ptrdiff_t(y0 + ty) * width + x0;
            for (int tx = 0; tx < columns; ++tx) {
                tile.sums[ty][tx] = self * own[tx];
                tile.norms[ty][tx] = self;
            }
        }
        // One offset o of each pair: (1..L, 0) and (-r..r, oy) for oy = 1..L. The pixels z
        // worked lie in the tile or in the tile moved by -o: rows y0 - oy .. y0 + rows - 1,
        // columns from x0 - max(ox, 0), columns + |ox| of them.
        for (int oy = 0; oy <= l; ++oy) {
            const int r = l - oy;
            for (int ox = oy == 0 ? 1 : -r; ox <= r; ++ox) {
                const ptrdiff_t shift = ptrdiff_t(oy) * width + ox;
                const int zy0 = y0 - oy, zx0 = x0 - std::max(ox, 0);
                const int zRows = rows + oy, zColumns = columns + std::abs(ox);
                for (int ry = 0; ry < zRows + 2 * k; ++ry) {
                    const float *first = plane + ptrdiff_t(zy0 - k + ry) * width + (zx0 - k);
                    const float *moved = first + shift;
                    float *square = tile.squares + ry * kChromaSharpenSquareStride;
                    for (int rx = 0; rx < zColumns + 2 * k; ++rx) {
                        const float d = moved[rx] - first[rx];
                        square[rx] = d * d;
                    }
                    if (k != 2)
                        continue;
                    float *three = tile.threes + ry * kChromaSharpenSquareStride;
                    for (int rx = 1; rx < zColumns + 2 * k - 1; ++rx)
                        three[rx] = square[rx] + e1 * (square[rx - 1] + square[rx + 1]);
                }
                for (int i = 0; i < zRows; ++i) {
                    const float *squareRows[2 * kChromaSharpenMaxK + 1], *threeRows[2 * kChromaSharpenMaxK + 1];
                    for (int dy = 0; dy <= 2 * k; ++dy) {
                        squareRows[dy] = tile.squares + (i + dy) * kChromaSharpenSquareStride + k;
                        threeRows[dy] = tile.threes + (i + dy) * kChromaSharpenSquareStride + k;
                    }
                    chromaSharpenDistances(k, squareRows, threeRows, scale, tile.distances, zColumns);
#if defined(__x86_64__) && defined(__GNUC__)
                    if (useAvx2)
                        chromaSharpenSimilaritiesAvx2(tile.distances, run.inverseSquare, tile.similarities, zColumns);
                    else
#endif
                        chromaSharpenSimilaritiesPlain(tile.distances, run.inverseSquare, tile.similarities, 0,
                                                       zColumns);
                    const float *row = plane + ptrdiff_t(zy0 + i) * width;
                    // z in the tile, with its candidate z + o.
                    if (i >= oy)
                        chromaSharpenAccumulate(tile.similarities + std::max(ox, 0), row + x0 + shift,
                                                tile.sums[i - oy], tile.norms[i - oy], columns);
                    // z + o in the tile, with its candidate z.
                    if (i < rows)
                        chromaSharpenAccumulate(tile.similarities + std::max(0, -ox), row + x0 - ox, tile.sums[i],
                                                tile.norms[i], columns);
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
    const bool useAvx2 = mp_simd::level() == mp_simd::Level::Avx2;
#else
    const bool useAvx2 = false;
#endif

    // The inner path knows the diamonds of radius 1 and 2, which are the HD grade's.
    const bool tiled = (k == 1 || k == 2) && l <= kChromaSharpenMaxL;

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
                    chromaSharpenTileMeans(run, useAvx2, x0, inner0, columns, inner1 - inner0, tile);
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
    run.inverseSquare = 1.0f / (h * h);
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
