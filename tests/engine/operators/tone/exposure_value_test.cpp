#include "operators/tone/exposure_value.h"

#include "tone_fixtures.h"

#include <algorithm>
#include <cmath>

namespace exposure_value_test {

using namespace tone_test;

class ExposureValue : public ToneOperatorTest
{
};

Image run(float exposure, float adjust, const std::vector<Pixel> &pixels, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = exposure;
    params->p[1][0] = adjust;
    setLayer(*params, 2, mode, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelExposureValue(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// The tone curve (gain, then power) for the combined value v in -1..1, in double precision.
double curve(double x, double v)
{
    const double a = std::fabs(v);
    const double gain = v < 0 ? 1 / (a * 3.75 + 1) : a * 5.5 + 1;
    const double sign = v > 0 ? 1 : (v < 0 ? -1 : 0);
    return std::pow(x * gain, 1 / (sign * 0.5 * a * a + 1));
}

TEST_F(ExposureValue, NeutralSlidersGiveTheSourceBack)
{
    const Image out = run(0.5f, 0.5f, {{0, 257, 1000}, {30000, 65534, 65535}});
    EXPECT_EQ(out, imageOf({{0, 256, 1000}, {30000, 65534, 65535}}));
}

TEST_F(ExposureValue, BrighteningFollowsTheCurveAndClips)
{
    struct Case {
        float exposure, adjust;
        double v;
        const char *what;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 1.0 / 1.1, "exposure at its top"},
        {0.5f, 1.0f, 0.1 / 1.1, "adjustment at its top"},
        {0.75f, 0.25f, 0.45 / 1.1, "both moved"},
    };
    const std::vector<Pixel> pixels{{0, 1000, 10000}, {30000, 50000, 65535}};
    for (const Case &c : cases) {
        const Image out = run(c.exposure, c.adjust, pixels);
        for (size_t i = 0; i < out.size(); ++i) {
            const double expected = std::min(1.0, curve(imageOf(pixels)[i] / 65535.0, c.v)) * 65535;
            EXPECT_NEAR(out[i], expected, 1.0) << c.what << ", value " << i;
        }
    }
    // Values above 1 reach the destination as full scale.
    EXPECT_EQ(run(1.0f, 0.5f, {{65535, 50000, 40000}})[0], 65535);
}

TEST_F(ExposureValue, DarkeningStretchesTowardTheImageRange)
{
    // v = -1: gain 1/4.75, exponent 2, stretch weight 0.1 between the darkest pixel mean
    // (black, 0) and the brightest (white, 1/4.75^2).
    const Image out = run(0.0f, 0.0f, {{0, 0, 0}, {65535, 65535, 65535}, {32768, 16384, 0}});
    const double hi = curve(1.0, -1);
    auto stretched = [hi](double x) { return (x * 0.1 / hi + x * 0.9) * 65535; };
    EXPECT_EQ(pixelAt(out, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 1), (Pixel{9167, 9167, 9167})); // 0.1 + 0.9 / 22.5625
    expectNear(pixelAt(out, 2), {stretched(curve(32768 / 65535.0, -1)), stretched(curve(16384 / 65535.0, -1)), 0.0},
               1.0, "darkened colour");
}

TEST_F(ExposureValue, DarkeningFindsTheImageRangeWhereverItsEndsLie)
{
    // The row is read in groups of pixels with a rest at its end: the darkest and the
    // brightest pixel set the stretch from any place in it, so a grey pixel comes out the
    // same wherever they are, and differently without them.
    constexpr size_t kWidth = 37;
    const Pixel grey{20000, 21000, 19000}, dark{900, 1200, 700}, bright{61000, 60000, 62000};
    const auto greyAfter = [&](size_t darkAt, size_t brightAt) {
        std::vector<Pixel> pixels(kWidth, grey);
        pixels[darkAt] = dark;
        pixels[brightAt] = bright;
        const size_t probe = darkAt != 1 && brightAt != 1 ? 1 : (darkAt != 2 && brightAt != 2 ? 2 : 3);
        return pixelAt(run(0.1f, 0.3f, pixels), probe);
    };
    const Pixel expected = greyAfter(0, kWidth - 1);
    EXPECT_NE(expected, pixelAt(run(0.1f, 0.3f, std::vector<Pixel>(kWidth, grey)), 1));
    for (size_t at = 0; at < kWidth; ++at)
        EXPECT_EQ(greyAfter(at, (at + 17) % kWidth), expected) << "darkest at " << at;
}

TEST_F(ExposureValue, DarkeningFindsTheRangeOfAWideSmoothImage)
{
    // Long rows of a gentle gradient with a little noise, where whole stretches of a row
    // lie well inside the range found so far: the darkest and the brightest pixel still
    // set the stretch from any row and column, the same as in an image of the two and a
    // grey pixel alone.
    constexpr int kWidth = 1031, kHeight = 23;
    const Pixel grey{20000, 21000, 19000}, dark{2100, 2500, 1900}, bright{58000, 57000, 59000};
    Image smooth(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 12345u;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int level = 8000 + (x * 37 + y * 401) % 40000 + int((noise >> 16) % 600);
            for (int c = 0; c < 3; ++c)
                smooth[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] = uint16_t(level + c * 700);
        }
    const auto runImage = [](Image image, int width, int height) {
        auto params = makeParams();
        params->p[0][0] = 0.1f;
        params->p[1][0] = 0.3f;
        setLayer(*params, 2);
        EXPECT_EQ(MP_calcPixelExposureValue(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
        return image;
    };
    const Image alone = runImage(imageOf({grey, dark, bright}), 3, 1);
    const struct {
        int darkX, darkY, brightX, brightY;
    } places[] = {{0, 0, kWidth - 1, kHeight - 1}, {kWidth - 1, kHeight - 1, 0, 0}, {517, 11, 518, 11},
                  {127, 3, 128, 3},                {1000, 22, 31, 0},                {640, 7, 640, 8}};
    for (const auto &at : places) {
        Image image = smooth;
        const auto put = [&](int x, int y, const Pixel &p) {
            std::copy(p.begin(), p.end(), image.begin() + std::ptrdiff_t((size_t(y) * kWidth + size_t(x)) * 3));
        };
        put(at.darkX, at.darkY, dark);
        put(at.brightX, at.brightY, bright);
        put(300, 5, grey);
        const Image out = runImage(image, kWidth, kHeight);
        const size_t probe = (size_t(5) * kWidth + 300) * 3;
        EXPECT_EQ((Pixel{out[probe], out[probe + 1], out[probe + 2]}), pixelAt(alone, 0))
            << "darkest at " << at.darkX << "," << at.darkY << ", brightest at " << at.brightX << "," << at.brightY;
    }
}

TEST_F(ExposureValue, FlatDarkenedImageStaysFinite)
{
    // Every pixel has the same mean: lo = hi, so the range becomes lo .. lo + 0.001 and the
    // stretch term of each pixel is 0.
    const Image out = run(0.0f, 0.0f, {{32768, 32768, 32768}, {32768, 32768, 32768}});
    const double x = curve(32768 / 65535.0, -1);
    expectNear(pixelAt(out, 0), {x * 0.9 * 65535, x * 0.9 * 65535, x * 0.9 * 65535}, 1.0, "flat");
    EXPECT_EQ(pixelAt(out, 0), pixelAt(out, 1));
}

TEST_F(ExposureValue, MixingPathMatchesTheFastPath)
{
    const std::vector<Pixel> pixels{{0, 0, 0}, {65535, 65535, 65535}, {12000, 40000, 3000}, {5000, 5000, 60000}};
    for (float exposure : {0.1f, 0.5f, 0.9f}) {
        const Image fast = run(exposure, 0.3f, pixels);
        const Image mixed = run(exposure, 0.3f, pixels, 48.0f);
        for (size_t i = 0; i < fast.size(); ++i)
            EXPECT_NEAR(fast[i], mixed[i], 1.0) << "exposure " << exposure << ", value " << i;
    }
}

TEST_F(ExposureValue, EmptyImageIsNotAFailure)
{
    auto params = makeParams();
    setLayer(*params, 2);
    uint16_t pixel[3] = {1, 2, 3};
    EXPECT_EQ(MP_calcPixelExposureValue(0, 0, pixel, pixel, 6, 6, params.get()), 0);
    EXPECT_EQ(pixel[0], 1);
}

TEST_F(ExposureValue, WorksInPlaceOnEveryPath)
{
    for (float exposure : {0.2f, 0.8f}) {
        for (float opacity : {100.0f, 70.0f}) {
            auto params = makeParams();
            params->p[0][0] = exposure;
            params->p[1][0] = 0.5f;
            setLayer(*params, 2, 0.0f, opacity);
            expectInPlaceMatchesSeparate("MP_calcPixelExposureValue", *params);
        }
    }
}

} // namespace exposure_value_test
