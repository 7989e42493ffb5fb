/*
 * Checks the preview, exposure weight, histogram and line renderers against colours worked out by
 * hand, and the banded preview against the one on the calling thread. The picture tests map a
 * source rectangle onto a 32-bit ARGB buffer and then read back single pixels or compare whole
 * buffers. The limits switch, the gamma and the signed gain table are engine-wide state that
 * outlives a call, so a test sets what it depends on before it renders. The fixture clears only
 * the limits switch afterwards; a test that changes the gamma puts it back itself.
 */
#include "views/histogram_rendering.h"
#include "views/preview_rendering.h"

#include "core/curve_tables.h"
#include "core/engine_init.h"
#include "core/engine_state.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace preview_rendering_test {

// The engine is initialised once for the suite, not per test. TearDown also runs after a failed
// ASSERT, so the limits colours cannot leak into the next test.
class ViewRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void TearDown() override { MP_UI_SetShowLimits(0); }
};

// Renders one source pixel to one destination pixel. The result starts at 0, whose alpha is 0, so
// a call that writes nothing cannot match the opaque colours expected here.
uint32_t renderOne(uint16_t r, uint16_t g, uint16_t b, int applyGamma)
{
    const uint16_t px[3] = {r, g, b};
    uint32_t out = 0;
    MP_UI_RenderPreviewARGB32(1, 1, 1, 1, 1, 0, 0, 1, 1, px, &out, applyGamma);
    return out;
}

TEST_F(ViewRendering, LimitsDisplayMarksHighlightsAndShadowsWhateverTheGamma)
{
    MP_UI_SetShowLimits(1);
    struct Case {
        uint16_t r, g, b;
        uint32_t colour;
    };
    // L = (R + 2G + B) >> 2.
    const Case cases[] = {
        {65535, 65535, 65535, 0xFFFF0000u}, {0, 0, 0, 0xFF0000FFu},
        {57344, 57344, 57344, 0xFFFFFF00u}, {8191, 8191, 8191, 0xFFFF00FFu},
        {32768, 32768, 32768, 0xFF808080u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(renderOne(c.r, c.g, c.b, 0), c.colour) << c.r;
        EXPECT_EQ(renderOne(c.r, c.g, c.b, 1), c.colour) << c.r;
    }
    MP_UI_SetShowLimits(0);
    // With the limits off and no gamma, each channel is just its high byte: 0x1234 gives 0x12 and
    // 0xABCD gives 0xAB.
    EXPECT_EQ(renderOne(0x1234, 0xABCD, 0xFF00, 0), 0xFF12ABFFu);
    // The gamma is not reset by the fixture, so the old value is kept for the end of the test.
    const float gamma = MP_UI_GetGamma();
    MP_UI_SetGamma(2.0f);
    EXPECT_EQ(renderOne(32768, 0, 65535, 1), 0xFF4000FFu); // trunc((32768 / 65535)^2 x 65535) >> 8 = 64
    MP_UI_SetGamma(gamma);
}

TEST_F(ViewRendering, NearestSamplingRepeatsColumnsAndRows)
{
    // Source 2 x 2: columns 0x10.. and 0x20.. in the high byte of red.
    const uint16_t src[] = {0x1000, 0, 0, 0x2000, 0, 0, 0x3000, 0, 0, 0x4000, 0, 0};
    std::vector<uint32_t> dst(4 * 4);
    // Four columns over two source columns make a step of 0.5, and positions are truncated: column
    // 1 reads 0.5, thus source column 0, and column 2 reads 1.0.
    MP_UI_RenderPreviewARGB32(4, 4, 4, 2, 2, 0, 0, 2, 2, src, dst.data(), 0);
    const auto red = [&](int x, int y) { return int(dst[size_t(y) * 4 + size_t(x)] >> 16 & 255); };
    EXPECT_EQ(red(0, 0), 0x10);
    EXPECT_EQ(red(1, 0), 0x10);
    EXPECT_EQ(red(2, 0), 0x20);
    EXPECT_EQ(red(3, 3), 0x40);
    // A rectangle starting at half a column still samples column 0 first.
    MP_UI_RenderPreviewARGB32(2, 1, 2, 2, 2, 0.5f, 0, 2, 1, src, dst.data(), 0);
    // The step is (2 - 0.5) / 2 = 0.75 and the first position 0.5. Rounding instead of truncating
    // would pick column 1 and give 0x20.
    EXPECT_EQ(int(dst[0] >> 16 & 255), 0x10);
}

TEST_F(ViewRendering, WeightPictureAddsTheCorrectionAndClamps)
{
    MP_CalcSignedGainLUT(0.5f); // identity: correction c reads as c
    const uint16_t weight[] = {65535, 65535, 10000, 0};
    const int16_t correction[] = {1000, -32768, 5000, 0};
    std::vector<uint32_t> dst(4);
    // The sum is weight + 2 x correction. Pixel 0 gives 65535 + 2000 and is held at white; pixel 1
    // gives 65535 - 65536 = -1 and is held at black instead of wrapping round.
    MP_UI_RenderExposureGreyPreview(4, 1, 4, 4, 1, 0, 0, 4, 1, weight, correction, dst.data());
    EXPECT_EQ(dst[0], 0xFFFFFFFFu);
    EXPECT_EQ(dst[1], 0xFF000000u);
    // The table is indexed by correction + 32768, since corrections are signed. Reading it here
    // keeps the expectation free of rounding in the table; with 5000 it gives 20000 >> 8 = 78.
    const int grey = (10000 + 2 * MP_SignedGainLUT[5000 + 32768]) >> 8;
    EXPECT_EQ(dst[2], 0xFF000000u | uint32_t(grey) * 0x010101u);
    EXPECT_EQ(dst[3], 0xFF000000u);
}

TEST_F(ViewRendering, HistogramWithoutSourceOrCurvesIsBackgroundAndGrid)
{
    constexpr int width = 40, height = 20;
    std::vector<uint32_t> dst(width * height, 0);
    // A null source is reported as -2, yet the background and grid are still drawn, as the
    // comparison with the curveless picture shows.
    EXPECT_EQ(MP_UI_RenderHistogram(nullptr, dst.data(), width, 10, 10, width, height, 1, 1, 1, 1, 0, 0), -2);
    const std::vector<uint16_t> grey(16 * 16 * 3, 32768);
    std::vector<uint32_t> noCurves(width * height, 0);
    EXPECT_EQ(MP_UI_RenderHistogram(grey.data(), noCurves.data(), width, 16, 16, width, height, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(noCurves, dst);
    // The buffers started at 0, which is neither colour, so this also proves that no pixel was
    // left unwritten.
    for (uint32_t px : dst)
        ASSERT_TRUE(px == 0xFF202020u || px == 0xFF606060u);
    EXPECT_EQ(dst[0], 0xFF606060u);              // dotted frame
    EXPECT_EQ(dst[5 * width + 11], 0xFF202020u); // inside

    // A grey image fills only its own column (bin 19 or 20 of 40, by the truncated
    // weights) with the shade.
    std::vector<uint32_t> lum(width * height, 0);
    ASSERT_EQ(MP_UI_RenderHistogram(grey.data(), lum.data(), width, 16, 16, width, height, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(lum[5 * width + 11], 0xFF202020u);
    EXPECT_TRUE(lum[5 * width + 19] != 0xFF202020u || lum[5 * width + 20] != 0xFF202020u);
}

TEST_F(ViewRendering, LineStepsAreCappedByThePictureHeight)
{
    constexpr int width = 200, height = 10;
    std::vector<uint32_t> dst(width * height, 0);
    EXPECT_EQ(MP_UI_DrawLineARGB32(dst.data(), width, width, height, 0, 0, 100, 0, 255, 0, 0), 0);
    // The line spans 100 columns, but only as many pixels as the picture has rows are set: 10
    // here.
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0xFFFF0000u), 10);
    EXPECT_EQ(MP_UI_DrawLineARGB32(nullptr, width, width, height, 0, 0, 100, 0, 255, 0, 0), -2);
}

TEST_F(ViewRendering, BandedPreviewEqualsTheOneOnTheCallingThread)
{
    const int w = 301, h = 203;
    const std::vector<uint16_t> src = qm_test::patternImage(w, h);
    const float gamma = MP_UI_GetGamma();
    // The second and third cases differ only in gamma, so a table left over from 2.2 would show up
    // in the third.
    struct Case {
        int showLimits, applyGamma;
        float gamma;
    };
    // The banded form keeps its gamma table between calls: a new gamma must build it anew.
    for (const Case c : {Case{0, 0, 2.2f}, Case{0, 1, 2.2f}, Case{0, 1, 0.5f}, Case{1, 1, 0.5f}}) {
        MP_UI_SetShowLimits(c.showLimits);
        MP_UI_SetGamma(c.gamma);
        // A source rectangle off the origin, a destination row longer than its width.
        std::vector<uint32_t> here(size_t(130) * 90, 1u), banded(size_t(130) * 90, 1u);
        MP_UI_RenderPreviewARGB32(120, 90, 130, float(w), float(h), 10.5f, 3, 290, 200, src.data(), here.data(),
                                  c.applyGamma);
        MP_MT_RenderPreviewARGB32(120, 90, 130, float(w), float(h), 10.5f, 3, 290, 200, src.data(), banded.data(),
                                  c.applyGamma);
        // The comparison includes the 10 filler pixels at the end of each 130-pixel row, which
        // must keep their starting value of 1.
        EXPECT_EQ(here, banded) << c.showLimits << " " << c.applyGamma << " " << c.gamma;
        // Pixel 120 is the first filler of row 0. Equality alone would miss an overrun that both
        // forms share.
        EXPECT_EQ(banded[120], 1u) << "wrote beyond the destination width";
    }
    MP_UI_SetGamma(gamma);
}

TEST_F(ViewRendering, SourcesOfMoreThan131072ColumnsSampleTheRightColumns)
{
    // 140,000 x 1: past 131,072 columns a 32-bit column in 14-bit fixed point wraps.
    constexpr int srcWidth = 140000;
    std::vector<uint16_t> src(size_t(srcWidth) * 3, 0);
    std::vector<uint16_t> weight(srcWidth, 0);
    const std::vector<int16_t> correction(srcWidth, 0);
    // The mark fits into one byte, and 251 is prime, so a sample that is off by a power of two
    // columns cannot carry the expected mark.
    const auto mark = [](int column) { return uint32_t(column % 251); };
    for (int x = 0; x < srcWidth; ++x) {
        src[size_t(x) * 3] = uint16_t(mark(x) << 8);
        weight[size_t(x)] = uint16_t(mark(x) << 8);
    }
    // With all corrections 0 the grey picture shows the weight's high byte, which is the same mark
    // as in the red channel.
    MP_CalcSignedGainLUT(0.5f);
    struct Case {
        float dstWidth, x0, x1;
    };
    // The whole row scaled down, and the last columns at full size.
    for (const Case c : {Case{140, 0, float(srcWidth)}, Case{10, float(srcWidth - 10), float(srcWidth)}}) {
        const int width = int(c.dstWidth);
        // The first case steps by 1000, so its column 139 reads source column 139000; the second
        // steps by 1 from 139990. Both end beyond column 131,072.
        const float step = (c.x1 - c.x0) / c.dstWidth;
        const size_t pixels = size_t(width);
        std::vector<uint32_t> here(pixels), banded(pixels), grey(pixels);
        MP_UI_RenderPreviewARGB32(c.dstWidth, 1, c.dstWidth, float(srcWidth), 1, c.x0, 0, c.x1, 1, src.data(),
                                  here.data(), 0);
        MP_MT_RenderPreviewARGB32(c.dstWidth, 1, c.dstWidth, float(srcWidth), 1, c.x0, 0, c.x1, 1, src.data(),
                                  banded.data(), 0);
        MP_UI_RenderExposureGreyPreview(c.dstWidth, 1, c.dstWidth, float(srcWidth), 1, c.x0, 0, c.x1, 1, weight.data(),
                                        correction.data(), grey.data());
        for (int j = 0; j < width; ++j) {
            const uint32_t expected = mark(int(c.x0 + float(j) * step));
            ASSERT_EQ(here[size_t(j)] >> 16 & 255, expected) << c.x0 << " column " << j;
            ASSERT_EQ(banded[size_t(j)] >> 16 & 255, expected) << c.x0 << " column " << j;
            ASSERT_EQ(grey[size_t(j)] & 255, expected) << c.x0 << " column " << j;
        }
    }
}

} // namespace preview_rendering_test
