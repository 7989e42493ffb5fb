// The compare window in the real main window: built with its name and reached through
// the hooks, opened on the series image and the post-processing result, and brought back
// to its defaults by a new project.

#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "model/exposure_series.h"
#include "views/compare_window.h"

#include "foundation/program_state.h"
#include "foundation/shortcut_manager.h"
#include "support/build_paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QShortcut>

namespace main_window_compare_window_test {

// Holds one open main window per test, with the shortcut file in place for as long as that window
// lives: it is copied before Open() and removed only after the window is destroyed.
class MainWindowCompareWindow : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        // The keys the program ships.
        QDir().mkpath(QStringLiteral("settings"));
        // QFile::copy does not overwrite, so a file left by an earlier run has to go first, or its
        // keys would stay in force.
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        QFile::copy(CShortcutManager::DefaultFilePath(TestProgramDir()), QStringLiteral("settings/shortcuts.ini"));
        m_Window = Open();
    }
    void TearDown() override
    {
        // Destroyed here by hand, because the member's own destructor would run only after
        // TearDown has removed the file.
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowCompareWindow, OpensOnTheSeriesAndTheResultAndResetsWithTheProject)
{
    // The hook and the search by object name must yield the same instance.
    CSRCompareWindow *window = m_Window->SRCompareWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, m_Window->findChild<CSRCompareWindow *>(QStringLiteral("super_resolution_compare_window")));
    // The shipped shortcut file gives the zoom its key.
    const auto shortcuts = window->TopControls()->findChildren<QShortcut *>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.first()->key(), QKeySequence(Qt::Key_Z));
    // Its icon buttons show their pictures of the program's icon theme.
    for (const char *name : {"display_mode_0", "display_mode_1", "display_mode_2", "display_mode_3", "radar_button",
                             "zoom_button", "zoom_mode_0", "zoom_mode_1"})
        EXPECT_FALSE(window->findChild<QAbstractButton *>(QString::fromLatin1(name))->icon().isNull()) << name;

    auto *series = new CExposureSeries;
    auto *e = new CExposure;
    // Allocate() takes no sizes, so they are set before it. Preview and full size are equal, which
    // lets the same counts fill both: 320 * 240 * 3 = 230400 colour values and 76800 weights.
    e->m_iWidth = e->m_iWidthPrev = 320;
    e->m_iHeight = e->m_iHeightPrev = 240;
    ASSERT_TRUE(e->Allocate());
    std::fill_n(e->m_pImage, 320 * 240 * 3, uint16_t(0x4000));
    std::fill_n(e->m_pImagePrev, 320 * 240 * 3, uint16_t(0x4000));
    std::fill_n(e->m_pWeight, 320 * 240, uint16_t(0));
    std::fill_n(e->m_pWeightPrev, 320 * 240, uint16_t(0));
    // The master is recorded twice, as a flag on the exposure and as a pointer in the series; both
    // must mean the same exposure.
    e->m_bMaster = true;
    series->m_Exposures.append(e);
    series->m_pMaster = e;
    series->m_iWidth = series->m_iWidthPrev = 320;
    series->m_iHeight = series->m_iHeightPrev = 240;
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(series);
    testing::internal::GetCapturedStdout();

    SSRCompareData shown;
    QString title;
    {
        // Installed before the click, since the window is modal and can only be inspected while it
        // is open. The record and title are copied out for the checks that follow, and OnAccept()
        // ends the modal state.
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            EXPECT_EQ(modal, window);
            shown = window->Record();
            title = window->windowTitle();
            window->TopControls()->OnDisplayModeChanged(2);
            window->OnAccept();
        });
        testing::internal::CaptureStdout();
        // The post-processing dock's magnifier button opens it, as a user would.
        auto *button = m_Window->findChild<QPushButton *>(QStringLiteral("m_pRadarWindowButton"));
        ASSERT_NE(button, nullptr);
        button->click();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(title, QStringLiteral("Vergleichsansicht"));
    int w = 0, h = 0;
    // Each call fills w and h for the size check right after it, so the order of these lines
    // matters. Equal pointers show that the window was given the main window's own buffers.
    EXPECT_EQ(shown.m_pOriginal, m_Window->GetSeriesImage(&w, &h));
    EXPECT_EQ(QSize(shown.m_iOriginalWidth, shown.m_iOriginalHeight), QSize(w, h));
    EXPECT_EQ(shown.m_pProcessed, m_Window->GetPostProcessingResult(&w, &h));
    EXPECT_EQ(QSize(shown.m_iProcessedWidth, shown.m_iProcessedHeight), QSize(w, h));
    EXPECT_EQ(shown.m_pOriginalCaption, nullptr);
    EXPECT_EQ(shown.m_pProcessedCaption, nullptr);
    EXPECT_EQ(shown.m_fStartCentreX, 0.5f);
    EXPECT_EQ(shown.m_fStartCentreY, 0.5f);
    // The mode chosen in the handler outlasts the closing, so the 1 expected at the end can only
    // come from the new project.
    EXPECT_EQ(window->TopControls()->m_iDisplayMode, 2);

    {
        // Should the reset ask to save, the answer is no.
        const auto no = qm_test::WhenModalShows([](QWidget *modal) {
            // The button is found by its translated text. If no box appears, the handler does
            // nothing and the test goes on.
            for (auto *button : modal->findChildren<QAbstractButton *>())
                if (button->text() == HDRMainWindow::tr("Nein"))
                    button->click();
        });
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m_Window->newProject());
        testing::internal::GetCapturedStdout();
    }
    // The pointer from the start is still used here: the reset changes the existing window and
    // does not replace it.
    EXPECT_EQ(window->TopControls()->m_iDisplayMode, 1);
}

} // namespace main_window_compare_window_test
