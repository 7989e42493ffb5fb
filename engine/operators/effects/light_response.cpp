/*
 * Fills the requested slice of the shared curve table with a scaled power curve, clamping the
 * range to the table's bounds.
 */
#include "operators/effects/light_response.h"

#include "core/tone_curve.h"
#include "operators/effects/sine_table.h"

#include <algorithm>
#include <cmath>

void MP_LightResponseTableTask(TaskFuncParams task)
{
    const float e = static_cast<const MP_LightResponseJob *>(task.job)->exponent;
    // Entries can exceed 1: exponent 2 gives scale 2, so the curve ends near 2.
    const float scale = e * 0.5f + 1.0f;
    const int first = std::max(0, task.firstRow);
    const int end = std::min(MP_CURVE_LUT_SIZE, task.endRow);
    float *table = MP_CalcCurveLUT();
    for (int i = first; i < end; ++i)
        table[i] = std::pow(float(i) * MP_CURVE_K, e) * scale;
}
