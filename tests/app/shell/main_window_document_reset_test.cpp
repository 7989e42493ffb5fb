// Emptying the document in the real main window ("Startseite"): every tool window that
// shows or edits the document is closed, also when the user keeps the document, and the
// HDR operator dock's preset and depth map start again from their defaults. The next
// picture opened starts without the last one's focus peaking.

#include "box_script.h"
#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"
#include "support/window_input.h"

#include "hdr/operator_dock.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "tools/crop_window.h"
#include "views/preview_label.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <vector>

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

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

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

    // The first preset clicked in the presets dock, as the user starts post-processing.
    std::vector<uint16_t> FirstPresetResult() const
    {
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        EXPECT_NE(presets, nullptr);
        if (!presets)
            return {};
        qm_test::Quietly([&] { qm_test::ClickInWindow(presets->boxAt(0)->previewLabel); });
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
        return result ? std::vector<uint16_t>(result, result + size_t(width) * height * 3) : std::vector<uint16_t>();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
};

// Focus peaking marks the sharp edges of one picture. The next picture opened comes
// without them, whatever the options say: its result holds no marks, so that nothing
// saved from it carries them, and the area is off at its default threshold.
TEST_F(MainWindowDocumentReset, TheNextPictureOpensWithoutFocusPeaking)
{
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    m_Window->resize(1900, 1300);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    const std::vector<uint16_t> unmarked = FirstPresetResult();
    ASSERT_FALSE(unmarked.empty());

    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(dock, nullptr);
    auto *button = dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingButton"));
    auto *threshold = dock->findChild<HDRSlider *>(QStringLiteral("m_pFocusPeakingValueSlider"));
    ASSERT_TRUE(button && threshold);
    dock->ScrollArea()->ensureWidgetVisible(button); // the user scrolls to it
    QApplication::processEvents();
    qm_test::Quietly([&] { qm_test::ClickInWindow(button); });
    ASSERT_TRUE(button->isChecked());
    dock->ScrollArea()->ensureWidgetVisible(threshold->SpinBox());
    QApplication::processEvents();
    qm_test::Quietly([&] {
        qm_test::ClickInWindow(threshold->SpinBox());
        qm_test::KeyInWindow(threshold->SpinBox(), Qt::Key_A, Qt::ControlModifier);
        qm_test::TypeInWindow(threshold->SpinBox(), QStringLiteral("70"));
        qm_test::KeyInWindow(threshold->SpinBox(), Qt::Key_Return);
    });
    ASSERT_EQ(threshold->GetValue(), 70);
    int width = 0, height = 0;
    const uint16_t *marked = static_cast<IMainWindowHooks &>(*m_Window).GetScreenResult(&width, &height);
    ASSERT_NE(marked, nullptr);
    for (size_t i = 0; i < size_t(W) * H * 3; i += 3)
        ASSERT_EQ(marked[i], marked[i + 1]) << "the colour picture shows grey with marks while focus peaking is on";

    // A second picture of the same pixels, opened as a new work.
    const QString second = QDir::current().absoluteFilePath(QStringLiteral("IMG 0302.png"));
    qm_test::writePng16(second, qm_test::gradientImage(W, H), W, H);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(second, true); }));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(threshold->GetValue(), 25);
    EXPECT_TRUE(threshold->isHidden());
    EXPECT_TRUE(FirstPresetResult() == unmarked) << "the result is the picture's own, without marks";
}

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
    static_cast<IMainWindowHooks &>(*m_Window).MarkWorkChanged();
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
