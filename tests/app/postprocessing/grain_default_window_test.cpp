// The grain default window of the main window: which of two styles the user prefers.

#include "shell/main_window.h"

#include "app/foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"

#include "foundation/Helper/user_folder.h"
#include "postprocessing/grain_default_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace grain_default_window_test {

// Opens the window that asks for one of two grain styles several times and checks the number each
// way of closing it leaves behind: 0 or 1 for a clicked style, -1 for none. The same window object
// serves all the cases, so their order matters.
TEST(GrainDefaultWindow, AnswersWithTheClickedStyleOrNone)
{
    qm_test::StartEngineWithScreenWidth(1920);
    QDir(Helper::UserFolder()).removeRecursively();
    testing::internal::CaptureStdout();
    HDRMainWindow window(false, QString(), QStringLiteral("Linux"));
    testing::internal::GetCapturedStdout();
    auto *grain = window.findChild<HDRGrainDefaultWindow *>(QStringLiteral("graindefault_window"));
    ASSERT_NE(grain, nullptr);
    EXPECT_EQ(grain->windowTitle(), HDRGrainDefaultWindow::tr("Select a GrainDefault Preset"));

    // Each dismissal follows a click, so a result left over from the opening before, 1 or 0, would
    // show up where -1 is expected.
    const struct {
        const char *name;
        std::function<void(QWidget *)> action;
        int result;
    } cases[] = {
        {"the right-hand style",
         [](QWidget *modal) {
             QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("graindefault_1")), Qt::LeftButton);
         },
         1},
        {"Escape after a choice", [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); }, -1},
        {"the left-hand style",
         [](QWidget *modal) {
             QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("graindefault_0")), Qt::LeftButton);
         },
         0},
        {"the title bar's close button", [](QWidget *modal) { modal->close(); }, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before exec(), which blocks in its own event loop until the window closes; an
        // action prepared after it would come too late.
        const auto act = qm_test::WhenModalShows(c.action);
        grain->exec();
        EXPECT_EQ(grain->m_iResult, c.result);
        EXPECT_FALSE(grain->isVisible());
    }
}

} // namespace grain_default_window_test
