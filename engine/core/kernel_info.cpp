/*
 * Answers questions about an operator by looking its kernel name up in the lists and rows of
 * kernel_tables. Plain membership queries go through matchesAny, queries that yield a value go
 * through findRow, and each supplies its own default when nothing matches. The activity and reach
 * queries also read the parameter record, and the processor-only query also reads the engine
 * option bits and the kernel switches. MP_PrepareKernelRecord is the one function here that writes
 * to the record.
 */
#include "core/kernel_info.h"

#include "core/engine_state.h"
#include "core/kernel_switches.h"
#include "core/kernel_tables.h"
#include "core/params.h"
#include "core/tone_curve.h"

#include <climits>
#include <cmath>
#include <cstdio>

using namespace kernel_tables;

namespace
{

bool matchesAny(const char *kernelName, MP_KernelNameList entries)
{
    return kernelName != nullptr && MP_KernelNameFind(kernelName, entries) != nullptr;
}

// The first row in lookup order that holds a matching name, or nullptr.
template <typename Row> const Row *findRow(const char *kernelName, std::span<const Row> rows)
{
    if (kernelName == nullptr)
        return nullptr;
    // Row order matters for a leading part of a name: it can match several rows, and the first one
    // decides.
    for (const Row &row : rows)
        if (MP_KernelNameFind(kernelName, row.names) != nullptr)
            return &row;
    return nullptr;
}

// Truncation toward zero that stays defined for NaN and out-of-range values.
int truncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // INT_MAX as a float rounds up to 2147483648, so this test also catches the first float that
    // no longer fits an int; casting it would be undefined.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

int MP_IsKernelActive(const char *kernelName, const MP_Params *params)
{
    // Without a name or a record there is no ground for skipping, so the operator counts as
    // active.
    if (kernelName == nullptr || params == nullptr)
        return 1;
    // Every rule is tried: a complete name matches one rule, the empty name all of them.
    for (const MP_ActivityRule &rule : activityRules)
        if (MP_KernelNameFind(kernelName, rule.names) != nullptr && rule.inactive(params->p))
            return 0;
    return 1;
}

int MP_IsWholeImageKernel(const char *kernelName)
{
    return matchesAny(kernelName, wholeImage) ? 1 : 0;
}

int MP_IsCPUOnlyKernel(const char *kernelName)
{
    if (kernelName == nullptr)
        return 0;
    // The order of the three tests decides for a partial name found in several lists: cpuOnly wins
    // over the option bits, and those win over the switch.
    if (MP_KernelNameFind(kernelName, cpuOnly) != nullptr)
        return 1;
    if (MP_KernelNameFind(kernelName, optionDecided) != nullptr)
        return MP_UI_GetOptionBits() > 0 ? 1 : 0;
    if (const char *entry = MP_KernelNameFind(kernelName, switchDecided)) {
        // The switch belongs to the kernel that matched, which is the given name only when
        // that name is complete.
        char fullName[64];
        // The table entry lacks the prefix, while MP_GetKernelSwitch compares complete names, so
        // the prefix is put back first.
        std::snprintf(fullName, sizeof fullName, "%s%s", kPrefix, entry);
        return static_cast<int>(MP_GetKernelSwitch(fullName));
    }
    return 0;
}

int MP_IsMaskRemoveKernel(const char *kernelName)
{
    return matchesAny(kernelName, maskRemove) ? 1 : 0;
}

int MP_IsMaskKernel(const char *kernelName)
{
    return matchesAny(kernelName, mask) ? 1 : 0;
}

int MP_IsToneMappingKernel(const char *kernelName)
{
    return matchesAny(kernelName, toneMapping) ? 1 : 0;
}

int MP_NeedsInputCopy(const char *kernelName)
{
    return matchesAny(kernelName, needsInputCopy) ? 1 : 0;
}

int MP_GetKernelRadius(const char *kernelName, const MP_Params *params)
{
    const MP_ReachRow *row = findRow(kernelName, reachRows);
    if (row == nullptr)
        return MP_MAX_KERNEL_HEIGHT;
    // Fixed rows are answered before the null test because they need no record.
    if (row->rule == MP_ReachRule::Fixed)
        return static_cast<int>(row->scale);
    if (params == nullptr)
        return MP_MAX_KERNEL_HEIGHT;

    // Single precision, multiplied left to right, then truncated.
    const float slider = params->p[0][0];
    const float psf = params->previewscalingfactor;
    switch (row->rule) {
    case MP_ReachRule::SliderTimesPsf:
        return truncToInt(slider * row->scale * psf);
    case MP_ReachRule::DeNoiseColor:
        // With slider 0.5, a row scale of 30 and previewscalingfactor 0.5 this gives 0.5 * 30 / 3
        // * 0.5 = 2.5, truncated to 2.
        return truncToInt(slider * row->scale / 3.0f * psf);
    case MP_ReachRule::SliderPixels:
        return truncToInt(slider);
    case MP_ReachRule::PsfOnly:
        return truncToInt(psf * row->scale);
    // Already answered above; the case only completes the switch.
    case MP_ReachRule::Fixed:
        break;
    }
    return static_cast<int>(row->scale);
}

float MP_GetKernelSampleFactor(const char *kernelName)
{
    return matchesAny(kernelName, reducedSampleFactor) ? 0.9f : 1.0f;
}

float MP_GetKernelLoopstepFactor(const char *kernelName)
{
    return MP_GetKernelSampleFactor(kernelName);
}

int MP_GetGeometryParamIndex(const char *kernelName)
{
    const MP_ValueRow *row = findRow(kernelName, geometryRows);
    return row != nullptr ? row->value : -1;
}

int MP_GetSplineParamIndex(const char *kernelName)
{
    const MP_ValueRow *row = findRow(kernelName, splineRows);
    return row != nullptr ? row->value : -1;
}

void MP_PrepareKernelRecord(const char *kernelName, MP_Params *params)
{
    // Cleared first so that a kernel without a geometry row, or with all sets off, does not keep
    // the count of an earlier call. params must not be null.
    params->geometry_needed = 0;
    const int g = MP_GetGeometryParamIndex(kernelName);
    // Each set takes 8 values and counts as on when its first is non-zero. The result is the last
    // such set plus one, not the number of sets that are on: with sets 0 and 2 on it is 3, so set
    // 1 is included.
    if (g >= 0 && g < MP_MAX_PARAMETER)
        for (int i = 0; i < MP_MAX_GEOMETRYSETS; ++i)
            if (params->p[g][8 * i] != 0.0f)
                params->geometry_needed = i + 1;

    const int s = MP_GetSplineParamIndex(kernelName);
    if (s >= 0 && s < MP_MAX_PARAMETER) {
        const float *row = params->p[s];
        // The row holds its values interleaved, but the call takes the even entries 2 to 10 first
        // and then the odd entries 1 to 11. row[0] is not passed.
        MP_CalcSplineCoefficients(row[2], row[4], row[6], row[8], row[10], row[1], row[3], row[5], row[7], row[9],
                                  row[11], params);
    }
}

int MP_GetKernelCategory(const char *kernelName)
{
    const MP_ValueRow *row = findRow(kernelName, importanceClasses);
    // Unlisted kernels fall into class 3, the least used.
    return row != nullptr ? row->value : 3;
}

int MP_IsNonGeometryKernel(const char *kernelName)
{
    return matchesAny(kernelName, moving) ? 0 : 1;
}
