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
#include "selectivepainter/type_param.h"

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

// A mask named by its type and sub-type id; (-1, -1) names none. Every slot of a type has
// a fixed index; the slots the user may use carry a sub-type id that is unique across all
// types. Only the GUI thread uses the lookups (their lists are built lazily, without lock).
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
        eTypeCount = 6,
        eTYPE_STANDARD = eStandard,
        eTYPE_COMPOSITE = eComposite,
        eTYPE_TEXTURE = eTexture,
        eTYPE_3D = e3D,
        eTYPE_COLORFILTER = eColorFilter,
        eTYPE_COLORIZE = eColorize
    };

    CSePa_MaskDescription() = default;
    CSePa_MaskDescription(int type, int subType) : iType(type), iSubType(subType) {}

    int iType = -1;
    int iSubType = -1;

    // Fills the six sub-type lists once per run; every lookup calls it first.
    // Standard 0..6, 8..11, 13; Composite 100..107; Texture 200..215; 3D none;
    // Colorfilter 400..407; Colorize 500..507.
    static void sInitSubTypes();
    // The listed sub-type ids of a type in slot order; empty for a number outside 0..5.
    static const std::vector<int> &sGetSubTypes(int type);
    // True when 0 <= type <= 5 and the id is in the enabled list (all types' lists, each
    // cut to its slot count); otherwise false, with a log line.
    static bool sIsEnabled(int type, int subType);
    // The sub-type id of a slot: the index itself for standard slots (0..14), else the
    // list entry; -1 when there is none.
    static int sGetSubType(int type, int index);
    // The slot index of a sub-type id within its type; -1 when the type has no such id.
    static int sGetSubTypeIndex(int type, int subType);
    // The number of slots of a type (15, 8, 16, 1, 8, 8); 0 outside 0..5.
    static unsigned sGetNumSubTypes(int type);
    // The length of a type's sub-type list (12, 8, 16, 0, 8, 8); 0 outside 0..5.
    static unsigned sGetNumListedSubTypes(int type);

    unsigned GetNumSubTypes() const { return sGetNumSubTypes(iType); }
    unsigned GetNumListedSubTypes() const { return sGetNumListedSubTypes(iType); }
    bool IsEnabled() const { return sIsEnabled(iType, iSubType); }
    int GetSubTypeIndex() const { return sGetSubTypeIndex(iType, iSubType); }
    // Names an existing slot: (0, 7) is valid although slot 7 is never enabled; no
    // description of the 3D type is (its slot has no id).
    bool IsValid() const { return iType != -1 && iSubType != -1 && unsigned(GetSubTypeIndex()) < GetNumSubTypes(); }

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

// The settings record of a mask slot's type page (SSePa_TypeParam in type_param.h) under
// the name the mask panel knows it by.
using CSePa_MaskParam = SSePa_TypeParam;
