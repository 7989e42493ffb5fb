#pragma once
// What the document model reads of the HDR operator dock and the exposure dock: the HDR
// method with its parameters, the compression of the dynamic range and the rule of the
// global weights. The docks implement this interface and register themselves; until
// they do (and in tests) the model reads the docks' state after their construction.
// The values are read at the moment a series is calculated, never copied ahead.

#include <QString>

class IHDROperatorSettings
{
public:
    static constexpr int kParameterRows = 11;
    static constexpr int kParameterColumns = 256;

    virtual ~IHDROperatorSettings() = default;

    // The kernel name of the selected HDR method ("MP_calcPixelHDRaverage", ...).
    virtual QString GetCurrentKernel() const = 0;
    // Zeroes the block, then sets [i][0] to the relative position of the selected method's
    // slider i (0 where the method has none).
    virtual void GetParameters(float parameters[kParameterRows][kParameterColumns]) const = 0;
    // The relative position 0..1 of the slider "Kompression" (0.5: none either way).
    virtual float GetCompression() const = 0;
    // The exposure dock's weight preset, 0 "HDR WeightPreset custom" .. 4
    // "HDR WeightPreset LuminanceCongruence"; -1 while there is no exposure dock, when
    // the global weights stay as they are.
    virtual int GetWeightPresetIndex() const = 0;
};

// The docks as they stand after construction: "Durchschnitt" with its preset (the slider
// "Entrauschung", slot 2, at 0.2), no compression, and no exposure dock.
class CHDROperatorDefaults : public IHDROperatorSettings
{
public:
    QString GetCurrentKernel() const override { return m_sKernel; }
    void GetParameters(float parameters[kParameterRows][kParameterColumns]) const override;
    float GetCompression() const override { return m_fCompression; }
    int GetWeightPresetIndex() const override { return m_iWeightPresetIndex; }

    QString m_sKernel = QStringLiteral("MP_calcPixelHDRaverage");
    float m_fSliders[kParameterRows] = {0.0f, 0.0f, 0.2f};
    float m_fCompression = 0.5f;
    int m_iWeightPresetIndex = -1;
};

// Registers the docks' settings (null: back to the defaults).
void RegisterHDROperatorSettings(IHDROperatorSettings *settings);
// The registered settings, or the defaults while none are registered.
const IHDROperatorSettings &HDROperatorSettings();
