#pragma once
// What the document model reads of the RAW development window when it loads and prepares
// exposures. The window implements this interface and registers itself; until it does
// (and in tests) the model reads the window's factory settings, with the de-ghosting
// settings that the HDR operator dock hands over (the dock mirrors the window's
// de-ghosting controls). Settings are read at the
// moment an image is processed, never copied when the window closes. Loading reads two of
// them on its worker threads, so an implementation answers from values that are safe to
// read there.

#include "files/image_file_reading.h"

// The de-ghosting settings that the RAW development window shares with the HDR operator
// dock under the same control names; sliders as relative positions 0..1. The window's
// factory values stand here.
struct SRawDeGhostValues {
    bool enabled = false;         // the group "Geisterbildkorrektur"
    bool local = true;            // "use local MTB"
    int localMethod = 2;          // 0 "Landschaft/Himmel" .. 3 "Sportwagen/Feuer"
    float intensity = 0.5f;       // "Intensität": 100 of 0..200
    float sharpness = 49.0f / 99; // "Schärfe": 50 of 1..100
    bool panorama = false;        // "panorama checkbox"
    float gradient = 49.0f / 99;  // "Gradientengröße": 50 of 1..100
    float gradientMinimum = 0.0f; // "Gradientenuntergrenze": 0 of 0..100
    // The gradient shapes of the HDR operator dock's buttons, as direction bits of the
    // gradient weight (1 top edge .. 128 horizontal middle line); 0 none.
    int gradientFlags = 0;
};

// The window's check boxes and checkable groups that the model reads, by member name.
enum class ERawCheck {
    RAWjpgprvlum,     // "Kameradislay Anpassung"
    RAWNormalize,     // "automatische Farb-Normalisierung"
    RAWOptimize,      // "automatische Optimieren"
    Orientation,      // "automatische Drehung"
    DenoiseGroup,     // "Entrauschen"
    DenoiseDark,      // "dunkle Bilder stärker entrauschen"
    DenoiseHotPixel,  // "Hotpixel korrigieren"
    OptimizeGroup,    // "Optimierung der Belichtung"
    OptimizeDarkGrey, // "dunkle Bereiche farblich optimieren"
    WhiteBalanceGroup,
    ColorspaceGroup,
    AlignmentGroup,
    AlignmentDisplacement,
    AlignmentRotate,
    AlignmentZoom,
    AlignmentDetail,
    AlignmentMicroDetails,
    OptimizeExposure,  // "Belichtung optimieren" in "Optimierung der Belichtung"
    AlignmentAutoCrop, // "automatischer Beschnitt ausgerichteter Bilder"
    AlignmentGenetic,  // "genetischen Algorithmus verwenden"
    DeGhostGroup,      // "Geisterbildkorrektur"
    DeGhostLocal,      // "use local MTB"
    Count
};

class IRawImportSettings : public IRawLoadSettings
{
public:
    virtual bool IsChecked(ERawCheck check) const = 0;
    // 2 for "Qualität ultra", else 1 for "Qualität hoch", else 0 for "Qualität normal";
    // 1 when no quality button is checked.
    virtual int GetDenoiseQuality() const = 0;
    // The denoise slider "Schärfe" as (value - minimum) / (maximum - minimum).
    virtual float GetDenoiseStrength() const = 0;
    // Kelvin 1000..16500, negative until the user picks one ("automatisch").
    virtual float GetWhiteBalanceTemperature() const = 0;
    // The colour-space combo box's index, 0..23 ("Colorspace sRGB" .. "Colorspace CIE RGB-E").
    virtual int GetColorspaceIndex() const = 0;
    // "Skalierung": percent of the pixel count, 10..900.
    virtual double GetScalePercent() const = 0;
    // The scaling method: 0 "1st order BSpline" .. 5 "sinc filter"; -1 when none is chosen.
    virtual int GetScaleMethod() const = 0;

    // ---- Alignment and de-ghosting of a loaded series. Sliders are read as their
    // relative positions (value - minimum) / (maximum - minimum).
    // The quality button: 0 "Qualität schnell" .. 4 "Qualität ultra PLUS"; 1 when none.
    virtual int GetAlignQuality() const = 0;
    // The interpolation combo box: 0 "Interpolation keine" .. 6 "Interpolation S-Kurve kubisch".
    virtual int GetAlignInterpolation() const = 0;
    virtual float GetAlignSearchRadius() const = 0;      // "Suchradius"
    virtual float GetAlignAccuracy() const = 0;          // "Genauigkeit"
    virtual float GetDeGhostIntensity() const = 0;       // "Intensität"
    virtual float GetDeGhostSharpness() const = 0;       // "Schärfe"
    virtual float GetDeGhostGradient() const = 0;        // "Gradientengröße"
    virtual float GetDeGhostGradientMinimum() const = 0; // "Gradientenuntergrenze"

    // The de-ghosting settings as one record: what the HDR operator dock takes back and
    // the de-ghosting reads. By default the method, the panorama switch and the gradient
    // shapes are the factory values.
    virtual SRawDeGhostValues GetDeGhostValues() const;
    // The HDR operator dock hands its de-ghosting settings over; the calculation reads
    // them from here on. Settings that cannot take them ignore the call.
    virtual void SetDeGhostValues(const SRawDeGhostValues &values) {}

    bool AutoRotateByOrientation() const final { return IsChecked(ERawCheck::Orientation); }
    bool MeasureRawPreviewLuminance() const final { return IsChecked(ERawCheck::RAWjpgprvlum); }
};

// The window's factory settings (those of its reset button), with every value open to
// change for the tests and for a program that runs without the window.
class CRawImportDefaults : public IRawImportSettings
{
public:
    CRawImportDefaults();
    bool IsChecked(ERawCheck check) const override { return m_bChecked[int(check)]; }
    int GetDenoiseQuality() const override { return m_iDenoiseQuality; }
    float GetDenoiseStrength() const override { return m_fDenoiseStrength; }
    float GetWhiteBalanceTemperature() const override { return m_fWhiteBalanceTemperature; }
    int GetColorspaceIndex() const override { return m_iColorspaceIndex; }
    double GetScalePercent() const override { return m_fScalePercent; }
    int GetScaleMethod() const override { return m_iScaleMethod; }
    int GetAlignQuality() const override { return m_iAlignQuality; }
    int GetAlignInterpolation() const override { return m_iAlignInterpolation; }
    float GetAlignSearchRadius() const override { return m_fAlignSearchRadius; }
    float GetAlignAccuracy() const override { return m_fAlignAccuracy; }
    float GetDeGhostIntensity() const override { return m_fDeGhostIntensity; }
    float GetDeGhostSharpness() const override { return m_fDeGhostSharpness; }
    float GetDeGhostGradient() const override { return m_fDeGhostGradient; }
    float GetDeGhostGradientMinimum() const override { return m_fDeGhostGradientMinimum; }

    SRawDeGhostValues GetDeGhostValues() const override;
    void SetDeGhostValues(const SRawDeGhostValues &values) override;

    void SetChecked(ERawCheck check, bool checked) { m_bChecked[int(check)] = checked; }

    bool m_bChecked[int(ERawCheck::Count)] = {};
    int m_iDenoiseQuality = 0;
    float m_fDenoiseStrength = 24.0f / 99.0f; // the slider at 25 of 1..100
    float m_fWhiteBalanceTemperature = -1.0f;
    int m_iColorspaceIndex = 1;
    double m_fScalePercent = 100.0;
    int m_iScaleMethod = 4;  // "O-Spline"
    int m_iAlignQuality = 1; // "Qualität normal"
    int m_iAlignInterpolation = 0;
    float m_fAlignSearchRadius = 0.5f;         // 50 of 0..100
    float m_fAlignAccuracy = 49.0f / 99.0f;    // 50 of 1..100
    float m_fDeGhostIntensity = 0.5f;          // 100 of 0..200
    float m_fDeGhostSharpness = 49.0f / 99.0f; // 50 of 1..100
    float m_fDeGhostGradient = 49.0f / 99.0f;  // 50 of 1..100
    float m_fDeGhostGradientMinimum = 0.0f;    // 0 of 0..100
    int m_iDeGhostLocalMethod = 2;             // "Menschen/Tiere"
    bool m_bDeGhostPanorama = false;
    int m_iDeGhostGradientFlags = 0;
};

// Registers the window's settings (null: back to the stand-in settings); image loading
// then follows its two load choices as well.
void RegisterRawImportSettings(IRawImportSettings *settings);
// The registered settings; null while none are registered.
IRawImportSettings *RegisteredRawImportSettings();
// The registered settings, or the stand-in settings while none are registered.
const IRawImportSettings &RawImportSettings();
// Hands de-ghosting settings to the registered settings, or, while none are registered,
// to the settings that stand in for the window, which read them from then on.
void HandDeGhostValuesToRawImport(const SRawDeGhostValues &values);
