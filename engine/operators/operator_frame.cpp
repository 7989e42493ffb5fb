#include "operators/operator_frame.h"

#include "core/geometry_sets.h"
#include "core/progress.h"

#include <algorithm>
#include <cstring>

alignas(64) float MP_ToneTables[5][MP_TONE_TABLE_SIZE];

void MP_CalcFinalMixRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_FrameJob *>(task.job);
    MP_FinalMixRows(task.firstRow, task.endRow, job->width, job->source, job->processed, job->destination,
                    job->layerMode, job->opacity, task.params);
}

int MP_ToneTableSlices()
{
    return std::min(16, MP_UI_GetThreadCount());
}

MP_OperatorFrame::MP_OperatorFrame(int width, int height, const uint16_t *source, uint16_t *destination,
                                   MP_Params *params, int layerRow, int geometryRow)
    : m_params(params)
{
    m_job.width = width;
    m_job.height = height;
    m_job.source = source;
    m_job.destination = destination;
    int mode = 0;
    float opacity = 1.0f;
    if (layerRow >= 0)
        MP_GetLayerSettings(params, layerRow, &mode, &opacity);
    m_job.layerMode = mode;
    m_job.opacity = opacity;
    if (geometryRow >= 0)
        MP_PrepareGeometrySets(width, height, geometryRow, params);
    m_mixNeeded = MP_FinalMixNeeded(mode, opacity, params);
}

void MP_OperatorFrame::finish(const uint16_t *processed)
{
    if (m_job.width <= 0 || m_job.height <= 0)
        return;
    if (!m_mixNeeded) {
        if (processed != m_job.destination)
            std::memcpy(m_job.destination, processed,
                        size_t(m_job.width) * size_t(m_job.height) * 3 * sizeof(uint16_t));
        return;
    }
    MP_FrameJob job = m_job;
    job.processed = processed;
    TaskFuncParams task{};
    task.params = m_params;
    task.job = &job;
    MP_MT_RunMultiPassSplit(MP_CalcFinalMixRows, &task, job.height, MP_UI_GetThreadCount(), 0);
}

void MP_OperatorFrame::reportDone() const
{
    MP_ReportOperatorDone();
}
