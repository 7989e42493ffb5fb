/*
 * Decides which RAW import settings the model reads: those registered from outside, or a built-in
 * set of factory values while none are registered. Readers go through RawImportSettings, and
 * de-ghosting values are handed over to whichever set is in force at that moment.
 */
#include "model/raw_import_settings.h"

namespace
{

// Not owned: the registered object must be unregistered with null before it is destroyed.
IRawImportSettings *g_RawImportSettings = nullptr;

// The window's settings while there is no window: factory values, and the de-ghosting
// settings the HDR operator dock hands over.
CRawImportDefaults &StandInSettings()
{
    // Created on first use and kept until the program ends, so values handed over persist.
    static CRawImportDefaults standIn;
    return standIn;
}

} // namespace

SRawDeGhostValues IRawImportSettings::GetDeGhostValues() const
{
    // The method, panorama switch and gradient shapes are not set here and keep the record's
    // initial values 2, false and 0.
    SRawDeGhostValues values;
    values.enabled = IsChecked(ERawCheck::DeGhostGroup);
    values.local = IsChecked(ERawCheck::DeGhostLocal);
    values.intensity = GetDeGhostIntensity();
    values.sharpness = GetDeGhostSharpness();
    values.gradient = GetDeGhostGradient();
    values.gradientMinimum = GetDeGhostGradientMinimum();
    return values;
}

SRawDeGhostValues CRawImportDefaults::GetDeGhostValues() const
{
    // The qualified call runs the base version; an unqualified one would call this method again
    // without end.
    SRawDeGhostValues values = IRawImportSettings::GetDeGhostValues();
    values.localMethod = m_iDeGhostLocalMethod;
    values.panorama = m_bDeGhostPanorama;
    values.gradientFlags = m_iDeGhostGradientFlags;
    return values;
}

void CRawImportDefaults::SetDeGhostValues(const SRawDeGhostValues &values)
{
    SetChecked(ERawCheck::DeGhostGroup, values.enabled);
    SetChecked(ERawCheck::DeGhostLocal, values.local);
    m_iDeGhostLocalMethod = values.localMethod;
    m_fDeGhostIntensity = values.intensity;
    m_fDeGhostSharpness = values.sharpness;
    m_bDeGhostPanorama = values.panorama;
    m_fDeGhostGradient = values.gradient;
    m_fDeGhostGradientMinimum = values.gradientMinimum;
    m_iDeGhostGradientFlags = values.gradientFlags;
}

CRawImportDefaults::CRawImportDefaults()
{
    // Boxes not named here stay off. Local de-ghosting is on although its group is off, as in a
    // fresh SRawDeGhostValues.
    SetChecked(ERawCheck::RAWjpgprvlum, true);
    SetChecked(ERawCheck::RAWNormalize, true);
    SetChecked(ERawCheck::RAWOptimize, true);
    SetChecked(ERawCheck::DenoiseDark, true);
    SetChecked(ERawCheck::OptimizeExposure, true);
    SetChecked(ERawCheck::DeGhostLocal, true);
}

void RegisterRawImportSettings(IRawImportSettings *settings)
{
    // Both pointers must change together, or loading and the model would follow different
    // settings.
    g_RawImportSettings = settings;
    g_RawLoadSettings = settings;
}

IRawImportSettings *RegisteredRawImportSettings()
{
    return g_RawImportSettings;
}

const IRawImportSettings &RawImportSettings()
{
    if (g_RawImportSettings)
        return *g_RawImportSettings;
    return StandInSettings();
}

void HandDeGhostValuesToRawImport(const SRawDeGhostValues &values)
{
    if (g_RawImportSettings)
        g_RawImportSettings->SetDeGhostValues(values);
    else
        StandInSettings().SetDeGhostValues(values);
}
