#pragma once
// What the AVX-512 tracers of fire and smoke share: sixteen tracks to a group of vector
// lanes, a lane whose track ends taking the next start of its block of columns at once,
// two groups in flight. Each lane does a lone track's single-precision operations in
// their order in the tracer itself; nothing here computes a track's values, only which
// lanes go on, where the next tracks start and which memory to ask for ahead.

#if defined(__x86_64__) && defined(__GNUC__)

#include "core/simd_dispatch.h"
#include "operators/artwork/glow_strips.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

QM_AVX512_INTRINSICS_BEGIN

namespace mp_glow_lanes
{

constexpr int kLanes = 16;

// Whether the lanes can index a map of three samples a pixel and a strip `span` columns
// wide with 32-bit offsets.
inline bool offsetsFit(int width, int height, int span)
{
    return size_t(width) * size_t(height) * 3 < (size_t(1) << 31) && size_t(span) * size_t(height) < (size_t(1) << 31);
}

// The next start pixel of a block of columns x .. end - 1, taking every step-th column and
// row: start(x, y) sets a track up and says whether the pixel starts one.
struct Cursor {
    int x, y, end;

    template <class Start> bool next(int height, int step, Start &&start)
    {
        while (x < end) {
            for (; y < height; y += step)
                if (start(x, y)) {
                    y += step;
                    return true;
                }
            x += step;
            y = 0;
        }
        return false;
    }
};

// Starts new tracks in `lanes` of a group whose state is the N vectors of `state`, its
// steps left and its live lanes: start(values, steps) fills one lane's N values and its
// steps, or returns false when the block has no track left, which leaves that lane and
// the later ones of `lanes` idle.
template <int N, class Start>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline void
refill(__m512 *const (&state)[N], __m512i &remaining, __mmask16 &alive, __mmask16 lanes, Start &&start)
{
    alignas(64) float v[N][kLanes];
    alignas(64) int32_t steps[kLanes];
    for (int k = 0; k < N; ++k)
        _mm512_store_ps(v[k], *state[k]);
    _mm512_store_si512(steps, remaining);
    __mmask16 now = alive & __mmask16(~lanes);
    for (int l = 0; l < kLanes; ++l) {
        if (!((lanes >> l) & 1))
            continue;
        float values[N];
        if (!start(values, steps[l]))
            break;
        for (int k = 0; k < N; ++k)
            v[k][l] = values[k];
        now |= __mmask16(1u << l);
    }
    for (int k = 0; k < N; ++k)
        *state[k] = _mm512_load_ps(v[k]);
    remaining = _mm512_load_si512(steps);
    alive = now;
}

// The lanes of `alive` whose track takes another step: steps left and the position inside
// the picture. NaN fails the tests too and ends the track, as a lone track's step does.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __mmask16
going(__mmask16 alive, __m512i remaining, __m512 x, __m512 y, int width, int height)
{
    const __m512 zero = _mm512_setzero_ps();
    return alive & _mm512_cmpgt_epi32_mask(remaining, _mm512_setzero_si512()) &
           _mm512_cmp_ps_mask(x, zero, _CMP_GE_OQ) & _mm512_cmp_ps_mask(x, _mm512_set1_ps(float(width)), _CMP_LT_OQ) &
           _mm512_cmp_ps_mask(y, zero, _CMP_GE_OQ) & _mm512_cmp_ps_mask(y, _mm512_set1_ps(float(height)), _CMP_LT_OQ);
}

// Asks for the strip sums and map values of the pixels the lanes will reach in a few
// steps, guessed from their present speed: the tracks of a block spread over many
// columns, and a step's additions and gathers would otherwise wait for memory most of the
// time. Only addresses are computed; no track's values change.
template <int Values, int Stride>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
prefetchAhead(__m512 x, __m512 y, __m512 vx, __m512 vy, const MP_GlowStrip<Values, Stride> &target, const uint16_t *map,
              int width, int height)
{
    const __m512 ahead = _mm512_set1_ps(3.0f);
    const __m512 aheadX = _mm512_add_ps(x, _mm512_mul_ps(vx, ahead));
    const __m512 aheadY = _mm512_add_ps(y, _mm512_mul_ps(vy, ahead));
    // Held inside the picture and the strip; NaN turns into the lowest value.
    const __m512i column = _mm512_max_epi32(
        _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(aheadX), _mm512_set1_epi32(target.origin)),
                         _mm512_set1_epi32(std::min(width, target.origin + target.span) - 1)),
        _mm512_setzero_si512());
    const __m512i row = _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(aheadY), _mm512_setzero_si512()),
                                         _mm512_set1_epi32(height - 1));
    const __m512i rows = _mm512_set1_epi32(height);
    const __m512i stripPixel = _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_sub_epi32(column, _mm512_set1_epi32(target.origin)), rows), row);
    const __m512i mapPixel = _mm512_add_epi32(_mm512_mullo_epi32(column, rows), row);
    // Byte addresses, so that each lane's two requests are a load and a prefetch apiece.
    // Every lane asks, an ended one for memory its last position is held to: a wasted
    // request costs less than a test per lane.
    const __m512i stripBase = _mm512_set1_epi64(int64_t(reinterpret_cast<uintptr_t>(target.strip)));
    const __m512i mapBase = _mm512_set1_epi64(int64_t(reinterpret_cast<uintptr_t>(map)));
    constexpr int stripShift = Stride == 4 ? 5 : Stride == 1 ? 3 : -1;
    static_assert(stripShift > 0);
    alignas(64) const char *strips[kLanes], *maps[kLanes];
    const __m512i stripLow = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(stripPixel));
    const __m512i stripHigh = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(stripPixel, 1));
    const __m512i mapLow = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(mapPixel));
    const __m512i mapHigh = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(mapPixel, 1));
    _mm512_store_si512(strips, _mm512_add_epi64(stripBase, _mm512_slli_epi64(stripLow, stripShift)));
    _mm512_store_si512(strips + 8, _mm512_add_epi64(stripBase, _mm512_slli_epi64(stripHigh, stripShift)));
    // Three samples of two bytes a pixel: 6 p = 4 p + 2 p.
    _mm512_store_si512(maps, _mm512_add_epi64(mapBase, _mm512_add_epi64(_mm512_slli_epi64(mapLow, 2),
                                                                          _mm512_slli_epi64(mapLow, 1))));
    _mm512_store_si512(maps + 8, _mm512_add_epi64(mapBase, _mm512_add_epi64(_mm512_slli_epi64(mapHigh, 2),
                                                                              _mm512_slli_epi64(mapHigh, 1))));
#pragma GCC unroll 16
    for (int l = 0; l < kLanes; ++l) {
        __builtin_prefetch(strips[l], 1, 3);
        __builtin_prefetch(maps[l], 0, 3);
    }
}

} // namespace mp_glow_lanes

QM_AVX512_INTRINSICS_END

#endif
