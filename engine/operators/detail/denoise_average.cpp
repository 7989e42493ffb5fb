#include "operators/detail/denoise_average.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kDnaSofteningRow = 0, kDnaMaskRow = 1, kDnaLayerRow = 2, kDnaGeometryRow = 3;
constexpr int kSubDnaShareRow = 0, kSubDnaBalanceRow = 1, kSubDnaGeometryRow = 2;
// 1 / (9 x 65535) in single precision: a nine-sample sum times this is their mean as a
// fraction.
constexpr float kDnaNinthOfUnit = 1.6954469e-06f;

// Luminance weights of the neighbours in 14 bits, scaled by 16383 rather than 16384, so
// a neighbour equal to the centre still differs from the centre's float luminance by a
// few steps.
struct DnaWeights {
    int64_t r, g, b;

    explicit DnaWeights(const MP_Params *params)
        : r(int(params->lumr * 16383.0f)), g(int(params->lumg * 16383.0f)), b(int(params->lumb * 16383.0f))
    {
    }

    // 64 bits: a record whose weights add up to more than 1 must not overflow.
    int luminance(const uint16_t *px) const { return int((r * px[0] + g * px[1] + b * px[2]) >> 14); }
};

// One run's view of the image and its two tables.
struct DnaBlock {
    const uint16_t *source;
    int width, height;
    bool panorama;
    DnaWeights weights;
    float lumr, lumg, lumb;
    const float *workTable; // (i / 65535)^(p + 0.005)
    const float *maskTable; // masking curve over the centre's luminance

    int leftOf(int x) const { return MP_ColumnLeft(x, width, panorama); }
    int rightOf(int x) const { return MP_ColumnRight(x, width, panorama); }
    int aboveOf(int y) const { return MP_RowAbove(y); }
    int belowOf(int y) const { return MP_RowBelow(y, height); }

    // The processed colour of pixel (x, y) after the masking curve, unclamped.
    // lumAt(column, row) gives a neighbour's 14-bit luminance.
    template <class LumFn> MP_Color colour(int x, int y, const LumFn &lumAt) const
    {
        const int xs[3] = {leftOf(x), x, rightOf(x)};
        const int ys[3] = {aboveOf(y), y, belowOf(y)};
        const uint16_t *centre = source + (size_t(y) * size_t(width) + size_t(x)) * 3;
        const float r = float(centre[0]) * MP_INV_65535;
        const float g = float(centre[1]) * MP_INV_65535;
        const float b = float(centre[2]) * MP_INV_65535;
        const int l0 = int((g * lumg + r * lumr + b * lumb) * 65535.0f);
        float weightSum = 0.0f;
        int sums[3] = {0, 0, 0};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const uint16_t *px = source + (size_t(ys[j]) * size_t(width) + size_t(xs[i])) * 3;
                sums[0] += px[0];
                sums[1] += px[1];
                sums[2] += px[2];
                if (i == 1 && j == 1)
                    continue;
                weightSum += workTable[std::abs(l0 - lumAt(xs[i], ys[j])) & 0xFFFF];
            }
        // Nine in the divisor for eight weights: the centre has none of its own, so at
        // least a ninth of the mean is always mixed in.
        const float m = weightSum * 0.11111111f;
        const float meanShare = (1.0f - m) * kDnaNinthOfUnit;
        const float c = maskTable[l0 & 0xFFFF];
        const float centreOf[3] = {r, g, b};
        float e[3];
        for (int k = 0; k < 3; ++k) {
            const float filtered = float(sums[k]) * meanShare + m * centreOf[k];
            e[k] = (1.0f - c) * centreOf[k] + c * filtered;
        }
        return {e[0], e[1], e[2]};
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // colour() of row y's pixels from 1 on, sixteen at once, stored as MP_StoreUnit does;
    // lumRows holds the 14-bit luminance of the rows above, at and below y. Integer sums
    // are exact in any order, each lane adds its weights in colour()'s order and the
    // float steps are colour()'s, so the samples are the same bits. Returns the first
    // pixel not done.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int rowAvx512(int y, const int *const (&lumRows)[3],
                                                                             uint16_t *out) const
    {
        // The zero-masked forms: the plain ones start from an undefined register, which
        // the compiler warns about.
        constexpr __mmask16 all = 0xFFFF;
        // A channel's samples of sixteen interleaved pixels at the even 16-bit places, the
        // odd ones zeroed: one sample per 32-bit lane.
        alignas(64) int16_t pick[3][32];
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 32; ++j)
                pick[c][j] = int16_t(j % 2 == 0 ? 3 * (j / 2) + c : 0);
        __m512i picks[3];
        for (int c = 0; c < 3; ++c)
            picks[c] = _mm512_load_si512(pick[c]);
        const __m512 inverse = _mm512_set1_ps(MP_INV_65535), top = _mm512_set1_ps(65535.0f), one = _mm512_set1_ps(1.0f),
                     zero = _mm512_setzero_ps();
        const __m512i lowBits = _mm512_set1_epi32(0xFFFF);
        const uint16_t *rows[3] = {source + size_t(aboveOf(y)) * size_t(width) * 3,
                                   source + size_t(y) * size_t(width) * 3,
                                   source + size_t(belowOf(y)) * size_t(width) * 3};
        int x = 1;
        for (; x + 16 <= width - 1; x += 16) {
            __m512i sums[3] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
            __m512 centre[3];
            for (int j = 0; j < 3; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const uint16_t *px = rows[j] + size_t(x + i) * 3;
                    const __m512i low = _mm512_loadu_si512(px);
                    const __m512i high = _mm512_maskz_loadu_epi16(0xFFFF, px + 32);
                    for (int c = 0; c < 3; ++c) {
                        const __m512i samples = _mm512_maskz_permutex2var_epi16(0x55555555u, low, picks[c], high);
                        sums[c] = _mm512_add_epi32(sums[c], samples);
                        if (j == 1 && i == 0)
                            centre[c] = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, samples), inverse);
                    }
                }
            const __m512 level = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(centre[1], _mm512_set1_ps(lumg)),
                                                             _mm512_mul_ps(centre[0], _mm512_set1_ps(lumr))),
                                               _mm512_mul_ps(centre[2], _mm512_set1_ps(lumb)));
            const __m512i l0 = _mm512_maskz_cvttps_epi32(all, _mm512_mul_ps(level, top));
            __m512 weightSum = zero;
            for (int j = 0; j < 3; ++j)
                for (int i = -1; i <= 1; ++i) {
                    if (j == 1 && i == 0)
                        continue;
                    const __m512i lum = _mm512_loadu_si512(lumRows[j] + x + i);
                    const __m512i index =
                        _mm512_and_si512(_mm512_maskz_abs_epi32(all, _mm512_sub_epi32(l0, lum)), lowBits);
                    weightSum = _mm512_add_ps(weightSum, _mm512_mask_i32gather_ps(zero, all, index, workTable, 4));
                }
            const __m512 m = _mm512_mul_ps(weightSum, _mm512_set1_ps(0.11111111f));
            const __m512 meanShare = _mm512_mul_ps(_mm512_sub_ps(one, m), _mm512_set1_ps(kDnaNinthOfUnit));
            const __m512 c = _mm512_mask_i32gather_ps(zero, all, _mm512_and_si512(l0, lowBits), maskTable, 4);
            alignas(64) int32_t stored[3][16];
            for (int k = 0; k < 3; ++k) {
                const __m512 filtered = _mm512_add_ps(_mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, sums[k]), meanShare),
                                                      _mm512_mul_ps(m, centre[k]));
                const __m512 e =
                    _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(one, c), centre[k]), _mm512_mul_ps(c, filtered));
                const __m512 held = _mm512_maskz_min_ps(all, _mm512_maskz_max_ps(all, e, zero), one);
                _mm512_store_si512(stored[k], _mm512_maskz_cvttps_epi32(all, _mm512_mul_ps(held, top)));
            }
            uint16_t *dst = out + size_t(x) * 3;
            for (int i = 0; i < 16; ++i)
                for (int k = 0; k < 3; ++k)
                    dst[3 * i + k] = uint16_t(stored[k][i]);
        }
        return x;
    }
#endif
};

// A 16-bit store of a value on the 16-bit scale that no setting can wrap: NaN and
// negatives become 0.
inline uint16_t subDnaStore(float v)
{
    return v >= 0.0f ? uint16_t(int(std::min(v, 65535.0f))) : uint16_t(0);
}

} // namespace

int32_t MP_calcPixelDeNoiseAverage(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    // The slider's fraction, held to 0..1 (NaN to 0): a preset value outside it would
    // give a negative exponent, an infinite weight for equal luminances and a NaN mix.
    const float softening = params->p[kDnaSofteningRow][0];
    const float exponent = MP_Clamp01(softening) + 0.005f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(MP_TONE_TABLE_SIZE));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!result)
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;
    uint16_t *built = result.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, built, params, kDnaLayerRow, kDnaGeometryRow);
    float *workTable = tables.data();
    float *maskTable = workTable + MP_TONE_TABLE_SIZE;
    const float *curve = params->p[kDnaMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            workTable[i] = std::pow(float(i) * MP_INV_65535, exponent);
        MP_cubicSplineToLUT(first, end, maskTable, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    const DnaBlock block{
        source,       width,     height,   MP_UI_GetPanoramaMode() != 0, DnaWeights(params), params->lumr, params->lumg,
        params->lumb, workTable, maskTable};
    if (frame.mixNeeded()) {
        const auto lumOfSource = [&block](int x, int y) {
            return block.weights.luminance(block.source + (size_t(y) * size_t(block.width) + size_t(x)) * 3);
        };
        frame.runMixed([&](int x, int y, const uint16_t *) { return block.colour(x, y, lumOfSource); }, 4);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                // The band's luminance rows, one above and one below included, each
                // computed once instead of once per neighbour.
                const int top = block.aboveOf(firstRow), bottom = block.belowOf(endRow - 1);
                const size_t rowLength = size_t(width);
                std::vector<int> luminance(size_t(bottom - top + 1) * rowLength);
                for (int y = top; y <= bottom; ++y) {
                    const uint16_t *px = source + size_t(y) * rowLength * 3;
                    int *row = luminance.data() + size_t(y - top) * rowLength;
                    for (size_t x = 0; x < rowLength; ++x)
                        row[x] = block.weights.luminance(px + 3 * x);
                }
                const int *lum = luminance.data();
                const auto lumOfBand = [lum, top, rowLength](int x, int y) {
                    return lum[size_t(y - top) * rowLength + size_t(x)];
                };
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *out = built + size_t(y) * rowLength * 3;
                    const auto single = [&](int x) {
                        const MP_Color e = block.colour(x, y, lumOfBand);
                        out[3 * x] = MP_StoreUnit(e.r);
                        out[3 * x + 1] = MP_StoreUnit(e.g);
                        out[3 * x + 2] = MP_StoreUnit(e.b);
                    };
                    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
                    if (width > 2 && mp_simd::avx512()) {
                        single(0);
                        const int *const lumRows[3] = {lum + size_t(block.aboveOf(y) - top) * rowLength,
                                                       lum + size_t(y - top) * rowLength,
                                                       lum + size_t(block.belowOf(y) - top) * rowLength};
                        x = block.rowAvx512(y, lumRows, out);
                    }
#endif
                    for (; x < width; ++x)
                        single(x);
                }
            },
            4);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}

int32_t MP_calcPixelSubDeNoiseAverage(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                      int32_t, MP_Params *params)
{
    const float share = params->p[kSubDnaShareRow][0];
    const float balance = params->p[kSubDnaBalanceRow][0];
    MP_PrepareGeometrySets(width, height, kSubDnaGeometryRow, params);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;
    uint16_t *built = result.as<uint16_t>();

    const DnaWeights weights(params);
    const int64_t meanWeight = int(balance * 16384.0f);
    const bool geometry = params->geometry_needed != 0;
    MP_RunRowPasses(height, 8, [&](int firstRow, int endRow) {
        const bool panorama = MP_UI_GetPanoramaMode() != 0;
        std::vector<float> opacity(geometry ? size_t(width) : 0);
        for (int y = firstRow; y < endRow; ++y) {
            if (geometry)
                MP_calcGeometryRowOpacity(y, 0, width, params, opacity.data());
            for (int x = 0; x < width; ++x) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                const uint16_t *centre = source + at;
                uint16_t *out = built + at;
                const float v = geometry ? opacity[size_t(x)] : 1.0f;
                if (v <= 0.0f) {
                    std::memcpy(out, centre, 3 * sizeof(uint16_t));
                    continue;
                }
                // Off: the rows clamped (a border row counts twice), the columns only
                // inside. On: the columns wrapped, the rows only inside.
                int columns[3], rows[3], columnCount = 0, rowCount = 0;
                if (panorama) {
                    columns[0] = x > 0 ? x - 1 : width - 1;
                    columns[1] = x;
                    columns[2] = x < width - 1 ? x + 1 : 0;
                    columnCount = 3;
                    rows[rowCount++] = y;
                    if (y > 0)
                        rows[rowCount++] = y - 1;
                    if (y < height - 1)
                        rows[rowCount++] = y + 1;
                } else {
                    rows[0] = y > 0 ? y - 1 : 0;
                    rows[1] = y;
                    rows[2] = y < height - 1 ? y + 1 : height - 1;
                    rowCount = 3;
                    columns[columnCount++] = x;
                    if (x > 0)
                        columns[columnCount++] = x - 1;
                    if (x < width - 1)
                        columns[columnCount++] = x + 1;
                }
                const int n = columnCount * rowCount;
                int sums[3] = {0, 0, 0};
                for (int j = 0; j < rowCount; ++j)
                    for (int i = 0; i < columnCount; ++i) {
                        const uint16_t *px = source + (size_t(rows[j]) * size_t(width) + size_t(columns[i])) * 3;
                        sums[0] += px[0];
                        sums[1] += px[1];
                        sums[2] += px[2];
                    }
                const int64_t lc = weights.luminance(centre);
                const int64_t lm = ((weights.r * sums[0] + weights.g * sums[1] + weights.b * sums[2]) / n) >> 14;
                const int64_t lmix = ((16384 - meanWeight) * lc + meanWeight * lm) >> 14;
                // Divided by n once more: even a flat block gives lc - lc / n.
                const int64_t difference = std::abs(lc - lmix / n);
                const float inverseCount = 1.0f / float(n);
                const float delta = float(difference) * inverseCount * MP_INV_65535;
                const float k = inverseCount * balance * (1.0f - delta) * share;
                const float keep = (1.0f - share) + ((1.0f - balance) * (1.0f - delta) + delta) * share;
                for (int c = 0; c < 3; ++c) {
                    const float filtered = float(sums[c]) * k + float(centre[c]) * keep;
                    out[c] = subDnaStore(v < 1.0f ? (1.0f - v) * float(centre[c]) + v * filtered : filtered);
                }
            }
        }
    });
    return MP_CopyBuiltResult(destination, built, pixels);
}
