#pragma once
// The settings record of one mask slot's type page: the values of the standard,
// composite, texture and colorize pages, each named after its settings key. Relative
// values (keys ending in "Rel") run 0..1 over the slider's range (ranges in mask_param.h).

#include "selectivepainter/param_base.h"

#include <QColor>
#include <QString>

class QSettings;

// The type's own values of a mask (type codes 1..6). Masks of the types 3D and
// Colorfilter have none.
struct SSePa_TypeParam : SSePa_ParamBase {
    // A record of group kind type + 1 (1..6) and the slot index; -1 for a spare record.
    SSePa_TypeParam(int type, int index);

    // Every value that a slider or check box edits back to its default; the path, the
    // composite flags, the image sizes and the texture index stay.
    void Reset();
    // Reset, and also forgets the composite image (path, flags, original size) and the
    // texture: the record of an empty slot.
    void ResetAll();
    // Writes the type's keys into the record's own group.
    void SaveData(QSettings &settings) const;
    // Resets everything (path, flags, sizes and texture index too), then reads the type's
    // keys from the record's own group. A missing key keeps the default, except smart
    // mode, which a standard mask without the key reads as off.
    void LoadData(QSettings &settings);

    // Compares what a reset restores: the defaults button of the mask panel is enabled
    // when a record differs from a freshly reset one.
    bool operator==(const SSePa_TypeParam &other) const;
    bool operator!=(const SSePa_TypeParam &other) const { return !(*this == other); }
    // True when a value that a reset restores differs: smart mode, the composite,
    // texture and colorize values, the texture quality and the destination colour. The
    // image path, tiling, automatic aspect, original size and texture index are not
    // compared.
    bool DiffersFrom(const SSePa_TypeParam &other) const { return *this != other; }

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
