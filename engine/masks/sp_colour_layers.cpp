// Colour filters and colorize layers of the selective painter's local effects.
//
// A colour filter weighs the three channels as a coloured glass does for monochrome film
// and moves each pixel's brightness toward that filtered grey, scaling all three channels
// by one gain so the pixel keeps its colour ratios. A colorize layer replaces the pixel by
// a tint: the tint colour scaled by a level between white and the pixel's mean brightness,
// shaped by a power curve (brightness) and, in the midtones, by a contrast factor.
//
// Both weigh their change by opacity x mask value in 14-bit fixed point: e = trunc(opacity
// x 16384), weight = ((e x m) >> 14) x (1 / 65535), so a mask value of 0 leaves the pixel
// alone.

#include "masks/sp_colour_layers.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

// Red, green and blue content of the filter hue at the sector corners 0, 60, .., 300 degrees.
constexpr float kSPColourFilterRed[6] = {1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f};
constexpr float kSPColourFilterGreen[6] = {0.1f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f};
constexpr float kSPColourFilterBlue[6] = {0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f};

constexpr int kSPColourCurveSize = 65536;

struct SPColourFilterJob : MP_SPEffectsJob {
    int32_t opacityWeight = 0; // trunc(opacity x 16384)
    float weights[3] = {};
    float norm = 1.0f; // 1 / (sum of the weights), or 1 when that sum is not above 0
};

struct SPColorizeJob : MP_SPEffectsJob {
    int32_t opacityWeight = 0;
    int32_t mode = 0;
    float tint[3] = {}; // destination colour, 0..1
    float luminance = 0.0f;
    float contrastFactor = 0.0f; // -0.5 .. 1, 0 at the neutral contrast 0.5
    const float *curve = nullptr;
};

struct SPColorizeCurveJob : MP_JobBlock {
    float *curve = nullptr;
    float exponent = 1.0f;
};

// The area of a step held to the image, so a caller's rectangle can never reach outside it;
// false when nothing is left, or the step has nothing to work on.
bool spColourLayersArea(const SPEffectParams *params, const uint16_t *mask, const int32_t *columnMap,
                        const int32_t *rowMap, int &x0, int &y0, int &x1, int &y1)
{
    if (!params || !params->destination || !mask || !columnMap || !rowMap)
        return false;
    const int64_t w = std::min<int64_t>(params->out_width, INT32_MAX);
    const int64_t h = std::min<int64_t>(params->out_height, INT32_MAX);
    x0 = int(std::clamp<int64_t>(x0, 0, w));
    x1 = int(std::clamp<int64_t>(x1, 0, w));
    y0 = int(std::clamp<int64_t>(y0, 0, h));
    y1 = int(std::clamp<int64_t>(y1, 0, h));
    return x0 < x1 && y0 < y1 && params->mask_width > 0 && params->mask_height > 0;
}

// The 14-bit opacity weight of a layer, its opacity held to 0..1 (a NaN to 0).
int32_t spColourOpacityWeight(float opacity)
{
    return int32_t(MP_Clamp01(opacity) * 16384.0f);
}

// Pixels are taken in runs of a row: the run's weights (a gather through the column map)
// and its channels as separate planes first, then the arithmetic over the planes without
// branches, which the compiler vectorises, and last the results back into the pixels. A
// mask value of 0 gives the weight 0, and the filter and the direct tint then give the
// pixel back exactly as it was (gain 1, or a mix that keeps the whole pixel).
constexpr int kSPColourRun = 256;

struct SPColourRun {
    alignas(32) float weight[kSPColourRun];
    alignas(32) float channel[3][kSPColourRun]; // 16-bit values as floats
    alignas(32) int32_t result[3][kSPColourRun];
};

void spColourLoadRun(const uint16_t *maskRow, const int32_t *columns, int32_t opacityWeight, const uint16_t *pixel,
                     int count, SPColourRun &run)
{
    for (int i = 0; i < count; ++i)
        run.weight[i] = float((opacityWeight * int32_t(maskRow[columns[i]])) >> 14) * (1.0f / 65535.0f);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            run.channel[c][i] = float(pixel[3 * i + c]);
}

void spColourStoreRun(const SPColourRun &run, int count, uint16_t *pixel)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            pixel[3 * i + c] = uint16_t(run.result[c][i]);
}

void spColourFilterBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPColourFilterJob *>(task.job);
    const SPEffectParams &params = *job.params;
    const uint16_t *mask = params.filter_mask[job.index];
    const size_t maskWidth = params.mask_width;
    const size_t width = params.out_width;
    const float wR = job.weights[0], wG = job.weights[1], wB = job.weights[2], norm = job.norm;
    SPColourRun run;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = mask + size_t(job.rowMap[y]) * maskWidth;
        for (int first = job.x0; first < job.x1; first += kSPColourRun) {
            const int count = std::min(kSPColourRun, job.x1 - first);
            uint16_t *pixel = params.destination + (size_t(y) * width + size_t(first)) * 3;
            spColourLoadRun(maskRow, job.columnMap + first, job.opacityWeight, pixel, count, run);
            for (int i = 0; i < count; ++i) {
                const float tm = run.weight[i];
                const float r = run.channel[0][i], g = run.channel[1][i], b = run.channel[2][i];
                const float filtered = (r * wR + g * wG + b * wB) * norm;
                const float mean = (r + g + b) * 0.33333f;
                const float gain =
                    std::max(1.0f - tm + std::min(filtered, 65535.0f) * tm / std::max(mean, 0.001f), 0.0f);
                run.result[0][i] = int32_t(std::min(gain * r, 65535.0f));
                run.result[1][i] = int32_t(std::min(gain * g, 65535.0f));
                run.result[2][i] = int32_t(std::min(gain * b, 65535.0f));
            }
            spColourStoreRun(run, count, pixel);
        }
    }
}

void spColorizeCurveSlice(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPColorizeCurveJob *>(task.job);
    for (int i = task.firstRow; i < task.endRow; ++i)
        job.curve[i] = std::pow(float(i) / 65535.0f, job.exponent) * 65535.0f;
}

// The tint levels of a run: the level between white and the pixel's mean, times the tint
// colour, looked up in the curve; and the run's midtone weights.
void spColorizeTintRun(const SPColorizeJob &job, const SPColourRun &run, int count, float (*tintLevel)[kSPColourRun],
                       float *midtone)
{
    alignas(32) int32_t index[3][kSPColourRun];
    const float lum = job.luminance;
    for (int i = 0; i < count; ++i) {
        const float mean = (run.channel[0][i] + run.channel[1][i] + run.channel[2][i]) * 0.33333f;
        const float level = (1.0f - lum) * 65535.0f + mean * lum;
        // 1 at mid grey, 0 at black and white.
        const float fromMid = std::fabs(0.5f - mean / 65535.0f) * 2.0f;
        midtone[i] = 1.0f - fromMid * fromMid;
        index[0][i] = int32_t(level * job.tint[0]) & 0xFFFF;
        index[1][i] = int32_t(level * job.tint[1]) & 0xFFFF;
        index[2][i] = int32_t(level * job.tint[2]) & 0xFFFF;
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            tintLevel[c][i] = job.curve[index[c][i]];
}

// Walks the task's rows of the colorize layer in runs: loads each run's mask weights and
// channels, tints them, and hands fn(run, count, tintLevel, midtone, pixel) the run.
template <class Fn> void spColorizeRuns(const SPColorizeJob &job, const TaskFuncParams &task, Fn &&fn)
{
    const SPEffectParams &params = *job.params;
    const uint16_t *mask = params.colorize_mask[job.index];
    const size_t maskWidth = params.mask_width;
    const size_t width = params.out_width;
    SPColourRun run;
    alignas(32) float midtone[kSPColourRun];
    alignas(32) float tintLevel[3][kSPColourRun];
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = mask + size_t(job.rowMap[y]) * maskWidth;
        for (int first = job.x0; first < job.x1; first += kSPColourRun) {
            const int count = std::min(kSPColourRun, job.x1 - first);
            uint16_t *pixel = params.destination + (size_t(y) * width + size_t(first)) * 3;
            spColourLoadRun(maskRow, job.columnMap + first, job.opacityWeight, pixel, count, run);
            spColorizeTintRun(job, run, count, tintLevel, midtone);
            fn(run, count, tintLevel, midtone, pixel);
        }
    }
}

void spColorizeDirectBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPColorizeJob *>(task.job);
    const float contrast = job.contrastFactor;
    spColorizeRuns(job, task,
                   [&](SPColourRun &run, int count, const float(&tintLevel)[3][kSPColourRun],
                       const float(&midtone)[kSPColourRun], uint16_t *pixel) {
                       for (int c = 0; c < 3; ++c)
                           for (int i = 0; i < count; ++i) {
                               const float wm = midtone[i];
                               const float t = tintLevel[c][i];
                               const float tinted = ((t - 32767.5f) * contrast + t) * wm + (1.0f - wm) * t;
                               const float v = (1.0f - run.weight[i]) * run.channel[c][i] + tinted * run.weight[i];
                               run.result[c][i] = int32_t(v > 0.0f ? std::min(v, 65535.0f) : 0.0f);
                           }
                       spColourStoreRun(run, count, pixel);
                   });
}

// Through the layer blend mode, in 0..1 units. Pixels under a mask value of 0 are skipped:
// the trip through 0..1 units would not give every 16-bit value back.
void spColorizeBlendBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPColorizeJob *>(task.job);
    const float contrast = job.contrastFactor;
    spColorizeRuns(job, task,
                   [&](SPColourRun &run, int count, const float(&tintLevel)[3][kSPColourRun],
                       const float(&midtone)[kSPColourRun], uint16_t *pixel) {
                       for (int i = 0; i < count; ++i) {
                           const float d = run.weight[i];
                           if (d == 0.0f)
                               continue;
                           const float wm = midtone[i];
                           float shaped[3];
                           for (int c = 0; c < 3; ++c) {
                               const float t = tintLevel[c][i] / 65535.0f;
                               shaped[c] = MP_Clamp01(((t - 0.5f) * contrast + t) * wm + (1.0f - wm) * t);
                           }
                           const MP_Color lower = {run.channel[0][i] / 65535.0f, run.channel[1][i] / 65535.0f,
                                                   run.channel[2][i] / 65535.0f};
                           const MP_Color blended =
                               MP_calcLayerMethodOpacity(lower, MP_Color{shaped[0], shaped[1], shaped[2]}, job.mode);
                           const float keep = 1.0f - d;
                           const MP_Color mixed = {MP_Clamp01(keep * lower.r + blended.r * d),
                                                   MP_Clamp01(keep * lower.g + blended.g * d),
                                                   MP_Clamp01(keep * lower.b + blended.b * d)};
                           MP_StoreRGB16(mixed, pixel + 3 * i);
                       }
                   });
}

} // namespace

bool MP_CalcSPColorFilterWeights(float hue, float strength, float weights[3])
{
    if (!std::isfinite(hue) || !std::isfinite(strength))
        return false;
    // Around the circle, so that no hue picks a sector outside the tables; 0..360 unchanged.
    hue = std::fmod(hue, 360.0f);
    if (hue < 0.0f)
        hue += 360.0f;
    const float e = hue / 360.0f * 6.0f;
    const int sector0 = int(e) % 6;
    const int sector1 = (int(e) + 1) % 6;
    const float f = e - std::floor(e);
    const float u = strength * 4.0f;
    const float base = (1.0f - u) * 0.5f;
    const auto weight = [&](const float(&table)[6]) {
        return ((1.0f - f) * table[sector0] + f * table[sector1]) * u + base;
    };
    weights[0] = weight(kSPColourFilterRed);
    weights[1] = weight(kSPColourFilterGreen);
    weights[2] = weight(kSPColourFilterBlue);
    return true;
}

void MP_CalcSPEffects_ColorFilter(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, float hue, float strength)
{
    if (!params || layer < 0 || layer >= SPEffectParams::kColorFilterMasks)
        return;
    SPColourFilterJob job;
    if (!spColourLayersArea(params, params->filter_mask[layer], columnMap, rowMap, x0, y0, x1, y1) ||
        !MP_CalcSPColorFilterWeights(hue, strength, job.weights))
        return;
    const float sum = job.weights[0] + job.weights[1] + job.weights[2];
    job.norm = sum > 0.0f ? 1.0f / sum : 1.0f;
    job.opacityWeight = spColourOpacityWeight(params->filter_opacity[layer]);
    job.width = int32_t(params->out_width);
    job.height = int32_t(params->out_height);
    job.params = params;
    job.index = layer;
    job.x0 = x0;
    job.x1 = x1;
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunSPEffectsBands(spColourFilterBand, &task, y0, y1);
}

float MP_CalcSPColorizeExponent(float brightness)
{
    const float base = (1.0f - MP_Clamp01(brightness)) * 2.0f;
    return base > 1.0f ? std::pow(base, 2.5f) : base * 0.85f + 0.15f;
}

void MP_CalcSPEffects_Colorize(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                               const int32_t *columnMap, const int32_t *rowMap)
{
    if (!params || layer < 0 || layer >= SPEffectParams::kColorizeMasks ||
        !spColourLayersArea(params, params->colorize_mask[layer], columnMap, rowMap, x0, y0, x1, y1))
        return;

    // The tint curve is this run's own: nothing else fills it while the pixels read it.
    MP_WorkBuffer curve = MP_GetWorkBuffer<float>(kSPColourCurveSize);
    if (!curve)
        return;
    SPColorizeCurveJob curveJob;
    curveJob.curve = curve.as<float>();
    curveJob.exponent = MP_CalcSPColorizeExponent(params->colorize_brightness[layer]);
    TaskFuncParams curveTask{};
    curveTask.job = &curveJob;
    MP_MT_RunTableSlices(spColorizeCurveSlice, &curveTask, std::max(1, MP_UI_GetThreadCount()));
    // A cancel may have left slices of the curve unwritten: no pixel may read them.
    if (MP_UI_GetAbort() != 0)
        return;

    SPColorizeJob job;
    const float contrast = MP_Clamp01(params->colorize_contrast[layer]);
    job.contrastFactor = (contrast < 0.5f ? contrast * 0.5f + 0.25f : contrast) * 2.0f - 1.0f;
    job.luminance = MP_Clamp01(params->colorize_luminance[layer]);
    job.tint[0] = MP_Clamp01(params->colorize_red[layer]);
    job.tint[1] = MP_Clamp01(params->colorize_green[layer]);
    job.tint[2] = MP_Clamp01(params->colorize_blue[layer]);
    job.mode = params->colorize_layer_fx[layer];
    job.curve = curve.as<float>();
    job.opacityWeight = spColourOpacityWeight(params->colorize_opacity[layer]);
    job.width = int32_t(params->out_width);
    job.height = int32_t(params->out_height);
    job.params = params;
    job.index = layer;
    job.x0 = x0;
    job.x1 = x1;
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunSPEffectsBands(job.mode < 1 ? spColorizeDirectBand : spColorizeBlendBand, &task, y0, y1);
}
