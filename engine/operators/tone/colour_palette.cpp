#include "operators/tone/colour_palette.h"

#include "core/color_math.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

#include <cmath>

namespace
{

constexpr int kAnchors = 8;
constexpr int kMaxExponent = 12; // the highest exponent of the anchor sets below
constexpr int kColourPaletteLayerRow = 8, kColourPaletteGeometryRow = 9;

using AnchorColours = float[kAnchors][3];

// The main hues (palette and spectrum) and the hues between them (extended spectrum).
constexpr AnchorColours kMainHues = {{1.0f, 0.01f, 0.01f}, {1.0f, 0.5f, 0.01f}, {1.0f, 1.0f, 0.01f},
                                     {0.01f, 1.0f, 0.01f}, {0.01f, 1.0f, 1.0f}, {0.01f, 0.01f, 1.0f},
                                     {1.0f, 0.01f, 1.0f},  {1.0f, 0.05f, 0.5f}};
constexpr AnchorColours kBetweenHues = {{1.0f, 0.25f, 0.01f}, {1.0f, 0.75f, 0.01f}, {0.5f, 1.0f, 0.01f},
                                        {0.01f, 1.0f, 0.5f},  {0.01f, 0.5f, 1.0f},  {0.51f, 0.01f, 1.0f},
                                        {1.0f, 0.01f, 0.75f}, {1.0f, 0.05f, 0.25f}};

struct AnchorSet {
    const AnchorColours &colour;
    int exponent[kAnchors];
};

constexpr AnchorSet kPaletteAnchors{kMainHues, {4, 12, 12, 3, 7, 2, 12, 12}};
constexpr AnchorSet kSpectrumAnchors{kMainHues, {7, 7, 7, 7, 7, 7, 7, 7}};
constexpr AnchorSet kExtendedSpectrumAnchors{kBetweenHues, {7, 7, 7, 7, 7, 7, 7, 7}};

// The anchors as unit vectors and the run's weights. The anchor set is a template
// argument, so that its exponents are constants: with exponents read at run time the
// compiler turns the fixed steps of the powers into branches (a step that multiplies by
// 1 is dropped), and the pixel loops no longer vectorise.
template <const AnchorSet &Set> struct Closeness {
    float anchor[kAnchors][3];
    float weight[kAnchors];

    explicit Closeness(const MP_Params *params)
    {
        for (int k = 0; k < kAnchors; ++k) {
            float v[3] = {Set.colour[k][0], Set.colour[k][1], Set.colour[k][2]};
            MP_Normalize3(anchor[k], v);
            weight[k] = 2.0f * params->p[k][0] - 1.0f;
        }
    }

    // I = sum w_k h_k^n_k of the colour (r, g, b).
    float intensity(float r, float g, float b) const
    {
        r += 0.001f;
        g += 0.001f;
        b += 0.001f;
        const float inverseLength = 1.0f / std::sqrt(r * r + g * g + b * b);
        r *= inverseLength;
        g *= inverseLength;
        b *= inverseLength;
        float sum = 0.0f;
        // Unrolled, and the power taken with a fixed count of steps that multiply by 1 once
        // the anchor's exponent is reached (the same products in the same order): no inner
        // loop and no branch in the pixel loops.
#pragma GCC unroll 8
        for (int k = 0; k < kAnchors; ++k) {
            const float d = std::fabs(r - anchor[k][0]) + std::fabs(g - anchor[k][1]) + std::fabs(b - anchor[k][2]);
            const float h = 1.0f - 0.3333f * d;
            float power = h;
#pragma GCC unroll 16
            for (int n = 1; n < kMaxExponent; ++n)
                power *= n < Set.exponent[k] ? h : 1.0f;
            sum += weight[k] * power;
        }
        return sum;
    }
};

float shiftedSaturation(float s, float intensity)
{
    return MP_ClampF(s + std::sqrt(s) * intensity, 0.001f, 1.0f);
}

template <class Anchors> MP_Color paletteColour(const Anchors &closeness, const MP_Color &c)
{
    // Every candidate computed, then selected, so that the pixel loops vectorise.
    const float v = MP_FMax(c.r, MP_FMax(c.g, c.b));
    float delta = v - MP_FMin(c.r, MP_FMin(c.g, c.b));
    delta = delta <= 0.0f ? 0.001f : delta;
    const bool lit = v > 0.0f;
    float hue = c.r == v ? 60.0f * (c.g - c.b) / delta
                         : (c.g == v ? 60.0f * ((c.b - c.r) / delta + 2.0f) : 60.0f * ((c.r - c.g) / delta + 4.0f));
    hue = hue < 0.0f ? hue + 360.0f : hue;
    hue = lit ? hue : 0.0f;
    float s = lit ? delta / v : 0.0f;
    const float value = lit ? v : 0.0f;
    s = shiftedSaturation(s, closeness.intensity(c.r, c.g, c.b));
    const float h = hue / 60.0f;
    const float sector = std::floor(h);
    const float f = h - sector;
    const float p = (1.0f - s) * value, q = (1.0f - f * s) * value, t = (1.0f - (1.0f - f) * s) * value;
    // Sectors 0..5; a hue that wrapped to 360 (sector 6) keeps the colour.
    const int k = int(sector);
    MP_Color out = c;
    out = k == 5 ? MP_Color{value, p, q} : out;
    out = k == 4 ? MP_Color{t, p, value} : out;
    out = k == 3 ? MP_Color{p, q, value} : out;
    out = k == 2 ? MP_Color{p, value, t} : out;
    out = k == 1 ? MP_Color{q, value, p} : out;
    out = k == 0 ? MP_Color{value, t, p} : out;
    return out;
}

template <class Anchors> MP_Color spectrumColour(const Anchors &closeness, const MP_Color &c)
{
    float h, s, l;
    MP_RGBtoHSL(c.r, c.g, c.b, &h, &s, &l);
    const float intensity = closeness.intensity(c.r, c.g, c.b);
    s = shiftedSaturation(s, intensity);
    const float spread = 2.0f * std::fabs(l - 0.5f);
    const float spread2 = spread * spread;
    l = MP_ClampF(l - 0.5f * intensity * (1.0f - spread2 * spread2), 0.001f, 1.0f);
    MP_Color result;
    MP_HSLtoRGB(h, s, l, &result.r, &result.g, &result.b);
    return result;
}

// colourOf is a lambda, not a function pointer: an indirect call keeps the pixel loops
// from vectorising.
template <const AnchorSet &Set, class ColourFn>
int32_t runLook(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params,
                ColourFn colourOf)
{
    const Closeness<Set> closeness(params);
    MP_OperatorFrame frame(width, height, source, destination, params, kColourPaletteLayerRow,
                           kColourPaletteGeometryRow);
    // The closeness by value: plainly the same for the whole loop.
    MP_RunColourPixels(
        frame, source, destination,
        [closeness, colourOf](const uint16_t *px, size_t) { return colourOf(closeness, MP_ColorFromRGB16(px)); }, 4);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelColorPalette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runLook<kPaletteAnchors>(
        width, height, source, destination, params,
        [](const auto &closeness, const MP_Color &c) { return paletteColour(closeness, c); });
}

int32_t MP_calcPixelColorSpectrum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    return runLook<kSpectrumAnchors>(
        width, height, source, destination, params,
        [](const auto &closeness, const MP_Color &c) { return spectrumColour(closeness, c); });
}

int32_t MP_calcPixelExtendedColorSpectrum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t, int32_t, MP_Params *params)
{
    return runLook<kExtendedSpectrumAnchors>(
        width, height, source, destination, params,
        [](const auto &closeness, const MP_Color &c) { return spectrumColour(closeness, c); });
}
