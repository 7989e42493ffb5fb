#include "operators/artwork/comic.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kComicRadiusRow = 0, kComicLineRow = 1, kComicSolarizeRow = 2, kComicStepsRow = 3, kComicColourRow = 4,
              kComicLayerRow = 5, kComicGeometryRow = 6;
// The kernel rows lx cover offsets -500..500; a row's half width is at most 501.
constexpr int kComicMaxReach = 500;
constexpr int kComicMaxHalfWidth = 501;

// The four tables of one run, each over the 65536 luminance levels.
struct ComicTables {
    const float *difference; // x^(e + 0.001)
    const float *logarithm;  // log2(1 + x)
    const float *solarize;   // fmod(x s, 2), folded back above 1
    const float *posterize;  // max(0.001, x - fmod(x, q)) / max(0.001, x)
};

void comicFillTables(int first, int end, float *tables, float exponent, float strength, float step)
{
    float *difference = tables;
    float *logarithm = tables + MP_EFFECT_TABLE_SIZE;
    float *solarize = tables + 2 * MP_EFFECT_TABLE_SIZE;
    float *posterize = tables + 3 * MP_EFFECT_TABLE_SIZE;
    const float ln2 = std::log(2.0f);
    for (int i = first; i < end; ++i) {
        const float x = float(i) * MP_INV_65535;
        difference[i] = std::pow(x, exponent + 0.001f);
        logarithm[i] = std::log(1.0f + x) / ln2;
        float s = std::fmod(x * strength, 2.0f);
        if (s > 1.0f)
            s = 1.0f - (s - 1.0f);
        solarize[i] = s;
        posterize[i] = std::max(0.001f, x - std::fmod(x, step)) / std::max(0.001f, x);
    }
}

// Pixels worked side by side: each keeps its own sums, in the order of its own window.
constexpr int kComicLanes = 16;

// Running sums of every second column of rows of the source, per channel:
// sums[(row - firstRow) x width + x][c] = channel c at x + the entry at x - 2, so that the
// sum over the columns first, first + 2 ... last of a row is two look-ups. Built per band
// over the rows its windows reach; 32 bits hold them for rows of up to 131072 pixels.
struct ComicColumnSums {
    std::unique_ptr<uint32_t[]> sums;
    int firstRow = 0;
    int width = 0;

    static constexpr int kMaxWidth = 131072;

    bool build(const uint16_t *source, int imageWidth, int rowFirst, int rowEnd)
    {
        if (imageWidth > kMaxWidth)
            return false;
        width = imageWidth;
        firstRow = rowFirst;
        sums.reset(new (std::nothrow) uint32_t[size_t(rowEnd - rowFirst) * size_t(imageWidth) * 3]);
        if (!sums)
            return false;
        for (int y = rowFirst; y < rowEnd; ++y) {
            const uint16_t *in = source + size_t(y) * size_t(imageWidth) * 3;
            uint32_t *out = sums.get() + size_t(y - rowFirst) * size_t(imageWidth) * 3;
            for (int i = 0; i < imageWidth * 3; ++i)
                out[i] = in[i] + (i >= 6 ? out[i - 6] : 0u);
        }
        return true;
    }

    // Adds the channels of columns first, first + 2 ... last of `row` to sums.
    void add(int row, int first, int last, int64_t *sumR, int64_t *sumG, int64_t *sumB) const
    {
        const uint32_t *values = sums.get() + size_t(row - firstRow) * size_t(width) * 3;
        const uint32_t *upper = values + size_t(last) * 3;
        const uint32_t *lower = first >= 2 ? values + size_t(first - 2) * 3 : nullptr;
        *sumR += upper[0] - (lower ? lower[0] : 0u);
        *sumG += upper[1] - (lower ? lower[1] : 0u);
        *sumB += upper[2] - (lower ? lower[2] : 0u);
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// The difference sums of sixteen pixels side by side over the columns -half, -half + 2
// ... half of one row: `levels` the row's levels from the first pixel on, `c0` their own
// levels. Each lane adds in the order of the scalar loop, so the sums are the same bits;
// two groups of eight take turns, so that one's gather runs while the other adds. The
// table is read with gathers, which the compiler does not use by itself.
[[gnu::target("avx2")]] void comicDifferencesAvx2(const float *difference, const uint16_t *levels, const int *c0,
                                                  int half, float *differences)
{
    const __m256i ownLow = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(c0));
    const __m256i ownHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(c0 + 8));
    __m256 sumsLow = _mm256_loadu_ps(differences);
    __m256 sumsHigh = _mm256_loadu_ps(differences + 8);
    for (int kx = -half; kx <= half; kx += 2) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + kx));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + kx + 8));
        const __m256i indexLow = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_cvtepu16_epi32(low), ownLow));
        const __m256i indexHigh = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_cvtepu16_epi32(high), ownHigh));
        sumsLow = _mm256_add_ps(sumsLow, _mm256_i32gather_ps(difference, indexLow, 4));
        sumsHigh = _mm256_add_ps(sumsHigh, _mm256_i32gather_ps(difference, indexHigh, 4));
    }
    _mm256_storeu_ps(differences, sumsLow);
    _mm256_storeu_ps(differences + 8, sumsHigh);
}
#endif

// The neighbourhood of every pixel and what it turns into.
struct ComicLook {
    const uint16_t *source;
    const uint16_t *luminance;
    const int16_t *lx; // centre entry 500
    ComicTables tables;
    int width, height, reach;
    bool panorama;
    float outline[3];
    bool avx2; // the difference sums with gathers

    // The rows of the source the windows of rows firstRow..endRow-1 sample.
    int firstSampledRow(int firstRow) const { return std::max(0, firstRow - reach); }
    int endSampledRow(int endRow) const { return std::min(height, endRow + reach); }

    // The effect colours of the `count` (up to kComicLanes) pixels from x0 of row y, whose
    // own levels are c0 and whose luminance is above 0 where lit says so. Column sums
    // from `columns` where it is built, else from the source.
    void colours(int x0, int y, int count, const int *c0, const bool *lit, const ComicColumnSums *columns,
                 MP_Color *out) const
    {
        int64_t sumR[kComicLanes] = {}, sumG[kComicLanes] = {}, sumB[kComicLanes] = {};
        int samples[kComicLanes] = {};
        float differences[kComicLanes] = {};
        const float *difference = tables.difference;
        const int firstRow = std::max(-reach, -y);
        const int lastRow = std::min(reach, height - 1 - y);
        for (int ky = firstRow; ky <= lastRow; ky += 2) {
            const size_t rowStart = size_t(y + ky) * size_t(width);
            const uint16_t *row = source + rowStart * 3;
            const uint16_t *levels = luminance + rowStart;
            const int half = std::clamp(int(lx[500 + ky]), 0, kComicMaxHalfWidth);
            if (!panorama && count == kComicLanes && x0 - half >= 0 && x0 + kComicLanes - 1 + half <= width - 1) {
                // Every window of the group lies inside the row: the same offsets for all,
                // the lanes side by side.
#if defined(__x86_64__) && defined(__GNUC__)
                if (avx2) {
                    comicDifferencesAvx2(difference, levels + x0, c0, half, differences);
                } else
#endif
                {
                    for (int kx = -half; kx <= half; kx += 2) {
                        const uint16_t *at = levels + x0 + kx;
                        for (int i = 0; i < kComicLanes; ++i)
                            differences[i] += difference[std::abs(int(at[i]) - c0[i])];
                    }
                }
                for (int i = 0; i < kComicLanes; ++i) {
                    samples[i] += half + 1;
                    if (columns) {
                        columns->add(y + ky, x0 + i - half, x0 + i + half, &sumR[i], &sumG[i], &sumB[i]);
                    } else {
                        for (int column = x0 + i - half; column <= x0 + i + half; column += 2) {
                            sumR[i] += row[size_t(column) * 3];
                            sumG[i] += row[size_t(column) * 3 + 1];
                            sumB[i] += row[size_t(column) * 3 + 2];
                        }
                    }
                }
                continue;
            }
            for (int i = 0; i < count; ++i) {
                const int x = x0 + i;
                if (panorama) {
                    // A true remainder: a window wider than the picture wraps more than once.
                    for (int kx = -half; kx <= half; kx += 2) {
                        int column = (x + kx) % width;
                        if (column < 0)
                            column += width;
                        const uint16_t *px = row + size_t(column) * 3;
                        sumR[i] += px[0];
                        sumG[i] += px[1];
                        sumB[i] += px[2];
                        differences[i] += difference[std::abs(int(levels[column]) - c0[i])];
                    }
                    samples[i] += half + 1; // -half, -half + 2 ... half
                    continue;
                }
                // Columns from the first inside the row, in steps of 2 (the last one sampled
                // may lie before the row's end).
                const int first = x + std::max(-half, -x);
                const int last = first + (x + std::min(half, width - 1 - x) - first) / 2 * 2;
                for (int column = first; column <= last; column += 2)
                    differences[i] += difference[std::abs(int(levels[column]) - c0[i])];
                if (columns) {
                    columns->add(y + ky, first, last, &sumR[i], &sumG[i], &sumB[i]);
                } else {
                    for (int column = first; column <= last; column += 2) {
                        sumR[i] += row[size_t(column) * 3];
                        sumG[i] += row[size_t(column) * 3 + 1];
                        sumB[i] += row[size_t(column) * 3 + 2];
                    }
                }
                samples[i] += (last - first) / 2 + 1;
            }
        }
        for (int i = 0; i < count; ++i)
            out[i] = finish(float(sumR[i]), float(sumG[i]), float(sumB[i]), samples[i], differences[i], c0[i], lit[i]);
    }

    // The colour from the window's sums; every window holds the pixel's own row and column
    // offset 0, so n >= 1.
    MP_Color finish(float sumR, float sumG, float sumB, int samples, float differences, int c0, bool lit) const
    {
        const float n = float(samples);
        float a[3] = {sumR / n * MP_INV_65535, sumG / n * MP_INV_65535, sumB / n * MP_INV_65535};
        const float m = differences / n;

        const float v = tables.solarize[c0];
        if (v > 0.0f && lit) {
            float unit[3];
            MP_Normalize3(unit, a);
            const float largest = std::max(a[0], std::max(a[1], a[2]));
            for (float &channel : a)
                channel = channel / largest * v;
        }

        const float t = (m - 0.5f) * 2.0f;
        const float g = t < 0.0f ? 0.0f : std::sqrt(std::sqrt(t));
        const float w = (1.0f - g) * (1.0f - g);
        const float p = tables.posterize[c0];
        float channels[3];
        for (int c = 0; c < 3; ++c) {
            // a stays within 0..1 but for rounding; a NaN from a broken record reads 0.
            const int index = a[c] > 0.0f ? std::min(int(a[c] * 65535.0f), 65535) : 0;
            channels[c] = (w * tables.logarithm[index] + (1.0f - w) * outline[c]) * p;
        }
        return {channels[0], channels[1], channels[2]};
    }
};

} // namespace

int32_t MP_calcPixelComicPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const int reach =
        std::max(1, MP_SliderReach(params, kComicRadiusRow, float(MP_MAX_PA_KERNELSIZE), float(kComicMaxReach)));
    // A preset may hold anything: outside 0..1 (or NaN) the sliders are held to their
    // range, so that the posterize step never reaches 0.
    const float exponent = 1.0f - (MP_Clamp01(params->p[kComicLineRow][0]) * 0.08f + 0.82f);
    const float strength = MP_Clamp01(params->p[kComicSolarizeRow][0]) * 2.0f + 1.0f;
    const float step = (0.3f - MP_Clamp01(params->p[kComicStepsRow][0]) * 0.3f) * 0.99f + 0.005f;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer tableBuffer = MP_GetWorkBuffer<float>(size_t(4) * MP_EFFECT_TABLE_SIZE);
    const MP_WorkBuffer built = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!plane || !tableBuffer || !built)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kComicLayerRow, kComicGeometryRow);
    const int threads = MP_UI_GetThreadCount();
    uint16_t *levels = plane.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, levels, params, MP_BandsPerThread * threads);
    float *tables = tableBuffer.as<float>();
    MP_RunTableSlices(threads, [tables, exponent, strength, step](int first, int end) {
        comicFillTables(first, end, tables, exponent, strength, step);
    });

    const float *colour = params->p[kComicColourRow];
    const ComicLook look{
        source,
        levels,
        params->lx,
        {tables, tables + MP_EFFECT_TABLE_SIZE, tables + 2 * MP_EFFECT_TABLE_SIZE, tables + 3 * MP_EFFECT_TABLE_SIZE},
        width,
        height,
        reach,
        MP_UI_GetPanoramaMode() != 0,
        {colour[2], colour[3], colour[4]},
        mp_simd::level() == mp_simd::Level::Avx2};
    uint16_t *result = built.as<uint16_t>();
    const bool mixed = frame.mixNeeded();
    const bool geometry = params->geometry_needed != 0;
    const MP_MixChunkFn mixChunk = MP_SelectMixChunk(frame.layerMode(), geometry);
    const float opacity = frame.opacity();
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    MP_RunEffectPasses(height, 1, [&](int firstRow, int endRow) {
        // Without room for the column sums the band sums its windows from the source.
        ComicColumnSums columns;
        const bool summed =
            !look.panorama && columns.build(source, width, look.firstSampledRow(firstRow), look.endSampledRow(endRow));
        const ComicColumnSums *sums = summed ? &columns : nullptr;
        int c0[kComicLanes];
        bool lit[kComicLanes];
        MP_Color effect[kComicLanes];
        if (!mixed) {
            for (int y = firstRow; y < endRow; ++y) {
                const size_t rowStart = size_t(y) * size_t(width);
                for (int x0 = 0; x0 < width; x0 += kComicLanes) {
                    const int count = std::min(kComicLanes, width - x0);
                    for (int i = 0; i < count; ++i) {
                        c0[i] = levels[rowStart + size_t(x0 + i)];
                        lit[i] = c0[i] > 0;
                    }
                    look.colours(x0, y, count, c0, lit, sums, effect);
                    uint16_t *out = result + (rowStart + size_t(x0)) * 3;
                    for (int i = 0; i < count; ++i, out += 3) {
                        out[0] = MP_StoreUnit(effect[i].r);
                        out[1] = MP_StoreUnit(effect[i].g);
                        out[2] = MP_StoreUnit(effect[i].b);
                    }
                }
            }
            return;
        }
        // The mix, chunk by chunk: the pixel's level from its float luminance, and no
        // work for a group of pixels outside every geometry set (they keep their colour).
        MP_MixChunk chunk;
        for (int y = firstRow; y < endRow; ++y) {
            const size_t rowStart = size_t(y) * size_t(width) * 3;
            for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
                const int count = std::min(MP_MixChunk::kSize, width - x0);
                if (geometry)
                    MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
                for (int i = 0; i < count; ++i) {
                    const MP_Color s = MP_ColorFromRGB16(source + rowStart + size_t(x0 + i) * 3);
                    chunk.original[0][i] = chunk.processed[0][i] = s.r;
                    chunk.original[1][i] = chunk.processed[1][i] = s.g;
                    chunk.original[2][i] = chunk.processed[2][i] = s.b;
                }
                for (int g0 = 0; g0 < count; g0 += kComicLanes) {
                    const int lanes = std::min(kComicLanes, count - g0);
                    bool wanted = !geometry;
                    for (int i = 0; i < lanes && !wanted; ++i)
                        wanted = chunk.geometry[g0 + i] > 0.0f;
                    if (!wanted)
                        continue;
                    for (int i = 0; i < lanes; ++i) {
                        const float lum = chunk.original[0][g0 + i] * lumr + chunk.original[1][g0 + i] * lumg +
                                          chunk.original[2][g0 + i] * lumb;
                        // Weights that add up to more than 1 could pass the last level.
                        c0[i] = lum > 0.0f ? std::min(int(lum * 65535.0f), 65535) : 0;
                        lit[i] = lum > 0.0f;
                    }
                    look.colours(x0 + g0, y, lanes, c0, lit, sums, effect);
                    for (int i = 0; i < lanes; ++i) {
                        if (geometry && !(chunk.geometry[g0 + i] > 0.0f))
                            continue;
                        chunk.processed[0][g0 + i] = effect[i].r;
                        chunk.processed[1][g0 + i] = effect[i].g;
                        chunk.processed[2][g0 + i] = effect[i].b;
                    }
                }
                mixChunk(chunk, count, result + rowStart + size_t(x0) * 3, opacity);
            }
        }
    });
    const int32_t status = MP_CopyBuiltResult(destination, result, pixels);
    frame.reportDone();
    return status;
}
