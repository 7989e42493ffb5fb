#include "operators/effects/dissolve.h"

#include "core/blend_modes.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

constexpr int kDissolveLayerRow = 3, kDissolveGeometryRow = 4;
constexpr int kDissolveBands = 16;
constexpr uint32_t kDissolveBaseSeed = 305419896u;
// Beyond this many frames the float frame position no longer names single frames; the
// cap keeps a preposterous position from reseeding for minutes.
constexpr int kDissolveMaxFrameSteps = 1 << 24;

// The engine's generator, run on a state of the call's own: two calculations at once
// never draw from each other's streams.
struct DissolveStream {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
    // The reseed every stream of this operator is advanced by: two draws make the seed.
    uint32_t drawSeed()
    {
        const uint32_t high = uint32_t(next() & 0x7FFF);
        const uint32_t low = uint32_t(next() & 0x7FFF);
        return (high << 16) + low;
    }
};

struct DissolveJob : MP_JobBlock {
    const uint16_t *from = nullptr;
    uint16_t *to = nullptr;
    int smoothing = 0; // own colour's weight of 256
    uint32_t states[kDissolveBands] = {};
};

// A slider held to 0..1: a preset's value beyond it would ask for thousands of
// iterations or a negative own-colour weight; not a number counts as 0.
float dissolveSlider(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

int dissolveFrameSteps()
{
    const float frames = MP_UI_GetVideoFrameRate() * MP_UI_GetVideoPosInSeconds();
    return frames > 0.0f ? int(std::min(frames, float(kDissolveMaxFrameSteps))) : 0;
}

int dissolveBandEnd(int band, int height)
{
    return int(std::min<int64_t>(int64_t(band + 1) * height / kDissolveBands, height));
}

// The generator's step, and its step taken twice in one: a pixel's row move comes
// straight from the state before its column move, so the two multiplications do not
// wait for each other.
constexpr uint32_t kDissolveMul = 214013u, kDissolveAdd = 2531011u;
constexpr uint32_t kDissolveMul2 = kDissolveMul * kDissolveMul,
                   kDissolveAdd2 = kDissolveMul * kDissolveAdd + kDissolveAdd;

// One row of one iteration: pixel x of the row takes the source pixel its two draws
// point at, held inside the picture near its edges; columns at least three away from
// both side edges of a row at least three away from the top and bottom need no holding.
template <bool Mixed> inline uint32_t dissolveRow(const DissolveJob &job, int y, uint32_t s)
{
    static constexpr int kMoves[8] = {-3, -2, -1, 0, 0, 1, 2, 3};
    const int width = job.width, lastColumn = job.width - 1, lastRow = job.height - 1;
    const int own = job.smoothing, other = 256 - own;
    const ptrdiff_t rowValues = ptrdiff_t(width) * 3;
    const uint16_t *const from = job.from;
    const uint16_t *const self = from + ptrdiff_t(y) * rowValues;
    uint16_t *const out = job.to + ptrdiff_t(y) * rowValues;
    const auto store = [&](int x, const uint16_t *q) {
        const uint16_t *o = self + 3 * ptrdiff_t(x);
        uint16_t *d = out + 3 * ptrdiff_t(x);
        if constexpr (Mixed) {
            const uint16_t r = uint16_t((int(q[0]) * other + int(o[0]) * own) >> 8);
            const uint16_t g = uint16_t((int(q[1]) * other + int(o[1]) * own) >> 8);
            const uint16_t b = uint16_t((int(q[2]) * other + int(o[2]) * own) >> 8);
            d[0] = r, d[1] = g, d[2] = b;
        } else {
            const uint16_t r = q[0], g = q[1], b = q[2];
            d[0] = r, d[1] = g, d[2] = b;
        }
    };
    const auto held = [&](int x) {
        const uint32_t s1 = s * kDissolveMul + kDissolveAdd;
        const uint32_t s2 = s * kDissolveMul2 + kDissolveAdd2;
        s = s2;
        const int xs = std::min(std::max(x + kMoves[(s1 >> 16) & 7], 0), lastColumn);
        const int ys = std::min(std::max(y + kMoves[(s2 >> 16) & 7], 0), lastRow);
        store(x, from + ptrdiff_t(ys) * rowValues + ptrdiff_t(xs) * 3);
    };
    const bool rowInside = y >= 3 && y + 3 <= lastRow;
    const int innerStart = rowInside ? std::min(3, width) : width;
    const int innerEnd = rowInside ? std::max(innerStart, width - 3) : width;
    int x = 0;
    for (; x < innerStart; ++x)
        held(x);
    if (x < innerEnd) {
        // Pointer steps of the eight moves, across and down.
        ptrdiff_t across[8], down[8];
        for (int k = 0; k < 8; ++k) {
            across[k] = ptrdiff_t(kMoves[k]) * 3;
            down[k] = ptrdiff_t(kMoves[k]) * rowValues;
        }
        for (; x < innerEnd; ++x) {
            const uint32_t s1 = s * kDissolveMul + kDissolveAdd;
            const uint32_t s2 = s * kDissolveMul2 + kDissolveAdd2;
            s = s2;
            store(x, self + 3 * ptrdiff_t(x) + across[(s1 >> 16) & 7] + down[(s2 >> 16) & 7]);
        }
    }
    for (; x < width; ++x)
        held(x);
    return s;
}

// One iteration over one band: the band's stream picks the neighbour of every pixel in
// raster order, continuing across the band's rows.
void dissolveBandTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const DissolveJob *>(task.job);
    uint32_t s = job.states[task.sliceIndex];
    for (int y = task.firstRow; y < task.endRow; ++y)
        s = job.smoothing == 0 ? dissolveRow<false>(job, y, s) : dissolveRow<true>(job, y, s);
}

} // namespace

int32_t MP_calcPixelDissolve(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t values = size_t(width) * size_t(height) * 3;
    const MP_WorkBuffer scratch = MP_GetWorkBuffer<uint16_t>(values * 2);
    if (!scratch)
        return MP_OUTOFMEMORY;
    uint16_t *const imageA = scratch.as<uint16_t>();
    uint16_t *const imageB = imageA + values;

    const float scale = dissolveSlider(params->previewscalingfactor);
    const int iterations = int(dissolveSlider(params->p[0][0]) * 49.0f * scale + 1.0f);
    const int reseeds = int(dissolveSlider(params->p[1][0]) * 100.0f);
    DissolveJob job;
    job.width = width;
    job.height = height;
    job.smoothing = int(dissolveSlider(params->p[2][0]) * 0.25f * 256.0f);

    DissolveStream frameStream{kDissolveBaseSeed};
    for (int frame = dissolveFrameSteps(); frame > 0; --frame)
        frameStream.state = frameStream.drawSeed();

    for (int i = 0; i < iterations; ++i) {
        for (int band = 0; band < kDissolveBands; ++band) {
            DissolveStream stream{frameStream.drawSeed()};
            for (int r = 0; r < reseeds; ++r)
                stream.state = stream.drawSeed();
            job.states[band] = stream.state;
        }
        job.from = i == 0 ? source : (i % 2 == 1 ? imageB : imageA);
        job.to = i % 2 == 1 ? imageA : imageB;
        TaskFuncParams task{};
        task.firstColumn = 0;
        task.endColumn = width;
        task.params = params;
        task.job = &job;
        task.sliceCount = kDissolveBands;
        int start = 0;
        for (int band = 0; band < kDissolveBands; ++band) {
            const int end = dissolveBandEnd(band, height);
            if (end > start) {
                task.firstRow = start;
                task.endRow = end;
                task.sliceIndex = band;
                MP_MT_AddTask(&dissolveBandTask, &task);
            }
            start = end;
        }
        MP_MT_WaitForTasks();
        // An abort leaves bands unwritten that the next iteration would read.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        if (i == 0 || i == iterations / 2 || i == iterations - 1)
            MP_ReportOperatorProgress(float(i + 1) * 0.9f / float(iterations));
    }

    MP_PrepareGeometrySets(width, height, kDissolveGeometryRow, params);
    const uint16_t *dissolved = iterations % 2 == 1 ? imageB : imageA;
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, kDissolveLayerRow, &mode, &opacity);
    if (MP_FinalMixNeeded(mode, opacity, params)) {
        // The blend reads only the pixel it writes: it goes into the dissolved image
        // itself, so that an abort halfway leaves the destination as it was.
        uint16_t *mixed = iterations % 2 == 1 ? imageB : imageA;
        MP_MT_EffectBlend(width, height, source, mixed, mixed, mode, opacity, params);
        dissolved = mixed;
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    std::memcpy(destination, dissolved, values * sizeof(uint16_t));
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
