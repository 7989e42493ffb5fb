/*
 * Fills the correction table from one strength: the caller packs base into a job, and the slices
 * compute each entry from its index alone, so their order doesn't matter.
 */
#include "hdr/deghost_table.h"

#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cmath>

int16_t MP_DeGhostTable[65536];

namespace
{

struct TableJob : MP_JobBlock {
    float base = 0.0f;
};

void fillSlice(TaskFuncParams task)
{
    const float base = static_cast<const TableJob *>(task.job)->base;
    for (int i = task.firstRow; i < task.endRow; ++i) {
        const float b = float(i - 32768) / 32768.0f;
        float v;
        if (base < 1.0f) {
            const float sign = b > 0.0f ? 1.0f : (b < 0.0f ? -1.0f : 0.0f);
            v = powf(std::fabs(b), base / 2.0f + 0.5f) * sign * base * 32767.0f;
        } else {
            // Strength 1 gives base 2: entry 40960 has b = 0.25 and becomes trunc(16383.5) =
            // 16383.
            v = std::clamp(b * base, -1.0f, 1.0f) * 32767.0f;
        }
        // A negative strength would leave the formula's range (0^negative at b = 0).
        MP_DeGhostTable[i] = v == v ? int16_t(int(std::clamp(v, -32767.0f, 32767.0f))) : 0;
    }
}

} // namespace

void MP_CalcDeGhostTable(float strength)
{
    // The slices read this local through a pointer, so they must finish before the function
    // returns.
    TableJob job;
    job.base = 2.0f * strength;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(fillSlice, &task, MP_UI_GetThreadCount());
}
