#include "operators/detail/local_contrast.h"

#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/grey16_masks.h"
#include "operators/colour_pixels.h"
#include "operators/detail/denoise_min_max.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kLocalContrastRadiusRow = 0, kLocalContrastStrengthRow = 1, kLocalContrastMaskRow = 2,
              kLocalContrastLayerRow = 3, kLocalContrastGeometryRow = 4;
// The rows of "Local Contrast (Mask)" after the two it shares.
constexpr int kMlcDetailRow = 2, kMlcSmoothRow = 3, kMlcBrightnessRow = 4, kMlcInvertRow = 5, kMlcShowRow = 6,
              kMlcCurveRow = 7, kMlcLayerRow = 8, kMlcGeometryRow = 9;
// The largest reach the kernel rows `lx` describe.
constexpr int kMaxReach = MP_MAX_KERNEL_HEIGHT;
// Mask values up to this one leave the pixel as it is.
constexpr int kMaskThreshold = 255;

// The tables of one run, owned by it: two runs on different threads never share them.
struct LocalContrastTables {
    std::vector<float> storage;
    float *maskCurve = nullptr;
    // (i / 65535)^(1 + 4 i / 65535): the push of a luminance difference i.
    float *contrastCurve = nullptr;
    // Entry 65536 + d: 1 / (|d| / 65535 + 0.01), the weight of a luminance difference d.
    float *rangeWeight = nullptr;

    // False when the memory cannot be had.
    bool allocate()
    {
        try {
            storage.resize(4 * size_t(MP_CURVE_TABLE_SIZE));
        } catch (const std::bad_alloc &) {
            return false;
        }
        maskCurve = storage.data();
        contrastCurve = maskCurve + MP_CURVE_TABLE_SIZE;
        rangeWeight = contrastCurve + MP_CURVE_TABLE_SIZE;
        return true;
    }
};

// The settings by which "Local Contrast (Mask)" differs from "Local Contrast": the rows of
// its curve, layer effect and geometry, and the detail mask's controls.
struct LocalContrastMaskControls {
    bool maskOperator = false;
    int curveRow = 2, layerRow = 3, geometryRow = 4;
    float sensitivity = 0.8f;
    float brightness = 0.0f;
    float smoothing = 0.0f; // radius of the mask's blur
    bool invert = false;
    int display = 0; // weight of the mask shown over the result, 0..16384
};

struct Reach {
    int reach;   // u
    int step;    // L
    float scale; // g = 65535 / (2 u^2), spatial weights per squared pixel distance
};

Reach reachOf(const MP_Params *params)
{
    const int slider = MP_TruncToInt(params->p[kLocalContrastRadiusRow][0] * 500.0f * params->previewscalingfactor *
                                         params->unit_kernel_multiplier,
                                     std::numeric_limits<int>::min(), kMaxReach);
    const auto [reach, step] = MP_StepReach(slider, params);
    return {reach, step, 65535.0f / ((float(reach) * 2.0f) * float(reach))};
}

float strengthOf(const MP_Params *params)
{
    float e = params->p[kLocalContrastStrengthRow][0] - 0.25f;
    if (e > 0.0f)
        e = 2.0f * 0.75f * std::pow(e / 0.75f, 0.75f);
    return 5.0f * e;
}

// The edge-preserving mean of the luminance plane around a pixel.
struct BilateralMean {
    const float *rangeWeight; // entry 65536 + d for the difference d
    const uint16_t *luminance;
    const int16_t *halfWidths; // lx, centred: entry dy for the row offset dy
    const float *spatial;      // centred: row dy at spatial + dy x spatialStride, column dx
    int spatialStride;
    int columnReach; // the widest row the spatial table holds
    int width, height, reach, step;
    bool panorama;

    // The first offset from -r in steps of `step` that lands at or beyond coordinate 0.
    int firstInside(int pos, int r) const
    {
        const int outside = r - pos;
        return outside > 0 ? -r + (outside + step - 1) / step * step : -r;
    }

    int firstRow(int y) const { return panorama ? (y - reach < 0 ? -y : -reach) : firstInside(y, reach); }
    int lastRow(int y) const { return y + reach >= height - 1 ? height - 1 - y : reach; }

    // M / W over the neighbourhood of (x, y), whose luminance is c, into `mean`. False when
    // the walk visits no neighbour (a picture narrower than the loop step), and no mean
    // exists.
    bool at(int x, int y, int c, float &mean) const
    {
        const float *range = rangeWeight + MP_CURVE_TABLE_SIZE - c; // range[n]: weight of n - c
        const int firstRow = this->firstRow(y);
        const int lastRow = this->lastRow(y);
        float weightSum = 0.0f, weighted = 0.0f;
        for (int dy = firstRow; dy <= lastRow; dy += step) {
            const int h = std::clamp(int(halfWidths[dy]), 0, columnReach);
            const float *g = spatial + dy * spatialStride;
            const uint16_t *row = luminance + size_t(y + dy) * size_t(width);
            if (panorama) {
                for (int dx = -h; dx <= h; dx += step) {
                    const int n = row[((x + dx) % width + width) % width];
                    const float w = range[n] * g[dx];
                    weightSum += w;
                    weighted += float(n) * w;
                }
            } else {
                const int last = x + h >= width - 1 ? width - 1 - x : h;
                for (int dx = firstInside(x, h); dx <= last; dx += step) {
                    const int n = row[x + dx];
                    const float w = range[n] * g[dx];
                    weightSum += w;
                    weighted += float(n) * w;
                }
            }
        }
        if (!(weightSum > 0.0f))
            return false;
        mean = weighted / weightSum;
        return true;
    }

    // The means of row y into `means` (-1 where none exists); pixels whose mask keeps them
    // get none.
    void row(int y, const uint16_t *maskRow, float *means) const
    {
        const auto single = [&](int x) {
            float m = -1.0f;
            if (maskRow[x] > kMaskThreshold && !at(x, y, luminance[size_t(y) * size_t(width) + size_t(x)], m))
                m = -1.0f;
            means[x] = m;
        };
        // Where no row of the neighbourhood reaches past the picture's sides, neighbouring
        // pixels share their walk: a block of them goes at once, each summing in its own
        // order, so that their independent sums overlap in time.
        const int interiorEnd = width - columnReach;
        int x = 0;
        for (; x < std::min(columnReach, width); ++x)
            single(x);
#if defined(__x86_64__) && defined(__GNUC__)
        if (mp_simd::avx512()) {
            for (; x + kWideBlock <= interiorEnd; x += kWideBlock)
                if (anyMasked(maskRow + x, kWideBlock))
                    blockAvx512(x, y, means + x);
                else
                    std::fill_n(means + x, kWideBlock, -1.0f);
        } else if (mp_simd::level() == mp_simd::Level::Avx2) {
            for (; x + kBlock <= interiorEnd; x += kBlock)
                if (anyMasked(maskRow + x, kBlock))
                    blockAvx2(x, y, means + x);
                else
                    std::fill_n(means + x, kBlock, -1.0f);
        }
#endif
        for (; x + kBlock <= interiorEnd; x += kBlock)
            if (anyMasked(maskRow + x, kBlock))
                block(x, y, means + x);
            else
                std::fill_n(means + x, kBlock, -1.0f);
        for (; x < width; ++x)
            single(x);
    }

    // Whether any of `count` pixels has a mask that lets the effect in: a block of pixels
    // all kept needs no means.
    static bool anyMasked(const uint16_t *maskRow, int count)
    {
        bool any = false;
        for (int j = 0; j < count; ++j)
            any |= maskRow[j] > kMaskThreshold;
        return any;
    }

    static constexpr int kBlock = 8;

    // The means of the kBlock pixels from (x, y) on, none of whose rows reaches past the
    // sides.
    void block(int x, int y, float *means) const
    {
        const uint16_t *centre = luminance + size_t(y) * size_t(width) + size_t(x);
        const float *range[kBlock];
        for (int j = 0; j < kBlock; ++j)
            range[j] = rangeWeight + MP_CURVE_TABLE_SIZE - centre[j];
        float weightSum[kBlock] = {}, weighted[kBlock] = {};
        const int last = lastRow(y);
        for (int dy = firstRow(y); dy <= last; dy += step) {
            const int h = std::clamp(int(halfWidths[dy]), 0, columnReach);
            const float *g = spatial + dy * spatialStride;
            const uint16_t *row = luminance + size_t(y + dy) * size_t(width) + size_t(x);
            for (int dx = -h; dx <= h; dx += step) {
                const float spatialWeight = g[dx];
                const uint16_t *n = row + dx;
                for (int j = 0; j < kBlock; ++j) {
                    const float w = range[j][n[j]] * spatialWeight;
                    weightSum[j] += w;
                    weighted[j] += float(n[j]) * w;
                }
            }
        }
        for (int j = 0; j < kBlock; ++j)
            means[j] = weightSum[j] > 0.0f ? weighted[j] / weightSum[j] : -1.0f;
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // block() with a lane per pixel. The range weight is computed, not looked up: the
    // table holds 1 / (|d| K + 0.01) of the same single-precision steps, and each lane
    // sums its products in the scalar order, so the means are the same bits.
    static constexpr int kWideBlock = 16;

    [[gnu::target("avx2")]] void blockAvx2(int x, int y, float *means) const
    {
        const uint16_t *centre = luminance + size_t(y) * size_t(width) + size_t(x);
        const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(centre)));
        const __m256 k = _mm256_set1_ps(MP_CURVE_K), offset = _mm256_set1_ps(0.01f), one = _mm256_set1_ps(1.0f);
        __m256 weightSum = _mm256_setzero_ps(), weighted = _mm256_setzero_ps();
        const int last = lastRow(y);
        for (int dy = firstRow(y); dy <= last; dy += step) {
            const int h = std::clamp(int(halfWidths[dy]), 0, columnReach);
            const float *g = spatial + dy * spatialStride;
            const uint16_t *row = luminance + size_t(y + dy) * size_t(width) + size_t(x);
            for (int dx = -h; dx <= h; dx += step) {
                const __m256i n = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + dx)));
                const __m256 distance = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_abs_epi32(_mm256_sub_epi32(n, c))), k);
                const __m256 range = _mm256_div_ps(one, _mm256_add_ps(distance, offset));
                const __m256 w = _mm256_mul_ps(range, _mm256_set1_ps(g[dx]));
                weightSum = _mm256_add_ps(weightSum, w);
                weighted = _mm256_add_ps(weighted, _mm256_mul_ps(_mm256_cvtepi32_ps(n), w));
            }
        }
        const __m256 zero = _mm256_setzero_ps();
        const __m256 positive = _mm256_cmp_ps(weightSum, zero, _CMP_GT_OQ);
        const __m256 mean = _mm256_div_ps(weighted, _mm256_blendv_ps(one, weightSum, positive));
        _mm256_storeu_ps(means, _mm256_blendv_ps(_mm256_set1_ps(-1.0f), mean, positive));
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void blockAvx512(int x, int y, float *means) const
    {
        // The zero-masked forms: the plain ones start from an undefined register, which
        // the compiler warns about.
        constexpr __mmask16 all = 0xFFFF;
        const uint16_t *centre = luminance + size_t(y) * size_t(width) + size_t(x);
        const __m512i c =
            _mm512_maskz_cvtepu16_epi32(all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(centre)));
        const __m512 k = _mm512_set1_ps(MP_CURVE_K), offset = _mm512_set1_ps(0.01f), one = _mm512_set1_ps(1.0f);
        __m512 weightSum = _mm512_setzero_ps(), weighted = _mm512_setzero_ps();
        const int last = lastRow(y);
        for (int dy = firstRow(y); dy <= last; dy += step) {
            const int h = std::clamp(int(halfWidths[dy]), 0, columnReach);
            const float *g = spatial + dy * spatialStride;
            const uint16_t *row = luminance + size_t(y + dy) * size_t(width) + size_t(x);
            for (int dx = -h; dx <= h; dx += step) {
                const __m512i n =
                    _mm512_maskz_cvtepu16_epi32(all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + dx)));
                const __m512 distance = _mm512_mul_ps(
                    _mm512_maskz_cvtepi32_ps(all, _mm512_maskz_abs_epi32(all, _mm512_sub_epi32(n, c))), k);
                const __m512 range = _mm512_div_ps(one, _mm512_add_ps(distance, offset));
                const __m512 w = _mm512_mul_ps(range, _mm512_set1_ps(g[dx]));
                weightSum = _mm512_add_ps(weightSum, w);
                weighted = _mm512_add_ps(weighted, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, n), w));
            }
        }
        const __mmask16 positive = _mm512_cmp_ps_mask(weightSum, _mm512_setzero_ps(), _CMP_GT_OQ);
        const __m512 mean = _mm512_maskz_div_ps(positive, weighted, weightSum);
        _mm512_storeu_ps(means, _mm512_mask_blend_ps(positive, _mm512_set1_ps(-1.0f), mean));
    }
#endif
};

// The direct pass of the run: each pixel scaled by the factor of its contrast push.
struct ContrastPush {
    const uint16_t *detail, *plane;
    const float *means, *contrastCurve, *maskCurve;
    float strength;

    // The factor of pixel p; 1 for a pixel its mask keeps or without a mean (its samples
    // then come through unchanged).
    float factor(size_t p) const
    {
        const int k = detail[p];
        const int c = plane[p];
        const float m = k > kMaskThreshold ? means[p] : -1.0f;
        if (m < 0.0f)
            return 1.0f;
        const int d = std::abs(int(float(c) - m));
        const float z = strength * 65535.0f * contrastCurve[d];
        const float pushed = m > float(c) ? float(c) - z : float(c) + z;
        const float r = pushed / (float(c) + 65.536f);
        const float a = float(k) * maskCurve[c] * MP_CURVE_K;
        return std::max(0.0f, 1.0f - a + a * r);
    }

    // The `count` pixels from p on, from `in` into `out` (their first samples).
    void row(size_t p, int count, const uint16_t *in, uint16_t *out) const
    {
        int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (mp_simd::avx512())
            x = rowAvx512(p, count, in, out);
        else if (mp_simd::level() == mp_simd::Level::Avx2)
            x = rowAvx2(p, count, in, out);
#endif
        for (; x < count; ++x) {
            const float f = factor(p + size_t(x));
            for (int ch = 0; ch < 3; ++ch)
                out[3 * x + ch] = MP_SampleFromFloat(float(in[3 * x + ch]) * f);
        }
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // factor() of eight or sixteen pixels at once, in its single-precision steps (the two
    // curves looked up with gathers). Returns the first pixel not done.
    [[gnu::target("avx2")]] int rowAvx2(size_t p, int count, const uint16_t *in, uint16_t *out) const
    {
        const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps(), push = _mm256_set1_ps(strength * 65535.0f),
                     offset = _mm256_set1_ps(65.536f), k = _mm256_set1_ps(MP_CURVE_K);
        const __m256i threshold = _mm256_set1_epi32(kMaskThreshold), top = _mm256_set1_epi32(MP_CURVE_TABLE_SIZE - 1);
        alignas(32) float factors[8];
        int x = 0;
        for (; x + 8 <= count; x += 8) {
            const size_t at = p + size_t(x);
            const __m256i kv = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(detail + at)));
            const __m256i cv = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + at)));
            const __m256 m = _mm256_loadu_ps(means + at);
            const __m256 c = _mm256_cvtepi32_ps(cv);
            const __m256 kept = _mm256_or_ps(
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_add_epi32(threshold, _mm256_set1_epi32(1)), kv)),
                _mm256_cmp_ps(m, zero, _CMP_LT_OQ));
            const __m256i d = _mm256_min_epi32(_mm256_abs_epi32(_mm256_cvttps_epi32(_mm256_sub_ps(c, m))), top);
            const __m256 z = _mm256_mul_ps(push, _mm256_i32gather_ps(contrastCurve, d, 4));
            const __m256 pushed =
                _mm256_blendv_ps(_mm256_add_ps(c, z), _mm256_sub_ps(c, z), _mm256_cmp_ps(m, c, _CMP_GT_OQ));
            const __m256 r = _mm256_div_ps(pushed, _mm256_add_ps(c, offset));
            const __m256 a =
                _mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(kv), _mm256_i32gather_ps(maskCurve, cv, 4)), k);
            const __m256 f = _mm256_max_ps(_mm256_add_ps(_mm256_sub_ps(one, a), _mm256_mul_ps(a, r)), zero);
            _mm256_store_ps(factors, _mm256_blendv_ps(f, one, kept));
            for (int j = 0; j < 8; ++j)
                for (int ch = 0; ch < 3; ++ch)
                    out[3 * (x + j) + ch] = MP_SampleFromFloat(float(in[3 * (x + j) + ch]) * factors[j]);
        }
        return x;
    }

    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int rowAvx512(size_t p, int count, const uint16_t *in,
                                                                             uint16_t *out) const
    {
        // The zero-masked forms: the plain ones start from an undefined register, which
        // the compiler warns about.
        constexpr __mmask16 all = 0xFFFF;
        const __m512 one = _mm512_set1_ps(1.0f), zero = _mm512_setzero_ps(), push = _mm512_set1_ps(strength * 65535.0f),
                     offset = _mm512_set1_ps(65.536f), k = _mm512_set1_ps(MP_CURVE_K),
                     highest = _mm512_set1_ps(65535.0f);
        const __m512i threshold = _mm512_set1_epi32(kMaskThreshold), top = _mm512_set1_epi32(MP_CURVE_TABLE_SIZE - 1);
        // Sample i of the three vectors of 16 samples belongs to pixel (16 v + i) / 3.
        __m512i spread[3];
        for (int v = 0; v < 3; ++v) {
            alignas(64) int32_t index[16];
            for (int i = 0; i < 16; ++i)
                index[i] = (16 * v + i) / 3;
            spread[v] = _mm512_load_si512(index);
        }
        int x = 0;
        for (; x + 16 <= count; x += 16) {
            const size_t at = p + size_t(x);
            const __m512i kv =
                _mm512_maskz_cvtepu16_epi32(all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(detail + at)));
            const __m512i cv =
                _mm512_maskz_cvtepu16_epi32(all, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(plane + at)));
            const __m512 m = _mm512_loadu_ps(means + at);
            const __m512 c = _mm512_maskz_cvtepi32_ps(all, cv);
            const __mmask16 kept = _mm512_cmple_epi32_mask(kv, threshold) | _mm512_cmp_ps_mask(m, zero, _CMP_LT_OQ);
            const __m512i d = _mm512_maskz_min_epi32(
                all, _mm512_maskz_abs_epi32(all, _mm512_maskz_cvttps_epi32(all, _mm512_sub_ps(c, m))), top);
            const __m512 z = _mm512_mul_ps(push, _mm512_mask_i32gather_ps(zero, all, d, contrastCurve, 4));
            const __m512 pushed =
                _mm512_mask_blend_ps(_mm512_cmp_ps_mask(m, c, _CMP_GT_OQ), _mm512_add_ps(c, z), _mm512_sub_ps(c, z));
            const __m512 r = _mm512_div_ps(pushed, _mm512_add_ps(c, offset));
            const __m512 a = _mm512_mul_ps(
                _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, kv), _mm512_mask_i32gather_ps(zero, all, cv, maskCurve, 4)),
                k);
            const __m512 f = _mm512_mask_blend_ps(
                kept, _mm512_maskz_max_ps(all, _mm512_add_ps(_mm512_sub_ps(one, a), _mm512_mul_ps(a, r)), zero), one);
            // MP_SampleFromFloat of each sample times its pixel's factor.
            for (int v = 0; v < 3; ++v) {
                const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 3 * x + 16 * v));
                const __m512 scaled =
                    _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, _mm512_maskz_cvtepu16_epi32(all, samples)),
                                  _mm512_maskz_permutexvar_ps(all, spread[v], f));
                const __m512 held = _mm512_maskz_min_ps(all, _mm512_maskz_max_ps(all, scaled, zero), highest);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 3 * x + 16 * v),
                                    _mm512_maskz_cvtepi32_epi16(all, _mm512_maskz_cvttps_epi32(all, held)));
            }
        }
        return x;
    }
#endif
};

// The pre-denoise: the min-max noise reduction at half strength, everywhere, plainly.
void preDenoise(int width, int height, uint16_t *source, uint16_t *denoised, int sourceBytesPerPixel,
                int destinationBytesPerPixel, const MP_Params &params)
{
    auto copy = std::make_unique<MP_Params>(params);
    copy->p[0][0] = 0.5f;
    for (int i = 0; i < 6; ++i) {
        copy->p[1][2 * i] = 0.2f * float(i);
        copy->p[1][2 * i + 1] = 1.0f;
    }
    copy->p[2][0] = 0.0f;
    copy->p[2][1] = 100.0f;
    std::fill(std::begin(copy->p[3]), std::end(copy->p[3]), 0.0f);
    const MP_SubProgress tenth(0, 10);
    // Without its memory the pre-denoise writes nothing: the luminance then comes from the
    // source itself rather than from whatever the scratch buffer held.
    if (MP_ChainedStep(MP_calcPixelDeNoiseMinMax(width, height, source, denoised, sourceBytesPerPixel,
                                                 destinationBytesPerPixel, copy.get())) != MP_SUCCESS)
        std::memcpy(denoised, source, size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3 * sizeof(uint16_t));
}

// The progress window closed for a run that reports nothing: reports go to no step and
// raise nothing, and the caller's window is as it was afterwards.
class LocalContrastSilence
{
public:
    explicit LocalContrastSilence(bool active)
        : m_active(active), m_stepId(MP_ProgressStepId), m_offset(MP_ProgressOffset), m_scale(MP_ProgressScale)
    {
        if (m_active) {
            MP_ProgressStepId = -1;
            MP_ProgressOffset = 0.0f;
            MP_ProgressScale = 0.0f;
        }
    }
    ~LocalContrastSilence()
    {
        if (m_active) {
            MP_ProgressStepId = m_stepId;
            MP_ProgressOffset = m_offset;
            MP_ProgressScale = m_scale;
        }
    }
    LocalContrastSilence(const LocalContrastSilence &) = delete;
    LocalContrastSilence &operator=(const LocalContrastSilence &) = delete;

private:
    bool m_active;
    int32_t m_stepId;
    float m_offset, m_scale;
};

// The controls of "Local Contrast" itself: sensitivity 0.8, no brightness term, the mask
// inverted for a negative strength and smoothed by 20 pixels at full size.
LocalContrastMaskControls localContrastControls(const MP_Params *params)
{
    LocalContrastMaskControls controls;
    controls.curveRow = kLocalContrastMaskRow;
    controls.layerRow = kLocalContrastLayerRow;
    controls.geometryRow = kLocalContrastGeometryRow;
    controls.smoothing = params->previewscalingfactor * 20.0f;
    return controls;
}

// The mask shown over the result: every pixel moves by weight / 16384 towards the grey of
// the mask times the masking curve at its luminance; with geometry sets, only inside them.
void localContrastShowMask(int width, int height, uint16_t *image, const uint16_t *luminance, const uint16_t *mask,
                           const float *curve, int weight, const MP_Params *params)
{
    const bool geometry = params->geometry_needed != 0;
    const size_t rowLength = size_t(width);
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        std::vector<float> opacity(geometry ? rowLength : 0);
        for (int y = firstRow; y < endRow; ++y) {
            if (geometry)
                MP_calcGeometryRowOpacity(y, 0, width, params, opacity.data());
            for (size_t x = 0; x < rowLength; ++x) {
                const size_t p = size_t(y) * rowLength + x;
                const float e = geometry ? opacity[x] : 1.0f;
                if (e <= 0.0f)
                    continue;
                const int grey = (int(curve[luminance[p]] * 16383.0f) * int(mask[p])) >> 14;
                uint16_t *px = image + 3 * p;
                for (int c = 0; c < 3; ++c) {
                    const int shown = (weight * grey + int(px[c]) * (16384 - weight)) >> 14;
                    const float mixed = (1.0f - e) * (float(px[c]) * MP_CURVE_K) + e * (float(shown) * MP_CURVE_K);
                    px[c] = uint16_t(int(mixed * 65535.0f));
                }
            }
        }
    });
}

// One run of either entry. With the caller's mask plane and pre-denoise buffer (the
// buffered form) the run reports nothing and leaves the detail mask and the denoised
// copy in them; otherwise the mask is its own and the copy lies in the scratch buffer.
int32_t localContrastRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                         uint16_t *callerMask, uint16_t *callerDenoised, const LocalContrastMaskControls &controls)
{
    const bool buffered = callerDenoised != nullptr;
    const LocalContrastSilence silence(buffered);
    const Reach reach = reachOf(params);
    const float strength = strengthOf(params);
    const int threads = MP_UI_GetThreadCount();
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer ownMask = buffered ? MP_WorkBuffer() : MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    auto *denoised = buffered ? callerDenoised : static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    uint16_t *detail = buffered ? callerMask : ownMask.as<uint16_t>();
    // The spatial weights reach as far as the widest row the kernel shape visits, which
    // can pass the reach: the caller's kernel may be wider, and its half-widths are odd.
    const int16_t *halfWidths = params->lx + MP_MAX_KERNEL_HEIGHT;
    int columnReach = reach.reach;
    for (int dy = -reach.reach; dy <= reach.reach; ++dy)
        columnReach = std::max(columnReach, std::clamp(int(halfWidths[dy]), 0, kMaxReach + 1));
    const int spatialStride = 2 * columnReach + 1;
    const MP_WorkBuffer spatial = MP_GetWorkBuffer<float>(size_t(2 * reach.reach + 1) * size_t(spatialStride));
    // The caller keeps its denoised copy: the means then need memory of their own.
    const MP_WorkBuffer ownMeans = buffered ? MP_GetWorkBuffer<float>(pixels) : MP_WorkBuffer();
    LocalContrastTables tables;
    if (!detail || !luminance || !denoised || !spatial || (buffered && !ownMeans) || !tables.allocate())
        return MP_OUTOFMEMORY;

    preDenoise(width, height, source, denoised, sourceBytesPerPixel, destinationBytesPerPixel, *params);

    const float *curve = params->p[controls.curveRow];
    float *maskCurve = tables.maskCurve, *contrastCurve = tables.contrastCurve, *rangeWeight = tables.rangeWeight;
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, maskCurve, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_CURVE_K;
            contrastCurve[i] = std::pow(x, 1.0f + 4.0f * x);
            const float weight = 1.0f / (x + 0.01f);
            rangeWeight[MP_CURVE_TABLE_SIZE + i] = weight;
            rangeWeight[MP_CURVE_TABLE_SIZE - i] = weight;
        }
    });

    MP_FillLuminancePlane(width, height, denoised, luminance.as<uint16_t>(), params, MP_BandsPerThread * threads);
    MP_ReportOperatorProgress(0.2f);

    // "Local Contrast" inverts its mask for a negative strength; the mask operator never
    // does (its own control inverts it).
    MP_MT_CalcGrey16DetailMask(controls.sensitivity, controls.brightness, controls.maskOperator ? 1.0f : strength, 1,
                               MP_BandsPerThread * threads, width, height, luminance.as<uint16_t>(), detail, params);
    const float smoothing = controls.smoothing;
    if (smoothing >= 0.001f) {
        MP_MT_NormalizeGrey16(detail, width, height, params);
        MP_SmoothGrey16Mask(detail, width, height, smoothing);
    }
    MP_MT_NormalizeGrey16(detail, width, height, params);
    MP_MT_InvertGrey16(detail, width, height, controls.invert ? 1 : 0, params);

    // Spatial weights of the rows -u..u, about exp(-(dx^2 + dy^2) / (2 u^2)).
    float *spatialCentre = spatial.as<float>() + size_t(reach.reach) * size_t(spatialStride) + size_t(columnReach);
    MP_RunBandPass(2 * reach.reach + 1, buffered ? std::min(16, threads) : threads, [&](int firstRow, int endRow) {
        for (int dy = firstRow - reach.reach; dy < endRow - reach.reach; ++dy) {
            float *row = spatialCentre + dy * spatialStride;
            for (int dx = -columnReach; dx <= columnReach; ++dx)
                row[dx] = MP_ExpTableAt(float(dx * dx + dy * dy) * reach.scale);
        }
    });
    MP_ReportOperatorProgress(0.5f);

    // Constructed only now: the pre-denoise prepared geometry sets of its own.
    MP_OperatorFrame frame(width, height, source, destination, params, controls.layerRow, controls.geometryRow);
    MP_ProgressOffset += 0.5f * MP_ProgressScale;
    MP_ProgressScale *= 0.5f;

    // The means, the run's heavy part, go into the denoised copy's memory, which the
    // luminance plane has made free (unless the caller keeps the copy); the pass that
    // uses them is light and reports nothing.
    const uint16_t *plane = luminance.as<uint16_t>();
    const BilateralMean mean{rangeWeight,
                             plane,
                             halfWidths,
                             spatialCentre,
                             spatialStride,
                             columnReach,
                             width,
                             height,
                             reach.reach,
                             reach.step,
                             MP_UI_GetPanoramaMode() != 0};
    const size_t rowLength = size_t(std::max(width, 0));
    float *means = buffered ? ownMeans.as<float>() : reinterpret_cast<float *>(denoised);
    MP_RunRowPasses(height, 1, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            mean.row(y, detail + size_t(y) * rowLength, means + size_t(y) * rowLength);
    });
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const size_t p = size_t(y) * rowLength + size_t(x);
                const MP_Color o = MP_ColorFromRGB16(px);
                const int k = detail[p];
                const int c = plane[p];
                MP_Color e = o;
                if (k > kMaskThreshold) {
                    const float m = means[p];
                    // A pixel without a neighbourhood keeps its colour.
                    if (m < 0.0f)
                        return o;
                    const float c0 = float(c) * MP_CURVE_K;
                    const float m0 = m * MP_CURVE_K;
                    const float d = c0 - m0;
                    const float t = contrastCurve[uint16_t(int(std::fabs(d) * 65535.0f))];
                    const float pushed = d < 0.0f ? c0 - t * strength : c0 + t * strength;
                    const float r = pushed / (c0 + 0.001f);
                    e = {MP_Clamp01(r * o.r), MP_Clamp01(r * o.g), MP_Clamp01(r * o.b)};
                }
                const float a = float(k) * maskCurve[c] * MP_CURVE_K;
                return MP_Color{a * e.r + (1.0f - a) * o.r, a * e.g + (1.0f - a) * o.g, a * e.b + (1.0f - a) * o.b};
            },
            0);
    } else {
        const ContrastPush push{detail, plane, means, contrastCurve, maskCurve, strength};
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t p = size_t(y) * rowLength;
                    push.row(p, width, source + 3 * p, destination + 3 * p);
                }
            },
            0);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    if (controls.display >= 3)
        localContrastShowMask(width, height, destination, plane, detail, maskCurve, controls.display, params);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

void MP_BlendGreyPlane(int width, int height, uint16_t *image, const uint16_t *luminance, const uint16_t *mask,
                       const float *curve, int weight, const MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return;
    localContrastShowMask(width, height, image, luminance, mask, curve, std::clamp(weight, 0, 16384), params);
}

int32_t MP_calcPixelLocalContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return localContrastRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                            nullptr, nullptr, localContrastControls(params));
}

int32_t MP_calcPixelMaskLocalContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Slider values are held to 0..1: a preset's value beyond it would show the mask with
    // a weight past 16384, where the display's sums leave their range.
    const auto fraction = [params](int row) {
        const float v = params->p[row][0];
        return MP_Clamp01(v);
    };
    LocalContrastMaskControls controls;
    controls.maskOperator = true;
    controls.curveRow = kMlcCurveRow;
    controls.layerRow = kMlcLayerRow;
    controls.geometryRow = kMlcGeometryRow;
    controls.sensitivity = fraction(kMlcDetailRow);
    const float brightness = 2.0f * (fraction(kMlcBrightnessRow) - 0.5f);
    controls.brightness = brightness * brightness * (brightness > 0.0f ? 1.0f : brightness < 0.0f ? -1.0f : 0.0f);
    controls.smoothing = fraction(kMlcSmoothRow) * 50.0f * params->previewscalingfactor;
    controls.invert = int(fraction(kMlcInvertRow) + 0.4f) != 0;
    controls.display = int(fraction(kMlcShowRow) * 16384.0f);
    return localContrastRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                            nullptr, nullptr, controls);
}

int32_t MP_calcLocalContrastBuffered(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                     uint16_t *mask, uint16_t *, uint16_t *denoised)
{
    if (mask == nullptr || denoised == nullptr)
        return MP_OUTOFMEMORY;
    return localContrastRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                            mask, denoised, localContrastControls(params));
}
