#pragma once
// Per-kernel processor switches: for a few kernels that exist for both the processor and
// the graphics card, a measured switch says whether the processor is the faster side on
// this machine (1: run on the processor, 0: the graphics card may run it). They are kept
// in "kernel.ini" in the user folder under "forceCPU_" + the full kernel name; the kernel
// choice of the pipeline measures and writes them, the processor-only rule reads them.

#include <QString>

// Number of kernels that have a switch.
inline constexpr int MP_KERNEL_SWITCH_COUNT = 14;

// Full kernel name of switch `index` (0..MP_KERNEL_SWITCH_COUNT-1) in the order of the
// file, or nullptr outside that range.
const char *MP_GetKernelSwitchName(int index);

// Switch of the kernel with exactly this full name (0 or 1); 0 for a kernel without a
// switch and for a null name.
unsigned MP_GetKernelSwitch(const char *kernelName);

// Sets the switch of the kernel with exactly this full name; any non-zero value is stored
// as 1. Names without a switch are ignored.
void MP_SetKernelSwitch(const char *kernelName, unsigned value);

// All switches back to 0, their state at program start.
void MP_ResetKernelSwitches();

// "kernel.ini" in the user folder (home directory + "/Quillmere 7/").
QString MP_KernelSwitchFilePath();

// Reads all switches from "kernel.ini" (the start counter is the pipeline's business and
// is left alone). Returns false when the file does not exist; every switch is then 0.
// A key that is missing or does not hold an unsigned integer reads as 0, so a damaged
// file never forces anything. Call on the GUI thread while no operator runs.
bool MP_LoadKernelSwitches();
