/*
 * Checks HDRSlider, which keeps its own value, an inner slider and a number field in step, and
 * reports changes by signals. Most tests build a slider, attach a log, act on the inner slider or
 * the number field and compare the signal text as well as the value. Quiet setters must leave the
 * log empty. Several tests depend on real time, since presses close together count as a double
 * press and held keys are throttled; the waits between the steps are therefore part of the test.
 */
#include "foundation/hdr_slider.h"

#include "foundation/GUI/spin_boxes.h"

#include "GUI/kit_test_support.h"
#include "fake_main_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>

#include <string>
#include <utility>

namespace hdr_slider_test {

// Records the three signals in the order they came, with the value at each change.
struct SignalLog {
    // The lambdas hold this and have no context object, so they stay connected as long as the
    // slider lives. Create the log after the slider, do not copy or move it, and send no signals
    // once it is gone.
    explicit SignalLog(HDRSlider *slider)
    {
        QObject::connect(slider, &HDRSlider::valueUpdated,
                         [this, slider] { text += "V" + std::to_string(slider->GetValue()) + " "; });
        QObject::connect(slider, &HDRSlider::controlUpdated, [this] { text += "U "; });
        QObject::connect(slider, &HDRSlider::controlFinished, [this] { text += "F "; });
    }
    // Empties the log as it returns it, so each comparison covers just the signals since the last
    // one.
    std::string Take() { return std::exchange(text, std::string()); }
    std::string text;
};

// The slider has no parent, so the caller must take ownership. The default gradient is a single
// blank, which leaves the inner slider without a style sheet.
HDRSlider *MakeSlider(int minimum, int maximum, int singleStep = 1, unsigned stepWidth = 1, bool realTime = false,
                      int divisor = 1, const QString &gradient = QStringLiteral(" "))
{
    return new HDRSlider(nullptr, QStringLiteral("Radius"), QStringLiteral("klein"), QStringLiteral("groß"),
                         QStringLiteral("px"), minimum, maximum, singleStep, stepWidth, realTime, gradient, false,
                         divisor);
}

// A drag of the handle as the inner slider reports it: pressed, moved, released.
void Drag(HDRSlider &slider, std::initializer_list<int> positions)
{
    // setSliderDown emits sliderPressed or sliderReleased and setValue emits valueChanged, so no
    // mouse events are needed. An empty list gives a press and release without movement.
    _QSlider *inner = slider.InnerSlider();
    inner->setSliderDown(true);
    for (int position : positions)
        inner->setValue(position);
    inner->setSliderDown(false);
}

class HDRSliderTest : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }
};

TEST_F(HDRSliderTest, AutomaticSingleStepFollowsTheWidthOfTheRange)
{
    // A single step of 5 is replaced by one that fits the range: a width of 40 gives 40 / 20 = 2
    // and 5000 gives 250, while 200000 gives just 8000. Other steps are kept and scaled by the
    // divisor, so 3 with divisor 10 becomes 30 internal units.
    const struct {
        int minimum, maximum, singleStep, divisor, expected;
    } cases[] = {
        {-100, 100, 5, 1, 10}, {0, 100, 5, 1, 5},       {0, 20, 5, 1, 1},  {0, 40, 5, 1, 2},    {0, 1000, 5, 1, 50},
        {0, 5000, 5, 1, 250},  {0, 200000, 5, 1, 8000}, {0, 5, 5, 10, 10}, {0, 100, 3, 10, 30}, {0, 100, 1, 1, 1},
    };
    for (const auto &c : cases) {
        std::unique_ptr<HDRSlider> slider(MakeSlider(c.minimum, c.maximum, c.singleStep, 1, false, c.divisor));
        EXPECT_EQ(slider->singleStep(), c.expected) << c.minimum << ".." << c.maximum << " / " << c.divisor;
        EXPECT_EQ(slider->InnerSlider()->singleStep(), c.expected);
        EXPECT_EQ(slider->pageStep(), 0);
    }
}

TEST_F(HDRSliderTest, QuietSettersRoundToStepWidthAndKeepAllThreeInStep)
{
    // With step width 90, 44 falls to 0 and 45 rises to 90; -46 goes to -90 and -136 to -180. 400
    // ends at the maximum of 360. A step width of 0 must not divide and acts like 1, so 37 stays
    // 37.
    const struct {
        int minimum, maximum;
        unsigned stepWidth;
        int set, expected;
    } cases[] = {
        {0, 360, 90, 44, 0},       {0, 360, 90, 45, 90},        {0, 360, 90, 400, 360}, {-180, 180, 90, -44, 0},
        {-180, 180, 90, -46, -90}, {-180, 180, 90, -136, -180}, {0, 100, 1, 37, 37},    {0, 100, 0, 37, 37},
    };
    for (const auto &c : cases) {
        std::unique_ptr<HDRSlider> slider(MakeSlider(c.minimum, c.maximum, 1, c.stepWidth));
        SignalLog log(slider.get());
        slider->SetValueQuiet(c.set);
        EXPECT_EQ(slider->GetValue(), c.expected) << c.set << " step " << c.stepWidth;
        EXPECT_EQ(slider->InnerSlider()->value(), c.expected);
        EXPECT_EQ(slider->SpinBox()->value(), c.expected);
        EXPECT_EQ(log.Take(), "");
    }
}

TEST_F(HDRSliderTest, RelativeValuesAndDefaults)
{
    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100));
    SignalLog log(slider.get());
    // 0.999 reaches the full 100 instead of stopping at 99, and -3 is held at the minimum. The
    // last row leaves the slider at 25 for the check after the loop.
    const struct {
        float f;
        int value;
    } relative[] = {{1.0f, 100}, {0.5f, 50}, {0.999f, 100}, {-3.0f, 0}, {0.25f, 25}};
    for (const auto &c : relative) {
        slider->SetRelativeValue(c.f);
        EXPECT_EQ(slider->GetValue(), c.value) << c.f;
    }
    EXPECT_FLOAT_EQ(slider->GetRelativeValue(), 0.25f);

    slider->SetValueAt(0.335f); // rounds where SetRelativeValue truncates
    EXPECT_EQ(slider->GetValue(), 34);
    slider->SetValueAt(7.0f);
    EXPECT_EQ(slider->GetValue(), 100);

    EXPECT_EQ(slider->GetDefaultValue(), 50); // constructed at the middle
    // The same 0.335 of 100 is 33.5: the Rel setter drops the fraction and gives 33, the At setter
    // below rounds to 34.
    slider->SetDefaultValueRel(0.335f);
    EXPECT_EQ(slider->GetDefaultValue(), 33);
    slider->SetDefaultValueAt(0.335f);
    EXPECT_EQ(slider->GetDefaultValue(), 34);
    slider->SetDefaultValue(500);
    EXPECT_EQ(slider->GetDefaultValue(), 100);
    EXPECT_FLOAT_EQ(slider->GetDefaultValueRel(), 1.0f);
    slider->ResetToDefault();
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(log.Take(), "");

    // An empty range divides by nothing.
    std::unique_ptr<HDRSlider> empty(MakeSlider(7, 7));
    EXPECT_EQ(empty->GetRelativeValueClamped(), 0.0f);
    EXPECT_EQ(empty->GetRelativeValue(), 0.0f);
    EXPECT_EQ(empty->GetDefaultValueRel(), 0.0f);
}

TEST_F(HDRSliderTest, DivisorSeparatesInternalAndDisplayedUnits)
{
    // Limits are given in displayed units and multiplied by the divisor inside, so 5 becomes 50.
    // On the way back the number field rounds: 27 / 10 shows as 3.
    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 5, 1, 1, false, 10));
    EXPECT_EQ(slider->maximum(), 50);
    EXPECT_EQ(slider->SpinBox()->maximum(), 5);
    slider->SetValueQuiet(27);
    EXPECT_EQ(slider->SpinBox()->value(), 3);

    SignalLog log(slider.get());
    slider->SpinBox()->setValue(4); // typed into the number field
    EXPECT_EQ(slider->GetValue(), 40);
    EXPECT_EQ(slider->InnerSlider()->value(), 40);
    EXPECT_EQ(log.Take(), "V40 F ");
    // Called directly, because a spin box emits no valueChanged when it is set to the value it
    // already has.
    slider->spinboxUpdated(); // the same value again is no change, but still an end
    EXPECT_EQ(log.Take(), "F ");
}

TEST_F(HDRSliderTest, DragReportsAtReleaseOrEveryStepInRealTime)
{
    // Without real time the positions 10 and 20 go unreported and the release sends the final 30.
    // In real time each position sends its value and an update, and the release adds only the end,
    // since 30 is already reported.
    const struct {
        bool realTime;
        std::string expected;
    } cases[] = {
        {false, "V30 F "},
        {true, "V10 U V20 U V30 U F "},
    };
    for (const auto &c : cases) {
        std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100, 1, 1, c.realTime));
        SignalLog log(slider.get());
        Drag(*slider, {10, 20, 30});
        EXPECT_EQ(log.Take(), c.expected) << c.realTime;
        EXPECT_EQ(slider->GetValue(), 30);

        // A press and release without moving ends the interaction without a change
        // (pressed later than a double press).
        QTest::qWait(220);
        Drag(*slider, {});
        EXPECT_EQ(log.Take(), "F ");
    }
}

TEST_F(HDRSliderTest, SecondPressWithin200MsResetsAndTheReleaseReportsIt)
{
    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100));
    slider->InitRelativeValue(0.5f); // 50, counted as reported, equal to the default
    SignalLog log(slider.get());

    Drag(*slider, {});
    EXPECT_EQ(log.Take(), "F ");
    // This press follows the last one at once and counts as the second of a double press. The
    // value was 50 before and is 50 after the reset, yet the release must report it, which an
    // ordinary press without a change does not.
    Drag(*slider, {});
    EXPECT_EQ(log.Take(), "V50 F ");

    // Presses far apart are no double press.
    slider->SetValueQuiet(80);
    QTest::qWait(250);
    Drag(*slider, {});
    EXPECT_EQ(slider->GetValue(), 80);

    // A slider without the double-press reset (the image view's zoom) keeps its value.
    slider->m_bDoubleClickReset = false;
    // Comes right after the previous press, so with the reset still on it would fall back to the
    // default of 50.
    Drag(*slider, {});
    EXPECT_EQ(slider->GetValue(), 80);
}

TEST_F(HDRSliderTest, HeldArrowKeyStepsAtMostTenTimesPerSecond)
{
    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100));
    slider->InitRelativeValue(0.0f);
    _QSlider *inner = slider->InnerSlider();
    auto press = [inner] {
        // The last argument marks the event as auto-repeat, as a held key sends it. Sent straight
        // to the inner slider, it needs no focus.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(inner, &key);
    };
    // Three presses in one go: the first steps to 1, the others come less than 100 ms later and
    // are dropped. After the wait of 120 ms the next one counts again.
    press();
    press();
    press();
    EXPECT_EQ(slider->GetValue(), 1);
    QTest::qWait(120);
    press();
    EXPECT_EQ(slider->GetValue(), 2);
}

TEST_F(HDRSliderTest, WheelTurnsOnlyAFocusedSlider)
{
    qm_test::ScrollPanel panel;
    HDRSlider *slider = panel.Add(MakeSlider(0, 100));
    panel.Show();
    slider->InitRelativeValue(0.5f);

    qm_test::Wheel(slider->InnerSlider());
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_GT(panel.ScrollPosition(), 0); // the panel scrolled instead

    slider->InnerSlider()->setFocus();
    const int scrolled = panel.ScrollPosition();
    SignalLog log(slider);
    // With the focus the same wheel turn takes one step down and ends the interaction at once, and
    // the panel must not scroll as well.
    qm_test::Wheel(slider->InnerSlider());
    EXPECT_EQ(slider->GetValue(), 49);
    EXPECT_EQ(log.Take(), "V49 F ");
    EXPECT_EQ(panel.ScrollPosition(), scrolled);
}

TEST_F(HDRSliderTest, RadiusSliderFollowsTheKernelMultiplier)
{
    // The multiplier belongs to the engine, not to the slider, so it is put back at the end. The
    // checks use EXPECT, which does not leave the test early and skip that.
    const float savedMultiplier = MP_UI_GetUnitKernelMultiplier();
    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100));
    QString caption;
    HDRSlider::SetRadiusCaptionReceiver([&caption](const QString &text) { caption = text; });
    slider->SetDefaultValue(40);
    slider->SetValueQuiet(25);

    slider->grab(); // an ordinary slider keeps its range
    EXPECT_EQ(slider->maximum(), 100);

    slider->m_bIsRadius = true;
    MP_UI_SetUnitKernelMultiplier(1.5f);
    // grab() paints the widget at once, and the slider takes over the new multiplier while
    // painting. Default and value keep their share of the range: 40 of 100 becomes 120 of 300, and
    // 25 becomes 75.
    slider->grab();
    EXPECT_EQ(slider->maximum(), 300); // trunc(1.5 x 100 x 2 + 0.5)
    EXPECT_EQ(slider->InnerSlider()->maximum(), 300);
    EXPECT_EQ(slider->SpinBox()->maximum(), 300);
    EXPECT_EQ(slider->GetDefaultValue(), 120);
    EXPECT_EQ(slider->GetValue(), 75); // the relative position stays
    EXPECT_EQ(caption, QStringLiteral("Radius"));
    EXPECT_FLOAT_EQ(MP_UI_GetSliderValue(), 75.0f);

    // The receiver holds a reference to the local caption, so it must be removed before the test
    // returns.
    HDRSlider::SetRadiusCaptionReceiver({});
    MP_UI_SetUnitKernelMultiplier(savedMultiplier);
}

TEST_F(HDRSliderTest, FormsGradientAndDisabledNumberField)
{
    HDRSlider percent(nullptr, QStringLiteral("Stärke"), QStringLiteral("wenig"), QStringLiteral("viel"), true);
    EXPECT_EQ(percent.maximum(), 100);
    EXPECT_EQ(percent.singleStep(), 5);
    EXPECT_EQ(percent.getLabelText(), QStringLiteral("Stärke"));

    HDRSlider plain(nullptr, QStringLiteral("links"), QStringLiteral("rechts"));
    // Child widgets count as hidden until their parent is first shown. Only after show() does
    // isHidden() tell that the number field was hidden on purpose.
    plain.show();
    EXPECT_TRUE(plain.SpinBox()->isHidden());
    EXPECT_EQ(plain.getLabelText(), QStringLiteral("UNDEFINED"));
    plain.SetLabelText(QStringLiteral("Neu"));
    EXPECT_EQ(plain.getLabelText(), QStringLiteral("Neu"));

    std::unique_ptr<HDRSlider> slider(MakeSlider(0, 100, 1, 1, false, 1, QStringLiteral(" ")));
    EXPECT_TRUE(slider->InnerSlider()->styleSheet().isEmpty());
    slider->SetGrooveGradient(QStringLiteral("stop:0 #0f0f0f, stop:1 #efefef"));
    EXPECT_EQ(slider->InnerSlider()->styleSheet(),
              QStringLiteral("QSlider::groove:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                             "stop:0 #0f0f0f, stop:1 #efefef); }"));

    SignalLog log(slider.get());
    // Disabling greys the number field through a colour rule in its style sheet; enabling must
    // take the rule out again. Neither may send a signal.
    slider->SetEnabledQuiet(false);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(slider->SpinBox()->styleSheet().contains(QStringLiteral("QSpinBox { color : rgba(")));
    slider->SetEnabledQuiet(true);
    EXPECT_FALSE(slider->SpinBox()->styleSheet().contains(QStringLiteral("color")));
    EXPECT_EQ(log.Take(), "");
}

} // namespace hdr_slider_test
