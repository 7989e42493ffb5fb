// The presets dock in the real main window: docked at the left beside the post-processing
// dock, filled with the shipped presets, and a click on a preset's picture gives the same
// result as the preset's operator stack built by hand and run on the image.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "pipeline/pipeline_fakes.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "hdr/exposure_label.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include <QAction>
#include <QDir>
#include <QTest>

#include <cstring>
#include <vector>

namespace main_window_presets_test {

class MainWindowPresets : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // Opens a 16-bit picture as the document, as the load command does.
    void OpenImage(int width, int height)
    {
        m_Window = Open();
        m_Source = qm_test::gradientImage(width, height);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0202.png"));
        qm_test::writePng16(path, m_Source, width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
    }

    HDRPresetsDockWidget *Dock() const
    {
        return m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    std::vector<uint16_t> m_Source;
};

TEST_F(MainWindowPresets, TheDockHoldsTheShippedPresetsAtTheLeft)
{
    m_Window = Open();
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock, g_pPresetsDockWidget);
    EXPECT_EQ(m_Window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->PlainTitle(), HDRMainWindow::tr("Voreinstellungen"));
    EXPECT_EQ(dock->boxCount(),
              QDir(QStringLiteral("settings")).entryList({QStringLiteral("velquinpp_v2_*.ini")}, QDir::Files).size());
    for (int i = 0; i < dock->boxCount(); ++i)
        EXPECT_FALSE(dock->boxAt(i)->isLoadFailed) << dock->boxAt(i)->postProcessing->GetFilePath().toStdString();
    EXPECT_TRUE(m_sOutput.contains(QLatin1String(" ms - createPresetsDock")));
}

TEST_F(MainWindowPresets, ApplyingAPresetEqualsItsStackBuiltByHand)
{
    OpenImage(96, 64);
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    auto *postDock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    for (int index : {0, 9, dock->boxCount() - 1}) {
        SCOPED_TRACE(index);
        HDRPresetGroupBox *box = dock->boxAt(index);
        testing::internal::CaptureStdout();
        QTest::mouseClick(box->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();

        // The same operators entered by hand, run on the same image.
        CPostProcessing byHand;
        for (const SPPOperator &op : box->postProcessing->Operators())
            byHand.Operators().append(op);
        int width = 0, height = 0;
        const uint16_t *series = m_Window->GetSeriesImage(&width, &height);
        std::vector<uint16_t> expected(series, series + size_t(width) * height * 3);
        testing::internal::CaptureStdout();
        byHand.ProcessImage(width, height, false, expected.data(), width, height);
        testing::internal::GetCapturedStdout();

        int resultWidth = 0, resultHeight = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&resultWidth, &resultHeight);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(QSize(resultWidth, resultHeight), QSize(width, height));
        EXPECT_EQ(std::vector<uint16_t>(result, result + expected.size()), expected);
        EXPECT_EQ(m_Window->GetCurrentPostProcessing(), box->postProcessing);
        EXPECT_EQ(postDock->currentPostProcessing(), box->postProcessing);
        EXPECT_TRUE(box->isCalculated);
        EXPECT_TRUE(box->isHighlighted());
        EXPECT_EQ(dock->getSelectedPresetBox(), box);
    }
    // The post-processing stage shows both work docks.
    EXPECT_FALSE(dock->isHidden());
    EXPECT_FALSE(postDock->isHidden());
}

TEST_F(MainWindowPresets, DeletingTheCurrentPresetLeavesNoCurrentSettingsBehind)
{
    OpenImage(64, 48);
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    // A user preset, made current, then deleted.
    testing::internal::CaptureStdout();
    dock->copyPresetClicked(dock->boxAt(0), QStringLiteral("Eigener"));
    testing::internal::GetCapturedStdout();
    HDRPresetGroupBox *own = dock->boxAt(dock->boxCount() - 1);
    ASSERT_EQ(m_Window->GetCurrentPostProcessing(), own->postProcessing);
    dock->deletePresetClicked(own);
    EXPECT_NE(m_Window->GetCurrentPostProcessing(), nullptr); // the first visible one took over
    auto *postDock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    for (int i = 0; i < dock->boxCount(); ++i)
        EXPECT_NE(dock->boxAt(i), own);
    EXPECT_EQ(postDock->currentPostProcessing(), m_Window->GetCurrentPostProcessing());
}

} // namespace main_window_presets_test
