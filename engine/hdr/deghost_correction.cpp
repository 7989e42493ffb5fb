/*
 * Turns the strength into one factor k and has worker slices fill the table, each entry from its
 * own index alone. The job and the table are single shared objects, so calls must not overlap.
 */
#include "hdr/deghost_correction.h"

#include "core/engine_state.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"

#include <cmath>

int16_t MP_DeGhostCorrectionTable[65536];

namespace {

struct DeGhostTableJob : MP_JobBlock {
    float k = 0.0f;
};

DeGhostTableJob g_deGhostJob;

void deGhostTableTask(TaskFuncParams task)
{
    const float k = static_cast<DeGhostTableJob *>(task.job)->k;
    for (int i = task.firstRow; i < task.endRow; ++i) {
        const float b = float(i - 32768) / 32768.0f;
        float value;
        // Strength 0.25 gives k = 0.5 and exponent 0.75, so b = -1 ends at trunc(-16383.5) =
        // -16383. At k = 1 both formulas agree on b x 32767.
        if (k < 1.0f)
            value = powf(std::fabs(b), 0.5f * k + 0.5f) * MP_Sign(b) * k * 32767.0f;
        else
            value = MP_ClampF(b * k, -1.0f, 1.0f) * 32767.0f;
        MP_DeGhostCorrectionTable[i] = int16_t(value);
    }
}

} // namespace

void MP_CalcDeGhostCorrectionTable(float strength)
{
    g_deGhostJob.k = 2.0f * strength;
    TaskFuncParams task{};
    task.job = &g_deGhostJob;
    MP_MT_RunTableSlices(deGhostTableTask, &task, MP_UI_GetThreadCount());
}
