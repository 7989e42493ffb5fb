/*
 * Passes the options model's requests straight on: calculation settings, luminance weights and the
 * drive query go to the engine's MP_UI_ functions, the interface language to the CProgramState
 * singleton. Apart from the path conversion in the drive query, arguments go through unchanged and
 * unchecked. The class keeps no state, so limiting values to their ranges is the caller's part.
 */
#include "options/options_environment.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "foundation/program_state.h"

#include <QFile>

int COptionsEnvironment::GetCalcForceMode()
{
    return MP_UI_GetCalcForceMode();
}

void COptionsEnvironment::SetCalcForceMode(int mode)
{
    MP_UI_SetCalcForceMode(mode);
}

void COptionsEnvironment::SetGamma(float gamma)
{
    MP_UI_SetGamma(gamma);
}

void COptionsEnvironment::SetCompressionLevel(int level)
{
    MP_UI_SetCompressionLevel(level);
}

void COptionsEnvironment::SetUndoSave(int save)
{
    MP_UI_SetUndoSave(save);
}

void COptionsEnvironment::SetPreviewSize(float megapixels)
{
    MP_UI_SetPreviewSize(megapixels);
}

void COptionsEnvironment::SetPreviewSizeMode(int mode)
{
    MP_UI_SetPreviewSizeMode(mode);
}

void COptionsEnvironment::SetUnitKernelMultiplier(float multiplier)
{
    MP_UI_SetUnitKernelMultiplier(multiplier);
}

void COptionsEnvironment::SetKernelExponent(float exponent)
{
    MP_UI_SetKernelExponent(exponent);
}

void COptionsEnvironment::SetSampleRate(float rate)
{
    MP_UI_SetSampleRate(rate);
}

void COptionsEnvironment::SetTM3d(int strength)
{
    MP_UI_SetTM3d(strength);
}

void COptionsEnvironment::SetLuminanceWeights(float red, float green, float blue)
{
    MP_UI_SetLuminanceWeights(red, green, blue);
}

void COptionsEnvironment::GetLuminanceWeights(float *red, float *green, float *blue)
{
    MP_UI_GetLuminanceWeights(red, green, blue);
}

void COptionsEnvironment::GetLuminancePreset(int preset, float *red, float *green, float *blue)
{
    MP_UI_GetLuminancePreset(preset, red, green, blue);
}

double COptionsEnvironment::GetDriveSizeGB(const QString &path)
{
    // Starting at -1 keeps "cannot be read" apart from a real size as long as the call writes
    // nothing. The encoded path is a temporary that lives until the call returns.
    double total = -1.0;
    MP_UI_GetDiskSpace(QFile::encodeName(path).constData(), &total, nullptr);
    return total;
}

QString COptionsEnvironment::GetCurrentLocale()
{
    return CProgramState::Instance()->GetLocale();
}

void COptionsEnvironment::SetLocale(const QString &locale)
{
    CProgramState::Instance()->SetLocale(locale);
}
