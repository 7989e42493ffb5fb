/*
 * Remembers the last reported state so that SigValueChanged goes out once per new state, whether a
 * click came through Toggled or a caller used SetChecked. Both paths end in the same style update,
 * which colours the indicator while marking is on and the state differs from the default.
 */
#include "foundation/GUI/check_box.h"

#include <QSignalBlocker>

namespace GUI
{

CCheckBox::CCheckBox(QWidget *parent) : QCheckBox(parent)
{
    Initialize();
}

CCheckBox::CCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    Initialize();
}

void CCheckBox::Initialize()
{
    m_bMarkChanges = false;
    m_bDefaultState = false;
    m_bLastState = false;
    m_MarkColor = QColor(Qt::red);
    m_sBaseStyle.clear();
    setChecked(false);
    connect(this, &QCheckBox::toggled, this, &CCheckBox::Toggled);
    UpdateIndicatorStyle();
}

void CCheckBox::Toggled(bool bState)
{
    UpdateIndicatorStyle();
    if (bState != m_bLastState) {
        m_bLastState = bState;
        emit SigValueChanged();
    }
}

void CCheckBox::SetChecked(bool checked, bool silent)
{
    {
        // Blocking keeps Toggled from running, so the code below does its work. The block must end
        // before the emit, or SigValueChanged would be swallowed too.
        const QSignalBlocker blocker(this);
        setChecked(checked);
    }
    if (isChecked() != m_bLastState) {
        m_bLastState = isChecked();
        if (!silent)
            emit SigValueChanged();
    }
    UpdateIndicatorStyle();
}

void CCheckBox::UpdateIndicatorStyle()
{
    QString style = m_sBaseStyle;
    if (m_bMarkChanges && isChecked() != m_bDefaultState) {
        QString marker = QStringLiteral("QCheckBox::indicator:checked { background: COLOR_TAG; }"
                                        "QCheckBox::indicator:unchecked { background: COLOR_TAG; }");
        marker.replace(QLatin1String("COLOR_TAG"), m_MarkColor.name());
        style += marker;
    }
    if (style != styleSheet())
        setStyleSheet(style);
}

} // namespace GUI
