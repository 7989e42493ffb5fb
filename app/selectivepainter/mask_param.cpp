/*
 * Turns mask settings into stored form and back, and answers which mask sub-types exist. Slider
 * values are kept relative to their range, so a record is reset to relative defaults, saved,
 * loaded and compared without its units. A type page opens and ends its own settings group, while
 * a buffer record works in a group its caller has opened. Key tables pair a settings key with a
 * field, so saving, loading and comparing walk the same list. The sub-type lookups share one set
 * of lists that is filled on first use and then kept.
 */
#include "selectivepainter/mask_param.h"

#include "foundation/Helper/maths_and_geometry.h"
#include "masks/sp_effects.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

QString maskParamReadString(QSettings &settings, const QString &key, const QString &current)
{
    // An invalid variant means the key is absent, so a stored empty string still replaces the
    // current value.
    const QVariant stored = settings.value(key);
    return stored.isValid() ? stored.toString() : current;
}

QColor maskParamReadColor(QSettings &settings, const QString &key, const QColor &current)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return current;
    // If neither the stored value nor its text gives a valid colour, the current one is kept, so a
    // damaged entry cannot put an invalid QColor into the record.
    QColor color = stored.value<QColor>();
    // A text colour name (a hand-edited file) reads through QColor's own parser.
    if (!color.isValid() && stored.canConvert<QString>())
        color = QColor::fromString(stored.toString().trimmed());
    return color.isValid() ? color : current;
}

void maskParamWriteFloat(QSettings &settings, const QString &key, float value)
{
    settings.setValue(key, QVariant::fromValue(value));
}

// The keys of the composite and texture floats in table order, with their fields.
struct SMaskParamFloatKey {
    // The key is part of the file format: renaming one makes older files miss it, and the field
    // then stays at its fallback. The table order does not matter for loading, because values are
    // found by key.
    const char *key;
    // A member pointer lets one loop reach the field of whichever record it is applied to, as
    // this->*field or other.*field.
    float SSePa_TypeParam::*field;
};

// A float added to the record needs an entry here or in a sister table; without one it is neither
// saved, loaded nor compared.
constexpr SMaskParamFloatKey kMaskParamComFloats[] = {
    {"fCOM_ZoomRel", &SSePa_TypeParam::fCOM_ZoomRel},
    {"fCOM_ScrollHRel", &SSePa_TypeParam::fCOM_ScrollHRel},
    {"fCOM_ScrollVRel", &SSePa_TypeParam::fCOM_ScrollVRel},
    {"fCOM_LuminanceRel", &SSePa_TypeParam::fCOM_LuminanceRel},
    {"fCOM_ContrastRel", &SSePa_TypeParam::fCOM_ContrastRel},
    {"fCOM_SaturationRel", &SSePa_TypeParam::fCOM_SaturationRel},
    {"fCOM_TemperaturRel", &SSePa_TypeParam::fCOM_TemperaturRel},
    {"fCOM_AspectRel", &SSePa_TypeParam::fCOM_AspectRel},
};

constexpr SMaskParamFloatKey kMaskParamTxtFloats[] = {
    {"fTXT_ScaleRel", &SSePa_TypeParam::fTXT_ScaleRel},
    {"fTXT_ScaleHRel", &SSePa_TypeParam::fTXT_ScaleHRel},
    {"fTXT_ScaleVRel", &SSePa_TypeParam::fTXT_ScaleVRel},
    {"fTXT_OffsetHRel", &SSePa_TypeParam::fTXT_OffsetHRel},
    {"fTXT_OffsetVRel", &SSePa_TypeParam::fTXT_OffsetVRel},
    {"fTXT_PerspectiveHRel", &SSePa_TypeParam::fTXT_PerspectiveHRel},
    {"fTXT_PerspectiveVRel", &SSePa_TypeParam::fTXT_PerspectiveVRel},
    {"fTXT_SpecularityRel", &SSePa_TypeParam::fTXT_SpecularityRel},
    {"fTXT_LuminanceRel", &SSePa_TypeParam::fTXT_LuminanceRel},
    {"fTXT_ContrastRel", &SSePa_TypeParam::fTXT_ContrastRel},
    {"fTXT_GammaRRel", &SSePa_TypeParam::fTXT_GammaRRel},
    {"fTXT_GammaGRel", &SSePa_TypeParam::fTXT_GammaGRel},
    {"fTXT_GammaBRel", &SSePa_TypeParam::fTXT_GammaBRel},
    {"fTXT_ImageStructureRel", &SSePa_TypeParam::fTXT_ImageStructureRel},
    {"fTXT_DistortHRel", &SSePa_TypeParam::fTXT_DistortHRel},
    {"fTXT_DistortVRel", &SSePa_TypeParam::fTXT_DistortVRel},
    {"fTXT_ColorSourceRel", &SSePa_TypeParam::fTXT_ColorSourceRel},
};

// These keys have no "Rel" ending because the ranges are 0..1, where value and relative value are
// the same.
constexpr SMaskParamFloatKey kMaskParamColorizeFloats[] = {
    {"fCOLORIZE_Luminance", &SSePa_TypeParam::fCOLORIZE_Luminance},
    {"fCOLORIZE_Brightness", &SSePa_TypeParam::fCOLORIZE_Brightness},
    {"fCOLORIZE_Contrast", &SSePa_TypeParam::fCOLORIZE_Contrast},
};

// Slots per mask type: Standard, Composite, Texture, 3D, Colorfilter, Colorize.
constexpr unsigned kMaskParamSubTypes[CSePa_MaskDescription::eTypeCount] = {15, 8, 16, 1, 8, 8};

// Two flags, because the enabled list is derived from the six type lists and is built later, on
// the first call of sIsEnabled.
struct SMaskParamSubTypeLists {
    bool bFilled = false;
    std::vector<int> subTypes[CSePa_MaskDescription::eTypeCount];
    bool bEnabledBuilt = false;
    std::vector<int> enabled;
};

// The function-local static is constructed on the first call, so a lookup made during static
// initialisation elsewhere still finds constructed lists.
SMaskParamSubTypeLists &maskParamSubTypeLists()
{
    static SMaskParamSubTypeLists lists;
    return lists;
}

} // namespace

// ---- Slider ranges

float SSePa_SliderRange::ToRel(float value) const
{
    const float range = fMax - fMin;
    // Written as a negated test so that a NaN range is caught too, and an empty range cannot lead
    // to a division by zero.
    if (!(range > 0.0f))
        return 0.0f;
    // For COM_Zoom (0.5 to 1.5) the default 1.0 gives (1.0 - 0.5) / 1.0 = 0.5; for
    // TXT_ImageStructure (0 to 2) the default 0.4 gives 0.2.
    return SePa_Unit((value - fMin) / range);
}

float SSePa_SliderRange::FromRel(float rel) const
{
    // For COM_Luminance (0.1 to 1.9) a rel of 0.25 gives 0.1 + 1.8 * 0.25 = 0.55. The result
    // cannot leave the range, since rel is held to 0..1 first.
    return fMin + (fMax - fMin) * SePa_Unit(rel);
}

// ---- Sub-types

void CSePa_MaskDescription::sInitSubTypes()
{
    SMaskParamSubTypeLists &lists = maskParamSubTypeLists();
    // The guard is needed for correctness as well as speed: the loops below append, so a second
    // run would double the lists.
    if (lists.bFilled)
        return;
    // Standard slots 7, 12 and 14 exist but are never offered; the 3D slot has no id.
    lists.subTypes[eStandard] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13};
    // Each type counts up from its own hundred, which keeps the ids unique across types; a type
    // with more than 100 slots would run into the next one.
    for (int i = 0; i < 8; ++i)
        lists.subTypes[eComposite].push_back(100 + i);
    for (int i = 0; i < 16; ++i)
        lists.subTypes[eTexture].push_back(200 + i);
    for (int i = 0; i < 8; ++i)
        lists.subTypes[eColorFilter].push_back(400 + i);
    for (int i = 0; i < 8; ++i)
        lists.subTypes[eColorize].push_back(500 + i);
    lists.bFilled = true;
}

const std::vector<int> &CSePa_MaskDescription::sGetSubTypes(int type)
{
    // Gives an unknown type something to refer to, so the function can return a reference in each
    // case.
    static const std::vector<int> kMaskParamNoSubTypes;
    sInitSubTypes();
    if (type < 0 || type >= eTypeCount)
        return kMaskParamNoSubTypes;
    return maskParamSubTypeLists().subTypes[type];
}

bool CSePa_MaskDescription::sIsEnabled(int type, int subType)
{
    SMaskParamSubTypeLists &lists = maskParamSubTypeLists();
    if (!lists.bEnabledBuilt) {
        sInitSubTypes();
        lists.enabled.clear();
        for (int t = 0; t < eTypeCount; ++t) {
            const std::vector<int> &ids = lists.subTypes[t];
            // The shorter of list and slot count wins: Standard gives 12 of 15, 3D gives 0 of 1,
            // and the other types give their full lists.
            const size_t count = std::min(ids.size(), size_t(kMaskParamSubTypes[t]));
            lists.enabled.insert(lists.enabled.end(), ids.begin(), ids.begin() + std::ptrdiff_t(count));
        }
        lists.bEnabledBuilt = true;
    }
    // The id ranges of the types do not overlap, so the whole list is searched.
    if (type >= 0 && type < eTypeCount &&
        std::find(lists.enabled.begin(), lists.enabled.end(), subType) != lists.enabled.end())
        return true;
    // A refusal is logged on each call, so probing many ids in a loop fills the log.
    std::printf("CSePa_MaskDescription::sIsEnabled() -> Mask not enabled: %d / %d\n", type, subType);
    std::fflush(stdout);
    return false;
}

int CSePa_MaskDescription::sGetSubType(int type, int index)
{
    sInitSubTypes();
    // Standard slots are answered by range and not from the list, because the list has gaps: slot
    // 7 must give 7, while list entry 7 is 8.
    if (type == eStandard)
        return index >= 0 && unsigned(index) < kMaskParamSubTypes[eStandard] ? index : -1;
    const std::vector<int> &ids = sGetSubTypes(type);
    // The cast turns a negative index into a huge number, so one comparison rejects both ends. An
    // unknown type has an empty list and also ends at -1.
    return unsigned(index) < ids.size() ? ids[size_t(index)] : -1;
}

int CSePa_MaskDescription::sGetSubTypeIndex(int type, int subType)
{
    sInitSubTypes();
    // Mirrors sGetSubType: a standard id is its own slot index, so 8 gives 8 although it stands at
    // position 7 of the list.
    if (type == eStandard)
        return subType >= 0 && unsigned(subType) < kMaskParamSubTypes[eStandard] ? subType : -1;
    const std::vector<int> &ids = sGetSubTypes(type);
    const auto found = std::find(ids.begin(), ids.end(), subType);
    // The position in the list is the slot index, so texture id 205 gives 5. This holds because
    // the other lists have no gaps.
    return found == ids.end() ? -1 : int(found - ids.begin());
}

unsigned CSePa_MaskDescription::sGetNumSubTypes(int type)
{
    // Reads the constant table alone, so it works before the lists are filled.
    return type >= 0 && type < eTypeCount ? kMaskParamSubTypes[type] : 0u;
}

unsigned CSePa_MaskDescription::sGetNumListedSubTypes(int type)
{
    // Differs from the slot count where slots are not offered: 12 against 15 for Standard, 0
    // against 1 for 3D.
    return unsigned(sGetSubTypes(type).size());
}

// ---- Buffer parameters

void SSePa_BufferParam::Reset()
{
    bOccupied = false;
}

void SSePa_BufferParam::SaveData(QSettings &settings) const
{
    // Writes into whatever group is open at the time, so the caller must have opened this record's
    // group.
    settings.setValue(QStringLiteral("bOccupied"), bOccupied);
}

void SSePa_BufferParam::LoadData(QSettings &settings, const SSePa_Version &)
{
    // The present value serves as the fallback, which is why the caller resets the record before
    // loading.
    bOccupied = SePa_ReadBool(settings, QStringLiteral("bOccupied"), bOccupied);
}

void SSePa_MaskBufferParam::Reset()
{
    SSePa_BufferParam::Reset();
    bActive = false;
    fIntensityRel = SePaMaskRange::MaskIntensity.DefaultRel();
    iLayerFX = 0;
}

void SSePa_MaskBufferParam::SaveData(QSettings &settings) const
{
    SSePa_BufferParam::SaveData(settings);
    settings.setValue(QStringLiteral("bActive"), bActive);
    maskParamWriteFloat(settings, QStringLiteral("fIntensityRel"), fIntensityRel);
    settings.setValue(QStringLiteral("iLayerFX"), iLayerFX);
}

void SSePa_MaskBufferParam::LoadData(QSettings &settings, const SSePa_Version &version)
{
    // Runs before the group is switched below, so the occupied flag comes from the buffer's own
    // group even in a version-1 file.
    SSePa_BufferParam::LoadData(settings, version);
    // Buffer types 13, 14 and 15 belong to the mask types 1, 2 and 3 (standard, composite,
    // texture), hence the 12 subtracted for the group name.
    const bool fromVersion1 = version.iMajor == 1 && iType >= 13 && iType <= 15;
    if (fromVersion1) {
        std::printf("SSePa_MaskBufferParam::LoadData() -> Converting saved data from V1.x to V2.x...\n");
        std::fflush(stdout);
        // The caller's group must be left first, or the mask type's group would be looked up as a
        // subgroup of it.
        settings.endGroup();
        settings.beginGroup(GroupName(iType - 12));
    }
    bActive = SePa_ReadBool(settings, QStringLiteral("bActive"), bActive);
    fIntensityRel = SePa_ReadRel(settings, QStringLiteral("fIntensityRel"), fIntensityRel);
    iLayerFX = SePa_ReadInt(settings, QStringLiteral("iLayerFX"), iLayerFX);
    if (fromVersion1) {
        // The caller ends the group it opened.
        settings.endGroup();
        // Reopening the record's own group keeps the caller's endGroup balanced; without it that
        // call would close a group too many.
        settings.beginGroup(GroupName());
    }
}

// ---- Mask parameters

SSePa_TypeParam::SSePa_TypeParam(int type, int index) : SSePa_ParamBase(type, index)
{
    Reset();
}

// Sets the slider values, smart mode, texture quality and destination colour. The image path,
// tiling, auto aspect, original picture size and texture index are left as they are.
void SSePa_TypeParam::Reset()
{
    using namespace SePaMaskRange;
    bSTD_SmartMode = true;
    fCOM_ZoomRel = COM_Zoom.DefaultRel();
    fCOM_ScrollHRel = COM_ScrollH.DefaultRel();
    fCOM_ScrollVRel = COM_ScrollV.DefaultRel();
    fCOM_LuminanceRel = COM_Luminance.DefaultRel();
    fCOM_ContrastRel = COM_Contrast.DefaultRel();
    fCOM_SaturationRel = COM_Saturation.DefaultRel();
    fCOM_TemperaturRel = COM_Temperatur.DefaultRel();
    fCOM_AspectRel = COM_Aspect.DefaultRel();
    iTXT_TextureQuality = 0;
    fTXT_ScaleRel = TXT_Scale.DefaultRel();
    fTXT_ScaleHRel = TXT_ScaleH.DefaultRel();
    fTXT_ScaleVRel = TXT_ScaleV.DefaultRel();
    fTXT_OffsetHRel = TXT_OffsetH.DefaultRel();
    fTXT_OffsetVRel = TXT_OffsetV.DefaultRel();
    fTXT_PerspectiveHRel = TXT_PerspectiveH.DefaultRel();
    fTXT_PerspectiveVRel = TXT_PerspectiveV.DefaultRel();
    fTXT_SpecularityRel = TXT_Specularity.DefaultRel();
    fTXT_LuminanceRel = TXT_Luminance.DefaultRel();
    fTXT_ContrastRel = TXT_Contrast.DefaultRel();
    fTXT_GammaRRel = TXT_GammaR.DefaultRel();
    fTXT_GammaGRel = TXT_GammaG.DefaultRel();
    fTXT_GammaBRel = TXT_GammaB.DefaultRel();
    fTXT_ImageStructureRel = TXT_ImageStructure.DefaultRel();
    fTXT_DistortHRel = TXT_DistortH.DefaultRel();
    fTXT_DistortVRel = TXT_DistortV.DefaultRel();
    fTXT_ColorSourceRel = TXT_ColorSource.DefaultRel();
    ColCOLORIZE_DstColor = QColor(COLORIZE_DstGrey, COLORIZE_DstGrey, COLORIZE_DstGrey, 255);
    // The defaults are taken without DefaultRel, which would give the same numbers on a 0..1
    // range.
    fCOLORIZE_Luminance = COLORIZE_Luminance.fDefault;
    fCOLORIZE_Brightness = COLORIZE_Brightness.fDefault;
    fCOLORIZE_Contrast = COLORIZE_Contrast.fDefault;
}

void SSePa_TypeParam::SaveData(QSettings &settings) const
{
    // When no group was opened the function must leave without endGroup, which would otherwise
    // close a group of the caller.
    if (!BeginGroup(settings))
        return;
    // The numbers here are one higher than those of CSePa_MaskDescription::EType: standard is 1
    // here and 0 there, colorize 6 here and 5 there. Only the fields of the record's own type are
    // written.
    switch (iType) {
    case 1:
        settings.setValue(QStringLiteral("bSTD_SmartMode"), bSTD_SmartMode);
        break;
    case 2:
        settings.setValue(QStringLiteral("strCOM_ImagePath"), strCOM_ImagePath);
        settings.setValue(QStringLiteral("bCOM_Tiling"), bCOM_Tiling);
        settings.setValue(QStringLiteral("bCOM_AutoAspect"), bCOM_AutoAspect);
        settings.setValue(QStringLiteral("iCOM_OriginalWidth"), iCOM_OriginalWidth);
        settings.setValue(QStringLiteral("iCOM_OriginalHeight"), iCOM_OriginalHeight);
        for (const SMaskParamFloatKey &entry : kMaskParamComFloats)
            maskParamWriteFloat(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    case 3:
        settings.setValue(QStringLiteral("iTXT_TextureIdx"), iTXT_TextureIdx);
        settings.setValue(QStringLiteral("iTXT_TextureQuality"), iTXT_TextureQuality);
        for (const SMaskParamFloatKey &entry : kMaskParamTxtFloats)
            maskParamWriteFloat(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    case 6:
        settings.setValue(QStringLiteral("ColCOLORIZE_DstColor"), ColCOLORIZE_DstColor);
        for (const SMaskParamFloatKey &entry : kMaskParamColorizeFloats)
            maskParamWriteFloat(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    default: // 3D and Colorfilter masks have no keys of their own
        break;
    }
    settings.endGroup();
}

void SSePa_TypeParam::LoadData(QSettings &settings)
{
    // Resetting comes before the group is opened, so that the record does not keep its old values
    // when there is no group to read or a key is missing.
    ResetAll();
    if (!BeginGroup(settings))
        return;
    switch (iType) {
    case 1:
        // A file without the key turns smart mode off, unlike a fresh record.
        bSTD_SmartMode = SePa_ReadBool(settings, QStringLiteral("bSTD_SmartMode"), false);
        break;
    case 2:
        strCOM_ImagePath = maskParamReadString(settings, QStringLiteral("strCOM_ImagePath"), strCOM_ImagePath);
        bCOM_Tiling = SePa_ReadBool(settings, QStringLiteral("bCOM_Tiling"), bCOM_Tiling);
        bCOM_AutoAspect = SePa_ReadBool(settings, QStringLiteral("bCOM_AutoAspect"), bCOM_AutoAspect);
        // A picture size cannot be negative.
        iCOM_OriginalWidth =
            std::max(0, SePa_ReadInt(settings, QStringLiteral("iCOM_OriginalWidth"), iCOM_OriginalWidth));
        iCOM_OriginalHeight =
            std::max(0, SePa_ReadInt(settings, QStringLiteral("iCOM_OriginalHeight"), iCOM_OriginalHeight));
        for (const SMaskParamFloatKey &entry : kMaskParamComFloats)
            this->*entry.field = SePa_ReadRel(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    case 3: {
        // An index that names no slot of the texture table means no texture.
        const int textureIdx = SePa_ReadInt(settings, QStringLiteral("iTXT_TextureIdx"), -1);
        iTXT_TextureIdx = textureIdx >= 0 && textureIdx < SP_TEXTURE_INDEX_LIMIT ? textureIdx : -1;
        // Held to 0..4, so a stored 9 becomes 4 and a stored -2 becomes 0.
        iTXT_TextureQuality =
            std::clamp(SePa_ReadInt(settings, QStringLiteral("iTXT_TextureQuality"), iTXT_TextureQuality), 0,
                       SePaMaskRange::TXT_QualityMax);
        for (const SMaskParamFloatKey &entry : kMaskParamTxtFloats)
            this->*entry.field = SePa_ReadRel(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    }
    case 6:
        ColCOLORIZE_DstColor =
            maskParamReadColor(settings, QStringLiteral("ColCOLORIZE_DstColor"), ColCOLORIZE_DstColor);
        for (const SMaskParamFloatKey &entry : kMaskParamColorizeFloats)
            this->*entry.field = SePa_ReadRel(settings, QLatin1String(entry.key), this->*entry.field);
        break;
    default:
        break;
    }
    settings.endGroup();
}

// Compares the same fields that Reset sets. Type, index, image path, tiling, auto aspect, original
// size and texture index take no part, so records that differ only there are equal.
bool SSePa_TypeParam::operator==(const SSePa_TypeParam &other) const
{
    if (bSTD_SmartMode != other.bSTD_SmartMode)
        return false;
    // Exact comparisons on purpose: a NaN never equals. Only the temperature is compared
    // with the widget kit's tolerance.
    for (const SMaskParamFloatKey &entry : kMaskParamComFloats) {
        if (entry.field == &SSePa_TypeParam::fCOM_TemperaturRel) {
            if (!Helper::FuzzyEqual(fCOM_TemperaturRel, other.fCOM_TemperaturRel))
                return false;
        } else if (!(this->*entry.field == other.*entry.field)) {
            return false;
        }
    }
    if (iTXT_TextureQuality != other.iTXT_TextureQuality)
        return false;
    for (const SMaskParamFloatKey &entry : kMaskParamTxtFloats)
        if (!(this->*entry.field == other.*entry.field))
            return false;
    if (ColCOLORIZE_DstColor != other.ColCOLORIZE_DstColor)
        return false;
    for (const SMaskParamFloatKey &entry : kMaskParamColorizeFloats)
        if (!(this->*entry.field == other.*entry.field))
            return false;
    return true;
}
