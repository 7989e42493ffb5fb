/*
 * Measures how luminance slopes around a picture's pixels and how far they stand out, and hands
 * the result to upward tracers as a transposed map. MP_GlowTurnedMap runs the chain: flatten a
 * copy, build the gradient map from it, let the caller reshape that map, then turn it. The passes
 * run as row-band tasks that share an MP_GlowJob on the starting function's stack, so a pass must
 * be finished before that function returns. A band writes pixels no other band writes, which lets
 * bands run in any order.
 */
#include "operators/artwork/glow_gradient.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/local_contrast.h"
#include "operators/effects/effect_tasks.h"
#include "operators/effects/slope_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace
{

// The cast is unchecked: a task that calls this must have been started with an MP_GlowJob as its
// job.
const MP_GlowJob &glowJobOf(const TaskFuncParams &task)
{
    return *static_cast<const MP_GlowJob *>(task.job);
}

// A band that begins below the last row comes out with first greater than end, so callers must
// treat that as empty.
void glowRows(const TaskFuncParams &task, int &first, int &end)
{
    first = std::max(0, task.firstRow);
    end = std::min(glowJobOf(task).height, task.endRow);
}

// Truncation puts a neutral 0.5 at 32767 (from 32767.5), the zero point that the rescaling
// subtracts again.
uint16_t glowStore(float v)
{
    return uint16_t(int(MP_Clamp01(v) * 65535.0f));
}

} // namespace

int MP_GlowGradientReach(const MP_Params *params)
{
    // At preview scale 0.5 and multiplier 1 this is 12.5, so the reach is 12. The limit is applied
    // before the conversion to int, which a huge value would overflow, and NaN fails the
    // comparison and gives 1.
    const float wanted = params->previewscalingfactor * 25.0f * params->unit_kernel_multiplier;
    return wanted >= 1.0f ? int(std::min(wanted, float(MP_SLOPE_REACH))) : 1;
}

void MP_calcPixelKirlianTaskGradient(TaskFuncParams task)
{
    const MP_GlowJob &job = glowJobOf(task);
    int first, end;
    glowRows(task, first, end);
    const MP_SlopeWalk &walk = *job.walk;
    const float lumr = task.params->lumr, lumg = task.params->lumg, lumb = task.params->lumb;
    const int width = job.width;
    // The band's loops compiled for the processor's instruction set, as the frame's bands.
    MP_RunSimd(
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                for (int x0 = 0; x0 < width; x0 += MP_SLOPE_CHUNK) {
                    const int count = std::min(MP_SLOPE_CHUNK, width - x0);
                    const size_t at = (size_t(y) * size_t(width) + size_t(x0)) * 3;
                    const uint16_t *px = job.source + at;
                    // The chunk's own luminances are taken from the base picture before any of its
                    // map values are stored; with one buffer for both, storing first would destroy
                    // the colours still to be read.
                    alignas(64) float centre[MP_SLOPE_CHUNK];
                    for (int i = 0; i < count; ++i)
                        centre[i] =
                            (float(px[3 * i]) * lumr + float(px[3 * i + 1]) * lumg + float(px[3 * i + 2]) * lumb) *
                            MP_INV_65535;
                    MP_SlopeSums sums[MP_SLOPE_CHUNK];
                    walk.chunkSums(x0, y, count, centre, sums);
                    uint16_t *out = job.destination + at;
                    for (int i = 0; i < count; ++i) {
                        // The factor 10 makes the directions steep: a weighted mean difference of
                        // 0.02 is stored as 0.7 (45874), and 0.05 already reaches the end of the
                        // range. The contrast is relative to the pixel's own luminance, so the
                        // same difference counts for more in a dark pixel, and the 0.001 keeps
                        // black from dividing by zero.
                        const MP_SlopeSums &s = sums[i];
                        const float hx = s.sx > 0.0f ? 10.0f * s.gx / s.sx : s.gx;
                        const float vy = s.sy > 0.0f ? 10.0f * s.gy / s.sy : s.gy;
                        // The pixel itself is always in its window: n is at least 1.
                        const float contrast = s.d / (centre[i] + 0.001f) / float(std::max(1, s.n)) * 0.5f + 0.5f;
                        out[3 * i] = glowStore(hx + 0.5f);
                        out[3 * i + 1] = glowStore(contrast);
                        out[3 * i + 2] = glowStore(vy + 0.5f);
                    }
                }
            }
        },
        first, end);
}

void MP_calcPixelFluidKirlianTaskTranspose(TaskFuncParams task)
{
    const MP_GlowJob &job = glowJobOf(task);
    int first, end;
    glowRows(task, first, end);
    const size_t width = size_t(job.width), height = size_t(job.height);
    for (int y = first; y < end; ++y)
        for (size_t x = 0; x < width; ++x) {
            // In a picture 4 wide and 3 high, pixel (2, 1) goes from index 1 x 4 + 2 = 6 to 2 x 3
            // + 1 = 7. Source and destination must be separate buffers, as a write may land on a
            // pixel not yet read.
            const uint16_t *from = job.source + (size_t(y) * width + x) * 3;
            uint16_t *to = job.destination + (x * height + size_t(y)) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
}

void MP_calcPixelFluidKirlianTaskUntranspose(TaskFuncParams task)
{
    // Width and height in the job are those of the upright picture, not of the turned source, and
    // the bands count upright rows.
    const MP_GlowJob &job = glowJobOf(task);
    int first, end;
    glowRows(task, first, end);
    const size_t width = size_t(job.width), height = size_t(job.height);
    for (int y = first; y < end; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint16_t *from = job.source + (x * height + size_t(y)) * 3;
            uint16_t *to = job.destination + (size_t(y) * width + x) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
}

void MP_calcGlowRescaleTask(TaskFuncParams task)
{
    const MP_GlowJob &job = glowJobOf(task);
    int first, end;
    glowRows(task, first, end);
    const float fx = job.fx, fy = job.fy, oy = job.oy;
    // Factors from a record may push a value past the channel: it is held to it.
    const auto held = [](float v) { return uint16_t(v > 0.0f ? std::min(v, 65535.0f) : 0.0f); };
    const size_t width = size_t(job.width);
    // The larger of first and end keeps an empty band empty; a negative end would otherwise become
    // a huge unsigned count.
    for (size_t i = size_t(first) * width, last = size_t(std::max(first, end)) * width; i < last; ++i) {
        uint16_t *px = job.destination + 3 * i;
        // A factor of 1 is not the identity but halves the offset: 65535 gives trunc(16383.75) =
        // 16383 and is stored as 49150. A factor near 2 keeps the strength.
        const float h = std::trunc((float(px[0]) - 32767.0f) * fx * 32767.0f / 65535.0f);
        // The shift oy acts on all pixels, flat ones included: at -0.1 a neutral 32767 becomes
        // 32767 - 3276 = 29491.
        const float v = std::trunc(((float(px[2]) - 32767.0f) * fy / 65535.0f + oy) * 32767.0f);
        px[0] = held(32767.0f + h);
        px[2] = held(32767.0f + v);
    }
}

int32_t MP_MT_GlowGradientMap(int32_t width, int32_t height, const uint16_t *base, uint16_t *map, MP_Params *params)
{
    if (!params || !base || !map)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    const int reach = MP_GlowGradientReach(params);
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<float>(size_t(width) * size_t(height));
    MP_SlopeTables tables;
    if (!planeBuffer || !tables.allocate(height))
        return MP_OUTOFMEMORY;
    float *plane = planeBuffer.as<float>();
    MP_MT_EffectLuminancePlane(width, height, base, plane, params);

    // The row widths are passed from their middle entry, so that kernel rows -reach..reach index
    // them directly.
    MP_SlopeWalk walk{plane,   width,   height, reach,   false,  params->lx + MP_MAX_KERNEL_HEIGHT,
                      nullptr, nullptr, 0,      nullptr, nullptr};
    // Kernel rows may reach one offset past R (odd row widths): the formula holds there too.
    const float reachValue = float(reach);
    // With a reach of 12, offset 1 weighs 12 / 2 = 6 and offset -3 weighs -12 / 4 = -3: near
    // pixels dominate and opposite sides count against each other.
    tables.complete(walk, [reachValue](int k) { return MP_Sign(float(k)) * reachValue / float(std::abs(k) + 1); });

    MP_GlowJob job;
    job.width = width;
    job.height = height;
    job.source = base;
    job.destination = map;
    job.walk = &walk;
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    MP_MT_RunMultiPassSplit(MP_calcPixelKirlianTaskGradient, &head, height, MP_UI_GetThreadCount(), 0);

    // A slider that is not finite counts as 0, since converting NaN to int below would be
    // undefined. At preview scale 1, 0.5 gives a blur of 12, while 0.03 gives 0.75, hence none.
    const float slider = std::isfinite(params->p[0][0]) ? MP_Clamp01(params->p[0][0]) : 0.0f;
    const int blur = int(std::sqrt(params->previewscalingfactor) * slider * 25.0f);
    if (blur > 0)
        MP_MT_BlurRGB16RedBlue(5 * blur, 5, width, height, map, map, 6, 6);
    return MP_SUCCESS;
}

void MP_MT_GlowRescaleDirections(int32_t width, int32_t height, uint16_t *map, float fx, float fy, float oy)
{
    if (!map || width < 1 || height < 1)
        return;
    MP_GlowJob job;
    job.width = width;
    job.height = height;
    job.destination = map;
    job.fx = fx;
    job.fy = fy;
    job.oy = oy;
    // No parameter record is attached, so the rescaling task must take its values from the job
    // alone.
    TaskFuncParams head{};
    head.job = &job;
    MP_MT_RunRowBands(MP_calcGlowRescaleTask, &head, height, MP_BandsPerThread * MP_UI_GetThreadCount());
}

int32_t MP_GlowFlattenPicture(int32_t width, int32_t height, uint16_t *source, uint16_t *flat, const MP_Params *params,
                              const MP_ProgressWindow &whole)
{
    // The contrast step reads the slider rows with meanings of its own, so it gets a changed copy
    // and the operator's settings stay as they are.
    auto flatten = std::make_unique<MP_Params>(*params);
    flatten->p[0][0] = 0.2f;
    flatten->p[1][0] = 0.0f;
    for (int i = 0; i < 6; ++i) {
        // Curve points are stored as pairs: (0, 1), (0.2, 1) up to (1, 1).
        flatten->p[2][2 * i] = 0.2f * float(i);
        flatten->p[2][2 * i + 1] = 1.0f;
    }
    flatten->p[3][0] = 0.0f;
    flatten->p[3][1] = 100.0f;
    std::fill(std::begin(flatten->p[4]), std::end(flatten->p[4]), 0.0f);
    MP_SetProgressWindow({whole.stepId, whole.offset, whole.scale * 0.1f});
    const int32_t code = MP_calcPixelLocalContrast(width, height, source, flat, 6, 6, flatten.get());
    // The window moves on even when the step failed; the code is returned afterwards.
    MP_SetProgressWindow({whole.stepId, whole.offset + whole.scale * 0.1f, whole.scale * 0.9f});
    return code;
}

int MP_GlowTrackSteps(float start, float decay, int limit)
{
    float intensity = start;
    int steps = 0;
    // From 1 with decay 0.5, 13 steps leave 0.000122 and the 14th leaves 0.000061, so the result
    // is 14. A start below 0.0001 or NaN gives 0, and a decay of 1 or more is ended by the limit.
    // The repeated product keeps the rounding of a track that multiplies step by step, which a
    // logarithm would not.
    while (intensity >= 0.0001f && steps < limit) {
        intensity *= decay;
        ++steps;
    }
    return steps;
}

int32_t MP_GlowTurnedMap(int32_t width, int32_t height, uint16_t *source, MP_Params *params,
                         const MP_ProgressWindow &whole, MP_WorkBuffer &turned,
                         const std::function<void(uint16_t *map)> &shapeMap)
{
    // Emptied first and filled last, so that an early return cannot leave an older map in the
    // caller's hands.
    turned = MP_WorkBuffer();
    const size_t samples = size_t(width) * size_t(height) * 3;
    MP_WorkBuffer flat = MP_GetWorkBuffer<uint16_t>(samples);
    if (!flat)
        return MP_OUTOFMEMORY;
    // Without the flattened picture there is nothing to trace from: the run stops here.
    const int32_t flattened = MP_GlowFlattenPicture(width, height, source, flat.as<uint16_t>(), params, whole);
    if (flattened != MP_SUCCESS)
        return flattened == MP_ABORTED ? MP_ABORTED : MP_OUTOFMEMORY;

    MP_WorkBuffer map = MP_GetWorkBuffer<uint16_t>(samples);
    MP_WorkBuffer turnedMap = map ? MP_GetWorkBuffer<uint16_t>(samples + 1) : MP_WorkBuffer();
    if (!turnedMap)
        return MP_OUTOFMEMORY;
    if (MP_MT_GlowGradientMap(width, height, flat.as<uint16_t>(), map.as<uint16_t>(), params) != MP_SUCCESS)
        return MP_OUTOFMEMORY;
    // Three full-size images are held up to here; the flattened one is no longer needed once the
    // gradient is taken.
    flat = MP_WorkBuffer();
    // The gradient map reports success without looking at the abort flag, so a map cut short has
    // to be caught here, before the caller's reshaping sees it.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    // Reshaping happens while the map is still upright, with rows of width pixels.
    if (shapeMap)
        shapeMap(map.as<uint16_t>());

    MP_GlowJob job;
    job.width = width;
    job.height = height;
    job.source = map.as<uint16_t>();
    job.destination = turnedMap.as<uint16_t>();
    TaskFuncParams head{};
    head.job = &job;
    // Turning moves pixels but does not swap their channels: channel 0 still means the picture's
    // horizontal direction and channel 2 its vertical one.
    MP_MT_RunRowBands(MP_calcPixelFluidKirlianTaskTranspose, &head, height, MP_BandsPerThread * MP_UI_GetThreadCount());
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    turned = std::move(turnedMap);
    return MP_SUCCESS;
}
