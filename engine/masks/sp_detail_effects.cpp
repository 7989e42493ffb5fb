// Neighbourhood effects of the selective painter: blur, sharpen, details raised and
// lowered, beauty and red eyes, each weighted by its painted mask.

#include "masks/sp_detail_effects.h"

#include "core/blur.h"
#include "masks/sp_effects.h"
#include "masks/sp_luminance_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace
{

constexpr float kSPDetailUnit = 1.5259022e-5f; // 1 / 65535

struct SPDetailJob : MP_SPEffectsJob {
    uint16_t *image = nullptr;      // the destination, written in place
    const uint16_t *mask = nullptr; // the slot's mask
    size_t maskWidth = 0;
    const uint16_t *plane = nullptr; // luminance plane, or the blurred source for Blur
    int32_t weight = 0;              // opacity x strength in 14-bit fixed point (e or f)
};

float spDetailClamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

uint16_t spDetailStore(float v)
{
    return uint16_t(int(spDetailClamp01(v) * 65535.0f));
}

// A slot's weight int(opacity x strength x 16384); the opacity is held to 0..1 (a NaN to 0)
// so that the 14-bit blends can neither overflow nor leave the 16-bit range.
int32_t spDetailWeight(float opacity, float strength)
{
    const float held = opacity == opacity ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
    return int32_t(held * strength * 16384.0f);
}

// Fills the job's common part; false when something the step needs is missing.
bool spDetailPrepare(SPDetailJob &job, SPEffectParams *params, int slot, int x0, int x1, const int32_t *columnMap,
                     const int32_t *rowMap, uint16_t *scratch, int32_t smartMode, float strength, bool needsScratch)
{
    if (!params || slot < 0 || slot >= SPEffectParams::kEffectMasks || !params->destination ||
        !params->effect_mask[slot] || !columnMap || !rowMap || (needsScratch && !scratch))
        return false;
    job.width = int32_t(params->out_width);
    job.height = int32_t(params->out_height);
    job.params = params;
    job.index = slot;
    job.x0 = std::max(x0, 0);
    job.x1 = std::min(x1, job.width);
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    job.scratch = scratch;
    job.smartMode = smartMode;
    job.image = params->destination;
    job.mask = params->effect_mask[slot];
    job.maskWidth = params->mask_width;
    job.weight = spDetailWeight(params->effect_opacity[slot], strength);
    return job.x0 < job.x1;
}

void spDetailRun(MP_TaskFunc worker, SPDetailJob &job, int y0, int y1)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunSPEffectsBands(worker, &task, std::max(y0, 0), std::min(y1, job.height));
}

// The luminance plane of radius R blurred by a box of kernel size R in three passes. The
// plane is built only around the rectangle, and the blur's total reach is R, so the
// rectangle reads nothing beyond what was built; the rest of the plane is cleared first
// so that the blur never reads undefined memory.
void spDetailBlurredLuminance(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1)
{
    const int w = int(params->out_width);
    const int h = int(params->out_height);
    const int radius = std::max(3, int(float(std::max(w, h)) * 0.02f));
    if (x0 - radius > 0 || y0 - radius > 0 || x1 + radius < w || y1 + radius < h)
        std::fill(scratch, scratch + size_t(w) * size_t(h), uint16_t(0));
    MP_CalcSPLuminanceMap(params, scratch, x0, y0, x1, y1, radius);
    // A blur that cannot get its memory leaves the plane unblurred, which the steps accept.
    MP_MT_BlurUnsignedShortBufferKernelSize(radius, 3, w, h, scratch, scratch, 0, 2);
}

void spDetailBlurBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPDetailJob *>(task.job);
    const size_t w = size_t(job.width);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskWidth;
        for (int x = job.x0; x < job.x1; ++x) {
            const int32_t k = (job.weight * int32_t(maskRow[job.columnMap[x]])) >> 16;
            if (k == 0)
                continue;
            const size_t at = (size_t(y) * w + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                job.image[at + c] = uint16_t((k * int32_t(job.plane[at + c]) + (16384 - k) * job.image[at + c]) >> 14);
        }
    }
}

void spDetailSharpenBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPDetailJob *>(task.job);
    const int w = job.width;
    const bool smart = job.smartMode != 0;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskWidth;
        const uint16_t *above = job.plane + size_t(std::max(y - 1, 0)) * size_t(w);
        const uint16_t *row = job.plane + size_t(y) * size_t(w);
        const uint16_t *below = job.plane + size_t(std::min(y + 1, job.height - 1)) * size_t(w);
        for (int x = job.x0; x < job.x1; ++x) {
            const int32_t m = maskRow[job.columnMap[x]];
            if (m == 0)
                continue;
            // Neighbours clamped to the image at its edges.
            const int left = x > 0 ? x - 1 : 0;
            const int right = x + 1 < w ? x + 1 : w - 1;
            const int32_t lc = row[x];
            int32_t fx = lc, gn = lc;
            for (const uint16_t *r : {above, row, below})
                for (const int at : {left, x, right}) {
                    fx = std::max<int32_t>(fx, r[at]);
                    gn = std::min<int32_t>(gn, r[at]);
                }
            if (fx == gn)
                continue; // a flat neighbourhood has gain 1: the pixel stays as it is

            const float range = std::min(float(fx - gn) * 0.00045777066f, 1.5f); // 30 / 65535 per step
            const float tw = float((job.weight * m) >> 14) * kSPDetailUnit;
            const int32_t span = (fx >> 1) - (gn >> 1) + 32768;
            // A black centre (channel sum at most 2) has the minimum 0 as well; its stretch
            // is taken at the limit Lc -> 0, 65535 / span, instead of 0 / 0.
            const float stretch =
                lc == 0 ? 65535.0f / float(span) : float(lc - (gn >> 1)) / (float(lc) / 65535.0f * float(span));
            const float a = 1.0f - tw + (1.0f - range + stretch * range) * tw;

            uint16_t *px = job.image + (size_t(y) * size_t(w) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c) {
                const float v = float(px[c]) * kSPDetailUnit;
                float out;
                if (!smart) {
                    out = spDetailClamp01(v * a + (v * a - v) * 0.5f);
                } else {
                    // Small changes pass almost whole, large ones are damped.
                    const float c1 = spDetailClamp01(v * (1.5f * a - 0.5f));
                    out = c1 - std::sqrt(std::fabs(c1 - v)) * (c1 - v);
                }
                px[c] = spDetailStore(out);
            }
        }
    }
}

// The common end of Details, Details_Neg and Beauty: the gain B applied to the channels,
// rescaled so that the pixel's colour ratios stay, plain or damped.
void spDetailApplyGain(uint16_t *px, const std::array<float, 3> &ch, float mean, float gain, bool smart)
{
    const float sum = spDetailClamp01(gain * ch[0]) + spDetailClamp01(gain * ch[1]) + spDetailClamp01(gain * ch[2]);
    const float s = sum * 0.33333f / (mean + 0.001f);
    for (int c = 0; c < 3; ++c) {
        const float ec = spDetailClamp01(s * ch[c]);
        if (!smart) {
            px[c] = spDetailStore(ec);
        } else {
            const float d = ec - ch[c];
            px[c] = spDetailStore(ec - 0.5f * (std::sqrt(std::fabs(d)) + std::fabs(d)) * d);
        }
    }
}

// Calls fn(m, at) for each pixel of the task's rows in columns x0..x1 whose mask value m is
// not 0; `at` is the pixel's index in the image (times 3 for its channels).
template <class Fn> void spDetailMaskedPixels(const SPDetailJob &job, const TaskFuncParams &task, Fn &&fn)
{
    const size_t w = size_t(job.width);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskWidth;
        for (int x = job.x0; x < job.x1; ++x) {
            const int32_t m = maskRow[job.columnMap[x]];
            if (m != 0)
                fn(m, size_t(y) * w + size_t(x));
        }
    }
}

// The pixel's channels as 0..1, at least one level each.
inline std::array<float, 3> spDetailChannels(const uint16_t *px)
{
    return {std::max(float(px[0]) * kSPDetailUnit, kSPDetailUnit),
            std::max(float(px[1]) * kSPDetailUnit, kSPDetailUnit),
            std::max(float(px[2]) * kSPDetailUnit, kSPDetailUnit)};
}

void spDetailDetailsBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPDetailJob *>(task.job);
    const bool smart = job.smartMode != 0;
    spDetailMaskedPixels(job, task, [&](int32_t m, size_t at) {
        uint16_t *px = job.image + at * 3;
        const std::array<float, 3> ch = spDetailChannels(px);
        const float o = float((job.weight * m) >> 14) * kSPDetailUnit;
        const float mean = (ch[0] + ch[1] + ch[2]) * 0.33333f;
        const float q = 1.0f / (float(job.plane[at]) / 65535.0f + 0.001f);

        float u = 1.0f - o + q * mean * o;
        u = u * (1.0f - o + u * mean * q * o);
        const float v = std::min(u * mean, 1.0f);
        const float agree = 1.0f - std::fabs(mean - v);
        const float fromMid = std::fabs(0.5f - mean);
        const float midWeight = 1.0f - fromMid * fromMid * 4.0f; // 1 at mid-grey, 0 at the ends
        const float gain = 1.0f - midWeight + (1.0f - agree + agree * u) * midWeight;
        spDetailApplyGain(px, ch, mean, gain, smart);
    });
}

// Details_Neg and Beauty: a pixel brighter than its blurred surroundings gets a gain
// below 1, a darker one above 1, so local detail is flattened.
void spDetailFlattenBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPDetailJob *>(task.job);
    const bool smart = job.smartMode != 0;
    spDetailMaskedPixels(job, task, [&](int32_t m, size_t at) {
        uint16_t *px = job.image + at * 3;
        const std::array<float, 3> ch = spDetailChannels(px);
        const float t = float((job.weight * m) >> 14) * kSPDetailUnit;
        const float mean = (ch[0] + ch[1] + ch[2]) * 0.333333f;
        const float o = 1.0f - std::fabs(0.5f - mean) * 2.0f; // 1 at mid-grey, 0 at the ends
        const float q = 1.0f / (float(job.plane[at]) / 65535.0f + 0.001f);

        const float v = t + 1.0f - q * mean * t;
        const float gain = 1.0f - o + (t + 1.0f - v * mean * q * t) * v * o;
        spDetailApplyGain(px, ch, mean, gain, smart);
    });
}

void spDetailRedeyesBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPDetailJob *>(task.job);
    spDetailMaskedPixels(job, task, [&](int32_t m, size_t at) {
        const int32_t k = (job.weight * m) >> 16;
        uint16_t *px = job.image + at * 3;
        const float rr = float(px[0]) / 65535.0f;
        const float sgb = float(px[1]) / 65535.0f + float(px[2]) / 65535.0f;
        const float half = sgb * 0.5f;
        const float ratio = rr / (half > 0.0f ? half : 0.001f);
        float rn = rr;
        if (ratio > 0.5000001f) {
            const float a = std::min((ratio - 0.5000001f) * 0.75f, 1.0f);
            rn = (1.0f - a) * rr + sgb * a * 0.5f;
        }
        rn = spDetailClamp01(rn);
        // Both products truncated; int(rr x 65535) may be one below the red value.
        px[0] = uint16_t((k * int32_t(rn * 65535.0f) + (16384 - k) * int32_t(rr * 65535.0f)) >> 14);
    });
}

// Details, Details_Neg and Beauty: the band worker over the blurred luminance plane of the
// destination, with the weight factor of the step.
void spDetailRunOnBlurredLuminance(MP_TaskFunc band, SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                   const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                   int32_t smartMode, float factor)
{
    SPDetailJob job;
    if (!spDetailPrepare(job, params, slot, x0, x1, columnMap, rowMap, scratch, smartMode, factor, true))
        return;
    spDetailBlurredLuminance(params, scratch, x0, y0, x1, y1);
    job.plane = scratch;
    spDetailRun(band, job, y0, y1);
}

} // namespace

void MP_CalcSPEffects_Blur(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                           const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    SPDetailJob job;
    if (!spDetailPrepare(job, params, slot, x0, x1, columnMap, rowMap, scratch, smartMode, 1.0f, true))
        return;
    job.plane = scratch;
    spDetailRun(spDetailBlurBand, job, y0, y1);
}

void MP_CalcSPEffects_Sharpen(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    SPDetailJob job;
    if (!spDetailPrepare(job, params, slot, x0, x1, columnMap, rowMap, scratch, smartMode, 1.0f, true))
        return;
    MP_CalcSPLuminanceMap(params, scratch, x0, y0, x1, y1, 1);
    job.plane = scratch;
    spDetailRun(spDetailSharpenBand, job, y0, y1);
}

void MP_CalcSPEffects_Details(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    spDetailRunOnBlurredLuminance(spDetailDetailsBand, params, slot, x0, y0, x1, y1, columnMap, rowMap, scratch,
                                  smartMode, 1.0f);
}

void MP_CalcSPEffects_Details_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    spDetailRunOnBlurredLuminance(spDetailFlattenBand, params, slot, x0, y0, x1, y1, columnMap, rowMap, scratch,
                                  smartMode, 0.75f);
}

void MP_CalcSPEffects_Beauty(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                             const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    spDetailRunOnBlurredLuminance(spDetailFlattenBand, params, slot, x0, y0, x1, y1, columnMap, rowMap, scratch,
                                  smartMode, 0.5f);
}

void MP_CalcSPEffects_Redeyes(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode)
{
    SPDetailJob job;
    if (!spDetailPrepare(job, params, slot, x0, x1, columnMap, rowMap, scratch, smartMode, 1.0f, false))
        return;
    spDetailRun(spDetailRedeyesBand, job, y0, y1);
}
