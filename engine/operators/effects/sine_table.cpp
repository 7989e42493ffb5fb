#include "operators/effects/sine_table.h"

#include <algorithm>
#include <cmath>

MP_CalcLocal<float[MP_CURVE_LUT_SIZE]> MP_CurveLUTStore;

void MP_FillSineTableTask(TaskFuncParams task)
{
    const int first = std::max(0, task.firstRow);
    const int end = std::min(MP_CURVE_LUT_SIZE, task.endRow);
    float *table = MP_CalcCurveLUT();
    // Single precision, multiplied in this order: the table must match the kernels' table.
    for (int i = first; i < end; ++i)
        table[i] = std::sin(((float(i) * (1.0f / 65535.0f)) * 2.0f) * 3.1415927f);
}
