/*
 * Supplies the enabled switch through which SelectObject in the base template turns controls on
 * and off; an index outside the list changes nothing and reads as disabled.
 */
#include "foundation/GUI/hide_capsules.h"

#include "foundation/GUI/sliders.h"

namespace GUI
{

void CSliderHideCapsule::SetObjectEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_Controls.size())
        m_Controls[index]->SetEnabled(enabled);
}

bool CSliderHideCapsule::IsObjectEnabled(int index) const
{
    return index >= 0 && index < m_Controls.size() && m_Controls[index]->IsEnabled();
}

void CPushButtonHideCapsule::SetObjectEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_Controls.size())
        m_Controls[index]->setEnabled(enabled);
}

bool CPushButtonHideCapsule::IsObjectEnabled(int index) const
{
    // QWidget::isEnabled is also false while a parent is disabled, whatever the button's own
    // setting.
    return index >= 0 && index < m_Controls.size() && m_Controls[index]->isEnabled();
}

} // namespace GUI
