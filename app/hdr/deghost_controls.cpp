/*
 * Puts one set of de-ghosting values into a group of controls without the inner controls
 * announcing it, so that two windows showing the same values do not answer each other without end.
 */
#include "hdr/deghost_controls.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalBlocker>

#include <initializer_list>
#include <memory>
#include <vector>

void SDeGhostControls::Show(const SRawDeGhostValues &values) const
{
    // The blockers live until the function returns, so the controls stay silent through every
    // setter below.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *control :
         std::initializer_list<QObject *>{local, localMethod, blend, sharpness, panorama, gradient, gradientMinimum})
        blockers.push_back(std::make_unique<QSignalBlocker>(control));
    for (GUI::CPushButton *button : gradientButtons)
        blockers.push_back(std::make_unique<QSignalBlocker>(button));

    group->setChecked(values.enabled);
    local->setChecked(values.local);
    if (values.localMethod >= 0 && values.localMethod < localMethod->count())
        localMethod->setCurrentIndex(values.localMethod);
    // Called by hand since the blocked check box cannot trigger it, and only after both check
    // states it reads are set.
    UpdateLocalMethodEnabled();
    blend->SetRelativeValue(values.intensity);
    sharpness->SetRelativeValue(values.sharpness);
    panorama->setChecked(values.panorama);
    for (GUI::CPushButton *button : gradientButtons)
        button->setChecked(false);
    gradient->SetRelativeValue(values.gradient);
    gradientMinimum->SetRelativeValue(values.gradientMinimum);
}

void SDeGhostControls::UpdateLocalMethodEnabled() const
{
    localMethod->setEnabled(group->isChecked() && local->isChecked());
}
