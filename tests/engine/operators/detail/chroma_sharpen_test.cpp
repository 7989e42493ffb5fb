#include "operators/detail/chroma_sharpen.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/detail/patch_reference.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace chroma_sharpen_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr const char *kName = "MP_calcPixelHDSharpen";
constexpr int kCurveRow = 2, kLayerRow = 3, kGeometryRow = 4;

class ChromaSharpen : public ToneOperatorTest
{
protected:
    // Luminance weights that add up to exactly 1, full size, the masking curve at `mask`.
    static std::unique_ptr<MP_Params> sharpenParams(float strength, float quality, float mask)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 1.0f;
        params->p[0][0] = strength;
        params->p[1][0] = quality;
        setFlatCurve(*params, kCurveRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }

    // The similarity of a patch distance given as a mean squared difference of fractions:
    // exp(-(j / 65535)^2 / h^2), j the distance on the 16-bit scale truncated.
    static double similarity(double fraction, double strength)
    {
        const double h = 0.27 * strength * strength + 0.000001;
        const double j = std::floor(fraction * 65535.0 + 1e-9);
        return std::exp(-(j / 65535.0) * (j / 65535.0) / (h * h));
    }

    // The operator worked out plainly with the mask at 1 and full size: per channel the mean
    // of the diamond window's candidates whose clipped patches lie inside, weighted by
    // their own channel's patch distance, then v = 2 c0 - d clamped. The distance is
    // formed in single precision point by point, as the operator forms it, so that its
    // truncation picks the same table entry; the rest in double precision.
    static Image reference(const Image &source, int width, int height, float strength, int k, int l)
    {
        const auto value = [&](int x, int y, int c) {
            return float(source[(size_t(y) * width + x) * 3 + c]) * (1.0f / 65535.0f);
        };
        Image result(source.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int kx0 = std::max(-k, -x), kx1 = std::min(k, width - 1 - x);
                const int ky0 = std::max(-k, -y), ky1 = std::min(k, height - 1 - y);
                const std::vector<patch_reference::PatchPoint> patch =
                    patch_reference::DiamondPatch(k, kx0, kx1, ky0, ky1);
                for (int c = 0; c < 3; ++c) {
                    double sum = 0.0, norm = 0.0;
                    for (int oy = -l; oy <= l; ++oy)
                        for (int ox = -(l - std::abs(oy)); ox <= l - std::abs(oy); ++ox) {
                            const int xc = x + ox, yc = y + oy;
                            if (xc + kx0 < 0 || xc + kx1 >= width || yc + ky0 < 0 || yc + ky1 >= height)
                                continue;
                            float distance = 0.0f;
                            for (const patch_reference::PatchPoint &p : patch) {
                                const float d = value(xc + p.dx, yc + p.dy, c) - value(x + p.dx, y + p.dy, c);
                                distance += p.w * (d * d);
                            }
                            const double s = similarity(std::min(double(int(distance)), 65535.0) / 65535.0, strength);
                            sum += s * double(value(xc, yc, c));
                            norm += s;
                        }
                    const double v = std::clamp(2.0 * double(value(x, y, c)) - sum / norm, 0.0, 1.0);
                    result[(size_t(y) * width + x) * 3 + c] = uint16_t(v * 65535.0);
                }
            }
        return result;
    }
};

// Stripes [a, b, a, b, a] at quality 0 (patch 1, search 1) whose channels differ by little
// in red, not at all in green and much in blue: the neighbours enter the red reference
// fully and, at the lower strengths, the blue one not at all, so red is pushed away from
// its mean, green stays and blue keeps its value. At half opacity the pixel lies halfway;
// the same stripes as columns of a 9 x 9 picture take the inner path, where the
// candidates above and below match exactly.
TEST_F(ChromaSharpen, WorkedPixelsPerChannel)
{
    const Pixel a{30000, 20000, 10000}, b{30200, 20000, 40000};
    const Image row = imageOf({a, b, a, b, a});
    for (float strength : {1.0f, 0.3f, 0.02f, 0.0f}) {
        std::array<double, 3> expected{}, halfway{}, inside{};
        for (int c = 0; c < 3; ++c) {
            const double difference = (double(b[c]) - double(a[c])) / 65535.0;
            const double s = similarity(difference * difference, strength);
            const double mean = (a[c] + 2.0 * s * b[c]) / (1.0 + 2.0 * s);
            expected[c] = std::clamp(2.0 * a[c] - mean, 0.0, 65535.0);
            // The opacity mixes the unclamped push, and the mix is clamped.
            halfway[c] = std::clamp(0.5 * a[c] + 0.5 * (2.0 * a[c] - mean), 0.0, 65535.0);
            const double innerMean = (3.0 * a[c] + 2.0 * s * b[c]) / (3.0 + 2.0 * s);
            inside[c] = std::clamp(2.0 * a[c] - innerMean, 0.0, 65535.0);
        }
        const std::string what = "strength " + std::to_string(strength);
        const Image result = runInPlace(MP_calcPixelHDSharpen, *sharpenParams(strength, 0.0f, 1.0f), row, 5, 1);
        expectNear(pixelAt(result, 2), expected, 1.0, what.c_str());
        auto half = sharpenParams(strength, 0.0f, 1.0f);
        setLayer(*half, kLayerRow, 0.0f, 50.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelHDSharpen, *half, row, 5, 1), 2), halfway, 1.5, what.c_str());
        std::vector<Pixel> columns;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                columns.push_back(x % 2 == 0 ? a : b);
        const Image striped =
            runInPlace(MP_calcPixelHDSharpen, *sharpenParams(strength, 0.0f, 1.0f), imageOf(columns), 9, 9);
        expectNear(pixelAt(striped, 4 * 9 + 4), inside, 1.0, what.c_str());
    }
}

// Noisy pictures against the plain reference, 5- and 13-point patches: every pixel, at the
// border and inside, inner pixels in several tiles of rows and columns, and every row of a
// picture of six slices.
TEST_F(ChromaSharpen, MatchesAPlainReference)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{20, 16}, Size{270, 70}, Size{3, 400}})
        for (float quality : {0.0f, 0.3f}) {
            Image source(size_t(size.width) * size.height * 3);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = uint16_t(30000 + int((i * 7919u + (i / 3) * 104729u) % 12000u) - 6000 + 400 * int(i % 3));
            const int k = quality > 0.1f ? 2 : 1, l = int(quality * 9.0f + 0.1f) + 1;
            const Image expected = reference(source, size.width, size.height, 0.1f, k, l);
            const Image result =
                runInPlace(MP_calcPixelHDSharpen, *sharpenParams(0.1f, quality, 1.0f), source, size.width, size.height);
            int worst = 0;
            for (size_t i = 0; i < result.size(); ++i)
                worst = std::max(worst, std::abs(int(result[i]) - int(expected[i])));
            EXPECT_LE(worst, 2) << size.width << " x " << size.height << " at quality " << quality;
        }
}

// A single pixel, a flat picture and a masking curve at 0 keep their colours up to the
// float conversion; overshoot is clamped (0.95 between 0.8's is pushed past 1, 0.05
// between 0.2's below 0).
TEST_F(ChromaSharpen, KeptColoursAndClampedOvershoot)
{
    constexpr int width = 13, height = 11;
    EXPECT_EQ(runInPlace(MP_calcPixelHDSharpen, *sharpenParams(0.8f, 0.6f, 1.0f), Image{257, 65535, 0}, 1, 1),
              (Image{256, converted(65535), 0}));
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{257, 40000, 777}));
    const Image flatResult = runInPlace(MP_calcPixelHDSharpen, *sharpenParams(0.8f, 0.6f, 1.0f), flat, width, height);
    for (size_t i = 0; i < flat.size(); ++i)
        ASSERT_LE(std::abs(int(flatResult[i]) - int(converted(flat[i]))), 1) << "value " << i;
    const Image picture = gentleImage(width, height);
    Image kept = picture;
    for (uint16_t &v : kept)
        v = converted(v);
    EXPECT_EQ(runInPlace(MP_calcPixelHDSharpen, *sharpenParams(0.8f, 0.6f, 0.0f), picture, width, height), kept);

    const uint16_t c95 = 62258, c80 = 52428, c05 = 3277, c20 = 13107;
    const Image overshoot =
        imageOf({{c95, c05, c95}, {c80, c20, c80}, {c95, c05, c95}, {c80, c20, c80}, {c95, c05, c95}});
    EXPECT_EQ(pixelAt(runInPlace(MP_calcPixelHDSharpen, *sharpenParams(1.0f, 0.0f, 1.0f), overshoot, 5, 1), 2),
              (Pixel{65535, 0, 65535}));
}

// In place and between two buffers alike, the direct and the mixing path alike (layer
// mode 48 has no meaning), both instruction sets alike, and the geometry gates.
TEST_F(ChromaSharpen, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    auto params = sharpenParams(0.7f, 0.5f, 0.9f);
    const mp_simd::Level saved = mp_simd::level();
    mp_simd::setLevel(mp_simd::Level::Baseline);
    const Image baseline = runInPlace(MP_calcPixelHDSharpen, *params, source, width, height);
    mp_simd::setLevel(mp_simd::Level::Avx2);
    EXPECT_EQ(runInPlace(MP_calcPixelHDSharpen, *params, source, width, height), baseline);
    mp_simd::setLevel(saved);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    expectDirectMatchesMixed(kName, *params, kLayerRow, 0, source, width, height);
    expectGeometryGates(MP_calcPixelHDSharpen, *sharpenParams(0.7f, 0.5f, 0.9f), kGeometryRow, converted);
}

// Tiny and one-pixel-wide pictures at the widest window; settings a preset may hold
// outside the controls' ranges (and a preview factor above 1) run as their nearest ends.
TEST_F(ChromaSharpen, ExtremeSizesAndSettings)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 7}, Size{7, 1}, Size{2, 2}, Size{3, 60}})
        for (float quality : {0.0f, 1.0f}) {
            const Image source = gentleImage(size.width, size.height);
            const Image result =
                runInPlace(MP_calcPixelHDSharpen, *sharpenParams(1.0f, quality, 1.0f), source, size.width, size.height);
            EXPECT_EQ(result.size(), source.size());
        }
    constexpr int width = 17, height = 9;
    const Image source = gentleImage(width, height);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Image full = runInPlace(MP_calcPixelHDSharpen, *sharpenParams(1.0f, 1.0f, 1.0f), source, width, height);
    auto beyond = sharpenParams(5.0f, 9.0f, 1.0f);
    beyond->previewscalingfactor = 3.0f;
    EXPECT_EQ(runInPlace(MP_calcPixelHDSharpen, *beyond, source, width, height), full);
    const Image none = runInPlace(MP_calcPixelHDSharpen, *sharpenParams(0.0f, 0.0f, 1.0f), source, width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelHDSharpen, *sharpenParams(nan, nan, 1.0f), source, width, height), none);
}

std::vector<float> g_chromaSharpenFractions;
void recordChromaSharpenFraction(int, float fraction)
{
    g_chromaSharpenFractions.push_back(fraction);
}

// Four threads: a slice is 64 rows, so 400 rows make 6 slices; below quality index 5
// progress comes after slices 0 and 4 (which ends at row 333), from 5 on after each. An
// aborted run says so and leaves a separate destination alone.
TEST_F(ChromaSharpen, ProgressAndAbort)
{
    struct Case {
        float quality;
        size_t reports;
        float last;
    };
    for (const Case &c : {Case{0.0f, 2, 0.2f + 0.4f * (333.0f / 400.0f)}, Case{0.6f, 6, 0.6f}}) {
        Image image = gentleImage(2, 400);
        auto params = sharpenParams(0.5f, c.quality, 1.0f);
        g_chromaSharpenFractions.clear();
        MP_SetProgressReporter(recordChromaSharpenFraction);
        ASSERT_EQ(MP_CalcPixelByName(kName, 2, 400, image.data(), image.data(), 6, 6, params.get(), 3, 0.2f, 0.4f), 0);
        MP_SetProgressReporter(nullptr);
        EXPECT_EQ(g_chromaSharpenFractions.size(), c.reports) << c.quality;
        ASSERT_FALSE(g_chromaSharpenFractions.empty());
        EXPECT_FLOAT_EQ(g_chromaSharpenFractions.back(), c.last) << c.quality;
    }

    const Image source = gentleImage(8, 6);
    Image input = source, destination(source.size(), 7);
    auto params = sharpenParams(0.5f, 0.5f, 1.0f);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName(kName, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

// Pinned outputs on a random picture of odd size (two tiles of columns, tiles of rows and
// slices cut at the right and bottom edges) across the grades of patch and window, the
// strength, the masking curve, the opacity and shapes, at one, two, three, four and eight
// threads and on both instruction sets: speed work on the inner path must not change one
// bit. At two threads the whole height is one slice of two bands, and at eight the bands
// are shorter than the windows' reach.
TEST_F(ChromaSharpen, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 301, height = 43;
    const Image source = detail_test::randomPicture(width, height, 0xC4A05Eu);
    struct Case {
        float strength, quality, mask, opacity;
        bool shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 0.223f, 1.0f, 100.0f, false, 0xf9315e7b9c36fc18ull},
        {0.5f, 0.0f, 1.0f, 100.0f, false, 0x0515138d6d2f26fdull},
        {1.0f, 0.6f, 0.7f, 100.0f, false, 0x2164191f5b48cd8full},
        {0.2f, 1.0f, 1.0f, 100.0f, false, 0xd6495fbd3d4cebefull},
        {0.8f, 0.223f, 0.9f, 70.0f, false, 0x66a91429f80f3afdull},
        {0.5f, 0.223f, 1.0f, 100.0f, true, 0x7976143d81b81f85ull},
    };
    detail_test::forEachEngineSetting({1, 2, 3, 4, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = sharpenParams(c.strength, c.quality, c.mask);
            setLayer(*params, kLayerRow, 0.0f, c.opacity);
            if (c.shapes)
                detail_test::setShapes(*params, kGeometryRow);
            const Image result = runInPlace(MP_calcPixelHDSharpen, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "quality " + std::to_string(c.quality) + " opacity " +
                                                std::to_string(c.opacity) + (c.shapes ? " shapes" : "") + setting);
        }
    });
}

// A smooth picture with fine noise and one hard-edged block (two tiles of columns, cut at
// the right and bottom edges): most patch distances are a few steps of the 16-bit scale,
// with runs of large ones along the block's edges, so that near and far patches both take
// their share of the similarities; at full size and at a preview's factor, where h is
// small and the far candidates weigh nothing.
TEST_F(ChromaSharpen, SmoothPicturesMatchTheRecordedHashes)
{
    constexpr int width = 293, height = 47;
    const Image smooth =
        detail_test::smoothBlockPicture({width, height, 0x5EED1234u, 9000, 90, 150, 100, 190, 12, 35, 7000});
    struct Case {
        float strength, quality, scaling, opacity;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 0.223f, 1.0f, 100.0f, 0x7af6dc95c77b9791ull}, {0.5f, 0.0f, 1.0f, 100.0f, 0x411444c3fb718f6aull},
        {0.3f, 1.0f, 1.0f, 100.0f, 0x91285d3ef8305179ull},   {0.5f, 0.223f, 0.27f, 100.0f, 0xd3e1a53a3c92f4c1ull},
        {0.8f, 0.5f, 1.0f, 60.0f, 0x5c57a750b93d5acfull},
    };
    detail_test::forEachEngineSetting({1, 2, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = sharpenParams(c.strength, c.quality, 1.0f);
            params->previewscalingfactor = c.scaling;
            setLayer(*params, kLayerRow, 0.0f, c.opacity);
            const Image result = runInPlace(MP_calcPixelHDSharpen, *params, smooth, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "quality " + std::to_string(c.quality) + " scaling " +
                                                std::to_string(c.scaling) + " opacity " + std::to_string(c.opacity) +
                                                setting);
        }
    });
}

} // namespace chroma_sharpen_test
