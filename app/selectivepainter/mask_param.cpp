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
    const QVariant stored = settings.value(key);
    return stored.isValid() ? stored.toString() : current;
}

QColor maskParamReadColor(QSettings &settings, const QString &key, const QColor &current)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return current;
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
    const char *key;
    float CSePa_MaskParam::*field;
};

constexpr SMaskParamFloatKey kMaskParamComFloats[] = {
    {"fCOM_ZoomRel", &CSePa_MaskParam::fCOM_ZoomRel},
    {"fCOM_ScrollHRel", &CSePa_MaskParam::fCOM_ScrollHRel},
    {"fCOM_ScrollVRel", &CSePa_MaskParam::fCOM_ScrollVRel},
    {"fCOM_LuminanceRel", &CSePa_MaskParam::fCOM_LuminanceRel},
    {"fCOM_ContrastRel", &CSePa_MaskParam::fCOM_ContrastRel},
    {"fCOM_SaturationRel", &CSePa_MaskParam::fCOM_SaturationRel},
    {"fCOM_TemperaturRel", &CSePa_MaskParam::fCOM_TemperaturRel},
    {"fCOM_AspectRel", &CSePa_MaskParam::fCOM_AspectRel},
};

constexpr SMaskParamFloatKey kMaskParamTxtFloats[] = {
    {"fTXT_ScaleRel", &CSePa_MaskParam::fTXT_ScaleRel},
    {"fTXT_ScaleHRel", &CSePa_MaskParam::fTXT_ScaleHRel},
    {"fTXT_ScaleVRel", &CSePa_MaskParam::fTXT_ScaleVRel},
    {"fTXT_OffsetHRel", &CSePa_MaskParam::fTXT_OffsetHRel},
    {"fTXT_OffsetVRel", &CSePa_MaskParam::fTXT_OffsetVRel},
    {"fTXT_PerspectiveHRel", &CSePa_MaskParam::fTXT_PerspectiveHRel},
    {"fTXT_PerspectiveVRel", &CSePa_MaskParam::fTXT_PerspectiveVRel},
    {"fTXT_SpecularityRel", &CSePa_MaskParam::fTXT_SpecularityRel},
    {"fTXT_LuminanceRel", &CSePa_MaskParam::fTXT_LuminanceRel},
    {"fTXT_ContrastRel", &CSePa_MaskParam::fTXT_ContrastRel},
    {"fTXT_GammaRRel", &CSePa_MaskParam::fTXT_GammaRRel},
    {"fTXT_GammaGRel", &CSePa_MaskParam::fTXT_GammaGRel},
    {"fTXT_GammaBRel", &CSePa_MaskParam::fTXT_GammaBRel},
    {"fTXT_ImageStructureRel", &CSePa_MaskParam::fTXT_ImageStructureRel},
    {"fTXT_DistortHRel", &CSePa_MaskParam::fTXT_DistortHRel},
    {"fTXT_DistortVRel", &CSePa_MaskParam::fTXT_DistortVRel},
    {"fTXT_ColorSourceRel", &CSePa_MaskParam::fTXT_ColorSourceRel},
};

constexpr SMaskParamFloatKey kMaskParamColorizeFloats[] = {
    {"fCOLORIZE_Luminance", &CSePa_MaskParam::fCOLORIZE_Luminance},
    {"fCOLORIZE_Brightness", &CSePa_MaskParam::fCOLORIZE_Brightness},
    {"fCOLORIZE_Contrast", &CSePa_MaskParam::fCOLORIZE_Contrast},
};

// Slots per mask type: Standard, Composite, Texture, 3D, Colorfilter, Colorize.
constexpr unsigned kMaskParamSubTypes[CSePa_MaskDescription::eTypeCount] = {15, 8, 16, 1, 8, 8};

struct SMaskParamKeyLists {
    std::vector<int> keys[CSePa_MaskDescription::eTypeCount];
};

const SMaskParamKeyLists &maskParamKeyLists()
{
    static const SMaskParamKeyLists lists = [] {
        SMaskParamKeyLists built;
        // Standard masks 7, 12 and 14 are not offered; the 3D type has no mask.
        built.keys[CSePa_MaskDescription::eStandard] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13};
        for (int i = 0; i < 8; ++i)
            built.keys[CSePa_MaskDescription::eComposite].push_back(100 + i);
        for (int i = 0; i < 16; ++i)
            built.keys[CSePa_MaskDescription::eTexture].push_back(200 + i);
        for (int i = 0; i < 8; ++i)
            built.keys[CSePa_MaskDescription::eColorFilter].push_back(400 + i);
        for (int i = 0; i < 8; ++i)
            built.keys[CSePa_MaskDescription::eColorize].push_back(500 + i);
        return built;
    }();
    return lists;
}

} // namespace

// ---- Slider ranges

float SSePa_SliderRange::ToRel(float value) const
{
    const float range = fMax - fMin;
    if (!(range > 0.0f))
        return 0.0f;
    return SePa_Unit((value - fMin) / range);
}

float SSePa_SliderRange::FromRel(float rel) const
{
    return fMin + (fMax - fMin) * SePa_Unit(rel);
}

// ---- Mask keys

void CSePa_MaskDescription::sInitMaskKeys()
{
    maskParamKeyLists();
}

const std::vector<int> &CSePa_MaskDescription::sGetMaskKeys(int type)
{
    static const std::vector<int> kMaskParamNoKeys;
    sInitMaskKeys();
    if (type < 0 || type >= eTypeCount)
        return kMaskParamNoKeys;
    return maskParamKeyLists().keys[type];
}

bool CSePa_MaskDescription::sIsEnabled(int type, int maskKey)
{
    const std::vector<int> &keys = sGetMaskKeys(type);
    if (std::find(keys.begin(), keys.end(), maskKey) != keys.end())
        return true;
    std::printf("CSePa_MaskDescription::sIsEnabled() -> Mask not enabled: %d / %d\n", type, maskKey);
    std::fflush(stdout);
    return false;
}

int CSePa_MaskDescription::sGetMaskKey(int type, int position)
{
    if (type == eStandard)
        return position >= 0 && unsigned(position) < kMaskParamSubTypes[eStandard] ? position : -1;
    const std::vector<int> &keys = sGetMaskKeys(type);
    return position >= 0 && size_t(position) < keys.size() ? keys[size_t(position)] : -1;
}

int CSePa_MaskDescription::sGetPosition(int type, int maskKey)
{
    if (type == eStandard)
        return maskKey >= 0 && unsigned(maskKey) < kMaskParamSubTypes[eStandard] ? maskKey : -1;
    const std::vector<int> &keys = sGetMaskKeys(type);
    const auto found = std::find(keys.begin(), keys.end(), maskKey);
    return found == keys.end() ? -1 : int(found - keys.begin());
}

unsigned CSePa_MaskDescription::sGetNumSubTypes(unsigned type)
{
    return type < unsigned(eTypeCount) ? kMaskParamSubTypes[type] : 0u;
}

unsigned CSePa_MaskDescription::sGetNumListedKeys(int type)
{
    return unsigned(sGetMaskKeys(type).size());
}

// ---- Buffer parameters

void SSePa_BufferParam::Reset()
{
    bOccupied = false;
}

void SSePa_BufferParam::SaveData(QSettings &settings) const
{
    settings.setValue(QStringLiteral("bOccupied"), bOccupied);
}

void SSePa_BufferParam::LoadData(QSettings &settings, const SSePa_Version &)
{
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
    SSePa_BufferParam::LoadData(settings, version);
    const bool fromVersion1 = version.iMajor == 1 && iType >= 13 && iType <= 15;
    if (fromVersion1) {
        std::printf("SSePa_MaskBufferParam::LoadData() -> Converting saved data from V1.x to V2.x...\n");
        std::fflush(stdout);
        settings.endGroup();
        settings.beginGroup(GroupName(iType - 12));
    }
    bActive = SePa_ReadBool(settings, QStringLiteral("bActive"), bActive);
    fIntensityRel = SePa_ReadRel(settings, QStringLiteral("fIntensityRel"), fIntensityRel);
    iLayerFX = SePa_ReadInt(settings, QStringLiteral("iLayerFX"), iLayerFX);
    if (fromVersion1) {
        // The caller ends the group it opened.
        settings.endGroup();
        settings.beginGroup(GroupName());
    }
}

// ---- Mask parameters

CSePa_MaskParam::CSePa_MaskParam(int type, int index) : SSePa_ParamBase(type, index)
{
    Reset();
}

void CSePa_MaskParam::Reset()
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
    fCOLORIZE_Luminance = COLORIZE_Luminance.fDefault;
    fCOLORIZE_Brightness = COLORIZE_Brightness.fDefault;
    fCOLORIZE_Contrast = COLORIZE_Contrast.fDefault;
}

void CSePa_MaskParam::SaveData(QSettings &settings) const
{
    if (!BeginGroup(settings))
        return;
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

void CSePa_MaskParam::LoadData(QSettings &settings)
{
    strCOM_ImagePath.clear();
    bCOM_Tiling = false;
    bCOM_AutoAspect = false;
    iCOM_OriginalWidth = 0;
    iCOM_OriginalHeight = 0;
    iTXT_TextureIdx = -1;
    Reset();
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

bool CSePa_MaskParam::operator==(const CSePa_MaskParam &other) const
{
    if (bSTD_SmartMode != other.bSTD_SmartMode)
        return false;
    // Exact comparisons on purpose: a NaN never equals. Only the temperature is compared
    // with the widget kit's tolerance.
    for (const SMaskParamFloatKey &entry : kMaskParamComFloats) {
        if (entry.field == &CSePa_MaskParam::fCOM_TemperaturRel) {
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
