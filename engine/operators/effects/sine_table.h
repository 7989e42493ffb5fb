#pragma once
// The engine's shared 65536-entry float work table and the band task that fills it with
// one period of the sine, so that operators look up sin and cos by a 16-bit angle
// (entry k is sin(k / 65535 * 2 pi); entry k + 16384 serves as the cosine).
//
// Operators refill the table before their own passes; one engine operation runs at a
// time, so the table needs no lock.

#include "core/task_queue.h"

constexpr int MP_CURVE_LUT_SIZE = 65536;

extern float MP_CurveLUT[MP_CURVE_LUT_SIZE];

// Band task over table entries firstRow .. endRow - 1 (MP_MT_RunTableSlices hands them out).
void MP_FillSineTableTask(TaskFuncParams task);
