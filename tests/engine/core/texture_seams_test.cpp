#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/texture_seams.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace texture_seams_test
{

using Image = std::vector<uint16_t>;

class TextureSeams : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

const uint16_t *pixel(const Image &image, int width, int x, int y)
{
    return image.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
}

TEST_F(TextureSeams, ShiftWrapsAroundAndHalfShiftTwiceIsTheIdentity)
{
    constexpr int W = 5, H = 3;
    const Image source = qm_test::patternImage(W, H);
    Image shifted(source.size());
    MP_TextureShift(W, H, source.data(), shifted.data(), 2, 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pixel(shifted, W, (x + 2) % W, (y + 1) % H)[c], pixel(source, W, x, y)[c]) << x << "," << y;
    // A negative shift is the shift the other way round.
    Image back(source.size());
    MP_TextureShift(W, H, shifted.data(), back.data(), -2, -1);
    EXPECT_EQ(back, source);

    constexpr int S = 8;
    const Image square = qm_test::patternImage(S, S);
    Image once(square.size()), twice(square.size());
    MP_TextureShift(S, S, square.data(), once.data(), S / 2, S / 2);
    MP_TextureShift(S, S, once.data(), twice.data(), S / 2, S / 2);
    EXPECT_EQ(twice, square);
    // In place it would read what it has written: it does nothing.
    Image same = square;
    MP_TextureShift(S, S, same.data(), same.data(), 1, 0);
    EXPECT_EQ(same, square);
}

TEST_F(TextureSeams, MirrorWeightsRiseFromTheEdgeToTheMiddle)
{
    // trunc((0.5 + 0.5 sqrt(d / 512)) x 16384) with the distance d from the edge.
    const struct {
        int index;
        int32_t weight;
    } cases[] = {{0, 8192},    {1, 8554},    {256, 13984}, {511, 16375},
                 {512, 16384}, {513, 16375}, {768, 13984}, {1023, 8554}};
    for (const auto &c : cases)
        EXPECT_EQ(MP_TextureMirrorWeight(c.index, 1024), c.weight) << c.index;
}

TEST_F(TextureSeams, MirrorPassesAverageTheEdgesAndKeepTheMiddle)
{
    constexpr int W = 8, H = 6;
    const Image source = qm_test::patternImage(W, H);
    Image rows(source.size());
    MP_TextureMirrorRows(W, H, source.data(), rows.data());
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c) {
            // Column 0 becomes the average, rounded down, of the two edges.
            const int average = (pixel(source, W, 0, y)[c] + pixel(source, W, W - 1, y)[c]) / 2;
            EXPECT_EQ(pixel(rows, W, 0, y)[c], average) << y;
            EXPECT_EQ(pixel(rows, W, W / 2, y)[c], pixel(source, W, W / 2, y)[c]) << y;
            // Column 2 of 8: d = 2 of half 4, W = trunc((0.5 + 0.5 sqrt(0.5)) 16384) = 13984.
            const int blended = (pixel(source, W, 2, y)[c] * 13984 + pixel(source, W, 5, y)[c] * (16384 - 13984)) >> 14;
            EXPECT_EQ(pixel(rows, W, 2, y)[c], blended) << y;
        }

    Image columns(source.size());
    MP_TextureMirrorColumns(W, H, rows.data(), columns.data());
    for (int x = 0; x < W; ++x)
        for (int c = 0; c < 3; ++c) {
            const int average = (pixel(rows, W, x, 0)[c] + pixel(rows, W, x, H - 1)[c]) / 2;
            EXPECT_EQ(pixel(columns, W, x, 0)[c], average) << x;
            EXPECT_EQ(pixel(columns, W, x, H / 2)[c], pixel(rows, W, x, H / 2)[c]) << x;
        }
}

TEST_F(TextureSeams, RadialBlendKeepsTheCentreAndTakesTheShiftedBorder)
{
    constexpr int S = 16;
    const Image shifted(size_t(S) * S * 3, 40000);
    Image image(shifted.size(), 1000);
    MP_TextureRadialBlend(S, image.data(), shifted.data());
    const struct {
        int x, y;
        uint16_t value;
    } cases[] = {
        {8, 8, 1000},  // the centre
        {8, 4, 1000},  // half the radius up: still the whole image
        {0, 0, 40000}, // a corner lies beyond the radius
        {0, 8, 40000}, // on the left edge the base is 0
        // Six rows up (distance 0.75, base 0.5) on the vertical axis the exponent is 0.15:
        // W = trunc(0.5^0.15 x 16384) = 14766.
        {8, 2, uint16_t((1000 * 14766 + 40000 * (16384 - 14766)) >> 14)},
    };
    for (const auto &c : cases)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(pixel(image, S, c.x, c.y)[ch], c.value) << c.x << "," << c.y;
    // At about the same distance the diagonal, with the exponent 1.5, keeps less of the
    // image (takes more of the shifted copy) than the axis.
    EXPECT_GT(pixel(image, S, 4, 4)[0], pixel(image, S, 8, 2)[0]);
}

TEST_F(TextureSeams, SeamStencilsPairUpAlongBothSeams)
{
    float x[200], y[200], r[200];
    const struct {
        float radius;
        int count;
    } cases[] = {{0.1f, 14}, {0.06f, 24}, {0.05f, 30}, {0.03f, 50}, {0.001f, 200}, {0.0f, 0}, {1.0f, 0}};
    for (const auto &c : cases) {
        ASSERT_EQ(MP_TextureSeamStencils(c.radius, x, y, r, 200), c.count) << c.radius;
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(r[k], c.radius);
    }

    // Radius 0.1: seven pairs, h = 3; the middle pair sways furthest (0.15 x 0.1), the ends
    // not at all; the positions along the seam run from 0.08 to 0.92.
    ASSERT_EQ(MP_TextureSeamStencils(0.1f, x, y, r, 200), 14);
    EXPECT_FLOAT_EQ(x[0], 0.5f);
    EXPECT_FLOAT_EQ(y[0], 0.08f);
    EXPECT_FLOAT_EQ(x[1], 0.08f);
    EXPECT_FLOAT_EQ(y[1], 0.5f);
    EXPECT_FLOAT_EQ(x[6], 0.515f); // k = 3 is odd: to the right of the vertical seam
    EXPECT_FLOAT_EQ(y[6], 0.5f);
    EXPECT_FLOAT_EQ(x[7], 0.5f);
    EXPECT_FLOAT_EQ(y[7], 0.485f);
    EXPECT_FLOAT_EQ(x[4], 0.5f - 0.015f * 2.0f / 3.0f); // k = 2 is even: to the left
    EXPECT_FLOAT_EQ(y[13], 0.5f);
    EXPECT_FLOAT_EQ(x[13], 0.92f);
    // The list is cut at its capacity, whole pairs only.
    EXPECT_EQ(MP_TextureSeamStencils(0.1f, x, y, r, 5), 4);
}

} // namespace texture_seams_test

namespace texture_seams_test
{

TEST_F(TextureSeams, BlendAddsWeightedBytesAndStoresTheMean)
{
    constexpr int W = 3, H = 2;
    const std::vector<uint8_t> first(W * H * 3, 255), second(W * H * 3, 0);
    std::vector<float> sums(W * H * 3, 0.0f);
    // Weights 1 and 3 of 255 and 0 give a quarter: trunc(0.25 x 65535) = 16383.
    MP_TextureBlendAdd(W, H, first.data(), 1.0f * 0.003921569f, sums.data());
    MP_TextureBlendAdd(W, H, second.data(), 3.0f * 0.003921569f, sums.data());
    std::vector<uint16_t> out(W * H * 3, 7);
    MP_TextureBlendStore(W, H, sums.data(), 4.0f, out.data());
    for (const uint16_t value : out)
        EXPECT_EQ(value, 16383);
    // A single anchor of 255 at any weight gives the top of the range, not past it.
    std::fill(sums.begin(), sums.end(), 0.0f);
    MP_TextureBlendAdd(W, H, first.data(), 0.5f * 0.003921569f, sums.data());
    MP_TextureBlendStore(W, H, sums.data(), 0.5f, out.data());
    EXPECT_EQ(out[0], 65535);
    // Nothing reached: nothing is stored instead of 0 / 0.
    std::vector<uint16_t> untouched(W * H * 3, 7);
    MP_TextureBlendStore(W, H, sums.data(), 0.0f, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint16_t>(W * H * 3, 7));
}

} // namespace texture_seams_test

namespace texture_seams_test
{

std::vector<float> g_TextureSeamsReports;

void textureSeamsRecordProgress(int stepId, float fraction)
{
    if (stepId == 1)
        g_TextureSeamsReports.push_back(fraction);
}

TEST_F(TextureSeams, EdgeMatchingByMethodOnASmallTexture)
{
    constexpr int S = 64;
    // Red rises to the right, green downwards: every edge differs from the one opposite.
    Image ramp(size_t(S) * S * 3);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            uint16_t *px = ramp.data() + (size_t(y) * S + size_t(x)) * 3;
            px[0] = uint16_t(x * 1000);
            px[1] = uint16_t(y * 900);
            px[2] = 20000;
        }
    Image work(ramp.size());

    Image none = ramp;
    MP_TextureMatchEdges(0, S, none.data(), work.data(), 0.1f);
    EXPECT_EQ(none, ramp);

    Image mirrored = ramp, expected(ramp.size());
    MP_TextureMatchEdges(1, S, mirrored.data(), work.data(), 0.1f);
    MP_TextureMirrorRows(S, S, ramp.data(), work.data());
    MP_TextureMirrorColumns(S, S, work.data(), expected.data());
    EXPECT_EQ(mirrored, expected);

    Image radial = ramp;
    MP_TextureMatchEdges(2, S, radial.data(), work.data(), 0.1f);
    expected = ramp;
    MP_TextureShift(S, S, ramp.data(), work.data(), S / 2, S / 2);
    MP_TextureRadialBlend(S, expected.data(), work.data());
    EXPECT_EQ(radial, expected);

    // Stencils: discs of radius 0.1 x 64 are copied onto the seams only, and every search
    // is reported, ending at 0.8 of the creation.
    const MP_ProgressReporter reporter = MP_GetProgressReporter();
    MP_SetProgressReporter(textureSeamsRecordProgress);
    g_TextureSeamsReports.clear();
    Image stencilled = ramp;
    {
        const MP_ProgressWindowScope scope;
        MP_SetProgressWindow({1, 0.0f, 1.0f});
        MP_TextureMatchEdges(3, S, stencilled.data(), work.data(), 0.1f);
    }
    MP_SetProgressReporter(reporter);
    ASSERT_FALSE(g_TextureSeamsReports.empty());
    EXPECT_FLOAT_EQ(g_TextureSeamsReports.front(), 0.5f);
    EXPECT_FLOAT_EQ(g_TextureSeamsReports.back(), 0.8f);
    EXPECT_GE(g_TextureSeamsReports.size(), size_t(1 + 14 + 2));
    bool seamChanged = false;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const bool farFromEdges = x >= 16 && x < S - 16 && y >= 16 && y < S - 16;
            const bool changed = pixel(stencilled, S, x, y)[0] != pixel(ramp, S, x, y)[0] ||
                                 pixel(stencilled, S, x, y)[1] != pixel(ramp, S, x, y)[1];
            if (farFromEdges)
                EXPECT_FALSE(changed) << x << "," << y;
            else if (x == 0 || x == S - 1)
                seamChanged = seamChanged || changed;
        }
    EXPECT_TRUE(seamChanged);

    // Unknown methods, a missing scratch image or one shared with the image change nothing.
    Image kept = ramp;
    MP_TextureMatchEdges(4, S, kept.data(), work.data(), 0.1f);
    MP_TextureMatchEdges(1, S, kept.data(), nullptr, 0.1f);
    MP_TextureMatchEdges(1, S, kept.data(), kept.data(), 0.1f);
    EXPECT_EQ(kept, ramp);
}

} // namespace texture_seams_test
