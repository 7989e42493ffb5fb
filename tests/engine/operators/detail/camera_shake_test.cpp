#include "operators/detail/camera_shake.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace camera_shake_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kTypeRow = 1, kStrengthRow = 2, kFinenessRow = 3, kQualityRow = 4, kLayerRow = 7,
              kGeometryRow = 8;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> g_shakeFractions;

void recordShakeFraction(int, float fraction)
{
    g_shakeFractions.push_back(fraction);
}

class CameraShake : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // The catalogue's defaults at full size.
    static std::unique_ptr<MP_Params> shakeParams()
    {
        auto params = makeParams();
        params->lumr = 0.299f;
        params->lumg = 0.587f;
        params->lumb = 0.114f;
        params->previewscalingfactor = 1.0f;
        const float defaults[7] = {0.5f, 0.0f, 0.5f, 0.499f, 0.4975f, 0.75f, 0.5f};
        for (int row = 0; row < 7; ++row)
            params->p[row][0] = defaults[row];
        setLayer(*params, kLayerRow);
        return params;
    }

    // A grey picture from one value per pixel.
    template <class ValueFn> static Image greyImage(int width, int height, ValueFn value)
    {
        Image image(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint16_t(value(x, y));
        return image;
    }

    // The mean step between horizontal neighbours of the first channel.
    static double horizontalSteps(const Image &image, int width, int height)
    {
        double sum = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x + 1 < width; ++x) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                sum += std::abs(int(image[at + 3]) - int(image[at]));
            }
        return sum / double(height * (width - 1));
    }
};

TEST_F(CameraShake, ScaleSchedule)
{
    struct Case {
        const char *what;
        float shake, preview, fineness, strength;
        std::vector<int> radii;
        float perScale;
    };
    const Case cases[] = {
        {"the defaults at full size", 0.5f, 1.0f, 0.499f, 0.5f, {25, 12, 6, 3, 1}, 1.5f},
        {"a quarter-size preview", 0.5f, 0.25f, 0.499f, 0.5f, {7, 3, 1}, 2.5f},
        {"no shake: one scale of radius 1", 0.0f, 1.0f, 0.499f, 0.5f, {1}, 7.5f},
        {"1.9 and 1.52 make one scale", 0.9f / 49.0f, 1.0f, 1.0f, 0.5f, {1}, 7.5f},
        {"a fineness past the slider ends as at its top",
         1.0f,
         1.0f,
         40.0f,
         1.0f,
         {50, 40, 32, 25, 20, 16, 13, 10, 8, 6, 5, 4, 3, 2, 1},
         1.0f},
        {"a NaN fineness counts as 0", 0.5f, 1.0f, kNaN, 0.5f, {25, 5}, 3.75f},
        {"a shake past the slider stops at the limit", 30.0f, 1.0f, 0.0f, 0.5f, {50, 10, 2}, 2.5f},
    };
    for (const Case &c : cases) {
        auto params = shakeParams();
        params->p[kRadiusRow][0] = c.shake;
        params->previewscalingfactor = c.preview;
        params->p[kFinenessRow][0] = c.fineness;
        params->p[kStrengthRow][0] = c.strength;
        const MP_CameraShakeScales scales = MP_CameraShakeScalesOf(params.get());
        EXPECT_EQ(std::vector<int>(scales.radii, scales.radii + scales.count), c.radii) << c.what;
        EXPECT_FLOAT_EQ(scales.strength, c.perScale) << c.what;
    }
}

// A flat picture gives equal similarities: no cell passes the threshold and nothing is
// applied, in place or into a separate destination.
TEST_F(CameraShake, FlatPictureAndEmptyKernelKeepTheSource)
{
    constexpr int width = 40, height = 30;
    const Image source = greyImage(width, height, [](int, int) { return 30000; });
    EXPECT_EQ(runInPlace(MP_calcPixelKernelSharpen, *shakeParams(), source, width, height), source);
    Image input = source, destination(source.size(), 7);
    auto params = shakeParams();
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelKernelSharpen", width, height, input.data(), destination.data(), 6, 6,
                                 params.get(), -1, 0, 0),
              0);
    EXPECT_EQ(destination, source);
}

// Columns repeating every fourth pixel and constant down the rows: the kernel keeps only
// cells that see the pixel's own value, so the kernel mean is the pixel and the gain stays
// within a hair of 1. The same picture smeared sideways gets steeper steps instead.
TEST_F(CameraShake, ThePictureIsPushedAwayFromItsKernelMean)
{
    constexpr int width = 48, height = 40;
    const int period[4] = {5000, 60000, 20000, 40000};
    const Image stripes = greyImage(width, height, [&](int x, int) { return period[x % 4]; });
    const Image kept = runInPlace(MP_calcPixelKernelSharpen, *shakeParams(), stripes, width, height);
    for (size_t i = 0; i < stripes.size(); ++i)
        ASSERT_NEAR(int(kept[i]), int(stripes[i]), 6) << i;

    // A texture smeared over five columns.
    const auto texture = [](int x, int y) { return int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 16); };
    const Image smeared = greyImage(width, height, [&](int x, int y) {
        int sum = 0;
        for (int d = -2; d <= 2; ++d)
            sum += texture(std::clamp(x + d, 0, width - 1), y);
        return sum / 5;
    });
    const Image sharpened = runInPlace(MP_calcPixelKernelSharpen, *shakeParams(), smeared, width, height);
    EXPECT_GT(horizontalSteps(sharpened, width, height), 1.2 * horizontalSteps(smeared, width, height));
}

// The kernel sums of the wide instruction set (two cells per multiply-add) give the pixels
// of the plain path, for the default kernels of both operators and for a wide one whose
// weight sum passes 16 bits (summed row by row).
TEST_F(CameraShake, BothInstructionSetsGiveTheSamePixels)
{
    constexpr int width = 100, height = 96;
    const Image picture = greyImage(width, height, [](int x, int y) {
        return std::min(65535, 9000 + 300 * x + 200 * y + int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 19));
    });
    Image colour = picture;
    for (size_t i = 0; i < colour.size(); i += 3)
        colour[i + 1] = uint16_t(65535 - colour[i + 1]);
    const mp_simd::Level saved = mp_simd::level();
    struct Case {
        float radius, type, quality;
    };
    const auto grey = MP_calcPixelKernelSharpen, perChannel = MP_calcPixelKernelRGBSharpen;
    for (const auto &[op, c] :
         {std::pair{grey, Case{0.5f, 0.0f, 0.4975f}}, std::pair{perChannel, Case{0.5f, 0.0f, 0.4975f}},
          std::pair{grey, Case{1.0f, 0.5f, 1.0f}}}) {
        auto params = shakeParams();
        params->p[kRadiusRow][0] = c.radius;
        params->p[kTypeRow][0] = c.type;
        params->p[kQualityRow][0] = c.quality;
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image plain = runInPlace(op, *params, colour, width, height);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        const Image wide = runInPlace(op, *params, colour, width, height);
        mp_simd::setLevel(saved);
        ASSERT_NE(plain, colour) << c.radius << " " << c.type;
        EXPECT_EQ(wide, plain) << c.radius << " " << c.type;
    }
}

TEST_F(CameraShake, LayerEffectGeometryAndBuffers)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = shakeParams();
    expectInPlaceMatchesSeparate("MP_calcPixelKernelSharpen", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelKernelSharpen", *params, source, width, height);

    // The mix comes after every scale, against the picture as it was.
    setLayer(*params, kLayerRow);
    const Image full = runInPlace(MP_calcPixelKernelSharpen, *params, source, width, height);
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image half = runInPlace(MP_calcPixelKernelSharpen, *params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(double(half[i]), 0.5 * double(source[i]) + 0.5 * double(full[i]), 1.5) << i;

    // One scale of radius 1, a quarter of its cells kept: inside the shapes the pixel lies
    // between the source and the run without shapes, outside it keeps the source.
    setLayer(*params, kLayerRow);
    params->p[kRadiusRow][0] = 0.0f;
    params->p[kQualityRow][0] = 1.0f;
    EXPECT_NE(runInPlace(MP_calcPixelKernelSharpen, *params, gentleImage(40, 30), 40, 30), gentleImage(40, 30));
    expectGeometryGates(MP_calcPixelKernelSharpen, *params, kGeometryRow, converted);
}

// Pictures below four pixels on a side have no radius and stay as they are; thin and small
// ones read only their own pixels (the sanitizer build watches); values from a damaged
// preset end the run; a checkerboard, whose sideways similarity is exactly 0, leaves no
// power of a negative number; an aborted run reports so.
TEST_F(CameraShake, ExtremesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{3, 40}, Size{4, 4}, Size{5, 64}, Size{64, 5}}) {
        const Image source = gentleImage(size.width, size.height);
        for (const int panorama : {0, 1}) {
            MP_UI_SetPanoramaMode(panorama);
            for (const OperatorEntry entry : {MP_calcPixelKernelSharpen, MP_calcPixelKernelRGBSharpen}) {
                const Image result = runInPlace(entry, *shakeParams(), source, size.width, size.height);
                if (size.width < 4 || size.height < 4) {
                    EXPECT_EQ(result, source) << size.width << "x" << size.height;
                }
            }
        }
    }
    MP_UI_SetPanoramaMode(0);

    constexpr int width = 24, height = 20;
    const Image board = greyImage(width, height, [](int x, int y) { return (x + y) % 2 ? 65535 : 0; });
    for (const float type : {0.0f, 0.5f, 1.0f}) {
        auto params = shakeParams();
        params->p[kTypeRow][0] = type;
        runInPlace(MP_calcPixelKernelSharpen, *params, board, width, height);
        runInPlace(MP_calcPixelKernelRGBSharpen, *params, board, width, height);
    }
    auto damaged = shakeParams();
    for (int row = 0; row < 7; ++row)
        damaged->p[row][0] = row % 2 ? 1.0e9f : kNaN;
    damaged->previewscalingfactor = 1.0e9f;
    runInPlace(MP_calcPixelKernelSharpen, *damaged, gentleImage(width, height), width, height);
    runInPlace(MP_calcPixelKernelRGBSharpen, *damaged, gentleImage(width, height), width, height);

    // Aborted before it starts, a run leaves the picture as it was, in place or copied into
    // a separate destination, mixed or not.
    MP_UI_SetAbort(1);
    for (const char *name : {"MP_calcPixelKernelSharpen", "MP_calcPixelKernelRGBSharpen"})
        for (const float opacity : {100.0f, 70.0f}) {
            const Image source = gentleImage(width, height);
            Image image = source, destination(source.size(), 7);
            auto params = shakeParams();
            setLayer(*params, kLayerRow, 0.0f, opacity);
            EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0),
                      MP_ABORTED)
                << name;
            EXPECT_EQ(image, source) << name << " " << opacity;
            EXPECT_EQ(
                MP_CalcPixelByName(name, width, height, image.data(), destination.data(), 6, 6, params.get(), -1, 0, 0),
                MP_ABORTED)
                << name;
            EXPECT_EQ(destination, source) << name << " " << opacity;
        }
}

// With luminance weights that give a grey pixel's own value, each channel of the colour
// twin runs the grey operator's scales on that channel alone: channel c of the result is
// the grey operator's result on a grey picture of channel c. A channel that is 0
// everywhere stays 0, and a grey picture stays grey.
TEST_F(CameraShake, ColourTwinTreatsEachChannelAsAGreyPicture)
{
    constexpr int width = 40, height = 32;
    const auto texture = [](int x, int y, unsigned seed) {
        const int smooth = 12000 + 700 * x + 500 * y;
        return std::min(65535, smooth + int(((unsigned(x * 7919 + y * 104729) + seed) * 2654435761u) >> 20));
    };
    const Image red = greyImage(width, height, [&](int x, int y) { return texture(x, y, 0u); });
    const Image green = greyImage(width, height, [&](int x, int y) { return texture(x, y, 977u); });
    Image colour(red.size());
    for (size_t i = 0; i < colour.size(); i += 3) {
        colour[i] = red[i];
        colour[i + 1] = green[i];
        colour[i + 2] = 0;
    }
    auto params = shakeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    for (const float type : {0.0f, 1.0f}) {
        params->p[kTypeRow][0] = type;
        const Image twin = runInPlace(MP_calcPixelKernelRGBSharpen, *params, colour, width, height);
        const Image redAlone = runInPlace(MP_calcPixelKernelSharpen, *params, red, width, height);
        const Image greenAlone = runInPlace(MP_calcPixelKernelSharpen, *params, green, width, height);
        ASSERT_NE(redAlone, red);
        for (size_t i = 0; i < colour.size(); i += 3) {
            ASSERT_EQ(twin[i], redAlone[i]) << "type " << type << " at " << i / 3;
            ASSERT_EQ(twin[i + 1], greenAlone[i]) << "type " << type << " at " << i / 3;
            ASSERT_EQ(twin[i + 2], 0) << "type " << type << " at " << i / 3;
        }
        const Image grey = runInPlace(MP_calcPixelKernelRGBSharpen, *params, red, width, height);
        EXPECT_EQ(grey, redAlone) << "type " << type;
    }
}

TEST_F(CameraShake, ColourTwinLayerEffectGeometryAndBuffers)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = shakeParams();
    expectInPlaceMatchesSeparate("MP_calcPixelKernelRGBSharpen", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelKernelRGBSharpen", *params, source, width, height);
    setLayer(*params, kLayerRow);

    // The five scales of each channel report inside the channel's third of the window.
    Image image = source;
    g_shakeFractions.clear();
    MP_SetProgressReporter(recordShakeFraction);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelKernelRGBSharpen", width, height, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.2f, 0.6f),
              0);
    MP_SetProgressReporter(nullptr);
    ASSERT_EQ(g_shakeFractions.size(), 16u); // the start, then 3 x 5 scales
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_FLOAT_EQ(g_shakeFractions[size_t(5 * channel + 5)], 0.2f + 0.6f * float(channel + 1) / 3.0f) << channel;
    EXPECT_TRUE(std::is_sorted(g_shakeFractions.begin(), g_shakeFractions.end()));

    params->p[kRadiusRow][0] = 0.0f;
    params->p[kQualityRow][0] = 1.0f;
    expectGeometryGates(MP_calcPixelKernelRGBSharpen, *params, kGeometryRow, converted);
}

// Pinned outputs of both operators on a random picture of odd size, across the similarity
// types, noise weights, a large radius (kernel weights past 16 bits, summed row by row),
// luminance weights too large for 32-bit sums, shapes and a panorama (whose detail mask
// wraps its edge columns round), at one, three, four and eight
// threads and on both instruction sets: speed work on the kernel sums and the passes
// between the scales must not change one bit.
TEST_F(CameraShake, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 151, height = 113;
    const Image source = detail_test::randomPicture(width, height, 0xC0FFEEu);
    struct Case {
        bool perChannel;
        float radius, type, noise, quality;
        bool shapes;
        uint64_t hash;
        bool heavyLuminance = false;
        bool panorama = false;
    };
    const Case cases[] = {
        {false, 0.5f, 0.0f, 0.5f, 0.4975f, false, 0x537eefa215bf5a65ull},
        {false, 0.3f, 0.0f, 0.0f, 0.8f, false, 0x0d4abfd834e8cfa1ull},
        {false, 0.5f, 0.5f, 0.5f, 0.4975f, false, 0x53bbe049226c0db1ull},
        {false, 0.4f, 1.0f, 1.0f, 0.3f, false, 0x2051bd3153b8db7aull},
        {false, 1.0f, 0.0f, 0.5f, 1.0f, false, 0x50bc8e08f2096cd4ull},
        {false, 0.5f, 0.0f, 0.5f, 0.4975f, true, 0xc1bc24fcf16b80ddull},
        {true, 0.5f, 0.0f, 0.5f, 0.4975f, false, 0xfea5477c1a97cdc2ull},
        {true, 1.0f, 0.7f, 0.2f, 1.0f, false, 0xadc2bb7bdf4d2382ull},
        {true, 0.5f, 0.0f, 0.5f, 0.4975f, true, 0xb5ae5d5c658d1ddfull},
        // Luminance weights whose 14-bit sums need more than 32 bits.
        {false, 0.5f, 0.0f, 0.5f, 0.4975f, false, 0x334db327a47a340bull, true},
        {false, 0.5f, 0.0f, 0.5f, 0.4975f, false, 0x740e030d6ae3848full, false, true},
        {true, 0.5f, 0.0f, 0.5f, 0.4975f, false, 0x45e046f2fdc1c636ull, false, true},
    };
    // With and without the AVX-512 dot products and registers, where the processor has them.
    detail_test::forEachEngineSetting({1, 3, 4, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = shakeParams();
            if (c.heavyLuminance) {
                params->lumr = 1.1f;
                params->lumg = 0.8f;
                params->lumb = 0.3f;
            }
            params->p[kRadiusRow][0] = c.radius;
            params->p[kTypeRow][0] = c.type;
            params->p[6][0] = c.noise;
            params->p[kQualityRow][0] = c.quality;
            if (c.shapes)
                detail_test::setShapes(*params, kGeometryRow);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(c.perChannel ? MP_calcPixelKernelRGBSharpen : MP_calcPixelKernelSharpen,
                                            *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.perChannel ? "colour" : "grey") + " radius " +
                                                std::to_string(c.radius) + " type " + std::to_string(c.type) +
                                                (c.shapes ? " shapes" : "") + (c.heavyLuminance ? " heavy" : "") +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

// Small pictures where one block of pixels spans most of a row or all of it, or the kernel
// reaches past both sides at once, and a height below the block rows: the planes and passes between
// the scales must give the same bits there too.
TEST_F(CameraShake, SmallPicturesMatchTheRecordedHashes)
{
    struct Case {
        int width, height;
        bool perChannel;
        uint64_t hash;
    };
    const Case cases[] = {
        {40, 37, false, 0x00d3533bb05a421full},
        {40, 37, true, 0x7ad4e42582d46e21ull},
        {70, 19, false, 0xdb80e747d46ec35cull},
        {70, 19, true, 0x2e216e9d63594a45ull},
        {33, 90, false, 0x83ef77feb5bfdcdcull},
        {33, 90, true, 0xa4ac638efeff1217ull},
        // One block wide: the block holds both edge columns.
        {32, 45, false, 0xceb03101a055eac3ull},
        {32, 45, true, 0xc16340171e262774ull},
        // Taller than four bands a thread of a column of blocks' rows each.
        {48, 300, false, 0xbdd0ecb95207c2fcull},
        {48, 300, true, 0x816e72272b1d8fa5ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            const Image source = detail_test::randomPicture(c.width, c.height, 0xBEEFu + unsigned(c.width));
            auto params = shakeParams();
            params->p[kRadiusRow][0] = 1.0f;
            params->p[kQualityRow][0] = 0.8f;
            const Image result = runInPlace(c.perChannel ? MP_calcPixelKernelRGBSharpen : MP_calcPixelKernelSharpen,
                                            *params, source, c.width, c.height);
            ASSERT_NE(result, source) << c.width << "x" << c.height;
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.perChannel ? "colour " : "grey ") + std::to_string(c.width) +
                                                "x" + std::to_string(c.height) + setting);
        }
    });
}

} // namespace camera_shake_test
