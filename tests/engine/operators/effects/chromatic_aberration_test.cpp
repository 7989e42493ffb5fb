#include "operators/effects/chromatic_aberration.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace chromatic_aberration_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kPowerRow = 1, kLayerRow = 2, kGeometryRow = 3;
constexpr const char *kName = "MP_calcPixelChromaticAberration";

class ChromaticAberration : public ToneOperatorTest
{
protected:
    // Reach `reach` at full size (the slider's value reach / 30), the kernel rows of that
    // reach, grey pixels with their value as luminance.
    static std::unique_ptr<MP_Params> aberrationParams(int reach, float sharpness)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kRadiusRow][0] = float(reach) / 30.0f;
        params->p[kPowerRow][0] = sharpness;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(reach, 1), params.get());
        return params;
    }

    // Reach 1 over the full 3 x 3 square.
    static std::unique_ptr<MP_Params> squareParams(float sharpness)
    {
        auto params = aberrationParams(1, sharpness);
        params->lx[MP_MAX_KERNEL_HEIGHT - 1] = params->lx[MP_MAX_KERNEL_HEIGHT] = params->lx[MP_MAX_KERNEL_HEIGHT + 1] =
            1;
        params->lx_max = 1;
        return params;
    }

    // A 3 x 3 picture: a coloured centre of luminance 30000 in grey 30000.
    static Image fringeSpot()
    {
        std::vector<Pixel> pixels(9, Pixel{30000, 30000, 30000});
        pixels[4] = {40000, 30000, 20000};
        return imageOf(pixels);
    }
};

// The centre of the spot: its own weight 20 (D = 0) against eight grey neighbours of
// weight e^-1 x 20 and D = 20000, so S / W = 20000 x 8/e / (1 + 8/e) and
// s = (S / W x 0.3333 / 65535 - 0.02) x 20 "Schärfe"; its colour moves by s towards 30000.
// Directly (also at a wrapped edge) and at half opacity.
TEST_F(ChromaticAberration, WorkedCentres)
{
    struct Case {
        float sharpness;
        double red, blue; // green stays 30000
    };
    const Case cases[] = {
        {0.1f, 38881.6, 21118.4},
        {0.5f, 34408.0, 25592.0},
        {1.0f, 30000.0, 30000.0}, // s reaches 1: the plane luminance in every channel
        {0.0f, 40000.0, 20000.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sharpness);
        auto params = squareParams(c.sharpness);
        const Pixel direct = pixelAt(runInPlace(MP_calcPixelChromaticAberration, *params, fringeSpot(), 3, 3), 4);
        expectNear(direct, {c.red, 30000.0, c.blue}, 2.0, "direct");
        // The same spot at the left edge with the columns wrapped: the edge's walk gives
        // what the inner columns' side-by-side sums gave.
        std::vector<Pixel> edge(9, Pixel{30000, 30000, 30000});
        edge[3] = {40000, 30000, 20000};
        MP_UI_SetPanoramaMode(1);
        const Pixel wrapped = pixelAt(runInPlace(MP_calcPixelChromaticAberration, *params, imageOf(edge), 3, 3), 3);
        MP_UI_SetPanoramaMode(0);
        EXPECT_EQ(wrapped, direct);
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(MP_calcPixelChromaticAberration, *params, fringeSpot(), 3, 3), 4);
        expectNear(half, {0.5 * 40000 + 0.5 * c.red, 30000.0, 0.5 * 20000 + 0.5 * c.blue}, 2.0, "half opacity");
    }
}

// No "Schärfe" gives back every value exactly; so does an evenly coloured picture, and a
// grey picture keeps its greys whatever the power.
TEST_F(ChromaticAberration, PicturesWithoutFringesStay)
{
    constexpr int width = 12, height = 10;
    const Image picture = gentleImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelChromaticAberration, *aberrationParams(3, 0.0f), picture, width, height), picture);
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{12345, 40000, 777}));
    EXPECT_EQ(runInPlace(MP_calcPixelChromaticAberration, *aberrationParams(3, 1.0f), flat, width, height), flat);
    Image grey(size_t(width) * height * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint16_t(20000 + 3000 * ((i / 3) % 5));
    EXPECT_EQ(runInPlace(MP_calcPixelChromaticAberration, *aberrationParams(3, 1.0f), grey, width, height), grey);
}

TEST_F(ChromaticAberration, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    auto params = aberrationParams(3, 0.8f);
    expectDirectMatchesMixed(kName, *params, kLayerRow, 1, source, width, height);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    expectGeometryGates(MP_calcPixelChromaticAberration, *params, kGeometryRow, converted);

    // The inner columns' eight-lane sums give the scalar sums' bits, on both paths.
    const mp_simd::Level saved = mp_simd::level();
    for (const float opacity : {100.0f, 70.0f}) {
        setLayer(*params, kLayerRow, 0.0f, opacity);
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image plain = runInPlace(MP_calcPixelChromaticAberration, *params, source, width, height);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        const Image wide = runInPlace(MP_calcPixelChromaticAberration, *params, source, width, height);
        EXPECT_EQ(wide, plain) << "opacity " << opacity;
    }
    mp_simd::setLevel(saved);
}

// A cyan first column beside two red ones at the right: in panorama mode the last column
// sees the cyan and loses colour, otherwise it sees only reds; rows never wrap, so a coloured top row leaves the bottom
// row alone.
TEST_F(ChromaticAberration, PanoramaWrapsColumnsButNotRows)
{
    constexpr int width = 8, height = 6;
    const Pixel grey{30000, 30000, 30000}, red{40000, 30000, 20000}, cyan{20000, 30000, 40000};
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? cyan : (x >= width - 2 ? red : (y == 0 ? cyan : grey)));
    const Image source = imageOf(pixels);
    auto params = squareParams(0.5f);
    const Image plain = runInPlace(MP_calcPixelChromaticAberration, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelChromaticAberration, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    const size_t lastOfRow3 = 3 * width + width - 1;
    EXPECT_EQ(pixelAt(plain, lastOfRow3), red) << "only reds around it";
    EXPECT_LT(pixelAt(wrapped, lastOfRow3)[0], red[0]);
    for (int x = 2; x < width - 3; ++x)
        EXPECT_EQ(pixelAt(wrapped, size_t(height - 1) * width + x), grey) << "column " << x;
}

// Extreme reaches and values a preset may hold on tiny and thin pictures: nothing reads
// outside, a single pixel keeps its colour; an aborted run reports it and leaves the
// destination alone.
TEST_F(ChromaticAberration, ExtremeSettingsAndAbort)
{
    struct Size {
        int width, height;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Setting {
        float radius, sharpness;
    };
    for (const Setting setting :
         {Setting{0.0f, 1.0f}, Setting{1.0f, 1.0f}, Setting{1000.0f, 5.0f}, Setting{nan, nan}, Setting{-3.0f, -2.0f}})
        for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
            for (int panorama : {0, 1}) {
                auto params = aberrationParams(1, 0.5f);
                params->p[kRadiusRow][0] = setting.radius;
                params->p[kPowerRow][0] = setting.sharpness;
                MP_CalcKernelLx(std::clamp(int(std::isnan(setting.radius) ? 1.0f : setting.radius * 30.0f), 1, 500),
                                params.get());
                MP_UI_SetPanoramaMode(panorama);
                const Image source = gentleImage(size.width, size.height);
                const Image result =
                    runInPlace(MP_calcPixelChromaticAberration, *params, source, size.width, size.height);
                MP_UI_SetPanoramaMode(0);
                if (size.width * size.height == 1) {
                    EXPECT_EQ(result, source);
                }
                if (!(setting.sharpness > 0.0f)) {
                    EXPECT_EQ(result, source) << "no power";
                }
            }

    const Image source = gentleImage(8, 6);
    Image input = source, destination(source.size(), 7);
    auto aborted = aberrationParams(2, 1.0f);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName(kName, 8, 6, input.data(), destination.data(), 6, 6, aborted.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace chromatic_aberration_test
