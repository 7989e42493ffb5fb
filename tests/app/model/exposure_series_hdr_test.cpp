// The series' own image: a copy of the reference exposure per pass, the preview pass
// sharpened, with the HDR docks' settings read at the moment of the calculation.

#include "series_test_support.h"

#include "model/hdr_operator_settings.h"

#include "foundation/program_state.h"

#include <gtest/gtest.h>

namespace exposure_series_hdr_test {

using namespace qm_test;

// Previews as large as the images: within the engine's preview size, which the
// calculation then keeps.
constexpr int W = 48, H = 32, PW = W, PH = H;

class SeriesHDRImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        MP_UI_SetPreviewSize(1.0f);
        sizeSeries(m_Series, W, H, PW, PH);
    }
    void TearDown() override
    {
        CProgramState::Instance()->m_bPreviewMode = true;
        MP_UI_SetPreviewSize(1.0f);
    }

    // An exposure of a gradient scaled by `gain`, at the given average luminance.
    CExposure *Add(float gain, float luminance, bool master = false)
    {
        std::vector<uint16_t> image = gradientImage(W, H);
        for (uint16_t &v : image)
            v = uint16_t(float(v) * gain);
        CExposure *e = exposureOf(image, W, H, PW, PH, "");
        e->m_fAvgLuminance = luminance;
        e->m_bMaster = master;
        if (master)
            m_Series.m_pMaster = e;
        m_Series.m_Exposures.append(e);
        return e;
    }

    void Calculate(bool preview)
    {
        CProgramState::Instance()->m_bPreviewMode = preview;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m_Series.CalcHDRImage(true, false));
        testing::internal::GetCapturedStdout();
    }

    NeutralRawSettings m_Settings;
    CExposureSeries m_Series;
};

TEST_F(SeriesHDRImage, EachPassCopiesTheReferenceAtItsSize)
{
    Add(0.3f, 0.1f);
    const CExposure *master = Add(0.8f, 0.4f, true);

    Calculate(true);
    ASSERT_NE(m_Series.m_pImage, nullptr);
    std::fill_n(m_Series.m_pImage, W * H * 3, uint16_t(3));
    Calculate(true);
    EXPECT_EQ(m_Series.m_pImage[0], 3) << "with the preview mode on only the preview changes";
    EXPECT_EQ(QSize(int(m_Series.m_iWidthPrev), int(m_Series.m_iHeightPrev)), QSize(PW, PH));
    const std::vector<uint16_t> sharpened = pixels(m_Series.m_pImagePrev, PW, PH);

    Calculate(false);
    EXPECT_FALSE(CProgramState::Instance()->m_bPreviewMode) << "the mode is as it was";
    EXPECT_EQ(pixels(m_Series.m_pImage, W, H), pixels(master->m_pImage, W, H)) << "an exact copy at full size";
    EXPECT_EQ(pixels(m_Series.m_pImagePrev, PW, PH), sharpened) << "both passes ran";
}

TEST_F(SeriesHDRImage, TheReferenceFallsBackAmongTheActiveExposures)
{
    const struct {
        std::vector<float> luminances;
        std::vector<bool> active;
        int master; // -1: none
        int reference;
        const char *what;
    } cases[] = {
        {{0.3f, 0.6f}, {false, true}, 0, 1, "the only active one, though not the master"},
        {{0.3f, 0.6f}, {true, true}, -1, 0, "the last darker than 0.5"},
        {{0.6f, 0.7f}, {true, true}, -1, 1, "none darker: the middle one"},
        {{0.2f, 0.4f, 0.6f}, {true, true, true}, 2, 2, "the master"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CExposureSeries series;
        sizeSeries(series, W, H, PW, PH);
        for (size_t i = 0; i < c.luminances.size(); ++i) {
            std::vector<uint16_t> image(size_t(W) * H * 3, uint16_t(1000 * (i + 1)));
            CExposure *e = exposureOf(image, W, H, PW, PH, "");
            e->m_fAvgLuminance = c.luminances[i];
            e->m_bActive = c.active[i];
            e->m_bMaster = int(i) == c.master;
            series.m_Exposures.append(e);
        }
        CProgramState::Instance()->m_bPreviewMode = false;
        testing::internal::CaptureStdout();
        series.CalcHDRImage(true, false);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(series.m_pImage[0], 1000 * (c.reference + 1));
    }
}

TEST_F(SeriesHDRImage, TheDocksSettingsAreReadWhenItCalculates)
{
    struct Docks : CHDROperatorDefaults {
        Docks() { RegisterHDROperatorSettings(this); }
        ~Docks() override { RegisterHDROperatorSettings(nullptr); }
    } docks;
    CExposure *a = Add(0.5f, 0.2f, true);
    CExposure *b = Add(0.9f, 0.6f);
    a->m_fGlobalWeight = b->m_fGlobalWeight = 0.9f;
    // Without the exposure dock the weights stay as they are.
    Calculate(true);
    EXPECT_EQ(b->m_fGlobalWeight, 0.9f);
    docks.m_iWeightPresetIndex = 1;
    Calculate(true);
    EXPECT_EQ(a->m_fGlobalWeight, 0.5f);
    EXPECT_EQ(b->m_fGlobalWeight, 0.5f);

    float parameters[11][256];
    std::fill_n(&parameters[0][0], 11 * 256, 1.0f);
    CHDROperatorDefaults().GetParameters(parameters);
    EXPECT_EQ(parameters[2][0], 0.2f) << "\"Durchschnitt\" with its preset";
    EXPECT_EQ(std::count(&parameters[0][0], &parameters[0][0] + 11 * 256, 0.0f), 11 * 256 - 1);
    EXPECT_EQ(CHDROperatorDefaults().GetCurrentKernel(), QStringLiteral("MP_calcPixelHDRaverage"));

    // The 360-degree flag turns the panorama mode on for the calculation only.
    MP_UI_SetPanoramaMode(0);
    MP_UI_SetPanorama360(1);
    Calculate(true);
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 0);
    MP_UI_SetPanorama360(0);
}

TEST_F(SeriesHDRImage, SyntheticExposuresFollowTheSizeOfThePass)
{
    CExposure *master = Add(0.7f, 0.4f, true);
    CExposure *synthetic = Add(0.7f, 0.4f);
    synthetic->m_bSynthetic = true;
    synthetic->m_fExposureValue = 0.5f;
    synthetic->m_bSyntheticPrev = true;
    std::fill_n(synthetic->m_pImage, W * H * 3, uint16_t(1));
    Calculate(false);
    // Last computed at preview size: the full-size pass computes it at full size, the
    // master at the neutral value (up to the curve table's rounding).
    for (size_t i = 0; i < size_t(W) * H * 3; ++i)
        ASSERT_NEAR(synthetic->m_pImage[i], master->m_pImage[i], 1) << i;
    EXPECT_FALSE(synthetic->m_bSyntheticPrev);
}

} // namespace exposure_series_hdr_test
