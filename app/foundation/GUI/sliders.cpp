/*
 * Keeps a slider, an optional number field and one stored value in step, and turns input into two
 * reports: value changed and interaction finished. The slider's signals lead to
 * CSlider::SliderUpdated, the field's to SpinBoxUpdated; both call ApplyValue, which writes the
 * value silently to both child widgets so that neither answers with a signal of its own. The
 * slider and the control around it each remember the value last reported and stay quiet while it
 * is unchanged. Restyling after SetValue is skipped on a hidden slider and made up for in
 * showEvent.
 */
#include "foundation/GUI/sliders.h"

#include "core/engine_state.h"
#include "foundation/GUI/kit_log.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

namespace GUI
{

// --- COpacitySlider

COpacitySlider::COpacitySlider(int minimum, int maximum, QWidget *parent)
    : COpacityBase<QSlider>(parent), m_iResetValue((minimum + maximum) / 2),
      m_iReferenceValue((minimum + maximum) / 2), m_iLastEmittedValue((minimum + maximum) / 2)
{
    m_KeyTimer.setParent(this);
    m_KeyTimer.setSingleShot(true);
    m_KeyTimer.setInterval(100);
    setAttribute(Qt::WA_Hover);
    // The range goes in before the value, as Qt cuts a value to the current range: with the
    // default of 0 to 99 a midpoint of 200 would become 99. Both come before the connects, so
    // construction reports nothing.
    setRange(minimum, maximum);
    setValue((minimum + maximum) / 2);
    setOrientation(Qt::Horizontal);
    setSingleStep(1);
    // A press on the groove then pages by nothing; the move to the clicked place is made in
    // mouseReleaseEvent.
    setPageStep(0);
    connect(this, &QSlider::valueChanged, this, &COpacitySlider::ValueChanged);
    connect(this, &QSlider::sliderReleased, this, &COpacitySlider::SliderReleased);
}

int COpacitySlider::ClampToRange(int value) const
{
    // std::clamp is undefined when its low bound exceeds the high one, hence the ordering.
    return std::clamp(value, std::min(minimum(), maximum()), std::max(minimum(), maximum()));
}

bool COpacitySlider::SetValue(int value, bool silent)
{
    value = ClampToRange(value);
    if (value == this->value())
        return false;
    {
        // Keeps valueChanged from reaching ValueChanged(), which would emit even for a silent set.
        // The scope has to end before the emit below, or SigValueChanged would be swallowed as
        // well.
        const QSignalBlocker blocker(this);
        setValue(value);
    }
    // A silent set counts as reported: after a silent move from 50 to 70, the user's return to 50
    // is reported.
    if (value != m_iLastEmittedValue) {
        m_iLastEmittedValue = value;
        if (!silent)
            emit SigValueChanged();
    }
    if (isVisible())
        UpdateStyle();
    return true;
}

void COpacitySlider::SetGrooveGradient(const QString &stops)
{
    if (stops.isEmpty())
        m_sGrooveStyle.clear();
    else
        m_sGrooveStyle =
            QStringLiteral("QSlider::groove:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, ") +
            stops + QStringLiteral("); }");
    if (isVisible())
        UpdateStyle();
}

// Runs for changes Qt makes itself, such as a drag, Home and End or the reset by double-click.
// SetValue() blocks the signal and does the same work on its own.
void COpacitySlider::ValueChanged()
{
    UpdateStyle();
    if (value() != m_iLastEmittedValue) {
        m_iLastEmittedValue = value();
        emit SigValueChanged();
    }
}

void COpacitySlider::SliderReleased()
{
    UpdateStyle();
    emit SigSliderReleased();
}

// The modifiers are compared for equality, so Shift counts only by itself and Ctrl+Shift gives the
// plain step. With a single step of 5 the fast step is 50.
int COpacitySlider::StepWidth() const
{
    const int step = singleStep();
    return m_bShiftFastStep && QGuiApplication::keyboardModifiers() == Qt::ShiftModifier ? step * 10 : step;
}

void COpacitySlider::SingleStepMinus()
{
    if (isEnabled())
        SetValue(value() - StepWidth(), false);
}

void COpacitySlider::SingleStepPlus()
{
    if (!isEnabled())
        return;
    const int step = StepWidth();
    int next = value() + step;
    // Leaving a minimum that is no multiple of the step lands on a multiple: from 3 with step 5,
    // next is 8 and becomes 5 * (8 / 5) = 5, then 10 and 15 follow. From other values the step is
    // simply added.
    if (m_bQuantiseFromMinimum && step != 0 && value() == minimum() && next % step != 0) {
        next = step * (next / step);
        KitLog(QStringLiteral("GUI::COpacitySlider::SingleStepPlus() -> New value has been quantised."));
    }
    SetValue(next, false);
}

bool COpacitySlider::event(QEvent *event)
{
    switch (event->type()) {
    // Arrow keys are answered here, before QSlider passes key presses to keyPressEvent, so that
    // they use StepWidth() and the quantising. They are accepted on a disabled slider too and do
    // not travel on to the parent.
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Down) {
            KitLog(QStringLiteral("GUI::COpacitySlider::event() -> Key: Qt::Key_Left / Qt::Key_Down"));
            if (isEnabled())
                SetValue(value() - StepWidth(), false);
            event->accept();
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Up) {
            KitLog(QStringLiteral("GUI::COpacitySlider::event() -> Key: Qt::Key_Right / Qt::Key_Up"));
            SingleStepPlus();
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        UpdateHoverState(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        // This point lies outside the widget, so the handle loses its highlight.
        UpdateHoverState(QPoint(-1, -1));
        break;
    default:
        break;
    }
    return QSlider::event(event);
}

// The first press acts at once and starts the timer. Presses within the next 100 ms are dropped
// but accepted, so the parent widget is not offered them.
void COpacitySlider::keyPressEvent(QKeyEvent *event)
{
    if (m_KeyTimer.isActive()) {
        event->accept(); // dropped: held keys act at most once per interval
        return;
    }
    QAbstractSlider::keyPressEvent(event);
    m_KeyTimer.start();
}

// The option is filled from the slider's present state, so a rectangle is out of date once the
// value changes and must be fetched again.
QRect COpacitySlider::SubControlRect(QStyle::SubControl control) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, control, this);
}

bool COpacitySlider::IsOnHandle(const QPoint &position) const
{
    return SubControlRect(QStyle::SC_SliderHandle).contains(position);
}

void COpacitySlider::UpdateHoverState(const QPoint &position)
{
    const int part = IsOnHandle(position) ? int(QStyle::SC_SliderHandle) : 0;
    // Hover moves arrive in quick succession; only entering or leaving the handle needs a repaint.
    if (part != m_iHoveredPart) {
        m_iHoveredPart = part;
        update();
    }
}

// The range is widened to 64 bits because maximum - minimum can overflow an int, for example from
// -2000000000 to 2000000000.
int COpacitySlider::JumpValue(int minimum, int maximum, int offset, int span)
{
    // Multiplying before dividing keeps exact halves exact (100 x 42 / 80 = 52.5, where
    // 42 / 80 first would come out just below), and the minimum is added before the one
    // rounding so that halves go away from zero on either side of it.
    return Helper::Round(float(minimum) + float(int64_t(maximum) - minimum) * float(offset) / float(span));
}

void COpacitySlider::mousePressEvent(QMouseEvent *event)
{
    // Qt sends press, release, double-click, release. The flag tells mouseDoubleClickEvent whether
    // the click just before it moved the handle.
    m_bJumped = false;
    QSlider::mousePressEvent(event);
}

void COpacitySlider::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // The place of the release decides, so a drag that ends off the handle is also placed by the
    // pointer. m_bResetDone covers the release after a double-click: the reset may have moved the
    // handle away, and the value would jump straight back to the pointer.
    if (!m_bResetDone && !IsOnHandle(position)) {
        const QRect handle = SubControlRect(QStyle::SC_SliderHandle);
        const QRect groove = SubControlRect(QStyle::SC_SliderGroove);
        const int left = groove.left();
        const int right = std::max(left, groove.right() - handle.width());
        // A groove no wider than the handle gives no span to place the value on.
        if (right > left) {
            // Centres the handle on the pointer. With a groove from 0 to 99 and a handle 11 wide,
            // the left edge runs from 0 to 88; a click at x = 49 has half 5 and target 44, which
            // in a range of 0 to 100 gives 50.
            const int halfHandle = (handle.left() + handle.right()) / 2 - handle.left();
            const int target = std::clamp(position.x() - halfHandle, left, right);
            SetValue(JumpValue(minimum(), maximum(), target - left, right - left), false);
        }
        // The handle may now be under a pointer that has not moved, so no hover event would tell.
        UpdateHoverState(position);
        m_bJumped = true;
    }
    m_bResetDone = false;
    // QSlider ends a drag here and emits sliderReleased, so the final value must already be set.
    QSlider::mouseReleaseEvent(event);
}

void COpacitySlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // The first click of a double-click on the groove brings the handle under the pointer; without
    // m_bJumped the second would reset the value just chosen.
    if (IsOnHandle(position) && !m_bJumped) {
        QSlider::setValue(m_iResetValue); // through valueChanged, so the reset is reported
        UpdateHoverState(position);
        m_bResetDone = true;
    }
    QSlider::mouseDoubleClickEvent(event);
}

void COpacitySlider::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // scrolls the surrounding panel instead
        return;
    }
    // QAbstractSlider limits a wheel turn to the page step, which is 0 here, so the
    // focused slider steps by its single step per notch itself.
    const QPoint angle = event->angleDelta();
    m_iWheelDelta += angle.y() != 0 ? angle.y() : angle.x();
    // Touchpads send parts of a notch, so the rest is carried over: three turns of 50 make 150,
    // which is one step with 30 left. Division truncates towards zero, so turning back works
    // alike.
    const int notches = m_iWheelDelta / 120;
    m_iWheelDelta -= notches * 120;
    if (notches != 0 && isEnabled())
        SetValue(value() + notches * StepWidth(), false);
    event->accept();
}

void COpacitySlider::focusInEvent(QFocusEvent *event)
{
    setFocusPolicy(Qt::WheelFocus);
    QSlider::focusInEvent(event);
}

void COpacitySlider::focusOutEvent(QFocusEvent *event)
{
    // With the wheel policy left on, a wheel turn would give the slider focus, and wheelEvent
    // would then take a scroll meant for the panel.
    setFocusPolicy(Qt::StrongFocus);
    QSlider::focusOutEvent(event);
}

void COpacitySlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_fOpacity);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only groove and handle are requested, so no tick marks are drawn; the hovered part, passed
    // as active, gets the style's hover look.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SubControls(m_iHoveredPart);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void COpacitySlider::showEvent(QShowEvent *event)
{
    UpdateStyle();
    QSlider::showEvent(event);
}

// The handle rule is present only while marking is on and the value is away from the reference.
// The setters for colour, reference and marking just store, so their effect shows at the next call
// of this method.
void COpacitySlider::UpdateStyle()
{
    QString style = m_sGrooveStyle;
    if (m_bMarkOffReference && value() != m_iReferenceValue) {
        QString handle = QStringLiteral("QSlider::handle:horizontal { background: COLOR_TAG0; }"
                                        "QSlider::handle:horizontal:hover { background: COLOR_TAG1; }");
        handle.replace(QLatin1String("COLOR_TAG0"), m_HandleColor.name());
        handle.replace(QLatin1String("COLOR_TAG1"), m_HandleColor.lighter(130).name());
        style += handle;
    }
    // A new style sheet makes Qt work out the widget's style again, which is costly during a drag,
    // so an equal text is skipped.
    if (style != styleSheet())
        setStyleSheet(style);
}

// --- CSlider

namespace
{

QString FontSizeStyle(int normal, int medium, int large)
{
    int size = normal;
    switch (CurrentScreenClass()) {
    case EScreenClass::Large:
        size = large;
        break;
    case EScreenClass::Medium:
        size = medium;
        break;
    case EScreenClass::Normal:
        break;
    }
    return QStringLiteral("font: %1px;").arg(size);
}

} // namespace

CSlider::CSlider(QWidget *parent, const QString &title, const QString &leftCaption, const QString &rightCaption)
    : QWidget(parent), m_iMinimum(0), m_iMaximum(100), m_iValue(50), m_iLastEmittedValue(50), m_bWithSpinBox(false)
{
    Build(title, leftCaption, rightCaption, QString(), 0);
}

// The start value is the midpoint in integer division, as in the constructors of both child
// widgets, so all three agree: 0 to 255 gives 127.
CSlider::CSlider(QWidget *parent, const QString &title, const QString &leftCaption, const QString &rightCaption,
                 const QString &unit, int minimum, int maximum, int spinBoxWidth)
    : QWidget(parent), m_iMinimum(minimum), m_iMaximum(maximum), m_iValue((minimum + maximum) / 2),
      m_iLastEmittedValue((minimum + maximum) / 2), m_bWithSpinBox(true)
{
    Build(title, leftCaption, rightCaption, unit, spinBoxWidth);
}

// Reads the range, the value and m_bWithSpinBox, so the constructors must set them first. The
// widgets get this control as parent, which deletes them.
void CSlider::Build(const QString &title, const QString &leftCaption, const QString &rightCaption,
                    const QString &unit, int spinBoxWidth)
{
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addSpacing(4);
    auto *captionGrid = new QGridLayout();
    captionGrid->setContentsMargins(0, 0, 0, 0);
    captionGrid->setSpacing(0);
    mainLayout->addLayout(captionGrid);
    auto *sliderRow = new QHBoxLayout();
    sliderRow->setContentsMargins(0, 0, 0, 0);
    sliderRow->setSpacing(0);
    mainLayout->addLayout(sliderRow);

    auto makeColumn = [] {
        auto *column = new QHBoxLayout();
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        return column;
    };
    QHBoxLayout *left = makeColumn(), *middle = makeColumn(), *right = makeColumn();
    captionGrid->addLayout(left, 0, 0);
    captionGrid->addLayout(middle, 0, 1);
    captionGrid->addLayout(right, 0, 2);

    // An empty caption shows the range's end instead.
    m_pLeftCaption = new COpacityLabel(leftCaption.isEmpty() ? QString::number(m_iMinimum) : leftCaption, this);
    m_pTitle = new COpacityLabel(title, this);
    m_pRightCaption = new COpacityLabel(rightCaption.isEmpty() ? QString::number(m_iMaximum) : rightCaption, this);
    left->addWidget(m_pLeftCaption, 0, Qt::AlignLeft | Qt::AlignBottom);
    left->addStretch();

    // With a field, the title sits at the right of the left column and field and unit open the
    // right column, so the three stand together. Without one, the title has the middle column to
    // itself.
    if (m_bWithSpinBox) {
        left->addWidget(m_pTitle, 0, Qt::AlignRight | Qt::AlignVCenter);
        middle->addSpacing(2);
        m_pSpinBox = new CSpinBoxExt(this, m_iMinimum, m_iMaximum);
        if (spinBoxWidth > 0)
            m_pSpinBox->setFixedWidth(ScaledSize(spinBoxWidth, 1.5f));
        m_pSpinBox->SetValue(m_iValue, true);
        m_pUnitLabel = new COpacityLabel(unit, this);
        right->addWidget(m_pSpinBox, 0, Qt::AlignLeft | Qt::AlignVCenter);
        right->addSpacing(2);
        right->addWidget(m_pUnitLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Connected after the value is set, because SpinBoxUpdated() needs m_pSlider, which is
        // created further down.
        connect(m_pSpinBox, &CSpinBoxExt::SigValueChanged, this, &CSlider::SpinBoxUpdated);
    } else {
        middle->addWidget(m_pTitle, 0, Qt::AlignCenter);
    }
    right->addStretch();
    right->addWidget(m_pRightCaption, 0, Qt::AlignRight | Qt::AlignBottom);

    m_pLeftCaption->SetStyleSheetOnShow(FontSizeStyle(9, 11, 13));
    m_pRightCaption->SetStyleSheetOnShow(FontSizeStyle(9, 11, 13));
    m_pTitle->SetStyleSheetOnShow(FontSizeStyle(12, 14, 16));
    if (m_pUnitLabel)
        m_pUnitLabel->SetStyleSheetOnShow(FontSizeStyle(10, 12, 14));

    m_pSlider = new COpacitySlider(m_iMinimum, m_iMaximum, this);
    m_pSlider->SetValue(m_iValue, true);
    sliderRow->addWidget(m_pSlider);
    connect(m_pSlider, &COpacitySlider::SigValueChanged, this, &CSlider::SliderUpdated);
    // A release may bring no new value but still ends a drag. Qt has cleared isSliderDown() by the
    // time it is sent.
    connect(m_pSlider, &COpacitySlider::SigSliderReleased, this, &CSlider::SliderUpdated);

    // Both calls use m_pSlider and must stay after its creation.
    SetSingleStep(0);
    SetOpacity(1.0f);
}

int CSlider::AutomaticStep(int rangeWidth)
{
    // The rows must stay in falling order, since the first one reached wins: 0 to 255 reaches 150
    // and steps by 10, 0 to 100 reaches 60 and steps by 5.
    static const struct {
        int from, step;
    } steps[] = {{15000, 1000}, {7500, 500}, {3000, 250}, {1500, 100}, {750, 50},
                 {300, 25},     {150, 10},   {60, 5},     {30, 2}};
    for (const auto &row : steps)
        if (rangeWidth >= row.from)
            return row.step;
    return 1;
}

// Sets both children before comparing, since the one the user moved already holds the value and
// the other does not. The result is true if the stored value or either child changed.
bool CSlider::ApplyValue(int value)
{
    value = std::clamp(value, std::min(m_iMinimum, m_iMaximum), std::max(m_iMinimum, m_iMaximum));
    const bool sliderChanged = m_pSlider->SetValue(value, true);
    const bool spinBoxChanged = m_pSpinBox && m_pSpinBox->SetValue(value, true);
    if (value == m_iValue)
        return sliderChanged || spinBoxChanged;
    m_iValue = value;
    return true;
}

// After a tracked drag the value is already reported at release, but the finish is still due;
// m_bFinishPending remembers that. It is read after the first emit: if a slot sets another value
// through SetValue(), that call settles the finish and none is sent twice.
void CSlider::ReportFinishedChange()
{
    if (m_iValue != m_iLastEmittedValue) {
        m_iLastEmittedValue = m_iValue;
        m_bFinishPending = true;
        emit SigValueChanged();
    }
    if (m_bFinishPending) {
        m_bFinishPending = false;
        emit SigControlFinished();
    }
}

void CSlider::SliderUpdated()
{
    ApplyValue(m_pSlider->value());
    // With the slider up, a key, wheel notch, groove click or release is complete at once. While
    // it is down, tracking reports each new value and leaves the finish to the release; without
    // tracking only the number field follows.
    if (!m_pSlider->isSliderDown()) {
        ReportFinishedChange();
    } else if (m_bTracking && m_iValue != m_iLastEmittedValue) {
        m_iLastEmittedValue = m_iValue;
        m_bFinishPending = true;
        emit SigValueChanged();
    }
}

// The field has keyboard tracking off, so a typed number arrives once it is taken and counts as a
// finished interaction.
void CSlider::SpinBoxUpdated()
{
    ApplyValue(m_pSpinBox->value());
    ReportFinishedChange();
}

// Emits in the same order as user input, value first and finish second. A silent call updates the
// same records without signals, so nothing is reported late.
void CSlider::SetValue(int value, bool silent)
{
    if (!ApplyValue(value))
        return;
    if (m_iValue != m_iLastEmittedValue) {
        m_iLastEmittedValue = m_iValue;
        m_bFinishPending = true;
        if (!silent)
            emit SigValueChanged();
    }
    if (m_bFinishPending) {
        m_bFinishPending = false;
        if (!silent)
            emit SigControlFinished();
    }
}

int CSlider::ValueAt(float t) const
{
    return Helper::Interpolate(m_iMinimum, m_iMaximum, t);
}

void CSlider::SetRelativeValue(float t, bool silent)
{
    SetValue(ValueAt(t), silent);
}

float CSlider::GetRelativeValue() const
{
    const int width = m_iMaximum - m_iMinimum;
    // An empty or reversed range gives 0 rather than a division by zero. From 20 to 120, the value
    // 45 gives 25 / 100 = 0.25.
    if (width <= 0)
        return 0.0f;
    return std::clamp(float(m_iValue - m_iMinimum) / float(width), 0.0f, 1.0f);
}

// Reaches only the slider, where a double-click on the handle uses it; the field's own default
// stays.
void CSlider::SetDefaultValue(int value)
{
    m_pSlider->SetDefaultValue(value);
}

void CSlider::SetDefaultValueRel(float t)
{
    m_pSlider->SetDefaultValue(ValueAt(t));
}

void CSlider::SetReferenceValueRel(float t)
{
    m_pSlider->SetReferenceValue(ValueAt(t));
}

void CSlider::SetSingleStep(int step)
{
    if (step <= 0)
        step = AutomaticStep(m_iMaximum - m_iMinimum);
    // Sets the slider's step alone; the number field keeps its own.
    m_pSlider->setSingleStep(std::clamp(step, 1, 1000));
}

int CSlider::GetSingleStep() const
{
    return m_pSlider->singleStep();
}

// Switches the input widgets only, so the captions keep their look.
void CSlider::SetEnabled(bool on)
{
    m_pSlider->setEnabled(on);
    if (m_pSpinBox)
        m_pSpinBox->setEnabled(on);
}

bool CSlider::IsEnabled() const
{
    return m_pSlider->isEnabled() || (m_pSpinBox && m_pSpinBox->isEnabled());
}

void CSlider::SetGrooveGradient(const QString &stops)
{
    m_pSlider->SetGrooveGradient(stops);
}

void CSlider::SetHandleColor(const QColor &color)
{
    m_pSlider->SetHandleColor(color);
}

void CSlider::SetMarkOffReference(bool on)
{
    m_pSlider->SetMarkOffReference(on);
}

// False while marking is off, even if the value equals the reference.
bool CSlider::IsAtReference() const
{
    return m_pSlider->MarkOffReference() && m_pSlider->value() == m_pSlider->ReferenceValue();
}

void CSlider::SetQuantiseFromMinimum(bool on)
{
    m_pSlider->SetQuantiseFromMinimum(on);
}

void CSlider::SetShiftFastStep(bool on)
{
    m_pSlider->SetShiftFastStep(on);
}

void CSlider::SetOpacity(float opacity)
{
    // The number field is given no opacity, so fading the rest would leave it standing out.
    if (m_bWithSpinBox)
        opacity = 1.0f;
    m_pLeftCaption->SetOpacity(opacity);
    m_pRightCaption->SetOpacity(opacity);
    m_pTitle->SetOpacity(opacity);
    if (m_pUnitLabel)
        m_pUnitLabel->SetOpacity(opacity);
    m_pSlider->SetOpacity(opacity);
}

// Goes through Qt's own value change and is reported like a key. Page actions move nothing, as the
// page step is 0, and Shift does not enlarge the step.
void CSlider::TriggerAction(QAbstractSlider::SliderAction action)
{
    m_pSlider->triggerAction(action);
}

void CSlider::SingleStepMinus()
{
    m_pSlider->SingleStepMinus();
}

void CSlider::SingleStepPlus()
{
    m_pSlider->SingleStepPlus();
}

bool CSlider::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here so that it does not trigger a dialog's default button.
            event->accept();
            // The field has taken the typed number and passed the key on by now. With the focus on
            // the slider, the arrow keys move it next.
            if (m_pSpinBox && m_pSpinBox->hasFocus()) {
                m_pSlider->setFocus(Qt::OtherFocusReason);
                KitLog(QStringLiteral("GUI::CSlider::event() -> Focus of spinbox removed."));
            }
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace GUI
