#include "operators/detail/combined_pre_pass.h"

#include "core/band_workers.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"

#include <cstring>

int32_t MP_calcPixelCombinedPrePass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // The worker writes RGB16 whatever pixel size a caller names: the buffer and the copy
    // are sized by what it writes.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3 * sizeof(uint16_t);
    auto *scratch = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    if (!scratch)
        return MP_OUTOFMEMORY;
    MP_CombinedPrePassJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = scratch;
    job.radius = 1;
    job.strength = params->p[0][0];
    job.shadowWeight = params->p[1][0];
    for (int c = 0; c < 3; ++c)
        job.offsets[c] = params->p[2][c];
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunMultiPassSplit(MP_CombinedPrePassBand, &task, height, MP_UI_GetThreadCount(), 0);
    // An abort leaves bands unqueued: their rows of the scratch image are another run's.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    std::memcpy(destination, scratch, bytes);
    return MP_SUCCESS;
}
