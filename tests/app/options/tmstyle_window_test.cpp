// The style preset choice: a pressed preset is kept by index and closes the window;
// each showing starts without a choice.

#include "options/tmstyle_window.h"

#include "app/foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tmstyle_window_test
{

TEST(TMStyleWindow, PressedPresetIsKeptUntilTheNextShowing)
{
    qm_test::StartEngineWithScreenWidth(1920);
    qm_test::FakeMainWindow main;
    HDRTMStyleWindow window(&main);
    EXPECT_EQ(window.m_iSelectedStyle, -1);
    for (int preset = 1; preset <= 5; ++preset)
        EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("tmstyleButton%1").arg(preset))->size(),
                  QSize(370, 250));

    window.show();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("tmstyleButton4")), Qt::LeftButton);
    EXPECT_EQ(window.m_iSelectedStyle, 3);
    EXPECT_FALSE(window.isVisible());

    window.show();
    EXPECT_EQ(window.m_iSelectedStyle, -1);
    window.close();
    EXPECT_EQ(window.m_iSelectedStyle, -1);
}

} // namespace tmstyle_window_test
