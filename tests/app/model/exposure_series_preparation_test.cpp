// The make-up of a series after loading: the preparation steps as the RAW development
// window asks for them, the switch between loaded and synthetic exposures, removal, and
// the preview size that follows the view.

#include "series_test_support.h"

#include "foundation/program_state.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace exposure_series_preparation_test {

using namespace qm_test;

constexpr int W = 64, H = 48;

class SeriesPreparation : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_fPreviewSize = MP_UI_GetPreviewSize();
        MP_UI_SetPreviewSize(1.0f);
        sizeSeries(m_Series, W, H, W, H);
    }
    void TearDown() override
    {
        MP_UI_SetPreviewSize(m_fPreviewSize);
        MP_UI_SetPreviewSizeMode(0);
    }

    // A loaded exposure of uniform grey, with its file when a path is given.
    CExposure *Add(float grey, const QString &path = QString())
    {
        std::vector<uint16_t> image(size_t(W) * H * 3, uint16_t(grey * 65535.0f));
        CExposure *e = exposureOf(image, W, H, W, H, "");
        e->m_strFilePath = path;
        e->m_strFileName = FileNameFromPath(path);
        m_Series.m_Exposures.append(e);
        return e;
    }

    template <class Call> auto Quiet(Call call)
    {
        testing::internal::CaptureStdout();
        auto result = call();
        testing::internal::GetCapturedStdout();
        return result;
    }

    float m_fPreviewSize = 1.0f;
    NeutralRawSettings m_Settings;
    RecordingHost m_Host;
    CExposureSeries m_Series;
};

TEST_F(SeriesPreparation, SyntheticSwitchCreatesAndTurnsExposures)
{
    CExposure *master = Add(0.5f, QStringLiteral("/photos/master.tif"));
    m_Series.UpdateMaster();
    ASSERT_EQ(m_Series.m_pMaster, master);

    // A series of one exposure gets no synthetic one, and the master is never switched.
    EXPECT_TRUE(Quiet([&] { return m_Series.SetSyntheticExposure(nullptr, 0.3f, true, true); }));
    EXPECT_TRUE(Quiet([&] { return m_Series.SetSyntheticExposure(master, -1.0f, true, true); }));
    EXPECT_FALSE(master->m_bSynthetic);
    ASSERT_EQ(m_Series.m_Exposures.size(), 1);

    // A file that is gone: the exposure cannot turn back into its photograph later.
    CExposure *loaded = Add(0.2f, QDir::current().absoluteFilePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(Quiet([&] { return m_Series.SetSyntheticExposure(nullptr, 0.3f, false, false); }));
    ASSERT_EQ(m_Series.m_Exposures.size(), 3);
    CExposure *created = m_Series.m_Exposures.first();
    EXPECT_TRUE(created->m_bSynthetic) << "added at the front without append";
    EXPECT_EQ(created->m_fExposureValue, 0.3f);

    // A loaded exposure becomes the master's picture at the neutral value.
    EXPECT_FALSE(Quiet([&] { return m_Series.SetSyntheticExposure(loaded, 0.9f, true, false); }));
    EXPECT_TRUE(loaded->m_bSynthetic);
    EXPECT_EQ(loaded->m_fExposureValue, 0.5f);
    EXPECT_EQ(pixels(loaded->m_pImagePrev, W, H), pixels(master->m_pImagePrev, W, H));

    // Turned back, it needs its file; without one it leaves the series, and so does a
    // synthetic exposure that never had a file.
    for (CExposure *e : {loaded, created}) {
        const bool single = e == created;
        EXPECT_EQ(Quiet([&] { return m_Series.SetSyntheticExposure(e, -1.0f, true, false); }), single);
        EXPECT_FALSE(m_Series.m_Exposures.contains(e));
    }
    EXPECT_EQ(m_Series.m_Exposures.size(), 1);
}

TEST_F(SeriesPreparation, RemovalKeepsOrDropsTheMaster)
{
    CExposure *other = Add(0.6f);
    CExposure *master = Add(0.3f);
    m_Series.UpdateMaster();
    ASSERT_EQ(m_Series.m_pMaster, master);

    Quiet([&] {
        m_Series.RemoveExposure(master, true, false);
        return 0;
    });
    EXPECT_EQ(m_Series.m_Exposures.size(), 2) << "the master stays without allow-master";

    // Detached without a new master choice: the exposure goes back to the caller.
    m_Series.DetachExposure(other, false, false);
    EXPECT_EQ(m_Series.m_Exposures.size(), 1);
    std::unique_ptr<CExposure> detached(other);

    Quiet([&] {
        m_Series.RemoveExposure(master, true, true);
        return 0;
    });
    EXPECT_TRUE(m_Series.m_Exposures.isEmpty());
    EXPECT_EQ(m_Series.m_pMaster, nullptr);
}

TEST_F(SeriesPreparation, PreparationFollowsTheRawDevelopmentWindow)
{
    CExposure *master = Add(0.5f);
    CExposure *synthetic = Add(0.5f);
    synthetic->m_bSynthetic = true;
    synthetic->m_fExposureValue = 0.5f;
    m_Series.UpdateMaster();
    std::fill_n(synthetic->m_pImagePrev, W * H * 3, uint16_t(1));

    // The optimisation group alone, with its box off, still recomputes the synthetic ones.
    m_Settings.SetChecked(ERawCheck::OptimizeGroup, true);
    m_Settings.SetChecked(ERawCheck::OptimizeExposure, false);
    Quiet([&] {
        m_Series.PrepareSeries(nullptr);
        return 0;
    });
    EXPECT_EQ(pixels(synthetic->m_pImagePrev, W, H), pixels(master->m_pImagePrev, W, H));

    // One exposure is never de-ghosted.
    m_Settings.SetChecked(ERawCheck::OptimizeGroup, false);
    m_Settings.SetChecked(ERawCheck::DeGhostGroup, true);
    CExposure *moved = Add(0.8f);
    std::fill_n(moved->m_pDeGhost, W * H, int16_t(5));
    Quiet([&] {
        m_Series.PrepareSeries(moved);
        return 0;
    });
    EXPECT_EQ(std::count(moved->m_pDeGhost, moved->m_pDeGhost + W * H, int16_t(5)), W * H);
}

TEST_F(SeriesPreparation, ThePreviewSizeFollowsTheView)
{
    const struct {
        int viewWidth, viewHeight, mode, width, height;
        float megapixels; // the engine's preview size afterwards
        const char *what;
    } cases[] = {
        {1000, 800, 1, 6000, 4000, 0.6517f, "989 x 659 after 1801 steps"},
        {1000, 800, 2, 6000, 4000, 0.3f, "329 x 494, raised to the least"},
        {1920, 1080, 1, 3000, 2000, 1.7136f, "1603 x 1069 after 626 steps"},
        {150, 800, 1, 6000, 4000, 1.0f, "a view too narrow leaves the size"},
        {1000, 800, 0, 6000, 4000, 1.0f, "mode 0 leaves the size"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MP_UI_SetPreviewSize(1.0f);
        MP_UI_SetPreviewSizeMode(c.mode);
        m_Host.viewWidth = c.viewWidth;
        m_Host.viewHeight = c.viewHeight;
        CExposureSeries series;
        sizeSeries(series, c.width, c.height, 0, 0);
        Quiet([&] {
            series.RegeneratePreviews();
            return 0;
        });
        EXPECT_NEAR(MP_UI_GetPreviewSize(), c.megapixels, 0.0001f);
    }
}

TEST_F(SeriesPreparation, NewPreviewsAreMadeOnlyWhenTheSizeChanged)
{
    CExposure *e = Add(0.4f);
    ASSERT_TRUE(m_Series.Allocate());
    const uint16_t *image = m_Series.m_pImagePrev;
    const uint16_t *preview = e->m_pImagePrev;
    Quiet([&] {
        m_Series.RegeneratePreviews();
        return 0;
    });
    EXPECT_EQ(m_Series.m_pImagePrev, image) << "the same size touches nothing";
    EXPECT_EQ(e->m_pImagePrev, preview);

    // A smaller preview size: every preview is made anew from its full image.
    MP_UI_SetPreviewSize(0.1f);
    CExposureSeries large;
    sizeSeries(large, 800, 600, 800, 600);
    std::vector<uint16_t> picture = gradientImage(800, 600);
    CExposure *big = exposureOf(picture, 800, 600, 800, 600, "big.tif");
    large.m_Exposures.append(big);
    Quiet([&] {
        large.RegeneratePreviews();
        return 0;
    });
    EXPECT_EQ(QSize(int(large.m_iWidthPrev), int(large.m_iHeightPrev)),
              QSize(int(big->m_iWidthPrev), int(big->m_iHeightPrev)));
    EXPECT_LT(big->m_iWidthPrev * big->m_iHeightPrev, 100001u);
    std::vector<uint16_t> expected(size_t(big->m_iWidthPrev) * big->m_iHeightPrev * 3);
    MP_ResampleRGB16(float(big->m_iWidthPrev), float(big->m_iHeightPrev), float(big->m_iWidthPrev), 800.0f, 600.0f,
                     0.0f, 0.0f, 800.0f, 600.0f, big->m_pImage, expected.data());
    EXPECT_EQ(pixels(big->m_pImagePrev, big->m_iWidthPrev, big->m_iHeightPrev), expected);
}

} // namespace exposure_series_preparation_test
