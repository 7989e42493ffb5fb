/*
 * Checks four picture-warping kernels against the same mappings worked out in double precision.
 * The tests build a parameter record, run a kernel on a generated picture and compare pixels; a
 * mapping takes a destination point and returns the source point to sample there. Further tests
 * cover neutral settings, in-place and mixed runs, extreme values, the layer row and refused
 * calls. The abort flag outlives a single call, so the fixture resets it after each test.
 */
#include "operators/effects/keystone.h"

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
#include <vector>

namespace keystone_test
{

using namespace tone_test;
using namespace block_picture;

class Keystone : public ToneOperatorTest
{
protected:
    // This runs even when a fatal assertion ends a test early, so the flag set by the abort test
    // can't stop a later one.
    void TearDown() override { MP_UI_SetAbort(0); }
};

constexpr const char *kKernels[] = {"MP_calcPixelTrapez", "MP_calcPixelPerspective", "MP_calcPixelScissor",
                                    "MP_calcPixelStretch"};

// Trapez's record: its four sliders and a plain layer row 4.
std::unique_ptr<MP_Params> sliders(float p0, float p1, float p2 = 0.5f, float p3 = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = p0;
    params->p[1][0] = p1;
    params->p[2][0] = p2;
    params->p[3][0] = p3;
    setLayer(*params, 4);
    return params;
}

// The record of the other three: two sliders, the zoom, the centre and a plain layer row.
std::unique_ptr<MP_Params> centred(float p0, float p1, float zoom, float cx = 0.5f, float cy = 0.5f)
{
    auto params = sliders(p0, p1, zoom, cx);
    params->p[3][1] = cy;
    return params;
}

// The keystone step in double precision, straight from its definition.
void keystoneStep(double k, double A, double B, double &a, double &b)
{
    if (k == 0)
        return;
    double f;
    // Negative k narrows towards a = 0 and leaves the side a = A alone: there a stays A and f is
    // 0.
    if (k < 0) {
        a = (2 / (2 - a / A) - 1) * -k * A + (k + 1) * a;
        f = (1 - a / A) * B * 0.25 * -k;
    } else {
        // With k = 1 and a = A / 2 this gives 2A / 3. The next line takes f from that new a, so B
        // / 6 and not B / 8; swapping the two lines would change the mapping.
        a = (1 - (2 / (a / A + 1) - 1)) * k * A + (1 - k) * a;
        f = B * 0.25 * k * a / A;
    }
    // Squeezes 0..B into f..B - f, which at k = 1 and a = A is B / 4..3B / 4.
    b = f + (B - 2 * f) * b / B;
}

// Holds one edge and samples half the length at full strength: s = 1 takes c = L to L / 2 with 0
// fixed, s = -1 takes c = 0 to L / 2 with L fixed. At s = 0 the result is c.
double stretched(double s, double L, double c)
{
    return s < 0 ? L - (1 + s * 0.5) * (L - c) : c * (1 - s * 0.5);
}

TEST_F(Keystone, DefaultsLeaveThePictureAsItIs)
{
    constexpr int W = 13, H = 9;
    const Image source = patternImage(W, H);
    for (const char *kernel : kKernels) {
        // Neutral differs by record: Trapez's rows 2 and 3 are stretches that rest at 0.5, while
        // the others read row 2 as a zoom that rests at 0.
        const auto params =
            std::string(kernel) == "MP_calcPixelTrapez" ? sliders(0.5f, 0.5f) : centred(0.5f, 0.5f, 0.0f);
        EXPECT_EQ(run(kernel, *params, source, W, H), source) << kernel;
    }
}

TEST_F(Keystone, PointsLandWhereTheMappingPutsThem)
{
    constexpr int W = 40, H = 24;
    const Image source = blockImage(W, H);
    const auto trapez = [](double k0, double k1, double s2, double s3) -> Mapping {
        return [=](double x, double y, double &sx, double &sy) {
            sx = x;
            sy = y;
            keystoneStep(k0, H, W, sy, sx);
            // Swaps the axes and works on the point the first step has already moved, so the two
            // calls can't trade places. A slider p stands for 2p - 1: 0.3 and 0.85 become -0.4 and
            // 0.7 in the cases below.
            keystoneStep(k1, W, H, sx, sy);
            sy = stretched(s2, H, sy);
            sx = stretched(s3, W, sx);
        };
    };
    const auto perspective = [](double kv, double kh, double q, double cx, double cy) -> Mapping {
        return [=](double x, double y, double &sx, double &sy) {
            // One logarithm moves both axes. With kv = 0.5, q = 1, H = 24 and cy = 12, the point y
            // = 24 has ly = ln 1.25, about 0.223, and lands at about 21.3. lx is taken from x1, so
            // the vertical part must come first.
            const double y0 = (y - cy) * q + cy, ly = std::log(1 + kv * (y0 - cy) / H), y1 = y0 - (y0 - cy) * ly;
            const double x0 = (x - cx) * q + cx, x1 = x0 - (x0 - cx) * ly;
            const double lx = std::log(1 + kh * (x1 - cx) / W);
            sx = x1 - (x1 - cx) * lx;
            sy = y1 - (y1 - cy) * lx;
        };
    };
    const auto affine = [](double a, double b, double c, double d, double cx, double cy) -> Mapping {
        // (x', y') = M (x - cx, y - cy) + (cx, cy)
        return [=](double x, double y, double &sx, double &sy) {
            sx = a * (x - cx) + b * (y - cy) + cx;
            sy = c * (x - cx) + d * (y - cy) + cy;
        };
    };
    struct Case {
        const char *what, *kernel;
        std::unique_ptr<MP_Params> params;
        Mapping mapping;
    } cases[] = {
        {"trapez bottom", "MP_calcPixelTrapez", sliders(1.0f, 0.5f), trapez(1, 0, 0, 0)},
        {"trapez top", "MP_calcPixelTrapez", sliders(0.0f, 0.5f), trapez(-1, 0, 0, 0)},
        {"trapez both ways", "MP_calcPixelTrapez", sliders(0.3f, 0.85f), trapez(-0.4, 0.7, 0, 0)},
        {"stretch down", "MP_calcPixelTrapez", sliders(0.5f, 0.5f, 1.0f, 0.5f), trapez(0, 0, 1, 0)},
        {"stretch up, left", "MP_calcPixelTrapez", sliders(0.5f, 0.5f, 0.2f, 0.0f), trapez(0, 0, -0.6, -1)},
        {"perspective vertical", "MP_calcPixelPerspective", centred(0.0f, 0.5f, 0.0f), perspective(0.5, 0, 1, 20, 12)},
        {"perspective both, zoomed", "MP_calcPixelPerspective", centred(0.8f, 0.1f, 0.5f, 0.4f, 0.6f),
         perspective(-0.3, 0.4, 1 / 1.5, 16, 14.4)},
        // sh = 0.5: each row moves sideways by (w/h) (y - cy) / 2.
        {"shear across", "MP_calcPixelScissor", centred(1.0f, 0.5f, 0.0f), affine(1, 0.5 * W / H, 0, 1, 20, 12)},
        {"shear down, zoomed", "MP_calcPixelScissor", centred(0.5f, 0.2f, 1.0f, 0.25f, 0.5f),
         affine(0.5, 0, 0.5 * 0.3 * H / W, 0.5, 10, 12)},
        {"stretch narrow", "MP_calcPixelStretch", centred(1.0f, 0.5f, 0.0f), affine(0.5, 0, 0, 1, 20, 12)},
        // Zoom 2 with "Horizontal" 0 (gh = 0.5): x' = 0.75 (x - cx) + cx.
        {"stretch wide, zoomed", "MP_calcPixelStretch", centred(0.0f, 0.9f, 1.0f), affine(0.75, 0, 0, 0.3, 20, 12)},
    };
    for (Case &c : cases)
        EXPECT_GT(expectMapped(source, run(c.kernel, *c.params, source, W, H), W, H, c.mapping, c.what), W * H / 4)
            << c.what;

    // Trapez at full strength towards the bottom: the top row stays, and the bottom row
    // shows the middle half of the source's bottom row (x' from w/4 to 3w/4).
    const Image keyed = run("MP_calcPixelTrapez", *sliders(1.0f, 0.5f), source, W, H);
    for (int x = 0; x < W; ++x)
        EXPECT_EQ(pixelAt(keyed, size_t(x)), pixelAt(source, size_t(x))) << x;
    // Row 23 samples at about y = 23.5 with f about 9.8, so column 1 reads x = 10.3 and column 39
    // reads x = 29.7.
    EXPECT_EQ(pixelAt(keyed, size_t(H - 1) * W + 1), blockColour(2, 5));
    EXPECT_EQ(pixelAt(keyed, size_t(H - 1) * W + W - 1), blockColour(7, 5));
}

TEST_F(Keystone, InPlaceMixedAndExtremeSettings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char *kernel : kKernels) {
        const auto params = std::string(kernel) == "MP_calcPixelTrapez" ? sliders(0.2f, 0.9f, 0.7f, 0.1f)
                                                                        : centred(0.3f, 0.8f, 0.2f, 0.45f, 0.55f);
        expectInPlaceMatchesSeparate(kernel, *params);
        expectDirectMatchesMixed(kernel, *params, 4, 1);
        // Values far outside the sliders' ranges and tiny pictures: no crash, no read
        // outside the source (the sanitizer builds watch), nothing beyond its values.
        for (float value : {-1e30f, 1e30f, -1.0f, 2.0f, 0.0f, 1.0f, nan}) {
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*params);
                // Stops short of row 4, so the layer stays plain and the odd values reach only the
                // operator's own settings.
                for (int row = 0; row < 4; ++row)
                    odd->p[row][0] = odd->p[row][1] = value;
                const Image source = patternImage(w, h);
                const uint16_t highest = *std::max_element(source.begin(), source.end());
                for (uint16_t v : run(kernel, *odd, source, w, h))
                    ASSERT_LE(v, highest) << kernel << " with " << value << " on " << w << " x " << h;
            }
        }
    }
}

TEST_F(Keystone, LayerOpacityAndGeometry)
{
    expectLayerOpacityAndGeometry(
        "MP_calcPixelStretch", [] { return centred(1.0f, 0.5f, 0.0f); }, 4);
}

TEST_F(Keystone, AnAbortedRunLeavesTheDestination)
{
    constexpr int W = 8, H = 6;
    Image image = blockImage(W, H);
    const Image before = image;
    auto params = sliders(1.0f, 0.5f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelTrapez(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
    // The abort flag is still set, so this also pins the order of the checks: a null source is
    // reported ahead of an abort.
    EXPECT_EQ(MP_calcPixelTrapez(W, H, nullptr, image.data(), 6, 6, params.get()), MP_ZEROPOINTER);
}

} // namespace keystone_test
