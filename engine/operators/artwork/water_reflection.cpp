#include "operators/artwork/water_reflection.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{

constexpr int kReflectIntensityRow = 0, kReflectAngleRow = 1, kReflectRefractionRow = 2, kReflectHorizonRow = 3,
              kReflectLayerRow = 4, kReflectGeometryRow = 5;
constexpr int kReflectProgressInterval = 8;
constexpr float kReflectPi = 3.1415927f;

// What every column band reads.
struct ReflectSettings {
    const uint16_t *source;
    uint16_t *built;
    int width, height;
    float intensity;    // m
    float squeeze;      // g
    float refraction;   // r
    float horizon;      // Hy, in rows
    float videoSeconds; // V: the phase of the moving waves
};

// Where an output row at or below the horizon takes its reflection from: the two source
// rows that the bilinear sample at a whole column mixes (the lower one by `weight` in
// 1/16384; the column weight of a whole column is 0), and the darkening 1 - sqrt(b).
struct ReflectRow {
    const uint16_t *upper, *lower;
    int weight;
    float fade;
};

// Once per row and band. `moving`: the direct rows' waves (amplitude 0.1, travelling
// with the video position); otherwise the layer mix's still ones (amplitude 0.05).
ReflectRow reflectRowOf(const ReflectSettings &s, int y, bool moving)
{
    const float height = float(s.height);
    const float row = float(y);
    const float r = s.refraction;
    const float base = (row - s.horizon) / height;
    const float u = row / height * kReflectPi;
    float wave, amplitude;
    if (moving) {
        const float v = s.videoSeconds;
        wave = std::sin(u * 67.73521f * r + v * 0.89f) + std::cos(u * 91.56325f * r - v * 1.07f);
        amplitude = 0.1f;
    } else {
        wave = std::sin(u * 67.73521f * r) + std::cos(u * 91.56325f * r);
        amplitude = 0.05f;
    }
    float ys = s.horizon -
               (wave * amplitude * height * (std::fabs(s.horizon - row) / height) * r * (3.0f * base) / height + base) *
                   s.squeeze * height;
    ys = ys > 0.0f ? ys : 0.0f;
    ys = ys < height - 1.0f ? ys : height - 1.0f;
    const int first = int(ys);
    const int next = first + 1 < s.height ? first + 1 : s.height - 1;
    const float fraction = ys - float(first);
    const size_t rowValues = size_t(s.width) * 3;
    ReflectRow out;
    out.upper = s.source + size_t(first) * rowValues;
    out.lower = s.source + size_t(next) * rowValues;
    out.weight = fraction > 0.0f ? int(fraction * 16384.0f) : 0;
    out.fade = 1.0f - std::sqrt(base);
    return out;
}

// The effect value of one channel: the source value v laid under the sampled reflection.
inline float reflectEffect(uint16_t v, uint16_t upper, uint16_t lower, int weight, float fade, float m, float keep)
{
    const float sample = float((int(upper) * (16384 - weight) + int(lower) * weight) >> 14) * MP_SAMPLER_K;
    return keep * (float(v) * MP_INV_65535) + sample * fade * m;
}

// The direct worker: columns first..end-1 of every row into the built image.
inline void MP_calcPixelReflectionTask(const ReflectSettings &s, int first, int end)
{
    if (first >= end)
        return;
    const size_t rowValues = size_t(s.width) * 3;
    const size_t begin = size_t(first) * 3, count = size_t(end - first) * 3;
    const float m = s.intensity, keep = 1.0f - m;
    for (int y = 0; y < s.height; ++y) {
        const uint16_t *src = s.source + size_t(y) * rowValues + begin;
        uint16_t *out = s.built + size_t(y) * rowValues + begin;
        if (float(y) < s.horizon) {
            std::memcpy(out, src, count * sizeof(uint16_t));
            continue;
        }
        const ReflectRow row = reflectRowOf(s, y, true);
        const uint16_t *upper = row.upper + begin, *lower = row.lower + begin;
        const int weight = row.weight;
        const float fade = row.fade;
        for (size_t i = 0; i < count; ++i)
            out[i] = MP_StoreUnit(reflectEffect(src[i], upper[i], lower[i], weight, fade, m, keep));
    }
}

// The blend worker: the same columns mixed with the source by layer mode, opacity and
// geometry. Rows above the horizon pass through the mix with the source as their effect.
inline void MP_calcPixelReflectionTaskBlend(const ReflectSettings &s, const MP_Params *params, MP_MixChunkFn mix,
                                            float opacity, int first, int end)
{
    const bool geometry = params->geometry_needed != 0;
    const size_t rowValues = size_t(s.width) * 3;
    const float m = s.intensity, keep = 1.0f - m;
    MP_MixChunk chunk;
    alignas(64) float effect[3 * MP_MixChunk::kSize];
    for (int y = 0; y < s.height; ++y) {
        const bool reflected = !(float(y) < s.horizon);
        const ReflectRow row = reflected ? reflectRowOf(s, y, false) : ReflectRow{nullptr, nullptr, 0, 0.0f};
        for (int x0 = first; x0 < end; x0 += MP_MixChunk::kSize) {
            const int count = std::min(MP_MixChunk::kSize, end - x0);
            const size_t at = size_t(y) * rowValues + size_t(x0) * 3;
            if (geometry)
                MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
            const uint16_t *src = s.source + at;
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                    chunk.original[c][i] = float(src[3 * i + c]) * MP_INV_65535;
            if (reflected) {
                // The effect in pixel order first, where the loop runs over plain arrays
                // and vectorises; then into the chunk's channels.
                const size_t column = size_t(x0) * 3;
                const uint16_t *upper = row.upper + column, *lower = row.lower + column;
                const int values = 3 * count;
                for (int i = 0; i < values; ++i)
                    effect[i] = reflectEffect(src[i], upper[i], lower[i], row.weight, row.fade, m, keep);
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < 3; ++c)
                        chunk.processed[c][i] = effect[3 * i + c];
            } else {
                for (int c = 0; c < 3; ++c)
                    std::copy(chunk.original[c], chunk.original[c] + count, chunk.processed[c]);
            }
            mix(chunk, count, s.built + at, opacity);
        }
    }
}

template <class Fn> void reflectRunBand(TaskFuncParams task)
{
    MP_RunSimd(*static_cast<mp_frame::RangeJob<Fn> *>(task.job)->fn, task.firstColumn, task.endColumn);
}

// The reflection reads whole columns, so its bands are bands of columns: P = height /
// (64 T) passes (at least 1, from the height as for row bands), each of
// B = MP_BandsPerThread x T bands; band k of all N = B P ends at column k x width / N.
// Every band is queued, an empty one too (its task does nothing). A wait after every
// pass, and progress (end column of the pass / width) after every 8th.
template <class ColumnFn> void reflectColumnPasses(int width, int height, ColumnFn &&columns)
{
    using Fn = std::remove_reference_t<ColumnFn>;
    mp_frame::RangeJob<Fn> job;
    job.width = width;
    job.height = height;
    job.fn = &columns;
    TaskFuncParams task{};
    task.job = &job;
    const int threads = std::clamp(MP_UI_GetThreadCount(), 1, 64);
    const int passes = MP_EffectPassCount(height, threads);
    const int64_t bands = int64_t(std::max(1, MP_BandsPerThread)) * threads;
    const int64_t total = bands * passes;
    for (int pass = 0; pass < passes; ++pass) {
        for (int64_t k = int64_t(pass) * bands + 1; k <= int64_t(pass) * bands + bands; ++k) {
            task.firstColumn = MP_EffectBandEnd(k - 1, width, total);
            task.endColumn = MP_EffectBandEnd(k, width, total);
            MP_MT_AddTask(&reflectRunBand<Fn>, &task);
        }
        MP_MT_WaitForTasks();
        if (pass % kReflectProgressInterval == 0)
            MP_ReportOperatorProgress(float(task.endColumn) / float(width));
    }
}

} // namespace

int32_t MP_calcPixelReflection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // Every output row reads other rows of the source: the result is built aside.
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!work)
        return MP_OUTOFMEMORY;
    uint16_t *built = work.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, built, params, kReflectLayerRow, kReflectGeometryRow);
    ReflectSettings settings{};
    settings.source = source;
    settings.built = built;
    settings.width = width;
    settings.height = height;
    settings.intensity = MP_Clamp01(params->p[kReflectIntensityRow][0]);
    settings.squeeze = (2.0f * MP_Clamp01(params->p[kReflectAngleRow][0]) - 0.5f) + 1.0f;
    settings.refraction = MP_Clamp01(params->p[kReflectRefractionRow][0]);
    settings.horizon = float(height) * MP_Clamp01(params->p[kReflectHorizonRow][1]);
    settings.videoSeconds = MP_UI_GetVideoPosInSeconds();

    if (frame.mixNeeded()) {
        const MP_Params *record = params;
        const MP_MixChunkFn mix = MP_SelectMixChunk(frame.layerMode(), params->geometry_needed != 0);
        const float opacity = frame.opacity();
        reflectColumnPasses(width, height, [&settings, record, mix, opacity](int first, int end) {
            MP_calcPixelReflectionTaskBlend(settings, record, mix, opacity, first, end);
        });
    } else {
        reflectColumnPasses(width, height,
                            [&settings](int first, int end) { MP_calcPixelReflectionTask(settings, first, end); });
    }
    frame.reportDone();
    return MP_CopyBuiltResult(destination, built, pixels);
}
