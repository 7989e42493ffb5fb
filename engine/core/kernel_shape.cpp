#include "core/kernel_shape.h"

#include "core/kernel_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void MP_CalcKernelLx(int reach, MP_Params *params)
{
    if (params == nullptr)
        return;
    std::memset(params->lx, 0, sizeof params->lx);
    params->lx_max = 0;
    if (reach > MP_MAX_KERNEL_HEIGHT) {
        params->lx_max = MP_MAX_KERNEL_HEIGHT + 1;
        return;
    }

    const float exponent = params->kernel_exponent;
    const float rowExponent = 2.0f / exponent;
    const float shapeExponent = exponent * 0.5f;
    const float invReach = 1.0f / static_cast<float>(std::max(reach, 1));
    int widest = 0;
    for (int i = 0; i <= reach; ++i) {
        const float t = static_cast<float>(i) * invReach;
        const float width = powf(1.0f - powf(t, rowExponent), shapeExponent) * static_cast<float>(reach);
        // For any positive exponent the width lies in 0..reach; the clamp only keeps a
        // broken exponent (0 or below, NaN) from producing undefined or runaway values.
        int halfWidth = std::isnan(width) ? 0 : static_cast<int>(std::clamp(width, 0.0f, static_cast<float>(reach)));
        // Odd widths keep the centre column and both sides symmetric.
        if (halfWidth % 2 == 0)
            ++halfWidth;
        params->lx[MP_MAX_KERNEL_HEIGHT + i] = static_cast<int16_t>(halfWidth);
        params->lx[MP_MAX_KERNEL_HEIGHT - i] = static_cast<int16_t>(halfWidth);
        widest = std::max(widest, halfWidth);
    }
    params->lx_max = static_cast<int16_t>(widest);
}

int MP_calcLoopstep(int loopstep, int reach, const MP_Params *params)
{
    const float multiplier = params != nullptr ? params->cpu_loopstep_mulitplier : 1.0f;
    // NaN and values below 1 would divide by zero; the comparison is false for NaN.
    const int divisor = multiplier >= 1.0f ? static_cast<int>(std::min(multiplier, 1.0e9f)) : 1;
    return loopstep + reach / divisor;
}

namespace
{

// Search window 1..10 pixels.
int packFactorHD(int searchSize)
{
    if (searchSize <= 2)
        return 64;
    if (searchSize <= 4)
        return 32;
    if (searchSize <= 6)
        return 16;
    if (searchSize <= 8)
        return 8;
    return 4;
}

// Search window 11..20 pixels: 4 for every slider position; the smaller sizes only
// matter for slider values outside 0..1.
int packFactorUHD(int searchSize)
{
    if (searchSize <= 3)
        return 32;
    if (searchSize <= 6)
        return 16;
    if (searchSize <= 10)
        return 8;
    return 4;
}

// Search window 1..50 pixels.
int packFactorU2HD(int searchSize)
{
    return searchSize < 15 ? 16 : 8;
}

// Truncation toward zero that stays defined for NaN and huge slider values.
int searchTrunc(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f));
}

} // namespace

int MP_GetDeNoiseHDPackFactor(const char *kernelName, const MP_Params *params)
{
    if (kernelName == nullptr || params == nullptr)
        return 0;
    const float quality = params->p[1][0];
    // U2HD first: a name that matches several families gets the U2HD factor.
    if (MP_KernelNameFind(kernelName, kernel_tables::packU2HD) != nullptr)
        return packFactorU2HD(searchTrunc(quality * 49.0f + 1.0f + 0.001f));
    if (MP_KernelNameFind(kernelName, kernel_tables::packHD) != nullptr)
        return packFactorHD(searchTrunc(quality * 9.0f + 0.1f) + 1);
    if (MP_KernelNameFind(kernelName, kernel_tables::packUHD) != nullptr)
        return packFactorUHD(searchTrunc(quality * 9.0f + 0.1f) + 11);
    return 0;
}
