// Changes to the make-up of a series: an exposure switched between loaded and synthetic,
// a new synthetic exposure, and removals, with what they do to the master and the list.

#include "model/exposure_series.h"
#include "model_test_support.h"

#include "app/files/file_test_support.h"

#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

namespace exposure_series_editing_test {

using namespace qm_test;

// Exercises the calls that change which exposures a series holds: SetSyntheticExposure,
// RemoveExposure and DetachExposure. Each test starts from three grey exposures of luminance 0.2,
// 0.5 and 0.8, with the middle one as master, and then looks at the list, the flags and m_pMaster.
// Exposures are created in a unique_ptr and released into the series; where a call hands one back,
// the test takes ownership again. Positions in the list shift with each change, so the tests keep
// pointers to the exposures they follow.
class SeriesEditing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
        // Set after the engine's initialisation, whose own output is captured above.
        MP_UI_SetLogOutput(0);
    }
    void SetUp() override
    {
        CProgramState::Instance()->m_bRealTime = false;
        m_Series = std::make_unique<CExposureSeries>();
        m_Series->m_iWidth = m_Series->m_iWidthPrev = 4;
        m_Series->m_iHeight = m_Series->m_iHeightPrev = 2;
        for (float luminance : {0.2f, 0.5f, 0.8f})
            m_Series->m_Exposures.append(Grey(luminance).release());
        m_Series->UpdateMaster();
        // A fatal failure in SetUp skips the test body, so no test runs with another master than
        // it assumes.
        ASSERT_EQ(m_Series->m_pMaster, m_Series->m_Exposures[1]);
    }
    void TearDown() override { CProgramState::Instance()->m_bRealTime = true; }

    static std::unique_ptr<CExposure> Grey(float luminance)
    {
        auto e = std::make_unique<CExposure>();
        e->m_iWidth = e->m_iWidthPrev = 4;
        e->m_iHeight = e->m_iHeightPrev = 2;
        // The function returns a value, so GoogleTest's fatal ASSERT macros cannot be used in it.
        EXPECT_TRUE(e->Allocate());
        // 4 * 2 pixels with three values each make 24, for the image and the preview alike.
        std::fill_n(e->m_pImage, 24, uint16_t(luminance * 65535.0f));
        std::fill_n(e->m_pImagePrev, 24, uint16_t(luminance * 65535.0f));
        e->m_fAvgLuminance = luminance;
        return e;
    }
    CExposure *At(int n) const { return m_Series->m_Exposures[n]; }

    std::unique_ptr<CExposureSeries> m_Series;
};

TEST_F(SeriesEditing, ALoadedExposureBecomesTheMastersNeutralCopy)
{
    CExposure *dark = At(0);
    // The result is false here and also below, where the master is left alone, so it does not tell
    // whether anything changed; the fields do.
    EXPECT_FALSE(m_Series->SetSyntheticExposure(dark, -1.0f, true, true));
    EXPECT_TRUE(dark->m_bSynthetic);
    // The -1 passed in is not stored: the exposure gets the neutral 0.5.
    EXPECT_EQ(dark->m_fExposureValue, 0.5f);
    EXPECT_EQ(m_Series->m_Exposures.size(), 3);
    // Re-exposed at the neutral value from the master: the master's pixels.
    const CExposure *master = m_Series->m_pMaster;
    // The preview mode decides which of the two images is compared.
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    const uint16_t *from = preview ? master->m_pImagePrev : master->m_pImage;
    const uint16_t *to = preview ? dark->m_pImagePrev : dark->m_pImage;
    EXPECT_TRUE(std::equal(from, from + 24, to));

    // The master itself, and an exposure of no series, are left alone.
    EXPECT_FALSE(m_Series->SetSyntheticExposure(m_Series->m_pMaster, -1.0f, true, true));
    EXPECT_FALSE(m_Series->m_pMaster->m_bSynthetic);
    auto stranger = Grey(0.3f);
    m_Series->SetSyntheticExposure(stranger.get(), -1.0f, true, true);
    EXPECT_FALSE(stranger->m_bSynthetic);
    EXPECT_EQ(m_Series->m_Exposures.size(), 3);
}

TEST_F(SeriesEditing, ASyntheticExposureWithoutItsFileIsRemoved)
{
    CExposure *bright = At(2);
    bright->m_bSynthetic = true;
    // An absolute path to a file this test never creates: turning the exposure back into a loaded
    // one needs the file, and without it the exposure leaves the series.
    bright->m_strFilePath = QDir::current().absoluteFilePath(QStringLiteral("gone.png"));
    bright->m_strFileName = QStringLiteral("gone.png");
    {
        CapturedMessages messages;
        m_Series->SetSyntheticExposure(bright, -1.0f, true, true);
    }
    ASSERT_EQ(m_Series->m_Exposures.size(), 2);
    // Only the pointer's value is compared; the exposure must not be accessed after its removal.
    EXPECT_FALSE(m_Series->m_Exposures.contains(bright));
    EXPECT_TRUE(m_Series->m_Exposures.contains(m_Series->m_pMaster)) << "chosen again among those left";
}

TEST_F(SeriesEditing, NewSyntheticExposuresGoToEitherEnd)
{
    // A null exposure asks for a new one. The third argument picks the end of the list: true
    // appends, false inserts at the front and moves the others up by one.
    EXPECT_FALSE(m_Series->SetSyntheticExposure(nullptr, 0.7f, true, false));
    ASSERT_EQ(m_Series->m_Exposures.size(), 4);
    EXPECT_TRUE(At(3)->m_bSynthetic);
    EXPECT_EQ(At(3)->m_fExposureValue, 0.7f);
    m_Series->SetSyntheticExposure(nullptr, 0.3f, false, false);
    ASSERT_EQ(m_Series->m_Exposures.size(), 5);
    EXPECT_EQ(At(0)->m_fExposureValue, 0.3f);

    // A series of one exposure gets none.
    CExposureSeries single;
    single.m_Exposures.append(Grey(0.5f).release());
    single.UpdateMaster();
    // The result is true when the addition is refused, and false for the successful one above.
    EXPECT_TRUE(single.SetSyntheticExposure(nullptr, 0.7f, true, false));
    EXPECT_EQ(single.m_Exposures.size(), 1);
}

TEST_F(SeriesEditing, RemovalKeepsTheMasterUnlessAllowed)
{
    CExposure *master = m_Series->m_pMaster;
    // The last argument permits removal of the master. While it is false the call does nothing,
    // even though deletion is requested.
    m_Series->RemoveExposure(master, true, false);
    EXPECT_EQ(m_Series->m_Exposures.size(), 3);
    EXPECT_EQ(m_Series->m_pMaster, master);

    // Without deleting, the caller gets the exposure back.
    CExposure *dark = At(0);
    m_Series->RemoveExposure(dark, false, false);
    // Takes ownership of the exposure that the series gave up, so it is freed at the end of the
    // test.
    std::unique_ptr<CExposure> kept(dark);
    EXPECT_EQ(m_Series->m_Exposures.size(), 2);
    EXPECT_EQ(kept->m_fAvgLuminance, 0.2f);

    // The master may go when allowed: another is chosen.
    m_Series->RemoveExposure(master, true, true);
    ASSERT_EQ(m_Series->m_Exposures.size(), 1);
    EXPECT_EQ(m_Series->m_pMaster, At(0));
    m_Series->RemoveExposure(At(0), true, true);
    EXPECT_TRUE(m_Series->m_Exposures.isEmpty());
    // With the last exposure gone the pointer must be null, not left on the removed one.
    EXPECT_EQ(m_Series->m_pMaster, nullptr);

    // Detaching chooses no new master unless asked.
    CExposureSeries other;
    other.m_Exposures.append(Grey(0.5f).release());
    other.m_Exposures.append(Grey(0.6f).release());
    other.UpdateMaster();
    // With false as the last argument the master is not taken out at all, and both exposures
    // remain; with true it goes and the other one takes its place.
    other.DetachExposure(other.m_pMaster, true, false);
    EXPECT_EQ(other.m_Exposures.size(), 2);
    other.DetachExposure(other.m_pMaster, true, true);
    ASSERT_EQ(other.m_Exposures.size(), 1);
    EXPECT_EQ(other.m_pMaster, other.m_Exposures[0]);
}

} // namespace exposure_series_editing_test
