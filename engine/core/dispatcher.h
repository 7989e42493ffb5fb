#pragma once
// The CPU operator dispatcher: runs one operator chosen by its kernel name. The kernel
// name (MP_calcPixel...) is an operator's identity in catalogues, presets, project files
// and the kernel runner; the dispatcher's table is the one place that maps every name
// with a processor implementation to its entry.

#include <cstdint>
#include <span>

struct MP_Params;

// Common form of an operator entry: source and destination are interleaved RGB16 images
// (they may be the same buffer); the byte counts are 6 for RGB16 and passed through.
// Returns 0, or -1 when the operator's own scratch memory cannot be had.
using MP_KernelEntry = int32_t (*)(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

struct MP_KernelRow {
    const char *name;
    MP_KernelEntry entry;
};

// The dispatch table, in table order.
std::span<const MP_KernelRow> MP_KernelTable();

// Stores the progress window (id, offset, scale) for the operator, returns -2 when source
// or destination is null (no entry runs), otherwise runs the entry whose kernel name is
// exactly `name` and returns its result; a name outside the table (or null) runs nothing
// and returns 0.
int32_t MP_CalcPixelByName(const char *name, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                           int32_t progressId, float progressOffset, float progressScale);

// The lookup and run of MP_CalcPixelByName on a given table (no progress store, no buffer
// test): the entry of the row named exactly `name`, or 0 when there is none.
int32_t MP_DispatchKernel(std::span<const MP_KernelRow> table, const char *name, int32_t width, int32_t height,
                          uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                          int32_t destinationBytesPerPixel, MP_Params *params);
