// The three luminance weights of the grey conversion: presets, the sliders that keep
// summing to one while the user moves them, and the hand-over to the engine.

#include "options/options_environment.h"
#include "options/options_model.h"

void COptionsModel::luminancePresetSelected()
{
    if (m_Values.luminancePreset == 0) // own weights: the sliders stay as they are
        return;
    SetPresetWeights(m_Values, m_Values.luminancePreset);
    emit luminanceUpdated();
}

void COptionsModel::SelectLuminancePreset(int entry)
{
    if (entry < 0 || entry >= int(std::size(kLuminancePresetNumbers)) || entry == m_Values.luminancePreset)
        return;
    m_Values.luminancePreset = entry;
    luminancePresetSelected();
}

void COptionsModel::luminanceSliderUpdated(int movedChannel)
{
    if (movedChannel < LuminanceRed || movedChannel > LuminanceBlue)
        return;
    m_Values.luminancePreset = 0;

    // The two others keep their order red, green, blue.
    const int first = movedChannel == LuminanceRed ? LuminanceGreen : LuminanceRed;
    const int second = movedChannel == LuminanceBlue ? LuminanceGreen : LuminanceBlue;

    const float rest = 1.0f - LuminanceWeight(movedChannel);
    const float sum = LuminanceWeight(first) + LuminanceWeight(second);
    // Two (nearly) empty sliders have no ratio to keep: they split the rest evenly.
    float firstShare = 0.5f;
    float secondShare = 0.5f;
    if (sum > 0.01f) {
        firstShare = LuminanceWeight(first) / sum;
        secondShare = LuminanceWeight(second) / sum;
    }
    m_Values.luminance[first].SetPosition(firstShare * rest);
    m_Values.luminance[second].SetPosition(secondShare * rest);

    // The others were truncated to whole slider steps; the moved one takes what is left.
    m_Values.luminance[movedChannel].SetPosition(1.0f - (LuminanceWeight(first) + LuminanceWeight(second)));
    emit luminanceUpdated();
}

void COptionsModel::MoveLuminanceSlider(int channel, int value)
{
    if (channel < LuminanceRed || channel > LuminanceBlue)
        return;
    m_Values.luminance[channel].SetValue(value);
    luminanceSliderUpdated(channel);
}

void COptionsModel::ApplyLuminanceWeights()
{
    m_pEnvironment->SetLuminanceWeights(LuminanceWeight(LuminanceRed), LuminanceWeight(LuminanceGreen),
                                        LuminanceWeight(LuminanceBlue));
}

void COptionsModel::SetLuminanceWeights(float red, float green, float blue)
{
    m_Values.luminance[LuminanceRed].SetPosition(red);
    m_Values.luminance[LuminanceGreen].SetPosition(green);
    m_Values.luminance[LuminanceBlue].SetPosition(blue);
    ApplyLuminanceWeights();
}
