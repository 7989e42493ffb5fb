#include "operators/effects/magnet_airbag.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace magnet_airbag_test
{

using namespace tone_test;
using namespace block_picture;

class MagnetAirbag : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// Magnet's record: strength, size, zoom, centre and a plain layer row 4.
std::unique_ptr<MP_Params> magnet(float strength, float size, float zoom, float cx = 0.5f, float cy = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = size;
    params->p[2][0] = zoom;
    params->p[3][0] = cx;
    params->p[3][1] = cy;
    setLayer(*params, 4);
    return params;
}

// Airbag's record: distortion, zoom, position and a plain layer row 3.
std::unique_ptr<MP_Params> airbag(float distortion, float zoom, float px = 0.5f, float py = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = distortion;
    params->p[1][0] = zoom;
    params->p[2][0] = px;
    params->p[2][1] = py;
    setLayer(*params, 3);
    return params;
}

constexpr int W = 40, H = 24;

Mapping magnetMapping(double s, double size, double zoom, double cx, double cy)
{
    const double R = std::min(W, H) * size;
    return [=](double x, double y, double &sx, double &sy) {
        const double ex = cx - x, ey = cy - y, t = std::hypot(ex, ey);
        double xs = x, ys = y;
        if (t > 0 && t <= R) {
            const double d = R * s * (1 - std::pow(std::abs(2 * t / R - 1), 8));
            xs += d * ex / t;
            ys += d * ey / t;
        }
        sx = (xs - cx) / zoom + cx;
        sy = (ys - cy) / zoom + cy;
    };
}

Mapping airbagMapping(double power, double zoom, double px, double py)
{
    return [=](double x, double y, double &sx, double &sy) {
        const double dx = (x - W * px) / W, dy = (y - H * py) / H, r = std::hypot(dx, dy);
        // r as the table holds it: entry trunc(r x 32767) at argument 2i / 65535.
        const double g = std::pow(2 * std::floor(r * 32767) / 65535, power) / zoom / (r + 0.0001);
        sx = g * dx * W + W * px;
        sy = g * dy * H + H * py;
    };
}

TEST_F(MagnetAirbag, NeutralSettingsLeaveThePictureAsItIs)
{
    constexpr int w = 13, h = 9;
    const Image source = patternImage(w, h);
    // No strength; and full strength with no size, centred on a pixel (13 x 0.0 = 0,
    // 9 x 1/3 = 3), which must not move either.
    EXPECT_EQ(run("MP_calcPixelMagnet", *magnet(0.5f, 0.7f, 0.0f), source, w, h), source);
    EXPECT_EQ(run("MP_calcPixelMagnet", *magnet(1.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f), source, w, h), source);
    // Airbag without distortion is a plain 1:1 zoom but for the factor r / (r + 0.0001)
    // (and the table's step of 1/32767 in r), which moves no point by a hundredth of a
    // pixel on the block picture: a block edge changes by a few levels at most.
    const Image blocks = blockImage(W, H);
    const Image bulged = run("MP_calcPixelAirbag", *airbag(0.0f, 0.0f), blocks, W, H);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_NEAR(bulged[i], blocks[i], 20) << i;
}

TEST_F(MagnetAirbag, PointsLandWhereTheMappingPutsThem)
{
    const Image source = blockImage(W, H);
    struct Case {
        const char *what, *kernel;
        std::unique_ptr<MP_Params> params;
        Mapping mapping;
    } cases[] = {
        // s = 0.05: the ring zone is pushed out by up to R x 0.05 = 1.2 pixels.
        {"magnet repels", "MP_calcPixelMagnet", magnet(1.0f, 1.0f, 0.0f), magnetMapping(0.05, 1.0, 1, 20, 12)},
        {"magnet attracts, zoomed, off centre", "MP_calcPixelMagnet", magnet(0.0f, 0.8f, 0.5f, 0.3f, 0.6f),
         magnetMapping(-0.05, 0.8, 1.5, 12, 14.4)},
        // Centred above the picture: the top rows sample above it and are black.
        {"magnet beyond the picture", "MP_calcPixelMagnet", magnet(0.9f, 0.6f, 1.0f, 1.2f, -0.1f),
         magnetMapping(0.04, 0.6, 2, 48, -2.4)},
        // Power 1.5: a pixel at relative distance 0.25 samples at 0.125.
        {"airbag full", "MP_calcPixelAirbag", airbag(1.0f, 0.0f), airbagMapping(1.5, 1, 0.5, 0.5)},
        {"airbag zoomed, off centre", "MP_calcPixelAirbag", airbag(0.4f, 0.6f, 0.3f, 0.7f),
         airbagMapping(1.2, 1.6, 0.3, 0.7)},
        // From a corner the distances reach about 1.414, still inside the table.
        {"airbag in the corner", "MP_calcPixelAirbag", airbag(0.6f, 0.0f, 1.0f, 1.0f), airbagMapping(1.3, 1, 1.0, 1.0)},
    };
    for (Case &c : cases)
        EXPECT_GT(expectMapped(source, run(c.kernel, *c.params, source, W, H), W, H, c.mapping, c.what), W * H / 4)
            << c.what;

    // Airbag at zoom 2 about the middle: the corners sample at half their distance and
    // the middle block stays; nothing turns black.
    const Image zoomed = run("MP_calcPixelAirbag", *airbag(0.0f, 1.0f), source, W, H);
    EXPECT_EQ(pixelAt(zoomed, 0), blockColour(2, 1));
    EXPECT_EQ(pixelAt(zoomed, size_t(H - 1) * W + W - 1), blockColour(7, 4));
}

TEST_F(MagnetAirbag, InPlaceMixedAndExtremeSettings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *kernel;
        std::unique_ptr<MP_Params> params;
        int layerRow, rows;
    } operators[] = {{"MP_calcPixelMagnet", magnet(0.9f, 0.6f, 0.2f, 0.45f, 0.55f), 4, 4},
                     {"MP_calcPixelAirbag", airbag(0.8f, 0.3f, 0.4f, 0.6f), 3, 3}};
    for (const auto &op : operators) {
        expectInPlaceMatchesSeparate(op.kernel, *op.params);
        expectDirectMatchesMixed(op.kernel, *op.params, op.layerRow, 1);
        // Values far outside the sliders' ranges and tiny pictures: no crash, no read
        // outside the source or the table (the sanitizer builds watch), nothing beyond
        // the source's values.
        for (float value : {-1e30f, 1e30f, -1.0f, 2.0f, 0.0f, 1.0f, nan}) {
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*op.params);
                for (int row = 0; row < op.rows; ++row)
                    odd->p[row][0] = odd->p[row][1] = value;
                const Image source = patternImage(w, h);
                const uint16_t highest = *std::max_element(source.begin(), source.end());
                for (uint16_t v : run(op.kernel, *odd, source, w, h))
                    ASSERT_LE(v, highest) << op.kernel << " with " << value << " on " << w << " x " << h;
            }
        }
    }
}

TEST_F(MagnetAirbag, LayerOpacityAndGeometry)
{
    expectLayerOpacityAndGeometry(
        "MP_calcPixelMagnet", [] { return magnet(0.5f, 0.5f, 1.0f); }, 4);
}

TEST_F(MagnetAirbag, AnAbortedRunLeavesTheDestination)
{
    constexpr int w = 8, h = 6;
    Image image = blockImage(w, h);
    const Image before = image;
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelMagnet(w, h, image.data(), image.data(), 6, 6, magnet(1.0f, 0.5f, 0.0f).get()), MP_ABORTED);
    EXPECT_EQ(MP_calcPixelAirbag(w, h, image.data(), image.data(), 6, 6, airbag(1.0f, 0.0f).get()), MP_ABORTED);
    EXPECT_EQ(image, before);
    MP_UI_SetAbort(0);
    EXPECT_EQ(MP_calcPixelAirbag(w, h, nullptr, image.data(), 6, 6, airbag(1.0f, 0.0f).get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelMagnet(w, h, image.data(), image.data(), 8, 6, magnet(1.0f, 0.5f, 0.0f).get()), MP_BADSIZE);
}

} // namespace magnet_airbag_test
