// The image views' tool windows in the real main window: built with their names, opened
// by their actions on the document, counted, and the variant browser's keys read from the
// shortcut file.

#include "view_documents.h"
#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "model/exposure_series.h"
#include "views/panorama_view.h"
#include "views/sequence_player.h"
#include "views/variant_browser.h"

#include "foundation/program_state.h"

#include <QAction>
#include <QLabel>
#include <QShortcut>


namespace main_window_view_windows_test {

class MainWindowViewWindows : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        m_Window = Open();
    }
    void TearDown() override { m_Window.reset(); }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // Three exposures of 640 x 520, exposure i flat grey (i + 1) x 0x1000, no weights.
    static CExposureSeries *ThreeExposures() { return qm_test::FlatExposureSeries(3, 640, 520, 0x1000, 0); }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowViewWindows, TheActionsOpenTheViewerAndThePlayerOnTheDocument)
{
    ASSERT_NE(m_Window->findChild<HDRPanoramaView *>(QStringLiteral("panorama_window")), nullptr);
    ASSERT_NE(m_Window->findChild<CSequencePlayer *>(QStringLiteral("sequence_player_window")), nullptr);
    EXPECT_EQ(m_Window->AlgorithmBrowser(),
              m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser")));
    QAction *panorama = Command("Panorama Viewer");
    QAction *player = Command("Bildsequenz Player");
    EXPECT_TRUE(panorama->isEnabled());
    EXPECT_FALSE(player->isEnabled());

    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(ThreeExposures());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(player->isEnabled());

    // The viewer shows the document's image.
    QSize shown;
    {
        const auto act = qm_test::WhenModalShows([&shown](QWidget *modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("panorama_window"));
            shown = modal->findChild<QLabel *>(QStringLiteral("panoviewLabel"))->pixmap().size();
            static_cast<QDialog *>(modal)->reject();
        });
        panorama->trigger();
    }
    EXPECT_EQ(shown, m_Window->findChild<HDRPanoramaView *>()->ViewSize());
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iPanoramaViewerOpened")), 1);

    // The player plays the exposures: the first at its start.
    int frames = 0, grey = -1;
    bool strip = false;
    {
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *window = qobject_cast<CSequencePlayer *>(modal);
            ASSERT_NE(window, nullptr);
            frames = window->FrameSource().FrameCount();
            strip = !window->TimelineLabel()->pixmap().isNull();
            const QImage picture = window->ImageLabel()->pixmap().toImage();
            if (!picture.isNull())
                grey = qGreen(picture.pixel(picture.width() / 2, picture.height() / 2));
            window->reject();
        });
        testing::internal::CaptureStdout();
        player->trigger();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(strip);
    // No weights, weighting 0.75: (256 - 191) x 0x1000 >> 16 = 4.
    EXPECT_EQ(grey, 4);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iSequencePlayerOpened")), 1);
}

} // namespace main_window_view_windows_test
