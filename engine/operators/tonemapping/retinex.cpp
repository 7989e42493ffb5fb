/*
 * Evaluates multi-scale retinex on RGB16 images, either per channel or on a weighted luminance,
 * and mixes the outcome back into the source. The two kernel entries go through their Apply
 * functions into applyRetinex, which builds the strength curve, calls one engine and then blends
 * row by row. An engine loads plane A, lets cascade sum the logarithms of successive blurs in the
 * accumulator, turns those sums into restored values in place, and stretches them into a separate
 * result image. Stages run strictly one after another, since each reads what the previous one left
 * in the shared planes or accumulator.
 */
#include "operators/tonemapping/retinex.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"
#include "operators/tonemapping/recursive_gaussian.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kMaxScales = 5;
constexpr float kRetinexUnit = 1.5259022e-05f; // 1 / 65535

// At least one band keeps the division by n in runSplit valid; the upper limit is the one
// MP_MT_RecursiveGauss2D also applies to its bands.
int retinexBandCount()
{
    return std::clamp(MP_UI_GetThreadCount(), 1, MP_TASK_LISTS);
}

// n tasks over m items, task i taking [trunc(i m / n), trunc((i + 1) m / n)); fn(first, end)
// runs on the thread pool and the call returns when all are done.
template <class Fn> void runSplit(int64_t items, Fn &&fn)
{
    using F = std::remove_reference_t<Fn>;
    struct SplitJob : MP_JobBlock {
        F *fn;
        int64_t items;
        int n;
    } job;
    // The job and the callable are held by pointer and live on this call's stack, so the wait at
    // the end must stay: returning earlier would leave running tasks with dangling pointers.
    job.fn = &fn;
    job.items = items;
    job.n = retinexBandCount();
    TaskFuncParams task{};
    task.job = &job;
    for (int i = 0; i < job.n; ++i) {
        task.sliceIndex = i;
        MP_MT_AddTask(
            [](TaskFuncParams t) {
                const auto &j = *static_cast<const SplitJob *>(t.job);
                // For 10 items and 4 tasks the ends are 0, 2, 5, 7 and 10. The last task takes the
                // item count itself, so rounding cannot drop the tail. With fewer items than tasks
                // some ranges come out empty and are skipped.
                const auto end = [&](int k) { return int64_t(double(k) * double(j.items) / double(j.n)); };
                const int64_t first = end(t.sliceIndex),
                              last = t.sliceIndex + 1 == j.n ? j.items : end(t.sliceIndex + 1);
                if (first < last)
                    (*j.fn)(first, last);
            },
            &task);
    }
    MP_MT_WaitForTasks();
}

// The memory one engine run needs besides the result image.
struct RetinexMemory {
    float *accumulator = nullptr; // engine scratch, N x 3
    MP_WorkBuffer planes;         // A, then B
    bool ok = false;

    RetinexMemory(int width, int height)
    {
        const size_t pixels = size_t(width) * size_t(height);
        accumulator = static_cast<float *>(MP_GetScratchBuffer(uint64_t(pixels) * 3 * sizeof(float)));
        planes = MP_GetWorkBuffer<float>(pixels * 2);
        ok = accumulator && planes;
    }
    float *a() const { return planes.as<float>(); }
    float *b(size_t pixels) const { return planes.as<float>() + pixels; }
};

// The blur cascade over plane A: scale s blurs what scale s - 1 left there, and the
// logarithms of every scale go into accumulator slot `slot` of each pixel. after(s) is
// called after each scale.
template <class AfterFn>
void cascade(const RetinexMemory &memory, int width, int height, int S, int slot, AfterFn &&after)
{
    const size_t pixels = size_t(width) * size_t(height);
    float sigmas[kMaxScales];
    // A 1000 x 800 image gives L = 50, and three scales then get the sigmas 2, 8.25 and 27. S must
    // not exceed kMaxScales, the size of the sigma array.
    const int L = std::clamp(int(float(std::max(width, height)) / 20.0f), 20, 250);
    MP_RetinexScaleSigmas(sigmas, S, L);
    float *a = memory.a();
    float *acc = memory.accumulator;
    // The first scale fills the accumulator; an abort skips the others.
    for (int s = 0; s < S && (s == 0 || MP_UI_GetAbort() == 0); ++s) {
        MP_GaussCoef coef;
        MP_RecursiveGaussCoefficients(&coef, sigmas[s]);
        // The blur works in place on A with B as its temporary, so the smoothing accumulates.
        // Variances of successive Gaussians add: sigmas 2, 8.25 and 27 leave the third scale with
        // an effective sigma of about 28.3.
        MP_MT_RecursiveGauss2D(a, memory.b(pixels), width, height, &coef, retinexBandCount());
        runSplit(int64_t(pixels), [&](int64_t first, int64_t end) {
            for (int64_t j = first; j < end; ++j) {
                const float l = std::log(a[j]);
                // Scale 0 assigns instead of adding, which is why the scratch buffer needs no
                // clearing and why this scale runs even after an abort.
                acc[3 * j + slot] = s == 0 ? l : acc[3 * j + slot] + l;
            }
        });
        after(s);
    }
}

// The stretch of the restored slots into the result: [20 - 3d, 20 + 3d] onto 0..65535.
void stretch(const float *acc, uint16_t *result, size_t pixels, float d)
{
    const float a = 3.0f * d;
    // With d = 1 the window is 17 to 23 and the factor 10922.5, so a restored value of 20 becomes
    // 32767. Values outside the window clip to 0 or 65535; a larger d widens the window and
    // flattens the contrast.
    const float low = 20.0f - a;
    float range = (a + 20.0f) - low;
    // d = 0 would collapse the window to a single value and divide by zero.
    if (range == 0.0f)
        range = 1.0f;
    const float factor = 65535.0f / range;
    runSplit(int64_t(pixels) * 3, [&](int64_t first, int64_t end) {
        for (int64_t i = first; i < end; ++i)
            result[i] = uint16_t(int(std::clamp((acc[i] - low) * factor, 0.0f, 65535.0f)));
    });
}

struct Progress {
    int id;
    float offset;
    float scale;
    void at(float fraction) const { MP_ReportEngineProgress(id, offset + fraction * scale); }
};

// The front end: strength curve, engine, geometry, mix.
template <class EngineFn>
int32_t applyRetinex(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination, MP_Params *params,
                     float k, EngineFn &&engine)
{
    const Progress progress{MP_ProgressStepId, MP_ProgressOffset, MP_ProgressScale};
    // A setting of 0.5 gives 3 scales and 0.9 gives 4; the fifth needs the full 1.0.
    const int S = MP_TruncToInt(4.0f * params->p[0][0] + 1.0f, 1, kMaxScales);
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, 6, &mode, &opacity);
    if (width < 1 || height < 1) {
        progress.at(1.0f);
        return MP_SUCCESS;
    }
    const size_t pixels = size_t(width) * size_t(height);
    // The engine writes to its own image because the mix below still needs the original pixels,
    // and the destination may be the source buffer.
    MP_WorkBuffer resultBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!resultBuffer) {
        progress.at(1.0f);
        return MP_OUTOFMEMORY;
    }
    uint16_t *result = resultBuffer.as<uint16_t>();
    // The strength curve is scaled by k after it is built, so the run keeps a table of its
    // own rather than the engine's shared curve table, which another operator may be filling.
    std::vector<float> curveTable(MP_CURVE_TABLE_SIZE);
    float *strengthCurve = curveTable.data();
    const float *curve = params->p[5];
    runSplit(MP_CURVE_TABLE_SIZE, [&](int64_t first, int64_t end) {
        MP_cubicSplineToLUT(int(first), int(end), strengthCurve, curve[0], curve[2], curve[4], curve[6], curve[8],
                            curve[10], curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        for (int64_t i = first; i < end; ++i)
            strengthCurve[i] *= k;
    });
    // The engine's memory failing leaves nothing to mix: the destination stays as it is.
    if (engine(source, result, S, progress) != MP_SUCCESS) {
        progress.at(1.0f);
        return MP_OUTOFMEMORY;
    }
    MP_PrepareGeometrySets(width, height, 7, params);
    const bool geometry = params->geometry_needed != 0;
    // When none of these apply, only the strength curve is left to mix in, and the loop below does
    // that directly in 16-bit units.
    const bool blending = mode > 0 || opacity < 1.0f || geometry;
    const size_t rowValues = size_t(width) * 3;
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        std::vector<float> opacityRow(geometry ? size_t(width) : 0);
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *src = source + size_t(y) * rowValues;
            const uint16_t *res = result + size_t(y) * rowValues;
            uint16_t *dst = destination + size_t(y) * rowValues;
            if (!blending) {
                for (int x = 0; x < width; ++x) {
                    const uint16_t *s = src + 3 * x;
                    // The curve is indexed by the channel mean. The factor just under one third
                    // keeps the index in range: white gives 196605 x 0.33333, truncated to 65534.
                    // It is looked up before the writes, which may overwrite this very pixel.
                    const float f = strengthCurve[uint16_t(int(float(s[0] + s[1] + s[2]) * 0.33333f))];
                    // Linear mix by f: source 20000 and result 40000 at f = 0.25 give 25000.
                    for (int c = 0; c < 3; ++c) {
                        // A curve strength above 1 can leave the range: kept to 16 bits.
                        const float v = float(res[3 * x + c]) * f + (1.0f - f) * float(s[c]);
                        dst[3 * x + c] = uint16_t(int(std::clamp(v, 0.0f, 65535.0f)));
                    }
                }
                continue;
            }
            if (geometry)
                MP_calcGeometryRowOpacity(y, 0, width, params, opacityRow.data());
            for (int x = 0; x < width; ++x) {
                const uint16_t *s16 = src + 3 * x;
                const MP_Color s{float(s16[0]) * kRetinexUnit, float(s16[1]) * kRetinexUnit,
                                 float(s16[2]) * kRetinexUnit};
                // Where the geometry opacity is zero the pixel keeps its source colour and skips
                // the mix, but it is still stored, since the destination may be a different
                // buffer.
                const float o = geometry ? opacityRow[size_t(x)] : 1.0f;
                MP_Color b = s;
                if (o > 0.0f) {
                    const MP_Color r{float(res[3 * x]) * kRetinexUnit, float(res[3 * x + 1]) * kRetinexUnit,
                                     float(res[3 * x + 2]) * kRetinexUnit};
                    const float f = strengthCurve[uint16_t(int((s.r + s.g + s.b) * 0.33333f * 65535.0f))];
                    const MP_Color m{(1.0f - f) * s.r + f * r.r, (1.0f - f) * s.g + f * r.g,
                                     (1.0f - f) * s.b + f * r.b};
                    b = MP_calcLayerBlend(s, m, mode, opacity);
                    if (geometry)
                        b = MP_calcGeometryMethodBlend(s, b, o);
                }
                MP_StoreRGB16(b, dst + 3 * x);
            }
        }
    });
    progress.at(1.0f);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_RetinexRGB(const uint16_t *source, uint16_t *result, int width, int height, int, float d, int S,
                      int progressId, float progressOffset, float progressScale)
{
    const Progress progress{progressId, progressOffset, progressScale};
    // The engines can be called directly, so they limit S themselves before cascade fills its
    // fixed array.
    S = std::clamp(S, 1, kMaxScales);
    const RetinexMemory memory(width, height);
    if (!memory.ok)
        return MP_OUTOFMEMORY;
    const size_t pixels = size_t(width) * size_t(height);
    float *a = memory.a();
    float *acc = memory.accumulator;
    int steps = 0;
    // Plane A is reloaded for each channel because the previous cascade left it blurred. The added
    // 1 makes a black sample's logarithm 0 instead of minus infinity.
    for (int c = 0; c < 3; ++c) {
        runSplit(int64_t(pixels), [&](int64_t first, int64_t end) {
            for (int64_t j = first; j < end; ++j)
                a[j] = float(source[3 * j + c]) / 256.0f + 1.0f;
        });
        cascade(memory, width, height, S, c, [&](int) { progress.at(0.7f * float(++steps) / float(3 * S)); });
    }
    // After an abort the cascades stop reporting early, so the end of this phase is reported
    // explicitly.
    progress.at(0.7f);
    const float inverseS = float(1.0 / S);
    runSplit(int64_t(pixels), [&](int64_t first, int64_t end) {
        for (int64_t j = first; j < end; ++j) {
            const uint16_t *e = source + 3 * j;
            // The 3 matches the 1 added to each channel below, so this is the logarithm of the sum
            // of the three v values and is defined for black.
            const float t = std::log(float(int(e[0]) + e[1] + e[2] + 3));
            for (int c = 0; c < 3; ++c) {
                const float v = float(int(e[c]) + 1);
                // The first factor grows with the channel's share of the pixel, the second with
                // its excess over the blurred surroundings. In a flat grey area of 32767 they are
                // log(128 / 3) = 3.753 and 10.397 - 4.860 = 5.537, giving about 20.78. Each slot
                // is read before it is replaced, so no second buffer is needed.
                acc[3 * j + c] = (std::log(128.0f * v) - t) * (std::log(v) - inverseS * acc[3 * j + c]);
            }
        }
    });
    progress.at(0.8f);
    stretch(acc, result, pixels, d);
    progress.at(0.9f);
    return MP_SUCCESS;
}

int32_t MP_RetinexLum(const uint16_t *source, uint16_t *result, int width, int height, int, float d, int S,
                      int progressId, float progressOffset, float progressScale, const MP_Params *params)
{
    const Progress progress{progressId, progressOffset, progressScale};
    S = std::clamp(S, 1, kMaxScales);
    const RetinexMemory memory(width, height);
    if (!memory.ok)
        return MP_OUTOFMEMORY;
    const size_t pixels = size_t(width) * size_t(height);
    float *a = memory.a();
    float *acc = memory.accumulator;
    const float lr = params->lumr, lg = params->lumg, lb = params->lumb;
    runSplit(height, [&](int64_t firstRow, int64_t endRow) {
        for (size_t j = size_t(firstRow) * size_t(width); j < size_t(endRow) * size_t(width); ++j) {
            const uint16_t *px = source + 3 * j;
            a[j] = (lr * float(px[0]) + lg * float(px[1]) + lb * float(px[2])) / 256.0f + 1.0f;
        }
    });
    // One cascade serves all three channels, so its sums occupy just slot 2 of each pixel.
    cascade(memory, width, height, S, 2, [&](int s) { progress.at(0.7f * float(s + 1) / float(S)); });
    progress.at(0.7f);
    const float inverseS = float(1.0 / S);
    runSplit(int64_t(pixels), [&](int64_t first, int64_t end) {
        for (int64_t j = first; j < end; ++j) {
            const uint16_t *e = source + 3 * j;
            const float t = std::log(float(int(e[0]) + e[1] + e[2] + 3));
            // Taken out before the channel loop, whose last step overwrites slot 2.
            const float lambda = acc[3 * j + 2];
            for (int c = 0; c < 3; ++c) {
                // The floor of 8 applies to the channel's own logarithms only: a black channel
                // enters with log 8 = 2.08 instead of 0, while t keeps the unfloored sum.
                const float v = float(std::max(int(e[c]) + 1, 8));
                acc[3 * j + c] = (std::log(128.0f * v) - t) * (std::log(v) - inverseS * lambda);
            }
        }
    });
    progress.at(0.8f);
    stretch(acc, result, pixels, d);
    progress.at(0.9f);
    return MP_SUCCESS;
}

int32_t MP_RetinexApply(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                        MP_Params *params)
{
    // Settings 0 and 1 give stretch windows of 17 to 23 and 12.5 to 27.5.
    const float d = 1.5f * params->p[2][0] + 1.0f;
    return applyRetinex(width, height, source, destination, params, params->p[1][0],
                        [&](const uint16_t *src, uint16_t *result, int S, const Progress &p) {
                            return MP_RetinexRGB(src, result, width, height, 3, d, S, p.id, p.offset, p.scale);
                        });
}

int32_t MP_LumRetinexApply(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                           MP_Params *params)
{
    // The window is wider here: 16.25 to 23.75 at setting 0 and 9.5 to 30.5 at 1. The exponent
    // below raises strengths between 0 and 1, for example 0.5 to about 0.574.
    const float d = 2.25f * params->p[2][0] + 1.25f;
    return applyRetinex(width, height, source, destination, params, MP_Pow(params->p[1][0], 0.8f),
                        [&](const uint16_t *src, uint16_t *result, int S, const Progress &p) {
                            return MP_RetinexLum(src, result, width, height, 3, d, S, p.id, p.offset, p.scale, params);
                        });
}

// The bytes-per-pixel arguments do not affect the result: both images must be tightly packed,
// three 16-bit values per pixel and no row padding.
int32_t MP_calcPixelRetinex(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                            int32_t destinationBytesPerPixel, MP_Params *params)
{
    return MP_RetinexApply(width, height, source, destination, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelLumRetinex(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                               int32_t destinationBytesPerPixel, MP_Params *params)
{
    return MP_LumRetinexApply(width, height, source, destination, destinationBytesPerPixel, params);
}
