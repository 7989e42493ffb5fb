#include "operators/artwork/fire.h"

#include "core/blend_modes.h"
#include "core/blur.h"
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
#include "operators/artwork/glow_lanes.h"
#include "operators/artwork/glow_strips.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kFireLayerRow = 8, kFireGeometryRow = 9, kFireColourRow = 7;
// The glow sums in fixed point: 2^32 units per 1.0. Integer additions give the same sum in
// any order, so the tasks that add into one pixel at once need no fixed order.
constexpr double kFireFixedUnit = 4294967296.0;
// Images at least this wide or high keep the unscaled gradient channels.
constexpr int kFireRescaleLimit = 32767;

float fireSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// The flames' sums: a pixel's three in four slots of the task's strip.
constexpr int kFireStride = 4;
using FireStrip = MP_GlowStrip<3, kFireStride>;

// What every flame of one call shares.
struct FireFlames {
    int width = 0, height = 0;
    const uint16_t *source = nullptr; // image layout
    const uint16_t *map = nullptr;    // the gradient map, transposed: pixel (x, y) at x x height + y
    // The map's steering samples (MP_GlowSteeringMap), laid out like it; null where the
    // vector lanes do not run.
    const uint32_t *steering = nullptr;
    const MP_Params *params = nullptr;
    bool geometry = false;
    float startIntensity = 0.0f, decay = 0.0f, wind = 0.0f;
    float stepScale = 0.0f; // speed change per gradient level above 32767
    float spread = 0.0f;    // (w h)^(1/4) x w
    int maxSteps = 0;
    float flame[3] = {};

    // One flame in flight.
    struct Lane {
        float x, y, vx, vy, intensity;
        float c[3], dc[3];
        int remaining;
    };

    // Starts the flame of pixel (x, y) in `lane`; false when the pixel starts none.
    bool ignite(int x, int y, Lane &lane) const
    {
        const uint16_t *start = map + (size_t(x) * size_t(height) + size_t(y)) * 3;
        const float ct = float(start[1]) * MP_INV_65535 - 0.5f;
        const float gm = geometry ? MP_calcGeometryMethodOpacity(x, y, width, height, kFireGeometryRow, params) : 1.0f;
        float o = (2.0f * std::fabs(ct) - 0.005f) * spread * gm;
        if (!(o >= 1.0f) || maxSteps < 1)
            return false;
        o = std::min(o, float(maxSteps));
        const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(x)) * 3;
        for (int k = 0; k < 3; ++k) {
            lane.c[k] = float(px[k]) * MP_INV_65535;
            lane.dc[k] = (flame[k] - lane.c[k]) / o;
        }
        lane.remaining = int(o);
        lane.intensity = startIntensity;
        lane.x = float(x);
        lane.y = float(y);
        lane.vx = float(start[0]) * MP_INV_65535 - 0.5f + wind;
        lane.vy = -0.8f;
        return true;
    }

    // One step of a flame; false when it has ended. Its sums go to the task's own strip
    // (plain additions) and, where the flame leaves the strip, into the glow (atomic
    // additions, held back in the worker's spill).
    bool advance(Lane &lane, const FireStrip &target) const
    {
        if (lane.remaining <= 0 ||
            !(lane.x >= 0.0f && lane.x < float(width) && lane.y >= 0.0f && lane.y < float(height)))
            return false;
        --lane.remaining;
        const size_t height64 = size_t(height);
        const int column = int(lane.x), row = int(lane.y);
        const size_t at = size_t(column) * height64 + size_t(row);
        // c i x 2^32 is exact in single precision: a power of two only moves the exponent.
        int64_t add[3];
        for (int k = 0; k < 3; ++k)
            add[k] = int64_t(lane.c[k] * lane.intensity * float(kFireFixedUnit));
        if (target.holds(column)) {
            int64_t *sum = target.slot(column, row);
            sum[0] += add[0];
            sum[1] += add[1];
            sum[2] += add[2];
        } else {
            for (int k = 0; k < 3; ++k)
                if (add[k] != 0)
                    target.spill->add(at * 3 + size_t(k), add[k]);
        }
        lane.intensity *= decay;
        const uint16_t *m = map + at * 3;
        lane.vx += (float(m[0]) - 32767.0f) * stepScale;
        lane.vy += (float(m[2]) - 32767.0f) * stepScale;
        lane.x += lane.vx;
        lane.y += lane.vy;
        for (int k = 0; k < 3; ++k)
            lane.c[k] += lane.dc[k];
        return true;
    }

    // The flames of column x, several in flight at once: each step waits for the map
    // value its position points at, and the steps of different flames do not wait for
    // each other, so the processor overlaps them.
    void traceColumn(int x, const FireStrip &target) const
    {
        // A copy the compiler can keep in registers.
        const FireStrip strip = target;
        constexpr int kLanes = 8;
        Lane lanes[kLanes];
        int active = 0, next = 0;
        const auto refill = [&](Lane &lane) {
            while (next < height)
                if (ignite(x, next++, lane))
                    return true;
            return false;
        };
        while (active < kLanes && refill(lanes[active]))
            ++active;
        while (active > 0)
            for (int l = 0; l < active;) {
                if (advance(lanes[l], strip) || refill(lanes[l]))
                    ++l;
                else
                    lanes[l] = lanes[--active];
            }
    }

    // The flames of columns first .. end - 1.
    void traceColumns(int first, int end, const FireStrip &target) const
    {
#if defined(__x86_64__) && defined(__GNUC__)
        // The vector lanes index the map and the strip with 32-bit offsets.
        if (steering && mp_glow_lanes::offsetsFit(width, height, target.span)) {
            traceColumnsWide(first, end, target);
            return;
        }
#endif
        for (int x = first; x < end; ++x)
            traceColumn(x, target);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    QM_AVX512_INTRINSICS_BEGIN
    // Sixteen flames to a group of vector lanes, each lane doing a lone flame's
    // single-precision operations in their order. A step of a group waits for the map
    // values its positions point at; two groups keep twice the flames in flight. The map
    // values come by gathers, the sums go lane by lane (plain or atomic as in advance).
    // A lane whose flame ends takes the next flame of the block at once, so that the
    // lanes stay full until the block's last flames.
    static constexpr int kWideLanes = mp_glow_lanes::kLanes;

    struct WideGroup {
        __m512 x, y, vx, vy, intensity, c0, c1, c2, dc0, dc1, dc2;
        __m512i remaining;
        __mmask16 alive;
    };

    // Starts the next flames of the block in `lanes` of the group (their flames ended);
    // a lane left without one is no longer alive.
    // A start reads the map and the picture at a pixel no flame has reached yet (the
    // picture a row apart for each start): asking for them this many starts ahead keeps
    // the lanes from waiting at every start.
    static constexpr int kStartAhead = 16;
    void prefetchStart(int x, int y) const
    {
        if (y < height) {
            __builtin_prefetch(map + (size_t(x) * size_t(height) + size_t(y)) * 3);
            __builtin_prefetch(source + (size_t(y) * size_t(width) + size_t(x)) * 3);
        }
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void refillWide(WideGroup &g, __mmask16 lanes,
                                                                               mp_glow_lanes::Cursor &cursor) const
    {
        __m512 *const state[11] = {&g.x, &g.y, &g.vx, &g.vy, &g.intensity, &g.c0, &g.c1, &g.c2, &g.dc0, &g.dc1, &g.dc2};
        mp_glow_lanes::refill(state, g.remaining, g.alive, lanes, [&](float *v, int32_t &remaining) {
            Lane lane;
            if (!cursor.next(height, 1, [&](int x, int y) {
                    prefetchStart(x, y + kStartAhead);
                    return ignite(x, y, lane);
                }))
                return false;
            const float values[11] = {lane.x,    lane.y,    lane.vx,    lane.vy,    lane.intensity, lane.c[0],
                                      lane.c[1], lane.c[2], lane.dc[0], lane.dc[1], lane.dc[2]};
            std::copy(std::begin(values), std::end(values), v);
            remaining = lane.remaining;
            return true;
        });
    }

    // One step of the group's flames; false when none is left.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline bool
    stepWide(WideGroup &g, mp_glow_lanes::Cursor &cursor, const FireStrip &target) const
    {
        if (g.alive == 0)
            return false;
        const __mmask16 live = mp_glow_lanes::going(g.alive, g.remaining, g.x, g.y, width, height);
        if (live != g.alive) {
            // The new flames start inside the picture with at least one step to go.
            refillWide(g, g.alive & __mmask16(~live), cursor);
            if (g.alive == 0)
                return false;
        }
        const __mmask16 on = g.alive;
        const __m512i column = _mm512_maskz_cvttps_epi32(on, g.x), row = _mm512_maskz_cvttps_epi32(on, g.y);
        const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(column, _mm512_set1_epi32(height)), row);
        __m512i m0, m2;
        mp_glow_lanes::steeringSamples(steering, at, on, m0, m2);

        // The sums of each lane as four 64-bit values (the fourth 0), in the order the
        // conversions leave them: lane l's at quads[slot(l)]. The products are a lone
        // flame's: (c x intensity) x 2^32, truncated.
        const __m512 unit = _mm512_set1_ps(float(kFireFixedUnit));
        const __m512 p0 = _mm512_mul_ps(_mm512_mul_ps(g.c0, g.intensity), unit);
        const __m512 p1 = _mm512_mul_ps(_mm512_mul_ps(g.c1, g.intensity), unit);
        const __m512 p2 = _mm512_mul_ps(_mm512_mul_ps(g.c2, g.intensity), unit);
        const __m512 p01Low = _mm512_unpacklo_ps(p0, p1), p01High = _mm512_unpackhi_ps(p0, p1);
        const __m512 p2Low = _mm512_unpacklo_ps(p2, _mm512_setzero_ps()),
                     p2High = _mm512_unpackhi_ps(p2, _mm512_setzero_ps());
        // Each 128-bit block one lane's three products and a 0: lanes r, r + 4, r + 8, r + 12.
        const __m512 byLane[4] = {
            _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(p01Low), _mm512_castps_pd(p2Low))),
            _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(p01Low), _mm512_castps_pd(p2Low))),
            _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(p01High), _mm512_castps_pd(p2High))),
            _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(p01High), _mm512_castps_pd(p2High)))};
        alignas(64) int64_t quads[kWideLanes][4];
        for (int r = 0; r < 4; ++r) {
            _mm512_store_si512(quads[4 * r], _mm512_cvttps_epi64(_mm512_castps512_ps256(byLane[r])));
            _mm512_store_si512(quads[4 * r + 2], _mm512_cvttps_epi64(_mm512_extractf32x8_ps(byLane[r], 1)));
        }
        // Lane l = r + 4 b (block b of byLane[r]) went to quad 4 r + b.
        const auto slot = [](int l) { return 4 * (l & 3) + (l >> 2); };

        const __m512i fromOrigin = _mm512_sub_epi32(column, _mm512_set1_epi32(target.origin));
        const __mmask16 inStrip = on & _mm512_cmplt_epu32_mask(fromOrigin, _mm512_set1_epi32(target.span));
        alignas(64) int64_t *sums[kWideLanes];
        mp_glow_lanes::stripSlots<5>(target.strip, target.span, height, mp_glow_lanes::ringColumns(target, column), row,
                                     inStrip, sums);
        static_assert(kFireStride * sizeof(int64_t) == 32);
#pragma GCC unroll 16
        for (int l = 0; l < kWideLanes; ++l) {
            // The spare slots take wrapping vector additions: no overflow of theirs is undefined.
            __m256i *sum = reinterpret_cast<__m256i *>(sums[l]);
            _mm256_storeu_si256(sum,
                                _mm256_add_epi64(_mm256_loadu_si256(sum),
                                                 _mm256_load_si256(reinterpret_cast<const __m256i *>(quads[slot(l)]))));
        }
        if (const unsigned outside = on & __mmask16(~inStrip)) {
            alignas(64) int32_t columns[kWideLanes], rows[kWideLanes];
            _mm512_store_si512(columns, column);
            _mm512_store_si512(rows, row);
            const size_t height64 = size_t(height);
            for (unsigned m = outside; m != 0; m &= m - 1) {
                const int l = __builtin_ctz(m);
                const size_t at = (size_t(columns[l]) * height64 + size_t(rows[l])) * 3;
                const int64_t *add = quads[slot(l)];
                for (int k = 0; k < 3; ++k)
                    if (add[k] != 0)
                        target.spill->add(at + size_t(k), add[k]);
            }
        }

        const __m512 centre = _mm512_set1_ps(32767.0f), scale = _mm512_set1_ps(stepScale);
        const __m512 mx = _mm512_cvtepi32_ps(m0);
        const __m512 my = _mm512_cvtepi32_ps(m2);
        g.remaining = _mm512_mask_sub_epi32(g.remaining, on, g.remaining, _mm512_set1_epi32(1));
        g.intensity = _mm512_mask_mul_ps(g.intensity, on, g.intensity, _mm512_set1_ps(decay));
        g.vx = _mm512_mask_add_ps(g.vx, on, g.vx, _mm512_mul_ps(_mm512_sub_ps(mx, centre), scale));
        g.vy = _mm512_mask_add_ps(g.vy, on, g.vy, _mm512_mul_ps(_mm512_sub_ps(my, centre), scale));
        g.x = _mm512_mask_add_ps(g.x, on, g.x, g.vx);
        g.y = _mm512_mask_add_ps(g.y, on, g.y, g.vy);
        g.c0 = _mm512_mask_add_ps(g.c0, on, g.c0, g.dc0);
        g.c1 = _mm512_mask_add_ps(g.c1, on, g.c1, g.dc1);
        g.c2 = _mm512_mask_add_ps(g.c2, on, g.c2, g.dc2);
        return true;
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void traceColumnsWide(int first, int end,
                                                                                     const FireStrip &target) const
    {
        mp_glow_lanes::Cursor cursor{first, 0, end};
        WideGroup a{}, b{};
        refillWide(a, 0xFFFF, cursor);
        refillWide(b, 0xFFFF, cursor);
        for (;;) {
            const bool left = stepWide(a, cursor, target);
            if (!(stepWide(b, cursor, target) || left))
                break;
        }
    }
    QM_AVX512_INTRINSICS_END
#endif
};

} // namespace

int32_t MP_calcPixelFire(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_ProgressWindowScope progress;
    const MP_ProgressWindow whole = progress.saved();
    const size_t pixels = size_t(width) * size_t(height);

    const float psf = params->previewscalingfactor;
    const float S = std::isfinite(psf) && psf > 0.0f ? std::min(psf, 1.0f) : 1.0f;
    const float cohesion = (fireSlider(params, 5) + 0.1f) * 0.1f;
    const bool rescaled = width < kFireRescaleLimit && height < kFireRescaleLimit;
    // The map turned so that the mainly upward flames run along memory rows.
    MP_WorkBuffer turnedBuffer;
    const int32_t mapped = MP_GlowTurnedMap(width, height, source, params, whole, turnedBuffer, [&](uint16_t *map) {
        if (rescaled)
            MP_MT_GlowRescaleDirections(width, height, map, cohesion, cohesion, 0.0f);
    });
    if (mapped != MP_SUCCESS)
        return mapped;
    const MP_WorkBuffer glowBuffer = MP_GetWorkBuffer<int64_t>(pixels * 3);
    if (!glowBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *turned = turnedBuffer.as<uint16_t>();
    int64_t *glow = glowBuffer.as<int64_t>();
    MP_OperatorFrame frame(width, height, source, destination, params, kFireLayerRow, kFireGeometryRow);

    FireFlames flames;
    flames.width = width;
    flames.height = height;
    flames.source = source;
    flames.map = turned;
    flames.params = params;
    flames.geometry = params->geometry_needed != 0;
    const float heat = fireSlider(params, 2);
    flames.startIntensity = heat / std::sqrt(S) * 2.0f * 0.006f + 0.001f;
    flames.decay = std::sqrt(fireSlider(params, 1)) * std::sqrt(S) * 0.01f + 0.989f;
    flames.wind = (fireSlider(params, 4) * 2.0f - 1.0f) * 1.5f;
    flames.stepScale = rescaled ? 1.0f / 32767.0f : cohesion / 65535.0f;
    flames.spread = std::pow(float(width) * float(height), 0.25f) * float(width);
    flames.maxSteps = MP_GlowTrackSteps(flames.startIntensity, flames.decay, width);
    const float *colour = params->p[kFireColourRow];
    const float r = MP_Clamp01(colour[2]), g = MP_Clamp01(colour[3]), b = MP_Clamp01(colour[4]);
    const float length = std::sqrt(MP_MaxF(r * r + g * g + b * b, 0.001f));
    flames.flame[0] = r / length;
    flames.flame[1] = g / length;
    flames.flame[2] = b / length;

    MP_WorkBuffer steeringBuffer = MP_GlowSteeringBuffer(pixels);
    uint32_t *steering = steeringBuffer ? steeringBuffer.as<uint32_t>() : nullptr;
    flames.steering = steering;
    // The turned map lies width rows of height pixels.
    MP_RunEffectPasses(width, 0, [&](int firstRow, int endRow) {
        std::memset(glow + size_t(firstRow) * size_t(height) * 3, 0,
                    size_t(endRow - firstRow) * size_t(height) * 3 * sizeof(int64_t));
        if (steering)
            MP_GlowSteeringMap(turned, steering, size_t(firstRow) * size_t(height), size_t(endRow) * size_t(height));
    });

    // Blocks of at most 32 columns.
    const int32_t traced =
        MP_GlowTraceColumns<3, kFireStride>(width, height, glow, 32, [&](int first, int end, const FireStrip &strip) {
            flames.traceColumns(first, end, strip);
        });
    if (traced != MP_SUCCESS)
        return traced;
    turnedBuffer = MP_WorkBuffer();
    steeringBuffer = MP_WorkBuffer();

    // The sums as floats, in place over the first half of their buffer.
    const float largest = MP_GlowSumsToFloats(glow, pixels * 3);
    float *glowFloat = reinterpret_cast<float *>(glow);
    const float brightness = heat * heat * 10.0f * (S + 1.0f) + 0.25f;
    if (largest > 0.0f) {
        const float factor = brightness / largest;
        MP_RunEffectPasses(width, 0, [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(height) * 3, end = size_t(endRow) * size_t(height) * 3; i < end;
                 ++i)
                glowFloat[i] *= factor;
        });
    }

    const float aura = fireSlider(params, 3);
    const int auraSize = int(std::sqrt(S) * float(width + height) * 0.2f);
    float beta = 1.0f - 0.5f * aura;
    if (auraSize >= 1) {
        // The glow lies transposed: height values wide and width rows high.
        MP_MT_BlurFloatRGBBufferKernelSize(auraSize, 5, height, width, glowFloat, glowFloat, 12, 12);
        beta = 2.0f * aura;
    }

    // Mode and opacity only: the geometry sets already shortened the flames.
    MP_RunEffectMixedWithoutGeometry(
        frame, source, destination, [&](MP_MixChunk &chunk, int x0, int y, int count, const uint16_t *s) {
            for (int i = 0; i < count; ++i) {
                const float *gl = glowFloat + (size_t(x0 + i) * size_t(height) + size_t(y)) * 3;
                const float sr = float(s[3 * i]) * MP_INV_65535, sg = float(s[3 * i + 1]) * MP_INV_65535,
                            sb = float(s[3 * i + 2]) * MP_INV_65535;
                const float u = (beta * (gl[0] + gl[1] + gl[2]) + 1.0f) / (sr + sg + sb + 1.0f);
                chunk.original[0][i] = sr;
                chunk.original[1][i] = sg;
                chunk.original[2][i] = sb;
                chunk.processed[0][i] = sr + beta * gl[0] * u;
                chunk.processed[1][i] = sg + beta * gl[1] * u;
                chunk.processed[2][i] = sb + beta * gl[2] * u;
            }
        });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
