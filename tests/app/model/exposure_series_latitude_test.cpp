// Exposure optimisation on series whose right spread is known: the exposures' preview
// luminances after the run are the points of the gamma curve between the darkest and the
// brightest one.

#include "model/exposure_series.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace exposure_series_latitude_test {

// Both sizes have the same 3:2 shape, and the images made here depend only on the column, so full
// image and preview start with the same average.
constexpr int kWidth = 48, kHeight = 32;
constexpr int kPreviewWidth = 24, kPreviewHeight = 16;

// Grey with a gentle horizontal ramp around `luminance`, at both sizes.
CExposure *RampExposure(float luminance, const char *name)
{
    // The sizes are set before Allocate, and the two fills below write exactly that many RGB
    // pixels. The caller owns the returned exposure.
    auto *e = new CExposure;
    e->m_iWidth = kWidth;
    e->m_iHeight = kHeight;
    e->m_iWidthPrev = kPreviewWidth;
    e->m_iHeightPrev = kPreviewHeight;
    EXPECT_TRUE(e->Allocate());
    const auto fill = [luminance](uint16_t *image, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The ramp runs from luminance - 0.02 in the first column to luminance + 0.02 in
                // the last, so its mean stays at `luminance`: 0.5 gives 0.48 to 0.52. Dividing by
                // w - 1 needs a width above one, and the luminance must lie within 0.02 to 0.98
                // for the 16-bit cast to hold the result.
                const float v = luminance + 0.04f * (float(x) / float(w - 1) - 0.5f);
                for (int c = 0; c < 3; ++c)
                    image[(y * w + x) * 3 + c] = uint16_t(v * 65535.0f);
            }
    };
    fill(e->m_pImage, kWidth, kHeight);
    fill(e->m_pImagePrev, kPreviewWidth, kPreviewHeight);
    e->m_strFileName = QString::fromLatin1(name);
    return e;
}

float PreviewLuminance(const CExposure *e)
{
    // Reads with the fixed preview size, so it fits only exposures built by RampExposure.
    return MP_GetAverageLuminance(kPreviewWidth, kPreviewHeight, e->m_pImagePrev);
}
float FullLuminance(const CExposure *e)
{
    return MP_GetAverageLuminance(kWidth, kHeight, e->m_pImage);
}

class Latitude : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override
    {
        // The log output is engine-wide state and a run leaves it at 1. Starting from 0 is what
        // lets a test see that the run itself switched it on.
        MP_UI_SetLogOutput(0);
        m_Series.m_iWidth = kWidth;
        m_Series.m_iHeight = kHeight;
        m_Series.m_iWidthPrev = kPreviewWidth;
        m_Series.m_iHeightPrev = kPreviewHeight;
    }
    void TearDown() override { MP_UI_SetLogOutput(0); }

    std::string Optimize()
    {
        // The run reports on stdout; the captured text is returned so that the tests can search
        // it.
        testing::internal::CaptureStdout();
        m_Series.OptimizeLatitude();
        return testing::internal::GetCapturedStdout();
    }
    CExposureSeries m_Series;
};

TEST_F(Latitude, ExposuresSpreadOnTheGammaCurve)
{
    // With n exposures, number i belongs at min + (i / (n - 1))^1.7 x (max - min). For three
    // exposures from 0.2 to 0.8 the middle one has 0.5^1.7 = 0.30779, times 0.6 plus 0.2 gives
    // 0.38467. Targets stand in the order of the luminances, as both are compared by index.
    struct Case {
        std::vector<float> luminances;
        std::vector<float> targets;
        const char *what;
    } cases[] = {
        // 0.2 + 0.5^1.7 x 0.6
        {{0.2f, 0.5f, 0.8f}, {0.2f, 0.38467f, 0.8f}, "a wide series keeps its ends"},
        // min 0.45^(5/3), max 0.52^0.6, middle min + 0.5^1.7 (max - min)
        {{0.45f, 0.5f, 0.52f}, {0.26425f, 0.39082f, 0.67546f}, "a narrow series is widened first"},
        // 0.1 + (1/3)^1.7 x 0.8 and 0.1 + (2/3)^1.7 x 0.8
        {{0.1f, 0.3f, 0.5f, 0.9f}, {0.1f, 0.22359f, 0.50155f, 0.9f}, "four exposures"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The exposures of the previous case are freed first, then their dangling pointers are
        // dropped from the list before new ones are appended.
        qDeleteAll(m_Series.m_Exposures);
        m_Series.m_Exposures.clear();
        for (float luminance : c.luminances)
            m_Series.m_Exposures.append(RampExposure(luminance, "shot.tif"));
        const std::string printed = Optimize();
        for (size_t i = 0; i < c.targets.size(); ++i) {
            EXPECT_NEAR(PreviewLuminance(m_Series.m_Exposures[qsizetype(i)]), c.targets[i], 2e-3) << i;
            // The full-size image follows its preview.
            EXPECT_NEAR(FullLuminance(m_Series.m_Exposures[qsizetype(i)]), c.targets[i], 3e-3) << i;
        }
        // The name and " dlum: " appear when exposures are really adjusted; the test of the short
        // series relies on " dlum: " being absent.
        EXPECT_NE(printed.find("shot.tif: "), std::string::npos);
        EXPECT_NE(printed.find(" dlum: "), std::string::npos);
        EXPECT_NE(printed.find("ms OptimizeLatitude Full"), std::string::npos);
    }
}

TEST_F(Latitude, SyntheticExposuresAndShortSeriesAreLeftAsTheyAre)
{
    m_Series.m_Exposures = {RampExposure(0.2f, "a"), RampExposure(0.5f, "b")};
    // A synthetic exposure neither counts nor changes.
    CExposure *synthetic = RampExposure(0.95f, "s");
    synthetic->m_bSynthetic = true;
    m_Series.m_Exposures.append(synthetic);
    // One preview row of 72 values is enough to notice a change, since the ramp is the same in
    // every row.
    const std::vector<uint16_t> before(synthetic->m_pImagePrev, synthetic->m_pImagePrev + kPreviewWidth * 3);
    // If the synthetic exposure counted, this one would be the middle of three and would be moved,
    // so its first value must stay.
    const uint16_t middle = m_Series.m_Exposures[1]->m_pImage[0];
    const std::string printed = Optimize();
    EXPECT_NE(printed.find("Bilder:2 "), std::string::npos);
    EXPECT_EQ(printed.find(" dlum: "), std::string::npos);
    EXPECT_EQ(m_Series.m_Exposures[1]->m_pImage[0], middle);
    EXPECT_EQ(std::vector<uint16_t>(synthetic->m_pImagePrev, synthetic->m_pImagePrev + kPreviewWidth * 3), before);
    // The diagnostic output is switched on at the end, whatever it was.
    EXPECT_EQ(MP_UI_GetLogOutput(), 1);

    // With a third loaded exposure the synthetic one still stays out.
    m_Series.m_Exposures.insert(2, RampExposure(0.8f, "c"));
    // Inserted before the synthetic exposure, the new one completes the series 0.2, 0.5, 0.8 of
    // the first test, hence 0.38467 again. Were the synthetic 0.95 counted too, the second of four
    // points would lie near 0.2 + (1/3)^1.7 x 0.75 = 0.316.
    Optimize();
    EXPECT_NEAR(PreviewLuminance(m_Series.m_Exposures[1]), 0.38467f, 2e-3);
    EXPECT_EQ(std::vector<uint16_t>(synthetic->m_pImagePrev, synthetic->m_pImagePrev + kPreviewWidth * 3), before);
}

} // namespace exposure_series_latitude_test
