#pragma once
// The controls of one catalogue operator's parameter page, by kind, each list in the
// order of the operator's elements in the catalogue. The record holds pointers only: the
// controls belong to their page.

#include <QVarLengthArray>

class HDRPositionPicker;
class HDRSlider;
class QAbstractButton;
class QPushButton;

namespace GUI
{
class CComboBox;
class CDoubleSpinBox;
} // namespace GUI

struct SParameterWidgets {
    template <class Widget> using List = QVarLengthArray<Widget *, 16>;

    List<GUI::CComboBox> BlendModeCombos;       // of the "combo" element
    List<GUI::CDoubleSpinBox> OpacitySpinBoxes; // beside each blend-mode combo
    List<HDRSlider> Sliders;
    List<QAbstractButton> SliderButtons; // texture choice or real-time preview
    List<HDRPositionPicker> PositionPickers;
    List<HDRPositionPicker> LinePickers;
    List<HDRPositionPicker> ColorPickers;
    List<HDRPositionPicker> SplinePickers;
    List<HDRPositionPicker> GeometryPickers;
    List<QPushButton> GeometryEditButtons;
    List<QPushButton> GeometryCopyButtons;
    List<QPushButton> GeometryPasteButtons;
    List<QPushButton> GeometryDeleteButtons;
    List<QPushButton> GeometryPresetButtons;
};
