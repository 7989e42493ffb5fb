/*
 * Gives the model its operator settings through one unowned pointer, with built-in defaults while
 * it is null.
 */
#include "model/hdr_operator_settings.h"

#include <cstring>

namespace
{

IHDROperatorSettings *g_HDROperatorSettings = nullptr;

} // namespace

void CHDROperatorDefaults::GetParameters(float parameters[kParameterRows][kParameterColumns]) const
{
    // The array parameter is really a pointer, so sizeof(parameters) would not give the block's
    // size.
    std::memset(parameters, 0, sizeof(float) * kParameterRows * kParameterColumns);
    for (int row = 0; row < kParameterRows; ++row)
        parameters[row][0] = m_fSliders[row];
}

void RegisterHDROperatorSettings(IHDROperatorSettings *settings)
{
    g_HDROperatorSettings = settings;
}

const IHDROperatorSettings &HDROperatorSettings()
{
    static const CHDROperatorDefaults defaults;
    if (g_HDROperatorSettings)
        return *g_HDROperatorSettings;
    return defaults;
}
