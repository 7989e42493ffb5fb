/*
 * Replaces each pixel by a weighted mean of its neighbourhood, pulled back towards the pixel's own
 * colour and blended in through a curve over luminance. Both entry points run the same function,
 * which gets its buffers, fills the luminance plane, the spatial weights and the tables indexed by
 * luminance difference, and only then builds the walk that reads them. The walk takes runs of
 * pixels from one row, singly or sixteen at a time, and both ways end in the same closing
 * arithmetic. Results gather in a separate buffer because later pixels still need the unprocessed
 * neighbours.
 */
#include "operators/detail/bilateral_variance.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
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
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kVarRadiusRow = 0, kVarSharpnessRow = 1, kVarMaskRow = 2, kVarLayerRow = 3, kVarGeometryRow = 4;
// The spatial weight table reaches 500 columns to each side (see the edge enhancers).
constexpr int kVarMaxReach = 500;

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen samples of one channel from 16 interleaved pixels (low: samples 0..31, high:
// 32..47) as floats: `pick` holds the channel's sample indices at the even 16-bit places,
// the odd ones are zeroed, so that each 32-bit lane holds one sample.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline __m512 varianceChannel(__m512i low, __m512i pick,
                                                                                         __m512i high)
{
    // The indices run on from `low` into `high`: sample 31 is the last of `low`, and blue of pixel
    // 15, sample 3 x 15 + 2 = 47, is the last one used of `high`. Zeroing the odd places clears
    // the upper half of each lane, so the conversion sees a plain value of 0..65535.
    return _mm512_maskz_cvtepi32_ps(0xFFFF, _mm512_maskz_permutex2var_epi16(0x55555555u, low, pick, high));
}
#endif

// The walk of both operators over the tables of one run.
struct VarianceWalk {
    MP_SuperquadricWalk around;
    const uint16_t *source;
    const float *rangeWeight, *rangePower; // centres: entry d for d = neighbour - centre
    const float *curve;

    // The pixel's colour from the walk's sums and the masking curve, on the 16-bit scale;
    // the source colour where the walk visits nothing.
    void finish(size_t at, float sum, float pull, float r, float g, float b, float (&out)[3]) const
    {
        const uint16_t *centre = source + 3 * at;
        const float c0[3] = {float(centre[0]), float(centre[1]), float(centre[2])};
        // Written as a negated comparison so that a NaN sum also falls back to the source colour,
        // and the divisions below never see a zero sum.
        if (!(sum > 0.0f)) {
            std::copy(c0, c0 + 3, out);
            return;
        }
        // The weighted mean of the range powers: 0 when every visited neighbour has the centre's
        // luminance, rising as they differ.
        const float m = pull / sum;
        const float k = curve[around.luminance[at]];
        const float smooth[3] = {r / sum, g / sum, b / sum};
        // Two blends follow, first by m towards the centre, then by k away from it. With centre
        // 1000, mean 2000, m = 0.25 and k = 0.5, e is 1750 and the result 1375; k = 0 leaves the
        // source value.
        for (int c = 0; c < 3; ++c) {
            const float e = smooth[c] * (1.0f - m) + c0[c] * m;
            out[c] = c0[c] * (1.0f - k) + e * k;
        }
    }

    void filtered(int x, int y, float (&out)[3]) const
    {
        const size_t at = size_t(y) * size_t(around.width) + size_t(x);
        const int l0 = around.luminance[at];
        float sum = 0.0f, pull = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            // Both values are 16-bit, so d stays within -65535..65535, the span the tables are
            // filled for. A neighbour 6554 away (about 0.1 of the range) gets a range weight of 1
            // / 0.15 = 6.67, against 1 / 0.05 = 20 for an equal one.
            const int d = neighbour - l0;
            const float w = spatialWeight * rangeWeight[d];
            const uint16_t *px = source + 3 * pixel;
            sum += w;
            r += w * float(px[0]);
            g += w * float(px[1]);
            b += w * float(px[2]);
            // The power is weighted by the same w as the colours, so that dividing by the one sum
            // gives both means.
            pull += w * rangePower[d];
        };
        around.walk(x, y, visit);
        finish(at, sum, pull, r, g, b, out);
    }

    // filtered() of the `count` pixels of row y from x0 on into out[c][i]. Pixels whose
    // rows all stay inside the picture go sixteen at once where AVX-512 is in use.
    void chunk(int x0, int y, int count, float (&out)[3][MP_MixChunk::kSize]) const
    {
        int i = 0;
        const auto single = [&](int j) {
            float one[3];
            filtered(x0 + j, y, one);
            for (int c = 0; c < 3; ++c)
                out[c][j] = one[c];
        };
#if defined(__x86_64__) && defined(__GNUC__)
        if (mp_simd::avx512()) {
            // Bounds, relative to x0, of the pixels whose widest row stays inside the picture.
            // With width 1000 and a column reach of 50 these are x = 50..949; at x0 = 0, `first`
            // is 50. Either bound may lie outside the chunk, or `end` below `first` in a narrow
            // picture, hence the test before the vector call.
            const int first = std::max(0, around.columnReach - x0);
            const int end = std::min(count, around.width - around.columnReach - x0);
            for (; i < std::min(first, count); ++i)
                single(i);
            if (first < end)
                i = interiorAvx512(x0, y, first, end, out);
        }
#endif
        // Takes what is left: the right margin, the fewer than sixteen pixels the vector loop
        // could not fill, or the whole chunk where AVX-512 is not in use.
        for (; i < count; ++i)
            single(i);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // The chunk's pixels from `first` on in groups of sixteen up to `end`. The range
    // weight 1 / (|d| / 65535 + 0.05) is computed in the table's single-precision steps,
    // the power looked up, the colours taken apart from their interleaved samples, and
    // each lane sums in the walk's order, so the colours are the same bits. Returns the
    // first pixel not done.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int
    interiorAvx512(int x0, int y, int first, int end, float (&out)[3][MP_MixChunk::kSize]) const
    {
        // The zero-masked forms: the plain ones start from an undefined register, which
        // the compiler warns about.
        constexpr __mmask16 all = 0xFFFF;
        alignas(64) int16_t pick[3][32];
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 32; ++j)
                pick[c][j] = int16_t(j % 2 == 0 ? 3 * (j / 2) + c : 0);
        const __m512i pickR = _mm512_load_si512(pick[0]), pickG = _mm512_load_si512(pick[1]),
                      pickB = _mm512_load_si512(pick[2]);
        int firstDy, lastDy;
        // All sixteen pixels lie in row y, so one range of dy serves them together.
        around.rowsAround(y, firstDy, lastDy);
        const __m512 scale = _mm512_set1_ps(MP_INV_65535), offset = _mm512_set1_ps(0.05f), one = _mm512_set1_ps(1.0f),
                     zero = _mm512_setzero_ps();
        const int width = around.width;
        int i = first;
        for (; i + 16 <= end; i += 16) {
            const int x = x0 + i;
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            const __m512i centre = _mm512_maskz_cvtepu16_epi32(
                all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(around.luminance + at)));
            __m512 sum = zero, pull = zero, r = zero, g = zero, b = zero;
            for (int dy = firstDy; dy <= lastDy; dy += around.step) {
                // The same clamp bounds dx by the column reach, which is what the caller's choice
                // of `first` and `end` relies on to keep every load inside its row.
                const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
                const float *weights = around.spatial + dy * around.spatialStride;
                const size_t rowAt = size_t(y + dy) * size_t(width) + size_t(x);
                const uint16_t *lum = around.luminance + rowAt;
                const uint16_t *px = source + 3 * rowAt;
                for (int dx = -half; dx <= half; dx += around.step) {
                    const __m512i d =
                        _mm512_sub_epi32(_mm512_maskz_cvtepu16_epi32(
                                             all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lum + dx))),
                                         centre);
                    const __m512 distance =
                        _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, _mm512_maskz_abs_epi32(all, d)), scale);
                    const __m512 w =
                        _mm512_mul_ps(_mm512_set1_ps(weights[dx]), _mm512_div_ps(one, _mm512_add_ps(distance, offset)));
                    // The indices are signed: a darker neighbour gives a negative d and reads
                    // before `rangePower`, which points at the middle of its table.
                    const __m512 power = _mm512_mask_i32gather_ps(zero, all, d, rangePower, 4);
                    const uint16_t *samples = px + 3 * dx;
                    const __m512i low = _mm512_loadu_si512(samples);
                    // Only the sixteen samples that complete the 48 of this group are read. A full
                    // 64-byte load would run past the end of the picture at its last pixels.
                    const __m512i high = _mm512_maskz_loadu_epi16(0xFFFF, samples + 32);
                    sum = _mm512_add_ps(sum, w);
                    r = _mm512_add_ps(r, _mm512_mul_ps(w, varianceChannel(low, pickR, high)));
                    g = _mm512_add_ps(g, _mm512_mul_ps(w, varianceChannel(low, pickG, high)));
                    b = _mm512_add_ps(b, _mm512_mul_ps(w, varianceChannel(low, pickB, high)));
                    pull = _mm512_add_ps(pull, _mm512_mul_ps(w, power));
                }
            }
            alignas(64) float sums[5][16];
            _mm512_store_ps(sums[0], sum);
            _mm512_store_ps(sums[1], pull);
            _mm512_store_ps(sums[2], r);
            _mm512_store_ps(sums[3], g);
            _mm512_store_ps(sums[4], b);
            for (int j = 0; j < 16; ++j) {
                float colour[3];
                finish(at + size_t(j), sums[0][j], sums[1][j], sums[2][j], sums[3][j], sums[4][j], colour);
                for (int c = 0; c < 3; ++c)
                    out[c][i + j] = colour[c];
            }
        }
        return i;
    }
#endif
};

int32_t runBilateralVariance(bool imageSmooth, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             MP_Params *params)
{
    // Negative sizes count as zero and the product is formed in size_t, so it cannot overflow int.
    // The minimum of 1 keeps the buffer requests non-empty for an empty picture, which is turned
    // away further down.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    std::vector<float> tables;
    try {
        // Two range tables of 131072 entries each, for differences of either sign, followed by the
        // masking curve.
        tables.resize(2 * 2 * size_t(65536) + MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!luminance || !result)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kVarLayerRow, kVarGeometryRow);

    const int sliderReach = imageSmooth ? MP_SliderReach(params, kVarRadiusRow, 500.0f, float(kVarMaxReach))
                                        : MP_SliderReach(params, kVarRadiusRow, 50.0f, 50.0f);
    // The variance filter walks every pixel of its small neighbourhood.
    const auto [reach, step] =
        imageSmooth ? MP_StepReach(sliderReach, params) : MP_SteppedReach{std::max(sliderReach, 1), 1};
    // The added 0.001 keeps the exponent above zero. With an exponent of 0, pow(0, 0) = 1 would
    // make even equal neighbours pull fully towards the pixel. A slider at 0.5 gives 0.5005,
    // doubled to 1.001 for the image smoothing.
    const float sharpness = MP_Clamp01(params->p[kVarSharpnessRow][0]) * 0.999f + 0.001f;
    const float exponent = imageSmooth ? 2.0f * sharpness : sharpness;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_SpatialWeights spatial;
    if (!MP_PrepareNeighbourhood(width, height, source, luminance.as<uint16_t>(), params, reach, spatial))
        return MP_OUTOFMEMORY;
    const int threads = MP_UI_GetThreadCount();

    // Entry d of the range tables (d = neighbour - centre, -65535..65535) at 65536 + d.
    float *rangeWeight = tables.data() + 65536;
    // Used entries of the weights end at index 131071 and those of the powers begin at 131073, so
    // the two tables do not overlap although both are addressed from their middles.
    float *rangePower = rangeWeight + 2 * 65536;
    float *curve = tables.data() + 4 * size_t(65536);
    const float *maskRow = params->p[kVarMaskRow];
    MP_RunTableSlices(threads, [=](int first, int end) {
        // The curve's control points lie interleaved in the row; the six even entries are passed
        // first, then the six odd ones.
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_INV_65535;
            // Both tables are symmetric in d, so a slice writes i and -i together. Slices with
            // separate ranges of i therefore never write the same entry.
            rangePower[i] = rangePower[-i] = std::pow(x, exponent);
            rangeWeight[i] = rangeWeight[-i] = 1.0f / (x + 0.05f);
        }
    });

    // The walk holds bare pointers into the luminance plane, the tables and the source, so these
    // must outlive the passes below.
    const VarianceWalk walk{MP_WalkWithWeights(spatial, luminance.as<uint16_t>(), width, height, reach, step, params),
                            source, rangeWeight, rangePower, curve};
    constexpr int kSize = MP_MixChunk::kSize;
    if (frame.mixNeeded()) {
        // The block's unprocessed colours go unused, since the walk reads `source` itself. Its
        // output is on the 16-bit scale and is brought to 0..1 for the mix.
        frame.runMixedBlocks(
            [&](int x0, int y, const float(&)[3][kSize], float(&out)[3][kSize], int count) {
                walk.chunk(x0, y, count, out);
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < count; ++i)
                        out[c][i] *= MP_INV_65535;
            },
            1);
    } else {
        uint16_t *built = result.as<uint16_t>();
        frame.runRows(
            [&](int firstRow, int endRow) {
                alignas(64) float out[3][kSize];
                for (int y = firstRow; y < endRow; ++y)
                    for (int x0 = 0; x0 < width; x0 += kSize) {
                        // The last chunk of a row may be shorter than kSize.
                        const int count = std::min(kSize, width - x0);
                        walk.chunk(x0, y, count, out);
                        uint16_t *px = built + (size_t(y) * size_t(width) + size_t(x0)) * 3;
                        // The conversion to int drops the fraction: 1375.9 is stored as 1375.
                        for (int i = 0; i < count; ++i)
                            for (int c = 0; c < 3; ++c)
                                px[3 * i + c] = uint16_t(std::clamp(int(out[c][i]), 0, 65535));
                    }
            },
            1);
    }
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}

} // namespace

int32_t MP_calcPixelDeNoiseVariance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    return runBilateralVariance(false, width, height, source, destination, params);
}

int32_t MP_calcPixelImageSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return runBilateralVariance(true, width, height, source, destination, params);
}
