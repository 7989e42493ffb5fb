#include "operators/detail/dither.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kDitherIntensityRow = 0;
constexpr int kDitherLayerRow = 1;
constexpr int kDitherGeometryRow = 2;
// Progress after every this many rows.
constexpr int kDitherProgressRows = 512;

// Adds the share weight/16 x 4 r/65535 of the error u (in 1/512 of full scale, so the
// sum is (u r weight) >> 11) to the error image's value, r the input value there.
inline void ditherPush(uint16_t *error, const uint16_t *input, const int (&u)[3], int weight)
{
    for (int c = 0; c < 3; ++c) {
        const int share = (u[c] * int(input[c]) * weight) >> 11;
        error[c] = uint16_t(std::min(65535, int(error[c]) + share));
    }
}

// Columns a row sweeps between two looks at the row above.
constexpr int kDitherBlock = 256;
// Pictures below this many pixels are swept by the calling thread alone.
constexpr size_t kDitherSharedFrom = size_t(1) << 16;

// The sweep of one run. Rows go to whichever thread asks next, in order; a row sweeps
// column x only once the row above has finished column x + 2: by then every share that
// reaches x has arrived, and the two rows push into and read disjoint pixels (the row
// above at x + 3 pushes into x + 2 .. x + 4 below and reads the input there, this row at x
// pushes into x + 1 and reads and writes x). Every value so receives its shares in the
// order of a single sweep, and the result is that sweep's. The lowest unfinished row
// never waits, so the sweep always ends.
struct DitherJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    uint16_t *error = nullptr;
    const MP_Params *params = nullptr;
    float levels = 0.0f;
    float step = 0.0f;
    int mode = 0;
    float opacity = 1.0f;
    bool mix = false;
    bool geometry = false;
    std::atomic<int> nextRow{0};
    // Columns finished per row, from the left.
    std::unique_ptr<std::atomic<int>[]> finished;
};

// Sweeps row y; gate holds width floats.
void ditherRow(DitherJob &job, int y, float *gate)
{
    const int width = job.width;
    const uint16_t *source = job.source;
    uint16_t *destination = job.destination;
    uint16_t *error = job.error;
    const float levels = job.levels, step = job.step;
    if (job.geometry)
        MP_calcGeometryRowOpacity(y, 0, width, job.params, gate);
    const bool lastRow = y == job.height - 1;
    const size_t rowValues = size_t(width) * 3;
    const size_t rowStart = size_t(y) * rowValues;
    for (int x0 = 0; x0 < width; x0 += kDitherBlock) {
        const int x1 = std::min(width, x0 + kDitherBlock);
        if (y > 0) {
            const int needed = std::min(width, x1 + 2);
            // Blocking, not spinning: on a busy machine the row above may wait for a core.
            const std::atomic<int> &above = job.finished[size_t(y - 1)];
            for (int seen = above.load(std::memory_order_acquire); seen < needed;
                 seen = above.load(std::memory_order_acquire))
                above.wait(seen, std::memory_order_acquire);
        }
        for (int x = x0; x < x1; ++x) {
            const size_t i = rowStart + 3 * size_t(x);
            // The input here: in place it is not yet overwritten, as the sweep writes
            // only pixels it has passed and pushes only to pixels ahead of it.
            const MP_Color o = MP_ColorFromRGB16(source + i);
            const float g = job.geometry ? gate[x] : 1.0f;
            if (job.mix && g <= 0.0f) {
                MP_StoreRGB16(o, destination + i);
                continue;
            }
            const float s[3] = {float(error[i]) * MP_INV_65535, float(error[i + 1]) * MP_INV_65535,
                                float(error[i + 2]) * MP_INV_65535};
            float q[3];
            int u[3];
            for (int c = 0; c < 3; ++c) {
                q[c] = float(int(s[c] * levels)) * step;
                u[c] = int((s[c] - q[c]) * 512.0f);
            }
            const bool lastColumn = x == width - 1;
            if (!lastColumn)
                ditherPush(error + i + 3, source + i + 3, u, 7);
            if (!lastRow) {
                const size_t below = i + rowValues;
                if (x > 0)
                    ditherPush(error + below - 3, source + below - 3, u, 3);
                ditherPush(error + below, source + below, u, 5);
                if (!lastColumn)
                    ditherPush(error + below + 3, source + below + 3, u, 1);
            }
            const MP_Color quantised{q[0], q[1], q[2]};
            MP_StoreRGB16(job.mix ? MP_FinalMixColor(o, quantised, g, job.mode, job.opacity) : quantised,
                          destination + i);
        }
        job.finished[size_t(y)].store(x1, std::memory_order_release);
        job.finished[size_t(y)].notify_all();
    }
}

// Takes rows until none is left or the run is aborted; a row once taken is finished, as
// the row below may be waiting for it. afterRow() follows each row.
template <class AfterFn> void ditherTakeRows(DitherJob &job, const AfterFn &afterRow)
{
    std::vector<float> gate(job.geometry ? size_t(job.width) : 0);
    while (MP_UI_GetAbort() == 0) {
        const int y = job.nextRow.fetch_add(1, std::memory_order_relaxed);
        if (y >= job.height)
            return;
        ditherRow(job, y, gate.data());
        afterRow();
    }
}

void ditherHelperRows(TaskFuncParams task)
{
    ditherTakeRows(*static_cast<DitherJob *>(task.job), [] {});
}

} // namespace

int32_t MP_calcPixelDitherFS(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float intensity = MP_Clamp01(params->p[kDitherIntensityRow][0]);
    const float levels = (1.0f - std::pow(intensity, 0.001f)) * 65503.0f + 32.0f;
    const float step = 1.0f / levels;
    const size_t pixels = size_t(width) * size_t(height);
    // The input plus the error pushed into it so far. Always the image's own size: a
    // copy sized by a caller's bytes per pixel could fall short of what the sweep reads.
    auto *error = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    if (!error)
        return MP_OUTOFMEMORY;
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, kDitherLayerRow, &mode, &opacity);
    MP_PrepareGeometrySets(width, height, kDitherGeometryRow, params);
    // An abort keeps the shapes' tables from being built: nothing is written then.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    std::memcpy(error, source, pixels * 6);

    DitherJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    job.error = error;
    job.params = params;
    job.levels = levels;
    job.step = step;
    job.mode = mode;
    job.opacity = opacity;
    job.geometry = params->geometry_needed != 0;
    job.mix = mode >= 1 || opacity <= 0.999f || job.geometry;
    job.finished.reset(new (std::nothrow) std::atomic<int>[size_t(height)]);
    if (!job.finished)
        return MP_OUTOFMEMORY;
    for (int y = 0; y < height; ++y)
        job.finished[size_t(y)].store(0, std::memory_order_relaxed);

    // The calling thread sweeps rows too, and reports progress for the rows finished so
    // far, in order, as a single sweep would after its rows 0, 512, 1024, ...
    const int threads = MP_UI_GetThreadCount();
    if (pixels >= kDitherSharedFrom && height > 1 && threads > 1) {
        TaskFuncParams task{};
        task.params = params;
        task.job = &job;
        for (int t = 1; t < threads; ++t)
            MP_MT_AddTask(ditherHelperRows, &task);
    }
    int reported = 0;
    const auto report = [&] {
        for (; reported < height && job.finished[size_t(reported)].load(std::memory_order_acquire) == width;
             reported += kDitherProgressRows)
            MP_ReportOperatorProgress(float(reported) / float(height));
    };
    ditherTakeRows(job, report);
    MP_MT_WaitForTasks();
    report();
    // Rows are taken in order and finished once taken: the last one finished means all.
    return job.finished[size_t(height - 1)].load(std::memory_order_acquire) == width ? MP_SUCCESS : MP_ABORTED;
}
