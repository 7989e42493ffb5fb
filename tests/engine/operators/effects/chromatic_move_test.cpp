#include "operators/effects/chromatic_move.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace chromatic_move_test
{

using namespace tone_test;
using namespace block_picture;

constexpr int kChromaticLayerRow = 5, kLensLayerRow = 2;

class ChromaticMove : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

std::unique_ptr<MP_Params> chromaticParams(float spread, float red, float green, float blue, float px = 0.5f,
                                           float py = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = spread;
    params->p[1][0] = red;
    params->p[2][0] = green;
    params->p[3][0] = blue;
    params->p[4][0] = px;
    params->p[4][1] = py;
    setLayer(*params, kChromaticLayerRow);
    return params;
}

std::unique_ptr<MP_Params> lensParams(float strength, float px = 0.5f, float py = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = px;
    params->p[1][1] = py;
    setLayer(*params, kLensLayerRow);
    return params;
}

// Checks every channel whose sample point (x - w/2, y - h/2) f + (w/2, h/2) lies clearly
// inside a block (the block's channel) or clearly outside the accepted area (0), f the
// factor at the squared radius from the position point in units of the shorter side;
// returns how many were checked. The accepted area ends at the size, or one before it
// where a point must lie strictly before the last column and row.
int expectChannelsMapped(const Image &result, int w, int h, double px, double py, bool strictlyBeforeLast,
                         const std::function<double(int channel, double r2)> &factor, const std::string &what)
{
    constexpr double kMargin = 0.02;
    const double m = std::min(w, h);
    const double lastX = strictlyBeforeLast ? w - 1 : w, lastY = strictlyBeforeLast ? h - 1 : h;
    int checked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (double(x) / w - px) * (w / m), dy = (double(y) / h - py) * (h / m);
            const Pixel got = pixelAt(result, size_t(y) * size_t(w) + size_t(x));
            for (int c = 0; c < 3; ++c) {
                const double f = factor(c, dx * dx + dy * dy);
                const double sx = (x - 0.5 * w) * f + 0.5 * w, sy = (y - 0.5 * h) * f + 0.5 * h;
                if (sx < -kMargin || sy < -kMargin || sx > lastX + kMargin || sy > lastY + kMargin) {
                    EXPECT_EQ(got[c], 0) << what << " at " << x << ", " << y << " channel " << c;
                    ++checked;
                    continue;
                }
                const double inX = sx - std::floor(sx / kBlock) * kBlock, inY = sy - std::floor(sy / kBlock) * kBlock;
                const bool insideX = inX > kMargin && (inX < kBlock - 1 - kMargin || sx > w - 1 + kMargin);
                const bool insideY = inY > kMargin && (inY < kBlock - 1 - kMargin || sy > h - 1 + kMargin);
                if (sx < kMargin || sy < kMargin || sx > lastX - kMargin || sy > lastY - kMargin || !insideX ||
                    !insideY)
                    continue;
                EXPECT_EQ(got[c], blockColour(int(sx) / kBlock, int(sy) / kBlock)[c])
                    << what << " at " << x << ", " << y << " channel " << c << " from " << sx << ", " << sy;
                ++checked;
            }
        }
    return checked;
}

TEST_F(ChromaticMove, LensCorrectionBendsAboutTheCentre)
{
    constexpr int W = 40, H = 28;
    const Image source = blockImage(W, H);
    // The middle of the slider copies every pixel from its own place, but the last column
    // and row, whose points are not strictly before them.
    const Image middle = run("MP_calcPixelLensCorrection", *lensParams(0.5f), source, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            const Pixel expected = x == W - 1 || y == H - 1 ? Pixel{0, 0, 0} : pixelAt(source, i);
            ASSERT_EQ(pixelAt(middle, i), expected) << x << ", " << y;
        }
    // Barrel and pincushion at several strengths and positions: f = H / d or d / H with
    // H = sqrt(r^2 + d^2), d = 10 - 9.5 (2 |s|)^(1/8), times 1 / (0.4 (2 |s|)^4 + 1) or its
    // inverse.
    for (auto [strength, px, py] : {std::tuple{0.0f, 0.5f, 0.5f}, std::tuple{1.0f, 0.5f, 0.5f},
                                    std::tuple{0.2f, 0.3f, 0.7f}, std::tuple{0.9f, 0.8f, 0.25f}}) {
        const double s = double(strength) - 0.5, spread = 2 * std::fabs(s);
        const double d = 10 - 9.5 * std::pow(spread, 0.125);
        double zoom = 1 / (0.4 * std::pow(spread, 4) + 1);
        if (strength > 0.5f)
            zoom = 1 / zoom;
        const Image result = run("MP_calcPixelLensCorrection", *lensParams(strength, px, py), source, W, H);
        const std::string what = "lens " + std::to_string(strength);
        EXPECT_GT(expectChannelsMapped(
                      result, W, H, px, py, true,
                      [&](int, double r2) {
                          const double hyp = std::sqrt(r2 + d * d);
                          return (s > 0 ? d / hyp : hyp / d) * zoom;
                      },
                      what),
                  W * H * 3 / 6)
            << what;
    }
    // At the ends d = 0.5, and at the position point f = 1: only the zoom correction acts
    // there. "Tonne" samples from further out and leaves black corners.
    const Image barrel = run("MP_calcPixelLensCorrection", *lensParams(0.0f), source, W, H);
    EXPECT_EQ(pixelAt(barrel, 0), (Pixel{0, 0, 0}));
}

TEST_F(ChromaticMove, ChannelsAreMagnifiedApartAboutTheCentre)
{
    constexpr int W = 40, H = 28;
    const Image source = blockImage(W, H);
    struct Case {
        float spread, red, green, blue, px, py;
    };
    for (const Case &c : {Case{0.3f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f}, Case{0.0f, 0.2f, 0.6f, 1.0f, 0.25f, 0.6f},
                          Case{1.0f, 0.5f, 0.0f, 0.9f, 0.9f, 0.1f}}) {
        const double cs = std::pow(double(c.spread) + 0.001, 0.125);
        const double k[3] = {0.25 * c.red / cs + 10 - 8 * cs, 0.25 * c.green / cs + 10 - 8 * cs,
                             0.25 * c.blue / cs + 10 - 8 * cs};
        const Image result = run("MP_calcPixelChromaticMove",
                                 *chromaticParams(c.spread, c.red, c.green, c.blue, c.px, c.py), source, W, H);
        const std::string what = "chromatic move " + std::to_string(c.spread) + " " + std::to_string(c.green);
        EXPECT_GT(expectChannelsMapped(
                      result, W, H, c.px, c.py, false,
                      [&](int channel, double r2) { return k[channel] / std::sqrt(k[channel] * k[channel] + r2); },
                      what),
                  W * H * 3 / 6)
            << what;
        // Every factor is at most 1: the picture is magnified, never left.
        for (uint16_t v : result)
            ASSERT_NE(v, 0) << what;
    }
    // Equal shifts: no colour fringes, one point for all three channels of a grey picture;
    // the pixel at the position point (factor 1) and the one at the centre stay put.
    Image grey(size_t(W) * H * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint16_t(((i / 3) * 2654435761u) % 60000u + 1000u);
    const Image even =
        run("MP_calcPixelChromaticMove", *chromaticParams(0.3f, 0.7f, 0.7f, 0.7f, 0.25f, 0.25f), grey, W, H);
    for (size_t i = 0; i < even.size(); i += 3) {
        ASSERT_EQ(even[i], even[i + 1]) << i / 3;
        ASSERT_EQ(even[i], even[i + 2]) << i / 3;
    }
    EXPECT_NE(even, grey);
    EXPECT_EQ(pixelAt(even, size_t(7) * W + 10), pixelAt(grey, size_t(7) * W + 10));
    EXPECT_EQ(pixelAt(even, size_t(14) * W + 20), pixelAt(grey, size_t(14) * W + 20));
}

TEST_F(ChromaticMove, InPlaceMixedAndExtremeSettings)
{
    struct Operator {
        const char *name;
        std::unique_ptr<MP_Params> params;
        int layerRow;
    } operators[] = {
        {"MP_calcPixelChromaticMove", chromaticParams(0.6f, 0.9f, 0.3f, 0.0f, 0.4f, 0.6f), kChromaticLayerRow},
        {"MP_calcPixelLensCorrection", lensParams(0.15f, 0.6f, 0.4f), kLensLayerRow}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto &[name, settings, layerRow] : operators) {
        expectInPlaceMatchesSeparate(name, *settings);
        expectDirectMatchesMixed(name, *settings, layerRow, 1);
        // Opacity 0 keeps the source through the round trip.
        auto transparent = std::make_unique<MP_Params>(*settings);
        setLayer(*transparent, layerRow, 0.0f, 0.0f);
        const Image pattern = patternImage(9, 7);
        const Image kept = run(name, *transparent, pattern, 9, 7);
        for (size_t i = 0; i < pattern.size(); ++i)
            ASSERT_EQ(kept[i], converted(pattern[i])) << name << " " << i;
        // A preset's values far outside their ranges or none at all, and 1 x 1 and
        // one-pixel-wide pictures: no crash, no read outside the source (the sanitizer
        // builds watch), every value from the source's range.
        for (float value : {-1e30f, 1e30f, -0.3f, 1.3f, 7.3f, nan}) {
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*settings);
                for (int row = 0; row < layerRow; ++row) {
                    odd->p[row][0] = value;
                    odd->p[row][1] = value;
                }
                const Image source = patternImage(w, h);
                const Image result = run(name, *odd, source, w, h);
                const uint16_t highest = *std::max_element(source.begin(), source.end());
                for (uint16_t v : result)
                    ASSERT_LE(v, highest) << name << " with " << value << " on " << w << " x " << h;
            }
        }
    }
}

TEST_F(ChromaticMove, AnAbortedRunLeavesTheDestination)
{
    constexpr int W = 8, H = 6;
    Image image = blockImage(W, H);
    const Image before = image;
    auto params = lensParams(0.2f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelLensCorrection(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
}

} // namespace chromatic_move_test
