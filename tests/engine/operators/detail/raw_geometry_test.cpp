// The RAW geometry correction: worked source positions of each correction read back from
// ramps, the automatic fit, thin pictures, in place, abort and settings that no slider
// gives.

#include "operators/detail/raw_geometry.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace raw_geometry_test {

using namespace tone_test;

// At this size the ramps peak at 63000 and 47000, so no sample is clamped and a sample divided by
// 1000 is a source position. More than 66 columns or rows would flatten the ramp's end.
constexpr int W = 64, H = 48;
constexpr double kCx = W / 2.0, kCy = H / 2.0, kQ = 0.9995;
const double kPi = std::acos(-1.0);

class RawGeometry : public ToneOperatorTest
{
protected:
    // Every correction at its neutral middle, centre in the middle, no fit.
    static std::unique_ptr<MP_Params> neutral()
    {
        auto params = makeParams();
        // Row 4 is left out because 0.5 there already means zoom 1.5, and row 8 because 1 switches
        // the fit on. Both keep what makeParams gives them.
        for (int row : {0, 1, 2, 3, 5})
            params->p[row][0] = 0.5f;
        params->p[6][0] = params->p[6][1] = 0.5f;
        params->p[7][0] = params->p[7][1] = 0.5f;
        for (int i = 0; i < 4; ++i)
            params->p[9][i] = 0.5f;
        return params;
    }

    // Red 1000 x column, green 1000 x row: a pixel's sample tells where it was taken.
    static Image ramps(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint16_t *px = &image[(size_t(y) * size_t(width) + size_t(x)) * 3];
                // The clamp comes before the cast, since 1000 x 66 would otherwise wrap to a small
                // value and read as a position near the left edge.
                px[0] = uint16_t(std::min(65535, 1000 * x));
                px[1] = uint16_t(std::min(65535, 1000 * y));
                // Constant blue gives the same sample wherever a pixel is taken inside the
                // picture, so it tells a filled pixel from a black one without knowing its
                // position.
                px[2] = 30000;
            }
        return image;
    }
};

// The neutral mapping: 0.05 % larger about the centre.
void neutralMap(double &x, double &y)
{
    // Output pixel (10, 40) reads from about (10.01, 39.99). The pull towards the centre keeps
    // even the border pixels' positions inside the picture.
    x = kCx + kQ * (x - kCx);
    y = kCy + kQ * (y - kCy);
}

TEST_F(RawGeometry, EachCorrectionTakesItsWorkedSourcePosition)
{
    struct Case {
        const char *name;
        std::function<void(MP_Params &)> set;
        int x, y;
        std::function<void(double &, double &)> position; // output pixel to source position
    };
    const auto lens = [](double lambda) {
        return [lambda](double &x, double &y) {
            const double away = std::fabs(lambda - 0.5) * 2.0;
            const double t = 9.5 * std::pow(std::sqrt(away), 0.25);
            const double u = 10.0 - t;
            const double f0 = 1.0 / (std::pow(away, 4.0) * 0.4 + 1.0);
            // Both distances are divided by H, not x by W, so equal pixel distances bend alike and
            // the distortion stays circular on a picture that is not square.
            const double n = std::sqrt(std::pow((x - kCx) / H, 2) + std::pow((y - kCy) / H, 2) + u * u);
            // Above 0.5 k is below 1 and draws the source position inwards, below 0.5 it pushes
            // outwards; f works against it. For 0.7 at (50, 30), k is about 0.968 and f 1.010,
            // giving about (49.6, 29.9).
            const double k = lambda > 0.5 ? u / n : n / u;
            const double f = lambda > 0.5 ? 1.0 / f0 : f0;
            x = (x - W / 2.0) * k * f + W / 2.0;
            y = (y - H / 2.0) * k * f + H / 2.0;
            neutralMap(x, y);
        };
    };
    // The order inside each position matters: lens and perspective bend the output position before
    // the neutral enlargement, while trapezoids, stretches, aspect and shift act after it.
    const Case cases[] = {
        {"neutral", [](MP_Params &) {}, 10, 40, neutralMap},
        {"rotation 20 degrees", [](MP_Params &p) { p.p[3][0] = 1.0f; }, 40, 30,
         [](double &x, double &y) {
             // The full slider is 20 degrees, pi / 9. Pixel (40, 30) lies (8, 6) from the centre
             // and reads from about (41.56, 26.90).
             const double d = kPi / 9.0, dx = x - kCx, dy = y - kCy;
             x = kCx + kQ * (dx * std::cos(d) + dy * std::sin(d));
             y = kCy + kQ * (dy * std::cos(d) - dx * std::sin(d));
         }},
        {"zoom 1.5", [](MP_Params &p) { p.p[4][0] = 0.5f; }, 50, 10,
         [](double &x, double &y) {
             x = kCx + kQ / 1.5 * (x - kCx);
             y = kCy + kQ / 1.5 * (y - kCy);
         }},
        {"barrel lens", [](MP_Params &p) { p.p[0][0] = 0.7f; }, 50, 30, lens(0.7)},
        {"pincushion lens", [](MP_Params &p) { p.p[0][0] = 0.3f; }, 12, 40, lens(0.3)},
        {"vertical perspective", [](MP_Params &p) { p.p[1][0] = 0.7f; }, 40, 40,
         [](double &x, double &y) {
             // The factor 0.2 is the slider's distance from 0.5. For y = 40, m = log(1.0667),
             // about 0.065, which moves the source to about (39.48, 38.97).
             const double m = std::log((y - kCy) * 0.2 / H + 1.0);
             x -= (x - kCx) * m;
             y -= (y - kCy) * m;
             neutralMap(x, y);
         }},
        {"horizontal perspective", [](MP_Params &p) { p.p[2][0] = 0.3f; }, 50, 10,
         [](double &x, double &y) {
             const double m = std::log((x - kCx) * -0.2 / W + 1.0);
             y -= (y - kCy) * m;
             x -= (x - kCx) * m;
             neutralMap(x, y);
         }},
        {"trapezoid from the top", [](MP_Params &p) { p.p[9][0] = 0.25f; }, 10, 40,
         [](double &x, double &y) {
             neutralMap(x, y);
             const double th = 0.5;
             // The bend leaves y = 0 and y = H in place and shifts the rows between: 39.99 becomes
             // about 41.81.
             y = (1.0 - (2.0 / (y / H + 1.0) - 1.0)) * th * H + (1.0 - th) * y;
             // The inset uses the y just bent, so it has to follow that line. It grows from 0 at
             // the top to W / 8 at the bottom; here it is about 6.97, and x ends near 14.80.
             const double s = W * 0.25 * th * y / H;
             x = (W - 2.0 * s) * x / W + s;
         }},
        {"trapezoid from the left", [](MP_Params &p) { p.p[9][1] = 0.75f; }, 20, 8,
         [](double &x, double &y) {
             neutralMap(x, y);
             const double k = 0.5;
             x = (2.0 / (2.0 - x / W) - 1.0) * k * W + (1.0 - k) * x;
             // Here the inset is largest at the left edge and 0 at x = W, again from the bent
             // coordinate: x is about 15.93, s about 4.51 and y ends near 11.01.
             const double s = (1.0 - x / W) * H * 0.25 * k;
             y = (H - 2.0 * s) * y / H + s;
         }},
        {"stretches", [](MP_Params &p) { p.p[9][2] = 0.75f, p.p[9][3] = 0.25f; }, 50, 20,
         [](double &x, double &y) {
             neutralMap(x, y);
             // Each stretch holds one edge fixed: y is measured from the bottom, x from the left.
             // Pixel (50, 20) reads from about (37.49, 27.00).
             y = H - 0.75 * (H - y);
             x = x * 0.75;
         }},
        {"aspect and shift", [](MP_Params &p) { p.p[5][0] = 0.75f, p.p[6][0] = 0.6f, p.p[6][1] = 0.4f; }, 30, 30,
         [](double &x, double &y) {
             neutralMap(x, y);
             // Aspect 0.75 multiplies y and divides x by the same 1.1. A shift slider 0.1 off its
             // middle moves the source by 0.04 of the side, so (30, 30) reads from about (27.62,
             // 32.52).
             y = (y - kCy) * 1.1 + kCy + H * 0.04;
             x = (x - kCx) / 1.1 + kCx - W * 0.04;
         }},
    };
    const Image source = ramps(W, H);
    for (const Case &c : cases) {
        auto params = neutral();
        c.set(*params);
        const Image result = runInPlace(MP_calcPixelRAWGeometry, *params, source, W, H);
        double xs = c.x, ys = c.y;
        c.position(xs, ys);
        ASSERT_GT(xs, 0.0) << c.name;
        ASSERT_LT(ys, H - 1.0) << c.name;
        const Pixel px = pixelAt(result, size_t(c.y) * W + size_t(c.x));
        // The bilinear sample of a ramp: its 14-bit weights and the store each lose a level.
        expectNear(px, {1000.0 * xs, 1000.0 * ys, 30000.0}, 3.0, c.name);
    }
}

TEST_F(RawGeometry, NeutralKeepsEveryPixelAndRotationBlackensTheCornersUnlessFitted)
{
    const Image source = ramps(W, H);
    const Image kept = runInPlace(MP_calcPixelRAWGeometry, *neutral(), source, W, H);
    // Only blue is compared, because the neutral enlargement moves red and green by a few levels.
    for (size_t i = 0; i < kept.size(); i += 3)
        EXPECT_EQ(kept[i + 2], converted(30000)) << "pixel " << i / 3 << " was left black";

    auto rotated = neutral();
    rotated->p[3][0] = 0.0f;
    const Image open = runInPlace(MP_calcPixelRAWGeometry, *rotated, source, W, H);
    rotated->p[8][0] = 1.0f;
    const Image fitted = runInPlace(MP_calcPixelRAWGeometry, *rotated, source, W, H);
    // By the rotation formula above, a 20 degree turn sends corner (0, 0) to about column -6.3,
    // outside the source. Only row 8 differs between the two runs, so the filled corners come from
    // the fit.
    for (const size_t corner : {size_t(0), size_t(W - 1), size_t(W) * (H - 1), size_t(W) * H - 1}) {
        EXPECT_EQ(pixelAt(open, corner), (Pixel{0, 0, 0})) << corner;
        EXPECT_EQ(pixelAt(fitted, corner)[2], converted(30000)) << corner;
    }
    // The fit enlarges no more than it must: the top row still reaches close to the
    // source's border.
    int lowest = 65535;
    for (int x = 0; x < W; ++x)
        lowest = std::min(lowest, int(pixelAt(fitted, size_t(x))[1]));
    // Green is 1000 x row, so a value below 1000 proves that some pixel was taken above source row
    // 1.
    EXPECT_LT(lowest, 1000) << "the fitted picture's top row starts a pixel below the source's";
}

TEST_F(RawGeometry, ThinPicturesPassUnchangedAndAnyValueEnds)
{
    auto rotated = neutral();
    rotated->p[3][0] = 0.8f;
    rotated->p[8][0] = 1.0f;
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}}) {
        const Image source = gentleImage(width, height);
        // Rotation and fit are both set, yet the result must equal the source itself, not its
        // converted values: a picture one pixel wide or high is not even passed through the store.
        EXPECT_EQ(runInPlace(MP_calcPixelRAWGeometry, *rotated, source, width, height), source)
            << width << " x " << height;
    }

    // Settings no slider gives, on small, wide and tall pictures, fitted or not: every run
    // ends with its result written, and positions that are not numbers come back black.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the perspective formula a value of 40 makes the logarithm's argument 1 - 0.5 x 39.5 =
    // -18.75 at the top row, so not-a-number positions arise from finite settings too.
    for (const float value : {0.0f, 1.0f, -3.0f, 40.0f, nan})
        for (const auto &[width, height] : {std::pair{2, 2}, std::pair{7, 5}, std::pair{300, 2}, std::pair{2, 90}})
            for (const float fit : {0.0f, 1.0f}) {
                auto params = neutral();
                for (int row = 0; row < 7; ++row)
                    params->p[row][0] = value;
                params->p[6][1] = value;
                for (int i = 0; i < 4; ++i)
                    params->p[9][i] = value;
                params->p[8][0] = fit;
                Image image = gentleImage(width, height);
                EXPECT_EQ(MP_calcPixelRAWGeometry(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
            }
    auto broken = neutral();
    // One such slider is enough: m is not a number for any row and spoils both x and y, even at
    // the centre, so all 60 samples must be 0.
    broken->p[1][0] = nan;
    EXPECT_EQ(runInPlace(MP_calcPixelRAWGeometry, *broken, gentleImage(5, 4), 5, 4), Image(5 * 4 * 3, 0));
}

TEST_F(RawGeometry, InPlaceAndAbort)
{
    auto params = neutral();
    params->p[3][0] = 0.3f;
    params->p[0][0] = 0.6f;
    params->p[8][0] = 1.0f;
    // Pixels are read from other places than they are written to, so an in-place run goes wrong if
    // it reads samples it has already overwritten.
    expectInPlaceMatchesSeparate("MP_calcPixelRAWGeometry", *params);

    const Image source = gentleImage(8, 6);
    // The fill of 7 is a marker: any write before the abort is noticed would show in the
    // destination.
    Image input = source, destination(source.size(), 7);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName("MP_calcPixelRAWGeometry", 8, 6, input.data(), destination.data(), 6, 6,
                                          params.get(), -1, 0, 0);
    // The flag is engine state that outlives the call, so it is cleared before the checks and
    // later runs do not start aborted.
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace raw_geometry_test
