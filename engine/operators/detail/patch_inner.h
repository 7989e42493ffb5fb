#pragma once
// The inner-pixel path that the HD patch filters share: pixels whose patch and search
// window lie wholly inside the picture are worked a tile at a time. A pixel z and its
// candidate z + o compare the same two patches as the pixel z + o and its candidate z, so
// each pair of offsets o and -o is worked once: the offset's squared differences are
// formed once per sample, each distance is summed from them by the patch's rows, and its
// similarity enters the sums of both pixels. The sums differ from the general path's only
// by float rounding.
//
// Only the diamonds of radius 1 and 2 (the HD grades') and search radii up to 10 are
// known here.

#include "core/simd_dispatch.h"
#include "core/types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

inline constexpr int MP_PATCH_TILE_ROWS = 16, MP_PATCH_TILE_COLUMNS = 256;
inline constexpr int MP_PATCH_TILE_MAX_K = 2, MP_PATCH_TILE_MAX_L = 10;
// Rows and row stride of the squared differences of one offset over a tile and its margin.
inline constexpr int MP_PATCH_SQUARE_ROWS = MP_PATCH_TILE_ROWS + MP_PATCH_TILE_MAX_L + 2 * MP_PATCH_TILE_MAX_K;
inline constexpr int MP_PATCH_SQUARE_STRIDE = MP_PATCH_TILE_COLUMNS + MP_PATCH_TILE_MAX_L + 2 * MP_PATCH_TILE_MAX_K;

inline bool MP_PatchTilesApply(int k, int l)
{
    return (k == 1 || k == 2) && l >= 0 && l <= MP_PATCH_TILE_MAX_L;
}

// The similarity exp(-(j / 65535)^2 / h^2) of a distance's table index j, with e^x formed
// by a polynomial in place of the run's table: a look-up of the table per candidate is the
// dearest step of the inner path, where the polynomial vectorises. Its result differs from
// the table's entry by at most 2e-7 of it. Below -87, where e^x leaves the normal range,
// the similarity is 0.
inline constexpr float MP_PATCH_EXP_FLOOR = -87.0f;
inline constexpr float MP_PATCH_EXP_ROUND = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer
inline constexpr float MP_PATCH_EXP_LOG2E = 1.44269504f, MP_PATCH_EXP_LN2_HIGH = 0.693359375f,
                       MP_PATCH_EXP_LN2_LOW = -2.12194440e-4f;
inline constexpr float MP_PATCH_EXP_POLY[5] = {1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f, 1.6666665459e-1f,
                                               5.0000001201e-1f};

inline float MP_PatchSimilarity(float distance, float inverseSquare)
{
    const int j = distance < 65535.0f ? int(distance) : 65535;
    const float t = float(j) * MP_INV_65535;
    const float x = std::max(-t * t * inverseSquare, MP_PATCH_EXP_FLOOR);
    const float n = (x * MP_PATCH_EXP_LOG2E + MP_PATCH_EXP_ROUND) - MP_PATCH_EXP_ROUND;
    const float r = (x - n * MP_PATCH_EXP_LN2_HIGH) - n * MP_PATCH_EXP_LN2_LOW;
    float p = MP_PATCH_EXP_POLY[0];
    for (int i = 1; i < 5; ++i)
        p = p * r + MP_PATCH_EXP_POLY[i];
    const float y = (p * (r * r) + r) + 1.0f;
    const float scale = std::bit_cast<float>((int(n) + 127) << 23);
    return x > MP_PATCH_EXP_FLOOR ? y * scale : 0.0f;
}

inline void MP_PatchSimilaritiesPlain(const float *distance, float inverseSquare, float *out, int first, int count)
{
    for (int i = first; i < count; ++i)
        out[i] = MP_PatchSimilarity(distance[i], inverseSquare);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight at a time, step for step: min(distance, 65535) truncated is the index
// above, a distance that is not a number included.
[[gnu::target("avx2")]] inline void MP_PatchSimilaritiesAvx2(const float *distances, float inverseSquare, float *out,
                                                             int count)
{
    const __m256 top = _mm256_set1_ps(65535.0f), unit = _mm256_set1_ps(MP_INV_65535);
    const __m256 inverse = _mm256_set1_ps(inverseSquare), floor = _mm256_set1_ps(MP_PATCH_EXP_FLOOR);
    const __m256 round = _mm256_set1_ps(MP_PATCH_EXP_ROUND), log2e = _mm256_set1_ps(MP_PATCH_EXP_LOG2E);
    const __m256 ln2High = _mm256_set1_ps(MP_PATCH_EXP_LN2_HIGH), ln2Low = _mm256_set1_ps(MP_PATCH_EXP_LN2_LOW);
    const __m256 one = _mm256_set1_ps(1.0f), sign = _mm256_set1_ps(-0.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 distance = _mm256_loadu_ps(distances + i);
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_min_ps(distance, top))), unit);
        const __m256 x = _mm256_max_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_xor_ps(t, sign), t), inverse), floor);
        const __m256 n = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(x, log2e), round), round);
        const __m256 r = _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(n, ln2High)), _mm256_mul_ps(n, ln2Low));
        __m256 p = _mm256_set1_ps(MP_PATCH_EXP_POLY[0]);
        for (int k = 1; k < 5; ++k)
            p = _mm256_add_ps(_mm256_mul_ps(p, r), _mm256_set1_ps(MP_PATCH_EXP_POLY[k]));
        const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p, _mm256_mul_ps(r, r)), r), one);
        const __m256 scale = _mm256_castsi256_ps(
            _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(n), _mm256_set1_epi32(127)), 23));
        const __m256 kept = _mm256_cmp_ps(x, floor, _CMP_GT_OQ);
        _mm256_storeu_ps(out + i, _mm256_and_ps(_mm256_mul_ps(y, scale), kept));
    }
    MP_PatchSimilaritiesPlain(distances, inverseSquare, out, i, count);
}

// The same sixteen at a time where the processor has AVX-512, step for step.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline void
MP_PatchSimilaritiesWide(const float *distances, float inverseSquare, float *out, int count)
{
    // The masked forms with every lane set: the plain ones start from a register this
    // compiler takes for unset.
    const __mmask16 all = 0xffff;
    const __m512 top = _mm512_set1_ps(65535.0f), unit = _mm512_set1_ps(MP_INV_65535);
    const __m512 inverse = _mm512_set1_ps(inverseSquare), floor = _mm512_set1_ps(MP_PATCH_EXP_FLOOR);
    const __m512 round = _mm512_set1_ps(MP_PATCH_EXP_ROUND), log2e = _mm512_set1_ps(MP_PATCH_EXP_LOG2E);
    const __m512 ln2High = _mm512_set1_ps(MP_PATCH_EXP_LN2_HIGH), ln2Low = _mm512_set1_ps(MP_PATCH_EXP_LN2_LOW);
    const __m512 one = _mm512_set1_ps(1.0f), sign = _mm512_set1_ps(-0.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 distance = _mm512_loadu_ps(distances + i);
        const __m512i index = _mm512_maskz_cvttps_epi32(all, _mm512_maskz_min_ps(all, distance, top));
        const __m512 t = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, index), unit);
        const __m512 x =
            _mm512_maskz_max_ps(all, _mm512_mul_ps(_mm512_mul_ps(_mm512_xor_ps(t, sign), t), inverse), floor);
        const __m512 n = _mm512_sub_ps(_mm512_add_ps(_mm512_mul_ps(x, log2e), round), round);
        const __m512 r = _mm512_sub_ps(_mm512_sub_ps(x, _mm512_mul_ps(n, ln2High)), _mm512_mul_ps(n, ln2Low));
        __m512 p = _mm512_set1_ps(MP_PATCH_EXP_POLY[0]);
        for (int k = 1; k < 5; ++k)
            p = _mm512_add_ps(_mm512_mul_ps(p, r), _mm512_set1_ps(MP_PATCH_EXP_POLY[k]));
        const __m512 y = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(p, _mm512_mul_ps(r, r)), r), one);
        const __m512 scale = _mm512_castsi512_ps(_mm512_maskz_slli_epi32(
            all, _mm512_add_epi32(_mm512_maskz_cvttps_epi32(all, n), _mm512_set1_epi32(127)), 23));
        const __mmask16 kept = _mm512_cmp_ps_mask(x, floor, _CMP_GT_OQ);
        _mm512_storeu_ps(out + i, _mm512_maskz_mul_ps(kept, y, scale));
    }
    MP_PatchSimilaritiesAvx2(distances + i, inverseSquare, out + i, count - i);
}
#endif

inline bool MP_PatchUseAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return mp_simd::level() == mp_simd::Level::Avx2;
#else
    return false;
#endif
}

// The similarities of `count` distances; sixteen lanes wide with `wide` (where the engine
// uses AVX-512), else eight with `useAvx2`.
inline void MP_PatchSimilarities(bool useAvx2, const float *distances, float inverseSquare, float *out, int count,
                                 bool wide = false)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        MP_PatchSimilaritiesWide(distances, inverseSquare, out, count);
        return;
    }
#endif
    (void)wide;
#if defined(__x86_64__) && defined(__GNUC__)
    if (useAvx2) {
        MP_PatchSimilaritiesAvx2(distances, inverseSquare, out, count);
        return;
    }
#endif
    (void)useAvx2;
    MP_PatchSimilaritiesPlain(distances, inverseSquare, out, 0, count);
}

// One row of squared differences, square[i] = (moved[i] - first[i])^2 for `count`
// samples. The rows never overlap, and saying so spares the vectorised loop its run-time
// overlap checks; the wide form masks its last run instead of finishing lane by lane.
inline void MP_PatchSquaresRow(const float *__restrict moved, const float *__restrict first, float *__restrict square,
                               int count)
{
    for (int i = 0; i < count; ++i) {
        const float d = moved[i] - first[i];
        square[i] = d * d;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline void
MP_PatchSquaresRowWide(const float *moved, const float *first, float *square, int count)
{
    for (int i = 0; i < count; i += 16) {
        const __mmask16 lanes = count - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - i)) - 1u);
        const __m512 d = _mm512_maskz_sub_ps(lanes, _mm512_maskz_loadu_ps(lanes, moved + i),
                                             _mm512_maskz_loadu_ps(lanes, first + i));
        _mm512_mask_storeu_ps(square + i, lanes, _mm512_maskz_mul_ps(lanes, d, d));
    }
}
#endif

// The squared differences between `plane` and the plane moved by `shift` over `rows` x
// `columns` samples from (x0, y0), into squares (rows of MP_PATCH_SQUARE_STRIDE); for the
// 13-point patch also each sample's three-point row sum t = d^2 + e^-1 (left + right), same
// layout, from column 1 to columns - 2.
// The three-point sums of one row, three[i] = square[i] + e1 x (square[i - 1] + square[i + 1])
// for i = 1..count - 2, the two rows apart.
inline void MP_PatchThreesRow(const float *__restrict square, float *__restrict three, float e1, int count)
{
    for (int rx = 1; rx < count - 1; ++rx)
        three[rx] = square[rx] + e1 * (square[rx - 1] + square[rx + 1]);
}

inline void MP_PatchOffsetSquares(const float *plane, int width, ptrdiff_t shift, int x0, int y0, int rows, int columns,
                                  int k, float *squares, float *threes, bool wide = false)
{
    const float e1 = std::exp(-1.0f);
    for (int ry = 0; ry < rows; ++ry) {
        const float *first = plane + ptrdiff_t(y0 + ry) * width + x0;
        const float *moved = first + shift;
        float *square = squares + ry * MP_PATCH_SQUARE_STRIDE;
#if defined(__x86_64__) && defined(__GNUC__)
        if (wide)
            MP_PatchSquaresRowWide(moved, first, square, columns);
        else
#endif
            MP_PatchSquaresRow(moved, first, square, columns);
        if (k != 2)
            continue;
        MP_PatchThreesRow(square, threes + ry * MP_PATCH_SQUARE_STRIDE, e1, columns);
    }
    (void)wide;
}

// The patch distances, on the table's scale, of `count` pixels from the 2k + 1 rows of
// squared differences their patches cover, squares[dy] (and for the 13-point patch the
// rows' three-point sums, threes[dy]) at the pixels' columns: the diamond's weights
// exp(-(dx^2 + dy^2)) factor by rows, so a row's part is a sum over the three-point sums,
// and the whole is scaled once.
inline void MP_PatchDistancesOfRows(int k, const float *const *squares, const float *const *threes, float *distance,
                                    int count)
{
    const float e1 = std::exp(-1.0f), e4 = std::exp(-4.0f);
    // The weighted sum over the sum of the weights, x 65535.
    const float weightSum = k == 2 ? 1.0f + 4.0f * e1 + 4.0f * (e1 * e1) + 4.0f * e4 : 1.0f + 4.0f * e1;
    const float scale = 65535.0f / weightSum;
    if (k == 2) {
        const float *up2 = squares[0], *mid = squares[2], *down2 = squares[4];
        const float *up1 = threes[1], *three = threes[2], *down1 = threes[3];
        for (int i = 0; i < count; ++i) {
            const float row0 = three[i] + e4 * (mid[i - 2] + mid[i + 2]);
            distance[i] = ((row0 + e1 * (up1[i] + down1[i])) + e4 * (up2[i] + down2[i])) * scale;
        }
    } else {
        const float *up = squares[0], *mid = squares[1], *down = squares[2];
        for (int i = 0; i < count; ++i)
            distance[i] = (mid[i] + e1 * ((mid[i - 1] + mid[i + 1]) + (up[i] + down[i]))) * scale;
    }
}

// The same for the pixels whose patches start at row `row` of the squares and threes of
// MP_PatchOffsetSquares (their centres at row + k, column k + i).
inline void MP_PatchRowDistances(int k, const float *squares, const float *threes, int row, float *distance, int count)
{
    const float *squareRows[2 * MP_PATCH_TILE_MAX_K + 1], *threeRows[2 * MP_PATCH_TILE_MAX_K + 1];
    for (int dy = 0; dy <= 2 * k; ++dy) {
        squareRows[dy] = squares + (row + dy) * MP_PATCH_SQUARE_STRIDE + k;
        threeRows[dy] = threes + (row + dy) * MP_PATCH_SQUARE_STRIDE + k;
    }
    MP_PatchDistancesOfRows(k, squareRows, threeRows, distance, count);
}

// The rows an offset's distances pass through when formed a row at a time: the last 2k + 1
// rows of squared differences and of three-point sums, in turn, and one row of distances.
struct MP_PatchRing {
    alignas(64) float squares[2 * MP_PATCH_TILE_MAX_K + 1][MP_PATCH_SQUARE_STRIDE];
    alignas(64) float threes[2 * MP_PATCH_TILE_MAX_K + 1][MP_PATCH_SQUARE_STRIDE];
    alignas(64) float distances[MP_PATCH_SQUARE_STRIDE];
};

// The distances of `rows` x `columns` pixels from (x0, y0) with their candidates moved by
// `shift` in `plane`, the values of MP_PatchOffsetSquares and MP_PatchRowDistances: each
// row of squared differences (and its three-point sums) is formed once, into the ring,
// and each row of distances as soon as its last row of squares is there, handed to
// done(distances, row). The ring stays in the first cache level, where the whole tile's
// squares would not.
template <typename Done>
inline void MP_PatchOffsetDistances(const float *plane, int width, ptrdiff_t shift, int x0, int y0, int rows,
                                    int columns, int k, MP_PatchRing &ring, bool wide, Done &&done)
{
    const float e1 = std::exp(-1.0f);
    const int span = 2 * k + 1, squareColumns = columns + 2 * k;
    for (int ry = 0; ry < rows + 2 * k; ++ry) {
        const float *first = plane + ptrdiff_t(y0 - k + ry) * width + (x0 - k);
        const float *moved = first + shift;
        float *square = ring.squares[ry % span];
#if defined(__x86_64__) && defined(__GNUC__)
        if (wide)
            MP_PatchSquaresRowWide(moved, first, square, squareColumns);
        else
#endif
            MP_PatchSquaresRow(moved, first, square, squareColumns);
        // The three-point sums of a patch's top and bottom rows go unread.
        if (k == 2 && ry > 0 && ry < rows + 2 * k - 1)
            MP_PatchThreesRow(square, ring.threes[ry % span], e1, squareColumns);
        const int row = ry - 2 * k;
        if (row < 0)
            continue;
        const float *squareRows[2 * MP_PATCH_TILE_MAX_K + 1], *threeRows[2 * MP_PATCH_TILE_MAX_K + 1];
        for (int dy = 0; dy < span; ++dy) {
            squareRows[dy] = ring.squares[(row + dy) % span] + k;
            threeRows[dy] = ring.threes[(row + dy) % span] + k;
        }
        MP_PatchDistancesOfRows(k, squareRows, threeRows, ring.distances, columns);
        done(static_cast<const float *>(ring.distances), row);
    }
    (void)wide;
}

// Calls work(oy, ox) for one offset of each pair o, -o of the diamond window of radius l:
// (1..l, 0) and (-r..r, oy) for oy = 1..l, r = l - oy.
template <typename Work> inline void MP_PatchForHalfWindow(int l, Work &&work)
{
    for (int oy = 0; oy <= l; ++oy) {
        const int r = l - oy;
        for (int ox = oy == 0 ? 1 : -r; ox <= r; ++ox)
            work(oy, ox);
    }
}

// The tiled paths form the similarities of a group of offsets first and keep them; each
// pixel then takes the group's candidates in one go, its sums held in registers, rather
// than every sum being loaded and stored twice per offset. Per offset of the group, the
// similarities of its pixels z (rows from the tile's top row less oy, columns from its
// first column less max(ox, 0)) with their candidates z + o, in rows of
// MP_PATCH_SQUARE_STRIDE.
inline constexpr int MP_PATCH_GROUP = 8;
inline constexpr int MP_PATCH_GROUP_ROWS = MP_PATCH_TILE_ROWS + MP_PATCH_TILE_MAX_L;

struct MP_PatchOffset {
    int oy, ox;
};

// One term of a pixel's sums: the similarities of a row of pixels with their candidates,
// and the candidate of the row's first pixel (an index into the planes).
struct MP_PatchTerm {
    const float *similarity;
    ptrdiff_t at;
};

// The group's terms for tile row `ty` of a tile from (x0, y0) in planes of `width`, in the
// order adding offset by offset and row by row takes them: per offset, at oy = 0 the
// candidate z + o before z - o (the same row of similarities, worked in that order), else
// z - o first (its similarity comes from the row oy rows above, worked earlier). Returns
// their count. A path whose tiles hold more rows has slots of its own size.
inline constexpr int MP_PATCH_SLOT_SIZE = MP_PATCH_GROUP_ROWS * MP_PATCH_SQUARE_STRIDE;
template <int SlotSize = MP_PATCH_SLOT_SIZE>
inline int MP_PatchGroupTerms(const float (*similarities)[SlotSize], const MP_PatchOffset *group, int count, int width,
                              int x0, int y0, int ty, MP_PatchTerm *terms)
{
    int n = 0;
    for (int g = 0; g < count; ++g) {
        const int oy = group[g].oy, ox = group[g].ox;
        const float *slot = similarities[g];
        const MP_PatchTerm ahead{slot + (ty + oy) * MP_PATCH_SQUARE_STRIDE + std::max(ox, 0),
                                 ptrdiff_t(y0 + ty + oy) * width + x0 + ox};
        const MP_PatchTerm behind{slot + ty * MP_PATCH_SQUARE_STRIDE + std::max(0, -ox),
                                  ptrdiff_t(y0 + ty - oy) * width + x0 - ox};
        terms[n++] = oy == 0 ? ahead : behind;
        terms[n++] = oy == 0 ? behind : ahead;
    }
    return n;
}

// A run of pixels' sums in one value, `Lanes` floats: sixteen where the engine uses
// AVX-512's registers, else eight; each lane does the single-precision operations of one
// pixel. (Spelt out per width: the compiler drops the attribute from an alias of a
// dependent width.)
template <int Lanes> struct MP_PatchVector;
template <> struct MP_PatchVector<8> {
    typedef float type __attribute__((vector_size(32)));
};
template <> struct MP_PatchVector<16> {
    typedef float type __attribute__((vector_size(64)));
};
template <int Lanes> using MP_PatchLanes = typename MP_PatchVector<Lanes>::type;
static_assert(sizeof(MP_PatchLanes<8>) == 8 * sizeof(float) && sizeof(MP_PatchLanes<16>) == 16 * sizeof(float));

// Loads and stores by reference: a by-value vector wider than the instruction set's
// registers would change the calling convention between the sets the engine is built for.
template <int Lanes> inline void MP_PatchLoad(MP_PatchLanes<Lanes> &v, const float *from)
{
    std::memcpy(&v, from, sizeof v);
}

template <int Lanes> inline void MP_PatchStore(float *to, const MP_PatchLanes<Lanes> &v)
{
    std::memcpy(to, &v, sizeof v);
}
