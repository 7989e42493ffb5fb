// The interface style window: the palette chosen by the committed colour, picks with the
// mouse on the colour field (held inside it), the bright palette at the same position,
// and what "Übernehmen" and "Verwerfen" leave committed.

#include "options/style_select_window.h"

#include "app/foundation/fake_main_window.h"

#include "views/widget_graphics.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace style_select_window_test
{

class StyleSelectWindow : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }

    // The field's colour at the fractions (x, y) in the given palette.
    static int FieldColour(float x, float y, bool bright)
    {
        std::vector<uint32_t> field(size_t(350) * 150);
        return MP_UI_RenderStylePreview(field.data(), 350, 150, 350, x, y, bright ? 1 : 0);
    }

    template <typename T> T *Child(const HDRStyleSelectWindow &window, const char *name)
    {
        return window.findChild<T *>(QLatin1String(name));
    }

    qm_test::FakeMainWindow m_Main;
};

TEST_F(StyleSelectWindow, ShowingChoosesThePaletteAndTheNearestPosition)
{
    HDRStyleSelectWindow window(&m_Main);
    const struct {
        int colour;
        bool bright;
    } cases[] = {{0x5F5F5F, false}, {0xBFBFBF, true}, {0x633535, false}};
    for (const auto &[colour, bright] : cases) {
        SCOPED_TRACE(colour);
        window.SetStyle(colour, true);
        window.show();
        EXPECT_EQ(Child<QCheckBox>(window, "styleBrightCheckBox")->isChecked(), bright);
        float x = -1.0f, y = -1.0f;
        MP_UI_FindStyleColorPosition(400, 100, colour, bright ? 1 : 0, &x, &y);
        EXPECT_EQ(window.SelectX(), x);
        EXPECT_EQ(window.SelectY(), y);
        EXPECT_EQ(window.SelectedColor(), FieldColour(x, y, bright));
        EXPECT_FALSE(Child<QLabel>(window, "styleColorField")->pixmap().isNull());
        window.close();
    }
    // The top-left corner of the normal palette is found exactly.
    EXPECT_EQ(window.SelectedColor(), 0x633535);
}

TEST_F(StyleSelectWindow, PickWithTheMouseThenConfirmOrDiscard)
{
    HDRStyleSelectWindow window(&m_Main);
    window.SetStyle(0x5F5F5F, true);
    window.show();
    auto *field = Child<QLabel>(window, "styleColorField");
    ASSERT_EQ(field->size(), QSize(350, 150));

    // A pick: the working colour follows, the committed one waits for the confirmation.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(175, 30));
    EXPECT_FLOAT_EQ(window.SelectX(), 0.5f);
    EXPECT_FLOAT_EQ(window.SelectY(), 0.2f);
    const int picked = FieldColour(0.5f, 0.2f, false);
    EXPECT_EQ(window.SelectedColor(), picked);
    EXPECT_EQ(window.CommittedColor(), 0x5F5F5F);
    // The preview shows the working colour.
    EXPECT_EQ(Child<QLabel>(window, "styleColorPreview")->pixmap().toImage().pixel(10, 10), 0xFF000000u | uint(picked));

    // Dragging beyond the field stays on its edge.
    QMouseEvent drag(QEvent::MouseMove, QPointF(900, -40), field->mapToGlobal(QPointF(900, -40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drag);
    EXPECT_FLOAT_EQ(window.SelectX(), 0.999f);
    EXPECT_FLOAT_EQ(window.SelectY(), 0.001f);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(175, 30));

    // The bright palette at the same position.
    QTest::mouseClick(Child<QCheckBox>(window, "styleBrightCheckBox"), Qt::LeftButton);
    EXPECT_EQ(window.SelectedColor(), FieldColour(0.5f, 0.2f, true));
    EXPECT_FLOAT_EQ(window.SelectX(), 0.5f);
    QTest::mouseClick(Child<QCheckBox>(window, "styleBrightCheckBox"), Qt::LeftButton);

    // "Verwerfen" keeps the committed pair, the cleared box stays cleared.
    QTest::mouseClick(Child<QCheckBox>(window, "styleBorderCheckBox"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(window, "styleDiscardButton"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.CommittedColor(), 0x5F5F5F);
    EXPECT_TRUE(window.CommittedRoundedCorners());
    EXPECT_FALSE(Child<QCheckBox>(window, "styleBorderCheckBox")->isChecked());

    // "Übernehmen" commits the pick and the flag.
    window.SetStyle(0x5F5F5F, true);
    window.show();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(175, 30));
    QTest::mouseClick(Child<QCheckBox>(window, "styleBorderCheckBox"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(window, "styleConfirmButton"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.CommittedColor(), picked);
    EXPECT_FALSE(window.CommittedRoundedCorners());
}

} // namespace style_select_window_test
