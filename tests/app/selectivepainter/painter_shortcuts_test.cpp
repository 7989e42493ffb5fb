// The selective painter window opened from the real main window: when Escape and the close
// box may close it, and the keys of "shortcuts.ini" reaching the window's controls.

#include "painter_window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/build_paths.h"

#include "core/engine_state.h"
#include "foundation/GUI/sliders.h"
#include "foundation/program_state.h"
#include "foundation/shortcut_manager.h"
#include "selectivepainter/painter.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "selectivepainter/central_controls.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/side_panels.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <set>

namespace painter_shortcuts_test
{

class PainterWindowKeys : public qm_test::PainterWindowFixture
{
protected:
    void TearDown() override
    {
        PainterWindowFixture::TearDown();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    // The program folder's "shortcuts.ini" (the working folder's) with the given lines
    // under [SelectivePainter], read by the main window as it starts.
    static void WriteShortcutFile(const QByteArray &lines)
    {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("settings")));
        QFile file(QStringLiteral("settings/shortcuts.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[SelectivePainter]\n" + lines);
    }

    // Opens the painter and runs act on its active window; the window is accepted after
    // act unless act closed it.
    void RunPainter(const std::function<void(QDialog *)> &act)
    {
        bool ran = false;
        const auto action = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *window = qobject_cast<QDialog *>(modal);
            ASSERT_NE(window, nullptr);
            // Whatever act left open, the canvas page comes back so the window can close.
            const auto close = qScopeGuard([window] {
                if (auto *central = window->findChild<CSePa_CentralControls *>())
                    central->OnCloseCentralControls();
                if (window->isVisible())
                    window->accept();
            });
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            act(window);
            ran = true;
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ran);
    }
};

TEST_F(PainterWindowKeys, EscapeAndTheCloseBoxCloseOnlyFromTheCanvasPageWithoutAPick)
{
    OpenImage();
    const struct {
        const char *name;
        void (*open)(CSePa_CentralControls *);
    } cases[] = {
        {"texture selector", [](CSePa_CentralControls *c) { c->ShowPage(CSePa_CentralControls::ePageSelector); }},
        {"colour wheel", [](CSePa_CentralControls *c) { c->ShowPage(CSePa_CentralControls::ePageColorWheel); }},
        {"horizontal pick", [](CSePa_CentralControls *c) { c->OnPickPerspective(1); }},
        {"vertical pick", [](CSePa_CentralControls *c) { c->OnPickPerspective(2); }},
    };
    QPointer<QDialog> painter;
    RunPainter([&](QDialog *window) {
        painter = window;
        auto *central = window->findChild<CSePa_CentralControls *>();
        ASSERT_NE(central, nullptr);
        for (const auto &entry : cases) {
            SCOPED_TRACE(entry.name);
            entry.open(central);
            window->close(); // the close box
            EXPECT_TRUE(window->isVisible());
            g_pSelectivePainter->reject();
            EXPECT_TRUE(window->isVisible());
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_TRUE(window->isVisible());
            // Escape left the pick through the centre's own shortcut; the stand-in pages
            // are left through their controls.
            central->OnCloseCentralControls();
        }
        EXPECT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
    });
    EXPECT_EQ(painter.data(), g_pSelectivePainter) << "the window is kept for the next showing";
}

TEST_F(PainterWindowKeys, ConfiguredKeysReachTheirControlsAndOthersGetNoShortcut)
{
    WriteShortcutFile("toggleMaskOpacity=K\n"
                      "paintModeAdd=A\n"
                      "paintModeFill=F\n"
                      "brushModeRaycast=R\n"
                      "brushSizePlusA=\"]\"\n"
                      "brushSizeMinusB=PgDown\n"
                      "brushSizePlusBFast=Ctrl+PgUp\n"
                      "zoomIn=\n");
    OpenImage();
    RunPainter([&](QDialog *window) {
        // Every key in the window is one of the file's, or Escape of the centre and the bar.
        std::set<QString> keys;
        for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
            if (shortcut->key() != QKeySequence(Qt::Key_Escape))
                keys.insert(shortcut->key().toString());
        EXPECT_EQ(keys, (std::set<QString>{"K", "Shift+K", "A", "F", "R", "]", "PgDown", "Ctrl+PgUp"}));

        auto *display = window->findChild<CSePa_MaskDisplayControls *>();
        ASSERT_NE(display, nullptr);
        const struct {
            Qt::KeyboardModifiers modifiers;
            bool on;
            float opacity;
        } toggles[] = {
            {Qt::NoModifier, true, 0.0f},    // K holds the overlay at 0
            {Qt::NoModifier, false, 0.5f},   // K again releases it
            {Qt::ShiftModifier, true, 1.0f}, // Shift+K holds it at 1
            {Qt::NoModifier, true, 0.0f},    // K from 1 goes to 0
        };
        for (const auto &toggle : toggles) {
            QTest::keyClick(window, Qt::Key_K, toggle.modifiers);
            EXPECT_EQ(display->IsOpacityOverwriteOn(), toggle.on);
            EXPECT_FLOAT_EQ(display->GetOverlayOpacity(), toggle.opacity);
        }

        auto *paint = window->findChild<CSePa_PaintControls *>();
        ASSERT_NE(paint, nullptr);
        QTest::keyClick(window, Qt::Key_F);
        EXPECT_TRUE(paint->GetModeButton(6)->isChecked());
        EXPECT_EQ(paint->GetPainterMode(), CSePa_Painter::eModeFill);
        QTest::keyClick(window, Qt::Key_A);
        EXPECT_TRUE(paint->GetModeButton(0)->isChecked());
        EXPECT_FALSE(paint->GetModeButton(6)->isChecked());
        ASSERT_EQ(paint->GetPainterMode(), CSePa_Painter::eModeAdd);
        // The brush type key reaches the button the capsule shows in a brush mode.
        ASSERT_FALSE(paint->GetCurrentParam().Values().m_bRayCastEnabled);
        QTest::keyClick(window, Qt::Key_R);
        EXPECT_TRUE(paint->GetCurrentParam().Values().m_bRayCastEnabled);

        // One key of each size pair moves the brush size by one step.
        GUI::CSlider *size = paint->GetCapsuleSlider(CSePa_PaintControls::eSliderBrushSize);
        ASSERT_NE(size, nullptr);
        ASSERT_TRUE(size->IsEnabled());
        const int step = size->GetSingleStep();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int change;
        } steps[] = {
            {Qt::Key_BracketRight, Qt::NoModifier, step},
            {Qt::Key_PageDown, Qt::NoModifier, -step},
            {Qt::Key_PageUp, Qt::ControlModifier, step},
        };
        for (const auto &entry : steps) {
            SCOPED_TRACE(QKeySequence(QKeyCombination(entry.modifiers, entry.key)).toString().toStdString());
            const int before = size->GetValue();
            QTest::keyClick(window, entry.key, entry.modifiers);
            EXPECT_EQ(size->GetValue(), before + entry.change);
        }
    });
}

// The mask panel's undo and redo buttons are looked up through the functions the window
// sets; a lookup that finds no button leaves its key without shortcut.
TEST(PainterShortcutKeys, UndoAndRedoClickTheButtonsTheWindowLooksUp)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shortcuts.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SelectivePainter]\nundo=Ctrl+Z\nredo=Ctrl+Y\n");
    }
    CShortcutManager manager(path);
    CSePa_ShortcutKeys keys;
    keys.Read(&manager);

    QWidget window;
    auto *panel = new QWidget(&window);
    auto *undo = new QPushButton(panel);
    auto *redo = new QPushButton(panel);
    int undone = 0, redone = 0;
    QObject::connect(undo, &QPushButton::clicked, [&] { ++undone; });
    QObject::connect(redo, &QPushButton::clicked, [&] { ++redone; });
    SSePa_ShortcutTargets targets;
    targets.undoButton = [undo] { return undo; };
    targets.redoButton = [] { return static_cast<QAbstractButton *>(nullptr); };
    keys.Attach(targets);
    EXPECT_EQ(window.findChildren<QShortcut *>().size(), 1);

    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(redone, 0);
}

// The installed file gives every action of the window a key of its own.
TEST(PainterShortcutFile, GivesEveryActionItsOwnKey)
{
    CShortcutManager manager(TestSourceDir() + QStringLiteral("/resources/settings/shortcuts.ini"));
    ASSERT_TRUE(manager.HasFile());
    CSelectivePainter painter;
    painter.CreateShortcuts(&manager);
    std::set<QString> keys;
    for (int i = 0; i < CSePa_ShortcutKeys::eShortcutCount; ++i) {
        const QKeySequence key = painter.GetShortcutKeys().Key(CSePa_ShortcutKeys::EShortcut(i));
        EXPECT_FALSE(key.isEmpty()) << "entry " << i;
        EXPECT_TRUE(keys.insert(key.toString()).second) << "entry " << i << " repeats " << key.toString().toStdString();
    }
    EXPECT_EQ(painter.GetShortcutKeys().Key(CSePa_ShortcutKeys::eOpacityOverwriteMax),
              QKeySequence(Qt::SHIFT | Qt::Key_M));
}

} // namespace painter_shortcuts_test
