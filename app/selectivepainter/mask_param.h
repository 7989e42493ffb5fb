#pragma once
// What every mask of the selective painter carries besides its 16-bit mask buffer, and
// how it is stored in the painter's settings file:
// - CSePa_MaskParam: what the mask's type needs (smart mode of a standard mask, image,
//   placement and colour corrections of a composite, texture, mapping and lighting of a
//   texture mask, destination colour of a colorize mask);
// - SSePa_MaskBufferParam: the layer state of the mask buffer (occupied, active,
//   intensity, layer effect); SSePa_BufferParam: the occupied flag of an image buffer;
// - CSePa_MaskDescription: a mask named by its type and mask key, with the lists of
//   enabled keys.
// Slider values are stored relative to the slider's range (0 minimum, 1 maximum) under keys
// ending in "Rel"; the ranges below are also the ranges of the mask panel's sliders.

#include "selectivepainter/param_base.h"

#include <QColor>
#include <QMetaType>
#include <QString>

#include <vector>

class QSettings;

// A slider's range and default in the slider's own units.
struct SSePa_SliderRange {
    float fMin = 0.0f;
    float fMax = 1.0f;
    float fDefault = 0.0f;

    // (value - min) / (max - min) held to 0..1; 0 when the range is empty (or a NaN).
    float ToRel(float value) const;
    // min + (max - min) * rel, rel held to 0..1 (a NaN to 0).
    float FromRel(float rel) const;
    // The stored default: the default relative to the range.
    float DefaultRel() const { return ToRel(fDefault); }
};

namespace SePaMaskRange
{
inline constexpr SSePa_SliderRange COM_Zoom{0.5f, 1.5f, 1.0f};
inline constexpr SSePa_SliderRange COM_ScrollH{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange COM_ScrollV{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange COM_Luminance{0.1f, 1.9f, 1.0f};
inline constexpr SSePa_SliderRange COM_Contrast{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange COM_Saturation{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange COM_Temperatur{0.0f, 1.0f, 0.35f};
inline constexpr SSePa_SliderRange COM_Aspect{0.1f, 1.9f, 1.0f};

inline constexpr SSePa_SliderRange TXT_Scale{1.0f, 20.0f, 1.0f};
inline constexpr SSePa_SliderRange TXT_ScaleH{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_ScaleV{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_OffsetH{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_OffsetV{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_PerspectiveH{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_PerspectiveV{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_Specularity{1.0f, 256.0f, 1.0f};
inline constexpr SSePa_SliderRange TXT_Luminance{0.0f, 2.0f, 1.0f};
inline constexpr SSePa_SliderRange TXT_Contrast{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_GammaR{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange TXT_GammaG{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange TXT_GammaB{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange TXT_ImageStructure{0.0f, 2.0f, 0.4f};
inline constexpr SSePa_SliderRange TXT_DistortH{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_DistortV{-1.0f, 1.0f, 0.0f};
inline constexpr SSePa_SliderRange TXT_ColorSource{0.0f, 1.0f, 0.5f};
inline constexpr int TXT_QualityMax = 4;

// The colorize page's sliders run over 0..1, so their values are stored as they are.
inline constexpr SSePa_SliderRange COLORIZE_Luminance{0.0f, 1.0f, 1.0f};
inline constexpr SSePa_SliderRange COLORIZE_Brightness{0.0f, 1.0f, 0.5f};
inline constexpr SSePa_SliderRange COLORIZE_Contrast{0.0f, 1.0f, 0.5f};
inline constexpr int COLORIZE_DstGrey = 128;

// The layer intensity of a mask buffer.
inline constexpr SSePa_SliderRange MaskIntensity{0.0f, 1.0f, 1.0f};
} // namespace SePaMaskRange

// A mask named by its type and mask key; (-1, -1) names none.
class CSePa_MaskDescription
{
public:
    enum EType {
        eStandard = 0,
        eComposite = 1,
        eTexture = 2,
        e3D = 3,
        eColorFilter = 4,
        eColorize = 5,
        eTypeCount = 6
    };

    CSePa_MaskDescription() = default;
    CSePa_MaskDescription(int type, int maskKey) : iType(type), iMaskKey(maskKey) {}

    int iType = -1;
    int iMaskKey = -1;

    // Builds the lists of enabled mask keys, once per run; every lookup calls it first.
    // Standard 0..6, 8..11, 13; Composite 100..107; Texture 200..215; 3D none;
    // Colorfilter 400..407; Colorize 500..507.
    static void sInitMaskKeys();
    // The enabled keys of a type in list order; empty for a number outside 0..5.
    static const std::vector<int> &sGetMaskKeys(int type);
    // True when the key is listed for the type; otherwise false, with a log line.
    static bool sIsEnabled(int type, int maskKey);
    // The key of the mask at a position of its type: the position itself for standard
    // masks (0..14), else the list entry; -1 when there is none.
    static int sGetMaskKey(int type, int position);
    // The position of a key within its type; -1 when the type has no such mask.
    static int sGetPosition(int type, int maskKey);
    // The number of masks of a type (15, 8, 16, 1, 8, 8); 0 outside 0..5.
    static unsigned sGetNumSubTypes(unsigned type);
    static unsigned sGetNumListedKeys(int type);

    unsigned GetNumSubTypes() const { return iType < 0 ? 0u : sGetNumSubTypes(unsigned(iType)); }
    unsigned GetNumListedKeys() const { return sGetNumListedKeys(iType); }
    bool IsEnabled() const { return sIsEnabled(iType, iMaskKey); }
    int GetPosition() const { return sGetPosition(iType, iMaskKey); }

    bool operator==(const CSePa_MaskDescription &) const = default;
};
Q_DECLARE_METATYPE(CSePa_MaskDescription)

// The parameter of an image buffer: whether it holds data worth keeping. The buffer
// parameters do not open their group themselves: the caller resets the record, opens
// the group through its head, saves or loads, and ends the group.
struct SSePa_BufferParam : SSePa_ParamBase {
    SSePa_BufferParam() = default;
    SSePa_BufferParam(int type, int index) : SSePa_ParamBase(type, index) {}
    // Buffers own their parameter through this base.
    virtual ~SSePa_BufferParam() = default;

    virtual void Reset();
    virtual void SaveData(QSettings &settings) const;
    virtual void LoadData(QSettings &settings, const SSePa_Version &version);

    bool bOccupied = false;
};

// The parameter of a mask buffer: its layer state.
struct SSePa_MaskBufferParam : SSePa_BufferParam {
    SSePa_MaskBufferParam() = default;
    SSePa_MaskBufferParam(int type, int index) : SSePa_BufferParam(type, index) {}

    void Reset() override;
    void SaveData(QSettings &settings) const override;
    // Version-1 files kept the layer state of standard, composite and texture masks in
    // the mask type's own group (Type_Standard_NN, ...); those are read from there.
    void LoadData(QSettings &settings, const SSePa_Version &version) override;

    bool bActive = false;
    float fIntensityRel = 1.0f;
    int iLayerFX = 0;
};

// The type's own values of a mask (type codes 1..6). Masks of the types 3D and
// Colorfilter have none.
class CSePa_MaskParam : public SSePa_ParamBase
{
public:
    CSePa_MaskParam(int type, int index);

    // Every value that a slider or check box edits back to its default; the path, the
    // composite flags, the image sizes and the texture index stay.
    void Reset();
    // Writes the type's keys into the record's own group.
    void SaveData(QSettings &settings) const;
    // Resets everything (path, flags, sizes and texture index too), then reads the type's
    // keys from the record's own group. A missing key keeps the default, except smart
    // mode, which a standard mask without the key reads as off.
    void LoadData(QSettings &settings);

    // Compares what a reset restores: the defaults button of the mask panel is enabled
    // when a record differs from a freshly reset one.
    bool operator==(const CSePa_MaskParam &other) const;
    bool operator!=(const CSePa_MaskParam &other) const { return !(*this == other); }

    // Standard
    bool bSTD_SmartMode = true;
    // Composite
    QString strCOM_ImagePath;
    bool bCOM_Tiling = false;
    bool bCOM_AutoAspect = false;
    int iCOM_OriginalWidth = 0; // pixels, before scaling
    int iCOM_OriginalHeight = 0;
    float fCOM_ZoomRel = 0.0f;
    float fCOM_ScrollHRel = 0.0f;
    float fCOM_ScrollVRel = 0.0f;
    float fCOM_LuminanceRel = 0.0f;
    float fCOM_ContrastRel = 0.0f;
    float fCOM_SaturationRel = 0.0f;
    float fCOM_TemperaturRel = 0.0f;
    float fCOM_AspectRel = 0.0f;
    // Texture
    int iTXT_TextureIdx = -1;    // -1 for none
    int iTXT_TextureQuality = 0; // 0..4
    float fTXT_ScaleRel = 0.0f;
    float fTXT_ScaleHRel = 0.0f;
    float fTXT_ScaleVRel = 0.0f;
    float fTXT_OffsetHRel = 0.0f;
    float fTXT_OffsetVRel = 0.0f;
    float fTXT_PerspectiveHRel = 0.0f;
    float fTXT_PerspectiveVRel = 0.0f;
    float fTXT_SpecularityRel = 0.0f;
    float fTXT_LuminanceRel = 0.0f;
    float fTXT_ContrastRel = 0.0f;
    float fTXT_GammaRRel = 0.0f;
    float fTXT_GammaGRel = 0.0f;
    float fTXT_GammaBRel = 0.0f;
    float fTXT_ImageStructureRel = 0.0f;
    float fTXT_DistortHRel = 0.0f;
    float fTXT_DistortVRel = 0.0f;
    float fTXT_ColorSourceRel = 0.0f;
    // Colorize
    QColor ColCOLORIZE_DstColor;
    float fCOLORIZE_Luminance = 0.0f;
    float fCOLORIZE_Brightness = 0.0f;
    float fCOLORIZE_Contrast = 0.0f;
};
