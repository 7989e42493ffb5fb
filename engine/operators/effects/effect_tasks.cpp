/*
 * Fills lookup tables and luminance planes and blends a finished effect image, each cut into
 * slices or bands for the task queue. An MP_MT_ entry gathers its buffers in a job record on its
 * own stack and gives the scheduler a worker and a head pointing to that record. The worker gets
 * the record back through effectJobOf and clips its range before it writes. The workers take no
 * lock, so the ranges of one run must not overlap.
 */
#include "operators/effects/effect_tasks.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// The cast checks nothing at run time: a task here may be queued only with a job that really is an
// MP_EffectTaskJob.
const MP_EffectTaskJob &effectJobOf(const TaskFuncParams &task)
{
    return *static_cast<const MP_EffectTaskJob *>(task.job);
}

// The task's entry range held to the table.
int effectTableFirst(const TaskFuncParams &task)
{
    return std::clamp(task.firstRow, 0, MP_EFFECT_TABLE_SIZE);
}
int effectTableEnd(const TaskFuncParams &task)
{
    return std::clamp(task.endRow, 0, MP_EFFECT_TABLE_SIZE);
}

} // namespace

bool MP_EffectTable::allocate()
{
    // A failed allocation gives null instead of throwing, hence the check below. The new entries
    // hold no defined values until a table task has filled them.
    m_values.reset(new (std::nothrow) float[MP_EFFECT_TABLE_SIZE]);
    return m_values != nullptr;
}

void MP_calcEffectBlendTask(TaskFuncParams task)
{
    const MP_EffectTaskJob &job = effectJobOf(task);
    const int first = std::max(0, task.firstRow), end = std::min(job.height, task.endRow);
    if (first < end)
        MP_FinalMixRows(first, end, job.width, job.source, job.processed, job.destination, job.layerMode, job.opacity,
                        task.params);
}

void MP_calcSineTableTask(TaskFuncParams task)
{
    float *table = effectJobOf(task).table;
    for (int i = effectTableFirst(task), end = effectTableEnd(task); i < end; ++i)
        table[i] = std::sin(float(i) * 9.5875264e-5f);
}

void MP_calcPowerTableTask(TaskFuncParams task)
{
    const MP_EffectTaskJob &job = effectJobOf(task);
    const float x = job.exponent;
    for (int i = effectTableFirst(task), end = effectTableEnd(task); i < end; ++i)
        job.table[i] = std::pow(float(i) * MP_CURVE_K, x);
}

void MP_calcScaledPowerTableTask(TaskFuncParams task)
{
    const MP_EffectTaskJob &job = effectJobOf(task);
    const float x = job.exponent;
    // The last entry equals this factor, so the table exceeds 1 for a positive exponent: x = 2
    // ends at 2.
    const float scale = x * 0.5f + 1.0f;
    for (int i = effectTableFirst(task), end = effectTableEnd(task); i < end; ++i)
        job.table[i] = std::pow(float(i) * MP_CURVE_K, x) * scale;
}

void MP_calcSplineTableTask(TaskFuncParams task)
{
    // The row interleaves x and y, while the spline takes six x and then six y. Of the table tasks
    // only this one reads task.params, so it cannot run with the default null record.
    const float *r = task.params->p[3];
    MP_cubicSplineToLUT(effectTableFirst(task), effectTableEnd(task), effectJobOf(task).table, r[0], r[2], r[4], r[6],
                        r[8], r[10], r[1], r[3], r[5], r[7], r[9], r[11]);
}

void MP_calcLuminancePlaneTask(TaskFuncParams task)
{
    const MP_EffectTaskJob &job = effectJobOf(task);
    // Truncation can leave the weights short of 16384: 0.3, 0.59 and 0.11 give 4915 + 9666 + 1802
    // = 16383, and white becomes 65531 / 65535.
    const int wr = int(task.params->lumr * 16384.0f);
    const int wg = int(task.params->lumg * 16384.0f);
    const int wb = int(task.params->lumb * 16384.0f);
    const size_t width = size_t(job.width);
    const int first = std::max(0, task.firstRow), end = std::min(job.height, task.endRow);
    // The max comes before the cast, because a negative end row would turn into a huge size_t.
    for (size_t i = size_t(first) * width, last = size_t(std::max(first, end)) * width; i < last; ++i) {
        const uint16_t *px = job.source + 3 * i;
        // 64-bit: weights from a record that add up to more than 1 must not overflow.
        const int64_t sum = (int64_t(px[0]) * wr + int64_t(px[1]) * wg + int64_t(px[2]) * wb) >> 14;
        job.luminance[i] = float(sum) * MP_INV_65535;
    }
}

void MP_MT_RunEffectTable(MP_TaskFunc task, float *table, float exponent, int slices, MP_Params *params)
{
    // The workers read this local record, so the scheduler may return only after the last slice
    // has ended.
    MP_EffectTaskJob job;
    job.table = table;
    job.exponent = exponent;
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    MP_MT_RunTableSlices(task, &head, std::max(1, slices));
}

void MP_MT_EffectLuminancePlane(int width, int height, const uint16_t *source, float *plane, MP_Params *params)
{
    MP_EffectTaskJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.luminance = plane;
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    MP_MT_RunRowBands(MP_calcLuminancePlaneTask, &head, height, MP_BandsPerThread * MP_UI_GetThreadCount());
}

void MP_MT_EffectBlend(int width, int height, const uint16_t *source, const uint16_t *effect, uint16_t *destination,
                       int layerMode, float opacity, MP_Params *params)
{
    MP_EffectTaskJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.processed = effect;
    job.destination = destination;
    job.layerMode = layerMode;
    job.opacity = opacity;
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    MP_MT_RunMultiPassSplit(MP_calcEffectBlendTask, &head, height, MP_UI_GetThreadCount(), 0);
}
