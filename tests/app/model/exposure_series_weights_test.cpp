// The global HDR weights of a series by their four rules.

#include "model/exposure_series.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "hdr/align_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace exposure_series_weights_test {

constexpr int kSide = 64;

// Preview pixel (x, y) of a scene with vertical stripes, each four pixels wide, shown at
// `luminance` on average; `shifted` moves the stripes by two pixels, so that about half
// of the structure no longer agrees.
uint16_t SceneValue(int x, int y, float luminance, bool shifted)
{
    const int stripe = ((x + (shifted ? 2 : 0)) / 4 + y / 32) % 4;
    const float v = luminance * (0.4f + 0.4f * float(stripe));
    return uint16_t(std::min(1.0f, v) * 65535.0f);
}

CExposure *SceneExposure(float luminance, bool shifted = false)
{
    auto *e = new CExposure;
    e->m_iWidth = e->m_iWidthPrev = kSide;
    e->m_iHeight = e->m_iHeightPrev = kSide;
    EXPECT_TRUE(e->Allocate());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c)
                e->m_pImagePrev[(y * kSide + x) * 3 + c] = e->m_pImage[(y * kSide + x) * 3 + c] =
                    SceneValue(x, y, luminance, shifted);
    e->m_fGlobalWeight = 0.123f;
    return e;
}

CExposure *GreyExposure(float luminance)
{
    auto *e = SceneExposure(0.0f);
    std::fill_n(e->m_pImagePrev, kSide * kSide * 3, uint16_t(luminance * 65535.0f));
    return e;
}

class GlobalWeights : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
        MP_UI_SetLogOutput(0);
    }
    void SetUp() override
    {
        m_Series.m_iWidth = m_Series.m_iWidthPrev = kSide;
        m_Series.m_iHeight = m_Series.m_iHeightPrev = kSide;
    }
    float Weight(int i) const { return m_Series.m_Exposures[i]->m_fGlobalWeight; }
    void Weigh(int index)
    {
        testing::internal::CaptureStdout();
        m_Series.CalcGlobalHDRWeights(index);
        testing::internal::GetCapturedStdout();
    }
    CExposureSeries m_Series;
};

TEST_F(GlobalWeights, EqualAndLuminanceRules)
{
    for (float luminance : {0.4f, 0.9f, 0.0f, 0.65f})
        m_Series.m_Exposures.append(GreyExposure(luminance));
    for (int index : {0, 5, -1}) {
        Weigh(index);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Weight(i), 0.123f) << "index " << index;
    }
    Weigh(2);
    EXPECT_NEAR(Weight(0), 1.0f, 1e-3);
    EXPECT_NEAR(Weight(1), 0.293f, 1e-3);
    EXPECT_NEAR(Weight(2), 0.368f, 1e-3);
    EXPECT_NEAR(Weight(3), 0.5f, 1e-3);
    Weigh(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Weight(i), 0.5f);
}

TEST_F(GlobalWeights, CongruenceRulesCompareWithTheMaster)
{
    // The master, the same scene darker (congruent), the scene shifted, and a synthetic one.
    m_Series.m_Exposures = {SceneExposure(0.5f), SceneExposure(0.25f), SceneExposure(0.5f, true),
                            SceneExposure(0.9f, true)};
    m_Series.m_Exposures[0]->m_bMaster = true;
    m_Series.m_Exposures[3]->m_bSynthetic = true;
    m_Series.m_pMaster = m_Series.m_Exposures[0];
    MP_UI_SetAlignMTBSize(6);

    Weigh(3);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_NEAR(Weight(1), 1.0f, 0.02f) << "the same scene agrees all over";
    const float shifted = Weight(2);
    EXPECT_LT(shifted, 0.8f);
    EXPECT_GT(shifted, 0.0f);
    EXPECT_FLOAT_EQ(Weight(3), 1.0f);

    // Rule 4 scales each congruence by how far the exposure lies from the middle.
    const float congruent = Weight(1);
    Weigh(4);
    const auto spread = [&](int i) {
        const float l = MP_MT_GetAverageLuminance(kSide, kSide, m_Series.m_Exposures[i]->m_pImagePrev);
        return std::pow(2.0f * std::fabs(0.5f - l), 0.25f) * 0.5f + 0.5f;
    };
    EXPECT_NEAR(Weight(1), spread(1) * congruent, 1e-5);
    EXPECT_NEAR(Weight(2), spread(2) * shifted, 1e-5);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(3), 1.0f);
    // The bitmaps were built with 4 levels, and the setting is as before.
    EXPECT_EQ(MP_UI_GetAlignMTBSize(), 6);
    MP_UI_SetAlignMTBSize(4);
}

TEST_F(GlobalWeights, WithoutAMasterTheFirstExposureIsTheReference)
{
    m_Series.m_Exposures = {SceneExposure(0.5f), SceneExposure(0.3f), SceneExposure(0.5f, true)};
    Weigh(3);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_NEAR(Weight(1), 1.0f, 0.02f);
    EXPECT_LT(Weight(2), 0.8f);
}

} // namespace exposure_series_weights_test
