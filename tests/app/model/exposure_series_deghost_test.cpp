// Automatic de-ghosting of a series: an object that moved between the shots is marked in
// the planes of the exposure where it moved, nowhere else, and the reference and
// synthetic exposures are never compared.

#include "series_test_support.h"

#include "foundation/program_state.h"

#include "hdr/align_settings.h"

#include <gtest/gtest.h>

namespace exposure_series_deghost_test {

using namespace qm_test;

constexpr int W = 400, H = 300, PW = 200, PH = 150;

class SeriesDeGhosting : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        // The global bitmaps: a uniform object has no texture for the local ones.
        m_Settings.SetChecked(ERawCheck::DeGhostLocal, false);
        sizeSeries(m_Series, W, H, PW, PH);
    }

    // A ramp with a bright disc of radius 14 at (cx, cy), at a brightness of its own.
    static std::vector<uint16_t> SceneWithObject(float cx, float cy, float gain)
    {
        std::vector<uint16_t> image(size_t(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                const float v = dx * dx + dy * dy < 14.0f * 14.0f ? 0.95f : 0.15f + 0.5f * float(x) / float(W);
                std::fill_n(&image[(size_t(y) * W + x) * 3], 3, uint16_t(std::min(1.0f, v * gain) * 65535.0f));
            }
        return image;
    }

    CExposure *Add(const std::vector<uint16_t> &image, const char *name)
    {
        m_Series.m_Exposures.append(exposureOf(image, W, H, PW, PH, name));
        return m_Series.m_Exposures.last();
    }

    static int Marked(const int16_t *plane, int count)
    {
        return int(std::count_if(plane, plane + count, [](int16_t v) { return v != 0; }));
    }

    void DeGhost(CExposureSeries &series)
    {
        testing::internal::CaptureStdout();
        series.AutoDeGhost(0.5f, 0.5f, 0.0f, 0);
        testing::internal::GetCapturedStdout();
    }

    NeutralRawSettings m_Settings;
    CExposureSeries m_Series;
};

TEST_F(SeriesDeGhosting, AMovedObjectIsMarkedWhereItMovedOnly)
{
    // The object stands at (60, 150) in the master and the darker shot, at (140, 150) in
    // the third; both places lie on the dark part of the ramp, where it stands out.
    CExposure *dark = Add(SceneWithObject(60, 150, 0.8f), "dark.tif");
    CExposure *reference = Add(SceneWithObject(60, 150, 1.0f), "master.tif");
    CExposure *moved = Add(SceneWithObject(140, 150, 1.0f), "moved.tif");
    CExposure *synthetic = Add(SceneWithObject(60, 150, 1.0f), "");
    reference->m_bMaster = true;
    synthetic->m_bSynthetic = true;
    // Planes that must not be compared keep what they hold.
    std::fill_n(reference->m_pDeGhostPrev, PW * PH, int16_t(7));
    std::fill_n(synthetic->m_pDeGhost, W * H, int16_t(7));
    MP_UI_SetAlignMTBSize(6);
    DeGhost(m_Series);

    EXPECT_EQ(MP_UI_GetAlignMTBSize(), 6) << "the bitmap size is put back";
    EXPECT_EQ(MP_UI_GetDeGhostOption(), 0);
    EXPECT_EQ(Marked(dark->m_pDeGhost, W * H), 0) << "the same content at another brightness is no ghost";
    // Both places of the object lose weight, in both planes; far from them nothing.
    EXPECT_LT(moved->m_pDeGhost[150 * W + 60], 0);
    EXPECT_LT(moved->m_pDeGhost[150 * W + 140], 0);
    EXPECT_LT(moved->m_pDeGhostPrev[75 * PW + 70], 0);
    EXPECT_EQ(moved->m_pDeGhost[5 * W + W - 5], 0);
    EXPECT_EQ(Marked(reference->m_pDeGhostPrev, PW * PH), PW * PH);
    EXPECT_EQ(std::count(synthetic->m_pDeGhost, synthetic->m_pDeGhost + W * H, int16_t(7)), W * H);

    m_Series.ClearDeGhostCorrections();
    EXPECT_EQ(Marked(moved->m_pDeGhost, W * H), 0);
    EXPECT_EQ(Marked(synthetic->m_pDeGhost, W * H), 0);
    EXPECT_EQ(Marked(reference->m_pDeGhostPrev, PW * PH), 0);
}

TEST_F(SeriesDeGhosting, WithoutAFlaggedMasterTheFirstExposureIsTheReference)
{
    CExposure *first = Add(SceneWithObject(60, 150, 1.0f), "a.tif");
    CExposure *second = Add(SceneWithObject(140, 150, 1.0f), "b.tif");
    DeGhost(m_Series);
    EXPECT_EQ(Marked(first->m_pDeGhost, W * H), 0);
    EXPECT_GT(Marked(second->m_pDeGhost, W * H), 0);

    // An empty series has nothing to compare.
    CExposureSeries empty;
    DeGhost(empty);
    EXPECT_TRUE(empty.m_Exposures.isEmpty());
}

} // namespace exposure_series_deghost_test
