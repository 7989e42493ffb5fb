/*
 * Sums range- and spatially weighted colours over a kernel for eight neighbouring pixels of one
 * row at once, using AVX2. The public entry checks the processor level and picks the variant with
 * or without the fifth sum; the worker then takes blocks of eight from x onward and returns where
 * it stopped. Callers finish the remaining pixels themselves, so a return of x unchanged is a
 * normal result.
 */
#include "operators/detail/superquadric_walk.h"

#include "core/simd_dispatch.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

#if defined(__x86_64__) && defined(__GNUC__)
constexpr int kLanes = 8;

// The shuffles that gather channel ch of eight interleaved RGB pixels (24 samples in three
// registers of eight) from register k into the lanes it holds; the other lanes zero.
struct Deinterleave {
    // Aligned to 16 bytes because the masks are read with the aligned load.
    alignas(16) int8_t mask[3][3][16];
    Deinterleave()
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k < 3; ++k)
                for (int lane = 0; lane < 8; ++lane) {
                    // For example, green (ch 1) of lane 3 is sample 10: register 1, position 2, so
                    // its two bytes come from bytes 4 and 5.
                    const int sample = 3 * lane + ch;
                    const bool here = sample / 8 == k;
                    // A shuffle index with its top bit set writes a zero byte, which is what -128
                    // does here.
                    mask[ch][k][2 * lane] = here ? int8_t(2 * (sample % 8)) : int8_t(-128);
                    mask[ch][k][2 * lane + 1] = here ? int8_t(2 * (sample % 8) + 1) : int8_t(-128);
                }
    }
};

// One channel of eight interleaved pixels held in a, b, d, as floats.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 deinterleavedChannel(__m128i a, __m128i b, __m128i d,
                                                                               const __m128i (&mask)[3])
{
    // Each lane is filled from exactly one register and zero in the other two, so OR merges them
    // without mixing samples.
    const __m128i samples = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask[0]), _mm_shuffle_epi8(b, mask[1])),
                                         _mm_shuffle_epi8(d, mask[2]));
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(samples));
}

template <bool Keep>
[[gnu::target("avx2")]] int colourSumsAvx2(const MP_SuperquadricWalk &around, const uint16_t *source,
                                           const float *rangeWeight, const float *keepWeight, int y, int x, float *sums)
{
    constexpr int values = Keep ? 5 : 4;
    int firstDy, lastDy;
    around.rowsAround(y, firstDy, lastDy);
    // Keeps the right side inside the row: with width 100 and column reach 10 this is 89, so the
    // last pixel of a block is at most 88 and reads up to column 98. The left side is not checked
    // and relies on the caller's x.
    const int interiorEnd = around.width - around.columnReach - 1;
    static const Deinterleave shuffles;
    __m128i mask[3][3];
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 3; ++k)
            mask[ch][k] = _mm_load_si128(reinterpret_cast<const __m128i *>(shuffles.mask[ch][k]));
    const int width = around.width, step = around.step;
    for (; x + kLanes <= interiorEnd; x += kLanes) {
        const __m256i centre = _mm256_cvtepu16_epi32(_mm_loadu_si128(
            reinterpret_cast<const __m128i *>(around.luminance + size_t(y) * size_t(width) + size_t(x))));
        __m256 weight = _mm256_setzero_ps(), red = weight, green = weight, blue = weight, keep = weight;
        for (int dy = firstDy; dy <= lastDy; dy += step) {
            const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
            const float *spatial = around.spatial + dy * around.spatialStride;
            const size_t rowStart = size_t(y + dy) * size_t(width) + size_t(x);
            const uint16_t *lum = around.luminance + rowStart;
            const uint16_t *px = source + 3 * rowStart;
            for (int dx = -half; dx <= half; dx += step) {
                // Widened to 32 bits so that the difference can go negative; the tables are
                // therefore indexed on both sides of their pointer.
                const __m256i n = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lum + dx)));
                const __m256i d = _mm256_sub_epi32(n, centre);
                const __m256 w = _mm256_mul_ps(_mm256_i32gather_ps(rangeWeight, d, 4), _mm256_set1_ps(spatial[dx]));
                if constexpr (Keep)
                    keep = _mm256_add_ps(keep, _mm256_mul_ps(_mm256_i32gather_ps(keepWeight, d, 4), w));
                const uint16_t *c = px + 3 * dx;
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + 8));
                const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + 16));
                // Multiply and add stay separate steps, in the order of the scalar walk; a fused
                // multiply-add would round differently and break the bit-for-bit match.
                weight = _mm256_add_ps(weight, w);
                red = _mm256_add_ps(red, _mm256_mul_ps(deinterleavedChannel(a, b, e, mask[0]), w));
                green = _mm256_add_ps(green, _mm256_mul_ps(deinterleavedChannel(a, b, e, mask[1]), w));
                blue = _mm256_add_ps(blue, _mm256_mul_ps(deinterleavedChannel(a, b, e, mask[2]), w));
            }
        }
        alignas(32) float lanes[5][kLanes];
        _mm256_store_ps(lanes[0], weight);
        _mm256_store_ps(lanes[1], red);
        _mm256_store_ps(lanes[2], green);
        _mm256_store_ps(lanes[3], blue);
        _mm256_store_ps(lanes[4], keep);
        for (int j = 0; j < kLanes; ++j) {
            // Indexed by the absolute column, not by the distance from the starting x.
            float *at = sums + values * size_t(x + j);
            for (int v = 0; v < values; ++v)
                at[v] = lanes[v][j];
        }
    }
    return x;
}
#endif

} // namespace

int MP_WalkColourSumsInterior(const MP_SuperquadricWalk &around, const uint16_t *source, const float *rangeWeight,
                              int y, int x, float *sums, const float *keepWeight)
{
#if defined(__x86_64__) && defined(__GNUC__)
    // At any other level nothing is written to sums.
    if (mp_simd::level() == mp_simd::Level::Avx2)
        return keepWeight ? colourSumsAvx2<true>(around, source, rangeWeight, keepWeight, y, x, sums)
                          : colourSumsAvx2<false>(around, source, rangeWeight, nullptr, y, x, sums);
#endif
    (void)keepWeight;
    return x;
}
