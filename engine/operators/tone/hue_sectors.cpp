#include "operators/tone/hue_sectors.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"
#include "operators/tone/hsv_adjust.h"

#include <array>
#include <cmath>

namespace
{

constexpr int kSectors = 6;
constexpr int kHueSectorsLayerRow = 6;
constexpr int kHueSectorsGeometryRow = 7;

enum Sector { Red, Yellow, Green, Cyan, Blue, Violet };

// Hue, saturation and value of the squared colour and the sector the hue falls in. The
// pixel functions below are branch-free (every candidate computed, then one select at a
// time, per-sector values read unconditionally), so that the pixel loops vectorise; they
// select exactly the values of the plain branches.
struct Classified {
    float h, s, v;
    float sector; // a Sector, as a float
    float centre; // degrees; red's is 0 for hues below 30 and 360 above 330
};

inline Classified classify(float r, float g, float b)
{
    Classified c;
    MP_RGBtoHSVDegrees(r * r, g * g, b * b, &c.h, &c.s, &c.v);
    float sector = Violet;
    sector = c.h < 270.0f ? float(Blue) : sector;
    sector = c.h < 210.0f ? float(Cyan) : sector;
    sector = c.h < 150.0f ? float(Green) : sector;
    sector = c.h < 90.0f ? float(Yellow) : sector;
    float centre = sector * 60.0f;
    const bool below = c.h < 30.0f, above = c.h >= 330.0f;
    sector = below ? float(Red) : sector;
    sector = above ? float(Red) : sector;
    centre = below ? 0.0f : centre;
    centre = above ? 360.0f : centre;
    c.sector = sector;
    c.centre = centre;
    return c;
}

// The value of a sector from one per sector.
inline float sectorValue(const float *values, float sector)
{
    const float v0 = values[0], v1 = values[1], v2 = values[2], v3 = values[3], v4 = values[4];
    float v = values[5];
    v = sector == 4.0f ? v4 : v;
    v = sector == 3.0f ? v3 : v;
    v = sector == 2.0f ? v2 : v;
    v = sector == 1.0f ? v1 : v;
    v = sector == 0.0f ? v0 : v;
    return v;
}

// Base weight 1 - |H - centre| / 30; the two operators take 1/30 in different roundings.
inline float baseWeight(const Classified &c, float inv30)
{
    float red = 1.0f - c.h * inv30;
    red = c.h >= 330.0f ? 1.0f - (360.0f - c.h) * inv30 : red;
    const float other = 1.0f - std::fabs(c.h - c.centre) * inv30;
    return c.sector == float(Red) ? red : other;
}

constexpr float kShiftInv30 = 0.033333335f;
constexpr float kExposeInv30 = 0.0333333f;

// The powers of the hue shift at level i / 65535: the saturation weight x^0.1 and the
// sector weight powers x^0.6 (cyan, violet) and x^0.8 (green), one look-up each instead of
// a power per pixel. They depend on nothing of a run, so they are built once; the two
// sector powers lie in one table, so that a pixel reads only the one its sector takes.
struct ShiftPowers {
    float saturation[MP_TONE_TABLE_SIZE];
    float sector[2 * MP_TONE_TABLE_SIZE]; // x^0.6, then x^0.8
};

// Module-wide, like the tone tables: look-ups into an array the compiler sees whole
// vectorise where look-ups through a captured reference did not.
ShiftPowers g_shiftPowers;

// Built on the calling thread (a few milliseconds, once): tasks are not queued while the
// engine is aborting, and a table left unfilled then would stay so for good.
void buildShiftPowers()
{
    static const bool built = [] {
        for (int i = 0; i < MP_TONE_TABLE_SIZE; ++i) {
            const float x = float(i) * MP_CURVE_K;
            g_shiftPowers.saturation[i] = std::pow(x, 0.1f);
            g_shiftPowers.sector[i] = std::pow(x, 0.6f);
            g_shiftPowers.sector[MP_TONE_TABLE_SIZE + i] = std::pow(x, 0.8f);
        }
        return true;
    }();
    (void)built;
}

// The square root at level i / 65535, as a table of sqrt(i x k) would hold it: the root
// is correctly rounded, so computing it gives the table's bits without the look-up.
inline float rootAtLevel(int index)
{
    return std::sqrt(float(index) * MP_CURVE_K);
}

// Every index of a valid pixel lies in 0..65535; slider values that are no usable
// number (an unreadable preset) must still not index outside the table.
inline int tableIndex(int index)
{
    index = index < 0 ? 0 : index;
    return index > 65535 ? 65535 : index;
}

// The sector's power from the table at an index: t^0.8 for green, t^0.6 for the others.
inline float tablePower(const float (&powers)[2 * MP_TONE_TABLE_SIZE], float sector, int index)
{
    return powers[index | (sector == float(Green) ? MP_TONE_TABLE_SIZE : 0)];
}

// The sector's power at an index: t^0.8 for green, t^0.5 for blue, t^0.6 for cyan and
// violet.
inline float sectorPower(const float (&powers)[2 * MP_TONE_TABLE_SIZE], float sector, int index)
{
    const float power = tablePower(powers, sector, index);
    return sector == float(Blue) ? rootAtLevel(index) : power;
}

inline bool linearSector(const Classified &c)
{
    return c.sector == float(Red) || c.sector == float(Yellow);
}

// Sector weight of the mixing task: red and yellow linear, the others through their
// power table at the weight's index, blue as a square root.
inline float shiftWeightMixed(const float (&powers)[2 * MP_TONE_TABLE_SIZE], const Classified &c)
{
    const float linear = baseWeight(c, kShiftInv30);
    const float root = std::sqrt(MP_FMax(0.0f, linear));
    const int index = int((1.0f - std::fabs(c.centre - c.h) * kShiftInv30) * 65535.0f);
    // Blue takes the root of the linear weight, not the one at the index.
    float weight = tablePower(powers, c.sector, tableIndex(index));
    weight = c.sector == float(Blue) ? root : weight;
    return linearSector(c) ? linear : weight;
}

// The fast task indexes the power tables by the hue distance directly (2184.5 = 65535 / 30);
// it may differ from the mixing task in the weight's last bit.
inline float shiftWeightFast(const float (&powers)[2 * MP_TONE_TABLE_SIZE], const Classified &c)
{
    const float linear = baseWeight(c, kShiftInv30);
    const float d = c.centre - c.h;
    const int before = int(65535.0f - d * 2184.5f), after = int(d * 2184.5f + 65535.0f);
    const float weight = sectorPower(powers, c.sector, tableIndex(c.h <= c.centre ? before : after));
    return linearSector(c) ? linear : weight;
}

// The shifted colour of a classified pixel, back in linear space, and its blend weight
// (sector weight times saturation^0.1) in *m.
inline MP_Color hueSectorsShiftedColor(const float (&saturationPowers)[MP_TONE_TABLE_SIZE], const Classified &c,
                                       float weight, const float *angles, float *m)
{
    float h = c.h + sectorValue(angles, c.sector);
    h = h < 0.0f ? h + 360.0f : h;
    float s = c.s > 1.0f ? 1.0f : c.s;
    s = c.s < 0.001f ? 0.001f : s;
    *m = weight * saturationPowers[MP_ToneIndex(s)];
    float a, b, cc;
    MP_HSVDegreesToRGB(h, s, c.v, &a, &b, &cc);
    return {rootAtLevel(MP_ToneIndex(a)), rootAtLevel(MP_ToneIndex(b)), rootAtLevel(MP_ToneIndex(cc))};
}

// Exposure gain of a pixel: (sqrt(w) S A + 1) L / (L + 0.001); even at A = 0 the factor
// L / (L + 0.001) darkens a little.
inline float exposeGain(float r, float g, float b, const float *amounts, const MP_Params *params)
{
    const float luminance = g * params->lumg + r * params->lumr + b * params->lumb;
    const Classified c = classify(r, g, b);
    const float w = baseWeight(c, kExposeInv30);
    return (std::sqrt(MP_FMax(w, 0.0f)) * c.s * sectorValue(amounts, c.sector) + 1.0f) * luminance /
           (luminance + 0.001f);
}

// The sliders of the six sectors (parameter rows 0..5), each as p x scale - offset.
std::array<float, kSectors> sectorValues(const MP_Params *params, float scale, float offset)
{
    std::array<float, kSectors> values;
    for (int i = 0; i < kSectors; ++i)
        values[size_t(i)] = params->p[i][0] * scale - offset;
    return values;
}

} // namespace

int32_t MP_calcPixelHueShift(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    // Hue angles in degrees, -180..180.
    const std::array<float, kSectors> angles = sectorValues(params, 360.0f, 180.0f);
    MP_OperatorFrame frame(width, height, source, destination, params, kHueSectorsLayerRow, kHueSectorsGeometryRow);
    buildShiftPowers();

    // Both paths read a pixel's own samples and the power tables alone, so their passes
    // need not wait for each other.
    if (frame.mixNeeded()) {
        // The angles by value: the band's copy of the lambda then holds them, and the
        // compiler sees that the chunk's stores cannot change them.
        frame.runMixed<true>(
            [angles](int, int, const uint16_t *px) {
                const auto [r, g, b] = MP_ColorFromRGB16(px);
                const Classified c = classify(r, g, b);
                float m;
                const MP_Color shifted = hueSectorsShiftedColor(
                    g_shiftPowers.saturation, c, shiftWeightMixed(g_shiftPowers.sector, c), angles.data(), &m);
                const float keep = 1.0f - m;
                return MP_Color{m * shifted.r + keep * r, m * shifted.g + keep * g, m * shifted.b + keep * b};
            },
            8);
        return 0;
    }
    // The blend is taken in 16-bit units here, so the store only truncates.
    frame.runSampleChunks<true>(
        [angles](float sr, float sg, float sb) {
            const float r = sr * MP_CURVE_K;
            const float g = sg * MP_CURVE_K;
            const float b = sb * MP_CURVE_K;
            const Classified c = classify(r, g, b);
            float m;
            const MP_Color shifted = hueSectorsShiftedColor(
                g_shiftPowers.saturation, c, shiftWeightFast(g_shiftPowers.sector, c), angles.data(), &m);
            const float k = m * 65535.0f;
            const float keep = 65535.0f - k;
            return MP_Color{k * shifted.r + keep * r, k * shifted.g + keep * g, k * shifted.b + keep * b};
        },
        [](float x) { return uint16_t(int(x)); }, 8);
    return 0;
}

int32_t MP_calcPixelHueExpose(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    // Exposure amounts, -1..1.
    const std::array<float, kSectors> amounts = sectorValues(params, 2.0f, 1.0f);
    MP_OperatorFrame frame(width, height, source, destination, params, kHueSectorsLayerRow, kHueSectorsGeometryRow);

    // Every channel takes the same gain, so the channel ratios stay.
    auto exposed = [&](float r, float g, float b) {
        const float gain = exposeGain(r, g, b, amounts.data(), params);
        return MP_Color{MP_Clamp01(r * gain), MP_Clamp01(g * gain), MP_Clamp01(b * gain)};
    };
    // Unwaited: a pixel's gain comes from its own samples alone.
    if (frame.mixNeeded()) {
        frame.runMixed<true>(
            [&](int, int, const uint16_t *px) {
                return exposed(float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K);
            },
            8);
        return 0;
    }
    frame.runSampleChunks<true>(
        [&](float r, float g, float b) { return exposed(r * MP_CURVE_K, g * MP_CURVE_K, b * MP_CURVE_K); },
        [](float x) { return uint16_t(int(x * 65535.0f)); }, 8);
    return 0;
}
