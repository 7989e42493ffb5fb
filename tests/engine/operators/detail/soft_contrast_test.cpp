#include "operators/detail/soft_contrast.h"

#include "core/engine_state.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

namespace soft_contrast_test {

using namespace tone_test;

constexpr int kSmoothingRow = 0, kStrengthRow = 1, kMaskRow = 2, kLayerRow = 3;

class SoftContrast : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> softParams(float strength, float mask, float smoothing = 0.75f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kSmoothingRow][0] = smoothing;
        params->p[kStrengthRow][0] = strength;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }
};

// One-pixel images are never blurred (the box radius max(w, h) x 0.75 x 0.25 x 0.5 is 0),
// so P is the pixel's own 15-bit luminance, inverted for s < 0. With s = 8 p - 4,
// A = (1 - |s|) + |s| O / (L + 0.001) for the soft-light O of L over P, and mask M:
// direct min(65535, ((1 - M) + M A) v); mixing at 50 % opacity the mean of the source and
// (1 - M) c + M min(1, A c).
TEST_F(SoftContrast, WorkedPixelsOfBothPaths)
{
    struct Case {
        Pixel source;
        float strength, mask;
        std::array<double, 3> direct, halfOpacity;
    };
    const Case cases[] = {
        {{16384, 16384, 16384}, 0.5f, 1.0f, {16384, 16384, 16384}, {16384, 16384, 16384}}, // s = 0: unchanged
        {{16384, 16384, 16384}, 0.5625f, 1.0f, {12271.8, 12271.8, 12271.8}, {14327.9, 14327.9, 14327.9}},
        {{16384, 16384, 16384}, 0.25f, 1.0f, {32571.7, 32571.7, 32571.7}, {24477.8, 24477.8, 24477.8}},
        {{16384, 16384, 16384}, 0.25f, 0.5f, {24477.8, 24477.8, 24477.8}, {20430.9, 20430.9, 20430.9}},
        {{50000, 40000, 30000}, 0.75f, 1.0f, {63904.9, 51123.9, 38342.9}, {56952.4, 45562.0, 34171.5}},
        {{60000, 60000, 60000}, 0.25f, 1.0f, {50678.7, 50678.7, 50678.7}, {55339.4, 55339.4, 55339.4}},
        // A c above 1: the direct path caps only the result, the mixing path A c itself.
        {{60000, 60000, 60000}, 0.75f, 1.0f, {65535, 65535, 65535}, {62767.5, 62767.5, 62767.5}},
        {{60000, 60000, 60000}, 0.75f, 0.5f, {64529.7, 64529.7, 64529.7}, {61383.75, 61383.75, 61383.75}},
    };
    for (const Case &c : cases) {
        auto params = softParams(c.strength, c.mask);
        const Image source = imageOf({c.source});
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftContrast, *params, source, 1, 1), 0), c.direct, 1.0, "direct");
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftContrast, *params, source, 1, 1), 0), c.halfOpacity, 1.0,
                   "half opacity");
    }
}

// A dark band beside a bright one: without smoothing each pixel sees only itself, so all
// pixels of a band come out alike; with it, pixels near the border see the other band.
// In panorama mode the blur wraps, so the right edge sees the bright left edge.
TEST_F(SoftContrast, TheBlurredSurroundingShapesTheGain)
{
    constexpr int width = 64, height = 8;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < width / 2 ? Pixel{50000, 50000, 50000} : Pixel{8000, 8000, 8000});
    const Image source = imageOf(pixels);
    const auto at = [&](const Image &image, int x) { return pixelAt(image, size_t(3 * width + x)); };

    const Image unblurred = runInPlace(MP_calcPixelSoftContrast, *softParams(0.25f, 1.0f, 0.0f), source, width, height);
    EXPECT_EQ(at(unblurred, width / 2 - 1), at(unblurred, 0));
    EXPECT_EQ(at(unblurred, width / 2), at(unblurred, width - 1));

    auto params = softParams(0.25f, 1.0f, 0.5f);
    const Image blurred = runInPlace(MP_calcPixelSoftContrast, *params, source, width, height);
    EXPECT_NE(at(blurred, width / 2 - 1), at(blurred, 8));
    EXPECT_NE(at(blurred, width / 2), at(blurred, width - 9));
    EXPECT_EQ(at(blurred, width - 1), at(blurred, width - 9)) << "the edge repeats outside panorama mode";

    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelSoftContrast, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    EXPECT_NE(at(wrapped, width - 1), at(blurred, width - 1));
}

// Soft detail on one-pixel images, likewise unblurred: P is the pixel's own 15-bit
// luminance, D = (1 - s) + s sqrt(L / (P + 0.001)) with s = 2 p - 1; direct
// clamp(((1 - M) + M D) v), at 50 % opacity the mean of the source and
// (1 - M) c + M clamp(D c).
TEST_F(SoftContrast, SoftDetailWorkedPixelsOfBothPaths)
{
    struct Case {
        Pixel source;
        float details, mask;
        std::array<double, 3> direct, halfOpacity;
    };
    const Case cases[] = {
        {{16384, 16384, 16384}, 0.5f, 1.0f, {16384, 16384, 16384}, {16384, 16384, 16384}}, // s = 0: unchanged
        {{16384, 16384, 16384}, 1.0f, 1.0f, {16351.2, 16351.2, 16351.2}, {16367.6, 16367.6, 16367.6}},
        {{16384, 16384, 16384}, 0.0f, 1.0f, {16416.8, 16416.8, 16416.8}, {16400.4, 16400.4, 16400.4}},
        {{16384, 16384, 16384}, 1.0f, 0.5f, {16367.6, 16367.6, 16367.6}, {16375.8, 16375.8, 16375.8}},
        {{50000, 40000, 30000}, 1.0f, 1.0f, {49958.7, 39967.0, 29975.2}, {49979.4, 39983.5, 29987.6}},
        // Dark pixels: the 0.001 weighs most against a small luminance.
        {{300, 300, 300}, 1.0f, 1.0f, {271.8, 271.8, 271.8}, {285.9, 285.9, 285.9}},
        {{300, 300, 300}, 0.0f, 1.0f, {328.2, 328.2, 328.2}, {314.1, 314.1, 314.1}},
    };
    for (const Case &c : cases) {
        auto params = softParams(c.details, c.mask);
        const Image source = imageOf({c.source});
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftDetail, *params, source, 1, 1), 0), c.direct, 1.0, "direct");
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftDetail, *params, source, 1, 1), 0), c.halfOpacity, 1.0,
                   "half opacity");
    }
}

// A bright dot in a black field: its surroundings blur to almost nothing, so with s > 0
// D = (1 - s) + s sqrt(L / (P + 0.001)) lifts it to the top; with s < 0 D turns negative
// and the dot goes black.
TEST_F(SoftContrast, SoftDetailClampsTheGainAtBothEnds)
{
    constexpr int width = 40, height = 40;
    Image source(size_t(width) * height * 3, 0);
    const size_t dot = size_t(20 * width + 20);
    for (int c = 0; c < 3; ++c)
        source[3 * dot + size_t(c)] = 20000;
    EXPECT_EQ(pixelAt(runInPlace(MP_calcPixelSoftDetail, *softParams(1.0f, 1.0f, 1.0f), source, width, height), dot),
              (Pixel{65535, 65535, 65535}));
    EXPECT_EQ(pixelAt(runInPlace(MP_calcPixelSoftDetail, *softParams(0.0f, 1.0f, 1.0f), source, width, height), dot),
              (Pixel{0, 0, 0}));
}

TEST_F(SoftContrast, InPlaceMatchesSeparateBuffers)
{
    auto params = softParams(0.3f, 0.8f, 0.4f);
    // Soft detail reads its source too: a destination that is another buffer holds
    // nothing it may take as the picture.
    for (const char *name : {"MP_calcPixelSoftContrast", "MP_calcPixelSoftDetail"}) {
        setLayer(*params, kLayerRow);
        expectInPlaceMatchesSeparate(name, *params);
        setLayer(*params, kLayerRow, 9.0f, 70.0f);
        expectInPlaceMatchesSeparate(name, *params);
    }
}

} // namespace soft_contrast_test
