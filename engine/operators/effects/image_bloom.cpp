#include "operators/effects/image_bloom.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kBloomRadiusRow = 0;
constexpr int kBloomStrengthRow = 1;
constexpr int kBloomTemperatureRow = 2;
constexpr int kBloomMaskRow = 3;
constexpr int kBloomLayerRow = 4;
constexpr int kBloomGeometryRow = 5;

constexpr int kNeonStrengthRow = 0;
constexpr int kNeonSoftnessRow = 1;
constexpr int kNeonDarkenRow = 2;
constexpr int kNeonColourRow = 3;
constexpr int kNeonLayerRow = 4;
constexpr int kNeonGeometryRow = 5;

// The similarity plane holds 0..32767 for "not like the glow colour" .. "exactly it".
constexpr float kNeonPlaneFull = 32767.0f;

// The radial weights of one bloom run: exp(-(kx^2 + ky^2) / k^2) through the engine's
// exponential table, rows -k..k, columns as wide as the widest kernel row (lx_max can
// pass the reach) up to the kernel's 500.
struct BloomRadialWeights {
    std::vector<float> table;
    int stride = 0;
    int columnReach = 0;
    const float *centre = nullptr;
};

bool allocateBloomWeights(BloomRadialWeights &weights, int reach, int widestHalfWidth)
{
    weights.columnReach = std::clamp(int(widestHalfWidth), reach, MP_MAX_KERNEL_HEIGHT);
    weights.stride = 2 * weights.columnReach + 1;
    try {
        weights.table.resize(size_t(2 * reach + 1) * size_t(weights.stride));
    } catch (const std::bad_alloc &) {
        return false;
    }
    weights.centre = weights.table.data() + size_t(reach) * size_t(weights.stride) + size_t(weights.columnReach);
    return true;
}

void fillBloomWeights(BloomRadialWeights &weights, int reach)
{
    const float scale = 65535.0f / float(reach * reach);
    const int columns = weights.columnReach;
    const int stride = weights.stride;
    float *centre = weights.table.data() + size_t(reach) * size_t(stride) + size_t(columns);
    // Offsets far outside the reach would pass the int range before the cut to the
    // table's end: the cut is taken in float.
    MP_RunBandPass(2 * reach + 1, std::min(16, MP_UI_GetThreadCount()), [=](int firstRow, int endRow) {
        for (int ky = firstRow - reach; ky < endRow - reach; ++ky) {
            float *row = centre + ky * stride;
            for (int kx = -columns; kx <= columns; ++kx)
                row[kx] = MP_ExpTable[int(std::min(65535.0f, float(kx * kx + ky * ky) * scale))];
        }
    });
}

// The settings of one bloom run, per channel where they differ.
struct BloomLook {
    float strength; // s, 0..0.5
    float tint[3];  // A - g per channel
};

// The bloomed channel c (0..1) of a pixel of luminance l = L / 65535 whose plane value
// has the square root t and the mask value S, and whose neighbourhood mean is m (0..1),
// before any clamp.
inline float bloomChannel(const BloomLook &look, int channel, float c, float l, float t, float S, float m)
{
    const float b = m * (t * c / (l + 0.001f) + (1.0f - t)) * look.tint[channel];
    const float e = 1.7f * b * b * look.strength + (1.0f - look.strength) * c;
    return S * e + (1.0f - S) * c;
}

constexpr int kImageBloomChunk = MP_MixChunk::kSize;

// The weighted means (0..1) of the plane around pixels x0 .. x0 + count - 1 of row y.
// Pixels whose every kernel row lies inside the picture's columns walk the same offsets
// with the same weights, so their sums run side by side over neighbouring plane values
// (in the walk's order, so with the walk's results); the others walk one by one. A walk
// that met no weight (only a broken record could give one) keeps the pixel's own value.
void bloomMeans(const MP_SuperquadricWalk &walk, int x0, int y, int count, float *means)
{
    const int columns = walk.columnReach;
    const int insideFirst = std::clamp(columns - x0, 0, count);
    const int insideEnd = std::clamp(walk.width - columns - x0, insideFirst, count);
    const uint16_t *lum = walk.luminance + size_t(y) * size_t(walk.width);
    const auto single = [&](int i) {
        float weightSum = 0.0f, valueSum = 0.0f;
        const auto visit = [&](size_t, int value, float w) {
            weightSum += w;
            valueSum += w * float(value);
        };
        walk.walk(x0 + i, y, visit);
        means[i] = weightSum > 0.0f ? valueSum / weightSum * MP_INV_65535 : float(lum[x0 + i]) * MP_INV_65535;
    };
    for (int i = 0; i < insideFirst; ++i)
        single(i);
    for (int i = insideEnd; i < count; ++i)
        single(i);
    if (insideFirst >= insideEnd)
        return;
    const int n = insideEnd - insideFirst;
    const int xFirst = x0 + insideFirst;
    alignas(64) float sums[kImageBloomChunk] = {};
    float weightSum = 0.0f;
    int firstDy, lastDy;
    walk.rowsAround(y, firstDy, lastDy);
    for (int dy = firstDy; dy <= lastDy; dy += walk.step) {
        const int half = std::clamp(int(walk.halfWidths[dy]), 0, columns);
        const float *weights = walk.spatial + dy * walk.spatialStride;
        const uint16_t *row = walk.luminance + size_t(y + dy) * size_t(walk.width) + size_t(xFirst);
        for (int dx = -half; dx <= half; dx += walk.step) {
            const float w = weights[dx];
            weightSum += w;
            const uint16_t *values = row + dx;
            for (int i = 0; i < n; ++i)
                sums[i] += w * float(values[i]);
        }
    }
    for (int i = 0; i < n; ++i)
        means[insideFirst + i] =
            weightSum > 0.0f ? sums[i] / weightSum * MP_INV_65535 : float(lum[xFirst + i]) * MP_INV_65535;
}

int32_t glowFailed(int32_t code)
{
    MP_ReportOperatorDone();
    return code;
}

// A run that was cancelled left bands unwritten: it must not count as done.
int32_t glowResult()
{
    MP_ReportOperatorDone();
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelImageBloom(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    const MP_SteppedReach stepped =
        MP_StepReach(MP_SliderReach(params, kBloomRadiusRow, 500.0f, float(MP_MAX_KERNEL_HEIGHT)), params);
    const int k = stepped.reach;
    const int ls = stepped.step;
    const size_t pixels = size_t(width) * size_t(height);

    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    BloomRadialWeights weights;
    if (!plane || !mask || !allocateBloomWeights(weights, k, params->lx_max))
        return glowFailed(MP_OUTOFMEMORY);

    MP_OperatorFrame frame(width, height, source, destination, params, kBloomLayerRow, kBloomGeometryRow);
    fillBloomWeights(weights, k);
    MP_MT_CurveRowToLUT(params->p[kBloomMaskRow], mask.get(), std::min(16, MP_UI_GetThreadCount()));
    MP_FillLuminancePlane(width, height, source, plane, params, MP_BandsPerThread * MP_UI_GetThreadCount());

    BloomLook look{};
    look.strength = MP_Clamp01(params->p[kBloomStrengthRow][0]) * 0.5f;
    float gains[3] = {1.0f, 1.0f, 1.0f};
    MP_KelvinToRGB(MP_Clamp01(params->p[kBloomTemperatureRow][0]) * 15500.0f + 1000.0f, &gains[0], &gains[1],
                   &gains[2]);
    const float tintBase = 1.0f + (gains[0] + gains[1] + gains[2]) * 0.33333f;
    for (int c = 0; c < 3; ++c)
        look.tint[c] = tintBase - gains[c];

    const MP_SuperquadricWalk walk{plane,
                                   width,
                                   height,
                                   k,
                                   ls,
                                   MP_UI_GetPanoramaMode() != 0,
                                   params->lx + MP_MAX_KERNEL_HEIGHT,
                                   weights.centre,
                                   weights.stride,
                                   weights.columnReach};
    const float *maskOf = mask.get();
    // The bloomed colours of pixels x0 .. x0 + count - 1 of row y from their channels
    // in[c][i] times `unit` (0..1), unclamped.
    const auto bloomBlock = [&walk, &look, plane, width, maskOf](int x0, int y, const float(&in)[3][kImageBloomChunk],
                                                                 float(&out)[3][kImageBloomChunk], int count,
                                                                 float unit) {
        alignas(64) float means[kImageBloomChunk];
        bloomMeans(walk, x0, y, count, means);
        const uint16_t *lum = plane + size_t(y) * size_t(width) + size_t(x0);
        for (int i = 0; i < count; ++i) {
            const int L = lum[i];
            const float l = float(L) * MP_INV_65535;
            const float t = MP_SqrtLUT[L];
            const float S = maskOf[L];
            for (int c = 0; c < 3; ++c)
                out[c][i] = bloomChannel(look, c, in[c][i] * unit, l, t, S, means[i]);
        }
    };
    if (frame.mixNeeded()) {
        frame.runMixedBlocks([&](int x0, int y, const float(&in)[3][kImageBloomChunk], float(&out)[3][kImageBloomChunk],
                                 int count) { bloomBlock(x0, y, in, out, count, 1.0f); },
                             1);
    } else {
        // Every gain is at most 1, so the result is never negative.
        frame.runSampleBlocks([&](int x0, int y, const float(&in)[3][kImageBloomChunk],
                                  float(&out)[3][kImageBloomChunk],
                                  int count) { bloomBlock(x0, y, in, out, count, MP_INV_65535); },
                              [](float x) { return uint16_t(int(std::min(1.0f, x) * 65535.0f)); }, 1);
    }
    return glowResult();
}

int32_t MP_calcPixelNeonLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    const float gain = MP_Clamp01(params->p[kNeonStrengthRow][0]) * 5.0f;
    const float softness = MP_Clamp01(params->p[kNeonSoftnessRow][0]);
    const float blurSize =
        std::max(MP_MaxF(float(width), float(height)) * (softness * 0.1f + 0.025f) * 0.48f - 1.0f, 2.0f);
    const float darken = MP_Clamp01(params->p[kNeonDarkenRow][0]);
    const float exponent = darken * darken * 10.0f + 1.0f;
    const float colour[3] = {MP_Clamp01(params->p[kNeonColourRow][2]), MP_Clamp01(params->p[kNeonColourRow][3]),
                             MP_Clamp01(params->p[kNeonColourRow][4])};

    const size_t pixels = size_t(width) * size_t(height);
    auto *planes = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    std::unique_ptr<float[]> curve(new (std::nothrow) float[MP_TONE_TABLE_SIZE]);
    // Without its planes the operator cannot write anything: that is a failure, not a
    // quiet success with the destination as it was.
    if (!planes || !curve)
        return glowFailed(MP_OUTOFMEMORY);
    int16_t *plane = planes;
    int16_t *work = planes + pixels;

    MP_OperatorFrame frame(width, height, source, destination, params, kNeonLayerRow, kNeonGeometryRow);
    float *darkened = curve.get();
    MP_RunTableSlices(std::min(16, MP_UI_GetThreadCount()), [&](int first, int end) {
        for (int i = first; i < end; ++i)
            darkened[i] = std::pow(float(i) * (1.0f / 65535.0f), exponent);
    });

    float target[3] = {colour[0] + 0.001f, colour[1] + 0.001f, colour[2] + 0.001f};
    float t[3];
    MP_Normalize3(t, target);
    MP_RunBandPass(height, MP_BandsPerThread * MP_UI_GetThreadCount(), [&](int firstRow, int endRow) {
        for (size_t p = size_t(firstRow) * size_t(width); p < size_t(endRow) * size_t(width); ++p) {
            const uint16_t *px = source + 3 * p;
            const float q[3] = {float(px[0]) * MP_INV_65535 + 0.001f, float(px[1]) * MP_INV_65535 + 0.001f,
                                float(px[2]) * MP_INV_65535 + 0.001f};
            // Every channel is at least 0.001: the length is never 0.
            const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            const float d = std::max(
                {std::fabs(t[0] - q[0] / length), std::fabs(t[1] - q[1] / length), std::fabs(t[2] - q[2] / length)});
            const float a = std::max(0.0f, 1.0f - d - 0.4f) / 0.6f;
            const float a2 = a * a;
            plane[p] = int16_t(int(std::min(1.0f, a2 * a2) * kNeonPlaneFull));
        }
    });

    int blurResult = MP_SUCCESS;
    if (MP_UI_GetPanoramaMode() != 0) {
        auto record = std::make_unique<MP_Params>();
        std::memset(record.get(), 0, sizeof(MP_Params));
        record->p[0][0] = blurSize;
        record->p[1][0] = 2.0f;
        blurResult = MP_BlurUnsignedShortBuffer(width, height, plane, plane, 2, 2, record.get());
    } else {
        blurResult = MP_MT_BlurShortBufferKernelSizeTmp(int(blurSize), 2, width, height, plane, plane, 2, 2, work);
    }
    if (blurResult != MP_SUCCESS)
        return glowFailed(blurResult);

    const MP_Table16<float> &darkenedOf = MP_AsTable16(darkened);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const float a = float(plane[size_t(y) * size_t(width) + size_t(x)]) * gain / kNeonPlaneFull;
                const auto channel = [&](int c) {
                    return std::min(1.0f, a * colour[c] + darkenedOf[MP_ToneIndex(float(px[c]) * MP_INV_65535)]);
                };
                return MP_Color{channel(0), channel(1), channel(2)};
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * size_t(width); p < size_t(endRow) * size_t(width); ++p) {
                    const float a = float(plane[p]) * gain / kNeonPlaneFull;
                    const uint16_t *px = source + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint16_t(int(std::min(1.0f, a * colour[c] + darkenedOf[px[c]]) * 65535.0f));
                }
            },
            8);
    }
    return glowResult();
}
