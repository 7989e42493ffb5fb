#include "operators/detail/sharpen.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kSharpenStrengthRow = 0;
constexpr int kSharpenMaskRow = 1;
constexpr int kSharpenLayerRow = 2;
constexpr int kSharpenGeometryRow = 3;
constexpr int kSubSharpenStrengthRow = 0;
constexpr int kSubSharpenExtremeRow = 1;
constexpr int kSubSharpenGeometryRow = 2;

// The 16-bit luminance plane of the source, one band per thread.
void sharpenLuminancePlane(const uint16_t *source, uint16_t *plane, int width, int height, MP_Params *params)
{
    MP_FillLuminancePlane(width, height, source, plane, params, MP_UI_GetThreadCount());
}

// The smallest and largest plane value of the 3 x 3 window of (x, y). Rows beyond the
// image are left out; columns wrap in panorama mode and are left out otherwise (a value
// taken twice does not change the extremes, so clamping the index does the same).
struct SharpenWindow {
    const uint16_t *plane;
    int width, height;
    bool wrap;

    void extremes(int x, int y, int &lo, int &hi) const
    {
        const size_t w = size_t(width);
        const uint16_t *rows[3] = {plane + size_t(std::max(y - 1, 0)) * w, plane + size_t(y) * w,
                                   plane + size_t(std::min(y + 1, height - 1)) * w};
        const int left = x > 0 ? x - 1 : (wrap ? width - 1 : 0);
        const int right = x + 1 < width ? x + 1 : (wrap ? 0 : width - 1);
        lo = hi = rows[1][x];
        for (const uint16_t *r : rows)
            for (const int c : {left, x, right}) {
                lo = std::min(lo, int(r[c]));
                hi = std::max(hi, int(r[c]));
            }
    }
};

// The gain of a pixel of plane luminance A in a window from N to M, at strength s.
inline float sharpenGain(int A, int N, int M, float s)
{
    if (M - N <= 0)
        return 1.0f;
    const float q = std::min(1.0f, float(M - N) * (20.0f / 65535.0f));
    // A centre of 0 forms no quotient by A.
    const float v =
        A == 0 ? 0.0f : float(A - (N >> 1)) / (float(((M >> 1) - (N >> 1)) + 32768) * (float(A) * MP_INV_65535));
    return ((1.0f - q) + q * v) * s + (1.0f - s);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen plane values from `at` on, widened (zero-masked form: the plain one starts from
// an undefined register, which the compiler warns about).
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline __m512i sharpenLoad(const uint16_t *at)
{
    return _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)));
}

// sharpenGain() over the window of row y's pixels from 1 on, sixteen at once, into
// `gains`: integer extremes are exact in any order and the float steps are
// sharpenGain()'s, so the gains are the same bits. Returns the first pixel not done.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int sharpenGainsAvx512(const SharpenWindow &window, int y,
                                                                                  float s, float *gains)
{
    // The zero-masked forms: the plain ones start from an undefined register, which the
    // compiler warns about.
    constexpr __mmask16 all = 0xFFFF;
    const size_t w = size_t(window.width);
    const uint16_t *rows[3] = {window.plane + size_t(std::max(y - 1, 0)) * w, window.plane + size_t(y) * w,
                               window.plane + size_t(std::min(y + 1, window.height - 1)) * w};
    const __m512 one = _mm512_set1_ps(1.0f), span = _mm512_set1_ps(20.0f / 65535.0f),
                 unit = _mm512_set1_ps(MP_INV_65535), strength = _mm512_set1_ps(s), keep = _mm512_set1_ps(1.0f - s);
    const __m512i half = _mm512_set1_epi32(32768);
    int x = 1;
    for (; x + 16 <= window.width - 1; x += 16) {
        const __m512i a = sharpenLoad(rows[1] + x);
        __m512i lo = a, hi = a;
        for (const uint16_t *r : rows)
            for (int dx = -1; dx <= 1; ++dx) {
                const __m512i v = sharpenLoad(r + x + dx);
                lo = _mm512_maskz_min_epi32(all, lo, v);
                hi = _mm512_maskz_max_epi32(all, hi, v);
            }
        const __m512i range = _mm512_sub_epi32(hi, lo);
        const __m512 q = _mm512_maskz_min_ps(all, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, range), span), one);
        const __m512i halfLo = _mm512_maskz_srai_epi32(all, lo, 1);
        const __m512 numerator = _mm512_maskz_cvtepi32_ps(all, _mm512_sub_epi32(a, halfLo));
        const __m512 denominator = _mm512_mul_ps(
            _mm512_maskz_cvtepi32_ps(
                all, _mm512_add_epi32(_mm512_sub_epi32(_mm512_maskz_srai_epi32(all, hi, 1), halfLo), half)),
            _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, a), unit));
        // A centre of 0 forms no quotient by A.
        const __m512 v =
            _mm512_maskz_div_ps(_mm512_cmpneq_epi32_mask(a, _mm512_setzero_si512()), numerator, denominator);
        const __m512 gain =
            _mm512_add_ps(_mm512_mul_ps(_mm512_add_ps(_mm512_sub_ps(one, q), _mm512_mul_ps(q, v)), strength), keep);
        const __mmask16 flat = _mm512_cmple_epi32_mask(range, _mm512_setzero_si512());
        _mm512_storeu_ps(gains + x, _mm512_mask_blend_ps(flat, gain, one));
    }
    return x;
}
#endif

} // namespace

int32_t MP_calcPixelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    const float s = params->p[kSharpenStrengthRow][0];
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    if (!plane || !mask)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kSharpenLayerRow, kSharpenGeometryRow);
    sharpenLuminancePlane(source, plane, width, height, params);
    MP_MT_CurveRowToLUT(params->p[kSharpenMaskRow], mask.get(), std::min(16, MP_UI_GetThreadCount()));

    const SharpenWindow window{plane, width, height, MP_UI_GetPanoramaMode() != 0};
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());
    // The masked sharpened colour of pixel (x, y), 0..1 units, unclamped.
    const auto sharpened = [&](int x, int y, const uint16_t *px) {
        const int A = plane[size_t(y) * size_t(width) + size_t(x)];
        int N, M;
        window.extremes(x, y, N, M);
        const float F = sharpenGain(A, N, M, s);
        const float w = maskOf[A];
        const MP_Color c = MP_ColorFromRGB16(px);
        return MP_Color{w * (c.r * F) + (1.0f - w) * c.r, w * (c.g * F) + (1.0f - w) * c.g,
                        w * (c.b * F) + (1.0f - w) * c.b};
    };
    if (frame.mixNeeded()) {
        frame.runMixed(sharpened, 8);
        return MP_SUCCESS;
    }
    frame.runRows(
        [&](int firstRow, int endRow) {
            std::vector<float> gains(static_cast<size_t>(width));
            for (int y = firstRow; y < endRow; ++y) {
                // The gains of the row first, where the window goes sixteen at once.
                int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
                if (width > 2 && mp_simd::avx512())
                    x = sharpenGainsAvx512(window, y, s, gains.data());
#endif
                for (int i = 0; i < width; ++i)
                    if (i == 0 || i >= x) {
                        int N, M;
                        window.extremes(i, y, N, M);
                        gains[size_t(i)] = sharpenGain(plane[size_t(y) * size_t(width) + size_t(i)], N, M, s);
                    }
                for (int i = 0; i < width; ++i) {
                    const size_t p = size_t(y) * size_t(width) + size_t(i);
                    const float F = gains[size_t(i)];
                    const float w = maskOf[plane[p]];
                    const MP_Color c = MP_ColorFromRGB16(source + 3 * p);
                    destination[3 * p] = MP_StoreUnit(w * (c.r * F) + (1.0f - w) * c.r);
                    destination[3 * p + 1] = MP_StoreUnit(w * (c.g * F) + (1.0f - w) * c.g);
                    destination[3 * p + 2] = MP_StoreUnit(w * (c.b * F) + (1.0f - w) * c.b);
                }
            }
        },
        8);
    return MP_SUCCESS;
}

int32_t MP_calcPixelSubSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const float c = params->p[kSubSharpenStrengthRow][0];
    const int64_t extremeWeight = int64_t(params->p[kSubSharpenExtremeRow][0] * 16384.0f);
    MP_OperatorFrame frame(width, height, source, destination, params, -1, kSubSharpenGeometryRow);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    sharpenLuminancePlane(source, plane, width, height, params);

    const SharpenWindow window{plane, width, height, MP_UI_GetPanoramaMode() != 0};
    const bool geometry = params->geometry_needed != 0;
    constexpr float kHalfUnit = 1.0f / (32768.0f * 65535.0f);
    frame.runRows(
        [&](int firstRow, int endRow) {
            std::vector<float> opacity(geometry ? size_t(width) : 0);
            for (int y = firstRow; y < endRow; ++y) {
                if (geometry)
                    MP_calcGeometryRowOpacity(y, 0, width, params, opacity.data());
                for (int x = 0; x < width; ++x) {
                    const size_t p = size_t(y) * size_t(width) + size_t(x);
                    const uint16_t *px = source + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    const float o = geometry ? opacity[size_t(x)] : 1.0f;
                    if (o <= 0.0f) {
                        out[0] = px[0], out[1] = px[1], out[2] = px[2];
                        continue;
                    }
                    // The plane value of the pixel: the same 14-bit sum of its own channels.
                    const int64_t U = plane[p];
                    int lo, hi;
                    window.extremes(x, y, lo, hi);
                    // Wide sums: a strength row from a preset outside 0..1 must not overflow.
                    const float Lo = float(extremeWeight * lo + (16384 - extremeWeight) * U) * kHalfUnit;
                    const float Hi = float(extremeWeight * hi + (16384 - extremeWeight) * U) * kHalfUnit + 0.5f;
                    const float l = float(U) * MP_INV_65535;
                    float F = (1.0f - c) + c * (l - Lo) / ((Hi - Lo) * (l + 0.001f));
                    // An extreme weight below 0 from a preset can close the window's span:
                    // such a pixel keeps its colour.
                    if (!std::isfinite(F))
                        F = 1.0f;
                    for (int ch = 0; ch < 3; ++ch) {
                        const float V = float(px[ch]);
                        // Capped at both ends: a strength above 1 could make the gain negative.
                        const float sharpened = std::clamp(V * F, 0.0f, 65535.0f);
                        out[ch] = uint16_t(int(o < 1.0f ? o * sharpened + (1.0f - o) * V : sharpened));
                    }
                }
            }
        },
        8);
    return MP_SUCCESS;
}
