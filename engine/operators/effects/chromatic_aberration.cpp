#include "operators/effects/chromatic_aberration.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kAberrationRadiusRow = 0, kAberrationPowerRow = 1, kAberrationLayerRow = 2, kAberrationGeometryRow = 3;
constexpr float kAberrationFullReach = 30.0f;
// The weight table ends at 500 pixels; a preset or scale factor beyond it is cut there.
constexpr float kAberrationMaxReach = 500.0f;

// The share s of the luminance in the pixel's new colour: the weighted mean absolute
// channel difference (S / W on the 16-bit scale, three channels summed) past a dead zone
// of 0.02, times the power, held to 0..1. Without weight (not possible while the centre
// is visited, but a walk must not divide by zero) the pixel keeps its colour.
inline float aberrationShare(float differenceSum, float weightSum, float power)
{
    if (!(weightSum > 0.0f))
        return 0.0f;
    return MP_Clamp01((differenceSum * (0.3333f / 65535.0f) / weightSum - 0.02f) * power);
}

constexpr int kAberrationChunk = 256;

// What the band tasks of one run read.
struct MP_AberrationRun {
    MP_SuperquadricWalk around{};
    const uint16_t *source = nullptr;
    const float *differenceWeight = nullptr; // 65536 entries over |L1 - L0|
    float power = 0.0f;
    int widestHalf = 0; // the widest kernel row as the walk cuts it
};

#if defined(__x86_64__) && defined(__GNUC__)
// The sums of the inner lanes eight at a time with AVX2's gathers (the difference weights
// are a table look-up per neighbour, the channels three strided reads). Each lane adds its
// neighbours in the walk's order with the scalar code's single-precision steps, so the
// sums are the same bits. Lanes 0 .. return value - 1 are done; the caller sums the rest.
// The channels of eight consecutive pixels from (R | G << 16) and (G | B << 16) of each:
// both reads stay inside the pixel. (Lambdas do not take the function's target, hence a
// helper of its own.)
[[gnu::target("avx2"), gnu::always_inline]] inline void aberrationChannelsAvx2(const uint16_t *px, __m256i &r,
                                                                               __m256i &g, __m256i &b)
{
    // Offsets of the eight pixels in 16-bit values, gathered with a scale of two bytes.
    const __m256i pixelOffsets = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __m256i rg = _mm256_i32gather_epi32(reinterpret_cast<const int *>(px), pixelOffsets, 2);
    const __m256i gb = _mm256_i32gather_epi32(reinterpret_cast<const int *>(px + 1), pixelOffsets, 2);
    r = _mm256_and_si256(rg, _mm256_set1_epi32(0xFFFF));
    g = _mm256_srli_epi32(rg, 16);
    b = _mm256_srli_epi32(gb, 16);
}

[[gnu::target("avx2")]] int aberrationLaneSumsAvx2(const MP_AberrationRun &run, int y, int firstDy, int lastDy,
                                                   size_t rowStart, int lanes, float *differenceSum, float *weightSum)
{
    const MP_SuperquadricWalk &around = run.around;
    const uint16_t *plane = around.luminance;
    const uint16_t *source = run.source;
    const size_t width = size_t(around.width);
    int done = 0;
    for (; done + 8 <= lanes; done += 8) {
        const size_t centre = rowStart + size_t(done);
        const __m256i centreLum =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + centre)));
        __m256i centreR, centreG, centreB;
        aberrationChannelsAvx2(source + 3 * centre, centreR, centreG, centreB);
        __m256 sumD = _mm256_setzero_ps(), sumW = _mm256_setzero_ps();
        for (int dy = firstDy; dy <= lastDy; ++dy) {
            const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
            const float *spatial = around.spatial + dy * around.spatialStride;
            const uint16_t *lumRow = plane + size_t(y + dy) * width + (centre - size_t(y) * width);
            const uint16_t *pxRow = source + 3 * (size_t(y + dy) * width + (centre - size_t(y) * width));
            for (int dx = -half; dx <= half; ++dx) {
                const __m256i lum =
                    _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lumRow + dx)));
                const __m256 rangeWeight =
                    _mm256_i32gather_ps(run.differenceWeight, _mm256_abs_epi32(_mm256_sub_epi32(lum, centreLum)), 4);
                const __m256 w = _mm256_mul_ps(_mm256_set1_ps(spatial[dx]), rangeWeight);
                __m256i r, g, b;
                aberrationChannelsAvx2(pxRow + 3 * dx, r, g, b);
                const __m256i difference =
                    _mm256_add_epi32(_mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(centreR, r)),
                                                      _mm256_abs_epi32(_mm256_sub_epi32(centreG, g))),
                                     _mm256_abs_epi32(_mm256_sub_epi32(centreB, b)));
                sumD = _mm256_add_ps(sumD, _mm256_mul_ps(w, _mm256_cvtepi32_ps(difference)));
                sumW = _mm256_add_ps(sumW, w);
            }
        }
        _mm256_storeu_ps(differenceSum + done, sumD);
        _mm256_storeu_ps(weightSum + done, sumW);
    }
    return done;
}
#endif

// The shares s of pixels x0 .. x0 + count - 1 of row y (count at most kAberrationChunk).
// Pixels whose neighbourhood stays inside the picture's columns are summed side by side,
// one lane per pixel: each lane adds its neighbours in the walk's order (rows, then
// columns, ascending), so it computes the walk's very sums. The others take the walk.
inline void aberrationShares(const MP_AberrationRun &run, int y, int x0, int count, float *shares)
{
    const MP_SuperquadricWalk &around = run.around;
    const uint16_t *plane = around.luminance;
    const size_t width = size_t(around.width);
    const MP_Table16<float> &weightOf = MP_AsTable16(run.differenceWeight);
    const uint16_t *source = run.source;
    const float power = run.power;
    const auto walkShare = [&](int x) {
        const size_t at = size_t(y) * width + size_t(x);
        const int l0 = plane[at];
        const int r0 = source[3 * at], g0 = source[3 * at + 1], b0 = source[3 * at + 2];
        float differenceSum = 0.0f, weightSum = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[std::abs(neighbour - l0)];
            const uint16_t *n = source + 3 * pixel;
            const int difference = std::abs(r0 - int(n[0])) + std::abs(g0 - int(n[1])) + std::abs(b0 - int(n[2]));
            differenceSum += w * float(difference);
            weightSum += w;
        };
        around.walk(x, y, visit);
        return aberrationShare(differenceSum, weightSum, power);
    };

    const int innerFirst = std::clamp(run.widestHalf, x0, x0 + count);
    const int innerEnd = std::clamp(around.width - run.widestHalf, innerFirst, x0 + count);
    for (int x = x0; x < innerFirst; ++x)
        shares[x - x0] = walkShare(x);
    for (int x = innerEnd; x < x0 + count; ++x)
        shares[x - x0] = walkShare(x);
    const int lanes = innerEnd - innerFirst;
    if (lanes <= 0)
        return;

    alignas(64) int centreLum[kAberrationChunk], centre[3][kAberrationChunk];
    alignas(64) float differenceSum[kAberrationChunk], weightSum[kAberrationChunk];
    const size_t rowStart = size_t(y) * width + size_t(innerFirst);
    for (int i = 0; i < lanes; ++i) {
        centreLum[i] = plane[rowStart + size_t(i)];
        for (int c = 0; c < 3; ++c)
            centre[c][i] = source[3 * (rowStart + size_t(i)) + size_t(c)];
        differenceSum[i] = 0.0f;
        weightSum[i] = 0.0f;
    }
    int firstDy, lastDy;
    around.rowsAround(y, firstDy, lastDy);
    int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2)
        done = aberrationLaneSumsAvx2(run, y, firstDy, lastDy, rowStart, lanes, differenceSum, weightSum);
#endif
    for (int dy = firstDy; dy <= lastDy && done < lanes; ++dy) {
        const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
        const float *spatial = around.spatial + dy * around.spatialStride;
        const size_t neighbourRow = size_t(y + dy) * width + size_t(innerFirst);
        for (int dx = -half; dx <= half; ++dx) {
            const float spatialWeight = spatial[dx];
            const uint16_t *lum = plane + neighbourRow + dx;
            const uint16_t *px = source + 3 * (neighbourRow + dx);
            for (int i = done; i < lanes; ++i) {
                const float w = spatialWeight * weightOf[std::abs(int(lum[i]) - centreLum[i])];
                const int difference = std::abs(centre[0][i] - int(px[3 * i])) +
                                       std::abs(centre[1][i] - int(px[3 * i + 1])) +
                                       std::abs(centre[2][i] - int(px[3 * i + 2]));
                differenceSum[i] += w * float(difference);
                weightSum[i] += w;
            }
        }
    }
    for (int i = 0; i < lanes; ++i)
        shares[innerFirst - x0 + i] = aberrationShare(differenceSum[i], weightSum[i], power);
}

} // namespace

int32_t MP_calcPixelChromaticAberration(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer differenceTable = MP_GetWorkBuffer<float>(size_t(MP_TONE_TABLE_SIZE));
    if (!luminance || !result || !differenceTable)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kAberrationLayerRow,
                           kAberrationGeometryRow);
    const int reach =
        std::max(1, MP_SliderReach(params, kAberrationRadiusRow, kAberrationFullReach, kAberrationMaxReach));
    const float power = MP_Clamp01(params->p[kAberrationPowerRow][0]) * 20.0f;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // exp(-d^2 / r^2): twice the usual index per squared distance (65535 / (2 r^2)), so
    // that the weight falls to e^-1 at distance r and stays there beyond it.
    MP_SpatialWeights spatial;
    if (!MP_FillSpatialWeights(reach, params->lx_max, 65535.0f / (float(reach) * float(reach)), spatial))
        return MP_OUTOFMEMORY;
    uint16_t *plane = luminance.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, plane, params, MP_BandsPerThread * MP_UI_GetThreadCount());
    float *differenceWeight = differenceTable.as<float>();
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int d = first; d < end; ++d)
            differenceWeight[d] = 1.0f / (float(d) * MP_INV_65535 + 0.05f);
    });

    MP_AberrationRun run;
    run.around = MP_WalkWithWeights(spatial, plane, width, height, reach, 1, params);
    run.source = source;
    run.differenceWeight = differenceWeight;
    run.power = power;
    // Columns farther than the widest kernel row from both sides never cut or wrap.
    for (int dy = -reach; dy <= reach; ++dy)
        run.widestHalf = std::max(run.widestHalf, std::clamp(int(run.around.halfWidths[dy]), 0, spatial.columnReach));

    if (frame.mixNeeded()) {
        frame.runMixedBlocks(
            [&run, plane, width](int x0, int y, const float(&in)[3][MP_MixChunk::kSize],
                                 float(&out)[3][MP_MixChunk::kSize], int count) {
                alignas(64) float shares[MP_MixChunk::kSize];
                aberrationShares(run, y, x0, count, shares);
                const uint16_t *lum = plane + size_t(y) * size_t(width) + size_t(x0);
                for (int i = 0; i < count; ++i) {
                    const float s = shares[i];
                    const float l = float(lum[i]) * MP_INV_65535 * s;
                    for (int c = 0; c < 3; ++c)
                        out[c][i] = in[c][i] * (1.0f - s) + l;
                }
            },
            1);
    } else {
        uint16_t *built = result.as<uint16_t>();
        frame.runRows(
            [&run, plane, width, built](int firstRow, int endRow) {
                alignas(64) float shares[kAberrationChunk];
                for (int y = firstRow; y < endRow; ++y)
                    for (int x0 = 0; x0 < width; x0 += kAberrationChunk) {
                        const int count = std::min(kAberrationChunk, width - x0);
                        const size_t first = size_t(y) * size_t(width) + size_t(x0);
                        aberrationShares(run, y, x0, count, shares);
                        // A mean of two 16-bit values: no clamp needed.
                        for (int i = 0; i < count; ++i) {
                            const float s = shares[i];
                            const float lum = float(plane[first + i]) * s;
                            const uint16_t *px = run.source + 3 * (first + i);
                            uint16_t *out = built + 3 * (first + i);
                            for (int c = 0; c < 3; ++c)
                                out[c] = uint16_t(int(float(px[c]) * (1.0f - s) + lum));
                        }
                    }
            },
            1);
    }
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}
