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
    // Running sums of the window's column sums, modulo 2^32: a difference of two of them
    // is the sum between, exactly, as long as that fits 32 bits (it stays below 2^31).
    std::vector<uint32_t> columnPrefix;
    std::vector<float> opacity;
    std::vector<float> noiseColumns; // columns of each pixel's 5 x 5 neighbourhood
    std::vector<float> mean[3], out[3], source[3];
    std::vector<float> lineR, lineQ;
    std::vector<int32_t> steps;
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
        band.noiseColumns.resize(w);
        band.lineR.resize(w);
        band.lineQ.resize(w);
        band.steps.resize(w);
        for (int c = 0; c < 3; ++c) {
            band.mean[c].resize(w);
            band.out[c].resize(w);
            band.source[c].resize(w);
        }
    } catch (const std::bad_alloc &) {
        run.failed->store(true);
        return;
    }
    for (int yy = std::max(0, firstRow - h); yy < firstRow; ++yy)
        gradientSharpenAddRow(run, band, yy, 1, true);
    for (int yy = firstRow + 1; yy <= std::min(height - 1, firstRow + h); ++yy)
        gradientSharpenAddRow(run, band, yy, 1, false);

    for (int x = 0; x < width; ++x)
        band.noiseColumns[size_t(x)] = float(std::min(width - 1, x + 2) - std::max(0, x - 2) + 1);
    const bool geometry = run.params->geometry_needed != 0;
    const float lumr = run.lumr, lumg = run.lumg, lumb = run.lumb;
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        const uint16_t *smoothRow = run.smooth + rowStart;
        const int above = std::min(h, y), below = std::min(h, height - 1 - y);
        const int rows = above + below + 1;
        uint32_t *prefix = band.columnPrefix.data();
        prefix[0] = 0;
        for (int x = 0; x < width; ++x)
            prefix[x + 1] =
                prefix[x] + uint32_t(band.columnsAbove[size_t(x)] + smoothRow[x] + band.columnsBelow[size_t(x)]);
        gradientSharpenNoiseRow(run, y, band.noise.data());
        const int noiseRows = std::min(height - 1, y + 2) - std::max(0, y - 2) + 1;
        if (geometry)
            MP_calcGeometryRowOpacity(y, 0, width, run.params, band.opacity.data());

        // The slopes and the half-vectors of the two lines. Every row's slope sum is an
        // integer and their total stays within the range where single-precision addition is
        // exact, so integer sums give what adding the rows in floats gives.
        float *lineR = band.lineR.data(), *lineQ = band.lineQ.data();
        int32_t *steps = band.steps.data();
        const int32_t *windowsAbove = band.windowsAbove.data(), *windowsBelow = band.windowsBelow.data();
        const float reachStrength = float(run.reach) * run.strength;
        const auto slopes = [&](int x, int left, int right) {
            const int columns = left + right + 1;
            const int32_t centre = smoothRow[x];
            const int32_t gxSum = int32_t(prefix[x + 1 + right] - prefix[x + 1]) -
                                  int32_t(prefix[x] - prefix[x - left]) - centre * rows * (right - left);
            const int32_t gySum = windowsBelow[x] - windowsAbove[x] - centre * columns * (below - above);
            const float q = 0.0030518044f / float(rows * columns) * reachStrength;
            lineR[x] = q * float(gxSum);
            lineQ[x] = q * float(gySum);
        };
        const int interiorFirst = std::min(h, width), interiorEnd = std::max(interiorFirst, width - h);
        for (int x = 0; x < interiorFirst; ++x)
            slopes(x, std::min(h, x), std::min(h, width - 1 - x));
        for (int x = interiorFirst; x < interiorEnd; ++x)
            slopes(x, h, h);
        for (int x = interiorEnd; x < width; ++x)
            slopes(x, std::min(h, x), std::min(h, width - 1 - x));
        for (int x = 0; x < width; ++x) {
            const float r2 = 2.0f * lineR[x], q2 = 2.0f * lineQ[x];
            steps[x] = std::max(1, int(std::sqrt(std::sqrt(r2 * r2 + q2 * q2))));
        }

        // The two lines' samples, pixel by pixel, into the means.
        float *meanR = band.mean[0].data(), *meanG = band.mean[1].data(), *meanB = band.mean[2].data();
        for (int x = 0; x < width; ++x) {
            if (geometry && band.opacity[size_t(x)] <= 0.0f) {
                meanR[x] = meanG[x] = meanB[x] = 0.0f;
                continue;
            }
            const float R = lineR[x], Q = lineQ[x];
            const int m = steps[x];
            int sums[3] = {0, 0, 0};
            float sx = float(x) - R, sy = float(y) - Q;
            const float alongX = 2.0f * R / float(m), alongY = 2.0f * Q / float(m);
            for (int i = 0; i <= m; ++i) {
                MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
                sx += alongX;
                sy += alongY;
            }
            sx = float(x) - Q;
            sy = float(y) + R;
            const float acrossX = 2.0f * Q / float(m), acrossY = -2.0f * R / float(m);
            for (int i = 0; i <= m; ++i) {
                MP_tex2D16intBilinearAdd(sx, sy, width, height, run.source, &sums[0], &sums[1], &sums[2]);
                sx += acrossX;
                sy += acrossY;
            }
            const float meanScale = kGsUnit / float(2 * m + 2);
            meanR[x] = float(sums[0]) * meanScale;
            meanG[x] = float(sums[1]) * meanScale;
            meanB[x] = float(sums[2]) * meanScale;
        }

        // The unsharp step and its three corrections over the row, channel by channel, in
        // loops without calls, which the compiler vectorises.
        const uint16_t *src = run.source + 3 * rowStart;
        const uint16_t *greyRow = run.grey + rowStart;
        const int32_t *noise = band.noise.data();
        const float *noiseColumns = band.noiseColumns.data();
        float *outR = band.out[0].data(), *outG = band.out[1].data(), *outB = band.out[2].data();
        const float strength = run.strength, noiseFade = run.noiseFade, damping = run.damping;
        const float correction = run.colourCorrection;
        const float noiseRowsF = float(noiseRows);
        float *red = band.source[0].data(), *green = band.source[1].data(), *blue = band.source[2].data();
        for (int x = 0; x < width; ++x) {
            red[x] = float(src[3 * x]) * kGsUnit;
            green[x] = float(src[3 * x + 1]) * kGsUnit;
            blue[x] = float(src[3 * x + 2]) * kGsUnit;
        }
        for (int x = 0; x < width; ++x) {
            const float s0 = red[x], s1 = green[x], s2 = blue[x];
            const float dn = float(noise[x]) / (noiseRowsF * noiseColumns[x]);
            const float fade = 1.0f + (std::sqrt(dn / 65535.0f) - 1.0f) * noiseFade;
            const float a0 = (1.0f - fade) * s0 + fade * (s0 - (meanR[x] - s0) * strength);
            const float a1 = (1.0f - fade) * s1 + fade * (s1 - (meanG[x] - s1) * strength);
            const float a2 = (1.0f - fade) * s2 + fade * (s2 - (meanB[x] - s2) * strength);
            const float greyLevel = float(greyRow[x]) / 65535.0f;
            const double dL = std::fabs(double(lumr * a0 + lumg * a1 + lumb * a2 - greyLevel));
            const double kept = 1.0 - dL;
            const float w = (1.0f - damping) + damping * float(kept * kept * kept);
            const float b0 = (1.0f - w) * s0 + w * a0;
            const float b1 = (1.0f - w) * s1 + w * a1;
            const float b2 = (1.0f - w) * s2 + w * a2;
            const float length2 = s0 * s0 + s1 * s1 + s2 * s2;
            const float length = std::sqrt(length2);
            const bool coloured = length2 > 0.0f;
            const float u0 = coloured ? s0 / length : 0.57735f;
            const float u1 = coloured ? s1 / length : 0.57735f;
            const float u2 = coloured ? s2 / length : 0.57735f;
            float lu = lumr * u0 + lumg * u1 + lumb * u2;
            lu = lu <= 0.0f ? 0.001f : lu;
            const float l2 = lumr * b0 + lumg * b1 + lumb * b2;
            const float towards = l2 / lu * correction;
            outR[x] = MP_Clamp01((1.0f - correction) * b0 + towards * u0);
            outG[x] = MP_Clamp01((1.0f - correction) * b1 + towards * u1);
            outB[x] = MP_Clamp01((1.0f - correction) * b2 + towards * u2);
        }

        uint16_t *out = run.result + 3 * rowStart;
        if (!run.mix) {
            for (int x = 0; x < width; ++x) {
                out[3 * x] = MP_StoreUnit(outR[x]);
                out[3 * x + 1] = MP_StoreUnit(outG[x]);
                out[3 * x + 2] = MP_StoreUnit(outB[x]);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint16_t *px = src + 3 * x;
                const float g = band.opacity[size_t(x)];
                if (geometry && g <= 0.0f) {
                    std::copy(px, px + 3, out + 3 * x);
                    continue;
                }
                const MP_Color mixed = MP_FinalMixColor(MP_ColorFromRGB16(px), MP_Color{outR[x], outG[x], outB[x]},
                                                        geometry ? g : 1.0f, run.layerMode, run.opacity);
                out[3 * x] = MP_StoreUnit(mixed.r);
                out[3 * x + 1] = MP_StoreUnit(mixed.g);
                out[3 * x + 2] = MP_StoreUnit(mixed.b);
            }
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
        std::max(3, int(float(width) * 0.75f *
                        float(int(gradientSharpenFraction(params->p[kGsSmoothingRow][0]) * 100.0f)) / 100.0f));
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

    MP_FillLuminancePlane(width, height, source, grey.as<uint16_t>(), params, MP_UI_GetThreadCount());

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
