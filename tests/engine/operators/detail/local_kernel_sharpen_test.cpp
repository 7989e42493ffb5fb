#include "operators/detail/local_kernel_sharpen.h"

#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace local_kernel_sharpen_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kStrengthRow = 1, kArtefactRow = 2, kNoiseRow = 3, kLayerRow = 4, kGeometryRow = 5;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LocalKernelSharpen : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    // Radius 1 at full size; no noise weight and no damping unless a case sets them.
    static std::unique_ptr<MP_Params> sharpenParams(float radius = 0.0f, float strength = 0.5f)
    {
        auto params = makeParams();
        params->lumr = 0.299f;
        params->lumg = 0.587f;
        params->lumb = 0.114f;
        params->previewscalingfactor = 1.0f;
        params->p[kRadiusRow][0] = radius;
        params->p[kStrengthRow][0] = strength;
        setLayer(*params, kLayerRow);
        return params;
    }

    // One channel of a pixel from its neighbours' weights and values, as the formulas give
    // it without noise weight and damping: pushed away from the weighted mean by s.
    static int expectedChannel(double value, const std::vector<std::array<double, 2>> &weightedNeighbours, double s)
    {
        double conv = 0.0, weightSum = 0.0;
        for (const auto &[weight, neighbour] : weightedNeighbours) {
            conv += weight * neighbour;
            weightSum += weight;
        }
        if (weightSum <= 0.0)
            return int(value);
        const double ratio = conv / (value * weightSum + 1.0);
        return int(std::clamp((1.0 - s * (ratio - 1.0)) * value, 0.0, 65535.0));
    }

    // The patch weight of a mean squared difference over n offsets.
    static double patchWeight(double squaredDifferences, double n)
    {
        return std::pow(1.0 - squaredDifferences / (65535.0 * 65535.0) / n, 16.0);
    }
};

TEST_F(LocalKernelSharpen, RadiusAndSlices)
{
    struct Case {
        const char *what;
        float radius, preview;
        int height;
        int expectedRadius, expectedSlices;
    };
    const Case cases[] = {
        {"slider at 0: radius 1", 0.0f, 1.0f, 4000, 1, 1},
        {"slider at 1 at full size", 1.0f, 1.0f, 4000, 16, 23},
        {"a quarter-size preview", 1.0f, 0.25f, 1000, 4, 1},
        {"radius 1 stays one slice below 8192 rows", 0.0f, 1.0f, 8191, 1, 1},
        {"radius 1 from 8192 rows", 0.0f, 1.0f, 16384, 1, 2},
        {"radius 2 at e = 2.05, slices by its 5 x 5 window", 1.0f / 15.0f, 1.0f, 8192, 2, 2},
        {"a value past the slider stays at the kernel's 16", 1.0e9f, 1.0e9f, 100, 16, 1},
        {"NaN counts as 0", kNaN, 1.0f, 100, 1, 1},
    };
    for (const Case &c : cases) {
        auto params = sharpenParams(c.radius);
        params->previewscalingfactor = c.preview;
        const MP_LocalKernelPlan plan = MP_LocalKernelPlanOf(params.get(), c.height);
        EXPECT_EQ(plan.radius, c.expectedRadius) << c.what;
        EXPECT_EQ(plan.slices, c.expectedSlices) << c.what;
    }
}

// A 3 x 1 picture a, b, c at radius 1 (3 x 3 patches cut to the row): the blocks are
// (0, 1) and (2). Both blocks weigh their one neighbour by the two differences a - b and
// b - c; the middle pixel sees through its block's kernel only its right neighbour. The
// blue channel, 0 in the middle, stays 0 there.
TEST_F(LocalKernelSharpen, WorkedPixelsOfARow)
{
    const std::array<double, 3> a = {20000, 30000, 9000}, b = {40000, 30000, 0}, c = {45000, 30500, 65535};
    const Image source = imageOf({{20000, 30000, 9000}, {40000, 30000, 0}, {45000, 30500, 65535}});
    for (const float strength : {0.25f, 1.0f}) {
        const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *sharpenParams(0.0f, strength), source, 3, 1);
        for (int ch = 0; ch < 3; ++ch) {
            const double k = patchWeight((a[ch] - b[ch]) * (a[ch] - b[ch]) + (b[ch] - c[ch]) * (b[ch] - c[ch]), 2.0);
            const int expected[3] = {expectedChannel(a[ch], {{k, b[ch]}}, strength),
                                     expectedChannel(b[ch], {{k, c[ch]}}, strength),
                                     expectedChannel(c[ch], {{k, b[ch]}}, strength)};
            for (int x = 0; x < 3; ++x)
                EXPECT_NEAR(int(result[size_t(3 * x + ch)]), expected[x], 1)
                    << "strength " << strength << ", pixel " << x << ", channel " << ch;
        }
        EXPECT_EQ(result[5], 0);
    }

    // Two pixels: the right one's block has no neighbour inside the picture that its
    // kernel weighs, so it keeps its value instead of growing by the strength.
    const Image pair = imageOf({{20000, 30000, 0}, {40000, 30000, 50000}});
    const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *sharpenParams(0.0f, 1.0f), pair, 2, 1);
    for (int ch = 0; ch < 3; ++ch) {
        const double d = double(pair[size_t(ch)]) - double(pair[size_t(3 + ch)]);
        EXPECT_NEAR(int(result[size_t(ch)]),
                    expectedChannel(pair[size_t(ch)], {{patchWeight(d * d, 1.0), double(pair[size_t(3 + ch)])}}, 1.0),
                    1)
            << ch;
        EXPECT_EQ(result[size_t(3 + ch)], pair[size_t(3 + ch)]) << ch;
    }
}

// A 9 x 7 picture at radius 2 against the formulas walked block by block: kernels of
// the top-left pixels, patches and neighbourhoods cut at every border, damping at one half.
TEST_F(LocalKernelSharpen, MatchesTheBlockWalkOfTheFormulas)
{
    constexpr int width = 9, height = 7, r = 2;
    const Image source = gentleImage(width, height);
    auto params = sharpenParams(1.0f / 15.0f, 0.8f);
    params->p[kArtefactRow][0] = 0.5f;
    const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *params, source, width, height);
    const auto at = [&](int x, int y, int c) {
        return double(source[(size_t(y) * width + size_t(x)) * 3 + size_t(c)]);
    };
    const auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int bx = x & ~1, by = y & ~1;
                double conv = 0.0, weightSum = 0.0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        if ((dx == 0 && dy == 0) || !inside(bx + dx, by + dy) || !inside(x + dx, y + dy))
                            continue;
                        double ssd = 0.0;
                        int n = 0;
                        for (int j = -r; j <= r; ++j)
                            for (int i = -r; i <= r; ++i)
                                if (inside(bx + i, by + j) && inside(bx + dx + i, by + dy + j)) {
                                    const double d = at(bx + i, by + j, c) - at(bx + dx + i, by + dy + j, c);
                                    ssd += d * d;
                                    ++n;
                                }
                        const double k = patchWeight(ssd, std::max(n, 1));
                        conv += k * at(x + dx, y + dy, c);
                        weightSum += k;
                    }
                const double value = at(x, y, c);
                const double gain = 1.0 - 0.8 * (conv / (value * weightSum + 1.0) - 1.0);
                const double keep = 0.5 + 0.5 * std::pow(1.0 - std::fabs((gain - 1.0) * value / 65535.0), 16.0);
                const double expected = std::clamp((gain * keep + 1.0 - keep) * value, 0.0, 65535.0);
                ASSERT_NEAR(double(result[(size_t(y) * width + size_t(x)) * 3 + size_t(c)]), expected, 1.0)
                    << x << "," << y << " channel " << c;
            }
}

// A flat picture gives every neighbour weight 1 and a gain less than one step above 1; the
// foot and the top of a ramp (top-left pixels of their blocks) move apart; noise weight
// and damping at full pull the change back.
TEST_F(LocalKernelSharpen, FlatStaysAndEdgesSteepen)
{
    constexpr int width = 24, height = 16;
    Image flat(size_t(width) * height * 3, 31000);
    EXPECT_EQ(runInPlace(MP_calcPixelLocalKernelSharpen, *sharpenParams(0.2f, 1.0f), flat, width, height), flat);

    Image edge(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                edge[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(std::clamp(20000 + (x - 10) * 4000, 20000, 44000) + 3000 * c);
    const Image sharp = runInPlace(MP_calcPixelLocalKernelSharpen, *sharpenParams(0.0f, 1.0f), edge, width, height);
    const size_t darkSide = (8 * width + 10) * 3, brightSide = (8 * width + 16) * 3;
    EXPECT_LT(sharp[darkSide], edge[darkSide]);
    EXPECT_GT(sharp[brightSide], edge[brightSide]);

    auto damped = sharpenParams(0.0f, 1.0f);
    damped->p[kArtefactRow][0] = 1.0f;
    damped->p[kNoiseRow][0] = 1.0f;
    const Image soft = runInPlace(MP_calcPixelLocalKernelSharpen, *damped, edge, width, height);
    EXPECT_LT(std::abs(int(soft[darkSide]) - int(edge[darkSide])),
              std::abs(int(sharp[darkSide]) - int(edge[darkSide])));
}

TEST_F(LocalKernelSharpen, LayerEffectGeometryAndBuffers)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = sharpenParams(0.1f, 1.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelLocalKernelSharpen", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelLocalKernelSharpen", *params, source, width, height);

    setLayer(*params, kLayerRow);
    const Image full = runInPlace(MP_calcPixelLocalKernelSharpen, *params, source, width, height);
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image half = runInPlace(MP_calcPixelLocalKernelSharpen, *params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(double(half[i]), 0.5 * double(source[i]) + 0.5 * double(full[i]), 1.5) << i;

    setLayer(*params, kLayerRow);
    expectGeometryGates(MP_calcPixelLocalKernelSharpen, *params, kGeometryRow, converted);
}

// Thin and tiny pictures at the smallest and the largest radius read only their own
// pixels (the sanitizer build watches); a damaged preset ends as the slider's ends; a
// missing buffer is refused before anything is written; an aborted run says so.
TEST_F(LocalKernelSharpen, ExtremesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 2}, Size{3, 40}, Size{40, 3}, Size{5, 5}})
        for (const float radius : {0.0f, 1.0f}) {
            const Image source = gentleImage(size.width, size.height);
            const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *sharpenParams(radius, 1.0f), source,
                                            size.width, size.height);
            if (size.width * size.height == 1) {
                EXPECT_EQ(result, source);
            }
        }
    auto damaged = sharpenParams();
    for (int row = 0; row < 4; ++row)
        damaged->p[row][0] = row % 2 ? 1.0e9f : kNaN;
    damaged->previewscalingfactor = 1.0e9f;
    runInPlace(MP_calcPixelLocalKernelSharpen, *damaged, gentleImage(20, 18), 20, 18);

    Image image = gentleImage(20, 18);
    const Image before = image;
    auto params = sharpenParams();
    EXPECT_EQ(MP_calcPixelLocalKernelSharpen(20, 18, nullptr, image.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
    EXPECT_EQ(image, before);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelLocalKernelSharpen", 20, 18, image.data(), image.data(), 6, 6,
                                 params.get(), -1, 0, 0),
              MP_ABORTED);
}

// Pinned outputs on a random picture of odd size (blocks and slices cut at the right and
// bottom edges, rows wider than the work strips) at several radii, dampings, noise weights
// and with shapes, at one, three, four and eight threads and on both instruction sets:
// faster ways of building the block kernels must not change one bit.
TEST_F(LocalKernelSharpen, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 403, height = 37;
    const Image source = detail_test::randomPicture(width, height, 0x51ED27u);
    struct Case {
        float radius, strength, artefacts, noise;
        bool shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, false, 0xd379c13179ab37f1ull},
        {0.1f, 0.5f, 0.75f, 0.5f, false, 0x15feed572b87f067ull},
        {0.2f, 0.8f, 0.3f, 1.0f, false, 0xe3816cdc49d53c16ull},
        {0.55f, 0.6f, 1.0f, 0.25f, false, 0x9c335edc3177147full},
        {1.0f, 0.7f, 0.5f, 0.5f, false, 0x82aaf6ab9bfd2bbfull},
        {0.1f, 1.0f, 0.5f, 0.5f, true, 0x86abba9281e6f097ull},
    };
    detail_test::forEachEngineSetting({1, 3, 4, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = sharpenParams(c.radius, c.strength);
            params->p[kArtefactRow][0] = c.artefacts;
            params->p[kNoiseRow][0] = c.noise;
            if (c.shapes)
                detail_test::setShapes(*params, kGeometryRow);
            const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "radius " + std::to_string(c.radius) + (c.shapes ? ", shapes" : "") +
                                                setting);
        }
        // Pictures narrower or lower than the patches and the search window, where every
        // sum is cut at the borders, and rows a strip and a bit wide: all results of a
        // radius hashed in turn.
        struct Small {
            float radius;
            uint64_t hash;
        };
        for (const Small small : {Small{0.1f, 0xa93c2ae141f09b2eull}, Small{0.3f, 0xa11e824148d95e4full},
                                  Small{1.0f, 0x088de7f2842cc070ull}}) {
            uint64_t hash = 0;
            for (const auto &[w, h] : {std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}, std::pair{3, 40},
                                       std::pair{40, 3}, std::pair{5, 5}, std::pair{11, 13}, std::pair{197, 6}}) {
                auto params = sharpenParams(small.radius, 0.9f);
                params->p[kArtefactRow][0] = 0.4f;
                const Image result = runInPlace(MP_calcPixelLocalKernelSharpen, *params,
                                                detail_test::randomPicture(w, h, 0x5A11u), w, h);
                hash = hash * 31 + detail_test::imageHash(result);
            }
            detail_test::expectRecordedHash(hash, small.hash,
                                            "small pictures, radius " + std::to_string(small.radius) + setting);
        }
    });
}

} // namespace local_kernel_sharpen_test
