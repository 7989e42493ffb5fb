/*
 * Keeps three values in step, the outer slider's own, the inner slider's and the number field's,
 * and decides when a change is reported. User input reaches the inner slider or the field, whose
 * signals run sliderUpdated or spinboxUpdated; these pass the value through SetValueQuiet and then
 * emit. SetValueQuiet blocks the signals of all three, so a value set from code reports nothing.
 * m_iLastEmittedValue holds back repeated valueUpdated signals. Init must set the range before the
 * default, and build the child widgets before the first value. Radius sliders adjust their range
 * while painting.
 */
#include "foundation/hdr_slider.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <cmath>

namespace
{

const QString &ArrowlessSpinBoxSheet()
{
    static const QString sheet = QStringLiteral(
        "QSpinBox::up-button { width: 0px; height: 0px; } QSpinBox::down-button { width: 0px; height: 0px; }");
    return sheet;
}

// One receiver serves all sliders. As a function-local static it is built on first use, so it can
// be registered before any slider exists; until then it is empty and callers must test it.
std::function<void(const QString &)> &RadiusCaptionReceiver()
{
    static std::function<void(const QString &)> receiver;
    return receiver;
}

// The displayed single step for the automatic choice, by n = width of the range / 20.
int AutomaticDisplayedStep(int n)
{
    // Bounds are inclusive and the first match wins, so the rows must stay in ascending order. A
    // range of 0..255 gives n = 12, which passes 7 and stops at 15: step 10. An n of zero or less
    // gets step 1.
    static const struct {
        int upTo;
        int step;
    } table[] = {{1, 1},     {2, 2},     {7, 5},     {15, 10},     {36, 25},     {74, 50},
                 {174, 100}, {374, 250}, {749, 500}, {1499, 1000}, {2999, 2000}, {5999, 4000}};
    for (const auto &entry : table)
        if (n <= entry.upTo)
            return entry.step;
    return 8000;
}

} // namespace

// --- _QSlider

_QSlider::_QSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

_QSlider::~_QSlider() = default;

void _QSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
}

void _QSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the groove (the handle was not held) jumps to the clicked place.
    if (!isSliderDown() && width() > 0 && event->button() == Qt::LeftButton) {
        const float x = float(event->position().x());
        // The span is widened by 2 and shifted by 1 so that both ends are easy to hit. With 0..100
        // on 200 pixels, x = 100 gives 50, x = 0 gives -1 and x = 199 gives 100; setValue clamps
        // what falls outside.
        const int jumped = int(x / float(width()) * float(maximum() - minimum() + 2) + float(minimum()) - 1.0f);
        setValue(jumped);
    }
    QSlider::mouseReleaseEvent(event);
}

void _QSlider::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // scrolls the surrounding panel instead
        return;
    }
    // QAbstractSlider limits a wheel turn to one page, and the page step is 0: the
    // steps are counted here, one single step per notch.
    m_iWheelDelta += event->angleDelta().y();
    // Division truncates toward zero and the rest keeps its sign for the next event. Three turns
    // of 50 add up to 150: one step, with 30 left over.
    const int notches = m_iWheelDelta / 120;
    m_iWheelDelta -= notches * 120;
    for (int i = 0; i < std::abs(notches); ++i)
        triggerAction(notches > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
}

void _QSlider::keyPressEvent(QKeyEvent *event)
{
    // A held arrow key repeats far faster than a preview can follow.
    if (m_dLastKeyStamp != 0.0 && MP_GetElapsedMs(m_dLastKeyStamp) < m_dKeyRepeatMs) {
        // Accepted although dropped, so that the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    // Stamped for accepted keys only. If dropped repeats renewed the stamp, a key repeating every
    // 30 ms would never get through again; this way it steps at 0, 120, 240 ms.
    m_dLastKeyStamp = MP_GetTimeStamp();
    QSlider::keyPressEvent(event);
}

// --- HDRSlider

HDRSlider::HDRSlider(QWidget *parent, const QString &name, const QString &lowCaption, const QString &highCaption,
                     const QString &unit, int minimum, int maximum, int singleStep, unsigned stepWidth, bool realTime,
                     const QString &grooveGradient, bool compact, int divisor)
    : QAbstractSlider(parent)
{
    Init(name, lowCaption, highCaption, unit, minimum, maximum, singleStep, stepWidth, realTime, grooveGradient,
         compact, divisor, true);
}

HDRSlider::HDRSlider(QWidget *parent, const QString &name, const QString &lowCaption, const QString &highCaption,
                     bool compact)
    : QAbstractSlider(parent)
{
    Init(name, lowCaption, highCaption, tr("%"), 0, 100, 5, 1, false, QString(), compact, 1, true);
}

HDRSlider::HDRSlider(QWidget *parent, const QString &lowCaption, const QString &highCaption) : QAbstractSlider(parent)
{
    // The name and unit are placeholders that stay hidden. The field is still created, because
    // SetValueQuiet writes to it without a null check.
    Init(QStringLiteral("UNDEFINED"), lowCaption, highCaption, QStringLiteral("UNDEFINED"), 0, 100, 5, 1, false,
         QString(), false, 1, false);
}

HDRSlider::~HDRSlider() = default;

void HDRSlider::SetRadiusCaptionReceiver(std::function<void(const QString &)> receiver)
{
    RadiusCaptionReceiver() = std::move(receiver);
}

void HDRSlider::Init(const QString &name, const QString &lowCaption, const QString &highCaption, const QString &unit,
                     int minimum, int maximum, int singleStep, unsigned stepWidth, bool realTime,
                     const QString &grooveGradient, bool compact, int divisor, bool withSpinBox)
{
    m_iDivisor = std::max(1, divisor);
    const int d = m_iDivisor;
    // A range from an addon's catalogue may be as wide as int itself: it is held to what
    // the slider's arithmetic (values and their span, times the divisor) can represent.
    const int reach = std::numeric_limits<int>::max() / d / 2;
    // With divisor 100 the reach is 10737418, so the widest span in internal units is 2147483600,
    // which still fits an int.
    minimum = std::clamp(minimum, -reach, reach);
    maximum = std::clamp(maximum, -reach, reach);
    // These stay as given here even when the current range grows: FollowKernelMultiplier computes
    // from them, so repeated calls do not compound.
    m_iBaseMinimum = minimum * d;
    m_iBaseMaximum = maximum * d;
    m_sName = name;
    m_sUnit = unit;
    m_bRealTime = realTime;
    setOrientation(Qt::Horizontal);
    {
        const QSignalBlocker blocker(this);
        setRange(m_iBaseMinimum, m_iBaseMaximum);
    }

    const GUI::EScreenClass screen = GUI::CurrentScreenClass();
    const int screenIndex = screen == GUI::EScreenClass::Large ? 2 : screen == GUI::EScreenClass::Medium ? 1 : 0;
    m_iNameFontPx = 12 + 2 * screenIndex;
    m_iUnitFontPx = 10 + 2 * screenIndex;
    m_iLowFontPx = 9 + 2 * screenIndex;
    m_iHighFontPx = m_iLowFontPx;
    const int widthClass = screenIndex == 2 ? 250 : screenIndex == 1 ? 140 : 60;

    int step = singleStep * d;
    // 5 is the marker for the automatic choice, not a literal step: a range of 0..1000 gives n =
    // 50 and a displayed step of 50.
    if (singleStep == 5) {
        // The added 0.1 keeps a quotient that lands just below a whole number from being truncated
        // to the one before.
        const int n = int(float(m_iBaseMaximum / d - m_iBaseMinimum / d) / 20.0f + 0.1f);
        step = AutomaticDisplayedStep(n) * d;
    }
    setSingleStep(step);
    // Without a page step the base class does not page toward a click on the groove; the jump
    // happens in _QSlider::mouseReleaseEvent.
    setPageStep(0);

    // Needs the range set above: the default starts halfway, 50 for 0..100, until a caller sets
    // another.
    SetDefaultValueRel(0.5f);
    m_uiStepWidth = stepWidth == 0 ? 1 : stepWidth;

    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignTop);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(0);
    captionRow->setContentsMargins(0, 0, 0, 0);
    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(0);
    sliderRow->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(captionRow);
    outer->addLayout(sliderRow);

    m_pLowCaption = new QLabel(lowCaption, this);
    m_pLowCaption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_pHighCaption = new QLabel(highCaption, this);
    m_pHighCaption->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pNameLabel = new QLabel(name, this);
    m_pUnitLabel = new QLabel(unit, this);
    m_pSpinBox = new GUI::CSpinBox(this);

    captionRow->addWidget(m_pLowCaption);
    if (compact) {
        auto *group = new QHBoxLayout;
        group->setSpacing(0);
        group->setContentsMargins(0, 0, 0, 0);
        group->addStretch(8);
        m_pNameLabel->setAlignment(Qt::AlignVCenter);
        group->addWidget(m_pNameLabel);
        // The two spacers exist only in the compact layout; in the other one the pointers stay
        // null, which SetSpinBoxVisible allows for.
        m_pSpacerBefore = new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        group->addSpacerItem(m_pSpacerBefore);
        m_pSpinBox->setFixedWidth(widthClass / 6 + 40);
        m_pSpinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        group->addWidget(m_pSpinBox);
        m_pSpacerAfter = new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        group->addSpacerItem(m_pSpacerAfter);
        m_pUnitLabel->setAlignment(Qt::AlignVCenter);
        group->addWidget(m_pUnitLabel);
        group->addStretch(8);
        captionRow->addLayout(group);
    } else {
        m_pNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pNameLabel->setMinimumWidth(widthClass / 6 + 90);
        captionRow->addWidget(m_pNameLabel);
        captionRow->addSpacing(2);
        m_pSpinBox->setFixedWidth(GUI::ScaledSize(40, 1.5f));
        if (screen == GUI::EScreenClass::Large)
            m_pSpinBox->setFixedHeight(26);
        captionRow->addWidget(m_pSpinBox);
        captionRow->addSpacing(2);
        m_pUnitLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        captionRow->addWidget(m_pUnitLabel);
    }
    captionRow->addWidget(m_pHighCaption);

    m_pSlider = new _QSlider(this);
    m_pSlider->setFixedHeight(14);
    m_pSlider->setRange(minimum * d, maximum * d);
    m_pSlider->setSingleStep(step);
    m_pSlider->setPageStep(0);
    // Tracking makes valueChanged fire during a drag, which both the following number field and
    // the real-time reports depend on.
    m_pSlider->setTracking(true);
    sliderRow->addWidget(m_pSlider);
    SetGrooveGradient(grooveGradient);

    m_pSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pSpinBox->setRange(minimum, maximum);
    m_pSpinBox->setContextMenuPolicy(Qt::NoContextMenu);
    // The field reports a typed number when editing ends, not after each digit, so typing 150 does
    // not pass through 1 and 15.
    m_pSpinBox->setKeyboardTracking(false);

    // Both start at the lower end; the number field shows the same value.
    SetValueQuiet(m_iBaseMinimum);

    // Connected after the first value is set. Slots run in the order of connection, so the field
    // already shows the new number when sliderUpdated emits valueUpdated.
    connect(m_pSpinBox, &QSpinBox::valueChanged, this, &HDRSlider::spinboxUpdated);
    connect(m_pSlider, &QSlider::valueChanged, this, &HDRSlider::updateSpinBoxValue);
    connect(m_pSlider, &QSlider::valueChanged, this, &HDRSlider::sliderUpdated);
    connect(m_pSlider, &QSlider::sliderReleased, this, &HDRSlider::sliderUpdated);
    connect(m_pSlider, &QSlider::sliderPressed, this, &HDRSlider::sliderClicked);

    if (!withSpinBox) {
        m_pNameLabel->hide();
        SetSpinBoxVisible(false);
    }
}

int HDRSlider::ClampToRange(int value) const
{
    return std::clamp(value, std::min(minimum(), maximum()), std::max(minimum(), maximum()));
}

int HDRSlider::DisplayedValue(int value) const
{
    // Adding half the divisor rounds positive values to the nearest: with divisor 100, 249 shows
    // as 2 and 250 as 3.
    return (value + m_iDivisor / 2) / m_iDivisor;
}

void HDRSlider::SetValueQuiet(int value)
{
    if (m_uiStepWidth > 1) {
        // Nearest multiple of the step width, halves upwards, also below zero.
        const int width = int(m_uiStepWidth);
        const int shifted = value + width / 2;
        // The remainder of a negative number is negative in C++, hence the second modulo. With
        // width 5, 13 becomes 15 and 12 becomes 10; -3 is shifted to -1, has remainder 4 and
        // becomes -5.
        const int remainder = ((shifted % width) + width) % width;
        value = shifted - remainder;
    }
    {
        const QSignalBlocker blocker(this);
        // Snapping counts from zero, not from the minimum, and can overshoot the range; the clamp
        // in setValue follows it. On 0..98 with width 5, 98 snaps to 100 and ends at 98.
        setValue(value);
    }
    {
        const QSignalBlocker blocker(m_pSpinBox);
        m_pSpinBox->setValue(DisplayedValue(value));
    }
    {
        const QSignalBlocker blocker(m_pSlider);
        m_pSlider->setValue(value);
    }
}

float HDRSlider::GetRelativeValue() const
{
    const int range = maximum() - minimum();
    if (range == 0)
        return 0.0f;
    // Divided as double, since large internal values would lose digits if each were turned into a
    // float first.
    return float(double(value() - minimum()) / double(range));
}

float HDRSlider::GetRelativeValueClamped() const
{
    if (maximum() - minimum() <= 0)
        return 0.0f;
    return std::clamp(GetRelativeValue(), 0.0f, 1.0f);
}

int HDRSlider::RelativePositionValue(float f, int minimum, int maximum, int divisor)
{
    // Positions come from projects and presets of elsewhere: one that is no number gives
    // the minimum rather than converting NaN to an integer.
    f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    // On 0..100 with divisor 1 the factor is 101: 0.5 gives 50, and 1 gives 101, one past the end.
    // Callers must clamp the result, as the sliders do when the value is set.
    const int extra = std::max(1, divisor / 100);
    return minimum + int(float(maximum - minimum + extra) * f);
}

int HDRSlider::RelativeDefaultValue(float f, int minimum, int maximum)
{
    // Far enough outside 0..1 to reach either end, never so far that the product leaves int.
    f = std::isfinite(f) ? std::clamp(f, -1.0f, 2.0f) : 0.0f;
    // No widening here, so the two functions can differ: on 0..255, 0.5 gives 127 here but 128 in
    // RelativePositionValue.
    return std::clamp(minimum + int(float(maximum - minimum) * f), std::min(minimum, maximum),
                      std::max(minimum, maximum));
}

void HDRSlider::SetRelativeValue(float f)
{
    SetValueQuiet(RelativePositionValue(f, minimum(), maximum(), m_iDivisor));
}

void HDRSlider::InitRelativeValue(float f)
{
    SetRelativeValue(f);
    // Taken from value() after snapping and clamping, so that a later report compares against what
    // the slider really holds.
    m_iLastEmittedValue = value();
}

void HDRSlider::SetValueAt(float f)
{
    SetValueQuiet(ClampToRange(minimum() + Helper::Round(float(maximum() - minimum()) * f)));
}

void HDRSlider::SetDefaultValue(int value)
{
    // Only stored; the shown value does not move until ResetToDefault or a double press.
    m_iDefaultValue = ClampToRange(value);
}

void HDRSlider::SetDefaultValueRel(float f)
{
    m_iDefaultValue = RelativeDefaultValue(f, minimum(), maximum());
}

void HDRSlider::SetDefaultValueAt(float f)
{
    m_iDefaultValue = ClampToRange(minimum() + Helper::Round(float(maximum() - minimum()) * f));
}

float HDRSlider::GetDefaultValueRel() const
{
    const int range = maximum() - minimum();
    if (range == 0)
        return 0.0f;
    return float(m_iDefaultValue - minimum()) / float(range);
}

void HDRSlider::ResetToDefault()
{
    SetValueQuiet(m_iDefaultValue);
    // kNone lies outside any range Init sets up, so the next user action emits valueUpdated even
    // if it ends on the default itself.
    m_iLastEmittedValue = kNone;
}

void HDRSlider::SetEnabledQuiet(bool enabled)
{
    {
        const QSignalBlocker blocker(this);
        QAbstractSlider::setEnabled(enabled);
    }
    // Must follow the change of state, because StyleSpinBox reads isEnabled().
    StyleSpinBox();
}

void HDRSlider::StyleSpinBox()
{
    if (isEnabled()) {
        m_pSpinBox->setStyleSheet(ArrowlessSpinBoxSheet());
        return;
    }
    // Text in the field's own background colour: a disabled slider shows no number.
    const QColor background = m_pSpinBox->palette().color(QPalette::Base);
    // Setting a sheet replaces the whole previous one, so the arrow rules are repeated in front of
    // the colour.
    m_pSpinBox->setStyleSheet(ArrowlessSpinBoxSheet() + QLatin1Char(' ') +
                              QString::asprintf("QSpinBox { color : rgba( %i, %i, %i, %i ); }", background.red(),
                                                background.green(), background.blue(), background.alpha()));
}

void HDRSlider::SetSpinBoxVisible(bool visible)
{
    m_pSpinBox->setVisible(visible);
    m_pUnitLabel->setVisible(visible);
    const int spacing = visible ? 4 : 0;
    for (QSpacerItem *spacer : {m_pSpacerBefore, m_pSpacerAfter})
        if (spacer)
            spacer->changeSize(spacing, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A spacer's changed size takes effect only once the layout is invalidated.
    if (layout())
        layout()->invalidate();
}

void HDRSlider::SetGrooveGradient(const QString &stops)
{
    // Returning early also keeps a gradient set before; an empty text does not remove it.
    if (stops.size() < 2)
        return;
    m_pSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, ") + stops +
        QStringLiteral("); }"));
}

void HDRSlider::SetLabelText(const QString &text)
{
    // Kept besides the label because a radius slider hands this text to the caption receiver at
    // its next paint.
    m_sName = text;
    m_pNameLabel->setText(text);
}

void HDRSlider::sliderUpdated()
{
    // Already false when sliderReleased arrives, so the release of a drag takes the finished path.
    // During a drag without real time nothing is emitted and only the number field follows.
    const bool held = m_pSlider->isSliderDown();
    if (!held || m_bRealTime) {
        SetValueQuiet(m_pSlider->value());
        // Read again after snapping: with step width 5, dragging from 13 to 14 yields 15 both
        // times and emits valueUpdated once.
        const int current = m_pSlider->value();
        if (current != m_iLastEmittedValue) {
            m_iLastEmittedValue = current;
            emit valueUpdated();
        }
    }
    if (!held)
        emit controlFinished();
    else if (m_bRealTime)
        emit controlUpdated();
}

void HDRSlider::spinboxUpdated()
{
    SetValueQuiet(m_pSpinBox->value() * m_iDivisor);
    // Stays in force until the method returns, so receivers of the two signals can change the
    // field without re-entering this slot.
    const QSignalBlocker blocker(m_pSpinBox);
    const int current = m_pSlider->value();
    if (current != m_iLastEmittedValue) {
        m_iLastEmittedValue = current;
        emit valueUpdated();
    }
    emit controlFinished();
}

void HDRSlider::updateSpinBoxValue(int v)
{
    // Unblocked, the field would send its rounded number back: with divisor 100, a value of 249
    // shows as 2 and would return as 200.
    const QSignalBlocker blocker(m_pSpinBox);
    m_pSpinBox->setValue(DisplayedValue(v));
}

void HDRSlider::sliderClicked()
{
    // A second press within 200 ms is a double press: back to the default, and the
    // release then reports it even when the value does not change.
    if (m_bDoubleClickReset && m_dLastPressStamp != 0.0 && MP_GetElapsedMs(m_dLastPressStamp) <= 200.0) {
        SetValueQuiet(m_iDefaultValue);
        m_iLastEmittedValue = kNone;
    }
    // Stamped after a reset too, so a third quick press resets once more.
    m_dLastPressStamp = MP_GetTimeStamp();
}

void HDRSlider::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // scrolls the surrounding panel instead
        return;
    }
    // The turn is passed to the inner slider, whose signals then snap and report the value as for
    // any other input.
    const int notches = event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(notches); ++i)
        m_pSlider->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepAdd
                                             : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}

void HDRSlider::FollowKernelMultiplier()
{
    const int newMaximum = int(MP_UI_GetUnitKernelMultiplier() * float(m_iBaseMaximum) * 2.0f + 0.5f);
    // Must be read before the range changes, since it carries the handle's position over to the
    // new range.
    const float relative = GetRelativeValueClamped();
    if (maximum() != newMaximum) {
        const QSignalBlocker blockSelf(this);
        const QSignalBlocker blockSlider(m_pSlider);
        const QSignalBlocker blockField(m_pSpinBox);
        const int oldMaximum = maximum();
        setRange(m_iBaseMinimum, newMaximum);
        // Scales the default with the range and skips a division by zero: a default of 50 on
        // 0..100 becomes 100 when the maximum grows to 200.
        if (oldMaximum > 0)
            m_iDefaultValue = int(float(m_iDefaultValue - minimum()) * float(newMaximum) / float(oldMaximum) +
                                  float(m_iBaseMinimum) + 0.5f);
        m_pSlider->setRange(m_iBaseMinimum, newMaximum);
        m_pSpinBox->setRange(m_iBaseMinimum / m_iDivisor, newMaximum / m_iDivisor);
        SetRelativeValue(relative);
    }
    // Runs at every paint, whether or not the range changed, so the receiver and the engine get
    // the values of the radius slider painted last.
    if (RadiusCaptionReceiver())
        RadiusCaptionReceiver()(m_sName);
    MP_UI_SetSliderValue(float(minimum()) + relative * float(maximum() - minimum()));
}

void HDRSlider::paintEvent(QPaintEvent *event)
{
    // The multiplier is polled here, before the base class paints. Once the maximum matches, the
    // range is left alone.
    if (m_bIsRadius)
        FollowKernelMultiplier();
    QAbstractSlider::paintEvent(event);
}

void HDRSlider::showEvent(QShowEvent *event)
{
    if (!m_bFontsApplied && m_pSlider) {
        m_bFontsApplied = true;
        m_pNameLabel->setStyleSheet(QString::asprintf("font: %dpx;", m_iNameFontPx));
        m_pUnitLabel->setStyleSheet(QString::asprintf("font: %dpx;", m_iUnitFontPx));
        m_pLowCaption->setStyleSheet(QString::asprintf("font: %dpx;", m_iLowFontPx));
        m_pHighCaption->setStyleSheet(QString::asprintf("font: %dpx;", m_iHighFontPx));
        // Rereads the enabled state, so a slider disabled before it was first shown also hides its
        // number.
        StyleSpinBox();
    }
    QAbstractSlider::showEvent(event);
}
