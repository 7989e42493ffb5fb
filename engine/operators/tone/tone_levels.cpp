#include "operators/tone/tone_levels.h"

#include "core/engine_buffers.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/colour_pixels.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// ---- "Tonwerte justieren"

constexpr int kZones = 8;
constexpr int kZonesLayerRow = 8, kZonesGeometryRow = 9;

// The zones' abscissae k/9 as single-precision values.
constexpr float kZoneX[kZones] = {0.11111111f, 0.22222222f, 0.33333334f, 0.44444445f,
                                  0.5555556f,  0.6666667f,  0.7777778f,  0.8888889f};

// ---- "Percentile justieren"

constexpr int kPercentLayerRow = 3, kPercentGeometryRow = 4;
// Bands of the histogram count, each with counters of its own so that no band waits for
// another; the sums are exact, so the band count does not show in the result.
constexpr int kToneLevelsHistogramBands = 8;

struct HistogramJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint32_t *counts = nullptr; // kToneLevelsHistogramBands x 65536
    int64_t weights[3] = {};    // 14-bit luminance weights
};

// One band's counts of the pixels' 14-bit luminance indices.
void countLuminanceRows(TaskFuncParams task)
{
    const auto *job = static_cast<const HistogramJob *>(task.job);
    uint32_t *counts = job->counts + size_t(task.sliceIndex) * MP_TONE_TABLE_SIZE;
    std::fill(counts, counts + MP_TONE_TABLE_SIZE, 0u);
    const size_t width = size_t(job->width);
    const uint16_t *px = job->source + size_t(task.firstRow) * width * 3;
    const uint16_t *end = job->source + size_t(task.endRow) * width * 3;
    for (; px < end; px += 3) {
        const int64_t v = (job->weights[0] * px[0] + job->weights[1] * px[1] + job->weights[2] * px[2]) >> 14;
        // Weights that sum above 1 must not count past the table.
        ++counts[std::min<int64_t>(v, MP_TONE_TABLE_SIZE - 1)];
    }
}

// Cumulative counts of the source's 14-bit luminance indices (weights trunc(w x 16383)):
// entry i is the number of pixels whose index is at most i.
std::vector<uint32_t> cumulativeLuminance(const uint16_t *source, int width, int height, const MP_Params *params)
{
    std::vector<uint32_t> counts(size_t(kToneLevelsHistogramBands) * MP_TONE_TABLE_SIZE, 0u);
    HistogramJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.counts = counts.data();
    job.weights[0] = int64_t(params->lumr * 16383.0f);
    job.weights[1] = int64_t(params->lumg * 16383.0f);
    job.weights[2] = int64_t(params->lumb * 16383.0f);
    TaskFuncParams task{};
    task.job = &job;
    // Every band is queued, an empty one too, so that each clears its counters.
    MP_MT_RunRowBands(countLuminanceRows, &task, height, kToneLevelsHistogramBands, true);
    uint32_t running = 0;
    for (int i = 0; i < MP_TONE_TABLE_SIZE; ++i) {
        for (int band = 1; band < kToneLevelsHistogramBands; ++band)
            counts[size_t(i)] += counts[size_t(band) * MP_TONE_TABLE_SIZE + size_t(i)];
        running += counts[size_t(i)];
        counts[size_t(i)] = running;
    }
    counts.resize(MP_TONE_TABLE_SIZE);
    return counts;
}

// A share of the pixels, 0..1. Sliders outside 0..1 would ask for more pixels than the
// image has (or a NaN share), and no level would be found.
inline float pixelShare(float f)
{
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

// The first index whose cumulative count reaches the threshold, as a level (index / 65536).
inline float levelAt(const std::vector<uint32_t> &cumulative, int64_t threshold)
{
    const auto it = std::lower_bound(cumulative.begin(), cumulative.end(), threshold,
                                     [](uint32_t count, int64_t t) { return int64_t(count) < t; });
    const int index = it == cumulative.end() ? MP_TONE_TABLE_SIZE - 1 : int(it - cumulative.begin());
    return float(index) * (1.0f / 65536.0f);
}

struct PercentLevels {
    float shadow, middle, light;
    float middleScale; // 1 / (light - middle + 0.001)
    float shadowScale; // 1 / (middle - shadow + 0.001)
};

// The pixel's gain on 0..1 channels at floating luminance lum: the target level divided
// by the luminance; 0 (black) below the shadow level.
inline float percentGain(const PercentLevels &levels, float lum)
{
    // Every segment's target computed, then selected: the pixel loops vectorise.
    const float tLight = levels.light - lum;
    const float light = 0.5f * (1.0f - tLight * tLight) + 0.5f;
    const float tMiddle = 1.0f - (lum - levels.middle) * levels.middleScale;
    const float middle = 0.5f * (1.0f - tMiddle * tMiddle) + 0.5f;
    const float u = (lum - levels.shadow) * levels.shadowScale;
    const float shadow = 0.5f * (u * u);
    float target = shadow;
    target = lum >= levels.middle ? middle : target;
    target = lum >= levels.light ? light : target;
    const float gain = target / (lum + 0.001f);
    // Below the shadow level (and for a luminance that is no number) the pixel is black.
    const bool dark = !(lum >= levels.light) && !(lum >= levels.middle) && !(lum >= levels.shadow);
    return dark ? 0.0f : gain;
}

} // namespace

int32_t MP_calcPixelAdjustLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    float zoneY[kZones];
    for (int k = 0; k < kZones; ++k)
        zoneY[k] = params->p[k][0];

    auto *gains = static_cast<float *>(MP_GetScratchBuffer(uint64_t(MP_TONE_TABLE_SIZE) * sizeof(float)));
    MP_FrameColourMap map;
    if (!gains || !map.allocate(width, height))
        return MP_OUTOFMEMORY;
    map.fill(source, width, height);
    MP_OperatorFrame frame(width, height, source, destination, params, kZonesLayerRow, kZonesGeometryRow);

    float xs[kZones + 2] = {0.0f}, ys[kZones + 2] = {0.0f};
    std::copy(kZoneX, kZoneX + kZones, xs + 1);
    std::copy(zoneY, zoneY + kZones, ys + 1);
    xs[kZones + 1] = ys[kZones + 1] = 1.0f;
    // The spline is not cut at 1: the channels are limited when the gain is applied.
    MP_CalcSplineTable(0.0f, 1.0f, MP_TONE_TABLE_SIZE - 1, gains, kZones + 2, xs, ys);
    MP_CurveToGainRange(0, MP_TONE_TABLE_SIZE, gains);

    // The colour map is decided once, so that the loops without it test nothing per pixel.
    const auto gained = [table = &MP_AsTable16(gains)](const MP_Color &c, int i) {
        const float g = (*table)[i];
        return MP_Color{std::min(1.0f, c.r * g), std::min(1.0f, c.g * g), std::min(1.0f, c.b * g)};
    };
    if (map.weightsOf(0) != nullptr)
        MP_RunColourPixels(
            frame, source, destination,
            [&](const uint16_t *px, size_t pixel) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return gained(c, MP_LuminanceIndex(params, c, map.weightsOf(pixel)));
            },
            8);
    else
        MP_RunColourPixels(
            frame, source, destination,
            [&](const uint16_t *px, size_t) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return gained(c, MP_LuminanceIndex(params, c, nullptr));
            },
            8);
    return MP_SUCCESS;
}

int32_t MP_calcPixelpercentbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    const float shadowSlider = params->p[0][0], middleSlider = params->p[1][0], lightSlider = params->p[2][0];
    const float fS = pixelShare(0.33f * std::pow(shadowSlider, 4.0f));
    const float fM = pixelShare(0.33f * (1.0f - middleSlider) + 0.335f);
    const float fL = pixelShare(0.33f * std::pow(lightSlider, 0.25f) + 0.67f);

    MP_OperatorFrame frame(width, height, source, destination, params, kPercentLayerRow, kPercentGeometryRow);
    const std::vector<uint32_t> cumulative = cumulativeLuminance(source, width, height, params);
    const float pixels = float(int64_t(width) * int64_t(height));
    PercentLevels levels;
    levels.shadow = levelAt(cumulative, int64_t(pixels * fS));
    levels.middle = levelAt(cumulative, int64_t(pixels * fM));
    levels.light = levelAt(cumulative, int64_t(pixels * fL));
    levels.middleScale = 1.0f / (levels.light - levels.middle + 0.001f);
    levels.shadowScale = 1.0f / (levels.middle - levels.shadow + 0.001f);

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const auto levelled = [levels, lumr, lumg, lumb](const MP_Color &c) {
        const float gain = percentGain(levels, lumr * c.r + lumg * c.g + lumb * c.b);
        return MP_Color{c.r * gain, c.g * gain, c.b * gain};
    };
    // One pass of one band per thread, without progress reports.
    if (frame.mixNeeded()) {
        frame.runMixedSinglePass([&](int, int, const uint16_t *px) { return levelled(MP_ColorFromRGB16(px)); });
    } else {
        // In chunks of float samples: a loop over the 16-bit pixels in place would not
        // vectorise, as the compiler cannot tell its stores from the samples it reads next.
        const auto samples = [levelled](float r, float g, float b) {
            return levelled(MP_Color{r * MP_INV_65535, g * MP_INV_65535, b * MP_INV_65535});
        };
        MP_RunSinglePass<true>(height, [&](int firstRow, int endRow) {
            MP_SampleChunkRows(source, destination, width, firstRow, endRow, samples, MP_StoreUnit);
        });
    }
    return MP_SUCCESS;
}
