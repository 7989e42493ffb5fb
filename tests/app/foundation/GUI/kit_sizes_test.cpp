/*
 * Checks that control sizes and label fonts depend on the screen width the engine was started
 * with. One table row holds the expected values for one width; the loop starts the engine at that
 * width and then builds new widgets to compare with the row. Label fonts are read only after the
 * window is shown.
 */
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/spin_boxes.h"

#include "../fake_main_window.h"
#include "kit_test_support.h"

namespace kit_sizes_test {

TEST(GuiKitSizes, FollowTheScreenClass)
{
    struct Case {
        int screenWidth;
        QSize spinBox;
        int comboHeight, lineEditHeight;
        const char *captionFont, *titleFont, *unitFont;
    };
    const Case cases[] = {
        {1920, QSize(40, 22), 24, 24, "font: 9px;", "font: 12px;", "font: 10px;"},
        {2560, QSize(43, 24), 27, 26, "font: 11px;", "font: 14px;", "font: 12px;"},
        {3840, QSize(50, 28), 32, 30, "font: 13px;", "font: 16px;", "font: 14px;"},
    };
    for (const Case &c : cases) {
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        GUI::CSpinBoxExt spinBox(nullptr, 0, 10);
        EXPECT_EQ(spinBox.minimumSize(), c.spinBox) << c.screenWidth;
        EXPECT_EQ(spinBox.maximumSize(), c.spinBox) << c.screenWidth;
        EXPECT_EQ(GUI::CComboBox().height(), c.comboHeight) << c.screenWidth;
        EXPECT_EQ(GUI::CLineEdit().height(), c.lineEditHeight) << c.screenWidth;

        // Labels get their font size when they are shown.
        QWidget window;
        auto *slider = new GUI::CSlider(&window, "Title", "L", "R", "px", 0, 10, 20);
        // Asking ScaledSize for the expected width keeps this line valid at all three widths; 20
        // is the last constructor argument above.
        EXPECT_EQ(slider->SpinBox()->width(), GUI::ScaledSize(20, 1.5f));
        window.show();
        QStringList sheets;
        for (QLabel *label : slider->findChildren<QLabel *>())
            sheets << label->text() + QLatin1Char('=') + label->styleSheet();
        // Sorting makes the comparison independent of child order. Capitals sort before small
        // letters, so "px=" comes last.
        sheets.sort();
        EXPECT_EQ(sheets, QStringList({QStringLiteral("L=") + c.captionFont, QStringLiteral("R=") + c.captionFont,
                                       QStringLiteral("Title=") + c.titleFont, QStringLiteral("px=") + c.unitFont}))
            << c.screenWidth;
    }
    // Without this the engine would stay at 3840, the last row's width, for tests that run later
    // in the process.
    qm_test::StartEngineWithScreenWidth(1920);
}

} // namespace kit_sizes_test
