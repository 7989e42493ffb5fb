#include "operators/detail/gradient_sharpen.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kGsRadiusRow = 0, kGsStrengthRow = 1, kGsSmoothingRow = 2, kGsArtefactRow = 3, kGsNoiseRow = 4,
              kGsColourRow = 5, kGsLayerRow = 6, kGsGeometryRow = 7;
constexpr float kGsUnit = 1.5259022e-05f;

// Every slider is held to 0..1 (NaN to 0) through MP_Clamp01: a preset's value outside the
// range would otherwise widen the window past the sums' range or turn the strength into NaN.

// What the bands of one run share; a local of the entry.
struct GradientSharpenRun {
    int width = 0, height = 0;
    int reach = 1, half = 1;
    float strength = 0.0f, noiseFade = 0.0f, damping = 0.0f, colourCorrection = 0.0f;
    float lumr = 0.0f, lumg = 0.0f, lumb = 0.0f;
    bool mix = false;
    int layerMode = 0;
    float opacity = 1.0f;
    const MP_Params *params = nullptr;
    const uint16_t *source = nullptr;
    const uint16_t *smooth = nullptr; // the luminance plane, box-blurred
    uint16_t *result = nullptr;
    std::atomic<bool> *failed = nullptr;
};

// What a band works on, kept per thread from band to band and from run to run: fresh
// arrays for every band of 64 rows cost more in first-touch page faults than the band's
// own sums. Only the first `width` entries of each are used.
struct GradientSharpenBand {
    // The window's rows above and below the pixel as column sums of the smoothed plane.
    std::vector<int32_t> columnsAbove, columnsBelow;
    // Running sums, modulo 2^32, of the window's column sums (all of its rows) and of the
    // rows below less the rows above: a difference of two of them is the sum between,
    // exactly, as long as that fits 32 bits (it stays below 2^31).
    std::vector<uint32_t> columnPrefix, risePrefix;
    std::vector<uint16_t> zeroRow;
    // Rows y - 2 .. y + 2 of the luminance plane, row yy in slot yy mod 5.
    std::vector<uint16_t> grey;
    std::vector<int32_t> noise;
    std::vector<float> opacity;
    std::vector<float> noiseColumns; // columns of each pixel's 5 x 5 neighbourhood
    std::vector<float> mean[3], out[3], source[3];
    std::vector<float> lineR, lineQ;
    std::vector<int32_t> steps;

    // False when the memory cannot be had.
    bool reserve(int width);
};

bool GradientSharpenBand::reserve(int width)
{
    const size_t w = size_t(width);
    if (columnsAbove.size() == w)
        return true;
    try {
        for (std::vector<int32_t> *v : {&columnsAbove, &columnsBelow, &noise, &steps})
            v->resize(w);
        for (std::vector<uint32_t> *v : {&columnPrefix, &risePrefix})
            v->resize(w + 1);
        zeroRow.assign(w, 0);
        grey.resize(5 * w);
        for (std::vector<float> *v : {&opacity, &noiseColumns, &lineR, &lineQ})
            v->resize(w);
        for (int c = 0; c < 3; ++c) {
            mean[c].resize(w);
            out[c].resize(w);
            source[c].resize(w);
        }
    } catch (const std::bad_alloc &) {
        columnsAbove.clear();
        return false;
    }
    for (int x = 0; x < width; ++x)
        noiseColumns[size_t(x)] = float(std::min(width - 1, x + 2) - std::max(0, x - 2) + 1);
    return true;
}

thread_local GradientSharpenBand t_gradientSharpenBand;

// Row `y` of the smoothed plane, or a row of zeros for a row outside the picture.
const uint16_t *gradientSharpenSmoothRow(const GradientSharpenRun &run, const GradientSharpenBand &band, int y)
{
    return y >= 0 && y < run.height ? run.smooth + size_t(y) * size_t(run.width) : band.zeroRow.data();
}

// Row `y` of the luminance plane into its slot, by the plane's own fill.
void gradientSharpenGreyRow(const GradientSharpenRun &run, GradientSharpenBand &band, int y)
{
    const size_t width = size_t(run.width);
    MP_NeighbourhoodJob job;
    job.width = run.width;
    job.height = 1;
    job.source = run.source + 3 * size_t(y) * width;
    job.luminance = band.grey.data() + size_t(y % 5) * width;
    TaskFuncParams task{};
    task.params = const_cast<MP_Params *>(run.params); // only read
    task.job = &job;
    task.firstRow = 0;
    task.endRow = 1;
    MP_CalcLuminanceRows(task);
}

const uint16_t *gradientSharpenGreyAt(const GradientSharpenRun &run, const GradientSharpenBand &band, int y)
{
    return band.grey.data() + size_t(y % 5) * size_t(run.width);
}

// The sums of |G(x, y) - G(x', y')| over the 5 x 5 neighbourhood cut at the picture's edge.
void gradientSharpenNoiseRow(const GradientSharpenRun &run, const GradientSharpenBand &band, int y,
                             int32_t *__restrict sums)
{
    const int width = run.width, height = run.height;
    const uint16_t *__restrict centre = gradientSharpenGreyAt(run, band, y);
    const int firstRow = std::max(0, y - 2), lastRow = std::min(height - 1, y + 2);
    std::fill(sums, sums + width, 0);
    const auto single = [&](int x) {
        int32_t sum = 0;
        for (int yy = firstRow; yy <= lastRow; ++yy) {
            const uint16_t *row = gradientSharpenGreyAt(run, band, yy);
            for (int xx = std::max(0, x - 2); xx <= std::min(width - 1, x + 2); ++xx)
                sum += std::abs(int32_t(centre[x]) - int32_t(row[xx]));
        }
        sums[x] = sum;
    };
    const int interiorEnd = width - 2;
    for (int x = 0; x < std::min(2, width); ++x)
        single(x);
    for (int yy = firstRow; yy <= lastRow; ++yy) {
        const uint16_t *__restrict row = gradientSharpenGreyAt(run, band, yy);
        for (int x = 2; x < interiorEnd; ++x) {
            const int32_t c = centre[x];
            sums[x] += std::abs(c - int32_t(row[x - 2])) + std::abs(c - int32_t(row[x - 1])) +
                       std::abs(c - int32_t(row[x])) + std::abs(c - int32_t(row[x + 1])) +
                       std::abs(c - int32_t(row[x + 2]));
        }
    }
    for (int x = std::max(2, interiorEnd); x < width; ++x)
        single(x);
}

// The mean of the samples along both lines through pixel (x, y), one pixel at a time.
void gradientSharpenMeanAt(const GradientSharpenRun &run, int x, int y, float R, float Q, int m, float *meanR,
                           float *meanG, float *meanB)
{
    const int width = run.width, height = run.height;
    int sums[3] = {0, 0, 0};
    float sx = float(x) - R, sy = float(y) - Q;
    const float alongX = 2.0f * R / float(m), alongY = 2.0f * Q / float(m);
    for (int i = 0; i <= m; ++i) {
        MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
        sx += alongX;
        sy += alongY;
    }
    sx = float(x) - Q;
    sy = float(y) + R;
    const float acrossX = 2.0f * Q / float(m), acrossY = -2.0f * R / float(m);
    for (int i = 0; i <= m; ++i) {
        MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
        sx += acrossX;
        sy += acrossY;
    }
    const float meanScale = kGsUnit / float(2 * m + 2);
    *meanR = float(sums[0]) * meanScale;
    *meanG = float(sums[1]) * meanScale;
    *meanB = float(sums[2]) * meanScale;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The samples of eight neighbouring pixels at once, one lane a pixel, with AVX2's gathers:
// the four taps of every sample are scattered over the source, which left the scalar form
// waiting on one load after another. Each lane repeats the scalar steps exactly (the same
// single-precision additions along its line, the same truncations and 14-bit integer
// blends), so the means are the same bits. Lanes with fewer steps than the longest line
// of the eight walk on with their sums held. (Lambdas do not take a function's target,
// hence the small helpers.)
struct GradientSharpenLanes {
    __m256i sumR, sumG, sumB;
};

// (row + column) x 3: the offset of a pixel in values.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gradientSharpenOffsetAvx2(__m256i row, __m256i column)
{
    const __m256i at = _mm256_add_epi32(row, column);
    return _mm256_add_epi32(at, _mm256_add_epi32(at, at));
}

// One 14-bit weight a lane: trunc(fraction x 16384), 0 where the fraction is not above 0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gradientSharpenWeightAvx2(__m256 fraction)
{
    return _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(fraction, _mm256_set1_ps(16384.0f))),
                            _mm256_castps_si256(_mm256_cmp_ps(fraction, _mm256_setzero_ps(), _CMP_GT_OQ)));
}

// Vertical blend of both columns, then horizontal, truncating after each.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
gradientSharpenBlendAvx2(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i wx, __m256i wy)
{
    const __m256i full = _mm256_set1_epi32(16384);
    const __m256i wyKeep = _mm256_sub_epi32(full, wy), wxKeep = _mm256_sub_epi32(full, wx);
    const __m256i a =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(p00, wyKeep), _mm256_mullo_epi32(p01, wy)), 14);
    const __m256i b =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(p10, wyKeep), _mm256_mullo_epi32(p11, wy)), 14);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, wxKeep), _mm256_mullo_epi32(b, wx)), 14);
}

// The first and the second value of each 32-bit load.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gradientSharpenLowAvx2(__m256i pair)
{
    return _mm256_and_si256(pair, _mm256_set1_epi32(0xffff));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gradientSharpenHighAvx2(__m256i pair)
{
    return _mm256_srli_epi32(pair, 16);
}

// The left column's tap: the pair's left pixel, or its right one in the last column.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gradientSharpenLeftTapAvx2(__m256i left, __m256i right,
                                                                                      __m256i atLastColumn)
{
    return _mm256_blendv_epi8(left, right, atLastColumn);
}

// Adds the samples at (sx, sy) to the lanes' sums where `keep` is set.
[[gnu::target("avx2"), gnu::always_inline]] inline void gradientSharpenSampleAvx2(const GradientSharpenRun &run,
                                                                                  __m256 sx, __m256 sy, __m256i keep,
                                                                                  GradientSharpenLanes &lanes)
{
    const int *base = reinterpret_cast<const int *>(run.source);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i lastColumn = _mm256_set1_epi32(run.width - 1), lastRow = _mm256_set1_epi32(run.height - 1);
    const __m256i ix = _mm256_cvttps_epi32(sx), iy = _mm256_cvttps_epi32(sy);
    const __m256i x0 = _mm256_min_epi32(_mm256_max_epi32(ix, zero), lastColumn);
    const __m256i y0 = _mm256_min_epi32(_mm256_max_epi32(iy, zero), lastRow);
    const __m256i y1 = _mm256_min_epi32(_mm256_add_epi32(y0, one), lastRow);
    const __m256i wx = gradientSharpenWeightAvx2(_mm256_sub_ps(sx, _mm256_cvtepi32_ps(ix)));
    const __m256i wy = gradientSharpenWeightAvx2(_mm256_sub_ps(sy, _mm256_cvtepi32_ps(iy)));
    // Both columns' taps of a row are six neighbouring values, read as three 32-bit loads
    // from the pair's left pixel. In the last column, where both taps are that pixel, the
    // pair starts one pixel to the left (the picture is at least eight wide here), so no
    // load passes the row's end, and the right pixel of the pair serves both taps.
    const __m256i pairStart = _mm256_min_epi32(x0, _mm256_sub_epi32(lastColumn, one));
    const __m256i atLastColumn = _mm256_cmpgt_epi32(x0, pairStart);
    const __m256i width = _mm256_set1_epi32(run.width);
    const __m256i o0 = gradientSharpenOffsetAvx2(_mm256_mullo_epi32(y0, width), pairStart);
    const __m256i o1 = gradientSharpenOffsetAvx2(_mm256_mullo_epi32(y1, width), pairStart);
    const __m256i two = _mm256_add_epi32(one, one), four = _mm256_add_epi32(two, two);
    // Per row: red and green of the left pixel, blue of the left and red of the right,
    // green and blue of the right.
    const __m256i rg0 = _mm256_i32gather_epi32(base, o0, 2), rg1 = _mm256_i32gather_epi32(base, o1, 2);
    const __m256i br0 = _mm256_i32gather_epi32(base, _mm256_add_epi32(o0, two), 2);
    const __m256i br1 = _mm256_i32gather_epi32(base, _mm256_add_epi32(o1, two), 2);
    const __m256i gb0 = _mm256_i32gather_epi32(base, _mm256_add_epi32(o0, four), 2);
    const __m256i gb1 = _mm256_i32gather_epi32(base, _mm256_add_epi32(o1, four), 2);
    const __m256i red = gradientSharpenBlendAvx2(
        gradientSharpenLeftTapAvx2(gradientSharpenLowAvx2(rg0), gradientSharpenHighAvx2(br0), atLastColumn),
        gradientSharpenLeftTapAvx2(gradientSharpenLowAvx2(rg1), gradientSharpenHighAvx2(br1), atLastColumn),
        gradientSharpenHighAvx2(br0), gradientSharpenHighAvx2(br1), wx, wy);
    const __m256i green = gradientSharpenBlendAvx2(
        gradientSharpenLeftTapAvx2(gradientSharpenHighAvx2(rg0), gradientSharpenLowAvx2(gb0), atLastColumn),
        gradientSharpenLeftTapAvx2(gradientSharpenHighAvx2(rg1), gradientSharpenLowAvx2(gb1), atLastColumn),
        gradientSharpenLowAvx2(gb0), gradientSharpenLowAvx2(gb1), wx, wy);
    const __m256i blue = gradientSharpenBlendAvx2(
        gradientSharpenLeftTapAvx2(gradientSharpenLowAvx2(br0), gradientSharpenHighAvx2(gb0), atLastColumn),
        gradientSharpenLeftTapAvx2(gradientSharpenLowAvx2(br1), gradientSharpenHighAvx2(gb1), atLastColumn),
        gradientSharpenHighAvx2(gb0), gradientSharpenHighAvx2(gb1), wx, wy);
    lanes.sumR = _mm256_add_epi32(lanes.sumR, _mm256_and_si256(red, keep));
    lanes.sumG = _mm256_add_epi32(lanes.sumG, _mm256_and_si256(green, keep));
    lanes.sumB = _mm256_add_epi32(lanes.sumB, _mm256_and_si256(blue, keep));
}

// The samples of one line: steps 0..longest from (sx, sy), held past each lane's m.
[[gnu::target("avx2"), gnu::always_inline]] inline void gradientSharpenLineAvx2(const GradientSharpenRun &run,
                                                                                __m256 sx, __m256 sy, __m256 stepX,
                                                                                __m256 stepY, __m256i m, int longest,
                                                                                GradientSharpenLanes &lanes)
{
    const __m256i count = _mm256_add_epi32(m, _mm256_set1_epi32(1));
    for (int i = 0; i <= longest; ++i) {
        gradientSharpenSampleAvx2(run, sx, sy, _mm256_cmpgt_epi32(count, _mm256_set1_epi32(i)), lanes);
        sx = _mm256_add_ps(sx, stepX);
        sy = _mm256_add_ps(sy, stepY);
    }
}

// Pixels 0..end-1 of row y, eight at a time; returns where the scalar form takes over.
[[gnu::target("avx2")]] int gradientSharpenMeansAvx2(const GradientSharpenRun &run, int y, const float *lineR,
                                                     const float *lineQ, const int32_t *steps, int end, float *meanR,
                                                     float *meanG, float *meanB)
{
    const __m256i laneOffsets = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 row = _mm256_set1_ps(float(y)), two = _mm256_set1_ps(2.0f), minusTwo = _mm256_set1_ps(-2.0f);
    int x = 0;
    for (; x + 8 <= end; x += 8) {
        const __m256 R = _mm256_loadu_ps(lineR + x), Q = _mm256_loadu_ps(lineQ + x);
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(steps + x));
        const __m256 mF = _mm256_cvtepi32_ps(m);
        const __m256 column = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), laneOffsets));
        __m128i most = _mm_max_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
        most = _mm_max_epi32(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(1, 0, 3, 2)));
        most = _mm_max_epi32(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
        const int longest = _mm_cvtsi128_si32(most);
        GradientSharpenLanes lanes{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        gradientSharpenLineAvx2(run, _mm256_sub_ps(column, R), _mm256_sub_ps(row, Q),
                                _mm256_div_ps(_mm256_mul_ps(two, R), mF), _mm256_div_ps(_mm256_mul_ps(two, Q), mF), m,
                                longest, lanes);
        gradientSharpenLineAvx2(run, _mm256_sub_ps(column, Q), _mm256_add_ps(row, R),
                                _mm256_div_ps(_mm256_mul_ps(two, Q), mF), _mm256_div_ps(_mm256_mul_ps(minusTwo, R), mF),
                                m, longest, lanes);
        const __m256 meanScale =
            _mm256_div_ps(_mm256_set1_ps(kGsUnit),
                          _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_add_epi32(m, m), _mm256_set1_epi32(2))));
        _mm256_storeu_ps(meanR + x, _mm256_mul_ps(_mm256_cvtepi32_ps(lanes.sumR), meanScale));
        _mm256_storeu_ps(meanG + x, _mm256_mul_ps(_mm256_cvtepi32_ps(lanes.sumG), meanScale));
        _mm256_storeu_ps(meanB + x, _mm256_mul_ps(_mm256_cvtepi32_ps(lanes.sumB), meanScale));
    }
    return x;
}
#endif

// The means of a row's pixels; pixels outside every shape take none.
void gradientSharpenMeans(const GradientSharpenRun &run, int y, const GradientSharpenBand &band, bool geometry,
                          float *meanR, float *meanG, float *meanB)
{
    const int width = run.width;
    const float *lineR = band.lineR.data(), *lineQ = band.lineQ.data();
    const int32_t *steps = band.steps.data();
    const float *opacity = band.opacity.data();
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2)
        x = gradientSharpenMeansAvx2(run, y, lineR, lineQ, steps, width, meanR, meanG, meanB);
#endif
    for (; x < width; ++x) {
        if (geometry && opacity[x] <= 0.0f)
            continue;
        gradientSharpenMeanAt(run, x, y, lineR[x], lineQ[x], steps[x], meanR + x, meanG + x, meanB + x);
    }
    if (geometry)
        for (x = 0; x < width; ++x)
            if (opacity[x] <= 0.0f)
                meanR[x] = meanG[x] = meanB[x] = 0.0f;
}

// The unsharp step and its three corrections over a row, from the source's channels and
// the means, into the result's channels. Plain arrays passed as arguments that cannot
// overlap, and no calls in the loop: the compiler vectorises it only so.
void gradientSharpenUnsharpRow(const GradientSharpenRun &run, int width, float noiseRows, const float *__restrict red,
                               const float *__restrict green, const float *__restrict blue,
                               const float *__restrict meanR, const float *__restrict meanG,
                               const float *__restrict meanB, const int32_t *__restrict noise,
                               const float *__restrict noiseColumns, const uint16_t *__restrict grey,
                               float *__restrict outR, float *__restrict outG, float *__restrict outB)
{
    const float strength = run.strength, noiseFade = run.noiseFade, damping = run.damping;
    const float correction = run.colourCorrection;
    const float lumr = run.lumr, lumg = run.lumg, lumb = run.lumb;
    for (int x = 0; x < width; ++x) {
        const float s0 = red[x], s1 = green[x], s2 = blue[x];
        const float dn = float(noise[x]) / (noiseRows * noiseColumns[x]);
        const float fade = 1.0f + (std::sqrt(dn / 65535.0f) - 1.0f) * noiseFade;
        const float a0 = (1.0f - fade) * s0 + fade * (s0 - (meanR[x] - s0) * strength);
        const float a1 = (1.0f - fade) * s1 + fade * (s1 - (meanG[x] - s1) * strength);
        const float a2 = (1.0f - fade) * s2 + fade * (s2 - (meanB[x] - s2) * strength);
        const float greyLevel = float(grey[x]) / 65535.0f;
        const double dL = std::fabs(double(lumr * a0 + lumg * a1 + lumb * a2 - greyLevel));
        const double kept = 1.0 - dL;
        const float w = (1.0f - damping) + damping * float(kept * kept * kept);
        const float b0 = (1.0f - w) * s0 + w * a0;
        const float b1 = (1.0f - w) * s1 + w * a1;
        const float b2 = (1.0f - w) * s2 + w * a2;
        const float length2 = s0 * s0 + s1 * s1 + s2 * s2;
        const float length = std::sqrt(length2);
        const bool coloured = length2 > 0.0f;
        const float u0 = coloured ? s0 / length : 0.57735f;
        const float u1 = coloured ? s1 / length : 0.57735f;
        const float u2 = coloured ? s2 / length : 0.57735f;
        float lu = lumr * u0 + lumg * u1 + lumb * u2;
        lu = lu <= 0.0f ? 0.001f : lu;
        const float l2 = lumr * b0 + lumg * b1 + lumb * b2;
        const float towards = l2 / lu * correction;
        outR[x] = MP_Clamp01((1.0f - correction) * b0 + towards * u0);
        outG[x] = MP_Clamp01((1.0f - correction) * b1 + towards * u1);
        outB[x] = MP_Clamp01((1.0f - correction) * b2 + towards * u2);
    }
}

// Rows firstRow..endRow-1 of the result, in one walk: the window's column sums move down
// a row at a time and the luminance rows of the noise measure are made as the walk
// reaches them, so that no plane but the smoothed one is written and read again.
void gradientSharpenRows(const GradientSharpenRun &run, int firstRow, int endRow)
{
    const int width = run.width, height = run.height, h = run.half;
    GradientSharpenBand &band = t_gradientSharpenBand;
    if (!band.reserve(width)) {
        run.failed->store(true);
        return;
    }
    int32_t *__restrict columnsAbove = band.columnsAbove.data();
    int32_t *__restrict columnsBelow = band.columnsBelow.data();
    std::fill(columnsAbove, columnsAbove + width, 0);
    std::fill(columnsBelow, columnsBelow + width, 0);
    for (int yy = std::max(0, firstRow - h); yy <= std::min(height - 1, firstRow + h); ++yy) {
        if (yy == firstRow)
            continue;
        int32_t *__restrict columns = yy < firstRow ? columnsAbove : columnsBelow;
        const uint16_t *__restrict row = gradientSharpenSmoothRow(run, band, yy);
        for (int x = 0; x < width; ++x)
            columns[x] += row[x];
    }
    for (int yy = std::max(0, firstRow - 2); yy <= std::min(height - 1, firstRow + 1); ++yy)
        gradientSharpenGreyRow(run, band, yy);

    const bool geometry = run.params->geometry_needed != 0;
    float *opacity = band.opacity.data();
    if (!geometry)
        std::fill(opacity, opacity + width, 1.0f);
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        const uint16_t *__restrict smoothRow = run.smooth + rowStart;
        const int above = std::min(h, y), below = std::min(h, height - 1 - y);
        const int rows = above + below + 1;
        if (y + 2 < height)
            gradientSharpenGreyRow(run, band, y + 2);
        {
            uint32_t *__restrict prefix = band.columnPrefix.data();
            uint32_t *__restrict rise = band.risePrefix.data();
            uint32_t total = 0, difference = 0;
            prefix[0] = rise[0] = 0;
            for (int x = 0; x < width; ++x) {
                total += uint32_t(columnsAbove[x] + smoothRow[x] + columnsBelow[x]);
                difference += uint32_t(columnsBelow[x] - columnsAbove[x]);
                prefix[x + 1] = total;
                rise[x + 1] = difference;
            }
        }
        gradientSharpenNoiseRow(run, band, y, band.noise.data());
        const int noiseRows = std::min(height - 1, y + 2) - std::max(0, y - 2) + 1;
        if (geometry)
            MP_calcGeometryRowOpacity(y, 0, width, run.params, opacity);

        // The slopes and the half-vectors of the two lines. Every row's slope sum is an
        // integer and their total stays within the range where single-precision addition is
        // exact, so integer sums give what adding the rows in floats gives.
        float *__restrict lineR = band.lineR.data(), *__restrict lineQ = band.lineQ.data();
        int32_t *__restrict steps = band.steps.data();
        const uint32_t *__restrict prefix = band.columnPrefix.data();
        const uint32_t *__restrict rise = band.risePrefix.data();
        const float reach = float(run.reach), strength = run.strength;
        const auto slopes = [&](int x, int left, int right) {
            const int columns = left + right + 1;
            const int32_t centre = smoothRow[x];
            const int32_t gxSum = int32_t(prefix[x + 1 + right] - prefix[x + 1]) -
                                  int32_t(prefix[x] - prefix[x - left]) - centre * rows * (right - left);
            const int32_t gySum = int32_t(rise[x + 1 + right] - rise[x - left]) - centre * columns * (below - above);
            // Left to right, each step rounded: (200 / 65535 / n x reach) x k. Grouping reach
            // and k first moves some results by a level.
            const float q = 0.0030518044f / float(rows * columns) * reach * strength;
            lineR[x] = q * float(gxSum);
            lineQ[x] = q * float(gySum);
        };
        const int interiorFirst = std::min(h, width), interiorEnd = std::max(interiorFirst, width - h);
        for (int x = 0; x < interiorFirst; ++x)
            slopes(x, std::min(h, x), std::min(h, width - 1 - x));
        for (int x = interiorFirst; x < interiorEnd; ++x)
            slopes(x, h, h);
        for (int x = interiorEnd; x < width; ++x)
            slopes(x, std::min(h, x), std::min(h, width - 1 - x));
        for (int x = 0; x < width; ++x) {
            const float r2 = 2.0f * lineR[x], q2 = 2.0f * lineQ[x];
            steps[x] = std::max(1, int(std::sqrt(std::sqrt(r2 * r2 + q2 * q2))));
        }

        // The two lines' samples into the means.
        float *meanR = band.mean[0].data(), *meanG = band.mean[1].data(), *meanB = band.mean[2].data();
        gradientSharpenMeans(run, y, band, geometry, meanR, meanG, meanB);

        const uint16_t *__restrict src = run.source + 3 * rowStart;
        float *__restrict red = band.source[0].data(), *__restrict green = band.source[1].data(),
                          *__restrict blue = band.source[2].data();
        for (int x = 0; x < width; ++x) {
            red[x] = float(src[3 * x]) * kGsUnit;
            green[x] = float(src[3 * x + 1]) * kGsUnit;
            blue[x] = float(src[3 * x + 2]) * kGsUnit;
        }
        float *outR = band.out[0].data(), *outG = band.out[1].data(), *outB = band.out[2].data();
        gradientSharpenUnsharpRow(run, width, float(noiseRows), red, green, blue, meanR, meanG, meanB,
                                  band.noise.data(), band.noiseColumns.data(), gradientSharpenGreyAt(run, band, y),
                                  outR, outG, outB);

        uint16_t *__restrict out = run.result + 3 * rowStart;
        if (!run.mix) {
            for (int x = 0; x < width; ++x) {
                out[3 * x] = MP_StoreUnit(outR[x]);
                out[3 * x + 1] = MP_StoreUnit(outG[x]);
                out[3 * x + 2] = MP_StoreUnit(outB[x]);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint16_t *px = src + 3 * x;
                const float g = opacity[x];
                if (geometry && g <= 0.0f) {
                    std::copy(px, px + 3, out + 3 * x);
                    continue;
                }
                const MP_Color mixed = MP_FinalMixColor(MP_ColorFromRGB16(px), MP_Color{outR[x], outG[x], outB[x]},
                                                        geometry ? g : 1.0f, run.layerMode, run.opacity);
                out[3 * x] = MP_StoreUnit(mixed.r);
                out[3 * x + 1] = MP_StoreUnit(mixed.g);
                out[3 * x + 2] = MP_StoreUnit(mixed.b);
            }
        }

        // The window one row down: row y joins the rows above and row y - h leaves them,
        // row y + 1 leaves the rows below and row y + 1 + h joins them.
        if (y + 1 < endRow) {
            const uint16_t *__restrict joinAbove = smoothRow;
            const uint16_t *__restrict leaveAbove = gradientSharpenSmoothRow(run, band, y - h);
            const uint16_t *__restrict leaveBelow = gradientSharpenSmoothRow(run, band, y + 1);
            const uint16_t *__restrict joinBelow = gradientSharpenSmoothRow(run, band, y + 1 + h);
            for (int x = 0; x < width; ++x) {
                columnsAbove[x] += int32_t(joinAbove[x]) - int32_t(leaveAbove[x]);
                columnsBelow[x] += int32_t(joinBelow[x]) - int32_t(leaveBelow[x]);
            }
        }
    }
}

} // namespace

int32_t MP_calcPixelGradientSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    // Two planes and the blur's own: the engine's pool keeps three blocks between runs, so
    // a run again on a picture of the same size touches no fresh page. The bands make
    // their rows of the luminance plane themselves.
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer smooth = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!result || !smooth)
        return MP_OUTOFMEMORY;

    GradientSharpenRun run;
    run.width = width;
    run.height = height;
    // The reach is held to the 25 pixels of the full-size kernel: a scale factor above 1
    // must not widen the slope window past what its integer sums hold exactly.
    const float scale = params->previewscalingfactor;
    run.reach = 1 - int(MP_Clamp01(params->p[kGsRadiusRow][0]) * -24.0f * MP_Clamp01(scale));
    run.half = std::max(1, run.reach / 2);
    run.strength = 4.0f * std::sqrt(MP_Clamp01(params->p[kGsStrengthRow][0]));
    const int smoothing =
        std::max(3, int(float(width) * 0.75f *
                        float(int(MP_Clamp01(params->p[kGsSmoothingRow][0]) * 100.0f)) / 100.0f));
    run.damping = MP_Clamp01(params->p[kGsArtefactRow][0]);
    run.noiseFade = MP_Clamp01(params->p[kGsNoiseRow][0]);
    run.colourCorrection = MP_Clamp01(params->p[kGsColourRow][0]);
    run.lumr = params->lumr;
    run.lumg = params->lumg;
    run.lumb = params->lumb;
    run.params = params;
    run.source = source;
    run.smooth = smooth.as<uint16_t>();
    run.result = result.as<uint16_t>();
    std::atomic<bool> failed{false};
    run.failed = &failed;

    MP_PrepareGeometrySets(width, height, kGsGeometryRow, params);
    MP_GetLayerSettings(params, kGsLayerRow, &run.layerMode, &run.opacity);
    run.mix = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    // Without its work plane the blur leaves the plane as it is: the slopes then follow
    // the unsmoothed grey plane, and the run goes on.
    MP_FillLuminancePlane(width, height, source, smooth.as<uint16_t>(), params, MP_UI_GetThreadCount());
    MP_MT_BlurUnsignedShortBufferKernelSize(smoothing, 3, width, height, smooth.as<uint16_t>(), smooth.as<uint16_t>(),
                                            2, 2);

    MP_RunRowPasses(height, 1, [&run](int firstRow, int endRow) { gradientSharpenRows(run, firstRow, endRow); });
    // Bands the abort flag kept from running, or that found no memory, left their rows of
    // the result unwritten: the destination is not touched then.
    if (failed.load() && MP_UI_GetAbort() == 0)
        return MP_OUTOFMEMORY;
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}
