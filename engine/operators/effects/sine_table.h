#pragma once
// The engine's 65536-entry float work table and the band task that fills it with one
// period of the sine, so that operators look up sin and cos by a 16-bit angle (entry k is
// sin(k / 65535 * 2 pi); entry k + 16384 serves as the cosine).
//
// Operators refill the table before their own passes. Each calculation has its own
// (core/calc_tables.h): a pass takes it once (MP_CalcCurveLUT()), never per pixel.

#include "core/calc_tables.h"
#include "core/task_queue.h"

constexpr int MP_CURVE_LUT_SIZE = 65536;

extern MP_CalcLocal<float[MP_CURVE_LUT_SIZE]> MP_CurveLUTStore;
inline float *MP_CalcCurveLUT()
{
    return MP_CurveLUTStore.get();
}
inline constexpr MP_CalcTableName<float, &MP_CalcCurveLUT> MP_CurveLUT{};

// Band task over table entries firstRow .. endRow - 1 (MP_MT_RunTableSlices hands them out).
void MP_FillSineTableTask(TaskFuncParams task);
