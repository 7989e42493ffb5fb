// Emptying the document in the real main window ("Startseite"): every tool window that
// shows or edits the document is closed, also when the user keeps the document, and the
// HDR operator dock's preset and depth map start again from their defaults.

#include "box_script.h"
#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "hdr/operator_dock.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "tools/crop_window.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QPushButton>

namespace main_window_document_reset_test {

constexpr int W = 320, H = 240;

class MainWindowDocumentReset : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        const QString image = QDir::current().absoluteFilePath(QStringLiteral("IMG 0301.png"));
        qm_test::writePng16(image, qm_test::gradientImage(W, H), W, H);
        m_Window = Open();
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = true;
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(image, true); }));
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    QAction *Command(const char *text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == HDRMainWindow::tr(text))
                return action;
        return nullptr;
    }

    // The windows a user may have open over the document, shown.
    QList<QWidget *> OpenToolWindows() const
    {
        // Built when it first opens, as a user's click would.
        m_Window->PresetCombineWindow();
        QList<QWidget *> windows;
        for (const char *name :
             {"panorama_window", "sequence_player_window", "super_resolution_compare_window", "geometry_painter_window",
              "HDRalgorithmbrowser", "preset_combine_window", "about_window"}) {
            auto *window = m_Window->findChild<QWidget *>(QLatin1String(name));
            EXPECT_NE(window, nullptr) << name;
            if (window)
                windows << window;
        }
        windows << m_Window->findChild<CCropWindow *>();
        for (QWidget *window : std::as_const(windows))
            window->show();
        return windows;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(MainWindowDocumentReset, TheToolWindowsCloseAndTheOperatorDockStartsAgain)
{
    auto *dock = m_Window->findChild<HDROperatorDockWidget *>();
    ASSERT_NE(dock, nullptr);
    auto *presets = dock->findChild<QComboBox *>(QStringLiteral("m_pPresetComboBox"));
    auto *smooth = dock->findChild<HDRSlider *>(QStringLiteral("m_pDepthmapSmoothSlider"));
    auto *erode = dock->findChild<HDRSlider *>(QStringLiteral("m_pDepthmapErodeSlider"));
    auto *invert = dock->findChild<QPushButton *>(QStringLiteral("m_pDepthmapInvertButton"));
    ASSERT_TRUE(presets && smooth && erode && invert);
    const int smoothDefault = smooth->GetValue(), erodeDefault = erode->GetValue();
    qm_test::Quietly([&] {
        presets->setCurrentIndex(0);
        smooth->SetValueQuiet(smooth->maximum());
        erode->SetValueQuiet(erode->maximum());
        invert->setChecked(true);
    });
    ASSERT_NE(smooth->GetValue(), smoothDefault);
    ASSERT_NE(erode->GetValue(), erodeDefault);

    // "Abbrechen" keeps the document, not the windows over it.
    Command("Projekt speichern")->setEnabled(true);
    QList<QWidget *> windows = OpenToolWindows();
    {
        qm_test::BoxScript boxes({HDRMainWindow::tr("Abbrechen")});
        qm_test::Quietly([&] { Command("Startseite")->trigger(); });
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    for (QWidget *window : std::as_const(windows))
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();

    // "Nein": the document goes, and the dock is as at the start.
    windows = OpenToolWindows();
    {
        qm_test::BoxScript boxes({HDRMainWindow::tr("Nein")});
        qm_test::Quietly([&] { Command("Startseite")->trigger(); });
    }
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
    for (QWidget *window : std::as_const(windows))
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    EXPECT_EQ(presets->currentIndex(), 3);
    EXPECT_EQ(smooth->GetValue(), smoothDefault);
    EXPECT_EQ(erode->GetValue(), erodeDefault);
    EXPECT_FALSE(invert->isChecked());
}

} // namespace main_window_document_reset_test
