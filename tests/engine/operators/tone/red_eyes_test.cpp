/*
 * Checks the red-eye operator against worked red values, once on its fast path and once on its
 * mixing path, with green and blue expected to stay put. A second test limits the correction with
 * a geometry disc, then compares in-place runs with separate-buffer runs. Parameter row 0 holds
 * the correction, row 1 the layer effect and row 2 the geometry.
 */
#include "operators/tone/red_eyes.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

namespace red_eyes_test {

using namespace tone_test;

class RedEyes : public ToneOperatorTest
{
protected:
    // Runs once after the last test of the suite, not after each one.
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

Image redEyes(float correction, const std::vector<Pixel> &pixels, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = correction;
    setLayer(*params, 1, mode);
    Image image = imageOf(pixels);
    // The pixels form a single row that is both source and destination. EXPECT is needed because
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(MP_calcPixelRedEyes(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(RedEyes, PullsStrongRedTowardGreenAndBlue)
{
    struct Case {
        float correction; // threshold (1 - p) x 5
        Pixel in;
        double red;
    };
    // The expected values follow t = 0.75 x (ratio - threshold), held to 0..1, where ratio is red
    // over the mean of green and blue; red then moves by t towards that mean. For 30000 over 10000
    // at threshold 2.5, t = 0.375 and red = 30000 - 0.375 x 20000 = 22500.
    const Case cases[] = {
        {0.5f, {60000, 0, 0}, 0},             // no green or blue: fully corrected
        {0.5f, {0, 0, 0}, 0},                 // black stays
        {0.5f, {30000, 10000, 10000}, 22500}, // ratio 3 over 2.5: t = 0.375
        {0.5f, {20000, 10000, 10000}, 20000}, // ratio 2: below the threshold
        {0.5f, {40000, 10000, 10000}, 10000}, // ratio 4: t capped at 1
        {1.0f, {11000, 10000, 10000}, 10175}, // threshold 0: t = 0.825
        {1.0f, {20000, 10000, 20000}, 15000}, // ratio 4/3: t reaches 1
        {0.0f, {50000, 10000, 10000}, 50000}, // ratio 5 is not above 5
        {0.0f, {60000, 10000, 10000}, 22500}, // ratio 6: t = 0.75
    };
    for (const Case &c : cases) {
        const Pixel fast = pixelAt(redEyes(c.correction, {c.in}), 0);
        EXPECT_NEAR(fast[0], c.red, 1.0) << "correction " << c.correction << ", red " << c.in[0];
        EXPECT_EQ(fast[1], c.in[1]);
        EXPECT_EQ(fast[2], c.in[2]);
        // Mode 48 forces the mixing path, where even untouched channels go through the conversion,
        // hence converted() below.
        const Pixel mixed = pixelAt(redEyes(c.correction, {c.in}, 48.0f), 0);
        EXPECT_NEAR(mixed[0], c.red, 1.0) << "mixing path, correction " << c.correction << ", red " << c.in[0];
        EXPECT_EQ(mixed[1], converted(c.in[1]));
        EXPECT_EQ(mixed[2], converted(c.in[2]));
    }
}

TEST_F(RedEyes, GeometryLimitsTheCorrectionAndInPlaceAgrees)
{
    constexpr int size = 9;
    Image image;
    // Ratio 10 against threshold 2.5 caps t at 1, so g alone decides the red at the centre.
    for (int i = 0; i < size * size; ++i)
        image.insert(image.end(), {50000, 5000, 5000});
    auto params = makeParams();
    params->p[0][0] = 0.5f;
    setLayer(*params, 1);
    const float disc[8] = {1.0f, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(disc, disc + 8, params->p[2]);
    auto run = std::make_unique<MP_Params>(*params);
    EXPECT_EQ(MP_calcPixelRedEyes(size, size, image.data(), image.data(), 6, 6, run.get()), 0);
    EXPECT_EQ(pixelAt(image, 0), (Pixel{converted(50000), converted(5000), converted(5000)}));
    // The soft disc's centre is corrected by its geometry opacity g (red fully to 5000).
    const float g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 2, run.get());
    // Near g = 0 the centre would keep its 50000 and the next check would prove little.
    ASSERT_GT(g, 0.5f);
    EXPECT_NEAR(pixelAt(image, size * size / 2)[0], ((1.0f - g) * 50000 * kUnit + g * 5000 * kUnit) * 65535.0f, 1.0);

    for (float opacity : {100.0f, 50.0f}) {
        setLayer(*params, 1, 0.0f, opacity);
        params->p[0][0] = 0.9f;
        // Zeroing the row removes the disc, so these runs cover the whole image.
        std::fill(params->p[2], params->p[2] + 8, 0.0f);
        expectInPlaceMatchesSeparate("MP_calcPixelRedEyes", *params);
    }
}

} // namespace red_eyes_test
