#include "operators/effects/rotate_zoom.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace rotate_zoom_test
{

using namespace tone_test;
using namespace block_picture;

class RotateZoom : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// A record with the given slider rows, the centre row and a plain layer row after them.
std::unique_ptr<MP_Params> sliders(std::initializer_list<float> values, float cx = 0.5f, float cy = 0.5f)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    int row = 0;
    for (float v : values)
        params->p[row++][0] = v;
    params->p[row][0] = cx;
    params->p[row][1] = cy;
    setLayer(*params, row + 1);
    return params;
}

// Where the mapping puts the sample of pixel (x, y), from the formula with exact sines:
// x' = cx - L sin(phi), y' = cy + L cos(phi) with the operator's phi and L.
struct Mapping {
    double cx, cy;
    std::function<void(double dx, double dy, double &length, double &phi)> turn;

    void point(int x, int y, double &sx, double &sy) const
    {
        const double dx = x - cx, dy = y - cy;
        double length, phi;
        turn(dx, dy, length, phi);
        sx = cx - length * std::sin(phi);
        sy = cy + length * std::cos(phi);
    }
};

// Checks every pixel whose sample point lies clearly inside a block (it must carry the
// block's colour) or clearly outside the picture (black); returns how many were checked.
int expectMapped(const Image &result, int width, int height, const Mapping &mapping, const std::string &what)
{
    constexpr double kMargin = 0.05; // far more than the table's angle steps move a point here
    int checked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sx, sy;
            mapping.point(x, y, sx, sy);
            const Pixel got = pixelAt(result, size_t(y) * size_t(width) + size_t(x));
            if (sx < -kMargin || sy < -kMargin || sx > width + kMargin || sy > height + kMargin) {
                EXPECT_EQ(got, (Pixel{0, 0, 0})) << what << " at " << x << ", " << y;
                ++checked;
                continue;
            }
            const double inX = sx - std::floor(sx / kBlock) * kBlock, inY = sy - std::floor(sy / kBlock) * kBlock;
            // The last pixel of a block mixes into the next one; the edge pixels clamp.
            const bool insideX = inX > kMargin && (inX < kBlock - 1 - kMargin || sx > width - 1 + kMargin);
            const bool insideY = inY > kMargin && (inY < kBlock - 1 - kMargin || sy > height - 1 + kMargin);
            if (sx < 0.0 || sy < 0.0 || sx >= width || sy >= height || !insideX || !insideY)
                continue;
            EXPECT_EQ(got, blockColour(int(sx) / kBlock, int(sy) / kBlock))
                << what << " at " << x << ", " << y << " from " << sx << ", " << sy;
            ++checked;
        }
    return checked;
}

TEST_F(RotateZoom, PointsLandWhereTheTurnAndZoomPutThem)
{
    constexpr int W = 40, H = 28;
    const Image source = blockImage(W, H);
    constexpr double pi = 3.14159265358979;
    const auto turnBy = [](double angle, double zoom, double twist = 0.0) {
        return [=](double dx, double dy, double &length, double &phi) {
            length = 0.9995 / zoom * std::hypot(dx, dy);
            phi = std::atan2(dy, dx) + angle + length * twist;
        };
    };
    struct Case {
        const char *what;
        const char *kernel;
        std::unique_ptr<MP_Params> params;
        Mapping mapping;
    };
    Case cases[] = {
        // The middle of the horizon slider: a quarter turn back plus three quarters, no turn.
        {"horizon 0", "MP_calcPixelHorizon", sliders({0.5f, 0.0f}), {20, 14, turnBy(1.5 * pi, 1.0)}},
        // Ten degrees either way, 1.6 times the size, about an off-centre point.
        {"horizon -10",
         "MP_calcPixelHorizon",
         sliders({0.0f, 0.6f}, 0.4f, 0.6f),
         {16, 16.8, turnBy(2 * pi * (0.75 + 0.5 / 18), 1.6)}},
        {"horizon +10",
         "MP_calcPixelHorizon",
         sliders({1.0f, 0.0f}),
         {20, 14, turnBy(2 * pi * (0.75 - 0.5 / 18), 1.0)}},
        // Half a turn at "Winkel" 0 and 1, a quarter at 0.25.
        {"rotate half", "MP_calcPixelRotate", sliders({0.0f, 0.5f, 0.0f}), {20, 14, turnBy(0.5 * pi, 1.0)}},
        {"rotate other half", "MP_calcPixelRotate", sliders({1.0f, 0.5f, 0.0f}), {20, 14, turnBy(-1.5 * pi, 1.0)}},
        {"rotate quarter, zoomed",
         "MP_calcPixelRotate",
         sliders({0.25f, 0.5f, 0.5f}, 0.3f, 0.5f),
         {12, 14, turnBy(0.0, 1.5)}},
        // The twist grows with the scaled length: 0.01 x 0.4 radians per pixel.
        {"rotate twist", "MP_calcPixelRotate", sliders({0.5f, 0.1f, 0.0f}), {20, 14, turnBy(-0.5 * pi, 1.0, 0.004)}},
        {"frame half", "MP_calcPixelAddFrame", sliders({0.0f}), {20, 14, turnBy(-0.5 * pi, 0.5)}},
        {"frame 1:1, off centre",
         "MP_calcPixelAddFrame",
         sliders({1.0f}, 0.25f, 0.75f),
         {10, 21, turnBy(-0.5 * pi, 1.0)}},
    };
    for (Case &c : cases) {
        const Image result = run(c.kernel, *c.params, source, W, H);
        EXPECT_GT(expectMapped(result, W, H, c.mapping, c.what), W * H / 6) << c.what;
    }

    // The twirl turns only inside the disc of radius R = min(w, h) x (size + 0.001) / 2,
    // by len x twist x (1 - len / R)^2: at a preview scale of 1/50 up to half a radian.
    const double radius = 28 * 1.001 / 2, twist = 0.5 * 0.01 * 50;
    auto twirl = sliders({1.0f, 0.0f, 0.25f});
    twirl->previewscalingfactor = 0.02f;
    const Mapping twirled{20, 14, [&](double dx, double dy, double &length, double &phi) {
                              const double len = std::hypot(dx, dy);
                              phi = std::atan2(dy, dx) - pi / 2;
                              if (radius > len)
                                  phi += len * twist * (1 - len / radius) * (1 - len / radius);
                              length = len / 1.25 * 0.9995;
                          }};
    const Image result = run("MP_calcPixelTwirl", *twirl, source, W, H);
    EXPECT_GT(expectMapped(result, W, H, twirled, "twirl"), W * H / 6);
    // Without the twist the same slider values only zoom.
    auto zoomed = sliders({1.0f, 0.5f, 0.25f});
    zoomed->previewscalingfactor = 0.02f;
    EXPECT_NE(run("MP_calcPixelTwirl", *zoomed, source, W, H), result);
    EXPECT_GT(expectMapped(run("MP_calcPixelTwirl", *zoomed, source, W, H), W, H, {20, 14, turnBy(-0.5 * pi, 1.25)},
                           "zoom only"),
              W * H / 6);
}

TEST_F(RotateZoom, NoTurnKeepsEveryPixelInsideAndAFrameIsBlack)
{
    constexpr int W = 33, H = 21;
    const Image source = blockImage(W, H);
    // At zoom 1 without a turn the corners sample just inside: no black anywhere.
    for (const char *kernel : {"MP_calcPixelHorizon", "MP_calcPixelRotate", "MP_calcPixelAddFrame"}) {
        const auto params = std::string(kernel) == "MP_calcPixelHorizon"  ? sliders({0.5f, 0.0f})
                            : std::string(kernel) == "MP_calcPixelRotate" ? sliders({0.5f, 0.5f, 0.0f})
                                                                          : sliders({1.0f});
        const Image result = run(kernel, *params, source, W, H);
        for (size_t i = 0; i < result.size(); i += 3)
            ASSERT_FALSE(result[i] == 0 && result[i + 1] == 0 && result[i + 2] == 0) << kernel << " pixel " << i / 3;
    }
    // Half the size: a black frame around the shrunk picture.
    const Image framed = run("MP_calcPixelAddFrame", *sliders({0.0f}), source, W, H);
    EXPECT_EQ(pixelAt(framed, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(framed, size_t(H - 1) * W + W - 1), (Pixel{0, 0, 0}));
    // Pixel (17, 12) samples at (16.5, 10.5) + 1.999 (0.5, 1.5), inside block (4, 3).
    EXPECT_EQ(pixelAt(framed, size_t(12) * W + 17), blockColour(4, 3));
}

TEST_F(RotateZoom, AngleIndexWrapsIntoTheTable)
{
    EXPECT_EQ(MP_RotateZoomAngleIndex(0.0f), 0);
    EXPECT_EQ(MP_RotateZoomAngleIndex(-0.00005f), 0); // truncation toward zero
    EXPECT_EQ(MP_RotateZoomAngleIndex(-0.001f), 65536 - 10);
    EXPECT_EQ(MP_RotateZoomAngleIndex(1.0f), 10430);
    EXPECT_EQ(MP_RotateZoomAngleIndex(7.0f), 73012 - 65536);
    // Products beyond the integers keep their low 16 bits; no number gives 0.
    for (float phi : {1e30f, -1e30f, 3e9f, -2.5e6f}) {
        const int index = MP_RotateZoomAngleIndex(phi);
        EXPECT_GE(index, 0) << phi;
        EXPECT_LT(index, 65536) << phi;
    }
    EXPECT_EQ(MP_RotateZoomAngleIndex(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(MP_RotateZoomAngleIndex(std::numeric_limits<float>::infinity()), 0);
}

TEST_F(RotateZoom, InPlaceMixedAndExtremeSettings)
{
    struct Operator {
        const char *name;
        std::unique_ptr<MP_Params> params;
        int layerRow;
    } operators[] = {{"MP_calcPixelHorizon", sliders({0.2f, 0.3f}), 3},
                     {"MP_calcPixelRotate", sliders({0.3f, 0.8f, 0.2f}, 0.4f, 0.6f), 4},
                     {"MP_calcPixelTwirl", sliders({0.8f, 0.9f, 0.1f}), 4},
                     {"MP_calcPixelAddFrame", sliders({0.3f}, 0.6f, 0.4f), 2}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto &[name, settings, layerRow] : operators) {
        expectInPlaceMatchesSeparate(name, *settings);
        // Layer mode 48 has no meaning: the blend worker's colour is the plain worker's
        // within the truncation of the plain store.
        expectDirectMatchesMixed(name, *settings, layerRow, 1);
        // A preset's values far outside their ranges, no preview scale, and 1 x 1 and
        // one-pixel-wide pictures: no crash, no read outside the source (the sanitizer
        // builds watch), every value from the source's range.
        for (float value : {-1e30f, 1e30f, -1.0f, 7.3f, nan}) {
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*settings);
                for (int row = 0; row < layerRow; ++row) {
                    odd->p[row][0] = value;
                    odd->p[row][1] = value;
                }
                odd->previewscalingfactor = value == 7.3f ? 0.0f : 1.0f;
                const Image source = patternImage(w, h);
                const Image result = run(name, *odd, source, w, h);
                const uint16_t highest = *std::max_element(source.begin(), source.end());
                for (uint16_t v : result)
                    ASSERT_LE(v, highest) << name << " with " << value << " on " << w << " x " << h;
            }
        }
    }
    // A single pixel with the centre on it samples itself at every angle and zoom.
    const Image one = imageOf({{1234, 40000, 65535}});
    for (float angle : {0.0f, 0.37f, 1.0f})
        EXPECT_EQ(run("MP_calcPixelRotate", *sliders({angle, 0.5f, 1.0f}), one, 1, 1), one) << angle;
}

TEST_F(RotateZoom, LayerOpacityAndGeometry)
{
    constexpr int W = 16, H = 12;
    const Image source = blockImage(W, H);
    const Image full = run("MP_calcPixelRotate", *sliders({0.0f, 0.5f, 0.0f}), source, W, H);
    // Opacity 0 returns the source through the round trip, everywhere.
    auto transparent = sliders({0.0f, 0.5f, 0.0f});
    setLayer(*transparent, 4, 0.0f, 0.0f);
    const Image kept = run("MP_calcPixelRotate", *transparent, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    // Half opacity mixes half and half.
    auto half = sliders({0.0f, 0.5f, 0.0f});
    setLayer(*half, 4, 0.0f, 50.0f);
    const Image mixed = run("MP_calcPixelRotate", *half, source, W, H);
    for (size_t i : {size_t(0), size_t(100), size_t(301)})
        EXPECT_NEAR(mixed[i], (int(source[i]) + int(full[i])) / 2, 1) << i;
    // A geometry set around the left edge: its pixels turn, the right part keeps its own.
    auto shaped = sliders({0.0f, 0.5f, 0.0f});
    const float set[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    std::copy(set, set + 8, shaped->p[5]);
    const Image masked = run("MP_calcPixelRotate", *shaped, source, W, H);
    for (int y = 0; y < H; ++y) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(masked[(size_t(y) * W) * 3 + c], full[(size_t(y) * W) * 3 + c], 1) << y;
            EXPECT_EQ(masked[(size_t(y) * W + 12) * 3 + c], converted(source[(size_t(y) * W + 12) * 3 + c])) << y;
        }
    }
    MP_FreeGeometrySetBuffers();
}

TEST_F(RotateZoom, AnAbortedRunLeavesTheDestination)
{
    constexpr int W = 8, H = 6;
    Image image = blockImage(W, H);
    const Image before = image;
    auto params = sliders({0.0f, 0.5f, 0.0f});
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelRotate(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
}

} // namespace rotate_zoom_test
