#include "operators/detail/gradient_sharpen.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kGsRadiusRow = 0, kGsStrengthRow = 1, kGsSmoothingRow = 2, kGsArtefactRow = 3, kGsNoiseRow = 4,
              kGsColourRow = 5, kGsLayerRow = 6, kGsGeometryRow = 7;
constexpr float kGsUnit = 1.5259022e-05f;

// A slider's fraction held to 0..1 (NaN to 0): a preset's value outside the range would
// otherwise widen the window past the sums' range or turn the strength into NaN.
float gradientSharpenFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// What the bands of one run share; a local of the entry.
struct GradientSharpenRun {
    int width = 0, height = 0;
    int reach = 1, half = 1;
    float strength = 0.0f, noiseFade = 0.0f, damping = 0.0f, colourCorrection = 0.0f;
    float lumr = 0.0f, lumg = 0.0f, lumb = 0.0f;
    bool mix = false;
    int layerMode = 0;
    float opacity = 1.0f;
    const MP_Params *params = nullptr;
    const uint16_t *source = nullptr;
    const uint16_t *grey = nullptr;   // the luminance plane
    const uint16_t *smooth = nullptr; // the same, box-blurred
    uint16_t *result = nullptr;
    std::atomic<bool> *failed = nullptr;
};

// The sums a band carries from row to row: the window's rows above and below the pixel,
// as column sums of the smoothed plane and as sums of its row-window sums.
struct GradientSharpenBand {
    std::vector<int32_t> columnsAbove, columnsBelow, windowsAbove, windowsBelow, noise;
    std::vector<int32_t> windowRow;
    std::vector<uint32_t> rowPrefix;
    std::vector<int64_t> columnPrefix;
    std::vector<float> opacity;
};

// The sum over the pixel's window columns of row `y` of the smoothed plane, for every x.
void gradientSharpenWindowRow(const GradientSharpenRun &run, GradientSharpenBand &band, int y, int32_t *out)
{
    const int width = run.width, h = run.half;
    const uint16_t *row = run.smooth + size_t(y) * size_t(width);
    uint32_t *prefix = band.rowPrefix.data();
    prefix[0] = 0;
    for (int x = 0; x < width; ++x)
        prefix[x + 1] = prefix[x] + row[x];
    for (int x = 0; x < width; ++x)
        out[x] = int32_t(prefix[x + 1 + std::min(h, width - 1 - x)] - prefix[x - std::min(h, x)]);
}

// Adds sign x row `y` of the smoothed plane, and of its window sums, to the band's sums.
void gradientSharpenAddRow(const GradientSharpenRun &run, GradientSharpenBand &band, int y, int sign, bool above)
{
    const int width = run.width;
    const uint16_t *row = run.smooth + size_t(y) * size_t(width);
    gradientSharpenWindowRow(run, band, y, band.windowRow.data());
    int32_t *columns = above ? band.columnsAbove.data() : band.columnsBelow.data();
    int32_t *windows = above ? band.windowsAbove.data() : band.windowsBelow.data();
    const int32_t *windowRow = band.windowRow.data();
    for (int x = 0; x < width; ++x) {
        columns[x] += sign * int32_t(row[x]);
        windows[x] += sign * windowRow[x];
    }
}

// The sums of |G(x, y) - G(x', y')| over the 5 x 5 neighbourhood cut at the picture's edge.
void gradientSharpenNoiseRow(const GradientSharpenRun &run, int y, int32_t *sums)
{
    const int width = run.width, height = run.height;
    const uint16_t *grey = run.grey;
    const uint16_t *centre = grey + size_t(y) * size_t(width);
    const int firstRow = std::max(0, y - 2), lastRow = std::min(height - 1, y + 2);
    std::fill(sums, sums + width, 0);
    const auto single = [&](int x) {
        int32_t sum = 0;
        for (int yy = firstRow; yy <= lastRow; ++yy) {
            const uint16_t *row = grey + size_t(yy) * size_t(width);
            for (int xx = std::max(0, x - 2); xx <= std::min(width - 1, x + 2); ++xx)
                sum += std::abs(int32_t(centre[x]) - int32_t(row[xx]));
        }
        sums[x] = sum;
    };
    const int interiorEnd = width - 2;
    for (int x = 0; x < std::min(2, width); ++x)
        single(x);
    for (int yy = firstRow; yy <= lastRow; ++yy) {
        const uint16_t *row = grey + size_t(yy) * size_t(width);
        for (int dx = -2; dx <= 2; ++dx)
            for (int x = 2; x < interiorEnd; ++x)
                sums[x] += std::abs(int32_t(centre[x]) - int32_t(row[x + dx]));
    }
    for (int x = std::max(2, interiorEnd); x < width; ++x)
        single(x);
}

// Rows firstRow..endRow-1 of the result.
void gradientSharpenRows(const GradientSharpenRun &run, int firstRow, int endRow)
{
    const int width = run.width, height = run.height, h = run.half;
    GradientSharpenBand band;
    try {
        const size_t w = size_t(width);
        band.columnsAbove.assign(w, 0);
        band.columnsBelow.assign(w, 0);
        band.windowsAbove.assign(w, 0);
        band.windowsBelow.assign(w, 0);
        band.noise.assign(w, 0);
        band.windowRow.assign(w, 0);
        band.rowPrefix.assign(w + 1, 0);
        band.columnPrefix.assign(w + 1, 0);
        band.opacity.assign(w, 1.0f);
    } catch (const std::bad_alloc &) {
        run.failed->store(true);
        return;
    }
    for (int yy = std::max(0, firstRow - h); yy < firstRow; ++yy)
        gradientSharpenAddRow(run, band, yy, 1, true);
    for (int yy = firstRow + 1; yy <= std::min(height - 1, firstRow + h); ++yy)
        gradientSharpenAddRow(run, band, yy, 1, false);

    const bool geometry = run.params->geometry_needed != 0;
    const float lumr = run.lumr, lumg = run.lumg, lumb = run.lumb;
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        const uint16_t *smoothRow = run.smooth + rowStart;
        const int above = std::min(h, y), below = std::min(h, height - 1 - y);
        const int rows = above + below + 1;
        int64_t *prefix = band.columnPrefix.data();
        prefix[0] = 0;
        for (int x = 0; x < width; ++x)
            prefix[x + 1] = prefix[x] + band.columnsAbove[size_t(x)] + smoothRow[x] + band.columnsBelow[size_t(x)];
        gradientSharpenNoiseRow(run, y, band.noise.data());
        const int noiseRows = std::min(height - 1, y + 2) - std::max(0, y - 2) + 1;
        if (geometry)
            MP_calcGeometryRowOpacity(y, 0, width, run.params, band.opacity.data());

        for (int x = 0; x < width; ++x) {
            const uint16_t *px = run.source + 3 * (rowStart + size_t(x));
            uint16_t *out = run.result + 3 * (rowStart + size_t(x));
            const float g = band.opacity[size_t(x)];
            if (geometry && g <= 0.0f) {
                out[0] = px[0];
                out[1] = px[1];
                out[2] = px[2];
                continue;
            }
            // The slope sums: every row's sum is an integer, and their total stays within
            // the range where single-precision addition is exact, so integers give the
            // same sums as adding the rows in floats.
            const int left = std::min(h, x), right = std::min(h, width - 1 - x);
            const int columns = left + right + 1;
            const int64_t centre = smoothRow[x];
            const int64_t gxSum = (prefix[x + 1 + right] - prefix[x + 1]) - (prefix[x] - prefix[x - left]) -
                                  centre * rows * (right - left);
            const int64_t gySum = int64_t(band.windowsBelow[size_t(x)]) - int64_t(band.windowsAbove[size_t(x)]) -
                                  centre * columns * (below - above);
            const float gx = float(gxSum), gy = float(gySum);

            const float q = 0.0030518044f / float(rows * columns) * float(run.reach) * run.strength;
            const float lineR = q * gx, lineQ = q * gy;
            const int steps =
                std::max(1, int(std::sqrt(std::sqrt((2.0f * lineR) * (2.0f * lineR) + (2.0f * lineQ) * (2.0f * lineQ)))));
            int sums[3] = {0, 0, 0};
            float sx = float(x) - lineR, sy = float(y) - lineQ;
            const float alongX = 2.0f * lineR / float(steps), alongY = 2.0f * lineQ / float(steps);
            for (int i = 0; i <= steps; ++i) {
                MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
                sx += alongX;
                sy += alongY;
            }
            sx = float(x) - lineQ;
            sy = float(y) + lineR;
            const float acrossX = 2.0f * lineQ / float(steps), acrossY = -2.0f * lineR / float(steps);
            for (int i = 0; i <= steps; ++i) {
                MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
                sx += acrossX;
                sy += acrossY;
            }
            const float meanScale = kGsUnit / float(2 * steps + 2);

            const float src[3] = {float(px[0]) * kGsUnit, float(px[1]) * kGsUnit, float(px[2]) * kGsUnit};
            const int noiseColumns = std::min(width - 1, x + 2) - std::max(0, x - 2) + 1;
            const float dn = float(band.noise[size_t(x)]) / float(noiseRows * noiseColumns);
            const float fade = 1.0f + (std::sqrt(dn / 65535.0f) - 1.0f) * run.noiseFade;
            float c1[3];
            for (int c = 0; c < 3; ++c) {
                const float mean = float(sums[c]) * meanScale;
                const float sharpened = src[c] - (mean - src[c]) * run.strength;
                c1[c] = (1.0f - fade) * src[c] + fade * sharpened;
            }
            const float greyLevel = float(run.grey[rowStart + size_t(x)]) / 65535.0f;
            const double dL = std::fabs(double(lumr * c1[0] + lumg * c1[1] + lumb * c1[2] - greyLevel));
            const double kept = 1.0 - dL;
            const float w = (1.0f - run.damping) + run.damping * float(kept * kept * kept);
            float c2[3];
            for (int c = 0; c < 3; ++c)
                c2[c] = (1.0f - w) * src[c] + w * c1[c];

            float u[3] = {0.57735f, 0.57735f, 0.57735f};
            const float length2 = src[0] * src[0] + src[1] * src[1] + src[2] * src[2];
            if (length2 > 0.0f) {
                const float length = std::sqrt(length2);
                for (int c = 0; c < 3; ++c)
                    u[c] = src[c] / length;
            }
            float lu = lumr * u[0] + lumg * u[1] + lumb * u[2];
            if (lu <= 0.0f)
                lu = 0.001f;
            const float l2 = lumr * c2[0] + lumg * c2[1] + lumb * c2[2];
            const float towards = l2 / lu * run.colourCorrection;
            MP_Color result;
            float *channels[3] = {&result.r, &result.g, &result.b};
            for (int c = 0; c < 3; ++c)
                *channels[c] = MP_Clamp01((1.0f - run.colourCorrection) * c2[c] + towards * u[c]);

            if (run.mix)
                result = MP_FinalMixColor(MP_ColorFromRGB16(px), result, geometry ? g : 1.0f, run.layerMode,
                                          run.opacity);
            out[0] = MP_StoreUnit(result.r);
            out[1] = MP_StoreUnit(result.g);
            out[2] = MP_StoreUnit(result.b);
        }

        if (y + 1 < endRow) {
            gradientSharpenAddRow(run, band, y, 1, true);
            if (y - h >= 0)
                gradientSharpenAddRow(run, band, y - h, -1, true);
            gradientSharpenAddRow(run, band, y + 1, -1, false);
            if (y + 1 + h <= height - 1)
                gradientSharpenAddRow(run, band, y + 1 + h, 1, false);
        }
    }
}

} // namespace

int32_t MP_calcPixelGradientSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer grey = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer smooth = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!result || !grey || !smooth)
        return MP_OUTOFMEMORY;

    GradientSharpenRun run;
    run.width = width;
    run.height = height;
    // The reach is held to the 25 pixels of the full-size kernel: a scale factor above 1
    // must not widen the slope window past what its integer sums hold exactly.
    const float scale = params->previewscalingfactor;
    run.reach = 1 - int(gradientSharpenFraction(params->p[kGsRadiusRow][0]) * -24.0f * gradientSharpenFraction(scale));
    run.half = std::max(1, run.reach / 2);
    run.strength = 4.0f * std::sqrt(gradientSharpenFraction(params->p[kGsStrengthRow][0]));
    const int smoothing =
        std::max(3, int(float(width) * 0.75f * float(int(gradientSharpenFraction(params->p[kGsSmoothingRow][0]) * 100.0f)) /
                        100.0f));
    run.damping = gradientSharpenFraction(params->p[kGsArtefactRow][0]);
    run.noiseFade = gradientSharpenFraction(params->p[kGsNoiseRow][0]);
    run.colourCorrection = gradientSharpenFraction(params->p[kGsColourRow][0]);
    run.lumr = params->lumr;
    run.lumg = params->lumg;
    run.lumb = params->lumb;
    run.params = params;
    run.source = source;
    run.grey = grey.as<uint16_t>();
    run.smooth = smooth.as<uint16_t>();
    run.result = result.as<uint16_t>();
    std::atomic<bool> failed{false};
    run.failed = &failed;

    MP_PrepareGeometrySets(width, height, kGsGeometryRow, params);
    MP_GetLayerSettings(params, kGsLayerRow, &run.layerMode, &run.opacity);
    run.mix = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    MP_NeighbourhoodJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.luminance = grey.as<uint16_t>();
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunRowBands(MP_CalcLuminanceRows, &task, height, MP_UI_GetThreadCount());

    // Without its work plane the blur leaves the copy as it is: the slopes then follow
    // the unsmoothed grey plane, and the run goes on.
    std::memcpy(smooth.data(), grey.data(), pixels * sizeof(uint16_t));
    MP_MT_BlurUnsignedShortBufferKernelSize(smoothing, 3, width, height, smooth.as<uint16_t>(), smooth.as<uint16_t>(),
                                            2, 2);

    MP_RunRowPasses(height, 1, [&run](int firstRow, int endRow) { gradientSharpenRows(run, firstRow, endRow); });
    // Bands the abort flag kept from running, or that found no memory, left their rows of
    // the result unwritten: the destination is not touched then.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    if (failed.load())
        return MP_OUTOFMEMORY;
    std::memcpy(destination, result.data(), pixels * 3 * sizeof(uint16_t));
    return MP_SUCCESS;
}
