/*
 * Sharpens local contrast by multiplying each pixel with one gain, derived from the weighted
 * differences between luminances in its neighbourhood. Three operators share one runner, which
 * builds a luminance plane, a spatial weight table, two difference tables and a curve, and then
 * lets an EdgeEffect read them while the rows are processed. All of these must be complete before
 * the first pixel is computed, and they live in the runner's stack frame. Enhance splits its work
 * into a level per pixel, vectorised where the processor allows, and a colour step; the other two
 * compute a pixel in one call.
 */
#include "operators/detail/edge_enhancers.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

// The kind decides which parameter rows are read, what the difference tables hold and which branch
// of EdgeEffect::colour() runs.
enum class EdgeKind { Enhance, Colour, Artwork };

// The spatial weight table reaches 500 columns to each side: a kernel of reach 500 has a
// centre row 501 wide, whose outermost columns the walk leaves out.
constexpr int kEdgeMaxReach = 500;
// A difference table holds 2^17 entries, the difference d = neighbour - centre at 65536 + d.
constexpr int kEdgeDiffSize = 2 * 65536;

struct EdgeReach {
    int reach, step;
};

// Every slider is held to 0..1 (NaN to 0) through MP_Clamp01: a preset value outside it would
// turn the exponents negative and the tables infinite.

EdgeReach edgeReachOf(const MP_Params *params)
{
    // The reach must not pass kEdgeMaxReach: it is the lower bound of a clamp in the runner whose
    // upper bound is that constant.
    const MP_SteppedReach stepped = MP_StepReach(MP_SliderReach(params, 0, 500.0f, float(kEdgeMaxReach)), params);
    return {stepped.reach, stepped.step};
}

// The per-pixel work of the three operators over the tables of one run.
struct EdgeEffect {
    EdgeKind kind;
    MP_SuperquadricWalk around;
    // Valid from -65535 to 65535. The roles differ by kind: Enhance keeps the signed difference in
    // diffA and the closeness weight in diffB, Colour and Artwork the other way round.
    const float *diffA, *diffB; // centres: entry d for d = neighbour - centre
    const float *curve;         // masking curve (Enhance) or hue closeness (Colour)
    // macro is used by Enhance alone and is 0 for the others, where the same slider shapes diffB's
    // exponent instead. Artwork reads neither field.
    float macro, micro;         // Makrodetail D and Mikrodetail m
    float target[3];            // unit target colour (Colour)

    // The effect colour e of pixel (x, y) with source colour c.
    MP_Color colour(int x, int y, const MP_Color &c) const
    {
        const int centre = around.luminance[size_t(y) * size_t(around.width) + size_t(x)];
        const float length = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
        float k = 1.0f;
        switch (kind) {
        case EdgeKind::Enhance:
            // The mixed run arrives here pixel by pixel and uses the same two steps as the direct
            // run, so a change to either step reaches both.
            return enhanced(centre, enhanceLevel(x, y, centre), c);
        case EdgeKind::Colour: {
            // Scales the pixel to about unit length, so that hue is compared and not brightness;
            // the 0.001 keeps black from dividing by zero.
            const float inverse = 1.0f / (length + 0.001f);
            const float delta = std::fabs(target[0] - c.r * inverse) + std::fabs(target[1] - c.g * inverse) +
                                std::fabs(target[2] - c.b * inverse);
            // Closeness falls steeply because the curve is a 24th power. A delta of 0.03 gives an
            // index near 64879, a curve value of about 0.79 and t of about 0.76; a delta of 0.3
            // gives about 0.08, below the 0.1 threshold.
            const int index = std::clamp(int((1.0f - delta * 0.333333f) * 65535.0f), 0, 65535);
            // Removes the lowest tenth of the curve and stretches the rest back to 0..1. Pixels at
            // or below the threshold keep their colour and skip the costly walk.
            const float t = (curve[index] - 0.1f) / 0.9f;
            if (!(t > 0.0f))
                return c;
            // The sum starts above 0: it never divides by zero.
            float sum = 0.0001f, weighted = 0.0f;
            // diffB is negative where the neighbour is the brighter, so l is positive for a pixel
            // brighter than its surroundings and raises the gain: bright pixels get brighter, dark
            // ones darker.
            auto visit = [&](size_t, int neighbour, float spatialWeight) {
                const int d = neighbour - centre;
                const float w = spatialWeight * diffA[d];
                sum += w;
                weighted += w * diffB[d];
            };
            around.walk(x, y, visit);
            const float l = weighted / sum;
            // micro blends a plain gain l + 1 with one relative to the colour's length, which
            // moves dark pixels more. At l = 0.1 the first is 1.1 and the second, for an inverse
            // of 2, is 2.0. With micro = 0 and t = 0.5 the result is 1.05.
            k = ((l + 1.0f) * (1.0f - micro) + (5.0f * l * inverse + 1.0f) * micro) * t + (1.0f - t);
            break;
        }
        // Needs two walks: the first finds a local mean in which neighbours close to the centre
        // count most, the second measures the differences around that mean. The pixel's own
        // luminance affects the second walk only through the mean.
        case EdgeKind::Artwork: {
            float sum = 0.0f, moment = 0.0f;
            auto meanVisit = [&](size_t, int neighbour, float spatialWeight) {
                const float w = spatialWeight * diffA[neighbour - centre];
                sum += w;
                moment += float(neighbour) * w;
            };
            around.walk(x, y, meanVisit);
            // Without any weight there is no mean to compare with, and the pixel stays as it is.
            if (!(sum > 0.0f))
                return c;
            // A weighted mean of 16-bit values; held to them against rounding.
            const int mean = std::clamp(int(((moment * MP_INV_65535) / sum) * 65535.0f), 0, 65535);
            float sum2 = 0.0f, weighted = 0.0f;
            auto visit = [&](size_t, int neighbour, float spatialWeight) {
                // Measured from the mean, not from the centre. The table index stays in range only
                // because the mean is held to 16 bits.
                const int d = neighbour - mean;
                const float w = spatialWeight * diffA[d];
                sum2 += w;
                weighted += w * diffB[d];
            };
            around.walk(x, y, visit);
            // Above 1 where the weighted differences say the neighbours lie below the mean, below
            // 1 where they lie above it.
            k = sum2 > 0.0f ? weighted / sum2 + 1.0f : 1.0f;
            break;
        }
        }
        return {c.r * k, c.g * k, c.b * k};
    }

    // Enhance's weighted level L of pixel (x, y), whose luminance is `centre`.
    float enhanceLevel(int x, int y, int centre) const
    {
        // The result is a weighted mean of signed roots. If every neighbour is 16384 brighter than
        // the centre, each entry of diffA is about -0.5, and so is the level.
        float sum = 0.0f, weighted = 0.0f;
        auto visit = [&](size_t, int neighbour, float spatialWeight) {
            const int d = neighbour - centre;
            const float w = spatialWeight * diffB[d];
            sum += w;
            weighted += w * diffA[d];
        };
        around.walk(x, y, visit);
        return sum > 0.0f ? weighted / sum : 0.0f;
    }

    // Enhance's effect colour of a pixel of luminance `centre`, level l and colour c.
    MP_Color enhanced(int centre, float l, const MP_Color &c) const
    {
        const float length = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
        // micro blends the relative and the plain gain, macro then blends the result with 1. With
        // l = 0.1, micro = 0 and macro = 0.5, f is 1.13 * 0.5 + 0.5 = 1.065. At macro = 0 it is 1
        // whatever the level.
        const float f = ((5.0f * l / (length + 0.001f) + 1.0f) * micro + (1.3f * l + 1.0f) * (1.0f - micro)) * macro +
                        (1.0f - macro);
        // The masking curve is looked up by the pixel's own luminance; where it is 0 the gain is 1
        // and the pixel is unchanged.
        const float v = curve[centre];
        const float k = f * v + (1.0f - v);
        return {c.r * k, c.g * k, c.b * k};
    }

    // enhanceLevel() of every pixel of row y into `levels`. Pixels whose rows all stay
    // inside the picture go eight or sixteen at once.
    void enhanceLevels(int y, float *levels) const
    {
        const uint16_t *row = around.luminance + size_t(y) * size_t(around.width);
        const int width = around.width;
        int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        // The vector code loads row + dx without wrapping or clamping columns, so it may only run
        // where columnReach columns exist on both sides. With a width of 1000 and a columnReach of
        // 100 these are columns 100 to 899.
        const int interiorEnd = width - around.columnReach;
        if (around.columnReach < interiorEnd && (mp_simd::avx512() || mp_simd::level() == mp_simd::Level::Avx2)) {
            // The left margin goes through the walk, which deals with columns outside the picture.
            // Pictures too narrow for an interior never get here.
            for (; x < around.columnReach; ++x)
                levels[x] = enhanceLevel(x, y, row[x]);
            x = mp_simd::avx512() ? enhanceLevelsAvx512(y, x, interiorEnd, levels)
                                  : enhanceLevelsAvx2(y, x, interiorEnd, levels);
        }
#endif
        // Finishes what is left: the interior pixels that did not fill a vector and the right
        // margin, or the whole row when no vector code ran.
        for (; x < width; ++x)
            levels[x] = enhanceLevel(x, y, row[x]);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // The interior levels from x on in whole vectors up to `end`. The table entries are
    // computed (diffB[d] = 1 / (|d| / 65535 + 0.001), diffA[d] = -sign(d) sqrt(|d| / 65535),
    // +0 at d = 0) in the tables' single-precision steps, and each lane sums in the walk's
    // order, so the levels are the same bits. Returns the first pixel not done.
    [[gnu::target("avx2")]] int enhanceLevelsAvx2(int y, int x, int end, float *levels) const
    {
        int firstDy, lastDy;
        // The loads below address row y + dy directly, so this range has to stay inside the
        // picture.
        around.rowsAround(y, firstDy, lastDy);
        const __m256 scale = _mm256_set1_ps(MP_INV_65535), offset = _mm256_set1_ps(0.001f), one = _mm256_set1_ps(1.0f),
                     sign = _mm256_set1_ps(-0.0f), zero = _mm256_setzero_ps();
        for (; x + 8 <= end; x += 8) {
            const size_t at = size_t(y) * size_t(around.width) + size_t(x);
            // Widened to 32 bits, since differences run from -65535 to 65535 and do not fit in 16.
            const __m256i centre =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(around.luminance + at)));
            __m256 sum = zero, weighted = zero;
            for (int dy = firstDy; dy <= lastDy; dy += around.step) {
                // Held to columnReach because a row of the weight table has no more columns than
                // that to each side.
                const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
                const float *weights = around.spatial + dy * around.spatialStride;
                const uint16_t *row = around.luminance + size_t(y + dy) * size_t(around.width) + size_t(x);
                // Starts at the left end and not at the centre: a half-width of 10 with step 4
                // visits -10, -6, -2, 2, 6 and 10. A different start would pick other neighbours
                // and other weights.
                for (int dx = -half; dx <= half; dx += around.step) {
                    const __m256i d = _mm256_sub_epi32(
                        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + dx))), centre);
                    const __m256 distance = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_abs_epi32(d)), scale);
                    const __m256 range = _mm256_div_ps(one, _mm256_add_ps(distance, offset));
                    const __m256 root = _mm256_sqrt_ps(distance);
                    // Flips the sign bit only where the neighbour is strictly brighter, so equal
                    // luminances keep +0.
                    const __m256 signedRoot = _mm256_xor_ps(
                        root, _mm256_and_ps(sign, _mm256_castsi256_ps(_mm256_cmpgt_epi32(d, _mm256_setzero_si256()))));
                    const __m256 w = _mm256_mul_ps(_mm256_set1_ps(weights[dx]), range);
                    sum = _mm256_add_ps(sum, w);
                    weighted = _mm256_add_ps(weighted, _mm256_mul_ps(w, signedRoot));
                }
            }
            // Lanes without weight divide by 1 and are then masked to 0, which matches the scalar
            // function's result for an empty sum.
            const __m256 positive = _mm256_cmp_ps(sum, zero, _CMP_GT_OQ);
            const __m256 level = _mm256_div_ps(weighted, _mm256_blendv_ps(one, sum, positive));
            _mm256_storeu_ps(levels + x, _mm256_and_ps(level, positive));
        }
        return x;
    }

    // The same steps as the AVX2 version on sixteen pixels, with mask registers in place of the
    // blend and sign operations. It needs the same interior range and also returns the first pixel
    // not done.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int enhanceLevelsAvx512(int y, int x, int end,
                                                                                       float *levels) const
    {
        // The zero-masked forms: the plain ones start from an undefined register, which
        // the compiler warns about.
        constexpr __mmask16 all = 0xFFFF;
        int firstDy, lastDy;
        around.rowsAround(y, firstDy, lastDy);
        const __m512 scale = _mm512_set1_ps(MP_INV_65535), offset = _mm512_set1_ps(0.001f), one = _mm512_set1_ps(1.0f),
                     zero = _mm512_setzero_ps();
        for (; x + 16 <= end; x += 16) {
            const size_t at = size_t(y) * size_t(around.width) + size_t(x);
            const __m512i centre = _mm512_maskz_cvtepu16_epi32(
                all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(around.luminance + at)));
            __m512 sum = zero, weighted = zero;
            for (int dy = firstDy; dy <= lastDy; dy += around.step) {
                const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
                const float *weights = around.spatial + dy * around.spatialStride;
                const uint16_t *row = around.luminance + size_t(y + dy) * size_t(around.width) + size_t(x);
                for (int dx = -half; dx <= half; dx += around.step) {
                    const __m512i d =
                        _mm512_sub_epi32(_mm512_maskz_cvtepu16_epi32(
                                             all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + dx))),
                                         centre);
                    const __m512 distance =
                        _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, _mm512_maskz_abs_epi32(all, d)), scale);
                    const __m512 range = _mm512_div_ps(one, _mm512_add_ps(distance, offset));
                    const __m512 root = _mm512_maskz_sqrt_ps(all, distance);
                    // Negated where the neighbour is the brighter.
                    const __m512 signedRoot =
                        _mm512_mask_sub_ps(root, _mm512_cmpgt_epi32_mask(d, _mm512_setzero_si512()), zero, root);
                    const __m512 w = _mm512_mul_ps(_mm512_set1_ps(weights[dx]), range);
                    sum = _mm512_add_ps(sum, w);
                    weighted = _mm512_add_ps(weighted, _mm512_mul_ps(w, signedRoot));
                }
            }
            const __mmask16 positive = _mm512_cmp_ps_mask(sum, zero, _CMP_GT_OQ);
            // The zero-masking division leaves 0 in lanes whose sum is not positive, so no
            // substitute divisor is needed.
            _mm512_storeu_ps(levels + x, _mm512_maskz_div_ps(positive, weighted, sum));
        }
        return x;
    }
#endif
};

// Runs one operator from parameters to finished rows. Returns MP_OUTOFMEMORY before anything is
// written to the destination, MP_SUCCESS at once for an empty picture, and MP_ABORTED if the abort
// flag is set at the end.
int32_t runEdgeEnhancer(EdgeKind kind, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        MP_Params *params)
{
    const bool enhance = kind == EdgeKind::Enhance;
    // Artwork has no rows for micro detail or for a mask or colour, so its layer and geometry rows
    // come two earlier.
    const int layerRow = kind == EdgeKind::Artwork ? 2 : 4;
    const int geometryRow = kind == EdgeKind::Artwork ? 3 : 5;
    const EdgeReach reach = edgeReachOf(params);
    const int threads = MP_UI_GetThreadCount();
    // Sets only how the weight and difference tables are divided, not the picture's rows.
    const int pieces = enhance ? std::min(16, threads) : threads;
    // The widest row the kernel shape visits can pass the reach (odd half-widths, a reach
    // cut to the loop step); the table stops at 500 columns.
    const int16_t *halfWidths = params->lx + MP_MAX_KERNEL_HEIGHT;
    // A reach of 100 with a widest row of 101 gives a columnReach of 101 and a stride of 203.
    const int columnReach = std::clamp(std::max(reach.reach, int(params->lx_max)), reach.reach, kEdgeMaxReach);
    const int spatialStride = 2 * columnReach + 1;

    // Negative sizes count as 0, and at least one element is requested. An empty picture is
    // recognised only after the allocations, so it too can return MP_OUTOFMEMORY.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer spatial = MP_GetWorkBuffer<float>(size_t(2 * reach.reach + 1) * size_t(spatialStride));
    std::vector<float> tables;
    try {
        // One block in three parts: the two difference tables of 131072 floats each, then the
        // curve.
        tables.resize(2 * size_t(kEdgeDiffSize) + MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!luminance || !spatial)
        return MP_OUTOFMEMORY;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_OperatorFrame frame(width, height, source, destination, params, layerRow, geometryRow);

    // Neighbours are read from this plane, never from the source. The direct run below can
    // therefore write over pixels that later ones have as neighbours.
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params,
                          enhance ? threads : MP_BandsPerThread * threads);

    const float r = float(reach.reach);
    // At distance r along an axis the argument is 32767.5 for Enhance and Colour and 1 for
    // Artwork; at the corner dx = dy = r it is twice that.
    const float scale = kind == EdgeKind::Artwork ? 1.0f / (r * r) : 65535.0f / (2.0f * r * r);
    // Points at the entry for dx = 0, dy = 0 in the middle of the table, so both offsets may be
    // negative.
    float *spatialCentre = spatial.as<float>() + size_t(reach.reach) * size_t(spatialStride) + size_t(columnReach);
    MP_RunBandPass(2 * reach.reach + 1, pieces, [&](int firstRow, int endRow) {
        // Bands count rows from 0, the table from -reach: with a reach of 100, rows 0 to 200 stand
        // for dy from -100 to 100.
        for (int dy = firstRow - reach.reach; dy < endRow - reach.reach; ++dy) {
            float *row = spatialCentre + dy * spatialStride;
            for (int dx = -columnReach; dx <= columnReach; ++dx)
                row[dx] = MP_ExpTableAt(float(dx * dx + dy * dy) * scale);
        }
    });

    // Points at the entry for a difference of 0. Entry -65535 is then element 1 of the block, and
    // diffB's centre lies exactly one table further on.
    float *diffA = tables.data() + 65536;
    float *diffB = diffA + kEdgeDiffSize;
    float *curve = tables.data() + 2 * size_t(kEdgeDiffSize);
    const float detail = MP_Clamp01(params->p[1][0]);
    // The exponent sets how strongly small differences count: a difference of a quarter gives 0.25
    // at exponent 1 and 0.5 at 0.5. Artwork's added 0.001 keeps it above 0, since pow(0, 0) is 1
    // and equal luminances would count as a full difference.
    const float exponent = kind == EdgeKind::Colour ? 1.0f - 0.5f * detail : 0.5f - 0.5f * detail + 0.001f;
    const float *maskRow = params->p[3];
    // Slices can run side by side because index i writes only the entries i and -i. The pointers
    // are captured by value.
    MP_RunTableSlices(pieces, [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_INV_65535;
            // Weights similar luminances most: 1000 for equal ones, about 9.9 at a tenth of the
            // range and just under 1 at the full range.
            const float range = 1.0f / (x + 0.001f);
            if (enhance) {
                // Entry +d holds the signed function of -d: positive where the centre is
                // the brighter.
                const float root = std::sqrt(x);
                // At i = 0 both writes hit the same entry and the later one leaves +0, the value
                // the vector code computes. Swapping them would leave -0.
                diffA[i] = -root;
                diffA[-i] = root;
                diffB[i] = diffB[-i] = range;
            } else {
                const float power = std::pow(x, exponent);
                diffA[i] = diffA[-i] = range;
                diffB[i] = -power;
                diffB[-i] = power;
                if (kind == EdgeKind::Colour)
                    curve[i] = std::pow(x, 24.0f);
            }
        }
        // Only Enhance has a curve in row 3; Colour keeps its target colour there and Artwork its
        // geometry.
        if (enhance)
            MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8],
                                maskRow[10], maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
    });

    // Filled by position, so the order has to follow the fields of EdgeEffect and of the walk
    // inside it; several neighbouring values are plain integers that would swap unnoticed.
    EdgeEffect effect{kind,
                      {luminance.as<uint16_t>(), width, height, reach.reach, reach.step, MP_UI_GetPanoramaMode() != 0,
                       halfWidths, spatialCentre, spatialStride, columnReach},
                      diffA,
                      diffB,
                      curve,
                      enhance ? detail : 0.0f,
                      MP_Clamp01(params->p[2][0]),
                      {0.0f, 0.0f, 0.0f}};
    if (kind == EdgeKind::Colour) {
        // The small offset gives a black target a length above 0, so that it can be normalised.
        float colour[3] = {params->p[3][2] + 0.001f, params->p[3][3] + 0.001f, params->p[3][4] + 0.001f};
        MP_Normalize3(effect.target, colour);
    }

    if (frame.mixNeeded()) {
        frame.runMixed([&](int x, int y, const uint16_t *px) { return effect.colour(x, y, MP_ColorFromRGB16(px)); }, 1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                // Each call has its own row of levels, so bands running at the same time share
                // nothing they write.
                std::vector<float> levels(enhance ? size_t(width) : 0);
                for (int y = firstRow; y < endRow; ++y) {
                    if (enhance) {
                        // The whole row's levels come first, as the vector code works across
                        // pixels; the colours follow one by one.
                        effect.enhanceLevels(y, levels.data());
                        const uint16_t *row = luminance.as<uint16_t>() + size_t(y) * size_t(width);
                        for (int x = 0; x < width; ++x) {
                            const size_t p = size_t(y) * size_t(width) + size_t(x);
                            const MP_Color e =
                                effect.enhanced(row[x], levels[size_t(x)], MP_ColorFromRGB16(source + 3 * p));
                            uint16_t *px = destination + 3 * p;
                            px[0] = MP_StoreUnit(e.r);
                            px[1] = MP_StoreUnit(e.g);
                            px[2] = MP_StoreUnit(e.b);
                        }
                        continue;
                    }
                    for (int x = 0; x < width; ++x) {
                        uint16_t *px = destination + (size_t(y) * size_t(width) + size_t(x)) * 3;
                        const MP_Color e = effect.colour(
                            x, y, MP_ColorFromRGB16(source + (size_t(y) * size_t(width) + size_t(x)) * 3));
                        px[0] = MP_StoreUnit(e.r);
                        px[1] = MP_StoreUnit(e.g);
                        px[2] = MP_StoreUnit(e.b);
                    }
                }
            },
            1);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

// Rows: 0 reach, 1 macro detail, 2 micro detail, 3 masking curve, 4 layer effect, 5 geometry. The
// bytes per pixel are ignored: pixels are three 16-bit values.
int32_t MP_calcPixelEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Enhance, width, height, source, destination, params);
}

// Rows as for Enhance, except that row 1 shapes the difference exponent (1 down to 0.5) and row 3
// holds the target colour in entries 2 to 4.
int32_t MP_calcPixelColorEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Colour, width, height, source, destination, params);
}

// Rows: 0 reach, 1 difference exponent (0.501 down to 0.001), 2 layer effect, 3 geometry.
int32_t MP_calcPixelArtworkEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Artwork, width, height, source, destination, params);
}
