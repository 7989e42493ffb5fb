#pragma once
// The value block of the RAW adjustment module: one complete set of RAW development
// settings. The value part (106 four-byte fields, 424 bytes) is what the development
// routine reads and is always copied as one unit; the header that follows belongs to
// profiles. Floats are relative slider positions 0..1; the two switches are 32-bit
// integers (any non-zero value is true).
//
// The stored order of the floats differs from the enumeration order (the colour filters
// sit before the distortion values, some effects are swapped): address a value by its
// enumerator through the accessors, never by position.

#include <QString>

#include <cstdint>

class QSettings;

struct SRawModuleData {
    enum EValueFloat {
        eWHITEBALANCE_TEMPERATURE = 0,
        eWHITEBALANCE_RED,
        eWHITEBALANCE_GREEN,
        eWHITEBALANCE_BLUE,
        eDENOISE_QUALITY, // 4
        eDENOISE_NOISE,
        eDENOISE_COLOR,
        eDENOISE_COLORCLOUDS,
        eDENOISE_BANDING,
        eDENOISE_SMOOTH,
        eDENOISE_HOTPIXEL,
        eDENOISE_SHARPEN,
        eCOLORBALANCE_CR, // 12
        eCOLORBALANCE_MG,
        eCOLORBALANCE_YB,
        eCOLORBALANCE_WHITE,
        eCOLORBALANCE_WHITE_CR,
        eCOLORBALANCE_WHITE_MG,
        eCOLORBALANCE_WHITE_YB,
        eCOLORBALANCE_BLACK,
        eCOLORBALANCE_BLACK_CR,
        eCOLORBALANCE_BLACK_MG,
        eCOLORBALANCE_BLACK_YB,
        eEXPOSE_EV, // 23
        eEXPOSE_EV_FINE,
        eEXPOSE_BRILLIANCE,
        eEXPOSE_GAMMA,
        eEXPOSE_DYN_BRIGHTNESS,
        eEXPOSE_CONTRAST,
        eEXPOSE_SHADOWS,
        eEXPOSE_LIGHTS,
        eEXPOSE_SOFTCONTRAST,
        eEXPOSE_BALANCE_SHADOWS,
        eEXPOSE_BALANCE_LIGHTS,
        eEXPOSE_BLACKPOINT,
        eEXPOSE_WHITEPOINT,
        eDETAIL_CLARITY, // 36
        eDETAIL_CLARITY_SHADOWS,
        eDETAIL_CLARITY_MIDTONES,
        eDETAIL_CLARITY_LIGHTS,
        eDETAIL_MICRODETAIL,
        eDETAIL_MICRODETAIL_SHADOWS,
        eDETAIL_MICRODETAIL_MIDTONES,
        eDETAIL_MICRODETAIL_LIGHTS,
        eDETAIL_SOFTDETAIL,
        eCOLOR_CA_GREEN, // 45
        eCOLOR_CA_BLUE,
        eCOLOR_CA_RED,
        eCOLOR_ABERRATION,
        eCOLOR_DYNAMIC,
        eCOLOR_INTENSITY,
        eCOLOR_SHADOWS,
        eCOLOR_LIGHTS,
        eCOLOR_PASTELL,
        eCOLOR_BLEACHBYPASS,
        eCOLOR_GAMMA_RED,
        eCOLOR_GAMMA_GREEN,
        eCOLOR_GAMMA_BLUE,
        eCOLOR_HUE,
        ePALETTE_RED, // 59
        ePALETTE_ORANGE,
        ePALETTE_YELLOW,
        ePALETTE_GREEN,
        ePALETTE_CYAN,
        ePALETTE_BLUE,
        ePALETTE_PURPLE,
        ePALETTE_MAGENTA,
        eDISTORTION_VIGNETTE, // 67
        eDISTORTION_LENS,
        eDISTORTION_ROTATE,
        eDISTORTION_VERTICAL,
        eDISTORTION_HORIZONTAL,
        eDISTORTION_ZOOM,
        eDISTORTION_TRAPEZH,
        eDISTORTION_TRAPEZV,
        eDISTORTION_STRETCHV,
        eDISTORTION_STRETCHH,
        eDISTORTION_ASPECT,
        eDISTORTION_SCROLLH,
        eDISTORTION_SCROLLV,
        eFX_FOG, // 80
        eFX_HIGHLIGHTS,
        eFX_VEILINGGLARE,
        eFX_POLFILTER,
        eFX_GAUSS_BLUR, // 84
        eFX_AURA,
        eFX_SEPIA, // 86
        eFX_GRAIN,
        eFX_FRACTALGRAIN,
        eFX_ND_TOP, // 89
        eFX_ND_BOTTOM,
        eFX_ND_LEFT,
        eFX_ND_RIGHT,
        eCOLORFILTER_RED, // 93
        eCOLORFILTER_ORANGE,
        eCOLORFILTER_YELLOW,
        eCOLORFILTER_YELLOGREEN,
        eCOLORFILTER_GREEN,
        eCOLORFILTER_CYAN,
        eCOLORFILTER_BLUE,
        eCOLORFILTER_PURPLE,
        eVALUEFLOAT_COUNT // 101
    };
    enum EValueBool { eDISTORTION_AUTOFIT = 0, ePANORAMA_MODE = 1, eVALUEBOOL_COUNT };

    // The value part in its stored order; the development routine takes it as one record.
    struct SValues {
        int32_t iProtectEffect = 0;   // protect-area preset code; 0 or less: none
        int32_t iProtectShow = 0;     // non-zero: only the protect mask is shown
        float fProtectSoften = 0.05f; // protect-area softness
        float fBase[67] = {};         // ids 0 .. 66
        float fColorFilter[8] = {};   // ids 93 .. 100
        float fDistortion[13] = {};   // ids 67 .. 79
        int32_t iAutofit = 0;         // eDISTORTION_AUTOFIT
        float fFxFirst[4] = {};       // ids 80 .. 83
        float fFxGrain[3] = {};       // ids 86 .. 88
        float fFxBlur[2] = {};        // ids 84 .. 85
        float fFxND[4] = {};          // ids 89 .. 92
        int32_t iPanoramaMode = 0;    // ePANORAMA_MODE
    };
    static_assert(sizeof(SValues) == 424, "the value part is 106 four-byte fields");

    SRawModuleData() { Reset(); }

    // Every float and switch 0, no protect area (softness 0.05), header of version 1.0.
    void Reset();
    // The value part only; the header stays.
    void CopyValues(const SRawModuleData &other) { values = other.values; }

    // Address of the stored value; null for an id outside the enumeration.
    float *FloatPtr(int id);
    const float *FloatPtr(int id) const;
    int32_t *BoolPtr(int id);
    const int32_t *BoolPtr(int id) const;

    // The stored value clamped to 0..1 (a NaN read from a file counts as 0); 0 for an
    // unknown id.
    float GetFloat(int id) const;
    // Stores v clamped to 0..1 (a NaN as 0); nothing for an unknown id.
    void SetFloat(int id, float v);
    bool GetBool(int id) const;
    void SetBool(int id, bool b);

    // The enumerator's name (the key of the settings files); "___UNKNOWN___" for an id
    // outside the enumeration.
    static QString GetName(EValueFloat id);
    static QString GetName(EValueBool id);

    // Same 101 floats (read clamped, closer than 1.1920929e-6) and same two switches; the
    // protect fields and the header do not count.
    bool IsEqual(const SRawModuleData &other) const;

    // ---- The settings record (raw_module_profile_files.cpp): group "Header" with the
    // five header keys, group "Param" with the values active for the current image, keyed
    // by their enumerator names. The protect fields are never stored.
    void Store(QSettings &settings) const;
    void WriteToSettings(EValueFloat id, QSettings &settings) const;
    void WriteToSettings(EValueBool id, QSettings &settings) const;
    // Starts from a reset block; an active value missing from the file, and every inactive
    // one, takes the fallback block's value.
    void Load(const QSettings &settings, const SRawModuleData &fallback);
    void ReadFromSettings(EValueFloat id, const QSettings &settings, const SRawModuleData &fallback);
    void ReadFromSettings(EValueBool id, const QSettings &settings, const SRawModuleData &fallback);
    static float ReadValue(const QSettings &settings, const QString &key, float fallback);
    static bool ReadValue(const QSettings &settings, const QString &key, bool fallback);
    // A profile file's header: name and hash present, the expected kind, the hash of its
    // file name and a version of at least 1. Each refusal is logged with its reason.
    bool IsValid(const QString &expectedHash, int expectedType) const;

    SValues values;
    QString strName;
    QString strHash;
    int32_t iType = 0;
    int32_t iVersionMajor = 1;
    int32_t iVersionMinor = 0;
};
