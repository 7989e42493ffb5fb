#pragma once
// Band workers shared by operators of several families, and the pixel count of one
// OpenCL kernel launch. The workers take the rows firstRow..endRow-1 of their task and
// read everything else from their job block and the task's parameter record.

#include "core/task_queue.h"

#include <cstdint>

// Shows an operator's mask over its result, in place: each pixel moves toward the mask
// grey curve[L] x M by the display strength, limited by the geometry opacity.
struct MP_ShowMaskJob : MP_JobBlock {
    uint16_t *destination = nullptr;     // RGB16, processed in place
    const uint16_t *luminance = nullptr; // one 16-bit value per pixel
    const uint16_t *mask = nullptr;      // one 16-bit value per pixel
    const float *curve = nullptr;        // 65536-entry mask curve, values 0..1
    int32_t strength = 0;                // 14-bit, 0..16384
    int32_t geometryRow = -1;
};
void MP_ShowMaskBand(TaskFuncParams task);
// Runs MP_ShowMaskBand over all rows in one pass when the display strength exceeds 2
// (below that the mask would not show); the operators call it last.
void MP_MT_ShowMask(MP_ShowMaskJob *job, MP_Params *params);

// The combined pre-pass applied when exposures are loaded: local normalisation, shadow
// desaturation, channel offsets and two colour matrices (rows p[3] and p[4] of the
// task's record, 3 x 3 in row order), from the source into a separate destination.
struct MP_CombinedPrePassJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr; // must not be the source: the window reads neighbours
    int32_t radius = 1;              // half-size of the local window
    float strength = 0.0f;           // s; below 0 skips the local normalisation
    float shadowWeight = 0.0f;       // q
    float offsets[3] = {};           // o0, o1, o2
    float *powerTable = nullptr;     // 65536 entries, filled by MP_CombinedPrePassPowerTable
};
void MP_CombinedPrePassBand(TaskFuncParams task);
// Table task: powerTable[i] = (i x k)^(strength + 0.001) for the task's entry range.
void MP_CombinedPrePassPowerTable(TaskFuncParams task);

// Pixels covered by one launch of the named kernel on the graphics card: a count from the
// kernel's reach (or its pack override), limited to 2..256, times the engine's pixels
// per kernel pack.
int32_t MP_GetKernelPackSize(const char *kernelName, const MP_Params *record);

// The count of MP_GetKernelPackSize before the factor: from the reach r (already scaled
// by the kernel-size multiplier), the kernel exponent and the pack override (0 = none).
int32_t MP_KernelPackCount(int radius, float kernelExponent, int packOverride);
