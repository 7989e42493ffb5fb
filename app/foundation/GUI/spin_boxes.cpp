/*
 * Implements number fields without arrow buttons and the check that holds a typed number to the
 * range. CSpinBoxExt compares each value with the one last reported: edits arrive through
 * ValueChanged, while SetValue blocks that path and emits by itself. Both refresh the highlight
 * only on a visible field, and showEvent catches up.
 */
#include "foundation/GUI/spin_boxes.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace GUI
{

namespace
{

const char *const kNoButtonsStyle =
    "QSpinBox::up-button { width: 0px; height: 0px; } QSpinBox::down-button { width: 0px; height: 0px; }";

} // namespace

// Writes `bound` only when it returns true. In a range of 0 to 900, "950" gives 900 and "-5" gives
// 0, while "900" itself is inside.
bool TypedNumberOutsideRange(QString text, const QString &prefix, const QString &suffix, const QLocale &locale,
                             double minimum, double maximum, bool integral, double *bound)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // Digits alone (and a sign) for a whole-number field: "9.5" or "1e5" is no number there.
    if (integral) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!text.at(i).isDigit() &&
                !(i == 0 && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))))
                return false;
    }
    bool ok = false;
    // Whole numbers are parsed as double too, so one too large for an int, such as 99999999999, is
    // still recognised as beyond the maximum.
    const double number = integral ? text.toDouble(&ok) : locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    if (number >= minimum && number <= maximum)
        return false;
    *bound = number > maximum ? maximum : minimum;
    return true;
}

CSpinBox::CSpinBox(QWidget *parent) : CSpinBoxBase<QSpinBox>(parent) {}

CSpinBox::CSpinBox(QWidget *parent, int minimum, int maximum) : CSpinBoxBase<QSpinBox>(parent)
{
    setStyleSheet(QString::fromLatin1(kNoButtonsStyle));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setRange(minimum, maximum);
}

CDoubleSpinBox::CDoubleSpinBox(QWidget *parent) : CSpinBoxBase<QDoubleSpinBox>(parent) {}

// Uses the plain base constructor, as UpdateStyle() applies the style sheet from m_sBaseStyle. The
// range precedes the value, which Qt would otherwise cut to its default of 0 to 99.
CSpinBoxExt::CSpinBoxExt(QWidget *parent, int minimum, int maximum)
    : CSpinBox(parent), m_iResetValue((minimum + maximum) / 2), m_iReferenceValue((minimum + maximum) / 2),
      m_iLastEmittedValue((minimum + maximum) / 2), m_sBaseStyle(QString::fromLatin1(kNoButtonsStyle))
{
    setRange(minimum, maximum);
    {
        const QSignalBlocker blocker(this);
        setValue((minimum + maximum) / 2);
    }
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(this, &QSpinBox::valueChanged, this, &CSpinBoxExt::ValueChanged);
}

int CSpinBoxExt::ClampToRange(int value) const
{
    const int low = std::min(minimum(), maximum());
    const int high = std::max(minimum(), maximum());
    return std::clamp(value, low, high);
}

bool CSpinBoxExt::SetValue(int value, bool silent)
{
    value = ClampToRange(value);
    if (value == this->value())
        return false;
    {
        // The scope ends before the emit below, which the blocker would also suppress.
        const QSignalBlocker blocker(this);
        setValue(value);
    }
    if (value != m_iLastEmittedValue) {
        m_iLastEmittedValue = value;
        if (!silent)
            emit SigValueChanged();
    }
    if (isVisible())
        UpdateStyle();
    return true;
}

void CSpinBoxExt::SetDefaultValue(int value)
{
    m_iResetValue = ClampToRange(value);
}

void CSpinBoxExt::SetReferenceValue(int value)
{
    m_iReferenceValue = ClampToRange(value);
}

// Through SetValue(), so a reset that is not silent is reported like any other change.
void CSpinBoxExt::ResetToDefault(bool silent)
{
    if (value() != m_iResetValue)
        SetValue(m_iResetValue, silent);
}

void CSpinBoxExt::showEvent(QShowEvent *event)
{
    UpdateStyle();
    CSpinBox::showEvent(event);
}

void CSpinBoxExt::ValueChanged()
{
    if (isVisible())
        UpdateStyle();
    if (value() != m_iLastEmittedValue) {
        m_iLastEmittedValue = value();
        emit SigValueChanged();
    }
}

void CSpinBoxExt::UpdateStyle()
{
    // The marker follows the base style, so its colour wins over one set there by an equal
    // selector.
    QString style = m_sBaseStyle;
    if (m_bMarkOffReference && value() != m_iReferenceValue) {
        QString marker = QStringLiteral("QSpinBox { color: COLOR_TAG; }");
        marker.replace(QLatin1String("COLOR_TAG"), m_HighlightColor.name());
        style += marker;
    }
    if (style != styleSheet())
        setStyleSheet(style);
}

// Restores the earlier blocking state, so a caller's own block survives. On a CSpinBoxExt a
// blocked set bypasses ValueChanged(), leaving its last reported value and highlight as they were.
// The pointer must not be null.
bool SetSpinBoxValue(QSpinBox *spinBox, int value, bool blockSignals)
{
    const bool wasBlocked = blockSignals ? spinBox->blockSignals(true) : false;
    spinBox->setValue(value);
    if (blockSignals)
        spinBox->blockSignals(wasBlocked);
    return true;
}

} // namespace GUI
