#pragma once
// The brush of one mask: relative paint values (0..1, as the paint bar's sliders edit them)
// and the ranges that turn them into the absolute settings the painter hands to the
// engine. The brush diameter range follows the size of the current image; the other
// ranges are 0..1.
//
// Paint values are stored under their own names in the parameter's group of the project
// file (PaintParam_Standard_07, ...) and in brush settings files (".spb": an ini file with
// "VersionMajor" 2, "VersionMinor" 1 and the values in the group "PaintParam_User").

#include "selectivepainter/param_base.h"

#include <QString>

#include <vector>

class QSettings;

struct SSePa_PaintValues {
    bool m_bRayCastEnabled = false; // brush type: true ray cast (1), false region grow (2)
    int m_iPickMode = 1;            // 1 colour, 2 luminance, 3 detail
    float m_fBrushSizeRel = 0.49505049f;
    float m_fOpacityRel = 0.5f;
    float m_fEdgeDetectRel = 0.5f;
    float m_fSoftnessRel = 0.5f;
    float m_fToleranceRel = 0.5f;

    // Writes the seven values into the current group.
    void Save(QSettings &settings) const;
    // Reads the seven values, each with its current value as default. Values that do not
    // read as their kind keep the current value, relative values are held to 0..1 (a NaN
    // to 0) and a pick mode outside 1..3 keeps the current one. Files of version 2.0 that
    // say "m_bPickLuminanceEnabled" switch to the luminance pick.
    void Load(QSettings &settings, const SSePa_Version &version);

    // The values a parameter of this type code and slot starts with.
    static SSePa_PaintValues sDefaults(int type, int index);

    bool operator==(const SSePa_PaintValues &) const = default;
};

// What the painter takes for a stroke, pick or fill.
struct SSePa_PaintSettings {
    int iPickMode = 1;
    int iBrushType = 2;         // 1 ray cast, 2 region grow
    int iBrushSize = 2;         // diameter, pixels
    float fSizeFraction = 0.0f; // brush size / 1414, 0..1
    float fOpacity = 0.0f;
    float fEdgeDetect = 0.0f;
    float fSoftness = 0.0f;
    float fTolerance = 0.0f;
};

struct SSePa_PaintRange {
    float fMin = 0.0f;
    float fMax = 1.0f;
};

class CSePa_PaintParam : public SSePa_ParamBase
{
public:
    // The largest brush diameter, reached on images of 24 megapixels and more.
    static constexpr int kMaxBrushSize = 1414;
    static constexpr int kMinBrushSize = 2;

    CSePa_PaintParam(int type, int index, const SSePa_PaintValues &defaults);

    // Unadapted, ranges back to their start, the values back to the defaults.
    void Reset();
    // Resets the flag and ranges (the values stay), then sets the size range to
    // 2..1414 * factor (rounded, held to 2..1414) and marks the parameter adapted.
    void AdaptToImage(float factor);
    void SetBrushSizeRel(float value);
    SSePa_PaintSettings GetSettings() const;

    // Writes the values into the parameter's group, only when adapted; true when written.
    bool SaveData(QSettings &settings) const;
    // Reads the values from the parameter's group, when the type has one.
    void LoadData(QSettings &settings, const SSePa_Version &version);

    bool IsAdapted() const { return m_bAdapted; }
    int GetBrushSizeMin() const { return m_iBrushSizeMin; }
    int GetBrushSizeMax() const { return m_iBrushSizeMax; }
    SSePa_PaintRange GetOpacityRange() const { return m_Opacity; }
    SSePa_PaintRange GetEdgeDetectRange() const { return m_EdgeDetect; }
    SSePa_PaintRange GetSoftnessRange() const { return m_Softness; }
    SSePa_PaintRange GetToleranceRange() const { return m_Tolerance; }

    SSePa_PaintValues &Values() { return m_Values; }
    const SSePa_PaintValues &Values() const { return m_Values; }
    const SSePa_PaintValues &Defaults() const { return m_Defaults; }

    // The parameters the paint bar keeps, in this order: Standard slots 0..14, Composite
    // 0..7, Texture 0..15, 3D 0, Colorfilter 0..7, Colorize 0..7, and one of type 0 with
    // index -1; each with its defaults.
    static std::vector<CSePa_PaintParam> sCreateParamSet();

private:
    void ResetRanges();

    bool m_bAdapted = false;
    int m_iBrushSizeMin = kMinBrushSize;
    int m_iBrushSizeMax = kMinBrushSize;
    SSePa_PaintRange m_Opacity;
    SSePa_PaintRange m_EdgeDetect;
    SSePa_PaintRange m_Softness;
    SSePa_PaintRange m_Tolerance;
    SSePa_PaintValues m_Values;
    SSePa_PaintValues m_Defaults;
};

// Brush settings files. Writing needs an adapted parameter; false when it is not adapted
// or the file cannot be written whole (the cause in *cause; an earlier file stays as it
// was). Reading takes only files of major version 2 and reads
// into the parameter's values; false (values unchanged) for a missing or unreadable file,
// another major version or a file without the brush group.
bool SaveSePaBrushSettings(const QString &path, const CSePa_PaintParam &param, QString *cause = nullptr);
bool LoadSePaBrushSettings(const QString &path, CSePa_PaintParam &param);
