#include "operators/detail/gradient_sharpen.h"

#include "core/blur.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gradient_sharpen_test {

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr const char *kName = "MP_calcPixelGradientSharpen";
constexpr int kRadiusRow = 0, kStrengthRow = 1, kSmoothingRow = 2, kArtefactRow = 3, kNoiseRow = 4, kColourRow = 5,
              kLayerRow = 6, kGeometryRow = 7;

struct Settings {
    float radius, strength, smoothing, artefacts, noise, colour;
};

std::unique_ptr<MP_Params> sharpenParams(const Settings &s)
{
    auto params = makeParams();
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->previewscalingfactor = 1.0f;
    params->p[kRadiusRow][0] = s.radius;
    params->p[kStrengthRow][0] = s.strength;
    params->p[kSmoothingRow][0] = s.smoothing;
    params->p[kArtefactRow][0] = s.artefacts;
    params->p[kNoiseRow][0] = s.noise;
    params->p[kColourRow][0] = s.colour;
    setLayer(*params, kLayerRow);
    return params;
}

// The plain result pixel by pixel as the formula reads: the slope sums row by row over the
// window, the two lines of bilinear samples, the unsharp step and the three corrections.
Image referenceSharpen(const Image &source, int width, int height, const MP_Params &p)
{
    const int reach = 1 - int(p.p[kRadiusRow][0] * -24.0f * p.previewscalingfactor);
    const int h = std::max(1, reach / 2);
    const float k = 4.0f * std::sqrt(p.p[kStrengthRow][0]);
    const int radius = std::max(3, int(float(width) * 0.75f * float(int(p.p[kSmoothingRow][0] * 100.0f)) / 100.0f));
    const float A = p.p[kArtefactRow][0], N = p.p[kNoiseRow][0], C = p.p[kColourRow][0];
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint16_t> grey(pixels), smooth(pixels);
    const int wr = int(p.lumr * 16384.0f), wg = int(p.lumg * 16384.0f), wb = int(p.lumb * 16384.0f);
    for (size_t i = 0; i < pixels; ++i)
        grey[i] = uint16_t((source[3 * i] * wr + source[3 * i + 1] * wg + source[3 * i + 2] * wb) >> 14);
    smooth = grey;
    MP_MT_BlurUnsignedShortBufferKernelSize(radius, 3, width, height, smooth.data(), smooth.data(), 2, 2);
    const auto S = [&](int x, int y) { return int(smooth[size_t(y) * width + x]); };
    const auto G = [&](int x, int y) { return int(grey[size_t(y) * width + x]); };
    const float unit = 1.5259022e-05f;

    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int x0 = x - std::min(h, x), x1 = x + std::min(h, width - 1 - x);
            const int y0 = y - std::min(h, y), y1 = y + std::min(h, height - 1 - y);
            const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
            const int I = S(x, y);
            float gx = 0.0f, gy = 0.0f;
            for (int yy = y0; yy <= y1; ++yy) {
                int rowX = 0, rowY = 0;
                for (int xx = x0; xx <= x1; ++xx) {
                    const int d = S(xx, yy) - I;
                    rowX += xx > x ? d : (xx < x ? -d : 0);
                    rowY += (yy > y) ? d : (yy < y ? -d : 0);
                }
                gx += float(rowX);
                gy += float(rowY);
            }
            const float q = 0.0030518044f / float(n) * float(reach) * k;
            const float R = q * gx, Q = q * gy;
            const int m = std::max(1, int(std::sqrt(std::sqrt((2 * R) * (2 * R) + (2 * Q) * (2 * Q)))));
            int sums[3] = {0, 0, 0};
            float px = float(x) - R, py = float(y) - Q;
            for (int i = 0; i <= m; ++i, px += 2 * R / float(m), py += 2 * Q / float(m))
                MP_tex2D16intBilinearAdd(px, py, width, height, source.data(), &sums[0], &sums[1], &sums[2]);
            px = float(x) - Q;
            py = float(y) + R;
            for (int i = 0; i <= m; ++i, px += 2 * Q / float(m), py += -2 * R / float(m))
                MP_tex2D16intBilinearAdd(px, py, width, height, source.data(), &sums[0], &sums[1], &sums[2]);
            int dnSum = 0, dnCount = 0;
            for (int yy = std::max(y - 2, 0); yy <= std::min(y + 2, height - 1); ++yy)
                for (int xx = std::max(x - 2, 0); xx <= std::min(x + 2, width - 1); ++xx, ++dnCount)
                    dnSum += std::abs(G(x, y) - G(xx, yy));
            const float f = 1.0f + (std::sqrt(float(dnSum) / float(dnCount) / 65535.0f) - 1.0f) * N;
            const size_t at = 3 * (size_t(y) * width + x);
            float src[3], c1[3], c2[3];
            for (int c = 0; c < 3; ++c) {
                src[c] = float(source[at + c]) * unit;
                const float mean = float(sums[c]) * (unit / float(2 * m + 2));
                c1[c] = (1 - f) * src[c] + f * (src[c] - (mean - src[c]) * k);
            }
            const double dL = std::fabs(double(p.lumr * c1[0] + p.lumg * c1[1] + p.lumb * c1[2] - G(x, y) / 65535.0f));
            const float w = (1 - A) + A * float((1 - dL) * (1 - dL) * (1 - dL));
            for (int c = 0; c < 3; ++c)
                c2[c] = (1 - w) * src[c] + w * c1[c];
            const float len = std::sqrt(src[0] * src[0] + src[1] * src[1] + src[2] * src[2]);
            float u[3] = {0.57735f, 0.57735f, 0.57735f};
            if (len > 0.0f)
                for (int c = 0; c < 3; ++c)
                    u[c] = src[c] / len;
            float lu = p.lumr * u[0] + p.lumg * u[1] + p.lumb * u[2];
            if (lu <= 0.0f)
                lu = 0.001f;
            const float L2 = p.lumr * c2[0] + p.lumg * c2[1] + p.lumb * c2[2];
            for (int c = 0; c < 3; ++c)
                out[at + c] = uint16_t(int(std::clamp((1 - C) * c2[c] + (L2 / lu * C) * u[c], 0.0f, 1.0f) * 65535.0f));
        }
    return out;
}

// A picture with edges, a slope the smoothed plane follows and a flat corner.
Image testPicture(int width, int height)
{
    Image image = gentleImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t *px = image.data() + 3 * (size_t(y) * width + x);
            if (x > width / 2 && y < height / 3)
                px[0] = px[1] = px[2] = 61000;
            if (x < 4 && y > height - 5)
                px[0] = px[1] = px[2] = 0;
        }
    return image;
}

class GradientSharpen : public ToneOperatorTest
{
};

// Every pixel against the formula, over settings that reach each correction's ends and
// pictures down to a single pixel or a single row or column.
TEST_F(GradientSharpen, EveryPixelFollowsTheFormula)
{
    struct Case {
        Settings settings;
        int width, height;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.5f}, 41, 33}, // the defaults: window 13 x 13
        {{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 23, 19},   // 3 x 3 window, no correction
        {{1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f}, 30, 27},   // reach 25, every correction full
        {{0.3f, 0.8f, 0.2f, 0.5f, 0.0f, 0.3f}, 1, 1},
        {{0.3f, 0.8f, 0.2f, 0.5f, 0.5f, 0.3f}, 1, 9},
        {{0.3f, 0.8f, 0.2f, 0.5f, 0.5f, 0.3f}, 9, 1},
        {{0.6f, 0.7f, 0.0f, 0.2f, 0.3f, 0.6f}, 64, 200}, // several slices of bands
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " radius " << c.settings.radius);
        auto params = sharpenParams(c.settings);
        const Image source = testPicture(c.width, c.height);
        const Image expected = referenceSharpen(source, c.width, c.height, *params);
        const Image result = runInPlace(MP_calcPixelGradientSharpen, *params, source, c.width, c.height);
        int worst = 0;
        for (size_t i = 0; i < result.size(); ++i)
            worst = std::max(worst, std::abs(int(result[i]) - int(expected[i])));
        EXPECT_EQ(worst, 0);
        if (c.width * c.height > 100) {
            EXPECT_NE(result, source);
        }
    }
}

// The AVX2 form of the line samples gives the baseline's bits exactly, also where the
// eight lanes take different numbers of steps, run off the picture's edges, and leave a
// remainder of pixels for the plain form.
TEST_F(GradientSharpen, WideSamplesMatchThePlainForm)
{
    if (mp_simd::supportedLevel() != mp_simd::Level::Avx2)
        GTEST_SKIP() << "no AVX2 on this processor";
    const mp_simd::Level saved = mp_simd::level();
    for (const Settings &settings :
         {Settings{0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.5f}, Settings{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}) {
        auto params = sharpenParams(settings);
        const Image source = testPicture(45, 31);
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image plain = runInPlace(MP_calcPixelGradientSharpen, *params, source, 45, 31);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        const Image wide = runInPlace(MP_calcPixelGradientSharpen, *params, source, 45, 31);
        EXPECT_EQ(wide, plain) << "radius " << settings.radius;
    }
    mp_simd::setLevel(saved);
}

// "Stärke" 0 and a flat picture leave nothing to sharpen: the source comes back up to the
// conversion's last step, whatever the corrections; a black pixel takes the neutral colour
// direction and stays black.
TEST_F(GradientSharpen, NoStrengthAndFlatPicturesKeepTheSource)
{
    const Image picture = testPicture(20, 16);
    Image flat(size_t(20) * 16 * 3);
    for (size_t i = 0; i < flat.size(); i += 3) {
        flat[i] = 30000;
        flat[i + 1] = 12000;
        flat[i + 2] = 0;
    }
    const struct {
        const Image *image;
        Settings settings;
    } cases[] = {{&picture, {0.5f, 0.0f, 0.5f, 0.75f, 0.75f, 1.0f}},
                 {&flat, {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                 {&flat, {0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}}};
    for (const auto &c : cases) {
        const Image result = runInPlace(MP_calcPixelGradientSharpen, *sharpenParams(c.settings), *c.image, 20, 16);
        for (size_t i = 0; i < result.size(); ++i)
            ASSERT_LE(std::abs(int(result[i]) - int((*c.image)[i])), 1) << "value " << i;
    }
}

// Noise reduction at 1 fades the sharpening out where the 5 x 5 grey neighbourhood is
// flat: a colour edge between two colours of the same grey, far from the bright block
// whose slope the smoothed plane carries across the picture, keeps its colours there;
// without the fade the lines along that slope sharpen it.
TEST_F(GradientSharpen, NoiseReductionSparesFlatGrey)
{
    constexpr int width = 48, height = 12;
    Image image(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t *px = image.data() + 3 * (size_t(y) * width + x);
            // Both colours have the grey 19998 under the 14-bit weights of 0.3, 0.59, 0.11.
            const Pixel colour = x < 8    ? Pixel{40000, 40000, 40000}
                                 : x < 28 ? Pixel{20000, 20000, 20000}
                                          : Pixel{30000, 14914, 20000};
            std::copy(colour.begin(), colour.end(), px);
        }
    for (const float fade : {1.0f, 0.0f}) {
        const Image result = runInPlace(MP_calcPixelGradientSharpen,
                                        *sharpenParams({0.5f, 1.0f, 1.0f, 0.0f, fade, 0.0f}), image, width, height);
        bool changed = false;
        for (int y = 0; y < height; ++y)
            for (int x = 25; x <= 30; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t at = 3 * (size_t(y) * width + x) + size_t(c);
                    if (fade == 1.0f) {
                        ASSERT_EQ(result[at], converted(image[at])) << x << ", " << y;
                    }
                    changed = changed || std::abs(int(result[at]) - int(image[at])) > 1;
                }
        EXPECT_EQ(changed, fade == 0.0f);
    }
}

// Layer mode, opacity and geometry through the run's own mix: a mode without meaning
// agrees with the plain path, in place equals separate buffers, and a pixel outside
// every shape keeps its source value exactly.
TEST_F(GradientSharpen, MixInPlaceAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = testPicture(width, height);
    auto params = sharpenParams({0.5f, 0.8f, 0.3f, 0.5f, 0.3f, 0.4f});
    expectDirectMatchesMixed(kName, *params, kLayerRow, 1, source, width, height);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    setLayer(*params, kLayerRow, 0.0f, 40.0f);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    setLayer(*params, kLayerRow);
    expectGeometryGates(MP_calcPixelGradientSharpen, *params, kGeometryRow, [](uint16_t v) { return v; });
}

// Values a damaged preset may hold stay inside the window and the sums; an aborted run
// says so and leaves the destination alone.
TEST_F(GradientSharpen, OutOfRangeValuesAndAbort)
{
    constexpr int width = 16, height = 12;
    const Image source = testPicture(width, height);
    auto wild = sharpenParams({40.0f, 9.0f, 7.0f, -3.0f, 2.0f, 5.0f});
    const Image clamped = runInPlace(MP_calcPixelGradientSharpen, *sharpenParams({1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f}),
                                     source, width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelGradientSharpen, *wild, source, width, height), clamped);

    Image input = source, destination(source.size(), 7);
    auto params = sharpenParams({0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.5f});
    MP_UI_SetAbort(1);
    const int result =
        MP_CalcPixelByName(kName, width, height, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace gradient_sharpen_test
