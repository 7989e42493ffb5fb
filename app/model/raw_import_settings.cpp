#include "model/raw_import_settings.h"

namespace
{

IRawImportSettings *g_RawImportSettings = nullptr;

} // namespace

CRawImportDefaults::CRawImportDefaults()
{
    SetChecked(ERawCheck::RAWjpgprvlum, true);
    SetChecked(ERawCheck::RAWNormalize, true);
    SetChecked(ERawCheck::RAWOptimize, true);
    SetChecked(ERawCheck::DenoiseDark, true);
    SetChecked(ERawCheck::OptimizeExposure, true);
    SetChecked(ERawCheck::DeGhostLocal, true);
}

void RegisterRawImportSettings(IRawImportSettings *settings)
{
    g_RawImportSettings = settings;
    g_RawLoadSettings = settings;
}

const IRawImportSettings &RawImportSettings()
{
    static const CRawImportDefaults factory;
    if (g_RawImportSettings)
        return *g_RawImportSettings;
    return factory;
}
