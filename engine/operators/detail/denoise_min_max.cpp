/*
 * Evens out isolated brightness noise in a single pass: each pixel is multiplied by a gain that
 * draws its luminance towards the mean of its 3 x 3 block, the less so the wider the block's range
 * of values. The operator first fills a luminance plane and two lookup tables, which all later
 * steps only read. If the frame needs a mix, it asks for the gain pixel by pixel; otherwise whole
 * rows of gains are computed, with vector instructions where the processor has them, and applied
 * straight to the destination. Scalar and vector code must keep the same arithmetic, or the result
 * would depend on the processor.
 */
#include "operators/detail/denoise_min_max.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/colour_pixels.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kDenoiseMinMaxStrengthRow = 0, kDenoiseMinMaxMaskRow = 1, kDenoiseMinMaxLayerRow = 2,
              kDenoiseMinMaxGeometryRow = 3;

// Both tables are indexed directly by a 16-bit luminance and are refilled on each run, since the
// curve comes from the parameters.
struct MinMaxTables {
    float maskCurve[MP_CURVE_TABLE_SIZE];
    // 1/9 over the centre luminance: the nine-value sum times this entry is their mean
    // over the centre.
    float ninthReciprocal[MP_CURVE_TABLE_SIZE];
};
MP_CalcLocal<MinMaxTables> g_minMaxTables;

#if defined(__x86_64__) && defined(__GNUC__)
// Eight or sixteen 16-bit values from `at` on, widened.
[[gnu::target("avx2")]] inline __m256i load8(const uint16_t *at)
{
    // Zero extension keeps values above 32767 positive for the signed 32-bit comparisons that
    // follow. The load needs no alignment, as the neighbours start at odd offsets.
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
}

[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline __m512i load16(const uint16_t *at)
{
    // The zero-masked form: the plain one starts from an undefined register, which the
    // compiler warns about.
    return _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)));
}
#endif

// Borrows the plane and the table, which must outlive it. Its methods change nothing in it, so the
// bands can share one instance.
struct Neighbourhood {
    const float *ninthReciprocal;
    const uint16_t *luminance;
    int width, height;
    float rangeGain; // (1 - k1) x 10 + 1
    // Weight of the correction: at 0 every gain is 1.
    float k2;
    bool panorama;

    // The gain v of pixel (x, y) before the masking curve: 1 where the nine values are
    // all equal or the centre is black.
    float gain(int x, int y) const
    {
        const uint16_t *row = luminance + size_t(y) * size_t(width);
        const uint16_t *above = luminance + size_t(MP_RowAbove(y)) * size_t(width);
        const uint16_t *below = luminance + size_t(MP_RowBelow(y, height)) * size_t(width);
        const int left = MP_ColumnLeft(x, width, panorama);
        const int right = MP_ColumnRight(x, width, panorama);
        const int l0 = row[x];
        // The table entry for 0 is about 111, so without this return a black centre with brighter
        // neighbours would get an enormous gain.
        if (l0 == 0)
            return 1.0f;
        const int a0 = above[left], a1 = above[x], a2 = above[right];
        const int r0 = row[left], r2 = row[right];
        const int b0 = below[left], b1 = below[x], b2 = below[right];
        const int lowest = std::min(std::min(std::min(a0, a1), std::min(a2, r0)),
                                    std::min(std::min(l0, r2), std::min(std::min(b0, b1), b2)));
        const int highest = std::max(std::max(std::max(a0, a1), std::max(a2, r0)),
                                     std::max(std::max(l0, r2), std::max(std::max(b0, b1), b2)));
        // For equal values the formula gives slightly less than 1, because 0.111111 is below one
        // ninth and the centre carries an offset of 0.001. Returning 1 keeps flat areas unchanged.
        if (lowest == highest)
            return 1.0f;
        // At most 9 x 65535 = 589815, which fits an int and converts to float without rounding.
        const int sum = a0 + a1 + a2 + r0 + l0 + r2 + b0 + b1 + b2;
        // At the largest rangeGain, 11, a range of 6000 already reaches the cap of 1; at 1.39 it
        // gives only about 0.13.
        const float spread = std::min(1.0f, float(highest - lowest) * MP_INV_65535 * rangeGain);
        const float ratio = float(sum) * ninthReciprocal[l0];
        // Spread 1 gives gain 1, spread 0 the full ratio weighted by k2. Example at strength 0.5
        // (rangeGain 6.2, k2 0.955): centre 2000 among eight values of 2180 has ratio 1.08 and
        // spread 0.017, so the gain is about 1.075 and the pixel becomes about 2150.
        return 1.0f - k2 + k2 * (ratio * (1.0f - spread) + spread);
    }

    // gain() of every pixel of row y into `gains`. Between the first and the last column
    // the pixels go eight or sixteen at once: integer minimum, maximum and sum are exact
    // in any order, the mean's reciprocal is computed (the table holds the same division)
    // and the float steps are gain()'s, so the gains are the same bits.
    void row(int y, float *gains) const
    {
        int x = 0;
        // The vector code reads columns x - 1 and x + 1 directly, without clamping or wrapping, so
        // the first and last columns must go through gain(). Pictures of one or two columns have
        // no interior and are left entirely to the loop below.
        if (width > 2) {
            gains[0] = gain(0, y);
            x = 1;
#if defined(__x86_64__) && defined(__GNUC__)
            // These functions are compiled for instruction sets that the rest of the program may
            // not assume, so they may be called only after this test. Without a match x stays 1
            // and the loop below does the row.
            if (mp_simd::avx512())
                x = rowAvx512(y, gains);
            else if (mp_simd::level() == mp_simd::Level::Avx2)
                x = rowAvx2(y, gains);
#endif
        }
        // Takes up where the vectors stopped: the interior columns too few for a whole vector,
        // then the last column.
        for (; x < width; ++x)
            gains[x] = gain(x, y);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // The interior columns from 1 on in whole vectors; returns the first column not done.
    [[gnu::target("avx2")]] int rowAvx2(int y, float *gains) const
    {
        // Only the row choice is clamped here, once per row; it is the same for all columns.
        const uint16_t *rows[3] = {luminance + size_t(MP_RowAbove(y)) * size_t(width),
                                   luminance + size_t(y) * size_t(width),
                                   luminance + size_t(MP_RowBelow(y, height)) * size_t(width)};
        const __m256 one = _mm256_set1_ps(1.0f), scale = _mm256_set1_ps(MP_INV_65535),
                     gainOfRange = _mm256_set1_ps(rangeGain), ninth = _mm256_set1_ps(0.111111f),
                     offset = _mm256_set1_ps(0.001f), strength = _mm256_set1_ps(k2), base = _mm256_set1_ps(1.0f - k2);
        int x = 1;
        // The rightmost value read is column x + 8, so the bound keeps it inside the row. With
        // width 20 the blocks start at 1 and 9, and 17 is returned, leaving columns 17 to 19.
        for (; x + 8 <= width - 1; x += 8) {
            const __m256i centre = load8(rows[1] + x);
            __m256i lowest = centre, highest = centre, sum = centre;
            for (int r = 0; r < 3; ++r)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The centre already seeds minimum, maximum and sum; adding it again would
                    // count it twice.
                    if (r == 1 && dx == 0)
                        continue;
                    const __m256i n = load8(rows[r] + x + dx);
                    lowest = _mm256_min_epi32(lowest, n);
                    highest = _mm256_max_epi32(highest, n);
                    sum = _mm256_add_epi32(sum, n);
                }
            const __m256 range = _mm256_cvtepi32_ps(_mm256_sub_epi32(highest, lowest));
            // Multiplied in the same order as in gain(), since another grouping could round
            // differently.
            const __m256 spread = _mm256_min_ps(_mm256_mul_ps(_mm256_mul_ps(range, scale), gainOfRange), one);
            // The quotient that the table holds for this centre, computed in place to spare eight
            // separate lookups.
            const __m256 reciprocal = _mm256_div_ps(ninth, _mm256_add_ps(_mm256_cvtepi32_ps(centre), offset));
            const __m256 ratio = _mm256_mul_ps(_mm256_cvtepi32_ps(sum), reciprocal);
            const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(ratio, _mm256_sub_ps(one, spread)), spread);
            const __m256 g = _mm256_add_ps(base, _mm256_mul_ps(strength, mixed));
            // The formula runs for all lanes, even those where gain() returns early. This mask
            // marks them, and the blend then puts 1 in their place.
            const __m256i flat = _mm256_or_si256(_mm256_cmpeq_epi32(centre, _mm256_setzero_si256()),
                                                 _mm256_cmpeq_epi32(lowest, highest));
            _mm256_storeu_ps(gains + x, _mm256_blendv_ps(g, one, _mm256_castsi256_ps(flat)));
        }
        return x;
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int rowAvx512(int y, float *gains) const
    {
        // The zero-masked forms, as in load16.
        constexpr __mmask16 all = 0xFFFF;
        const uint16_t *rows[3] = {luminance + size_t(MP_RowAbove(y)) * size_t(width),
                                   luminance + size_t(y) * size_t(width),
                                   luminance + size_t(MP_RowBelow(y, height)) * size_t(width)};
        const __m512 one = _mm512_set1_ps(1.0f), scale = _mm512_set1_ps(MP_INV_65535),
                     gainOfRange = _mm512_set1_ps(rangeGain), ninth = _mm512_set1_ps(0.111111f),
                     offset = _mm512_set1_ps(0.001f), strength = _mm512_set1_ps(k2), base = _mm512_set1_ps(1.0f - k2);
        int x = 1;
        // Sixteen columns at a time need their right neighbour, column x + 16, inside the row: the
        // narrowest picture that gets a block here has 18 columns.
        for (; x + 16 <= width - 1; x += 16) {
            const __m512i centre = load16(rows[1] + x);
            __m512i lowest = centre, highest = centre, sum = centre;
            for (int r = 0; r < 3; ++r)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (r == 1 && dx == 0)
                        continue;
                    const __m512i n = load16(rows[r] + x + dx);
                    // All mask bits are set, so no lane is zeroed and the result is that of the
                    // plain minimum.
                    lowest = _mm512_maskz_min_epi32(all, lowest, n);
                    highest = _mm512_maskz_max_epi32(all, highest, n);
                    sum = _mm512_add_epi32(sum, n);
                }
            const __m512 range = _mm512_maskz_cvtepi32_ps(all, _mm512_sub_epi32(highest, lowest));
            const __m512 spread =
                _mm512_maskz_min_ps(all, _mm512_mul_ps(_mm512_mul_ps(range, scale), gainOfRange), one);
            const __m512 reciprocal =
                _mm512_div_ps(ninth, _mm512_add_ps(_mm512_maskz_cvtepi32_ps(all, centre), offset));
            const __m512 ratio = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, sum), reciprocal);
            const __m512 mixed = _mm512_add_ps(_mm512_mul_ps(ratio, _mm512_sub_ps(one, spread)), spread);
            const __m512 g = _mm512_add_ps(base, _mm512_mul_ps(strength, mixed));
            // Here the comparisons give one bit per lane instead of a full-width mask, so the two
            // conditions join with a plain or.
            const __mmask16 flat =
                _mm512_cmpeq_epi32_mask(centre, _mm512_setzero_si512()) | _mm512_cmpeq_epi32_mask(lowest, highest);
            _mm512_storeu_ps(gains + x, _mm512_mask_blend_ps(flat, g, one));
        }
        return x;
    }
#endif
};

} // namespace

int32_t MP_calcPixelDeNoiseMinMax(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // At strength 1, k is 0.99, k1 about 0.96 and k2 about 0.997. As k1 is the fourth power of k,
    // it is proportional to the strength: 0.5 gives about 0.48. k2 rises steeply instead and is
    // already about 0.955 there.
    const float k = 0.99f * std::pow(params->p[kDenoiseMinMaxStrengthRow][0], 0.25f);
    const float k1 = std::pow(k, 4.0f);
    const float k2 = std::pow(k, 0.25f);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Asks for at least one entry, so an empty picture does not request a buffer of size zero.
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1));
    if (!luminance)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kDenoiseMinMaxLayerRow,
                           kDenoiseMinMaxGeometryRow);
    // Taken from the source before any output is written. Neighbours are later read from this
    // plane alone, so pixels already written cannot influence the gains of others.
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params,
                          MP_BandsPerThread * MP_UI_GetThreadCount());

    const float *curve = params->p[kDenoiseMinMaxMaskRow];
    // Fetched once here; the worker functions get this reference instead of asking for the tables
    // themselves.
    MinMaxTables &tables = g_minMaxTables.ref();
    MP_RunTableSlices(MP_ToneTableSlices(), [curve, &tables](int first, int end) {
        MP_cubicSplineToLUT(first, end, tables.maskCurve, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        // The offset keeps entry 0 finite, though gain() returns before using it. Entry 1000 is
        // about 0.000111, and a block sum of 9000 times it gives 1.
        for (int i = first; i < end; ++i)
            tables.ninthReciprocal[i] = 0.111111f / (float(i) + 0.001f);
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const auto &maskCurve = tables.maskCurve;
    const Neighbourhood around{tables.ninthReciprocal,      plane, width, height, (1.0f - k1) * 10.0f + 1.0f, k2,
                               MP_UI_GetPanoramaMode() != 0};
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const float q = maskCurve[plane[size_t(y) * rowLength + size_t(x)]];
                const float v = around.gain(x, y);
                const MP_Color c = MP_ColorFromRGB16(px);
                // Equal to c x (1 + q (v - 1)): curve value 0 keeps the colour, 1 applies the full
                // gain. The result stays in fractions for the frame to mix.
                return MP_Color{c.r * (1.0f - q) + c.r * v * q, c.g * (1.0f - q) + c.g * v * q,
                                c.b * (1.0f - q) + c.b * v * q};
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                // One row of gains per call, reused for each row of the band, so bands running at
                // once do not share it.
                std::vector<float> gains(rowLength);
                for (int y = firstRow; y < endRow; ++y) {
                    around.row(y, gains.data());
                    for (int x = 0; x < width; ++x) {
                        const size_t p = size_t(y) * rowLength + size_t(x);
                        const float q = maskCurve[plane[p]];
                        // The same blend as in the mixing path, folded into one factor for the
                        // three channels.
                        const float gain = q * gains[size_t(x)] + (1.0f - q);
                        // A pixel needs only its own samples from the source, each read before it
                        // is written, so this path also works when source and destination are one
                        // buffer.
                        const uint16_t *in = source + 3 * p;
                        uint16_t *out = destination + 3 * p;
                        for (int c = 0; c < 3; ++c)
                            out[c] = MP_SampleFromFloat(float(in[c]) * gain);
                    }
                }
            },
            8);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
