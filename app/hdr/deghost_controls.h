#pragma once
// The de-ghosting controls that the HDR operator dock and the RAW development window both
// show, seen together: each side hands the other its values after every change, and both
// show them the same way.

#include "model/raw_import_settings.h"

#include <array>

class HDRSlider;
class QCheckBox;
class QGroupBox;
namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

struct SDeGhostControls {
    QGroupBox *group = nullptr;
    QCheckBox *local = nullptr;
    GUI::CComboBox *localMethod = nullptr;
    HDRSlider *blend = nullptr;
    HDRSlider *sharpness = nullptr;
    QCheckBox *panorama = nullptr;
    std::array<GUI::CPushButton *, 8> gradientButtons{};
    HDRSlider *gradient = nullptr;
    HDRSlider *gradientMinimum = nullptr;

    // Shows the values without a signal of the inner controls (the group's stay open:
    // setting its check state emits no clicked()). A method the list does not offer keeps
    // the one shown; the gradient buttons are unchecked, since the values hold no shape
    // of their own.
    void Show(const SRawDeGhostValues &values) const;
    // The method list is usable only while the group and local de-ghosting are on.
    void UpdateLocalMethodEnabled() const;
};
