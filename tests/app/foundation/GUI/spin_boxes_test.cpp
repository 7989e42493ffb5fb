/*
 * Tests the number fields and the colour element built from them. Typed text is committed by
 * Return, Enter or the loss of focus, is held to the range, and is then reported through a signal.
 * Values set by code can be silent, yet count as the known value for later comparisons. The colour
 * element is checked as a user of these fields: it shows the parts of a colour without reporting
 * and turns a typed part back into a colour.
 */
#include "foundation/GUI/color_element.h"
#include "foundation/GUI/spin_boxes.h"

#include "../fake_main_window.h"
#include "kit_test_support.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace spin_boxes_test {

using GUI::CSpinBoxExt;

// Select all, type and Return, as a user would replace a number. Focus comes first so that the
// field is the one being edited.
void TypeAndConfirm(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST(GuiSpinBoxExt, SilentSetRecordsTheValueSoAUserChangeBackIsReported)
{
    CSpinBoxExt box(nullptr, 0, 255);
    // Without a given value the field starts in the middle: 127.5 with the fraction dropped.
    EXPECT_EQ(box.value(), 127);
    QSignalSpy changed(&box, &CSpinBoxExt::SigValueChanged);

    // The result tells whether the value changed. 300 is held to 255, which differs from 127, so
    // it is true although nothing is reported.
    EXPECT_TRUE(box.SetValue(300, true));
    EXPECT_EQ(box.value(), 255);
    EXPECT_FALSE(box.SetValue(255, false)); // no change, no report
    EXPECT_EQ(changed.count(), 0);

    // This set may report and brings the count to 1; the silent return to 255 below must leave it
    // there.
    EXPECT_TRUE(box.SetValue(10, false));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(box.SetValue(255, true));
    EXPECT_EQ(changed.count(), 1);

    TypeAndConfirm(&box, QStringLiteral("254"));
    EXPECT_EQ(box.value(), 254);
    EXPECT_EQ(changed.count(), 2);

    box.SetDefaultValue(-7); // clamped into the range
    box.ResetToDefault(false);
    EXPECT_EQ(box.value(), 0);
    EXPECT_TRUE(box.IsAtDefault());
    // The reset from 254 to 0 was called with false, so it is reported.
    EXPECT_EQ(changed.count(), 3);
}

TEST(GuiSpinBoxExt, TypingCommitsOnlyOnConfirmOrFocusLoss)
{
    QWidget window;
    auto *box = new CSpinBoxExt(&window, 0, 100);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QSignalSpy changed(box, &CSpinBoxExt::SigValueChanged);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("73"));
    // The text reads 73 but the value is still the start value 50 until the entry is confirmed.
    EXPECT_EQ(box->value(), 50);
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(box->value(), 73);
    EXPECT_EQ(changed.count(), 1);

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("12"));
    EXPECT_EQ(changed.count(), 1);
    // Moving the focus to the other field commits the 12 without any key.
    other->setFocus();
    EXPECT_EQ(box->value(), 12);
    EXPECT_EQ(changed.count(), 2);
}

TEST(GuiSpinBoxExt, TextTakesTheHighlightColourAwayFromTheReference)
{
    QWidget window;
    auto *box = new CSpinBoxExt(&window, 0, 255);
    box->SetMarkOffReference(true);
    // 127 is also the start value, so the field begins at its reference and shows no highlight
    // colour.
    box->SetReferenceValue(127);
    box->SetHighlightColor(QColor(0x12, 0x34, 0x56));
    window.show();
    const QString marker = QStringLiteral("QSpinBox { color: #123456; }");

    EXPECT_FALSE(box->styleSheet().contains(marker));
    EXPECT_TRUE(box->IsAtReference());
    box->SetValue(128, true);
    EXPECT_TRUE(box->styleSheet().contains(marker));
    EXPECT_FALSE(box->IsAtReference());
    box->SetValue(127, true);
    EXPECT_FALSE(box->styleSheet().contains(marker));
    // Removing the colour must leave the field's own button rules in the style sheet.
    EXPECT_TRUE(box->styleSheet().startsWith(QStringLiteral("QSpinBox::up-button")));
}

TEST(GuiSpinBoxExt, WheelReachesOnlyAFocusedField)
{
    qm_test::ScrollPanel panel;
    auto *box = panel.Add(new CSpinBoxExt(nullptr, 0, 100));
    panel.Show();
    QSignalSpy changed(box, &CSpinBoxExt::SigValueChanged);

    qm_test::Wheel(box);
    // The field is not focused, so the notch scrolls the panel and not the number.
    EXPECT_EQ(box->value(), 50);
    EXPECT_GT(panel.ScrollPosition(), 0);

    const int scrolled = panel.ScrollPosition();
    // The click gives the field its focus without changing the value, as the single notch below
    // takes it from 50 to 51.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->focusPolicy(), Qt::WheelFocus);
    qm_test::Wheel(box, 1);
    EXPECT_EQ(box->value(), 51);
    EXPECT_EQ(panel.ScrollPosition(), scrolled);
    EXPECT_EQ(changed.count(), 1);
}

// A number typed past either end of the range is taken as that end, whether Return or
// leaving the field takes it; a number inside the range is taken as typed.
TEST(GuiSpinBox, ANumberTypedBeyondTheRangeIsHeldToItsEnd)
{
    QWidget window;
    auto *whole = new GUI::CSpinBox(&window, 1, 100);
    auto *percent = new GUI::CDoubleSpinBox(&window);
    percent->setRange(10.0, 900.0);
    percent->setDecimals(0);
    percent->setSuffix(QStringLiteral(" %"));
    percent->setValue(100.0);
    auto *signedBox = new GUI::CSpinBox(&window, -100, 100);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *widget : std::initializer_list<QWidget *>{whole, percent, signedBox, other})
        layout->addWidget(widget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    // One row is a field, the typed text, how the entry ends and the value expected. The thirteen
    // digit entry does not even fit into a 32-bit int and must still become 100 like any other
    // number that is too large.
    const struct {
        QAbstractSpinBox *box;
        const char *typed;
        bool byReturn;
        double taken;
    } cases[] = {
        {percent, "950", true, 900.0},    {percent, "950", false, 900.0},   {percent, "5", true, 10.0},
        {percent, "250", true, 250.0},    {whole, "150", true, 100.0},      {whole, "9999999999999", false, 100.0},
        {whole, "0", true, 1.0},          {whole, "37", true, 37.0},        {signedBox, "-150", true, -100.0},
        {signedBox, "-42", false, -42.0}, {signedBox, "250", false, 100.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.byReturn ? " and Return" : " and leave"));
        // Rows run in order on the same fields, so the field is emptied first and nothing from the
        // row before can mix with the new text.
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.box, Qt::Key_Backspace);
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        if (c.byReturn)
            QTest::keyClick(c.box, Qt::Key_Return);
        else
            other->setFocus();
        // Only percent holds a double; the cast is valid because the other boxes in the table are
        // whole number fields. Another double field in the table would need its own branch here.
        const double value = c.box == percent ? percent->value() : static_cast<QSpinBox *>(c.box)->value();
        EXPECT_EQ(value, c.taken);
    }
    // Still no number where none fits: a letter, or a fraction in a field of whole numbers.
    whole->setFocus();
    // The x and the point are refused as they are typed while the digits around them are kept,
    // which leaves 45.
    QTest::keyClick(whole, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(whole, QStringLiteral("4x.5"));
    EXPECT_EQ(whole->text(), QStringLiteral("45"));
}

TEST(GuiColorElement, ShowsComponentsSilentlyAndReportsUserEdits)
{
    // Must exist before the element is built, which otherwise gets no colour field.
    qm_test::FakeMainWindow mainWindow;
    GUI::CColorElement element(GUI::CColorElement::eRGB, true);
    ASSERT_TRUE(element.HasColorField());
    QSignalSpy changed(&element, &GUI::CColorElement::SigValueChanged);

    element.SetColor(QColor(10, 20, 30));
    EXPECT_EQ(element.ComponentField(0)->value(), 10);
    EXPECT_EQ(element.ComponentField(1)->value(), 20);
    EXPECT_EQ(element.ComponentField(2)->value(), 30);
    EXPECT_EQ(changed.count(), 0);

    testing::internal::CaptureStdout();
    TypeAndConfirm(element.ComponentField(1), QStringLiteral("25"));
    // Exactly one line: the handler ran once for the confirmed entry and not for the single
    // digits.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GUI::CColorElement::OnComponentChanged()\n");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(element.GetColor(), QColor(10, 25, 30));

    auto *field = element.findChild<QLabel *>();
    ASSERT_NE(field, nullptr);
    element.setEnabled(false);
    // A disabled element paints its field black but keeps the colour, which is back after
    // enabling.
    EXPECT_EQ(field->pixmap().toImage().pixelColor(0, 0), QColor(Qt::black));
    element.setEnabled(true);
    EXPECT_EQ(field->pixmap().toImage().pixelColor(0, 0), QColor(10, 25, 30));
}

TEST(GuiColorElement, HslElementShowsAndReadsBackHueSaturationLightness)
{
    GUI::CColorElement element(GUI::CColorElement::eHSL, false);
    EXPECT_FALSE(element.HasColorField());
    element.SetColor(QColor(128, 128, 128));
    EXPECT_EQ(element.ComponentField(0)->value(), 0); // a grey's hue -1 shows as 0

    // Only the hue is edited, from 200 to 120; the lightness of 80 must survive the way through
    // the fields and back.
    element.SetColor(QColor::fromHsl(200, 100, 80));
    TypeAndConfirm(element.ComponentField(0), QStringLiteral("120"));
    EXPECT_EQ(element.GetColor().hslHue(), 120);
    EXPECT_EQ(element.GetColor().lightness(), 80);
}

TEST(GuiColorElement, NoColourFieldBeforeTheMainWindowExists)
{
    // The test depends on this: no fake main window from another test may still be alive here.
    ASSERT_EQ(g_MainWindowHooks, nullptr);
    GUI::CColorElement element(GUI::CColorElement::eFieldOnly, QSize(30, 30));
    EXPECT_FALSE(element.HasColorField());
    EXPECT_EQ(element.ComponentField(0), nullptr);
    element.SetColor(QColor(1, 2, 3)); // nothing to show, nothing to crash
    // The colour is stored even though there is neither a field nor a component to show it.
    EXPECT_EQ(element.GetColor(), QColor(1, 2, 3));
}

} // namespace spin_boxes_test
