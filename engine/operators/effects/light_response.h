#pragma once
// The light response curve of the relighting operators: how strongly a surface lit at
// cosine c between its normal and the light reflects, |c|^e x (1 + e / 2), with the
// sharpness exponent e. Held in the engine's shared work table MP_CurveLUT, entry i for
// c = i / 65535.

#include "core/task_queue.h"

// The job record of MP_LightResponseTableTask.
struct MP_LightResponseJob : MP_JobBlock {
    float exponent = 1.0f;
};

// Table task over entries firstRow .. endRow - 1 (MP_MT_RunTableSlices hands them out):
// MP_CurveLUT[i] = (i / 65535)^e x (e x 0.5 + 1), e the exponent of the MP_LightResponseJob
// in task.job.
void MP_LightResponseTableTask(TaskFuncParams task);
