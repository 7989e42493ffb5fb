#include "operators/tone/manual_white_balance.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

namespace manual_white_balance_test {

using namespace tone_test;

class ManualWhiteBalance : public ToneOperatorTest
{
protected:
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

// Rows: 0 picked colour, 1 layer effect, 2 geometry.
std::unique_ptr<MP_Params> pickParams(float r, float g, float b, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][2] = r;
    params->p[0][3] = g;
    params->p[0][4] = b;
    setLayer(*params, 1, mode, opacity);
    return params;
}

TEST_F(ManualWhiteBalance, GainsGrowWithTheDistanceBelowThePickedMean)
{
    const std::vector<Pixel> pixels{{65535, 32768, 32768}, {10000, 50000, 65535}, {0, 65535, 1}};
    const Image source = imageOf(pixels);
    // White, black and every grey give gains of 1: the image comes back as it was.
    for (float grey : {1.0f, 0.0f, 0.37f}) {
        const Image out = runInPlace(MP_calcPixelWhitebalance, *pickParams(grey, grey, grey), source, 3, 1);
        for (size_t i = 0; i < pixels.size(); ++i)
            expectNear(pixelAt(out, i), {double(pixels[i][0]), double(pixels[i][1]), double(pixels[i][2])}, 1.0,
                       "grey pick");
    }
    // (1, 0.5, 0.5): m = 5/3, gains 4/9 for red and 49/36 for green and blue, capped at 1.
    const double kR = 4.0 / 9.0, kGB = 49.0 / 36.0;
    const Image out = runInPlace(MP_calcPixelWhitebalance, *pickParams(1.0f, 0.5f, 0.5f), source, 3, 1);
    expectNear(pixelAt(out, 0), {65535 * kR, 32768 * kGB, 32768 * kGB}, 1.0, "the picked colour");
    expectNear(pixelAt(out, 1), {10000 * kR, 65535, 65535}, 1.0, "green and blue capped");
    expectNear(pixelAt(out, 2), {0, 65535, kGB}, 1.0, "extremes");
}

// The final mix of this family's operators, once through each of its paths: opacity,
// layer mode and a geometry set, all on the operator's own result.
TEST_F(ManualWhiteBalance, FinalMixByOpacityModeAndGeometry)
{
    const Pixel source{30000, 30000, 30000};
    // Picked (0, 0.5, 1): m = 1.5, gains 2.25, 1 and 0.25: the grey becomes (65535, 30000, 7500).
    const std::array<double, 3> balanced{65535, 30000, 7500};
    // g: the geometry opacity of the middle pixel, read after the run.
    auto run = [&](float mode, float opacity, bool disc, int size, float *g = nullptr) {
        auto params = pickParams(0.0f, 0.5f, 1.0f, mode, opacity);
        if (disc) {
            const float set[8] = {1.0f, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
            std::copy(set, set + 8, params->p[2]);
        }
        Image image = imageOf(std::vector<Pixel>(size_t(size) * size_t(size), source));
        EXPECT_EQ(MP_calcPixelWhitebalance(size, size, image.data(), image.data(), 6, 6, params.get()), 0);
        if (g)
            *g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 2, params.get());
        return image;
    };
    expectNear(pixelAt(run(0, 100, false, 1), 0), balanced, 1.0, "no mix");
    // The opacity mixes before the clamp: red 0.75 x 30000 + 0.25 x 67500.
    expectNear(pixelAt(run(0, 25, false, 1), 0), {39375, 30000, 24375}, 1.0, "opacity 25 %");
    // Mode 3 multiplies source and result, before the clamp: red 30000 / 65535 x 67500.
    expectNear(pixelAt(run(3, 100, false, 1), 0), {30000 * 67500.0 / 65535, 30000 * 30000.0 / 65535,
                                                   30000 * 7500.0 / 65535},
               1.0, "multiply");

    constexpr int size = 9;
    float g = 0.0f;
    const Image limited = run(0, 100, true, size, &g);
    ASSERT_GT(g, 0.5f);
    ASSERT_LT(g, 1.0f);
    EXPECT_EQ(pixelAt(limited, 0), source) << "outside the disc";
    expectNear(pixelAt(limited, size * size / 2), {(1 - g) * 30000 + g * 65535, 30000, (1 - g) * 30000 + g * 7500},
               1.0, "disc centre");
}

TEST_F(ManualWhiteBalance, WorksInPlaceAndAlikeOnBothPaths)
{
    auto params = pickParams(0.8f, 0.6f, 0.3f);
    expectDirectMatchesMixed("MP_calcPixelWhitebalance", *params, 1, 1);
    setLayer(*params, 1, 9.0f, 80.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelWhitebalance", *params);
}

} // namespace manual_white_balance_test
