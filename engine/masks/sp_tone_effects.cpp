// The selective painter's tone effects: per-pixel steps of the local-effect composite.
// Blends, colour intensity and contrast use 14-bit integer weights; the exposure curves
// work in single precision with the fourth root taken from the engine's start-up table.

#include "masks/sp_tone_effects.h"

#include "core/engine_init.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "masks/sp_effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace
{

constexpr float kSPToneUnit = 1.5259022e-5f; // 1 / 65535

// One step's pixel pass: the composite's job plus what every row needs.
struct SPToneJob : MP_SPEffectsJob {
    const uint16_t *mask = nullptr;
    size_t maskStride = 0; // mask values per mask row
    uint16_t *destination = nullptr;
    const uint16_t *unprocessed = nullptr;
    size_t stride = 0; // values per image row
    int32_t e = 0;     // trunc(opacity x 16384), 0..16384
};

// The opacity is held to 0..1 (not a number: 0); above 1 the weights would pass 16384
// and the blends and contrast would overshoot and wrap.
int32_t spToneOpacityWeight(float opacity)
{
    if (!(opacity > 0.0f))
        return 0;
    return int32_t(std::min(opacity, 1.0f) * 16384.0f);
}

inline uint16_t spToneClampStore(int32_t value)
{
    return uint16_t(std::clamp(value, 0, 65535));
}

// The HSV saturation (max - min) / max of a pixel as 0..1 floats.
inline float spToneSaturation(const uint16_t *d)
{
    const float r = float(d[0]) * kSPToneUnit;
    const float g = float(d[1]) * kSPToneUnit;
    const float b = float(d[2]) * kSPToneUnit;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    return (high - low) / (high + 1e-20f);
}

struct SPToneOriginalBlend {
    static constexpr bool kReadsUnprocessed = true;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *u)
    {
        // k is 0 where nothing is painted, and the blend then gives d back exactly: no
        // branch, so that the row runs as vector code.
        const int32_t k = (job.e * m) >> 16;
        for (int c = 0; c < 3; ++c)
            d[c] = uint16_t((k * int32_t(u[c]) + (16384 - k) * int32_t(d[c])) >> 14);
    }
};

// Unlike the other steps it also works where nothing is painted: there the unprocessed
// picture comes back.
struct SPToneEffectBlend {
    static constexpr bool kReadsUnprocessed = true;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *u)
    {
        const int32_t k = (job.e * m) >> 16;
        if (k >= 16383)
            return;
        for (int c = 0; c < 3; ++c)
            d[c] = uint16_t((k * int32_t(d[c]) + (16384 - k) * int32_t(u[c])) >> 14);
    }
};

// The exposure steps: their row pass is spToneExposeRows below.
template <bool Smart> struct SPToneExposeNeg {
    static constexpr bool kReadsUnprocessed = false;
};

template <bool Smart> struct SPToneExpose {
    static constexpr bool kReadsUnprocessed = false;
};

template <bool Smart> struct SPToneColorIntensity {
    static constexpr bool kReadsUnprocessed = false;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *)
    {
        if (m == 0)
            return;
        const int32_t k = (job.e * m) >> 16;
        const int32_t mean = (int32_t(d[0]) + int32_t(d[1]) + int32_t(d[2])) / 3;
        // Weakly coloured pixels gain more than strongly coloured ones.
        const int32_t q = Smart ? 255 - int32_t(spToneSaturation(d) * 255.0f) : 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t v = d[c];
            const int32_t lift = (k * (v - mean)) >> 14;
            d[c] = spToneClampStore(Smart ? v + ((lift * q * 2) >> 8) : v + lift * 2);
        }
    }
};

template <bool Smart> struct SPToneColorIntensityNeg {
    static constexpr bool kReadsUnprocessed = false;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *)
    {
        if (m == 0)
            return;
        const int32_t k = (job.e * m) >> 16;
        const int32_t mean = (int32_t(d[0]) + int32_t(d[1]) + int32_t(d[2])) / 3;
        if (!Smart) {
            for (int c = 0; c < 3; ++c)
                d[c] = uint16_t(((16384 - k) * int32_t(d[c]) + mean * k) >> 14);
            return;
        }
        // The weight acts quadratically, and strongly coloured pixels lose more.
        const int32_t k2 = (k * k) >> 14;
        const int32_t j = (k2 * int32_t(spToneSaturation(d) * 255.0f)) >> 8;
        for (int c = 0; c < 3; ++c) {
            const int32_t toward = (mean * k2 + (16384 - k2) * int32_t(d[c])) >> 14;
            d[c] = uint16_t((mean * j + (16384 - j) * toward) >> 14);
        }
    }
};

struct SPToneColorShift {
    static constexpr bool kReadsUnprocessed = true;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *u)
    {
        const int32_t k = (job.e * m) >> 16;
        if (k < 1)
            return;
        // The unprocessed colour scaled to the processed channel sum; a black unprocessed
        // pixel has nothing to scale (the ratio then only meets zero channels).
        const float o = float(k * 4) * kSPToneUnit;
        const float sum = float(int32_t(d[0]) + int32_t(d[1]) + int32_t(d[2])) + 0.001f;
        const float sumOriginal = float(int32_t(u[0]) + int32_t(u[1]) + int32_t(u[2])) + 0.001f;
        const float q = sum / sumOriginal * o;
        for (int c = 0; c < 3; ++c)
            d[c] = uint16_t(int32_t(std::min((1.0f - o) * float(d[c]) + q * float(u[c]), 65535.0f)));
    }
};

template <bool Smart, bool Raise> struct SPToneContrast {
    static constexpr bool kReadsUnprocessed = false;
    static void apply(const SPToneJob &job, int32_t m, uint16_t *d, const uint16_t *)
    {
        if (m == 0)
            return;
        const int32_t k = (job.e * m) >> 16;
        const int32_t kc = Raise ? k + 16384 : 16384 - k;
        // Smart: the change acts fully at mid-grey and fades out toward 0 and 65535.
        const int32_t distance = std::abs(32767 - ((int32_t(d[0]) + 2 * int32_t(d[1]) + int32_t(d[2])) >> 2));
        const int32_t nearness = 32767 - distance;
        for (int c = 0; c < 3; ++c) {
            const int32_t v = d[c];
            const int32_t plain = std::clamp((((v - 32767) * kc) >> 14) + 32767, 0, 65535);
            d[c] = spToneClampStore(Smart ? (nearness * plain + distance * v) >> 15 : plain);
        }
    }
};

// The exposure steps work a row in chunks: first the per-pixel weights (the mask's weight
// and the smart share, repeated for the three channels) and, for brightening, the fourth
// roots from the start-up table; then every channel value in one straight loop that the compiler
// turns into vector code; last the results are copied where the mask is painted. Each value
// goes through the same single-precision steps, in the same order, as the per-pixel form.
constexpr int kSPToneChunk = 128;

template <bool Brighten, bool Smart> inline void spToneExposeBand(const SPToneJob &job, int firstRow, int endRow)
{
    alignas(32) float weight[kSPToneChunk * 3];
    alignas(32) float share[kSPToneChunk * 3];
    alignas(32) float root[kSPToneChunk * 3];
    alignas(32) int32_t rootIndex[kSPToneChunk * 3];
    alignas(32) uint16_t result[kSPToneChunk * 3];
    alignas(32) uint16_t keep[kSPToneChunk * 3];
    alignas(32) int32_t maskValue[kSPToneChunk];
    alignas(32) float pixelWeight[kSPToneChunk];
    alignas(32) float pixelShare[kSPToneChunk];
    alignas(32) float red[kSPToneChunk], green[kSPToneChunk], blue[kSPToneChunk];
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskStride;
        uint16_t *row = job.destination + size_t(y) * job.stride;
        for (int x0 = job.x0; x0 < job.x1; x0 += kSPToneChunk) {
            const int count = std::min(kSPToneChunk, job.x1 - x0);
            uint16_t *d = row + size_t(x0) * 3;
            bool painted = false;
            for (int i = 0; i < count; ++i) {
                const int32_t m = int32_t(maskRow[job.columnMap[x0 + i]]);
                maskValue[i] = m;
                painted |= m != 0;
            }
            if (!painted)
                continue;
            // The per-pixel values a lane at a time, then spread over the pixel's channels.
            for (int i = 0; i < count; ++i)
                pixelWeight[i] = float((job.e * maskValue[i]) >> 14) * kSPToneUnit;
            if constexpr (Smart) {
                for (int i = 0; i < count; ++i) {
                    red[i] = float(d[i * 3]) * kSPToneUnit;
                    green[i] = float(d[i * 3 + 1]) * kSPToneUnit;
                    blue[i] = float(d[i * 3 + 2]) * kSPToneUnit;
                }
                for (int i = 0; i < count; ++i) {
                    const float mean = (red[i] + green[i] + blue[i]) * 0.333333f;
                    // Brightening favours dark pixels, darkening bright ones.
                    pixelShare[i] = Brighten ? 1.0f - (mean * mean + mean) * 0.5f : (std::sqrt(mean) + mean) * 0.5f;
                }
            }
            for (int i = 0; i < count; ++i) {
                weight[i * 3] = weight[i * 3 + 1] = weight[i * 3 + 2] = pixelWeight[i];
                if constexpr (Smart)
                    share[i * 3] = share[i * 3 + 1] = share[i * 3 + 2] = pixelShare[i];
                const uint16_t k = maskValue[i] != 0 ? uint16_t(0xFFFF) : uint16_t(0);
                keep[i * 3] = keep[i * 3 + 1] = keep[i * 3 + 2] = k;
            }
            const int values = count * 3;
            if constexpr (Brighten) {
                for (int i = 0; i < values; ++i) {
                    const float v = float(d[i]) * kSPToneUnit;
                    rootIndex[i] = std::clamp(int32_t((v * 0.999f + 0.001f) * 65535.0f), 0, MP_LUT_SIZE - 1);
                }
                for (int i = 0; i < values; ++i)
                    root[i] = MP_FourthRootTable[rootIndex[i]];
            }
            for (int i = 0; i < values; ++i) {
                const float v = float(d[i]) * kSPToneUnit;
                const float t = weight[i];
                float changed;
                if constexpr (Brighten) {
                    changed = t * root[i] + (1.0f - t) * v;
                } else {
                    const float p = 0.999f * v;
                    changed = p * p * p * p * t + (1.0f - t) * v;
                }
                if constexpr (Smart)
                    changed = changed * share[i] + (1.0f - share[i]) * v;
                // Stored as 0..1 in 16 bits, truncated.
                const float unit = std::min(std::max(changed, 0.0f), 1.0f);
                result[i] = uint16_t(std::min(std::max(int32_t(unit * 65535.0f), 0), 65535));
            }
            // The results where the mask is painted, the pixels as they were elsewhere.
            for (int i = 0; i < values; ++i)
                d[i] = uint16_t((result[i] & keep[i]) | (d[i] & ~keep[i]));
        }
    }
}

// The original blend and the effect blend in chunks like the exposure: the pixels'
// weights, spread over their channels, then every channel value in one straight loop of
// the same integer steps. The effect blend leaves a pixel of weight 16383 or more as it is.
template <bool Effect> inline void spToneBlendBand(const SPToneJob &job, int firstRow, int endRow)
{
    alignas(32) int32_t pixelWeight[kSPToneChunk];
    alignas(32) int32_t weight[kSPToneChunk * 3];
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskStride;
        uint16_t *row = job.destination + size_t(y) * job.stride;
        const uint16_t *original = job.unprocessed + size_t(y) * job.stride;
        for (int x0 = job.x0; x0 < job.x1; x0 += kSPToneChunk) {
            const int count = std::min(kSPToneChunk, job.x1 - x0);
            for (int i = 0; i < count; ++i)
                pixelWeight[i] = (job.e * int32_t(maskRow[job.columnMap[x0 + i]])) >> 16;
            for (int i = 0; i < count; ++i)
                weight[i * 3] = weight[i * 3 + 1] = weight[i * 3 + 2] = pixelWeight[i];
            uint16_t *d = row + size_t(x0) * 3;
            const uint16_t *u = original + size_t(x0) * 3;
            const int values = count * 3;
            for (int i = 0; i < values; ++i) {
                const int32_t k = weight[i];
                if constexpr (Effect) {
                    const int32_t blended = (k * int32_t(d[i]) + (16384 - k) * int32_t(u[i])) >> 14;
                    d[i] = uint16_t(k >= 16383 ? int32_t(d[i]) : blended);
                } else {
                    d[i] = uint16_t((k * int32_t(u[i]) + (16384 - k) * int32_t(d[i])) >> 14);
                }
            }
        }
    }
}

template <class Op> inline void spToneBand(const SPToneJob &job, int firstRow, int endRow)
{
    if constexpr (std::is_same_v<Op, SPToneOriginalBlend> || std::is_same_v<Op, SPToneEffectBlend>) {
        spToneBlendBand<std::is_same_v<Op, SPToneEffectBlend>>(job, firstRow, endRow);
        return;
    }
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * job.maskStride;
        uint16_t *row = job.destination + size_t(y) * job.stride;
        const uint16_t *original = nullptr;
        if constexpr (Op::kReadsUnprocessed)
            original = job.unprocessed + size_t(y) * job.stride;
        for (int x = job.x0; x < job.x1; ++x) {
            const size_t at = size_t(x) * 3;
            Op::apply(job, int32_t(maskRow[job.columnMap[x]]), row + at, original ? original + at : nullptr);
        }
    }
}

// The row passes run compiled for the processor's vector level (the same bits either way).
template <bool Brighten, bool Smart> void spToneExposeRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPToneJob *>(task.job);
    MP_RunSimd([&job](int first, int end) { spToneExposeBand<Brighten, Smart>(job, first, end); }, task.firstRow,
               task.endRow);
}

template <class Op> void spToneRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPToneJob *>(task.job);
    MP_RunSimd([&job](int first, int end) { spToneBand<Op>(job, first, end); }, task.firstRow, task.endRow);
}

template <class Op> constexpr auto spToneRowsFor()
{
    if constexpr (std::is_same_v<Op, SPToneExpose<true>>)
        return &spToneExposeRows<true, true>;
    else if constexpr (std::is_same_v<Op, SPToneExpose<false>>)
        return &spToneExposeRows<true, false>;
    else if constexpr (std::is_same_v<Op, SPToneExposeNeg<true>>)
        return &spToneExposeRows<false, true>;
    else if constexpr (std::is_same_v<Op, SPToneExposeNeg<false>>)
        return &spToneExposeRows<false, false>;
    else
        return &spToneRows<Op>;
}

template <class Op>
void spToneRun(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
               const int32_t *rowMap)
{
    if (!params || slot < 0 || slot >= SPEffectParams::kEffectMasks || !columnMap || !rowMap)
        return;
    if (!params->destination || !params->effect_mask[slot] || (Op::kReadsUnprocessed && !params->unprocessed))
        return;
    // Never beyond the image, whatever rectangle the caller hands in.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = int(std::min<int64_t>(x1, params->out_width));
    y1 = int(std::min<int64_t>(y1, params->out_height));
    if (x1 <= x0 || y1 <= y0)
        return;

    SPToneJob job;
    job.width = int32_t(params->out_width);
    job.height = int32_t(params->out_height);
    job.params = params;
    job.index = slot;
    job.x0 = x0;
    job.x1 = x1;
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    job.mask = params->effect_mask[slot];
    job.maskStride = params->mask_width;
    job.destination = params->destination;
    job.unprocessed = params->unprocessed;
    job.stride = size_t(params->out_width) * 3;
    job.e = spToneOpacityWeight(params->effect_opacity[slot]);

    TaskFuncParams task{};
    task.firstColumn = x0;
    task.endColumn = x1;
    task.job = &job;
    MP_MT_RunSPEffectsBands(spToneRowsFor<Op>(), &task, y0, y1);
}

// The smart and the plain variant of a step, chosen by the slot's smart mode.
template <class SmartOp, class PlainOp>
void spToneRunSmart(int32_t smartMode, SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                    const int32_t *columnMap, const int32_t *rowMap)
{
    if (smartMode != 0)
        spToneRun<SmartOp>(params, slot, x0, y0, x1, y1, columnMap, rowMap);
    else
        spToneRun<PlainOp>(params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

} // namespace

void MP_CalcSPEffects_OriginalBlend(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                    const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t)
{
    spToneRun<SPToneOriginalBlend>(params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_Expose_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                 const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneExposeNeg<true>, SPToneExposeNeg<false>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_Expose(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                             const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneExpose<true>, SPToneExpose<false>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_ColorIntensity(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                     const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneColorIntensity<true>, SPToneColorIntensity<false>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_ColorIntensity_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                         const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneColorIntensityNeg<true>, SPToneColorIntensityNeg<false>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_ColorShift(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                 const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t)
{
    spToneRun<SPToneColorShift>(params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_Contrast(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                               const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneContrast<true, true>, SPToneContrast<false, true>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_Contrast_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                   const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t smartMode)
{
    spToneRunSmart<SPToneContrast<true, false>, SPToneContrast<false, false>>(smartMode, params, slot, x0, y0, x1, y1, columnMap, rowMap);
}

void MP_CalcSPEffects_EffectBlend(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *, int32_t)
{
    spToneRun<SPToneEffectBlend>(params, slot, x0, y0, x1, y1, columnMap, rowMap);
}
