#pragma once
// 65536-entry tone tables that replace a power function per pixel, and the colour map: an
// optional pre-pass that turns an RGB16 image into per-pixel channel weights (normalised
// channel ratios, optionally smoothed and guided by a detail mask).
//
// Each calculation has its own tables (core/calc_tables.h): a builder fills its table in
// slices on the thread pool and returns when it is complete; the calculation's readers run
// afterwards, and take the table's pointer once (MP_CalcCurveTables()), not per pixel.

#include "core/calc_tables.h"
#include "core/tone_curve.h" // MP_CURVE_TABLE_SIZE

#include <cstdint>

struct MP_CurveTableSet {
    // The curve of the running operator, entry i for the 16-bit value i; an operator fills
    // it before its pixel pass, and it is valid only during that operator's run.
    float curve[MP_CURVE_TABLE_SIZE];
    // 1 - (i / 65535)^power x strength: the tone-mapping edge protection.
    float damp[MP_CURVE_TABLE_SIZE];
    // (i / 65535)^(x x 0.999 + 1 + 0.001): the tone-mapping light compression.
    float power[MP_CURVE_TABLE_SIZE];
    // Entry i is the gain curve's value at (i - 32768) / 32768, scaled to -32767..32767.
    int16_t signedGain[MP_CURVE_TABLE_SIZE];
    // The inputs of the last builds of damp and power (NaN after an aborted build, which
    // forces the next call to build), and whether there was one.
    float dampPower, dampStrength, powerX;
    bool dampKnown, powerKnown;
};

// The calling calculation's set.
MP_CurveTableSet &MP_CalcCurveTables();

// The tables under their single names, each use a look-up of the calculation's set (for
// the steps outside pixel loops).
inline float *MP_CalcCurveTable()
{
    return MP_CalcCurveTables().curve;
}
inline float *MP_CalcDampTable()
{
    return MP_CalcCurveTables().damp;
}
inline float *MP_CalcPowerTable()
{
    return MP_CalcCurveTables().power;
}
inline int16_t *MP_CalcSignedGainTable()
{
    return MP_CalcCurveTables().signedGain;
}
inline constexpr MP_CalcTableName<float, &MP_CalcCurveTable> MP_CurveTable{};
inline constexpr MP_CalcTableName<float, &MP_CalcDampTable> MP_DampLUT{};
inline constexpr MP_CalcTableName<float, &MP_CalcPowerTable> MP_PowerLUT{};
inline constexpr MP_CalcTableName<int16_t, &MP_CalcSignedGainTable> MP_SignedGainLUT{};

// Table task (MP_MT_AddTask): fills the curve table's entries [firstRow, endRow) of the
// task with the clamped six-point curve of row 5 of the task's record. Reads nothing
// else, so any operator may queue it with its own job block.
struct TaskFuncParams;
void MP_SplineRow5Task(TaskFuncParams task);

// Rebuilds the damp table when (power, strength) differ from the previous call and strength
// is at least 0.001; the pair is remembered in every case.
void MP_CalcDampLUT(float power, float strength);

// Rebuilds the power table when x differs from the previous call.
void MP_CalcPowerLUT(float x);

// Always rebuilds the signed gain table with the gain s = 2x: a compressing curve scaled by s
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
