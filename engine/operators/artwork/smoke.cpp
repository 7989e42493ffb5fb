#include "operators/artwork/smoke.h"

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
#include <numbers>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kSmokeLayerRow = 8, kSmokeGeometryRow = 9, kSmokeColourRow = 7;
// Density sums in fixed point, 2^32 units per 1.0: integer additions give the same sum in
// any order, so tasks whose tracks cross need no fixed order.
constexpr double kSmokeFixedUnit = 4294967296.0;
constexpr int32_t kSmokeSeed = 305419896;
// The six turbulence frequencies in units of pi x swirl / (w + h), in draw order.
constexpr float kSmokeFrequency[6] = {5.71f, 3.64f, 9.43f, 9.93f, 5.37f, 21.43f};

float smokeSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// The engine generator's sequence on a state of the call's own.
struct SmokeRandom {
    uint32_t state = 0;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7fffu);
    }
};

// What every particle of one call shares.
struct SmokeParticles {
    int width = 0, height = 0;
    const uint16_t *map = nullptr; // the gradient map, transposed: pixel (x, y) at x x height + y
    // The map's steering samples (MP_GlowSteeringMap), laid out like it; null where the
    // vector lanes do not run.
    const uint32_t *steering = nullptr;
    const MP_Params *params = nullptr;
    bool geometry = false;
    float startIntensity = 0.0f, decay = 0.0f, wind = 0.0f, cohesion = 0.0f, swirl = 0.0f;
    float spread = 0.0f; // (w h)^(1/4) x w
    int maxSteps = 0;
    // Per diagonal index k = 0..w + h - 1 the six terms -sin(k f1), cos(k f2), sin(k f3),
    // cos(k f4), sin(k f5), cos(k f6); empty when its memory could not be had.
    const float *table = nullptr;
    float frequency[6] = {};

    // The turbulence terms of pixel (x, y).
    void turbulence(int x, int y, float &f2, float &f3) const
    {
        float z[6];
        if (table) {
            const float *zs = table + size_t(x + y) * 6;
            const float *zd = table + size_t(x - y + height) * 6;
            z[0] = zs[0];
            z[1] = zd[1];
            z[2] = zd[2];
            z[3] = zd[3];
            z[4] = zs[4];
            z[5] = zs[5];
        } else {
            const float s = float(x + y), d = float(x - y);
            z[0] = -std::sin(s * frequency[0]);
            z[1] = std::cos(d * frequency[1]);
            z[2] = std::sin(d * frequency[2]);
            z[3] = std::cos(d * frequency[3]);
            z[4] = std::sin(s * frequency[4]);
            z[5] = std::cos(s * frequency[5]);
        }
        f2 = (z[1] + z[0] + z[2]) * 0.333f * swirl * 1.4f;
        f3 = ((z[3] + z[4] + z[5]) * 0.333f - 0.2f) * swirl * 1.4f;
    }

    // One particle in flight.
    struct Lane {
        float px, py, vx, vy, age, ageStep, intensity;
        int remaining;
    };

    // Starts the particle of pixel (x, y) in `lane`; false when the pixel starts none.
    bool ignite(int x, int y, Lane &lane) const
    {
        const uint16_t *start = map + (size_t(x) * size_t(height) + size_t(y)) * 3;
        const float ct = float(start[1]) * MP_INV_65535 - 0.5f;
        const float gm = geometry ? MP_calcGeometryMethodOpacity(x, y, width, height, kSmokeGeometryRow, params) : 1.0f;
        float o = (2.0f * std::fabs(ct) - 0.001f) * spread * gm;
        if (!(o >= 1.0f) || maxSteps < 1)
            return false;
        o = std::min(o, float(maxSteps));
        lane.remaining = int(o);
        lane.ageStep = 1.0f / o;
        lane.px = float(x) + 0.5f;
        lane.py = float(y) + 0.5f;
        lane.vx = float(start[0]) * MP_INV_65535 - 0.5f + wind;
        lane.vy = -0.8f;
        lane.age = 0.0f;
        lane.intensity = startIntensity;
        return true;
    }

    // One step of a particle; false when it has ended. Its density goes to the task's strip.
    bool advance(Lane &lane, const MP_GlowStrip<1> &strip) const
    {
        if (lane.remaining <= 0 ||
            !(lane.px >= 0.0f && lane.px < float(width) && lane.py >= 0.0f && lane.py < float(height)))
            return false;
        --lane.remaining;
        const int column = int(lane.px), row = int(lane.py);
        // a i x 2^32 is exact in single precision: a power of two only moves the exponent.
        const int64_t add = int64_t(lane.age * lane.intensity * float(kSmokeFixedUnit));
        if (add != 0)
            strip.add(column, row, &add);
        const uint16_t *m = map + (size_t(column) * size_t(height) + size_t(row)) * 3;
        const float f0 = (float(m[0]) * MP_INV_65535 - 0.5f) * cohesion;
        const float f1 = (float(m[2]) * MP_INV_65535 - 0.5f) * cohesion;
        float f2, f3;
        turbulence(column, row, f2, f3);
        const float q = lane.age * lane.age;
        lane.vx = (q * q * f2 + lane.vx + f0) * 0.998f;
        lane.vy = (q * q * f3 + lane.vy + f1) * 0.998f - (1.0f - q) * 0.008f;
        lane.px += lane.vx;
        lane.py += lane.vy;
        lane.age += lane.ageStep;
        lane.intensity *= decay;
        return true;
    }

    // The particles of column x (they start at even columns and rows), several in flight
    // at once: each step waits for the map value its position points at, and the steps of
    // different particles do not wait for each other, so the processor overlaps them.
    void traceColumn(int x, const MP_GlowStrip<1> &target) const
    {
        // A copy the compiler can keep in registers.
        const MP_GlowStrip<1> strip = target;
        if (x % 2 != 0)
            return;
        constexpr int kLanes = 8;
        Lane lanes[kLanes];
        int active = 0, next = 0;
        const auto refill = [&](Lane &lane) {
            for (; next < height; next += 2)
                if (ignite(x, next, lane)) {
                    next += 2;
                    return true;
                }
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

    // The particles of columns first .. end - 1.
    void traceColumns(int first, int end, const MP_GlowStrip<1> &target) const
    {
#if defined(__x86_64__) && defined(__GNUC__)
        // The vector lanes index the map, the turbulence table and the strip with 32-bit
        // offsets.
        if (steering && table && mp_glow_lanes::offsetsFit(width, height, target.span)) {
            traceColumnsWide(first, end, target);
            return;
        }
#endif
        for (int x = first; x < end; ++x)
            traceColumn(x, target);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    QM_AVX512_INTRINSICS_BEGIN
    // Sixteen particles to a group of vector lanes, each lane doing a lone particle's
    // single-precision operations in their order; two groups keep twice the particles in
    // flight. The map values and turbulence terms come by gathers, the densities go lane
    // by lane (plain or atomic as in advance). A lane whose particle ends takes the next
    // particle of the block at once.
    static constexpr int kWideLanes = mp_glow_lanes::kLanes;

    struct WideGroup {
        __m512 px, py, vx, vy, age, ageStep, intensity;
        __m512i remaining;
        __mmask16 alive;
    };

    // Starts the next particles of the block in `lanes` of the group (theirs ended); a
    // lane left without one is no longer alive. Particles start at even columns and rows.
    // A start reads the map at a pixel no particle has reached yet: asking for it this
    // many starts ahead keeps the lanes from waiting at every start.
    static constexpr int kStartAhead = 16;
    void prefetchStart(int x, int y) const
    {
        if (y < height)
            __builtin_prefetch(map + (size_t(x) * size_t(height) + size_t(y)) * 3);
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void refillWide(WideGroup &g, __mmask16 lanes,
                                                                               mp_glow_lanes::Cursor &cursor) const
    {
        __m512 *const state[7] = {&g.px, &g.py, &g.vx, &g.vy, &g.age, &g.ageStep, &g.intensity};
        mp_glow_lanes::refill(state, g.remaining, g.alive, lanes, [&](float *v, int32_t &remaining) {
            Lane lane;
            if (!cursor.next(height, 2, [&](int x, int y) {
                    prefetchStart(x, y + 2 * kStartAhead);
                    return ignite(x, y, lane);
                }))
                return false;
            const float values[7] = {lane.px, lane.py, lane.vx, lane.vy, lane.age, lane.ageStep, lane.intensity};
            std::copy(std::begin(values), std::end(values), v);
            remaining = lane.remaining;
            return true;
        });
    }

    // One step of the group's particles; false when none is left.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline bool
    stepWide(WideGroup &g, mp_glow_lanes::Cursor &cursor, const MP_GlowStrip<1> &target) const
    {
        if (g.alive == 0)
            return false;
        const __m512 zero = _mm512_setzero_ps();
        const __mmask16 live = mp_glow_lanes::going(g.alive, g.remaining, g.px, g.py, width, height);
        if (live != g.alive) {
            // The new particles start inside the picture with at least one step to go.
            refillWide(g, g.alive & __mmask16(~live), cursor);
            if (g.alive == 0)
                return false;
        }
        const __mmask16 on = g.alive;
        const __m512i column = _mm512_maskz_cvttps_epi32(on, g.px), row = _mm512_maskz_cvttps_epi32(on, g.py);
        const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(column, _mm512_set1_epi32(height)), row);
        __m512i s0, s2;
        mp_glow_lanes::steeringSamples(steering, at, on, s0, s2);
        const __m512i six = _mm512_set1_epi32(6);
        const __m512i sumRow = _mm512_mullo_epi32(_mm512_add_epi32(column, row), six);
        const __m512i differenceRow =
            _mm512_mullo_epi32(_mm512_add_epi32(_mm512_sub_epi32(column, row), _mm512_set1_epi32(height)), six);
        const __m512 z0 = _mm512_mask_i32gather_ps(zero, on, sumRow, table, 4);
        const __m512 z3 = _mm512_mask_i32gather_ps(zero, on, differenceRow, table + 3, 4);
        __m512i z4Bits, z5Bits, z1Bits, z2Bits;
        mp_glow_lanes::gatherPairs<4>(table + 4, sumRow, on, z4Bits, z5Bits);
        mp_glow_lanes::gatherPairs<4>(table + 1, differenceRow, on, z1Bits, z2Bits);
        const __m512 z4 = _mm512_castsi512_ps(z4Bits), z5 = _mm512_castsi512_ps(z5Bits);
        const __m512 z1 = _mm512_castsi512_ps(z1Bits), z2 = _mm512_castsi512_ps(z2Bits);

        // The density a x i x 2^32, truncated, as a lone particle adds it.
        const __m512 density = _mm512_mul_ps(_mm512_mul_ps(g.age, g.intensity), _mm512_set1_ps(float(kSmokeFixedUnit)));
        alignas(64) int64_t add[kWideLanes];
        _mm512_store_si512(add, _mm512_cvttps_epi64(_mm512_castps512_ps256(density)));
        _mm512_store_si512(add + 8, _mm512_cvttps_epi64(_mm512_extractf32x8_ps(density, 1)));
        const __mmask16 adding = on & _mm512_cmp_ps_mask(density, zero, _CMP_NEQ_UQ);
        const __m512i fromOrigin = _mm512_sub_epi32(column, _mm512_set1_epi32(target.origin));
        const __mmask16 inStrip = adding & _mm512_cmplt_epu32_mask(fromOrigin, _mm512_set1_epi32(target.span));
        alignas(64) uint64_t *sums[kWideLanes];
        mp_glow_lanes::stripSlots<3>(reinterpret_cast<uint64_t *>(target.strip), target.span, height,
                                     mp_glow_lanes::ringColumns(target, column), row, inStrip, sums);
        // Unsigned, so that the sums the spare slots gather may wrap.
#pragma GCC unroll 16
        for (int l = 0; l < kWideLanes; ++l)
            *sums[l] += uint64_t(add[l]);
        if (const unsigned outside = adding & __mmask16(~inStrip)) {
            alignas(64) int32_t columns[kWideLanes], rows[kWideLanes];
            _mm512_store_si512(columns, column);
            _mm512_store_si512(rows, row);
            for (unsigned m = outside; m != 0; m &= m - 1) {
                const int l = __builtin_ctz(m);
                if (add[l] != 0)
                    target.spill->add(size_t(columns[l]) * size_t(height) + size_t(rows[l]), add[l]);
            }
        }

        const __m512 inverse = _mm512_set1_ps(MP_INV_65535), half = _mm512_set1_ps(0.5f),
                     pull = _mm512_set1_ps(cohesion);
        const __m512 m0 = _mm512_cvtepi32_ps(s0);
        const __m512 m2 = _mm512_cvtepi32_ps(s2);
        const __m512 f0 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(m0, inverse), half), pull);
        const __m512 f1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(m2, inverse), half), pull);
        const __m512 third = _mm512_set1_ps(0.333f), swirled = _mm512_set1_ps(swirl), boost = _mm512_set1_ps(1.4f);
        const __m512 f2 = _mm512_mul_ps(
            _mm512_mul_ps(_mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(z1, z0), z2), third), swirled), boost);
        const __m512 f3 =
            _mm512_mul_ps(_mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(z3, z4), z5), third),
                                                      _mm512_set1_ps(0.2f)),
                                        swirled),
                          boost);
        const __m512 q = _mm512_mul_ps(g.age, g.age);
        const __m512 qq = _mm512_mul_ps(q, q);
        const __m512 damping = _mm512_set1_ps(0.998f);
        const __m512 vx = _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(qq, f2), g.vx), f0), damping);
        const __m512 vy =
            _mm512_sub_ps(_mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(qq, f3), g.vy), f1), damping),
                          _mm512_mul_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), q), _mm512_set1_ps(0.008f)));
        g.remaining = _mm512_mask_sub_epi32(g.remaining, on, g.remaining, _mm512_set1_epi32(1));
        g.vx = _mm512_mask_mov_ps(g.vx, on, vx);
        g.vy = _mm512_mask_mov_ps(g.vy, on, vy);
        g.px = _mm512_mask_add_ps(g.px, on, g.px, g.vx);
        g.py = _mm512_mask_add_ps(g.py, on, g.py, g.vy);
        g.age = _mm512_mask_add_ps(g.age, on, g.age, g.ageStep);
        g.intensity = _mm512_mask_mul_ps(g.intensity, on, g.intensity, _mm512_set1_ps(decay));
        return true;
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void
    traceColumnsWide(int first, int end, const MP_GlowStrip<1> &target) const
    {
        mp_glow_lanes::Cursor cursor{first + (first & 1), 0, end};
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

int32_t MP_calcPixelSmoke(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_ProgressWindowScope progress;
    const MP_ProgressWindow whole = progress.saved();
    const size_t pixels = size_t(width) * size_t(height);

    // The map turned so that the mainly upward tracks run along memory rows.
    MP_WorkBuffer turnedBuffer;
    const int32_t mapped = MP_GlowTurnedMap(width, height, source, params, whole, turnedBuffer);
    if (mapped != MP_SUCCESS)
        return mapped;
    const MP_WorkBuffer densityBuffer = MP_GetWorkBuffer<int64_t>(pixels);
    if (!densityBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *turned = turnedBuffer.as<uint16_t>();
    int64_t *density = densityBuffer.as<int64_t>();
    MP_OperatorFrame frame(width, height, source, destination, params, kSmokeLayerRow, kSmokeGeometryRow);

    const float psf = params->previewscalingfactor;
    const float S = std::isfinite(psf) && psf > 0.0f ? std::min(psf, 1.0f) : 1.0f;
    SmokeParticles particles;
    particles.width = width;
    particles.height = height;
    particles.map = turned;
    particles.params = params;
    particles.geometry = params->geometry_needed != 0;
    const float thickness = 1.2f * smokeSlider(params, 2);
    particles.startIntensity = thickness * thickness / std::sqrt(S) * 2.0f * 0.006f + 0.001f;
    particles.decay = std::sqrt(0.5f) * std::sqrt(S) * 0.01f + 0.989f;
    particles.wind = (2.0f * smokeSlider(params, 3) - 1.0f) * 1.5f;
    particles.cohesion = (smokeSlider(params, 4) + 0.1f) * 0.2f;
    particles.swirl = smokeSlider(params, 5) + 0.1f;
    particles.spread = std::pow(float(width) * float(height), 0.25f) * float(width);
    particles.maxSteps = MP_GlowTrackSteps(particles.startIntensity, particles.decay, width);

    // The frequencies: a fixed seed, reseeded as often as "Variation" says.
    {
        SmokeRandom random;
        random.state = uint32_t(kSmokeSeed);
        const int reseedings = int(smokeSlider(params, 6) * 100.0f + 9.0f);
        for (int i = 0; i < reseedings; ++i) {
            const int a = random.next();
            const int b = random.next();
            random.state = uint32_t(a) * 65536u + uint32_t(b);
        }
        const float base = std::numbers::pi_v<float> * particles.swirl / float(width + height);
        for (int i = 0; i < 6; ++i)
            particles.frequency[i] = (float(random.next() % 32767) / 32767.0f + 1.5f) * kSmokeFrequency[i] * base;
    }
    const size_t diagonals = size_t(width) + size_t(height);
    const MP_WorkBuffer tableBuffer = MP_GetWorkBuffer<float>(diagonals * 6);
    if (tableBuffer) {
        float *table = tableBuffer.as<float>();
        const float *f = particles.frequency;
        for (size_t k = 0; k < diagonals; ++k) {
            const float kf = float(k);
            float *z = table + k * 6;
            z[0] = -std::sin(kf * f[0]);
            z[1] = std::cos(kf * f[1]);
            z[2] = std::sin(kf * f[2]);
            z[3] = std::cos(kf * f[3]);
            z[4] = std::sin(kf * f[4]);
            z[5] = std::cos(kf * f[5]);
        }
        particles.table = table;
    }

    MP_WorkBuffer steeringBuffer = MP_GlowSteeringBuffer(pixels);
    uint32_t *steering = steeringBuffer ? steeringBuffer.as<uint32_t>() : nullptr;
    particles.steering = steering;
    // The turned map lies width rows of height pixels.
    MP_RunEffectPasses(width, 0, [&](int firstRow, int endRow) {
        std::memset(density + size_t(firstRow) * size_t(height), 0,
                    size_t(endRow - firstRow) * size_t(height) * sizeof(int64_t));
        if (steering)
            MP_GlowSteeringMap(turned, steering, size_t(firstRow) * size_t(height), size_t(endRow) * size_t(height));
    });

    // Blocks of at most 32 columns. Particles start at even columns and rows of the whole
    // picture, so the blocks only share the work out and never change which particles exist.
    const int32_t traced =
        MP_GlowTraceColumns<1>(width, height, density, 32, [&](int first, int end, const MP_GlowStrip<1> &strip) {
            particles.traceColumns(first, end, strip);
        });
    if (traced != MP_SUCCESS)
        return traced;
    turnedBuffer = MP_WorkBuffer();
    steeringBuffer = MP_WorkBuffer();

    // The sums as floats, in place over the first half of their buffer.
    MP_GlowSumsToFloats(density, pixels);
    float *densityFloat = reinterpret_cast<float *>(density);
    // The density lies transposed: height values wide and width rows high. A blur that
    // cannot have its memory leaves the density unsoftened.
    const int Kb = int(std::sqrt(S) * smokeSlider(params, 0) * 25.0f);
    MP_BlurFloatBuffer(2 * Kb + 6, 3, height, width, densityFloat, densityFloat, 4, 4);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float *colourRow = params->p[kSmokeColourRow];
    const float smoke[3] = {MP_Clamp01(colourRow[2]), MP_Clamp01(colourRow[3]), MP_Clamp01(colourRow[4])};
    // Mode and opacity only: the geometry sets already shortened the tracks.
    MP_RunEffectMixedWithoutGeometry(
        frame, source, destination, [&](MP_MixChunk &chunk, int x0, int y, int count, const uint16_t *s) {
            for (int i = 0; i < count; ++i) {
                const float den = densityFloat[size_t(x0 + i) * size_t(height) + size_t(y)];
                const float o = std::max(0.0f, 1.0f - std::sqrt(3.0f * std::max(0.0f, den)));
                for (int c = 0; c < 3; ++c) {
                    const float sc = float(s[3 * i + c]) * MP_INV_65535;
                    chunk.original[c][i] = sc;
                    chunk.processed[c][i] = (1.0f - o) * smoke[c] + o * sc;
                }
            }
        });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
