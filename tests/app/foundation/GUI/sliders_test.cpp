/*
 * Tests the slider control through its public calls, its bar and its number field. SignalLog turns
 * the value and finished signals into text such as "V100 F ", so one string comparison checks
 * values, order and count together. ShownSlider puts a control into an exposed, active window,
 * which the mouse and key tests need for real geometry and focus. A recurring rule is that a
 * change is reported once and that setting the same value, or setting silently, reports nothing.
 */
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/spin_boxes.h"

#include "kit_test_support.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>

namespace sliders_test {

using GUI::COpacitySlider;
using GUI::CSlider;

// Records the control's two signals in the order they came.
struct SignalLog {
    // The connected lambdas keep this pointer, so a log must stay at its address and live as long
    // as the slider can still send signals.
    explicit SignalLog(CSlider *slider)
    {
        QObject::connect(slider, &CSlider::SigValueChanged, [this, slider] {
            text += "V" + std::to_string(slider->GetValue()) + " ";
        });
        QObject::connect(slider, &CSlider::SigControlFinished, [this] { text += "F "; });
    }
    // Returns the text and empties it, so the next check sees only signals that came after this
    // one.
    std::string Take() { return std::exchange(text, std::string()); }
    std::string text;
};

// Takes a slider created with new: setParent makes it a child of the window, which deletes it. It
// must not be a local variable or be deleted by the caller.
struct ShownSlider {
    explicit ShownSlider(CSlider *s) : slider(s)
    {
        window.resize(320, 80);
        // The parent is set before the window is shown, because a child added to a visible window
        // stays hidden until it is shown itself.
        slider->setParent(&window);
        slider->setGeometry(10, 10, 300, 60);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }
    COpacitySlider *Bar() const { return slider->Slider(); }
    QPoint HandleCentre() const { return Bar()->HandleRect().center(); }
    QWidget window;
    CSlider *slider;
};

TEST(GuiSlider, StepFollowsTheWidthOfTheRange)
{
    // The minimum is 0, so the maximum is the width of the range. Neighbouring rows sit on both
    // sides of a limit: a width of 29 steps by 1 and 30 by 2, 149 by 5 and 150 by 10.
    const struct {
        int maximum, step;
    } cases[] = {{29, 1}, {30, 2}, {59, 2}, {60, 5}, {149, 5}, {150, 10}, {300, 25}, {750, 50},
                 {1500, 100}, {3000, 250}, {7500, 500}, {14999, 500}, {15000, 1000}};
    for (const auto &c : cases) {
        CSlider slider(nullptr, "t", "", "", "", 0, c.maximum, 0);
        EXPECT_EQ(slider.GetSingleStep(), c.step) << c.maximum;
    }
    CSlider slider(nullptr, "t", "", "");
    // A step above 1000 is held at 1000. A negative one brings back the automatic step, which is 5
    // for this range of 0 to 100.
    slider.SetSingleStep(5000);
    EXPECT_EQ(slider.GetSingleStep(), 1000);
    slider.SetSingleStep(-1);
    EXPECT_EQ(slider.GetSingleStep(), 5);
}

TEST(GuiSlider, SettersReportOnlyRealChangesAndSilentSetsStillCount)
{
    CSlider slider(nullptr, "t", "", "");
    SignalLog log(&slider);
    EXPECT_EQ(slider.GetValue(), 50);

    // 50 is already the value, so even a set that may report has nothing to tell.
    slider.SetValue(50, false);
    EXPECT_EQ(log.Take(), "");
    slider.SetValue(1000, false);
    EXPECT_EQ(slider.GetValue(), 100);
    EXPECT_EQ(log.Take(), "V100 F ");

    slider.SetValue(40, true);
    EXPECT_EQ(log.Take(), "");
    // A silent set still moves the bar; only the signals are left out.
    EXPECT_EQ(slider.Slider()->value(), 40);
    // The user going back to 100 is a change from the silently set 40.
    slider.TriggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(log.Take(), "V100 F ");

    slider.SetRelativeValue(0.0f, false);
    EXPECT_EQ(log.Take(), "V0 F ");
    slider.SetEnabled(false);
    // Stepping a disabled slider does nothing; otherwise the value would now be 5.
    slider.SingleStepPlus();
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_FALSE(slider.IsEnabled());
}

TEST(GuiSlider, RelativeValuesAndMiddles)
{
    CSlider odd(nullptr, "t", "", "", "", 0, 101, 0);
    odd.SetRelativeValue(0.5f, true);
    // Half of 101 is 50.5, which rounds up to 51. The relative value is then computed from the
    // stored 51 and gives about 0.505, not the 0.5 that was set.
    EXPECT_EQ(odd.GetValue(), 51);
    EXPECT_FLOAT_EQ(odd.GetRelativeValue(), 51.0f / 101.0f);

    CSlider negative(nullptr, "t", "", "", "", -5, 0, 0);
    // The middle of -5 and 0 is -2.5; the start value drops the fraction towards zero, and the
    // number field must agree with it.
    EXPECT_EQ(negative.GetValue(), -2);
    EXPECT_EQ(negative.SpinBox()->value(), -2);

    CSlider empty(nullptr, "t", "", "", "", 7, 7, 0);
    // The range 7 to 7 has width 0, so the relative value must come out as 0 instead of a division
    // by that width.
    EXPECT_EQ(empty.GetRelativeValue(), 0.0f);

    CSlider captions(nullptr, "t", "", "right", "", -5, 9, 0);
    QList<QLabel *> labels = captions.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    // An empty caption is replaced by the number at that end, here -5. The right caption was
    // given, so 9 must not appear.
    EXPECT_TRUE(texts.contains(QStringLiteral("-5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("right")));
    EXPECT_FALSE(texts.contains(QStringLiteral("9")));
}

TEST(GuiSlider, DragReportsOnReleaseUnlessTracking)
{
    for (const bool tracking : {false, true}) {
        ShownSlider shown(new CSlider(nullptr, "t", "", ""));
        shown.slider->SetTracking(tracking);
        SignalLog log(shown.slider);
        const QPoint start = shown.HandleCentre();

        QTest::mousePress(shown.Bar(), Qt::LeftButton, {}, start);
        QTest::mouseMove(shown.Bar(), start + QPoint(60, 0));
        // Read from the bar and not written as a number, since the value 60 pixels stand for
        // depends on the geometry of the bar and handle.
        const int dragged = shown.Bar()->value();
        ASSERT_GT(dragged, 50);
        const std::string during = log.Take();
        QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, start + QPoint(60, 0));
        const std::string after = log.Take();
        const std::string value = "V" + std::to_string(dragged) + " ";
        if (tracking) {
            // With tracking the value is reported during the move and the release adds only the
            // finished signal. Without it both wait for the release.
            EXPECT_EQ(during, value);
            EXPECT_EQ(after, "F ");
        } else {
            EXPECT_EQ(during, "");
            EXPECT_EQ(after, value + "F ");
        }

        if (tracking)
            continue;
        // A drag that ends where it began reports nothing at all.
        const QPoint again = shown.HandleCentre();
        // Pressed, pulled 40 pixels away and brought back to the same point before the release, so
        // the value at the end equals the one at the start.
        QTest::mousePress(shown.Bar(), Qt::LeftButton, {}, again);
        QTest::mouseMove(shown.Bar(), again + QPoint(40, 0));
        QTest::mouseMove(shown.Bar(), again);
        QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, again);
        EXPECT_EQ(shown.Bar()->value(), dragged);
        EXPECT_EQ(log.Take(), "");
    }
}

TEST(GuiSlider, GrooveClickJumpsAndBlocksTheDoubleClickReset)
{
    ShownSlider shown(new CSlider(nullptr, "t", "", ""));
    shown.slider->SetDefaultValue(20);
    SignalLog log(shown.slider);
    // Two pixels from the right edge, near enough to the end for the jump to reach the maximum of
    // 100.
    const QPoint farRight(shown.Bar()->width() - 2, shown.Bar()->height() / 2);

    // Press, release, double click, release: the release jumps, the double click lands
    // on the handle that has just arrived there and must not reset it.
    QTest::mousePress(shown.Bar(), Qt::LeftButton, {}, farRight);
    QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, farRight);
    EXPECT_EQ(log.Take(), "V100 F ");
    QTest::mouseDClick(shown.Bar(), Qt::LeftButton, {}, farRight);
    QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, farRight);
    EXPECT_EQ(shown.slider->GetValue(), 100);
    EXPECT_EQ(log.Take(), "");

    // A fresh double click on the handle resets to the default value.
    const QPoint handle = shown.HandleCentre();
    // The click that precedes the double click hits the handle, so it must neither move the value
    // nor report; the log holds the reset alone.
    QTest::mousePress(shown.Bar(), Qt::LeftButton, {}, handle);
    QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, handle);
    QTest::mouseDClick(shown.Bar(), Qt::LeftButton, {}, handle);
    QTest::mouseRelease(shown.Bar(), Qt::LeftButton, {}, handle);
    EXPECT_EQ(shown.slider->GetValue(), 20);
    EXPECT_EQ(log.Take(), "V20 F ");
}

TEST(GuiSlider, GrooveJumpRoundsTheWholeValueOnce)
{
    // Halves must come out exact and round away from zero after the minimum is added:
    // 42 / 80 taken first falls just below 0.525, and adding a negative minimum after
    // rounding turns -50.5 into -50.
    const struct {
        int minimum, maximum, offset, span, value;
    } cases[] = {{0, 100, 42, 80, 53}, {1000, 1100, 42, 80, 1053}, {-101, 0, 40, 80, -51}, {-10, 10, 1, 8, -8},
                 {-5, 0, 1, 3, -3},    {0, 100, 0, 80, 0},         {0, 100, 80, 80, 100},  {-100, 100, 1, 2, 0}};
    // For example offset 1 of 8 in -10 to 10 gives -10 + 2.5 = -7.5, which rounds away from zero
    // to -8. Offsets 0 and 80 of 80 must hit the two ends exactly.
    for (const auto &c : cases)
        EXPECT_EQ(COpacitySlider::JumpValue(c.minimum, c.maximum, c.offset, c.span), c.value)
            << c.minimum << ".." << c.maximum << " at " << c.offset << "/" << c.span;
}

TEST(GuiSlider, KeysStepQuantiseAndThrottle)
{
    ShownSlider shown(new CSlider(nullptr, "t", "", "", "", 0, 1000, 0));
    shown.slider->SetSingleStep(10);
    shown.slider->SetShiftFastStep(true);
    shown.Bar()->setFocus();
    SignalLog log(shown.slider);

    // The start value is 500, the middle of 0 to 1000, and one step is 10.
    QTest::keyClick(shown.Bar(), Qt::Key_Right);
    EXPECT_EQ(shown.slider->GetValue(), 510);
    // Shift makes the step ten times as large, so 510 goes to 610.
    QTest::keyClick(shown.Bar(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(shown.slider->GetValue(), 610);
    // With Control held as well the step is the plain 10 again, from 610 down to 600.
    QTest::keyClick(shown.Bar(), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(shown.slider->GetValue(), 600);
    QTest::keyRelease(shown.Bar(), Qt::Key_Shift); // leaves no modifier held for later tests
    EXPECT_EQ(log.Take(), "V510 F V610 F V600 F ");

    // Other keys (the modifier presses above among them) act at most once per 100 ms. The
    // throttle's timer is only seen by a look at the event queue after it ran out: on a
    // loaded machine qWait's last look may come before, so one more look follows each wait.
    QTest::qWait(150);
    QCoreApplication::processEvents();
    QElapsedTimer clicks;
    clicks.start();
    QTest::keyClick(shown.Bar(), Qt::Key_End);
    QTest::keyClick(shown.Bar(), Qt::Key_Home);
    // On a loaded machine the two clicks may lie further apart than the throttle; only a
    // pair within it says whether the second was held back.
    if (clicks.elapsed() < 100) {
        // Still at the maximum from End, because Home came within 100 ms and was dropped.
        EXPECT_EQ(shown.slider->GetValue(), 1000);
    }
    QTest::qWait(150);
    QCoreApplication::processEvents();
    QTest::keyClick(shown.Bar(), Qt::Key_Home);
    EXPECT_EQ(shown.slider->GetValue(), 0);

    // Starting at 1 with a step of 5, the values land on multiples of 5: first 5 and not 6, then
    // 10 and 15.
    CSlider quantised(nullptr, "t", "", "", "", 1, 100, 0);
    quantised.SetSingleStep(5);
    quantised.SetQuantiseFromMinimum(true);
    quantised.SetValue(1, true);
    std::vector<int> values;
    for (int i = 0; i < 3; ++i) {
        quantised.SingleStepPlus();
        values.push_back(quantised.GetValue());
    }
    EXPECT_EQ(values, (std::vector<int>{5, 10, 15}));
}

TEST(GuiSlider, WheelReachesOnlyAFocusedSlider)
{
    qm_test::ScrollPanel panel;
    auto *slider = panel.Add(new CSlider(nullptr, "t", "", "", "%", 0, 100, 30));
    panel.Show();
    SignalLog log(slider);

    // Neither the bar nor the number field has the focus, so both notches must go on to the panel
    // and leave the value at 50.
    qm_test::Wheel(slider->Slider());
    qm_test::Wheel(slider->SpinBox());
    EXPECT_GT(panel.ScrollPosition(), 0);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(log.Take(), "");

    const int scrolled = panel.ScrollPosition();
    slider->Slider()->setFocus();
    // With the focus on the bar the same kind of event is consumed: the value changes, the number
    // field follows and the panel stays where it was. How far one notch goes is left open.
    qm_test::Wheel(slider->Slider(), 1);
    EXPECT_EQ(panel.ScrollPosition(), scrolled);
    EXPECT_NE(slider->GetValue(), 50);
    EXPECT_EQ(slider->SpinBox()->value(), slider->GetValue());
}

TEST(GuiSlider, ReturnInTheNumberFieldStaysInTheControl)
{
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto *slider = new CSlider(&dialog, "t", "", "", "%", 0, 100, 30);
    slider->move(0, 40);
    dialog.resize(300, 120);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    SignalLog log(slider);

    slider->SpinBox()->setFocus();
    // Selects the old number so that the typed digits replace it.
    QTest::keyClick(slider->SpinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(slider->SpinBox(), QStringLiteral("64"));
    const std::string printed = qm_test::Printed([&] { QTest::keyClick(slider->SpinBox(), Qt::Key_Return); });
    EXPECT_NE(printed.find("GUI::CSlider::event() -> Focus of spinbox removed."), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(slider->Slider()->hasFocus());
    EXPECT_EQ(slider->Slider()->value(), 64);
    // One report for the whole entry: the 6 typed on the way to 64 must not show up as a value of
    // its own.
    EXPECT_EQ(log.Take(), "V64 F ");
}

TEST(GuiSlider, HandleMarkGrooveAndOpacity)
{
    ShownSlider shown(new CSlider(nullptr, "t", "", ""));
    // The reference is half of 0 to 100, which is the start value 50. The control is therefore at
    // its reference and the handle colour is not yet in the style sheet.
    shown.slider->SetMarkOffReference(true);
    shown.slider->SetReferenceValueRel(0.5f);
    shown.slider->SetHandleColor(QColor(0x10, 0x20, 0x30));
    shown.slider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"));
    const QString groove = QStringLiteral(
        "QSlider::groove:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #3f3f3f, stop:1 #bfbfbf); }");
    EXPECT_EQ(shown.Bar()->styleSheet(), groove);
    EXPECT_TRUE(shown.slider->IsAtReference());

    // 60 is off the reference, so the handle rules are added behind the groove rule, with a
    // lighter shade for hovering. A silent set must update the look too.
    shown.slider->SetValue(60, true);
    EXPECT_EQ(shown.Bar()->styleSheet(),
              groove + QStringLiteral("QSlider::handle:horizontal { background: #102030; }"
                                      "QSlider::handle:horizontal:hover { background: ") +
                  QColor(0x10, 0x20, 0x30).lighter(130).name() + QStringLiteral("; }"));
    EXPECT_FALSE(shown.slider->IsAtReference());

    shown.slider->SetOpacity(0.25f);
    EXPECT_EQ(shown.Bar()->Opacity(), 0.25f);
    // This form of the constructor gives the control a number field; there SetOpacity leaves the
    // bar fully opaque.
    CSlider withField(nullptr, "t", "", "", "", 0, 10, 0);
    withField.SetOpacity(0.25f);
    EXPECT_EQ(withField.Slider()->Opacity(), 1.0f);
}

} // namespace sliders_test
