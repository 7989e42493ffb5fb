#pragma once
// What the AVX-512 tracers of fire and smoke share: sixteen tracks to a group of vector
// lanes, a lane whose track ends taking the next start of its block of columns at once,
// two groups in flight. Each lane does a lone track's single-precision operations in
// their order in the tracer itself; nothing here computes a track's values, only which
// lanes go on and where the next tracks start.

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

// The two 4-byte values at byte offsets index x Scale and index x Scale + 4 from `base`
// for the lanes of `on` (0 in the others), with one 8-byte load a lane.
template <int Scale>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
gatherPairs(const void *base, __m512i index, __mmask16 on, __m512i &first, __m512i &second)
{
    const __m512i none = _mm512_setzero_si512();
    const __m512i low = _mm512_mask_i32gather_epi64(none, __mmask8(on), _mm512_castsi512_si256(index), base, Scale);
    const __m512i high =
        _mm512_mask_i32gather_epi64(none, __mmask8(on >> 8), _mm512_extracti64x4_epi64(index, 1), base, Scale);
    const __m512i lowHalves = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    first = _mm512_permutex2var_epi32(low, lowHalves, high);
    second = _mm512_permutex2var_epi32(low, _mm512_add_epi32(lowHalves, _mm512_set1_epi32(1)), high);
}

// Samples 0 and 2 of pixel `at` of a steering map (see MP_GlowSteeringMap) for the lanes of
// `on` (0 in the others), with one 4-byte load a lane.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
steeringSamples(const uint32_t *steering, __m512i at, __mmask16 on, __m512i &s0, __m512i &s2)
{
    const __m512i pair = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), on, at, steering, 4);
    s0 = _mm512_and_si512(pair, _mm512_set1_epi32(0xFFFF));
    s2 = _mm512_srli_epi32(pair, 16);
}

// The ring column of each lane's column that `strip` holds (see MP_GlowStrip); other
// lanes' values do not count.
template <class Strip>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __m512i
ringColumns(const Strip &strip, __m512i column)
{
    const __m512i r = _mm512_sub_epi32(column, _mm512_set1_epi32(strip.base));
    const __m512i span = _mm512_set1_epi32(strip.span);
    return _mm512_mask_sub_epi32(r, _mm512_cmpge_epi32_mask(r, span), r, span);
}

// The strip slot each lane adds into. Every lane adds: one that adds nothing there (ended,
// adding 0 or outside the strip: not in `inStrip`) into a spare slot of its own past the
// strip's `span` x `height` pixels, so that the sixteen additions are a fixed run of loads,
// adds and stores without a test per lane. A pixel's slot is 2^SlotShift bytes.
template <int SlotShift, typename Sum>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void
stripSlots(Sum *strip, int span, int height, __m512i ringColumn, __m512i row, __mmask16 inStrip, Sum *(&slots)[kLanes])
{
    const __m512i spare = _mm512_add_epi32(_mm512_set1_epi32(span * height),
                                           _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m512i pixel =
        _mm512_mask_add_epi32(spare, inStrip, _mm512_mullo_epi32(ringColumn, _mm512_set1_epi32(height)), row);
    const __m512i base = _mm512_set1_epi64(int64_t(reinterpret_cast<uintptr_t>(strip)));
    _mm512_storeu_si512(
        slots,
        _mm512_add_epi64(base, _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(pixel)), SlotShift)));
    _mm512_storeu_si512(
        slots + 8, _mm512_add_epi64(
                       base, _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(pixel, 1)), SlotShift)));
}

} // namespace mp_glow_lanes

QM_AVX512_INTRINSICS_END

#endif
