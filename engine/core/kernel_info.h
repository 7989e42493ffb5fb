#pragma once
// What the engine knows about each operator from its kernel name ("MP_calcPixel" + the
// operator's name): whether it changes the image at its current settings, how it must be
// run, how far it reads, and where its curve and geometry controls sit. The kernel runner
// asks these before every operator run.
//
// A name is compared with the known kernels over its own length only: complete names
// match exactly their own kernel, a name that is a leading part of a kernel name matches
// that kernel too (the empty name matches all of them), and a name longer than every
// kernel it starts with matches none. A name that matches nothing gets each query's
// default answer. A null name is treated like an unknown name.

#include "core/params.h"

// 0 when the operator would leave the image unchanged with these parameters (the runner
// then skips it), else 1. The empty name answers 0 as soon as any operator's neutral
// settings are met. A null params answers 1.
int MP_IsKernelActive(const char *kernelName, const MP_Params *params);

// 1 when the operator must see the whole image at once (never split into bands).
int MP_IsWholeImageKernel(const char *kernelName);

// 1 when the operator must run on the processor, 0 when the graphics card may run it.
// For ten kernels the measured processor switch decides (kernel_switches.h), for
// ImageBloom the engine option bits (1 while they are above 0).
int MP_IsCPUOnlyKernel(const char *kernelName);

// Family tests: 1 for a member, else 0.
int MP_IsMaskRemoveKernel(const char *kernelName);
int MP_IsMaskKernel(const char *kernelName);
int MP_IsToneMappingKernel(const char *kernelName);
// Operators that blend with the pipeline's input image, which must then be kept.
int MP_NeedsInputCopy(const char *kernelName);

// Reach in pixels of the calculated image, before the engine's kernel-size multiplier.
// Depends on p[0][0] and previewscalingfactor for most neighbourhood operators; 0 for
// point operators, 500 for unknown names. With a null params the slider-dependent
// kernels answer the full 500.
int MP_GetKernelRadius(const char *kernelName, const MP_Params *params);

// Factor of the loop-step multipliers: 0.9 for ten tone-mapping kernels, else 1.0.
float MP_GetKernelSampleFactor(const char *kernelName);
// Same as MP_GetKernelSampleFactor, under the name the kernel runner uses.
float MP_GetKernelLoopstepFactor(const char *kernelName);

// Parameter row (1..10) holding the operator's 32 geometry sets, or -1.
int MP_GetGeometryParamIndex(const char *kernelName);
// Parameter row (0..7) holding the operator's six-point curve, or -1.
int MP_GetSplineParamIndex(const char *kernelName);
// The record's fields that the OpenCL kernels read instead of preparing them: the number
// of geometry sets in force (geometry_needed, from the geometry row) and the tone-curve
// coefficients of the curve row. The processor operators prepare their own.
void MP_PrepareKernelRecord(const char *kernelName, MP_Params *params);
// Importance class 1 (most used) to 3 by which operator lists are filtered.
int MP_GetKernelCategory(const char *kernelName);
// 0 for operators that move pixels or read along lines, 1 for all others.
int MP_IsNonGeometryKernel(const char *kernelName);
