#include "core/polar_transform.h"

#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/sine_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

struct PolarJob : MP_JobBlock {
    const uint16_t *src = nullptr;
    uint16_t *out = nullptr;
    float turn = 0.0f;  // radians added to every angle
    float swirl = 0.0f; // radians added per pixel of distance
    float zoom = 1.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    bool wrap = false;
};

// 16-bit table index of an angle in radians (65536 / (2 pi) = 10430.378), taken modulo
// 65536. Angles that no int can hold (a zoom of -1 divides by zero) index entry 0.
inline int angleIndex(float radians)
{
    const float scaled = radians * 10430.378f;
    if (!(std::fabs(scaled) < 2.0e9f))
        return 0;
    return int(uint16_t(int(scaled)));
}

inline uint16_t toChannel(float v)
{
    return uint16_t(int(v * 65535.0f));
}

void polarRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<const PolarJob *>(task.job);
    const int w = job->width;
    const int h = job->height;
    const float *sine = MP_CalcCurveLUT();
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *out = job->out + size_t(y) * w * 3;
        const float dy = float(y) - job->cy;
        for (int x = 0; x < w; ++x, out += 3) {
            const float dx = float(x) - job->cx;
            const float r = std::sqrt(dx * dx + dy * dy) / job->zoom * 0.9995f;
            const float a = std::atan2(dy, dx);
            const int k = angleIndex(a + job->turn + r * job->swirl);
            const float sx = job->cx - r * sine[k];
            const float sy = job->cy + r * sine[(k + 16384) & 0xFFFF];
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            if (job->wrap)
                MP_tex2D16intBilinearSeemless(sx, sy, w, h, job->src, &red, &green, &blue);
            else if (sx >= 0.0f && sx < float(w) && sy >= 0.0f && sy < float(h))
                MP_tex2D16intBilinear(sx, sy, w, h, job->src, &red, &green, &blue);
            out[0] = toChannel(red);
            out[1] = toChannel(green);
            out[2] = toChannel(blue);
        }
    }
}

} // namespace

int MP_MT_TransformPolar(int w, int h, const uint16_t *src, uint16_t *dst, float rotation, float swirl, float zoom,
                         float centreX, float centreY, int wrap)
{
    if (w < 1 || h < 1)
        return MP_BADSIZE;
    if (!src || !dst)
        return MP_ZEROPOINTER;
    // Every output pixel may read any source pixel, so an image transformed onto itself
    // goes through a work image; a separate destination is written directly.
    const size_t values = size_t(w) * size_t(h) * 3;
    const auto srcBegin = reinterpret_cast<uintptr_t>(src);
    const auto dstBegin = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t bytes = values * sizeof(uint16_t);
    MP_WorkBuffer work;
    uint16_t *target = dst;
    if (srcBegin < dstBegin + bytes && dstBegin < srcBegin + bytes) {
        work = MP_GetWorkBuffer<uint16_t>(values);
        if (!work)
            return MP_HelperFailed(MP_OUTOFMEMORY);
        target = work.as<uint16_t>();
    }

    const int threads = std::clamp(MP_UI_GetThreadCount(), 1, 64);
    TaskFuncParams task{};
    MP_MT_RunTableSlices(&MP_FillSineTableTask, &task, threads);

    PolarJob job;
    job.width = w;
    job.height = h;
    job.src = src;
    job.out = target;
    job.turn = ((rotation - 0.75f) * 2.0f) * 3.1415927f;
    job.swirl = ((1.0f - swirl) - 0.5f) * 0.01f;
    job.zoom = zoom + 1.0f;
    job.cx = centreX * float(w);
    job.cy = centreY * float(h);
    job.wrap = wrap != 0;
    task.job = &job;

    // About 64 rows per thread and pass. Each band starts where the previous one ended,
    // also across passes, and the last band ends at h: the float band ends could otherwise
    // skip or repeat a row (h = 3074 with 8 threads ends the last pass at 3073.9998).
    const int passes = std::max(1, h / (threads * 64));
    int start = 0;
    for (int p = 0; p < passes; ++p) {
        const float passOffset = float(p) / float(passes) * float(h);
        for (int k = 1; k <= threads; ++k) {
            int end = std::min(h, int(float(k) * float(h) / float(threads * passes) + passOffset));
            if (p == passes - 1 && k == threads)
                end = h;
            if (end > start) {
                task.firstRow = start;
                task.endRow = end;
                MP_MT_AddTask(&polarRowsTask, &task);
                start = end;
            }
        }
        MP_MT_WaitForTasks();
    }

    if (work)
        std::memcpy(dst, work.data(), bytes);
    return MP_SUCCESS;
}
