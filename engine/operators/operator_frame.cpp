/*
 * Holds the parts of the operator frame that need no template: its setup, the closing mix of a
 * finished scratch image, and helpers for gain tables, band counts and the colour map. The
 * constructor settles once whether a mix is needed and which chunk function does it; finish and
 * the templated runners then rely on that decision.
 */
#include "operators/operator_frame.h"

#include "core/curve_tables.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/tone_curve.h"

#include <algorithm>
#include <cstring>

MP_CalcLocal<MP_ToneTableSet> MP_ToneTableStore;

void MP_CalcFinalMixRows(TaskFuncParams task)
{
    // The cast is unchecked: task.job must point to an MP_FrameJob or a type derived from it.
    const auto *job = static_cast<const MP_FrameJob *>(task.job);
    MP_FinalMixRows(task.firstRow, task.endRow, job->width, job->source, job->processed, job->destination,
                    job->layerMode, job->opacity, task.params);
}

int MP_ToneTableSlices()
{
    return std::min(16, MP_UI_GetThreadCount());
}

int MP_CappedBandCount(int64_t pixelCount, int threads)
{
    // The smallest limit must come first: 100000 pixels on 16 threads give 2 bands, but would give
    // 8 if the last test ran first.
    if (pixelCount < 125000 && threads > 2)
        return 2;
    if (pixelCount < 250000 && threads > 4)
        return 4;
    if (pixelCount < 500000 && threads > 8)
        return 8;
    return threads;
}

void MP_CurveToGainRange(int first, int end, float *table)
{
    // Works in place, so each entry may be converted only once. A curve value of 0.5 at level
    // 16384 becomes a gain of about 2; entry 0 is set apart to avoid dividing by zero.
    for (int i = std::max(first, 0); i < end; ++i)
        table[i] = i == 0 ? 0.0f : table[i] / (float(i) * MP_CURVE_K);
}

void MP_MT_GainTablesFromCurveRows(const float *const *curveRows, float *const *tables, int count)
{
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int j = 0; j < count; ++j) {
            const float *r = curveRows[j];
            MP_cubicSplineToLUT(first, end, tables[j], r[0], r[2], r[4], r[6], r[8], r[10], r[1], r[3], r[5], r[7],
                                r[9], r[11]);
            MP_CurveToGainRange(first, end, tables[j]);
        }
    });
}

bool MP_FrameColourMap::allocate(int width, int height)
{
    // Cleared first, so weightsOf returns null until the next fill, even if the allocation fails.
    // At least one pixel is requested, because calloc may return null for a size of zero, which
    // would look like a failure.
    m_inUse = false;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    m_data.reset(static_cast<uint16_t *>(std::calloc(std::max<size_t>(pixels, 1) * 3, sizeof(uint16_t))));
    return m_data != nullptr;
}

void MP_FrameColourMap::fill(const uint16_t *source, int width, int height)
{
    m_inUse = m_data && MP_UI_GetOptionBits() > 0;
    if (m_inUse)
        MP_TMcalcColmap(0.25f, source, m_data.get(), width, height, 6, 6);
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
    // Must run before the two decisions below, which depend on the record's geometry state.
    if (geometryRow >= 0)
        MP_PrepareGeometrySets(width, height, geometryRow, params);
    m_mixNeeded = MP_FinalMixNeeded(mode, opacity, params);
    m_mixChunk = MP_SelectMixChunk(mode, params->geometry_needed != 0);
}

void MP_OperatorFrame::finish(const uint16_t *processed)
{
    // A negative size would turn into a huge byte count in the copy below.
    if (m_job.width <= 0 || m_job.height <= 0)
        return;
    if (!m_mixNeeded) {
        if (processed != m_job.destination)
            std::memcpy(m_job.destination, processed,
                        size_t(m_job.width) * size_t(m_job.height) * 3 * sizeof(uint16_t));
        return;
    }
    // A local copy leaves m_job without a processed image. It may live on the stack because the
    // split returns only after its bands are done.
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
