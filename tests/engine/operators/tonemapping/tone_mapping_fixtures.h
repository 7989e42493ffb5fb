#pragma once
// A model of the tone mappers in double precision, worked out from their formulas, and
// the two small images the mapper tests run it on:
// - constant images (every sample equals the centre: m = l0, a = 0, g = 0, the mean
//   colour is the pixel's own), through the general worker (radius 10, borders and
//   interior) and the mixing worker;
// - a two-pixel image through the 3 x 3 worker, whose sums follow by hand: with clamped
//   rows and columns each pixel sees itself at the centre, three side and two corner
//   positions, and the other pixel at one side and two corner positions.

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tm_test
{

using tone_test::Image;
using tone_test::OperatorEntry;
using Colour = std::array<double, 3>;

constexpr double kUnit = 1.0 / 65535.0;
constexpr double kLum[3] = {0.3, 0.59, 0.11};
constexpr float kCompression = 0.3f; // p[2][0]: compresses pixels brighter than 0.693

// What a gain step reads, as the mapper sees it.
struct Stats {
    Colour c0b;
    double l0 = 0, meanY = 0, m = 0, a = 0, g = 0, t = 0;
    Colour mean{};
    int yc = 0;
    bool small = false;
};

using Gain = Colour (*)(const Stats &, double s);

// Spatial weights: flat over the kernel, Gaussian exp(-d^2 / 2 r^2), or the iterative
// pass's fixed 3 x 3 weights.
enum class Weights { Flat, Gaussian, Fixed };

struct Mapper {
    const char *name;
    OperatorEntry entry;
    double strengthScale; // s = p[1][0] x scale + offset
    double strengthOffset;
    Weights weights;
    bool centreFromColour; // general and mixing workers take the centre from the colour
    Gain gain;
};

inline Colour scaled(const Colour &c, double k)
{
    return {c[0] * k, c[1] * k, c[2] * k};
}

inline int luminance16(const tone_test::Pixel &p)
{
    const int w[3] = {int(0.3f * 16384.0f), int(0.59f * 16384.0f), int(0.11f * 16384.0f)};
    return (p[0] * w[0] + p[1] * w[1] + p[2] * w[2]) >> 14;
}

// The record of the tests: loop step 1, radius slider p0 (0: the 3 x 3 worker), strength
// 0.6, light compression 0.3, a flat mask curve at 1, no layer mode, full opacity.
inline std::unique_ptr<MP_Params> settings(float radiusSlider, float opacityPercent = 100.0f)
{
    auto params = tone_test::makeParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->cpu_loopstep_mulitplier = 1000.0f;
    params->kernel_exponent = 1.0f;
    params->p[0][0] = radiusSlider;
    params->p[1][0] = 0.6f;
    params->p[2][0] = kCompression;
    tone_test::setFlatCurve(*params, 5, 1.0f);
    tone_test::setLayer(*params, 6, 0.0f, opacityPercent);
    MP_CalcKernelLx(int(radiusSlider * 500.0f), params.get());
    return params;
}

// Light compression of the frame with p[2][0] = kCompression.
inline Colour compress(const Colour &c0, double l0)
{
    const double v = kCompression * 0.99 + 0.01;
    const double t = (l0 - (1.0 - v)) / v;
    if (t <= 0)
        return c0;
    const double exponent = kCompression * 0.999 + 1.001;
    Colour out;
    for (int i = 0; i < 3; ++i)
        out[i] = c0[i] + t * (std::pow(double(int(c0[i] * 65535.0 + 1e-9)) * kUnit, exponent) - c0[i]);
    return out;
}

// Damping and mid-tone protection (no edge protection, mask curve at 1), then the store.
inline Colour finish(const Colour &c0b, const Colour &ce, double l0)
{
    const double brightness = std::clamp(ce[0] * kLum[0] + ce[1] * kLum[1] + ce[2] * kLum[2], 0.0, 1.0);
    const double damp = (1.0 - 0.7 * brightness) * (1.0 - std::pow((0.5 - l0) * 2.0, 6));
    Colour out;
    for (int i = 0; i < 3; ++i)
        out[i] = c0b[i] + damp * (ce[i] - c0b[i]);
    return out;
}

inline Colour stored(const Colour &c)
{
    Colour out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::floor(std::clamp(c[i], 0.0, 1.0) * 65535.0);
    return out;
}

inline Colour colourOf(const tone_test::Pixel &p)
{
    return {p[0] * kUnit, p[1] * kUnit, p[2] * kUnit};
}

// The expected 16-bit result of a pixel of colour c0 (16-bit) from its statistics.
inline Colour expected(const Mapper &mapper, const tone_test::Pixel &c0, Stats stats)
{
    const Colour colour = colourOf(c0);
    stats.c0b = compress(colour, stats.l0);
    const double s = 0.6f * mapper.strengthScale + mapper.strengthOffset;
    return stored(finish(stats.c0b, mapper.gain(stats, s), stats.l0));
}

// log2(1 + i / 65535) with entry 0 held at 0.001, as the engine's table.
inline double log2Entry(int i)
{
    return i > 0 ? std::log2(1.0 + i * kUnit) : 0.001;
}

inline double norm(const Colour &c)
{
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + 0.001);
}

// Statistics of a pixel of a constant image. The general and mixing workers of mappers
// that take the centre from the colour see every sample a few 16-bit steps away.
inline Stats constantStats(const Mapper &mapper, const tone_test::Pixel &p, bool general)
{
    Stats s;
    const int y = luminance16(p);
    s.meanY = y;
    s.m = y * kUnit;
    s.mean = colourOf(p);
    s.yc = y;
    s.l0 = y * kUnit;
    s.small = !general;
    if (general && mapper.centreFromColour) {
        const Colour c = colourOf(p);
        s.l0 = c[0] * kLum[0] + c[1] * kLum[1] + c[2] * kLum[2];
        s.yc = int(s.l0 * 65535.0);
        s.a = std::abs(s.yc - y) * kUnit;
    }
    return s;
}

// Statistics of pixel `self` of the two-pixel image {self, other} through the 3 x 3
// worker with spatial weights side and corner (the centre weighs 1).
inline Stats pairStats(const tone_test::Pixel &self, const tone_test::Pixel &other, double side, double corner)
{
    const int ys = luminance16(self), yo = luminance16(other);
    const int d = std::abs(ys - yo);
    const auto reciprocal = [](int diff) { return 1.0 / (diff * kUnit + 0.001); };
    const double wSelf = reciprocal(0) * (1.0 + 3.0 * side + 2.0 * corner);
    const double wOther = reciprocal(d) * (side + 2.0 * corner);
    const double w = wSelf + wOther;
    Stats s;
    s.yc = ys;
    s.l0 = ys * kUnit;
    s.meanY = (wSelf * ys + wOther * yo) / w;
    s.m = s.meanY * kUnit;
    s.a = wOther * d / w * kUnit;
    s.g = wOther * (ys - yo) / w * kUnit;
    s.t = (ys >= yo ? wOther : -wOther) * std::sqrt(d * kUnit) / w;
    for (int i = 0; i < 3; ++i)
        s.mean[i] = (wSelf * self[i] + wOther * other[i]) / w * kUnit;
    s.small = true;
    return s;
}

// The mapper's spatial weights of the 3 x 3 worker.
inline void pairWeights(const Mapper &mapper, double *side, double *corner)
{
    *side = 0.999985; // Weights::Fixed
    *corner = 0.999969;
    if (mapper.weights == Weights::Flat) {
        *side = std::exp(-1.0 / 65535.0);
        *corner = std::exp(-2.0 / 65535.0);
    } else if (mapper.weights == Weights::Gaussian) {
        *side = std::exp(-32767.0 / 65535.0);
        *corner = std::exp(-1.0);
    }
}

inline void expectPixel(const Image &image, size_t index, const Colour &want, const std::string &what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(double(image[3 * index + c]), want[c], 2.0) << what << ", pixel " << index << ", channel " << c;
}

// Checks a mapper against the model: constant images through the general and the mixing
// worker, and the two-pixel image through the 3 x 3 worker.
inline void expectWorkedValues(const Mapper &mapper)
{
    const tone_test::Pixel constants[] = {{32768, 32768, 32768}, {58982, 52428, 45875}, {0, 0, 0}};
    constexpr int width = 40, height = 12; // radius 10: border blocks and interior blocks
    for (const tone_test::Pixel &p : constants) {
        const std::string what = std::string(mapper.name) + " on the constant " + std::to_string(p[0]);
        const Image source = tone_test::imageOf(std::vector<tone_test::Pixel>(size_t(width) * height, p));
        const Colour full = expected(mapper, p, constantStats(mapper, p, true));
        const Image general = tone_test::runInPlace(mapper.entry, *settings(0.02f), source, width, height);
        const Image mixed = tone_test::runInPlace(mapper.entry, *settings(0.02f, 50.0f), source, width, height);
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            expectPixel(general, i, full, what);
            Colour half;
            for (int c = 0; c < 3; ++c)
                half[c] = 0.5 * p[c] + 0.5 * full[c];
            expectPixel(mixed, i, half, what + " at 50 %");
            if (::testing::Test::HasFailure())
                return;
        }
        const Image small = tone_test::runInPlace(mapper.entry, *settings(0.0f), source, width, height);
        expectPixel(small, 0, expected(mapper, p, constantStats(mapper, p, false)), what + ", 3 x 3");
    }

    const tone_test::Pixel pair[2] = {{20000, 30000, 10000}, {60000, 55000, 50000}};
    double side, corner;
    pairWeights(mapper, &side, &corner);
    const Image result =
        tone_test::runInPlace(mapper.entry, *settings(0.0f), tone_test::imageOf({pair[0], pair[1]}), 2, 1);
    for (int i = 0; i < 2; ++i)
        expectPixel(result, size_t(i), expected(mapper, pair[i], pairStats(pair[i], pair[1 - i], side, corner)),
                    std::string(mapper.name) + " on the pair");
}

class ToneMappingTest : public tone_test::ToneOperatorTest
{
};

} // namespace tm_test
