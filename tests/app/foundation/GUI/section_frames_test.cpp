/*
 * Checks the borders of the scroll area and the section frames, which are written into the
 * widget's style sheet with the main window's border colour. The fake main window is created first
 * because it supplies that colour. Style sheets are compared as text, and the local frame is also
 * rendered to see whether the rule really applies.
 */
#include "foundation/GUI/section_frames.h"

#include "../fake_main_window.h"
#include "kit_test_support.h"

namespace section_frames_test {

TEST(GuiSectionFrames, BordersTakeTheStyleColourAtEveryShow)
{
    qm_test::FakeMainWindow mainWindow;
    const QString borderColor = mainWindow.ReplaceStyleTags(QStringLiteral("#STYLE_BORDERCOLOR"));

    GUI::CScrollArea bordered(nullptr, true), plain(nullptr, false);
    // An area without a border must keep a sheet set by its user when it is shown.
    plain.setStyleSheet(QStringLiteral("QScrollArea { background: red; }"));
    bordered.show();
    plain.show();
    EXPECT_EQ(bordered.styleSheet(),
              QStringLiteral("QScrollArea { border: 1px solid; border-color: %1; }").arg(borderColor));
    EXPECT_EQ(plain.styleSheet(), QStringLiteral("QScrollArea { background: red; }"));

    GUI::CLocalSectionFrame frame;
    EXPECT_EQ(frame.objectName(), QStringLiteral("LocalFrame"));
    EXPECT_EQ(frame.frameStyle(), QFrame::StyledPanel | QFrame::Sunken);
    frame.resize(40, 30);
    frame.show();
    EXPECT_EQ(frame.styleSheet(), QStringLiteral("#LocalFrame { border: 1px solid; border-color: %1; }").arg(borderColor));
    // Column 0 at half of the 30 pixel height lies on the left border line, clear of the corners.
    EXPECT_EQ(frame.grab().toImage().pixelColor(0, 15), QColor(borderColor));

    // The rule is bound to the name: another name loses the border.
    frame.setObjectName(QStringLiteral("Other"));
    frame.setStyleSheet(frame.styleSheet()); // re-polish under the new name
    EXPECT_NE(frame.grab().toImage().pixelColor(0, 15), QColor(borderColor));

    EXPECT_EQ(GUI::CGlobalSectionFrame().objectName(), QStringLiteral("GlobalFrame"));
}

} // namespace section_frames_test
