#include "operators/detail/channel_smooth.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace channel_smooth_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kRedRow = 1, kLayerRow = 4, kGeometryRow = 5;
constexpr const char *kName = "MP_calcPixelChannelSmooth";

class ChannelSmooth : public ToneOperatorTest
{
protected:
    // Reach `reach` at full size with loop step 1 (divisor `divisor` otherwise), the kernel
    // rows of that reach, grey pixels with their value as luminance.
    static std::unique_ptr<MP_Params> smoothParams(int reach, float red, float green, float blue,
                                                   float divisor = 1000.0f)
    {
        auto params = detail_test::neighbourhoodParams(1, divisor);
        params->p[kRadiusRow][0] = float(reach) / 500.0f;
        params->p[kRedRow][0] = red;
        params->p[kRedRow + 1][0] = green;
        params->p[kRedRow + 2][0] = blue;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(reach, 1), params.get());
        return params;
    }
};

// The centre of a 3 x 3 grey spot at reach 1: its own weight R(0) = 20 against the
// neighbours' G(1 or 2) x 1 / (|d| / 65535 + 0.05); each channel takes its amount of that
// mean. Directly and at half opacity.
TEST_F(ChannelSmooth, WorkedCentres)
{
    struct Case {
        uint16_t centre, around;
        float red, green, blue;
        double mean; // the bilateral mean of the centre
    };
    const Case cases[] = {
        {30000, 20000, 1.0f, 1.0f, 1.0f, 25096.95},
        {20000, 21000, 1.0f, 0.5f, 0.0f, 20749.14},
        {30000, 20000, 0.0f, 0.25f, 0.0f, 25096.95},
    };
    for (const Case &c : cases) {
        std::vector<Pixel> pixels(9, Pixel{c.around, c.around, c.around});
        pixels[4] = {c.centre, c.centre, c.centre};
        const Image source = imageOf(pixels);
        auto params = smoothParams(1, c.red, c.green, c.blue);
        const std::array<double, 3> expected = {c.centre + c.red * (c.mean - c.centre),
                                                c.centre + c.green * (c.mean - c.centre),
                                                c.centre + c.blue * (c.mean - c.centre)};
        const Pixel direct = pixelAt(runInPlace(MP_calcPixelChannelSmooth, *params, source, 3, 3), 4);
        expectNear(direct, expected, 1.0, "direct");
        // A channel without an amount keeps its value exactly on the direct path.
        const float amounts[3] = {c.red, c.green, c.blue};
        for (int ch = 0; ch < 3; ++ch) {
            if (amounts[ch] == 0.0f) {
                EXPECT_EQ(direct[ch], c.centre) << "channel " << ch;
            }
        }
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(MP_calcPixelChannelSmooth, *params, source, 3, 3), 4);
        expectNear(half,
                   {0.5 * c.centre + 0.5 * expected[0], 0.5 * c.centre + 0.5 * expected[1],
                    0.5 * c.centre + 0.5 * expected[2]},
                   1.5, "half opacity");
    }
}

// No amount keeps the picture; a single colour comes back at its value or a step lower.
TEST_F(ChannelSmooth, ZeroAmountsAndFlatPicturesStay)
{
    constexpr int width = 12, height = 10;
    const Image picture = gentleImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelChannelSmooth, *smoothParams(3, 0, 0, 0), picture, width, height), picture);
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{12345, 40000, 777}));
    const Image result = runInPlace(MP_calcPixelChannelSmooth, *smoothParams(3, 1, 1, 1), flat, width, height);
    for (size_t i = 0; i < flat.size(); ++i)
        ASSERT_TRUE(result[i] == flat[i] || result[i] + 1 == flat[i]) << "value " << i;
}

TEST_F(ChannelSmooth, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = smoothParams(3, 0.9f, 0.5f, 0.2f);
    expectDirectMatchesMixed(kName, *params, kLayerRow, 1, source, width, height);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    expectGeometryGates(MP_calcPixelChannelSmooth, *params, kGeometryRow, converted);
}

// Panorama mode: the last column takes in the first one; the middle of a row stays.
TEST_F(ChannelSmooth, PanoramaWrapsTheColumns)
{
    constexpr int width = 8, height = 5;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? Pixel{24000, 24000, 24000} : Pixel{20000, 20000, 20000});
    const Image source = imageOf(pixels);
    auto params = smoothParams(1, 1, 1, 1);
    const Image plain = runInPlace(MP_calcPixelChannelSmooth, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelChannelSmooth, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    EXPECT_LE(pixelAt(plain, width - 1)[0], 20000);
    EXPECT_GT(pixelAt(wrapped, width - 1)[0], 20000);
    EXPECT_EQ(pixelAt(wrapped, width / 2), pixelAt(plain, width / 2));
}

// Extreme reaches on tiny and thin pictures; a loop step wider than the picture leaves
// the first row's walk without a sample, and that pixel keeps its value; an aborted run
// reports it and leaves the destination alone.
TEST_F(ChannelSmooth, ExtremeReachesEmptyWalksAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const int reach : {0, 500})
        for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
            for (int panorama : {0, 1}) {
                auto params = smoothParams(reach, 1, 0.5f, 0.2f);
                MP_UI_SetPanoramaMode(panorama);
                const Image source = gentleImage(size.width, size.height);
                const Image result = runInPlace(MP_calcPixelChannelSmooth, *params, source, size.width, size.height);
                MP_UI_SetPanoramaMode(0);
                if (size.width * size.height == 1)
                    expectNear(pixelAt(result, 0), {double(source[0]), double(source[1]), double(source[2])}, 1.0,
                               "a single pixel");
            }

    // Reach 10 with a divisor of 1: step 11, the reach lowered to 0 and raised to 1, while
    // the rows of the caller's kernel stay 11 wide. Row 0 finds no row of its walk.
    auto params = smoothParams(10, 1, 1, 1, 1.0f);
    const Image thin = gentleImage(1, 3);
    EXPECT_EQ(pixelAt(runInPlace(MP_calcPixelChannelSmooth, *params, thin, 1, 3), 0), pixelAt(thin, 0));

    const Image source = gentleImage(8, 6);
    Image input = source, destination(source.size(), 7);
    auto aborted = smoothParams(2, 1, 1, 1);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName(kName, 8, 6, input.data(), destination.data(), 6, 6, aborted.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

// Pinned outputs on a random picture of odd size wide enough for the runs of neighbouring
// pixels that go through the walk together: reach 6 at every offset, reach 11 on every
// other one, a 70 % mix gated by shapes and panorama mode; one, three and eight threads,
// on every instruction set.
TEST_F(ChannelSmooth, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 97, height = 41;
    const Image source = detail_test::randomPicture(width, height, 0xC5A7u);
    struct Case {
        int reach, loopstep;
        bool mixed, panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {6, 1, false, false, 0x7ef785633bf4b241ull},
        {11, 2, false, false, 0x739b41a301f862c4ull},
        {6, 1, true, false, 0x3f80d626630e0cedull},
        {6, 1, false, true, 0xd23e0e8e6bd866b6ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = smoothParams(c.reach, 0.9f, 0.5f, 0.2f);
            params->loopstep = c.loopstep;
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelChannelSmooth, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "reach " + std::to_string(c.reach) + (c.mixed ? " mixed" : "") +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace channel_smooth_test
