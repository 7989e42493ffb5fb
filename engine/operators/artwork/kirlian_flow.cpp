#include "operators/artwork/kirlian_flow.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/artwork/glow_gradient.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kKirlianFlowLengthRow = 1, kKirlianFlowCohesionRow = 2, kKirlianFlowLayerRow = 3,
              kKirlianFlowGeometryRow = 4;
// The constant upward pull of the fluid variant, in pixels per step and step.
constexpr float kKirlianFlowLift = -0.15f;
// Lines traced at once by one task: plainly, and in the vector lanes of the wide form.
constexpr int kKirlianFlowLanes = 8;
constexpr int kKirlianFlowWideLanes = 16;
// Share of the progress window the gradient map takes.
constexpr float kKirlianFlowMapShare = 0.3f;

// Everything the flow lines of one call read, and the means they write. Pixel (x, y) of
// the traced pictures and of the means sits at x sx + y sy: (1, width) in image layout,
// (height, 1) on transposed copies.
struct KirlianFlowTrace {
    int width = 0, height = 0;
    size_t sx = 1, sy = 1;
    const uint16_t *source = nullptr;
    const uint16_t *map = nullptr; // rescaled: (channel - 32767) / 32767 is the pull per step
    float *mean = nullptr;         // three floats per pixel, 0..65535
    const MP_Params *params = nullptr;
    bool geometry = false;
    int length = 1;

    // The steps of one line that its start pixel's geometry opacity allows.
    int countOf(int x, int y) const
    {
        if (!geometry)
            return length;
        const float g = MP_calcGeometryMethodOpacity(x, y, width, height, kKirlianFlowGeometryRow, params);
        // A line is never longer than its full length, whatever the set's opacity says.
        return g > 0.0f ? std::max(1, int(float(length) * std::min(g, 1.0f))) : 1;
    }

    // The lines of up to kKirlianFlowLanes start pixels at once: each step of a line waits
    // for the map value its position points at, and the lines do not wait for each
    // other, so the processor overlaps them.
    void traceLanes(const int *xs, const int *ys, int n) const
    {
        float px[kKirlianFlowLanes], py[kKirlianFlowLanes], vx[kKirlianFlowLanes], vy[kKirlianFlowLanes];
        uint64_t sum[kKirlianFlowLanes][3];
        int steps[kKirlianFlowLanes], count[kKirlianFlowLanes];
        bool alive[kKirlianFlowLanes];
        int most = 0;
        for (int l = 0; l < n; ++l) {
            count[l] = countOf(xs[l], ys[l]);
            most = std::max(most, count[l]);
            px[l] = float(xs[l]) + 0.5f;
            py[l] = float(ys[l]) + 0.5f;
            vx[l] = vy[l] = 0.0f;
            sum[l][0] = sum[l][1] = sum[l][2] = 0;
            steps[l] = 0;
            alive[l] = true;
        }
        const float fw = float(width), fh = float(height);
        for (int k = 0; k < most; ++k) {
            bool any = false;
            for (int l = 0; l < n; ++l) {
                if (!alive[l])
                    continue;
                // Written so that a position that is no number ends the line as well.
                if (k >= count[l] || !(px[l] >= 0.0f && px[l] < fw && py[l] >= 0.0f && py[l] < fh)) {
                    alive[l] = false;
                    continue;
                }
                // The float test above can pass for a value a hair below the side that
                // rounds to it; the integer test keeps the read inside in any case.
                const int ix = int(px[l]), iy = int(py[l]);
                if (ix >= width || iy >= height) {
                    alive[l] = false;
                    continue;
                }
                any = true;
                const size_t at = (size_t(ix) * sx + size_t(iy) * sy) * 3;
                const uint16_t *s = source + at;
                sum[l][0] += s[0];
                sum[l][1] += s[1];
                sum[l][2] += s[2];
                ++steps[l];
                const uint16_t *m = map + at;
                vx[l] += (float(m[0]) - 32767.0f) * (1.0f / 32767.0f);
                vy[l] += (float(m[2]) - 32767.0f) * (1.0f / 32767.0f);
                px[l] += vx[l];
                py[l] += vy[l];
            }
            if (!any)
                break;
        }
        for (int l = 0; l < n; ++l)
            storeMean(xs[l], ys[l], sum[l], steps[l]);
    }

    // The mean of one finished line.
    void storeMean(int x, int y, const uint64_t *sum, int steps) const
    {
        float *out = mean + (size_t(x) * sx + size_t(y) * sy) * 3;
        // In double, so that a line over one colour gives that colour exactly.
        const double d = double(std::max(1, steps));
        for (int c = 0; c < 3; ++c)
            out[c] = float(double(sum[c]) / d);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    QM_AVX512_INTRINSICS_BEGIN
    // The lines of up to 32 start pixels in two groups of sixteen vector lanes, each lane
    // doing a plain step's single-precision operations in their order. Each step waits for
    // the map value its position points at: two groups keep twice the lines in flight.
    // A pixel's three samples (and the map's) come with one 64-bit gather (its channels
    // and the next pixel's first); the last pixel of the picture has no next one, so its
    // lanes take its values from a register instead of reading past the end.
    struct WideGroup {
        __m512 px, py, vx, vy;
        __m512i count, steps, sum0l, sum1l, sum2l, sum0h, sum1h, sum2h;
        __mmask16 alive;
    };

    struct WideConstants {
        __m512i lastSource, lastMap, lastIndex, columns, rows, strideX, strideY, low, one;
        __m512 fw, fh, zero, centre, unit;
        const long long *sourceWords, *mapWords;
    };

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
    startWide(WideGroup &g, const int *xs, const int *ys, int n) const
    {
        alignas(64) int counts[kKirlianFlowWideLanes] = {};
        alignas(64) float startX[kKirlianFlowWideLanes] = {}, startY[kKirlianFlowWideLanes] = {};
        for (int l = 0; l < n; ++l) {
            counts[l] = countOf(xs[l], ys[l]);
            startX[l] = float(xs[l]) + 0.5f;
            startY[l] = float(ys[l]) + 0.5f;
        }
        g.px = _mm512_load_ps(startX);
        g.py = _mm512_load_ps(startY);
        g.vx = g.vy = _mm512_setzero_ps();
        g.count = _mm512_load_si512(counts);
        g.steps = g.sum0l = g.sum1l = g.sum2l = g.sum0h = g.sum1h = g.sum2h = _mm512_setzero_si512();
        g.alive = __mmask16((1u << n) - 1u);
    }

    // One step of a group's live lanes; false once none is left.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline bool
    stepWide(WideGroup &g, int k, const WideConstants &c) const
    {
        if (g.alive == 0)
            return false;
        // Ordered comparisons: a position that is no number ends the line as well.
        __mmask16 alive = g.alive & _mm512_cmpgt_epi32_mask(g.count, _mm512_set1_epi32(k));
        alive &= _mm512_cmp_ps_mask(g.px, c.zero, _CMP_GE_OQ) & _mm512_cmp_ps_mask(g.px, c.fw, _CMP_LT_OQ) &
                 _mm512_cmp_ps_mask(g.py, c.zero, _CMP_GE_OQ) & _mm512_cmp_ps_mask(g.py, c.fh, _CMP_LT_OQ);
        const __m512i ix = _mm512_maskz_cvttps_epi32(alive, g.px), iy = _mm512_maskz_cvttps_epi32(alive, g.py);
        alive &= _mm512_cmplt_epi32_mask(ix, c.columns) & _mm512_cmplt_epi32_mask(iy, c.rows);
        g.alive = alive;
        if (alive == 0)
            return false;
        // The masked forms with every lane set: the plain ones start from a register this
        // compiler takes for unset.
        const __mmask8 all8 = 0xff;
        const __m512i pixel = _mm512_add_epi32(_mm512_mullo_epi32(ix, c.strideX), _mm512_mullo_epi32(iy, c.strideY));
        const __m512i at = _mm512_add_epi32(_mm512_add_epi32(pixel, pixel), pixel);
        const __mmask16 inside = alive & _mm512_cmpneq_epi32_mask(at, c.lastIndex);
        const __m256i atLow = _mm512_maskz_extracti64x4_epi64(all8, at, 0);
        const __m256i atHigh = _mm512_maskz_extracti64x4_epi64(all8, at, 1);
        const __mmask8 aliveLow = __mmask8(alive), aliveHigh = __mmask8(alive >> 8);
        const __mmask8 insideLow = __mmask8(inside), insideHigh = __mmask8(inside >> 8);
        // Lanes that ended take nothing; lanes on the last pixel take it from the register.
        const __m512i s0 = _mm512_mask_i32gather_epi64(_mm512_maskz_mov_epi64(aliveLow, c.lastSource), insideLow, atLow,
                                                       c.sourceWords, 2);
        const __m512i s1 = _mm512_mask_i32gather_epi64(_mm512_maskz_mov_epi64(aliveHigh, c.lastSource), insideHigh,
                                                       atHigh, c.sourceWords, 2);
        const __m512i m0 = _mm512_mask_i32gather_epi64(c.lastMap, insideLow, atLow, c.mapWords, 2);
        const __m512i m1 = _mm512_mask_i32gather_epi64(c.lastMap, insideHigh, atHigh, c.mapWords, 2);
        g.sum0l = _mm512_add_epi64(g.sum0l, _mm512_and_si512(s0, c.low));
        g.sum1l = _mm512_add_epi64(g.sum1l, _mm512_and_si512(_mm512_maskz_srli_epi64(all8, s0, 16), c.low));
        g.sum2l = _mm512_add_epi64(g.sum2l, _mm512_and_si512(_mm512_maskz_srli_epi64(all8, s0, 32), c.low));
        g.sum0h = _mm512_add_epi64(g.sum0h, _mm512_and_si512(s1, c.low));
        g.sum1h = _mm512_add_epi64(g.sum1h, _mm512_and_si512(_mm512_maskz_srli_epi64(all8, s1, 16), c.low));
        g.sum2h = _mm512_add_epi64(g.sum2h, _mm512_and_si512(_mm512_maskz_srli_epi64(all8, s1, 32), c.low));
        g.steps = _mm512_mask_add_epi32(g.steps, alive, g.steps, c.one);
        // The map's first and third channels of all sixteen lanes, exactly as floats.
        const __m512 mapX = _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtepi64_ps(_mm512_and_si512(m0, c.low))),
                                               _mm512_cvtepi64_ps(_mm512_and_si512(m1, c.low)), 1);
        const __m512 mapY = _mm512_insertf32x8(
            _mm512_castps256_ps512(_mm512_cvtepi64_ps(_mm512_and_si512(_mm512_maskz_srli_epi64(all8, m0, 32), c.low))),
            _mm512_cvtepi64_ps(_mm512_and_si512(_mm512_maskz_srli_epi64(all8, m1, 32), c.low)), 1);
        g.vx = _mm512_mask_add_ps(g.vx, alive, g.vx, _mm512_mul_ps(_mm512_sub_ps(mapX, c.centre), c.unit));
        g.vy = _mm512_mask_add_ps(g.vy, alive, g.vy, _mm512_mul_ps(_mm512_sub_ps(mapY, c.centre), c.unit));
        g.px = _mm512_mask_add_ps(g.px, alive, g.px, g.vx);
        g.py = _mm512_mask_add_ps(g.py, alive, g.py, g.vy);
        return true;
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
    storeWide(const WideGroup &g, const int *xs, const int *ys, int n) const
    {
        alignas(64) uint64_t sums[3][kKirlianFlowWideLanes];
        alignas(64) int taken[kKirlianFlowWideLanes];
        _mm512_store_si512(sums[0], g.sum0l);
        _mm512_store_si512(sums[0] + 8, g.sum0h);
        _mm512_store_si512(sums[1], g.sum1l);
        _mm512_store_si512(sums[1] + 8, g.sum1h);
        _mm512_store_si512(sums[2], g.sum2l);
        _mm512_store_si512(sums[2] + 8, g.sum2h);
        _mm512_store_si512(taken, g.steps);
        for (int l = 0; l < n; ++l) {
            const uint64_t sum[3] = {sums[0][l], sums[1][l], sums[2][l]};
            storeMean(xs[l], ys[l], sum, taken[l]);
        }
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void traceWide(const int *xs, const int *ys, int n) const
    {
        const int lastAt = int(((size_t(width) - 1) * sx + (size_t(height) - 1) * sy) * 3);
        const auto packed = [lastAt](const uint16_t *picture) {
            const uint16_t *p = picture + lastAt;
            return int64_t(uint64_t(p[0]) | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 32);
        };
        WideConstants c;
        c.lastSource = _mm512_set1_epi64(packed(source));
        c.lastMap = _mm512_set1_epi64(packed(map));
        c.lastIndex = _mm512_set1_epi32(lastAt);
        c.columns = _mm512_set1_epi32(width);
        c.rows = _mm512_set1_epi32(height);
        c.strideX = _mm512_set1_epi32(int(sx));
        c.strideY = _mm512_set1_epi32(int(sy));
        c.low = _mm512_set1_epi64(0xffff);
        c.one = _mm512_set1_epi32(1);
        c.fw = _mm512_set1_ps(float(width));
        c.fh = _mm512_set1_ps(float(height));
        c.zero = _mm512_setzero_ps();
        c.centre = _mm512_set1_ps(32767.0f);
        c.unit = _mm512_set1_ps(1.0f / 32767.0f);
        c.sourceWords = reinterpret_cast<const long long *>(source);
        c.mapWords = reinterpret_cast<const long long *>(map);
        const int first = std::min(n, kKirlianFlowWideLanes), second = n - first;
        WideGroup a, b;
        startWide(a, xs, ys, first);
        startWide(b, xs + first, ys + first, second);
        for (int k = 0;; ++k) {
            const bool left = stepWide(a, k, c);
            if (!(stepWide(b, k, c) || left))
                break;
        }
        storeWide(a, xs, ys, first);
        storeWide(b, xs + first, ys + first, second);
    }
    QM_AVX512_INTRINSICS_END
#endif

    // The start pixels first, first + step ... below end of image row (rows: true) or
    // column `outer`.
    void traceShare(bool rows, int outer, int first, int step, int end) const
    {
#if defined(__x86_64__) && defined(__GNUC__)
        const bool wide = mp_simd::avx512();
#else
        const bool wide = false;
#endif
        const int lanes = wide ? 2 * kKirlianFlowWideLanes : kKirlianFlowLanes;
        int xs[2 * kKirlianFlowWideLanes], ys[2 * kKirlianFlowWideLanes];
        const auto trace = [&](int n) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (wide) {
                traceWide(xs, ys, n);
                return;
            }
#endif
            traceLanes(xs, ys, n);
        };
        int n = 0;
        for (int i = first; i < end; i += step) {
            xs[n] = rows ? i : outer;
            ys[n] = rows ? outer : i;
            if (++n == lanes) {
                trace(n);
                n = 0;
            }
        }
        if (n > 0)
            trace(n);
    }
};

float kirlianFlowSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// L = max(1, trunc(sqrt(S) p 100)), S held to 0..1 (1 when it is no number).
int kirlianFlowLength(const MP_Params *params)
{
    const float psf = params->previewscalingfactor;
    const float scale = std::isfinite(psf) ? std::clamp(psf, 0.0f, 1.0f) : 1.0f;
    return std::max(1, int(std::sqrt(scale) * kirlianFlowSlider(params, kKirlianFlowLengthRow) * 100.0f));
}

// The passes of flow lines: `outer` picture lines split into passes (a wait, an abort
// check and a progress report after each), every pass's lines of `inner` positions dealt
// to n tasks so that task l takes positions l, l + n, l + 2n ... of each line.
// share(o, first, step, end) traces those start pixels of line o. False when the run was
// aborted.
template <class ShareFn> bool kirlianFlowPasses(int outer, int inner, int passes, ShareFn &&share)
{
    const int bands = std::max(1, MP_BandsPerThread * std::max(1, MP_UI_GetThreadCount()));
    int start = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        const int end = int(std::min<int64_t>(outer, int64_t(pass) * outer / passes));
        if (end > start) {
            const int used = std::min(bands, inner);
            MP_RunBandPass(used, used, [&](int firstBand, int endBand) {
                for (int band = firstBand; band < endBand; ++band)
                    for (int o = start; o < end; ++o)
                        share(o, band, used, inner);
            });
            start = end;
        }
        if (MP_UI_GetAbort() != 0)
            return false;
        MP_ReportOperatorProgress(kKirlianFlowMapShare + (1.0f - kKirlianFlowMapShare) * float(end) / float(outer));
    }
    return true;
}

// The map of the source, rescaled by (fx c, c, oy), in the window's first share.
int32_t kirlianFlowMap(int width, int height, const uint16_t *source, uint16_t *map, MP_Params *params, float fx,
                       float oy, const MP_ProgressWindow &whole)
{
    MP_SetProgressWindow({whole.stepId, whole.offset, whole.scale * kKirlianFlowMapShare});
    const int32_t built = MP_MT_GlowGradientMap(width, height, source, map, params);
    MP_SetProgressWindow(whole);
    if (built != MP_SUCCESS)
        return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_OUTOFMEMORY;
    const float c = (kirlianFlowSlider(params, kKirlianFlowCohesionRow) - 0.5f) * 2.0f;
    MP_MT_GlowRescaleDirections(width, height, map, fx * c, c, oy);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelSoftKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_ProgressWindowScope progress;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer mapBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!mapBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *map = mapBuffer.as<uint16_t>();
    const MP_OperatorFrame frame(width, height, source, destination, params, kKirlianFlowLayerRow,
                                 kKirlianFlowGeometryRow);
    code = kirlianFlowMap(width, height, source, map, params, 1.0f, 0.0f, progress.saved());
    if (code != MP_SUCCESS)
        return code;
    const MP_WorkBuffer meanBuffer = MP_GetWorkBuffer<float>(pixels * 3);
    if (!meanBuffer)
        return MP_OUTOFMEMORY;

    KirlianFlowTrace flow;
    flow.width = width;
    flow.height = height;
    flow.sx = 1;
    flow.sy = size_t(width);
    flow.source = source;
    flow.map = map;
    flow.mean = meanBuffer.as<float>();
    flow.params = params;
    flow.geometry = params->geometry_needed != 0;
    flow.length = kirlianFlowLength(params);
    const int threads = std::max(1, MP_UI_GetThreadCount());
    if (!kirlianFlowPasses(height, width, std::max(1, height / (8 * threads)),
                           [&](int y, int first, int step, int end) { flow.traceShare(true, y, first, step, end); }))
        return MP_ABORTED;

    // Mode and opacity only: the geometry acted through the lines' lengths.
    const float *mean = flow.mean;
    MP_RunEffectMixedWithoutGeometry(frame, source, destination,
                                     [&](MP_MixChunk &chunk, int x0, int y, int count, const uint16_t *s) {
                                         const float *v = mean + (size_t(y) * size_t(width) + size_t(x0)) * 3;
                                         for (int i = 0; i < count; ++i)
                                             for (int c = 0; c < 3; ++c) {
                                                 chunk.original[c][i] = float(s[3 * i + c]) * MP_INV_65535;
                                                 chunk.processed[c][i] = v[3 * i + c] * MP_INV_65535;
                                             }
                                     });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelFluidKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_ProgressWindowScope progress;
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer mapBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!mapBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *map = mapBuffer.as<uint16_t>();
    const MP_OperatorFrame frame(width, height, source, destination, params, kKirlianFlowLayerRow,
                                 kKirlianFlowGeometryRow);
    code = kirlianFlowMap(width, height, source, map, params, 2.0f, kKirlianFlowLift, progress.saved());
    if (code != MP_SUCCESS)
        return code;

    // Transposed copies of the source and the map; without the memory for them the lines
    // are traced on the pictures as they lie (the same means, only slower).
    MP_WorkBuffer turnedSource = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_WorkBuffer turnedMap = turnedSource ? MP_GetWorkBuffer<uint16_t>(pixels * 3) : MP_WorkBuffer();
    const bool turned = bool(turnedMap);
    if (turned) {
        const int bands = MP_BandsPerThread * MP_UI_GetThreadCount();
        for (const auto &[from, to] : {std::pair<const uint16_t *, uint16_t *>{source, turnedSource.as<uint16_t>()},
                                       std::pair<const uint16_t *, uint16_t *>{map, turnedMap.as<uint16_t>()}}) {
            MP_GlowJob job;
            job.width = width;
            job.height = height;
            job.source = from;
            job.destination = to;
            TaskFuncParams head{};
            head.job = &job;
            MP_MT_RunRowBands(MP_calcPixelFluidKirlianTaskTranspose, &head, height, bands);
        }
        mapBuffer = MP_WorkBuffer();
        map = turnedMap.as<uint16_t>();
    } else {
        turnedSource = MP_WorkBuffer();
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    const MP_WorkBuffer meanBuffer = MP_GetWorkBuffer<float>(pixels * 3);
    if (!meanBuffer)
        return MP_OUTOFMEMORY;

    KirlianFlowTrace flow;
    flow.width = width;
    flow.height = height;
    flow.sx = turned ? size_t(height) : 1;
    flow.sy = turned ? 1 : size_t(width);
    flow.source = turned ? turnedSource.as<uint16_t>() : source;
    flow.map = map;
    flow.mean = meanBuffer.as<float>();
    flow.params = params;
    flow.geometry = params->geometry_needed != 0;
    flow.length = kirlianFlowLength(params);
    const int threads = std::max(1, MP_UI_GetThreadCount());
    if (!kirlianFlowPasses(width, height, std::max(1, width / (32 * threads)),
                           [&](int x, int first, int step, int end) { flow.traceShare(false, x, first, step, end); }))
        return MP_ABORTED;
    turnedSource = MP_WorkBuffer();
    turnedMap = MP_WorkBuffer();
    mapBuffer = MP_WorkBuffer();

    const float *mean = flow.mean;
    const size_t sx = flow.sx, sy = flow.sy;
    MP_RunEffectMixed(
        frame, source, destination,
        [&](int x, int y, const uint16_t *) {
            const float *v = mean + (size_t(x) * sx + size_t(y) * sy) * 3;
            return MP_Color{v[0] * MP_INV_65535, v[1] * MP_INV_65535, v[2] * MP_INV_65535};
        },
        0);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
