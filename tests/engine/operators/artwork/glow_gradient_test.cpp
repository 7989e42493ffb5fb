#include "operators/artwork/glow_gradient.h"

#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace glow_gradient_test
{

using detail_test::worstDifference;

using namespace tone_test;

class GlowGradient : public ToneOperatorTest
{
protected:
    // Preview scale `scale` (reach max(1, trunc(25 x scale))), the kernel rows of that
    // reach as the kernel runner fills them, luminance weights 1/4, 1/2, 1/4, first slider
    // `smoothing`.
    static std::unique_ptr<MP_Params> glowParams(float scale, float smoothing)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        params->p[0][0] = smoothing;
        MP_CalcKernelLx(std::max(1, int(scale * 25.0f)), params.get());
        return params;
    }

    static Image mapOf(const Image &base, int width, int height, MP_Params &params)
    {
        Image map(base.size(), 1);
        EXPECT_EQ(MP_MT_GlowGradientMap(width, height, base.data(), map.data(), &params), 0);
        return map;
    }
};

// The map from its definition, pixel by pixel.
Image gradientReference(const Image &base, int width, int height, const MP_Params &params)
{
    const int reach = std::max(1, int(params.previewscalingfactor * 25.0f * params.unit_kernel_multiplier));
    const int wr = int(params.lumr * 16384.0f), wg = int(params.lumg * 16384.0f), wb = int(params.lumb * 16384.0f);
    std::vector<float> plane(size_t(width) * height);
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = float((base[3 * i] * wr + base[3 * i + 1] * wg + base[3 * i + 2] * wb) >> 14) * kUnit;
    const auto S = [reach](int k) {
        return k == 0 ? 0.0f : (k > 0 ? 1.0f : -1.0f) * float(reach) / float(std::abs(k) + 1);
    };
    const auto store = [](float v) { return uint16_t(int(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    Image map(base.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + size_t(x);
            const uint16_t *px = base.data() + 3 * i;
            const float c =
                (float(px[0]) * params.lumr + float(px[1]) * params.lumg + float(px[2]) * params.lumb) * kUnit;
            float sx = 0, ux = 0, sy = 0, uy = 0, d = 0;
            int n = 0;
            for (int j = std::max(-reach, -y); j <= std::min(reach, height - 1 - y); ++j) {
                const int f = params.lx[MP_MAX_KERNEL_HEIGHT + j];
                float dj = 0;
                int nj = 0;
                for (int k = std::max(-f, -x); k <= std::min(f, width - 1 - x); ++k) {
                    const float diff = c - plane[size_t(y + j) * width + size_t(x + k)];
                    sx += diff * S(k);
                    ux += std::fabs(S(k));
                    dj += diff;
                    ++nj;
                }
                sy += dj * S(j);
                uy += float(nj) * std::fabs(S(j));
                d += dj;
                n += nj;
            }
            const float hx = ux > 0 ? 10.0f * sx / ux : sx;
            const float vy = uy > 0 ? 10.0f * sy / uy : sy;
            map[3 * i] = store(hx + 0.5f);
            map[3 * i + 1] = store(d / (c + 0.001f) / float(n) * 0.5f + 0.5f);
            map[3 * i + 2] = store(vy + 0.5f);
        }
    return map;
}


// A flat picture has no direction where the window is whole; it stands out a little,
// as the float luminance lies above the 14-bit plane.
TEST_F(GlowGradient, FlatPictureIsNeutral)
{
    constexpr int width = 15, height = 13;
    Image base;
    for (int i = 0; i < width * height; ++i)
        base.insert(base.end(), {30001, 20003, 10007});
    auto params = glowParams(0.1f, 0.0f); // reach 2, rows up to 3 wide
    const Image map = mapOf(base, width, height, *params);
    for (int y = 3; y < height - 3; ++y)
        for (int x = 3; x < width - 3; ++x) {
            const Pixel p = pixelAt(map, size_t(y) * width + size_t(x));
            EXPECT_EQ(p[0], 32767) << x << "," << y;
            EXPECT_EQ(p[2], 32767) << x << "," << y;
            EXPECT_GE(p[1], 32767) << x << "," << y;
            EXPECT_LE(p[1], 32770) << x << "," << y;
        }
}

// Against the definition, on pictures wide enough for pixels summed side by side and on
// the thinnest ones, at reach 1 (weights -0.5, 0, 0.5) and 3.
TEST_F(GlowGradient, MatchesTheDefinition)
{
    struct Case {
        int width, height;
        float scale;
    };
    const Case cases[] = {{48, 11, 0.14f}, {48, 11, 0.02f}, {1, 1, 0.14f}, {1, 6, 0.14f}, {6, 1, 0.02f}, {3, 3, 0.02f}};
    for (const Case &c : cases) {
        const Image base = gentleImage(c.width, c.height);
        auto params = glowParams(c.scale, 0.0f);
        const Image map = mapOf(base, c.width, c.height, *params);
        EXPECT_LE(worstDifference(map, gradientReference(base, c.width, c.height, *params)), 1)
            << c.width << " x " << c.height << ", scale " << c.scale;
    }
    // A rising ramp to the right and downwards: both directions below the neutral value.
    const Image base = gentleImage(48, 11);
    auto params = glowParams(0.14f, 0.0f);
    const Image map = mapOf(base, 48, 11, *params);
    const Pixel middle = pixelAt(map, 5 * 48 + 24);
    EXPECT_LT(middle[0], 32767);
    EXPECT_LT(middle[2], 32767);
    // Written over the picture itself.
    Image inPlace = base;
    EXPECT_EQ(MP_MT_GlowGradientMap(48, 11, inPlace.data(), inPlace.data(), params.get()), 0);
    EXPECT_EQ(inPlace, map);
}

// The first slider blurs the direction channels only.
TEST_F(GlowGradient, SmoothingBlursTheDirectionsOnly)
{
    constexpr int width = 40, height = 30;
    const Image base = patternImage(width, height);
    auto sharp = glowParams(0.14f, 0.0f);
    auto smooth = glowParams(0.14f, 0.2f); // kernel trunc(sqrt(0.14) x 0.2 x 25) = 1, x 5
    const Image plain = mapOf(base, width, height, *sharp);
    const Image blurred = mapOf(base, width, height, *smooth);
    bool directionsChanged = false;
    for (size_t i = 0; i < plain.size(); i += 3) {
        EXPECT_EQ(blurred[i + 1], plain[i + 1]);
        directionsChanged |= blurred[i] != plain[i] || blurred[i + 2] != plain[i + 2];
    }
    EXPECT_TRUE(directionsChanged);
}

// Rescaled direction channels: worked values, the contrast channel kept, and factors that
// would leave the channel held to it.
TEST_F(GlowGradient, RescaledDirections)
{
    struct Case {
        float fx, fy, oy;
        Pixel before, after;
    };
    const Case cases[] = {
        // 32768 x 32767 / 65535 = 16383.75; (-32767 / 65535 - 0.15) x 32767 = -21298.3
        {1.0f, 1.0f, -0.15f, {65535, 123, 0}, {49150, 123, 11469}},
        {0.5f, 1.0f, 0.0f, {32767, 9, 32767}, {32767, 9, 32767}},
        {4.0f, -4.0f, 0.0f, {65535, 9, 65535}, {65535, 9, 0}},
    };
    for (const Case &c : cases) {
        Image map = imageOf({c.before, c.before});
        MP_MT_GlowRescaleDirections(2, 1, map.data(), c.fx, c.fy, c.oy);
        EXPECT_EQ(pixelAt(map, 0), c.after) << c.fx << ", " << c.fy << ", " << c.oy;
        EXPECT_EQ(pixelAt(map, 1), c.after);
    }
}

// Column r of the picture becomes row r of the copy, and back.
TEST_F(GlowGradient, TransposeAndBack)
{
    constexpr int width = 5, height = 3;
    const Image image = patternImage(width, height);
    Image transposed(image.size(), 0), back(image.size(), 0);
    MP_GlowJob job;
    job.width = width;
    job.height = height;
    job.source = image.data();
    job.destination = transposed.data();
    TaskFuncParams head{};
    head.job = &job;
    MP_MT_RunRowBands(MP_calcPixelFluidKirlianTaskTranspose, &head, height, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(pixelAt(transposed, size_t(x) * height + size_t(y)),
                      pixelAt(image, size_t(y) * width + size_t(x)));
    job.source = transposed.data();
    job.destination = back.data();
    MP_MT_RunRowBands(MP_calcPixelFluidKirlianTaskUntranspose, &head, height, 2);
    EXPECT_EQ(back, image);
}

TEST_F(GlowGradient, RefusesWhatItCannotDo)
{
    auto params = glowParams(0.1f, 0.0f);
    Image pixel(3, 100), map(3, 0);
    EXPECT_EQ(MP_MT_GlowGradientMap(0, 1, pixel.data(), map.data(), params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_MT_GlowGradientMap(1, 1, pixel.data(), nullptr, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_MT_GlowGradientMap(1, 1, pixel.data(), map.data(), nullptr), MP_ZEROPOINTER);
    // A reach from a record beyond the tables is cut to them.
    params->unit_kernel_multiplier = 1000.0f;
    MP_CalcKernelLx(500, params.get());
    EXPECT_EQ(MP_GlowGradientReach(params.get()), 500);
    const Image base = patternImage(4, 3);
    Image wide(base.size(), 0);
    EXPECT_EQ(MP_MT_GlowGradientMap(4, 3, base.data(), wide.data(), params.get()), 0);
}

} // namespace glow_gradient_test
