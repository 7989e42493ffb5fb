// Where the windows of the real main window come up when they are opened again: the
// windows centred on the main window at the same place every time, the others where they
// stood when they were closed, also after the window system moved them.

#include "app/shell/window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/quietly.h"
#include "support/window_input.h"

#include "tools/crop_window.h"
#include "tools/scale_save_window.h"

#include <QAction>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

namespace window_place_test
{

class MainWindowPlaces : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override { m_Window.reset(); }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text, true); }
    std::function<void()> Run(const char *command) const
    {
        return [this, command] { Command(command)->trigger(); };
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowPlaces, AWindowOpenedAgainStandsWhereItStoodWhenItWasClosed)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
    m_Window = Open();
    m_Window->setGeometry(120, 90, 1400, 860);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("IMG_2210.png"));
    qm_test::writePng16(picture, qm_test::gradientImage(800, 600), 800, 600);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(picture, true); }));
    auto *crop = m_Window->findChild<CCropWindow *>();
    ASSERT_NE(crop, nullptr);

    const struct {
        const char *where;
        std::function<void()> open;
        bool centred; // on the main window, at every showing
    } windows[] = {
        {"RAW development", Run("RAW-Entwicklung Velquin..."), true},
        {"options", Run("Einstellungen..."), true},
        {"about", Run("Über dieses Programm..."), false},
        {"benchmark", Run("Benchmark"), false},
        {"crop window", [this] { m_Window->OnImageCrop(); }, false},
        {"scale and save", [crop] { crop->ScaleAndSaveWindow()->Show(); }, false},
    };
    // Opened six times each; after the third the window system moves it, as when the user
    // drags it by its title bar.
    constexpr int kOpenings = 6, kMovedAfter = 3;
    const QPoint drag(37, 23);
    for (const auto &window : windows) {
        SCOPED_TRACE(window.where);
        std::vector<QRect> frames;
        for (int opening = 0; opening < kOpenings; ++opening) {
            auto close = qm_test::WhenModalShows([&](QWidget *modal) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
                QApplication::processEvents();
                frames.push_back(modal->frameGeometry());
                if (opening + 1 == kMovedAfter) {
                    modal->windowHandle()->setFramePosition(modal->frameGeometry().topLeft() + drag);
                    QTRY_COMPARE(modal->frameGeometry().topLeft(), frames.back().topLeft() + drag);
                }
                qm_test::KeyInWindow(modal, Qt::Key_Escape);
            });
            qm_test::Quietly(window.open);
        }
        ASSERT_EQ(frames.size(), size_t(kOpenings));
        for (int opening = 1; opening < kOpenings; ++opening) {
            SCOPED_TRACE(opening);
            const QPoint expected = frames[0].topLeft() + (!window.centred && opening >= kMovedAfter ? drag : QPoint());
            EXPECT_EQ(frames[size_t(opening)].topLeft(), expected);
            EXPECT_EQ(frames[size_t(opening)].size(), frames[0].size());
        }
        if (window.centred)
            EXPECT_LE((frames[0].center() - m_Window->geometry().center()).manhattanLength(), 2);
    }
}

} // namespace window_place_test
