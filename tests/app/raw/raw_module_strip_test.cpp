// The RAW module's exposure strip on the real main window: one box per listed exposure,
// titled with its file name, the master marked and selected; a click on a box shows that
// exposure in the master preview; the thumbnails are developed; dark, flat and synthetic
// exposures get no box, and a single box hides the strip. The boxes go when it closes.

#include "raw/raw_module_strip.h"

#include "raw_module_window_fixture.h"

#include <QLabel>

namespace raw_module_strip_test
{

class RawModuleStrip : public qm_test::RawModuleOnWindow
{
protected:
    CRawModuleExposureSeries *Strip() const { return Module()->ExposureStrip(); }
};

TEST_F(RawModuleStrip, OneBoxPerExposureAndAClickShowsThatExposure)
{
    LoadSeries();
    const int masterIndex = int(Series()->m_Exposures.indexOf(Series()->m_pMaster));
    const int otherIndex = 1 - masterIndex;
    RunModule([&] {
        ASSERT_TRUE(Strip()->isVisible());
        EXPECT_EQ(Strip()->width(), 270);
        ASSERT_EQ(Strip()->Count(), 2);
        for (int p = 0; p < 2; ++p) {
            CRawModuleExposure *box = Strip()->Exposure(p);
            SCOPED_TRACE(p);
            const CExposure *exposure = Series()->m_Exposures[box->m_iSeriesIdx];
            EXPECT_EQ(box->m_iSeriesIdx, p);
            EXPECT_EQ(box->title(), exposure->GetFileName());
            EXPECT_TRUE(box->toolTip().contains(exposure->GetFileName()));
            EXPECT_EQ(box->MasterLabel()->isVisible(), p == masterIndex);
            EXPECT_EQ(box->m_bSelected, p == masterIndex);
            EXPECT_EQ(box->Label()->size(), QSize(220, 165));
            // Both thumbnails were developed once the window showed them.
            EXPECT_FALSE(box->Label()->pixmap().isNull());
            EXPECT_FALSE(box->Label()->IsCalculating());
        }
        CRawModuleImage *preview = Module()->PreviewImage();
        EXPECT_EQ(preview->ExposureIndex(), masterIndex);
        const QImage masterPicture = preview->pixmap().toImage();

        // The user clicks the other box: it is selected and the master preview shows it.
        QTest::mouseClick(Strip()->Exposure(otherIndex), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(Strip()->GetSelectedIndex(), otherIndex);
        EXPECT_FALSE(Strip()->Exposure(masterIndex)->m_bSelected);
        WaitForCalculation();
        EXPECT_EQ(preview->ExposureIndex(), otherIndex);
        EXPECT_NE(preview->pixmap().toImage(), masterPicture);
    });
    // Nothing of the series stays while the window is closed.
    EXPECT_EQ(Strip()->Count(), 0);
}

TEST_F(RawModuleStrip, ExposuresThatAreNoPhotographsGetNoBox)
{
    LoadSeries();
    CExposure *first = Series()->m_Exposures[0];
    const struct {
        const char *what;
        bool CExposure::*flag;
    } flags[] = {{"dark", &CExposure::m_bDark}, {"flat", &CExposure::m_bFlat}, {"synthetic", &CExposure::m_bSynthetic}};
    for (const auto &f : flags) {
        SCOPED_TRACE(f.what);
        first->*f.flag = true;
        RunModule([&] {
            // One box is left, so the strip hides; the master preview still shows the master.
            ASSERT_EQ(Strip()->Count(), 1);
            EXPECT_EQ(Strip()->Exposure(0)->m_iSeriesIdx, 1);
            EXPECT_FALSE(Strip()->isVisible());
            EXPECT_EQ(Module()->PreviewImage()->ExposureIndex(),
                      Series()->m_pMaster == Series()->m_Exposures[1] ? 1 : -1);
        });
        first->*f.flag = false;
    }
}

} // namespace raw_module_strip_test
