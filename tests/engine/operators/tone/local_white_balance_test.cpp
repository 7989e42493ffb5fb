#include "operators/tone/local_white_balance.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "operators/operator_frame.h"
#include "tone_fixtures.h"

#include <cstdlib>

namespace local_white_balance_test {

using namespace tone_test;

class LocalWhiteBalance : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }
};

// A record for reach `reach` sampled at step 1 (or `loopstep` + reach / 100), disc-shaped.
std::unique_ptr<MP_Params> settings(int reach, float strength, int loopstep = 1, float opacity = 100.0f)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->cpu_loopstep_mulitplier = 100.0f;
    params->loopstep = loopstep;
    params->kernel_exponent = 1.0f;
    params->p[0][0] = (float(reach) + 0.5f) / 500.0f;
    params->p[1][0] = strength;
    setLayer(*params, 2, 0.0f, opacity);
    MP_CalcKernelLx(reach, params.get());
    return params;
}

Image run(MP_Params &params, Image image, int width)
{
    const int height = int(image.size() / 3 / size_t(width));
    EXPECT_EQ(MP_calcPixelLocalWhitebalance(width, height, image.data(), image.data(), 6, 6, &params), 0);
    return image;
}

Image uniform(int width, int height, Pixel colour)
{
    return imageOf(std::vector<Pixel>(size_t(width) * size_t(height), colour));
}

TEST_F(LocalWhiteBalance, PushesChannelsAwayFromTheLocalLight)
{
    // Strength 1 gives s = 0.45. Grey light: every factor is (1.99999 - 1)^2 x s + 1 - s.
    // Red light (1, 0.25, 0.25) from (40000, 20000, 20000): v = 1.5, red is multiplied by
    // 0.5^2 x s + 1 - s = 0.6625, green and blue by 1.25^2 x s + 1 - s = 1.253125.
    struct Case {
        Pixel colour;
        float strength;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {{30000, 30000, 30000}, 1.0f, {29999.7, 29999.7, 29999.7}},
        {{40000, 20000, 20000}, 1.0f, {26500, 25062.5, 25062.5}},
        {{40000, 20000, 20000}, 0.5f, {33250, 22531.25, 22531.25}},
    };
    for (const Case &c : cases) {
        auto params = settings(3, c.strength);
        const Image out = run(*params, uniform(9, 7, c.colour), 9);
        for (size_t i = 0; i < 9 * 7; i += 10)
            expectNear(pixelAt(out, i), c.expected, 3.0, "uniform image");
    }
    // Strength 0 passes the source through the conversion.
    auto params = settings(4, 0.0f);
    const Image source = patternImage(13, 11);
    const Image out = run(*params, source, 13);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], converted(source[i])) << "value " << i;
}

TEST_F(LocalWhiteBalance, LuminanceEdgesKeepTheirColourApart)
{
    // Grey on the left, a brighter red on the right: the grey pixel next to the edge sees
    // red columns but weighs them by about 2 against 1000 and stays grey within 2.5 %
    // (equal weights would pull green and red apart by a third).
    constexpr int width = 21, height = 5;
    Image image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.insert(image.end(), x < 10 ? std::initializer_list<uint16_t>{10000, 10000, 10000}
                                             : std::initializer_list<uint16_t>{65535, 30000, 30000});
    auto params = settings(5, 1.0f);
    const Pixel edge = pixelAt(run(*params, image, width), 2 * width + 9);
    EXPECT_LT(std::abs(int(edge[0]) - int(edge[1])), 250) << edge[0] << " " << edge[1];
    EXPECT_EQ(edge[1], edge[2]);

    // Equal luminance differences above and below the centre weigh the same; 0.1 weighs
    // about 9.9 against 1000 for no difference.
    // The range weights run over tone tables D and E as one table, centred at D's end.
    const float *range = &MP_CalcToneTables()[0][0] + 4 * MP_TONE_TABLE_SIZE;
    EXPECT_FLOAT_EQ(range[0], 1000.0f);
    EXPECT_NEAR(range[6554], 9.9, 0.01);
    for (int d : {1, 257, 6554, 65535})
        EXPECT_EQ(range[d], range[-d]) << d;
}

TEST_F(LocalWhiteBalance, PanoramaWrapsTheColumns)
{
    // Red columns at the right edge with the grey's luminance; the left pixel sees them
    // only when the image wraps around.
    constexpr int width = 16, height = 3;
    Image image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.insert(image.end(), x >= 13 ? std::initializer_list<uint16_t>{40000, 20000, 20000}
                                              : std::initializer_list<uint16_t>{26000, 26000, 26000});
    auto flat = settings(3, 1.0f);
    const Pixel plain = pixelAt(run(*flat, image, width), width);
    EXPECT_NEAR(plain[0], plain[1], 1.0);

    MP_UI_SetPanoramaMode(1);
    auto wrapped = settings(3, 1.0f);
    const Pixel pano = pixelAt(run(*wrapped, image, width), width);
    EXPECT_LT(pano[0] + 500, pano[1]);
}

TEST_F(LocalWhiteBalance, NeighbourhoodWithoutSamplesKeepsThePixel)
{
    // Step 2 on a one-pixel-wide image: the odd half-widths give every row columns -1 and
    // 1 but never 0, so no sample lands in the image.
    auto params = settings(4, 1.0f, 2);
    const Image source = imageOf({{40000, 20000, 20000}, {1000, 50000, 3000}, {7, 8, 9}, {65535, 0, 65535}});
    const Image out = run(*params, source, 1);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], converted(source[i])) << "value " << i;
}

TEST_F(LocalWhiteBalance, WorksInPlaceOnBothPaths)
{
    for (float opacity : {100.0f, 60.0f}) {
        auto params = settings(6, 0.8f, 1, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelLocalWhitebalance", *params);
    }
}

} // namespace local_white_balance_test
