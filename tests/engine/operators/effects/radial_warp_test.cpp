#include "operators/effects/radial_warp.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace radial_warp_test
{

using namespace tone_test;

constexpr const char *kWarp = "MP_calcPixelWarp";
constexpr int kWarpLayer = 4;

class RadialWarp : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// The record: length, glow, centre, a mask curve flat at `mask`, a plain layer row 4.
std::unique_ptr<MP_Params> warp(float length, float glow, float cx, float cy, float mask = 1.0f)
{
    auto params = makeParams();
    params->p[0][0] = length;
    params->p[1][0] = glow;
    params->p[2][0] = cx;
    params->p[2][1] = cy;
    setFlatCurve(*params, 3, mask);
    setLayer(*params, kWarpLayer);
    return params;
}

// One row of 40 pixels whose channels run 1000 x, 65535 - 1000 x and 30000 + 500 x.
Image rampRow()
{
    Image image;
    for (int x = 0; x < 40; ++x)
        image.insert(image.end(), {uint16_t(1000 * x), uint16_t(65535 - 1000 * x), uint16_t(30000 + 500 * x)});
    return image;
}

// Runs the warp in place on the direct path and on the mixing path (layer mode 48, which
// leaves the effect colour as it is).
std::array<Image, 2> bothPaths(const MP_Params &settings, const Image &source, int width, int height)
{
    auto direct = std::make_unique<MP_Params>(settings);
    auto mixed = std::make_unique<MP_Params>(settings);
    setLayer(*mixed, kWarpLayer, 48.0f);
    return {runInPlace(MP_calcPixelWarp, *direct, source, width, height),
            runInPlace(MP_calcPixelWarp, *mixed, source, width, height)};
}

TEST_F(RadialWarp, StreaksAverageTheNearestPixelsTowardsTheCentre)
{
    // Centre at the row's left end, D = sqrt(1601). "Länge" 0 gives F = 10 and a0 = 0.003:
    // pixel 39 takes n = trunc(10 / D x 39) = 9 samples, its own and 8 steps of 0.013
    // pixels, all of them truncated to column 38; pixel 9 takes its own and one of column
    // 8; pixel 8 (n = 1) takes no path at all. With "Leuchten" 1 the glow
    // min(0.707 (m^2 + s^2), 1) replaces the mean.
    const Image row = rampRow();
    struct Case {
        const char *what;
        float length, glow;
        int x;
        std::array<double, 3> expected;
    } cases[] = {
        {"9 samples, mean", 0.0f, 0.0f, 39, {38111.1, 27423.9, 49055.6}},
        {"2 samples, mean", 0.0f, 0.0f, 9, {8500, 57035, 34250}},
        {"no path", 0.0f, 0.0f, 8, {8000, 57535, 34000}},
        {"9 samples, glow", 0.0f, 1.0f, 39, {32078.0, 15709.4, 52394.7}},
        {"9 samples, half glow", 0.0f, 0.5f, 39, {35094.6, 21566.7, 50725.1}},
        // F = 20: 19 samples, still all of column 38.
        {"19 samples", 0.002f, 0.0f, 39, {38052.6, 27482.4, 49026.3}},
    };
    for (const Case &c : cases) {
        for (const Image &result : bothPaths(*warp(c.length, c.glow, 0.0f, 0.0f), row, 40, 1))
            expectNear(pixelAt(result, size_t(c.x)), c.expected, 1.0, c.what);
    }
}

TEST_F(RadialWarp, MaskCurveDecidesHowMuchOfTheEffectIsMixedIn)
{
    constexpr int W = 37, H = 29;
    const Image source = patternImage(W, H);
    // A curve at 0 keeps every pixel but for the single-precision round trip.
    const Image kept = runInPlace(MP_calcPixelWarp, *warp(0.5f, 0.8f, 0.3f, 0.6f, 0.0f), source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    // A curve at 1 applies it, alike on both paths, in place as with two buffers.
    const auto full = warp(0.5f, 0.8f, 0.3f, 0.6f);
    EXPECT_NE(runInPlace(MP_calcPixelWarp, *full, source, W, H), source);
    expectDirectMatchesMixed(kWarp, *full, kWarpLayer, 1, source, W, H);
    expectInPlaceMatchesSeparate(kWarp, *full, source, W, H);
}

TEST_F(RadialWarp, LayerOpacityAndGeometry)
{
    block_picture::expectLayerOpacityAndGeometry(
        kWarp, [] { return warp(0.5f, 0.8f, 0.5f, 0.5f); }, kWarpLayer);
}

// Pinned outputs on a random picture of odd size: the centre inside and at a corner, a
// long and a short reach, the plain path and a 70 % mix gated by shapes, the centre on the
// last pixel (whose samples end the picture); one, three and eight threads, on every
// instruction set. Speed work on the walks must not change one bit.
TEST_F(RadialWarp, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 123, height = 77;
    const Image source = detail_test::randomPicture(width, height, 0xA11CE5u);
    struct Case {
        float length, glow, cx, cy;
        bool mixed;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 0.8f, 0.5f, 0.5f, false, 0x72da3340cc5882d6ull},  {1.0f, 0.3f, 0.1f, 0.9f, false, 0x267c59f9c2bf45beull},
        {0.05f, 1.0f, 1.0f, 0.0f, false, 0x5f391d397429b71aull}, {0.5f, 0.8f, 0.4f, 0.6f, true, 0x4f27d862c78ba516ull},
        {0.8f, 0.6f, 1.0f, 1.0f, false, 0xa3a23dc71e1a39c6ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = warp(c.length, c.glow, c.cx, c.cy, 0.8f);
            if (c.mixed) {
                setLayer(*params, kWarpLayer, 0.0f, 70.0f);
                detail_test::setShapes(*params, 5);
            }
            const Image result = runInPlace(MP_calcPixelWarp, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "length " + std::to_string(c.length) + " centre " + std::to_string(c.cx) +
                                                "," + std::to_string(c.cy) + (c.mixed ? " mixed" : "") + setting);
        }
    });
}

TEST_F(RadialWarp, ExtremeSettingsAndSizesStayInsideThePicture)
{
    // A single pixel has no path: the glow of the pixel with itself, saturating in red.
    const Image one = {60000, 20000, 0};
    for (const Image &result : bothPaths(*warp(1.0f, 1.0f, 1.0f, 1.0f), one, 1, 1))
        expectNear(pixelAt(result, 0), {65535, 8630.5, 0}, 1.0, "1 x 1");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 23}, Size{23, 1}, Size{9, 7}}) {
        const Image source = patternImage(size.width, size.height);
        const auto same = [&](const MP_Params &a, const MP_Params &b, const char *what) {
            EXPECT_EQ(runInPlace(MP_calcPixelWarp, a, source, size.width, size.height),
                      runInPlace(MP_calcPixelWarp, b, source, size.width, size.height))
                << what << ", " << size.width << " x " << size.height;
        };
        // Values a preset may hold count as the nearest end; a centre beyond the far edge
        // as the last column and row, one before the first as the first.
        same(*warp(7.0f, -2.0f, 5.0f, 9.0f), *warp(1.0f, 0.0f, 1.0f, 1.0f), "beyond the ends");
        same(*warp(1.0f, 0.5f, -3.0f, -0.5f), *warp(1.0f, 0.5f, 0.0f, 0.0f), "centre before the picture");
        same(*warp(1.0f, 0.5f, nan, nan), *warp(1.0f, 0.5f, 0.5f, 0.5f), "centre no number");
        // The longest streaks towards every corner, on both paths (ASan watches the reads).
        for (float corner : {0.0f, 1.0f})
            bothPaths(*warp(1.0f, 0.6f, corner, 1.0f - corner), source, size.width, size.height);
    }
}

// The walks read eight bytes per sample, two past the pixel's own: a picture that ends
// right before an unreadable page shows any read past its last pixel. Every centre on the
// edges and corners, on both paths, widths with and without a partial vector group.
TEST_F(RadialWarp, WalksNeverReadPastTheLastPixel)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{37, 11}, Size{32, 9}, Size{1, 7}, Size{16, 1}}) {
        const Image source = patternImage(size.width, size.height);
        const size_t bytes = source.size() * sizeof(uint16_t);
        const size_t mapped = (bytes + page - 1) / page * page + page;
        void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        ASSERT_EQ(mprotect(static_cast<char *>(memory) + mapped - page, page, PROT_NONE), 0);
        auto *picture = reinterpret_cast<uint16_t *>(static_cast<char *>(memory) + mapped - page - bytes);
        std::copy(source.begin(), source.end(), picture);
        Image destination(source.size());
        for (float cx : {0.0f, 0.5f, 1.0f})
            for (float cy : {0.0f, 0.5f, 1.0f})
                for (bool mixed : {false, true}) {
                    auto params = warp(1.0f, 0.6f, cx, cy);
                    if (mixed)
                        setLayer(*params, kWarpLayer, 48.0f);
                    EXPECT_EQ(
                        MP_calcPixelWarp(size.width, size.height, picture, destination.data(), 6, 6, params.get()),
                        MP_SUCCESS);
                }
        munmap(memory, mapped);
    }
}

TEST_F(RadialWarp, RefusedAndAbortedRunsLeaveTheDestination)
{
    constexpr int W = 6, H = 5;
    Image source = patternImage(W, H);
    Image destination(source.size(), 7);
    const auto params = warp(0.5f, 0.8f, 0.5f, 0.5f);
    EXPECT_EQ(MP_calcPixelWarp(W, H, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelWarp(W, H, source.data(), destination.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelWarp(W, H, source.data(), destination.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelWarp(0, H, source.data(), destination.data(), 6, 6, params.get()), MP_SUCCESS);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelWarp(W, H, source.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace radial_warp_test
