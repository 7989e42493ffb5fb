#pragma once
// The per-kernel name tables behind the kernel queries (kernel_info.h, kernel_shape.h).
// Entries leave out the common prefix "MP_calcPixel": "Sharpen" stands for the kernel
// MP_calcPixelSharpen. The tables are data about every kernel the dispatcher knows,
// including operators that are not built yet.
//
// Matching rule: a given name matches an entry when it equals "MP_calcPixel" + entry or
// is a leading part of it. Complete names are never leading parts of one another, so a
// complete name matches exactly its own entry; a shorter text (down to the empty name)
// matches every entry it begins, and then the first table row in lookup order decides.

#include "core/params.h"

#include <span>

using MP_KernelNameList = std::span<const char *const>;

// True when `name` matches "MP_calcPixel" + `entry` over the length of `name`.
bool MP_KernelNameMatches(const char *name, const char *entry);

// The first entry of `entries` that `name` matches, or nullptr.
const char *MP_KernelNameFind(const char *name, MP_KernelNameList entries);

namespace kernel_tables
{

inline constexpr char kPrefix[] = "MP_calcPixel";

// Processor-only rule, the four classes; together they hold every kernel of the
// dispatcher (328 names), each exactly once.
extern const MP_KernelNameList cpuOnly;       // always the processor
extern const MP_KernelNameList switchDecided; // the kernel's processor switch decides
extern const MP_KernelNameList optionDecided; // the engine option bits decide
extern const MP_KernelNameList gpuAllowed;    // the graphics card may run them

extern const MP_KernelNameList wholeImage;
extern const MP_KernelNameList maskRemove;
extern const MP_KernelNameList mask;
extern const MP_KernelNameList toneMapping;
extern const MP_KernelNameList needsInputCopy;
extern const MP_KernelNameList reducedSampleFactor; // factor 0.9 instead of 1.0
extern const MP_KernelNameList moving;              // answer 0 to MP_IsNonGeometryKernel

// p is the parameter matrix of MP_Params; true when the operator would leave the image
// unchanged.
using MP_InactiveTest = bool (*)(const float (*p)[MP_MAX_PARAMETERSETS]);

struct MP_ActivityRule {
    MP_KernelNameList names;
    MP_InactiveTest inactive;
};
extern const std::span<const MP_ActivityRule> activityRules;

// How MP_GetKernelRadius derives the reach from p[0][0] and previewscalingfactor (psf).
enum class MP_ReachRule {
    SliderTimesPsf, // trunc(p[0][0] * scale * psf)
    DeNoiseColor,   // trunc(p[0][0] * 50 / 3 * psf)
    SliderPixels,   // trunc(p[0][0]): the slider already holds pixels
    PsfOnly,        // trunc(psf * scale)
    Fixed,          // scale
};

struct MP_ReachRow {
    MP_ReachRule rule;
    float scale;
    MP_KernelNameList names;
};
// In lookup order; names in no row reach MP_MAX_KERNEL_HEIGHT pixels.
extern const std::span<const MP_ReachRow> reachRows;

// A value (parameter row or importance class) shared by a list of kernels.
struct MP_ValueRow {
    int value;
    MP_KernelNameList names;
};
// In lookup order; names in no row get -1 (rows) or class 3.
extern const std::span<const MP_ValueRow> geometryRows;
extern const std::span<const MP_ValueRow> splineRows;
extern const std::span<const MP_ValueRow> importanceClasses;

// The three search-window families of the HD denoise and sharpen kernels.
extern const MP_KernelNameList packHD;
extern const MP_KernelNameList packUHD;
extern const MP_KernelNameList packU2HD;

} // namespace kernel_tables
