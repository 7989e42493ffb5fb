#include "foundation/GUI/spin_boxes.h"

#include <QSignalBlocker>

#include <algorithm>

namespace GUI
{

namespace
{

const char *const kNoButtonsStyle =
    "QSpinBox::up-button { width: 0px; height: 0px; } QSpinBox::down-button { width: 0px; height: 0px; }";

} // namespace

CSpinBox::CSpinBox(QWidget *parent) : CSpinBoxBase<QSpinBox>(parent) {}

CSpinBox::CSpinBox(QWidget *parent, int minimum, int maximum) : CSpinBoxBase<QSpinBox>(parent)
{
    setStyleSheet(QString::fromLatin1(kNoButtonsStyle));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setRange(minimum, maximum);
}

CDoubleSpinBox::CDoubleSpinBox(QWidget *parent) : CSpinBoxBase<QDoubleSpinBox>(parent) {}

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
    QString style = m_sBaseStyle;
    if (m_bMarkOffReference && value() != m_iReferenceValue) {
        QString marker = QStringLiteral("QSpinBox { color: COLOR_TAG; }");
        marker.replace(QLatin1String("COLOR_TAG"), m_HighlightColor.name());
        style += marker;
    }
    if (style != styleSheet())
        setStyleSheet(style);
}

bool SetSpinBoxValue(QSpinBox *spinBox, int value, bool blockSignals)
{
    const bool wasBlocked = blockSignals ? spinBox->blockSignals(true) : false;
    spinBox->setValue(value);
    if (blockSignals)
        spinBox->blockSignals(wasBlocked);
    return true;
}

} // namespace GUI
