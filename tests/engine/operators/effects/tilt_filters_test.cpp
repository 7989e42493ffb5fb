#include "operators/effects/tilt_filters.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tilt_filters_test
{

using detail_test::worstDifference;

using namespace tone_test;

constexpr int kShiftRadiusRow = 0, kShiftWidthRow = 1, kShiftColourRow = 2, kShiftLineRow = 3, kShiftLayerRow = 4,
              kShiftGeometryRow = 5;
constexpr int kColorWidthRow = 0, kColorIntensityRow = 1, kColorLineRow = 2, kColorTintRow = 3, kColorLayerRow = 4,
              kColorGeometryRow = 5;
constexpr int kGammaBrightnessRow = 0, kGammaSoftnessRow = 1, kGammaLineRow = 2, kGammaLayerRow = 3,
              kGammaGeometryRow = 4;

using Line = std::array<float, 4>;

void setLine(MP_Params &params, int row, const Line &line)
{
    std::copy(line.begin(), line.end(), params.p[row]);
}

// The distance from the line through the two points, the picture as the unit square.
float lineDistance(int x, int y, int width, int height, const Line &line)
{
    const float u = float(x) * (1.0f / float(width)), v = float(y) / float(height);
    const float dx = line[2] - line[0], dy = line[3] - line[1];
    float m = dx * dx + dy * dy;
    if (m <= 0.0f)
        m = 0.001f;
    const float lambda = ((u - line[0]) * dx + (v - line[1]) * dy) / m;
    const float ex = u - (lambda * dx + line[0]), ey = v - (lambda * dy + line[1]);
    return std::sqrt(ex * ex + ey * ey);
}

class TiltFilters : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    // Reach `reach` at full size with loop step `step` (the step does not grow with the
    // reach), the kernel rows of that reach, luminance weights 1/4, 1/2, 1/4.
    static std::unique_ptr<MP_Params> shiftParams(int reach, float width, float colour, const Line &line, int step = 1)
    {
        auto params = detail_test::neighbourhoodParams(step);
        params->p[kShiftRadiusRow][0] = (float(reach) + 0.5f) / 500.0f;
        params->p[kShiftWidthRow][0] = width;
        params->p[kShiftColourRow][0] = colour;
        setLine(*params, kShiftLineRow, line);
        setLayer(*params, kShiftLayerRow);
        MP_CalcKernelLx(std::max(reach, 1), params.get());
        return params;
    }

    static std::unique_ptr<MP_Params> colorParams(float width, float intensity, const Line &line,
                                                  std::array<float, 3> tint = {0.9f, 0.8f, 0.45f})
    {
        auto params = makeParams();
        params->lumr = 0.3f;
        params->lumg = 0.59f;
        params->lumb = 0.11f;
        params->p[kColorWidthRow][0] = width;
        params->p[kColorIntensityRow][0] = intensity;
        setLine(*params, kColorLineRow, line);
        for (int c = 0; c < 3; ++c)
            params->p[kColorTintRow][2 + c] = tint[size_t(c)];
        setLayer(*params, kColorLayerRow);
        return params;
    }

    static std::unique_ptr<MP_Params> gammaParams(float brightness, float softness, const Line &line)
    {
        auto params = makeParams();
        params->p[kGammaBrightnessRow][0] = brightness;
        params->p[kGammaSoftnessRow][0] = softness;
        setLine(*params, kGammaLineRow, line);
        setLayer(*params, kGammaLayerRow);
        return params;
    }
};

// ---- Tilt Shift written out plainly: the stepped box mean of the kernel rows, blended
// in three times by w, then the colour curve that keeps the channel sum.
Image shiftReference(const Image &source, int width, int height, int reach, int step, const MP_Params &params)
{
    const Line line{params.p[kShiftLineRow][0], params.p[kShiftLineRow][1], params.p[kShiftLineRow][2],
                    params.p[kShiftLineRow][3]};
    const float e = params.p[kShiftWidthRow][0] * 3.99f + 0.001f;
    float t = params.p[kShiftColourRow][0];
    if (t < 0.5f)
        t *= 0.25f;
    if (t >= 0.5f)
        t -= 0.375f;
    const float c = t * 10.0f;
    const auto curve = [c](float v) {
        const float x = float(int(v * 65535.0f)) * kUnit;
        return std::pow(std::log(1.0f + x), c) * (1.0f / std::pow(std::log(2.0f), c));
    };
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * width + x) * 3;
            const float z = std::min(2.0f * lineDistance(x, y, width, height, line), 1.0f);
            const float w = std::pow(float(int(z * 65535.0f)) * kUnit, e);
            float col[3];
            for (int ch = 0; ch < 3; ++ch)
                col[ch] = float(source[at + ch]) * kUnit;
            if (w > 0.025f) {
                long long sum[3] = {};
                int n = 0;
                int ky = -reach;
                while (y + ky < 0)
                    ky += step;
                for (; ky <= std::min(reach, height - 1 - y); ky += step) {
                    const int hw = params.lx[MP_MAX_KERNEL_HEIGHT + ky];
                    int kx = -hw;
                    while (x + kx < 0)
                        kx += step;
                    for (; kx <= std::min(hw, width - 1 - x); kx += step) {
                        for (int ch = 0; ch < 3; ++ch)
                            sum[ch] += source[(size_t(y + ky) * width + (x + kx)) * 3 + ch];
                        ++n;
                    }
                }
                if (n > 0) {
                    const float X = 1.0f - w;
                    for (int ch = 0; ch < 3; ++ch) {
                        const float a = float(sum[ch]) * (kUnit / float(n));
                        col[ch] = X * (X * (X * col[ch] + w * a) + w * a) + w * a;
                    }
                }
            }
            const float n0 = curve(col[0]), n1 = curve(col[1]), n2 = curve(col[2]);
            const float k = n0 + n1 + n2 > 0.0f ? (col[0] + col[1] + col[2]) / (n0 + n1 + n2) : 1.0f;
            const float curved[3] = {n0, n1, n2};
            for (int ch = 0; ch < 3; ++ch)
                out[at + ch] = uint16_t(int(std::min(1.0f, curved[ch] * k) * 65535.0f));
        }
    return out;
}


// Reaches, loop steps, widths, colour exponents and lines (a slanted one, a point)
// against the plain definition, on the direct path and through the mix (layer mode 48
// leaves the operator's colour as it is).
TEST_F(TiltFilters, TiltShiftMatchesItsDefinition)
{
    struct Case {
        int reach, step;
        float width, colour;
        Line line;
    };
    const Case cases[] = {
        {1, 1, 0.5f, 0.5f, {0.1f, 0.4f, 0.9f, 0.6f}}, {3, 1, 0.0f, 0.8f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {4, 2, 1.0f, 0.2f, {0.5f, 0.5f, 0.5f, 0.5f}}, {6, 3, 0.3f, 1.0f, {0.2f, 0.9f, 0.7f, 0.1f}},
        {2, 1, 0.1f, 0.0f, {0.0f, 0.5f, 1.0f, 0.5f}},
    };
    constexpr int width = 21, height = 13;
    const Image source = gentleImage(width, height);
    for (const Case &c : cases) {
        auto params = shiftParams(c.reach, c.width, c.colour, c.line, c.step);
        const Image expected = shiftReference(source, width, height, c.reach, c.step, *params);
        for (float mode : {0.0f, 48.0f}) {
            auto run = std::make_unique<MP_Params>(*params);
            setLayer(*run, kShiftLayerRow, mode);
            const Image got = runInPlace(MP_calcPixelTiltShift, *run, source, width, height);
            EXPECT_LE(worstDifference(got, expected), mode == 0.0f ? 0 : 1) << "reach " << c.reach << ", mode " << mode;
        }
    }
}

// "Farbe" 0 makes every curve entry 1: each pixel becomes the grey of its channel mean,
// on the line (no blur) exactly the mean of its own channels.
TEST_F(TiltFilters, TiltShiftColourZeroGivesTheChannelMean)
{
    constexpr int width = 9, height = 9;
    const Image source = patternImage(width, height);
    const Line horizontal{0.0f, 4.0f / 9.0f, 1.0f, 4.0f / 9.0f};
    const Image got = runInPlace(MP_calcPixelTiltShift, *shiftParams(2, 0.5f, 0.0f, horizontal), source, width, height);
    for (size_t i = 0; i < got.size(); i += 3) {
        EXPECT_EQ(got[i], got[i + 1]) << i / 3;
        EXPECT_EQ(got[i], got[i + 2]) << i / 3;
    }
    for (int x = 0; x < width; ++x) {
        const size_t at = (size_t(4) * width + x) * 3;
        const float sum = float(source[at]) * kUnit + float(source[at + 1]) * kUnit + float(source[at + 2]) * kUnit;
        EXPECT_EQ(got[at], uint16_t(int(sum / 3.0f * 65535.0f))) << x;
    }
}

// Far from the line the pixel becomes Q parts its luminance times the tint; with
// "Intensität" 100 % its own luminance is given back (the 0.001 term aside). On the line
// Q = 0 and the pixel keeps its colour. Worked on both paths.
TEST_F(TiltFilters, ColourGradientTintsByDistance)
{
    const std::array<float, 3> tint{0.9f, 0.8f, 0.45f};
    const Pixel pixels[] = {{20000, 30000, 40000}, {65535, 1000, 30000}, {0, 0, 0}, {50000, 50000, 50000}};
    // Four pixels in a row on a 4 x 2 picture; the line runs along row 0.
    constexpr int width = 4, height = 2;
    Image source;
    for (int y = 0; y < height; ++y)
        for (const Pixel &p : pixels)
            source.insert(source.end(), p.begin(), p.end());
    const Line rowZero{0.0f, 0.0f, 1.0f, 0.0f};
    struct Case {
        float width, intensity;
    };
    for (const Case &c : {Case{1.0f, 1.0f}, Case{0.3f, 0.5f}, Case{0.05f, 0.0f}}) {
        auto params = colorParams(c.width, c.intensity, rowZero, tint);
        for (float mode : {0.0f, 48.0f}) {
            auto run = std::make_unique<MP_Params>(*params);
            setLayer(*run, kColorLayerRow, mode);
            const Image got = runInPlace(MP_calcPixelTiltColor, *run, source, width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Row 1 lies 0.5 from the line.
                    const float q = y == 0 ? 0.0f : std::min(1.0f, 2.0f * (2.0f * c.width) * 0.5f);
                    const Pixel &p = pixels[x];
                    const float rgb[3] = {float(p[0]) * kUnit, float(p[1]) * kUnit, float(p[2]) * kUnit};
                    const float lum = 0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2];
                    float tinted[3];
                    for (int ch = 0; ch < 3; ++ch)
                        tinted[ch] = lum * tint[size_t(ch)] * q + (1.0f - q) * rgb[ch];
                    const float k =
                        (1.0f - c.intensity) +
                        c.intensity * lum / (0.3f * tinted[0] + 0.59f * tinted[1] + 0.11f * tinted[2] + 0.001f);
                    std::array<double, 3> expected;
                    for (int ch = 0; ch < 3; ++ch)
                        expected[size_t(ch)] = std::floor(std::min(1.0f, tinted[ch] * k) * 65535.0);
                    expectNear(pixelAt(got, size_t(y * width + x)), expected, 1.0, y == 0 ? "on the line" : "off it");
                    if (y == 0 && c.intensity == 0.0f && mode == 0.0f) {
                        EXPECT_EQ(pixelAt(got, size_t(x)), pixelAt(source, size_t(x)));
                    }
                }
        }
    }
    // Full distance and full intensity: the luminance of the result is the pixel's own.
    auto full = colorParams(1.0f, 1.0f, rowZero, tint);
    const Image got = runInPlace(MP_calcPixelTiltColor, *full, source, width, height);
    const Pixel tinted = pixelAt(got, size_t(width) + 3);
    EXPECT_NEAR(0.3 * tinted[0] + 0.59 * tinted[1] + 0.11 * tinted[2], 50000.0, 100.0);
    EXPECT_GT(tinted[0], tinted[2]) << "the tint shows";
}

// Power curves: "Helligkeit" 100 % (g = 0.1) and 0 % (g = 6.859) far from the line with
// full softness reach; 50 % is the identity but for the direct table's truncation and its
// black lifted to 1. On the line nothing changes.
TEST_F(TiltFilters, BrightnessGradientFollowsItsPowerCurve)
{
    const uint16_t values[] = {0, 1, 257, 1000, 20000, 32768, 65534, 65535};
    constexpr int width = 8, height = 2;
    Image source;
    for (int y = 0; y < height; ++y)
        for (uint16_t v : values)
            source.insert(source.end(), {v, v, v});
    // Row 0 on the line, row 1 at distance 0.5: K = 0.5 at softness 0.
    const Line rowZero{0.0f, 0.0f, 1.0f, 0.0f};
    struct Case {
        float brightness, softness;
    };
    for (const Case &c : {Case{1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.5f, 0.0f}, Case{0.8f, 1.0f}}) {
        float g = (1.0f - c.brightness) * 1.8f + 0.1f;
        if (g > 1.0f)
            g = g * g * g;
        const float d = 0.5f;
        const float k = std::min(1.0f, std::pow(d * d, (2.0f * c.softness + 1.0f) * 0.5f));
        auto params = gammaParams(c.brightness, c.softness, rowZero);
        for (float mode : {0.0f, 48.0f}) {
            auto run = std::make_unique<MP_Params>(*params);
            setLayer(*run, kGammaLayerRow, mode);
            const Image got = runInPlace(MP_calcPixelTiltGamma, *run, source, width, height);
            for (int x = 0; x < width; ++x) {
                const int v = values[x];
                EXPECT_EQ(got[3 * x], mode == 0.0f ? v : converted(uint16_t(v))) << "on the line, " << v;
                int expected;
                if (mode == 0.0f) {
                    const int curve = int(std::pow(float(std::max(1, v)) * kUnit, g) * 65535.0f);
                    const int share = int(k * 16384.0f);
                    expected = (curve * share + v * (16384 - share)) >> 14;
                } else {
                    const float unit = float(v) * kUnit;
                    const float curve = std::pow(float(int(unit * 65535.0f)) * kUnit, g);
                    expected = int(std::min(1.0f, k * curve + (1.0f - k) * unit) * 65535.0f);
                }
                const size_t at = size_t(width + x) * 3;
                EXPECT_EQ(got[at], expected) << "g " << g << ", value " << v << ", mode " << mode;
                EXPECT_EQ(got[at], got[at + 1]);
            }
        }
    }
    // At g = 0.1 the direct table lifts black far from the line to 21618 and mixes it in
    // by K: pixel (1, 0) of a 2 x 1 picture lies 0.5 from the point (0, 0).
    Image black(3 * 2, 0);
    const Image lifted =
        runInPlace(MP_calcPixelTiltGamma, *gammaParams(1.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}), black, 2, 1);
    EXPECT_EQ(pixelAt(lifted, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(lifted[3], (21618 * 8192) >> 14);
}

// Layer mode and opacity once for the family, the geometry sets gating each operator, and
// in place against separate buffers for the one that reads neighbourhoods.
TEST_F(TiltFilters, MixGeometryAndInPlace)
{
    const Line slanted{0.1f, 0.3f, 0.8f, 0.7f};
    auto shift = shiftParams(3, 0.5f, 0.7f, slanted);
    expectInPlaceMatchesSeparate("MP_calcPixelTiltShift", *shift, gentleImage(37, 29), 37, 29);
    expectDirectMatchesMixed("MP_calcPixelTiltShift", *shift, kShiftLayerRow, 1);
    auto color = colorParams(0.5f, 0.5f, slanted);
    expectDirectMatchesMixed("MP_calcPixelTiltColor", *color, kColorLayerRow, 1);
    auto gamma = gammaParams(0.9f, 0.5f, slanted);
    expectDirectMatchesMixed("MP_calcPixelTiltGamma", *gamma, kGammaLayerRow, 5);

    // Opacity 40 % with the multiply mode: per channel 0.4 (s e) + 0.6 s, clamped.
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    const Image open = runInPlace(MP_calcPixelTiltColor, *color, source, width, height);
    auto blended = std::make_unique<MP_Params>(*color);
    setLayer(*blended, kColorLayerRow, 3.0f, 40.0f);
    const Image got = runInPlace(MP_calcPixelTiltColor, *blended, source, width, height);
    for (size_t i = 0; i < got.size(); ++i) {
        const double s = source[i] / 65535.0, e = open[i] / 65535.0;
        EXPECT_NEAR(got[i], (0.4 * s * e + 0.6 * s) * 65535.0, 2.0) << i;
    }

    setLayer(*shift, kShiftLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelTiltShift, *shift, kShiftGeometryRow, converted);
    setLayer(*color, kColorLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelTiltColor, *color, kColorGeometryRow, converted);
    setLayer(*gamma, kGammaLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelTiltGamma, *gamma, kGammaGeometryRow, converted);
}

// The vectorised loops compute the baseline's bits, on both paths of each operator.
TEST_F(TiltFilters, BothInstructionSetsAgree)
{
    constexpr int width = 45, height = 31;
    const Image source = gentleImage(width, height);
    const Line slanted{0.1f, 0.3f, 0.8f, 0.7f};
    const mp_simd::Level saved = mp_simd::level();
    struct Case {
        OperatorEntry entry;
        std::unique_ptr<MP_Params> params;
        int layerRow;
    };
    Case cases[] = {{MP_calcPixelTiltShift, shiftParams(4, 0.5f, 0.7f, slanted), kShiftLayerRow},
                    {MP_calcPixelTiltColor, colorParams(0.5f, 0.5f, slanted), kColorLayerRow},
                    {MP_calcPixelTiltGamma, gammaParams(0.8f, 0.3f, slanted), kGammaLayerRow}};
    for (Case &c : cases)
        for (float mode : {0.0f, 9.0f}) {
            setLayer(*c.params, c.layerRow, mode, mode == 0.0f ? 100.0f : 80.0f);
            mp_simd::setLevel(mp_simd::Level::Baseline);
            const Image plain = runInPlace(c.entry, *c.params, source, width, height);
            mp_simd::setLevel(mp_simd::Level::Avx2);
            EXPECT_EQ(runInPlace(c.entry, *c.params, source, width, height), plain) << "mode " << mode;
        }
    mp_simd::setLevel(saved);
}

// Extreme settings read nothing outside the picture and give the same result twice: the
// widest reach and reach 0 on tiny and one-pixel-wide pictures, a loop step beyond the
// reach, values outside the sliders' range; a line that is no number acts as the
// catalogue's default line.
TEST_F(TiltFilters, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Line usual{0.1f, 0.4f, 0.9f, 0.6f};
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{5, 4}}) {
        const Image source = patternImage(width, height);
        for (float radius : {0.0f, 1.0f, 5.0f, nan}) {
            auto params = shiftParams(1, 1.0f, 0.5f, {0.0f, 0.0f, 0.0f, 0.0f});
            params->p[kShiftRadiusRow][0] = radius;
            MP_CalcKernelLx(500, params.get());
            EXPECT_EQ(runInPlace(MP_calcPixelTiltShift, *params, source, width, height).size(), source.size());
        }
        for (float odd : {-2.0f, 3.0f, nan, inf}) {
            auto shift = shiftParams(2, odd, odd, {odd, odd, odd, odd});
            auto color = colorParams(odd, odd, {odd, 0.0f, odd, 1.0f}, {odd, odd, odd});
            auto gamma = gammaParams(odd, odd, {0.0f, odd, 1.0f, odd});
            for (float mode : {0.0f, 48.0f}) {
                setLayer(*shift, kShiftLayerRow, mode);
                setLayer(*color, kColorLayerRow, mode);
                setLayer(*gamma, kGammaLayerRow, mode);
                EXPECT_EQ(runInPlace(MP_calcPixelTiltShift, *shift, source, width, height),
                          runInPlace(MP_calcPixelTiltShift, *shift, source, width, height));
                EXPECT_EQ(runInPlace(MP_calcPixelTiltColor, *color, source, width, height),
                          runInPlace(MP_calcPixelTiltColor, *color, source, width, height));
                EXPECT_EQ(runInPlace(MP_calcPixelTiltGamma, *gamma, source, width, height),
                          runInPlace(MP_calcPixelTiltGamma, *gamma, source, width, height));
            }
        }
    }
    // Reach 1 on the grid of step 3: the first row has no row of its kernel in the
    // picture and keeps its colour before the colour curve.
    constexpr int width = 6, height = 5;
    const Image source = gentleImage(width, height);
    auto sparse = shiftParams(1, 0.0f, 0.5f, {0.0f, 0.0f, 0.0f, 0.0f}, 3);
    EXPECT_EQ(runInPlace(MP_calcPixelTiltShift, *sparse, source, width, height),
              shiftReference(source, width, height, 1, 3, *sparse));
    // A spoilt line is the default one.
    auto spoilt = gammaParams(0.9f, 0.5f, {nan, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(
        runInPlace(MP_calcPixelTiltGamma, *spoilt, source, width, height),
        runInPlace(MP_calcPixelTiltGamma, *gammaParams(0.9f, 0.5f, {0.1f, 1.0f, 0.9f, 1.0f}), source, width, height));
    auto far = shiftParams(2, 0.5f, 0.5f, {1e30f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(runInPlace(MP_calcPixelTiltShift, *far, source, width, height),
              runInPlace(MP_calcPixelTiltShift, *shiftParams(2, 0.5f, 0.5f, usual), source, width, height));
}

// An aborted run says so; Tilt Shift, which builds its result aside, leaves the
// destination as it was.
TEST_F(TiltFilters, AnAbortedRunAnswersAsAborted)
{
    constexpr int width = 9, height = 8;
    const Image source = patternImage(width, height);
    const Line usual{0.1f, 0.4f, 0.9f, 0.6f};
    Image image = source;
    MP_UI_SetAbort(1);
    EXPECT_EQ(
        MP_calcPixelTiltShift(width, height, image.data(), image.data(), 6, 6, shiftParams(2, 0.5f, 0.5f, usual).get()),
        MP_ABORTED);
    EXPECT_EQ(image, source);
    EXPECT_EQ(
        MP_calcPixelTiltColor(width, height, image.data(), image.data(), 6, 6, colorParams(0.5f, 0.5f, usual).get()),
        MP_ABORTED);
    EXPECT_EQ(
        MP_calcPixelTiltGamma(width, height, image.data(), image.data(), 6, 6, gammaParams(0.5f, 0.5f, usual).get()),
        MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(image, source);
}

} // namespace tilt_filters_test
