#include "operators/tone/light_shadow.h"

#include "core/blend_modes.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "operators/colour_pixels.h"
#include "operators/operator_frame.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

// ---- Light and shadow

constexpr int kLightLayerRow = 4;
constexpr int kLightGeometryRow = 5;

struct LightShadowValues {
    float lightClip;  // h: luminance above it is scaled down to it
    float shadowClip; // s: luminance below it turns the pixel black
    float lightExp;   // a, enters the light curve squared
    float shadowExp;  // c
    MP_ToneTableSet *tones; // the run's tables: A the light curve, B the shadow curve
};

LightShadowValues lightShadowValues(const MP_Params *params)
{
    // Sliders held to 0..1: the tables' indices are made for it.
    const auto slider = [params](int row) { return MP_Clamp01(params->p[row][0]); };
    return {slider(0) * 0.5f + 0.5f, slider(1) * 0.5f, (1.0f - slider(2)) * 1.9f + 0.05f,
            (1.0f - slider(3)) * 1.9f + 0.05f, &MP_CalcToneTables()};
}

// Tone table A: the light curve x^(a^2); tone table B: the shadow curve of the value
// lifted off zero. `scale` is 1 for the mixing task and 65535 for the fast task, which
// then works on 16-bit values without converting them.
void buildLightShadowTables(const LightShadowValues &v, float scale)
{
    const float lightPower = v.lightExp * v.lightExp;
    const float shadowPower = v.shadowExp;
    MP_ToneTableSet *tones = v.tones;
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_CURVE_K;
            (*tones)[0][i] = MP_ClampF(std::pow(x, lightPower), 0.0f, 1.0f) * scale;
            (*tones)[1][i] = MP_ClampF(std::pow(x * 0.999f + 0.001f, shadowPower), 0.0f, 1.0f) * scale;
        }
    });
}

// The clip of one pixel by its luminance l (both in the same units as the channels);
// l itself keeps its value for the curve weights.
inline void clipByLuminance(float &r, float &g, float &b, float l, float lightClip, float shadowClip)
{
    // Selects instead of branches, so that the pixel loops vectorise.
    const float ratio = lightClip / l;
    const bool light = l > lightClip, shadow = l < shadowClip;
    r = light ? r * ratio : r;
    g = light ? g * ratio : g;
    b = light ? b * ratio : b;
    r = shadow ? 0.0f : r;
    g = shadow ? 0.0f : g;
    b = shadow ? 0.0f : b;
}

// One channel through both curves; `toIndex` turns a channel into its table index.
template <class ToIndex>
inline float lightShadowChannel(const MP_ToneTableSet &tones, float x, float lightWeight, float shadowWeight,
                                ToIndex toIndex)
{
    x = lightWeight * tones[0][toIndex(x)] + (1.0f - lightWeight) * x;
    return shadowWeight * tones[1][toIndex(x)] + (1.0f - shadowWeight) * x;
}

// The processed colour of a source pixel in 0..1 units (mixing task).
template <bool Clip>
inline MP_Color lightShadowColor(const uint16_t *px, const LightShadowValues &v, const MP_Params *p)
{
    float r = float(px[0]) * MP_CURVE_K;
    float g = float(px[1]) * MP_CURVE_K;
    float b = float(px[2]) * MP_CURVE_K;
    const float l = p->lumr * r + p->lumg * g + p->lumb * b;
    if constexpr (Clip)
        clipByLuminance(r, g, b, l, v.lightClip, v.shadowClip);
    const float lightWeight = l * l;
    const float shadowWeight = (1.0f - l) * 0.5f;
    const auto index = [](float x) { return MP_ToneIndex(x); };
    const MP_ToneTableSet &tones = *v.tones;
    return {lightShadowChannel(tones, r, lightWeight, shadowWeight, index),
            lightShadowChannel(tones, g, lightWeight, shadowWeight, index),
            lightShadowChannel(tones, b, lightWeight, shadowWeight, index)};
}

// out[i] = table[index[i]] for i < count.
inline void lightShadowLookUp(const MP_Table16<float> &table, const int32_t *index, float *out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = table[index[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX-512's gathers, sixteen entries a load: the compiler's tuning for
// x86-64 in general emits no gathers, and reads the entries one at a time.
QM_AVX512_INTRINSICS_BEGIN
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::noinline]] void
lightShadowLookUpAvx512(const MP_Table16<float> &table, const int32_t *index, float *out, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, _mm512_i32gather_ps(_mm512_loadu_si512(index + i), table, 4));
    lightShadowLookUp(table, index + i, out + i, count - i);
}
QM_AVX512_INTRINSICS_END
#endif

// The light and shadow of a chunk of count pixels, from its channels in[c][i] into
// out[c][i], each step over the whole chunk so that the loops vectorise: the weights, then
// per channel the light curve's look-ups, its blend, the shadow curve's look-ups and its
// blend, the operations of lightShadowColor in the same order. Two units: 0..1 (the
// mixing task: lumScale 1, indexScale 65535) and 16-bit values with tables scaled by 65535
// (the fast task: lumScale k, indexScale 1); a product by 1 changes no value.
template <bool Clip> class LightShadowBlock
{
public:
    static constexpr int kSize = MP_MixChunk::kSize;

    LightShadowBlock(const LightShadowValues &v, const MP_Params *p, float lumScale, float indexScale)
        : m_lumr(p->lumr), m_lumg(p->lumg), m_lumb(p->lumb), m_lumScale(lumScale), m_indexScale(indexScale),
          m_lightClip(v.lightClip), m_shadowClip(v.shadowClip), m_tones(v.tones)
#if defined(__x86_64__) && defined(__GNUC__)
          ,
          m_gather(mp_simd::level() == mp_simd::Level::Avx2 && mp_simd::avx512())
#endif
    {
    }

    void operator()(int, int, const float (&in)[3][kSize], float (&out)[3][kSize], int count) const
    {
        alignas(64) float x[3][kSize];
        alignas(64) float lightWeight[kSize], shadowWeight[kSize], curve[kSize];
        alignas(64) int32_t index[kSize];
        const float lumr = m_lumr, lumg = m_lumg, lumb = m_lumb, lumScale = m_lumScale;
        const float indexScale = m_indexScale;
        for (int i = 0; i < count; ++i) {
            float r = in[0][i], g = in[1][i], b = in[2][i];
            const float l = (lumr * r + lumg * g + lumb * b) * lumScale;
            if constexpr (Clip)
                clipByLuminance(r, g, b, l, m_lightClip, m_shadowClip);
            x[0][i] = r;
            x[1][i] = g;
            x[2][i] = b;
            lightWeight[i] = l * l;
            shadowWeight[i] = (1.0f - l) * 0.5f;
        }
        for (int ch = 0; ch < 3; ++ch) {
            for (int i = 0; i < count; ++i)
                index[i] = int(x[ch][i] * indexScale) & 0xFFFF;
            lookUp((*m_tones)[0], index, curve, count);
            for (int i = 0; i < count; ++i) {
                x[ch][i] = lightWeight[i] * curve[i] + (1.0f - lightWeight[i]) * x[ch][i];
                index[i] = int(x[ch][i] * indexScale) & 0xFFFF;
            }
            lookUp((*m_tones)[1], index, curve, count);
            for (int i = 0; i < count; ++i)
                out[ch][i] = shadowWeight[i] * curve[i] + (1.0f - shadowWeight[i]) * x[ch][i];
        }
    }

private:
    void lookUp(const MP_Table16<float> &table, const int32_t *index, float *out, int count) const
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (m_gather) {
            lightShadowLookUpAvx512(table, index, out, count);
            return;
        }
#endif
        lightShadowLookUp(table, index, out, count);
    }

    float m_lumr, m_lumg, m_lumb, m_lumScale, m_indexScale;
    float m_lightClip, m_shadowClip;
    const MP_ToneTableSet *m_tones;
#if defined(__x86_64__) && defined(__GNUC__)
    bool m_gather;
#endif
};

// The fast task's rows: 16-bit units throughout, tables scaled by 65535.
template <bool Clip>
void lightShadowFastRows(int firstRow, int endRow, int width, const uint16_t *source, uint16_t *destination,
                         const LightShadowValues &v, const MP_Params *p)
{
    // Clamped so that no rounding slip can wrap a value around the 16-bit range.
    const auto store = [](float x) { return uint16_t(MP_ClampF(x, 0.0f, 65535.0f)); };
    MP_SampleBlockRows(source, destination, width, firstRow, endRow, LightShadowBlock<Clip>(v, p, MP_CURVE_K, 1.0f),
                       store);
}

// ---- Colour light and shadow

constexpr int kColorLayerRow = 2;
constexpr int kColorGeometryRow = 3;

// Slider p to the exponent of the logarithmic curve: 0.025 .. 1.25 on the lower half of
// g = p x 0.99 + 0.01, then 1.25 .. 6.25 (1.3 at the default 0.5).
float colorExponent(float p)
{
    const float g = p * 0.99f + 0.01f;
    return g < 0.5f ? g * 0.25f * 10.0f : (g - 0.375f) * 10.0f;
}

// Tone table A: (log2(1 + x))^E for the highlights, tone table B for the shadows.
void buildColorTables(MP_ToneTableSet *tones, float lightExp, float shadowExp)
{
    const float lightNorm = 1.0f / std::pow(std::log(2.0f), lightExp);
    const float shadowNorm = 1.0f / std::pow(std::log(2.0f), shadowExp);
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float logValue = std::log(1.0f + float(i) * MP_CURVE_K);
            (*tones)[0][i] = std::pow(logValue, lightExp) * lightNorm;
            (*tones)[1][i] = std::pow(logValue, shadowExp) * shadowNorm;
        }
    });
}

struct LumWeights14 {
    int r, g, b;
};

// The curve colour rescaled to the pixel's channel sum, weighed by the distance of the
// luminance from mid-grey; shadows take table B, highlights table A.
inline MP_Color colorLightShadowColor(const MP_ToneTableSet &tones, const uint16_t *px, const LumWeights14 &w14)
{
    const int y = (int(px[0]) * w14.r + int(px[1]) * w14.g + int(px[2]) * w14.b) >> 14;
    const float l = float(y) * MP_CURVE_K;
    const bool shadow = y < 32767;
    const float weight = shadow ? (0.5f - l) * 2.0f : (l - 0.5f) * 2.0f;
    // Tables A and B lie one after the other in the set: one look-up into the two as a
    // fixed table of 131072 entries (which vectorises) reads the one the pixel takes.
    const auto &curves = *reinterpret_cast<const float(*)[2 * MP_TONE_TABLE_SIZE]>(&tones[0][0]);
    const int side = shadow ? MP_TONE_TABLE_SIZE : 0;
    const float tr = curves[px[0] + side], tg = curves[px[1] + side], tb = curves[px[2] + side];
    const float r = float(px[0]) * MP_CURVE_K;
    const float g = float(px[1]) * MP_CURVE_K;
    const float b = float(px[2]) * MP_CURVE_K;
    const float curveSum = tr + tg + tb;
    const float f = curveSum > 0.0f ? (r + g + b) / curveSum : 1.0f;
    const float keep = 1.0f - weight;
    const float wf = weight * f;
    return {keep * r + wf * tr, keep * g + wf * tg, keep * b + wf * tb};
}

} // namespace

int32_t MP_calcPixelLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    const LightShadowValues values = lightShadowValues(params);
    MP_OperatorFrame frame(width, height, source, destination, params, kLightLayerRow, kLightGeometryRow);
    buildLightShadowTables(values, frame.mixNeeded() ? 1.0f : 65535.0f);
    // A pixel's colour comes from its own samples and the tables alone, so the passes need
    // not wait for each other.
    if (frame.mixNeeded()) {
        static_assert(MP_CURVE_K == MP_INV_65535, "the mix's source colours are the samples x k");
        frame.runMixedBlocksUnwaited(LightShadowBlock<true>(values, params, 1.0f, 65535.0f), 8);
    } else {
        // Compiled for AVX-512 where the processor has it, as the mixing rows are.
        MP_RunRowPassesUnwaited<true>(height, 8, [&](int firstRow, int endRow) {
            lightShadowFastRows<true>(firstRow, endRow, width, source, destination, values, params);
        });
    }
    return 0;
}

int32_t MP_CalcTMLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params, uint16_t *workPlane, uint16_t *workImage)
{
    if (workPlane == nullptr || workImage == nullptr)
        return 0;
    const LightShadowValues values = lightShadowValues(params);
    MP_OperatorFrame frame(width, height, source, destination, params, kLightLayerRow, kLightGeometryRow);
    buildLightShadowTables(values, frame.mixNeeded() ? 1.0f : 65535.0f);
    if (frame.mixNeeded()) {
        frame.runMixedSinglePass(
            [&](int, int, const uint16_t *px) { return lightShadowColor<false>(px, values, params); });
    } else {
        MP_RunSinglePass(height, [&](int firstRow, int endRow) {
            lightShadowFastRows<false>(firstRow, endRow, width, source, destination, values, params);
        });
    }
    frame.reportDone();
    return 0;
}

int32_t MP_calcPixelColorLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    const float lightExp = colorExponent(params->p[0][0]);
    const float shadowExp = colorExponent(params->p[1][0]);
    MP_OperatorFrame frame(width, height, source, destination, params, kColorLayerRow, kColorGeometryRow);
    MP_ToneTableSet *tones = &MP_CalcToneTables();
    buildColorTables(tones, lightExp, shadowExp);
    const LumWeights14 w14{int(params->lumr * 16384.0f), int(params->lumg * 16384.0f), int(params->lumb * 16384.0f)};
    // Unwaited: a pixel's colour comes from its own samples and the tables alone.
    MP_RunColourPixels<true>(
        frame, source, destination,
        [w14, tones](const uint16_t *px, size_t) { return colorLightShadowColor(*tones, px, w14); }, 8);
    return 0;
}
