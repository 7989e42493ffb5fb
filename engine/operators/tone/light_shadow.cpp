#include "operators/tone/light_shadow.h"

#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/colour_pixels.h"
#include "operators/operator_frame.h"

#include <cmath>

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
    return {params->p[0][0] * 0.5f + 0.5f, params->p[1][0] * 0.5f, (1.0f - params->p[2][0]) * 1.9f + 0.05f,
            (1.0f - params->p[3][0]) * 1.9f + 0.05f, &MP_CalcToneTables()};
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

// The fast task's rows: 16-bit units throughout, tables scaled by 65535.
template <bool Clip>
void lightShadowFastRows(int firstRow, int endRow, int width, const uint16_t *source, uint16_t *destination,
                         const LightShadowValues &v, const MP_Params *p)
{
    const auto index = [](float x) { return int(uint16_t(int(x))); };
    // Clamped so that no rounding slip can wrap a value around the 16-bit range.
    const auto store = [](float x) { return uint16_t(MP_ClampF(x, 0.0f, 65535.0f)); };
    // In float chunks, so that the loop vectorises in place too; the values by value.
    const float lumr = p->lumr, lumg = p->lumg, lumb = p->lumb;
    const float lightClip = v.lightClip, shadowClip = v.shadowClip;
    const MP_ToneTableSet *tones = v.tones;
    const auto pixel = [=](float r, float g, float b) {
        const float l = (lumr * r + lumg * g + lumb * b) * MP_CURVE_K;
        if constexpr (Clip)
            clipByLuminance(r, g, b, l, lightClip, shadowClip);
        const float lightWeight = l * l;
        const float shadowWeight = (1.0f - l) * 0.5f;
        return MP_Color{lightShadowChannel(*tones, r, lightWeight, shadowWeight, index),
                        lightShadowChannel(*tones, g, lightWeight, shadowWeight, index),
                        lightShadowChannel(*tones, b, lightWeight, shadowWeight, index)};
    };
    MP_SampleChunkRows(source, destination, width, firstRow, endRow, pixel, store);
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
    const auto &curves = *reinterpret_cast<const float (*)[2 * MP_TONE_TABLE_SIZE]>(&tones[0][0]);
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
        frame.runMixed<true>(
            [values, params](int, int, const uint16_t *px) { return lightShadowColor<true>(px, values, params); }, 8);
    } else {
        // Compiled for AVX-512 where the processor has it: the float chunks' arithmetic, not
        // their look-ups, bounds these rows.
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
