#include "operators/effects/glass_wave.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Progress after every fourth pass: both operators are slow per pixel.
constexpr int kGlassWaveProgressInterval = 4;

constexpr int kGlassStructureRow = 0, kGlassRefractionRow = 1, kGlassLightRow = 2, kGlassLayerRow = 3,
              kGlassGeometryRow = 4;
constexpr int kWaveFrequencyXRow = 0, kWaveFrequencyYRow = 1, kWaveAmplitudeXRow = 2, kWaveAmplitudeYRow = 3,
              kWaveZoomRow = 4, kWaveCurveRow = 5, kWaveLayerRow = 6, kWaveGeometryRow = 7;

constexpr float kGlassWavePi = 3.14159265f;
constexpr float kGlassWaveTwoPi = 6.2831855f;

// The run's result image.
MP_WorkBuffer glassWaveResult(int width, int height)
{
    return MP_GetWorkBuffer<uint16_t>(std::max<size_t>(size_t(width) * size_t(height), 1) * 3);
}

// A 16-bit store of a 0..1 value.
inline uint16_t glassWaveStore(float v)
{
    return uint16_t(int(MP_Clamp01(v) * 65535.0f));
}

// ---- Glass pane

struct GlassPane {
    const uint16_t *source;
    const uint16_t *texture;
    int width, height, textureWidth, textureHeight;
    float su, sv;         // texture pixels per picture pixel
    float u0, v0;         // the texture point of pixel (0, 0)
    float reachX, reachY; // 0.05 w rf, 0.05 h rf
    float rf2;
    float lx, ly, lightNorm; // lightNorm = lx^2 + ly^2 + 1

    MP_Color colour(int x, int y) const
    {
        const float fx = float(x), fy = float(y);
        float tr, tg, tb;
        MP_tex2D16intBilinearSeemless(fx * su - u0, fy * sv - v0, textureWidth, textureHeight, texture, &tr, &tg, &tb);
        const float nx = -(tr * 4.0f - 2.0f), ny = -(tb * 4.0f - 2.0f);
        const float e = nx * lx + ny * ly + 1.0f;
        const float shade = e > 0.0f ? e / std::sqrt((nx * nx + ny * ny + 1.0f) * lightNorm) : 0.0f;
        MP_Color c;
        MP_tex2D16intBilinear(reachX * (tr - 0.5f) + fx, reachY * (tb - 0.5f) + fy, width, height, source, &c.r, &c.g,
                              &c.b);
        const float k = rf2 * (shade - 0.5f) + 1.0f;
        return {c.r * k, c.g * k, c.b * k};
    }
};

// ---- Wave distortion

// The table index of phase z (in table steps): the low 16 bits of its integer part. A
// phase beyond the integers keeps its low bits through a remainder by whole periods; one
// that is no number reads entry 0.
inline int waveDistortIndex(float z)
{
    if (!(std::fabs(z) < 2147483520.0f)) {
        if (!std::isfinite(z))
            return 0;
        z = std::fmod(z, 65536.0f);
    }
    return int(z) & 0xFFFF;
}

// The curve's entry of luminance l, held to the table.
inline int waveDistortCurveIndex(float l)
{
    const float v = l * 65535.0f;
    return v > 0.0f ? (v < 65535.0f ? int(v) : 65535) : 0;
}

// The wave speeds of a worker (the plain and the blend worker differ slightly).
struct WaveSpeeds {
    float a1, a2, a3, a4;
};
constexpr WaveSpeeds kWavePlainSpeeds{5.03f, 6.72f, 2.57f, 2.13f};
constexpr WaveSpeeds kWaveBlendSpeeds{5.0f, 6.7f, 2.5f, 2.1f};

// The phase factor of a wave of frequency f times k across a side: (1/side) f k / 2 pi x
// 65535 table steps per pixel, taken in that order.
inline float waveDistortStep(float inverseSide, float frequency, float k)
{
    return inverseSide * frequency * k / kGlassWaveTwoPi * 65535.0f;
}

struct WaveDistortion {
    const uint16_t *source;
    const float *sine, *cosine, *curve;
    int width, height;
    float w, h, invW, invH;
    float ax, ay, q, a;
    float lumr, lumg, lumb;
    // Phase steps: the main waves, the highlight shift (three times as fast) and the
    // highlights themselves.
    float mainX, mainY, shiftX, shiftY, lightX, lightY;

    // A coordinate moved to `moved` along a side, zoomed about the picture's centre.
    float zoomed(float moved, float inverseSide, float side) const
    {
        return ((moved * inverseSide - 0.5f) * q + 0.5f) * side;
    }

    // The colour of pixel (x, y); false where the moved point leaves the picture (black).
    bool colour(int px, int py, const WaveSpeeds &speed, MP_Color &out) const
    {
        const float x = float(px), y = float(py);
        const float xs = zoomed(w * ax * sine[waveDistortIndex(mainX * (y + x + a * speed.a1))] + x, invW, w);
        if (!(xs >= 0.0f && xs < w))
            return false;
        const float ys = zoomed(h * ay * cosine[waveDistortIndex(mainY * (y - x - a * speed.a2))] + y, invH, h);
        if (!(ys >= 0.0f && ys < h))
            return false;
        MP_Color k;
        MP_tex2D16intBilinear(xs, ys, width, height, source, &k.r, &k.g, &k.b);
        const float l = k.g * lumg + k.r * lumr + k.b * lumb;
        // The highlights' point, shifted by the luminance.
        const float yb = y - l * h * 0.1f;
        const float xb = l * w * 0.1f + x;
        const float hy =
            zoomed(h * ay * cosine[waveDistortIndex(shiftY * (yb - xb - a * speed.a3))] * 1.5f + yb, invH, h);
        const float hx =
            zoomed(w * ax * sine[waveDistortIndex(shiftX * (yb + xb + a * speed.a4))] * 1.5f + xb, invW, w);
        const float m = curve[waveDistortCurveIndex(l)];
        const float z = cosine[waveDistortIndex(lightY * (hy - hx + a * 1.9f))] +
                        sine[waveDistortIndex(lightX * (hy + hx - a * 1.3f))];
        float r = 1.0f - std::fabs(z) * 0.5f;
        r = r * r * r * r * 0.5f + 0.001f + 1.0f;
        out = {r * k.r * m + (1.0f - m) * k.r, r * k.g * m + (1.0f - m) * k.g, r * k.b * m + (1.0f - m) * k.b};
        return true;
    }
};

// The three tables of a run: the curve of the reflection row, sines and cosines of one
// period over the 65536 entries.
struct WaveDistortTables {
    MP_EffectTable curve, sine, cosine;

    bool allocate() { return curve.allocate() && sine.allocate() && cosine.allocate(); }

    void fill(const MP_Params *params)
    {
        const float *r = params->p[kWaveCurveRow];
        float *c = curve.data(), *s = sine.data(), *k = cosine.data();
        MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
            MP_cubicSplineToLUT(first, end, c, r[0], r[2], r[4], r[6], r[8], r[10], r[1], r[3], r[5], r[7], r[9],
                                r[11]);
            for (int i = first; i < end; ++i)
                s[i] = std::sin(float(i) * (1.0f / 65535.0f) * kGlassWavePi * 2.0f);
            for (int i = first; i < end; ++i)
                k[i] = std::cos(float(i) * (1.0f / 65535.0f) * kGlassWavePi * 2.0f);
        });
    }
};

} // namespace

int32_t MP_calcPixelGlasStruct(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    // Without a glass texture there is nothing to look through.
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_GLASS_TEXTURE_SLOT);
    if (!slot || !slot->pixels || slot->channels != 6 || slot->width < 1 || slot->height < 1)
        return MP_OUTOFMEMORY;
    MP_WorkBuffer result = glassWaveResult(width, height);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kGlassLayerRow, kGlassGeometryRow);

    const float w = float(width), h = float(height);
    const float scale = MP_Clamp01(params->p[kGlassStructureRow][0]) * 2.5f + 0.1f;
    const float rf = MP_Clamp01(params->p[kGlassRefractionRow][0]);
    const float lx = MP_Clamp01(params->p[kGlassLightRow][0]) - 0.5f;
    const float ly = MP_Clamp01(params->p[kGlassLightRow][1]) - 0.5f;
    const float su = scale * float(slot->width) / w, sv = scale * float(slot->height) / h;
    const GlassPane pane{source,
                         reinterpret_cast<const uint16_t *>(slot->pixels),
                         width,
                         height,
                         slot->width,
                         slot->height,
                         su,
                         sv,
                         w * 0.5f * su,
                         h * 0.5f * sv,
                         w * 0.05f * rf,
                         h * 0.05f * rf,
                         rf * rf,
                         lx,
                         ly,
                         lx * lx + ly * ly + 1.0f};

    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built, [&pane](int x, int y, const uint16_t *) { return pane.colour(x, y); },
            kGlassWaveProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *out = built + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x, out += 3) {
                        const MP_Color c = pane.colour(x, y);
                        out[0] = glassWaveStore(c.r);
                        out[1] = glassWaveStore(c.g);
                        out[2] = glassWaveStore(c.b);
                    }
                }
            },
            kGlassWaveProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

int32_t MP_calcPixelWaveDistort(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    MP_WorkBuffer result = glassWaveResult(width, height);
    WaveDistortTables tables;
    if (!result || !tables.allocate())
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kWaveLayerRow, kWaveGeometryRow);
    tables.fill(params);
    // A table stage cut short by an abort leaves entries unwritten: nothing may read them.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float w = float(width), h = float(height);
    const float fx = MP_Clamp01(params->p[kWaveFrequencyXRow][0]) * 3.0f * 2.0f * kGlassWavePi;
    const float fy = MP_Clamp01(params->p[kWaveFrequencyYRow][0]) * 3.0f * 2.0f * kGlassWavePi;
    const float invW = 1.0f / w, invH = 1.0f / h;
    const WaveDistortion wave{source,
                              tables.sine.data(),
                              tables.cosine.data(),
                              tables.curve.data(),
                              width,
                              height,
                              w,
                              h,
                              invW,
                              invH,
                              MP_Clamp01(params->p[kWaveAmplitudeXRow][0]) * 0.1f,
                              MP_Clamp01(params->p[kWaveAmplitudeYRow][0]) * 0.1f,
                              1.0f / (MP_Clamp01(params->p[kWaveZoomRow][0]) + 1.0f),
                              params->anim_count,
                              params->lumr,
                              params->lumg,
                              params->lumb,
                              waveDistortStep(invW, fx, 1.0f),
                              waveDistortStep(invH, fy, 1.0f),
                              waveDistortStep(invW, fx, 3.0f),
                              waveDistortStep(invH, fy, 3.0f),
                              waveDistortStep(invW, fx, 1.7f),
                              waveDistortStep(invH, fy, 2.1f)};

    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&wave](int x, int y, const uint16_t *) {
                // The mix limits what it writes; the effect colour goes in as it is.
                MP_Color c{0.0f, 0.0f, 0.0f};
                wave.colour(x, y, kWaveBlendSpeeds, c);
                return c;
            },
            kGlassWaveProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *out = built + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x, out += 3) {
                        MP_Color c;
                        if (wave.colour(x, y, kWavePlainSpeeds, c)) {
                            out[0] = glassWaveStore(c.r);
                            out[1] = glassWaveStore(c.g);
                            out[2] = glassWaveStore(c.b);
                        } else {
                            out[0] = out[1] = out[2] = 0;
                        }
                    }
                }
            },
            kGlassWaveProgressInterval);
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_MT_CopyRGB16(built, destination, width, height);
    return MP_SUCCESS;
}
