#pragma once
// Process-wide 65536-entry tone tables that replace a power function per pixel, and the
// colour map: an optional pre-pass that turns an RGB16 image into per-pixel channel
// weights (normalised channel ratios, optionally smoothed and guided by a detail mask).
//
// The tables are not locked: a builder fills its table in slices on the thread pool and
// returns when it is complete; readers run afterwards.

#include "core/tone_curve.h" // MP_CURVE_TABLE_SIZE

#include <cstdint>

// The curve of the running operator, entry i for the 16-bit value i; an operator fills it
// before its pixel pass, and it is valid only during that operator's run.
extern float MP_CurveTable[MP_CURVE_TABLE_SIZE];

// Table task (MP_MT_AddTask): fills MP_CurveTable entries [firstRow, endRow) of the task
// with the clamped six-point curve of row 5 of the task's record. Reads nothing else, so
// any operator may queue it with its own job block.
struct TaskFuncParams;
void MP_SplineRow5Task(TaskFuncParams task);

// 1 - (i / 65535)^power x strength: the tone-mapping edge protection.
extern float MP_DampLUT[MP_CURVE_TABLE_SIZE];
// (i / 65535)^(x x 0.999 + 1 + 0.001): the tone-mapping light compression.
extern float MP_PowerLUT[MP_CURVE_TABLE_SIZE];
// Entry i is the gain curve's value at (i - 32768) / 32768, scaled to -32767..32767.
extern int16_t MP_SignedGainLUT[MP_CURVE_TABLE_SIZE];

// Rebuilds MP_DampLUT when (power, strength) differ from the previous call and strength
// is at least 0.001; the pair is remembered in every case.
void MP_CalcDampLUT(float power, float strength);

// Rebuilds MP_PowerLUT when x differs from the previous call.
void MP_CalcPowerLUT(float x);

// Always rebuilds MP_SignedGainLUT with the gain s = 2x: a compressing curve scaled by s
// below 1, the identity at 1 and a linear gain saturating at +-32767 above.
void MP_CalcSignedGainLUT(float x);

// Fills `destination` (RGB16, distinct from source) with per-pixel channel weights taken
// from `source` according to the engine option bits:
//   0x20/0x40/0x80            filter passes 2/3/4 (1 otherwise)
//   0x100/0x200/0x400/0x800   ratio power 1..4: weights c^k / sum(c^k) x 32767
//   0x1000..0x8000            filter radius factor 0.025..0.1 of the smaller side x strength
//   0x10000..0x80000          detail-mask radius factor 0.025..0.1 (smooth only flat areas)
// Without a ratio bit the destination is used as the caller filled it. The work buffers
// are kept between calls and grow with the image; calls on different threads take turns.
void MP_TMcalcColmap(float strength, const uint16_t *source, uint16_t *destination, int width, int height,
                     int sourceBytesPerPixel, int destinationBytesPerPixel);

// Releases the colour map's work buffers (project reset); the next call recreates them.
void MP_free_TMcalcColmap();
