#include "operators/detail/veiling_glare.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kVgRadiusRow = 0, kVgStrengthRow = 1, kVgMaskRow = 2, kVgLayerRow = 3, kVgGeometryRow = 4;
// The largest reach the kernel rows `lx` describe, and the widest row of the weights.
constexpr int kVgMaxReach = 500;
// Neighbouring pixels whose walks stay inside the picture go through the walk together.
constexpr int kVgBlock = 8;

// The sums of the walk around pixel (x, y): weight, then the weighted red, green, blue.
struct VeilingGlareSums {
    float weight = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
};

// Stores the mean colour of a walk's sums at means[0..2] and the weight sum at means[3],
// -1 there when the walk visited nothing (0 / 0 is no mean).
void veilingGlareStoreMean(const VeilingGlareSums &sums, float *means)
{
    if (!(sums.weight > 0.0f)) {
        means[3] = -1.0f;
        return;
    }
    means[0] = sums.r / sums.weight;
    means[1] = sums.g / sums.weight;
    means[2] = sums.b / sums.weight;
    means[3] = sums.weight;
}

// The mean colours of row y into means (four values a pixel). Pixels whose every row of
// the walk lies inside the picture go kVgBlock at a time, each summing in the walk's own
// order, so that their independent sums overlap in time; the others take the walk.
void veilingGlareRowMeans(const MP_SuperquadricWalk &around, const uint16_t *source, const float *rangeWeight, int y,
                          float *means)
{
    const int width = around.width, step = around.step;
    const auto single = [&](int x) {
        const int centre = around.luminance[size_t(y) * size_t(width) + size_t(x)];
        VeilingGlareSums sums;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = rangeWeight[neighbour - centre] * spatialWeight;
            const uint16_t *px = source + 3 * pixel;
            sums.weight += w;
            sums.r += float(px[0]) * w;
            sums.g += float(px[1]) * w;
            sums.b += float(px[2]) * w;
        };
        around.walk(x, y, visit);
        veilingGlareStoreMean(sums, means + 4 * size_t(x));
    };
    int firstDy, lastDy;
    around.rowsAround(y, firstDy, lastDy);
    const int interiorEnd = width - around.columnReach - 1;
    int x = 0;
    for (; x < std::min(around.columnReach, width); ++x)
        single(x);
    {
        const int first = x;
        x = MP_WalkColourSumsInterior(around, source, rangeWeight, y, x, means);
        for (int i = first; i < x; ++i) {
            float *at = means + 4 * size_t(i);
            veilingGlareStoreMean({at[0], at[1], at[2], at[3]}, at);
        }
    }
    for (; x + kVgBlock <= interiorEnd; x += kVgBlock) {
        const uint16_t *centre = around.luminance + size_t(y) * size_t(width) + size_t(x);
        const float *range[kVgBlock];
        for (int j = 0; j < kVgBlock; ++j)
            range[j] = rangeWeight - centre[j];
        float weight[kVgBlock] = {}, red[kVgBlock] = {}, green[kVgBlock] = {}, blue[kVgBlock] = {};
        for (int dy = firstDy; dy <= lastDy; dy += step) {
            const int half = std::clamp(int(around.halfWidths[dy]), 0, around.columnReach);
            const float *spatial = around.spatial + dy * around.spatialStride;
            const size_t rowStart = size_t(y + dy) * size_t(width) + size_t(x);
            const uint16_t *lum = around.luminance + rowStart;
            const uint16_t *px = source + 3 * rowStart;
            for (int dx = -half; dx <= half; dx += step) {
                const float g = spatial[dx];
                const uint16_t *n = lum + dx;
                const uint16_t *c = px + 3 * dx;
                for (int j = 0; j < kVgBlock; ++j) {
                    const float w = range[j][n[j]] * g;
                    weight[j] += w;
                    red[j] += float(c[3 * j]) * w;
                    green[j] += float(c[3 * j + 1]) * w;
                    blue[j] += float(c[3 * j + 2]) * w;
                }
            }
        }
        for (int j = 0; j < kVgBlock; ++j)
            veilingGlareStoreMean({weight[j], red[j], green[j], blue[j]}, means + 4 * size_t(x + j));
    }
    for (; x < width; ++x)
        single(x);
}

} // namespace

int32_t MP_calcPixelVeilingGlare(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // The run's own tables: the masking curve, the contrast curve and the range weights
    // (entry 65536 + d for the luminance difference d).
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(65536) + 2 * size_t(MP_TONE_TABLE_SIZE));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!luminance || !result)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kVgLayerRow, kVgGeometryRow);

    const auto [reach, step] = MP_StepReach(MP_SliderReach(params, kVgRadiusRow, 500.0f, float(kVgMaxReach)), params);
    // Held to 0..1 (NaN to 0): a preset's strength beyond it would raise the curve's
    // exponent below 0.5 or above 1.
    const float sliderStrength = params->p[kVgStrengthRow][0];
    const float strength = MP_Clamp01(sliderStrength);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_SpatialWeights spatial;
    if (!MP_PrepareNeighbourhood(width, height, source, luminance.as<uint16_t>(), params, reach, spatial))
        return MP_OUTOFMEMORY;
    const int threads = MP_UI_GetThreadCount();

    float *rangeWeight = tables.data() + 65536;
    float *curve = tables.data() + 2 * size_t(65536);
    float *contrast = curve + MP_TONE_TABLE_SIZE;
    const float *maskRow = params->p[kVgMaskRow];
    const float exponent = 1.0f - 0.5f * strength;
    MP_RunTableSlices(threads, [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int i = first; i < end; ++i) {
            const float x = float(i) / 65535.0f;
            contrast[i] = std::pow(x, exponent);
            rangeWeight[i] = rangeWeight[-i] = 1.0f / (x + 0.01f);
        }
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const MP_SuperquadricWalk around = MP_WalkWithWeights(spatial, plane, width, height, reach, step, params);
    // The bilateral mean colour of pixel (x, y) on the 16-bit scale; false where the walk
    // visits nothing (0 / 0 is no mean).
    const auto meanColour = [&](int x, int y, int centre, float(&mean)[3]) {
        float sum = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = rangeWeight[neighbour - centre] * spatialWeight;
            const uint16_t *px = source + 3 * pixel;
            sum += w;
            r += float(px[0]) * w;
            g += float(px[1]) * w;
            b += float(px[2]) * w;
        };
        around.walk(x, y, visit);
        if (!(sum > 0.0f))
            return false;
        mean[0] = r / sum;
        mean[1] = g / sum;
        mean[2] = b / sum;
        return true;
    };

    uint16_t *built = result.as<uint16_t>();
    std::atomic<bool> failed{false};
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color o = MP_ColorFromRGB16(px);
                const int c = plane[size_t(y) * size_t(width) + size_t(x)];
                float mean[3];
                if (!meanColour(x, y, c, mean))
                    return o;
                const float in[3] = {o.r, o.g, o.b};
                const float t = curve[c];
                float e[3];
                for (int k = 0; k < 3; ++k) {
                    const float m = mean[k] * MP_CURVE_K;
                    const float pushed = in[k] < m ? in[k] - contrast[std::min(65535, int((m - in[k]) * 65535.0f))]
                                                   : in[k] + contrast[std::min(65535, int((in[k] - m) * 65535.0f))];
                    const float mixed = MP_Clamp01((1.0f - strength) * in[k] + strength * pushed);
                    e[k] = (1.0f - t) * in[k] + t * mixed;
                }
                return MP_Color{e[0], e[1], e[2]};
            },
            1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                // The mean colours of a row first, 0 / 0 marked by a negative weight sum.
                std::vector<float> means;
                try {
                    means.resize(4 * size_t(width));
                } catch (const std::bad_alloc &) {
                    failed.store(true);
                    return;
                }
                for (int y = firstRow; y < endRow; ++y) {
                    veilingGlareRowMeans(around, source, rangeWeight, y, means.data());
                    for (int x = 0; x < width; ++x) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        const uint16_t *px = source + 3 * at;
                        uint16_t *out = built + 3 * at;
                        const float *mean = means.data() + 4 * size_t(x);
                        if (mean[3] < 0.0f) {
                            std::copy(px, px + 3, out);
                            continue;
                        }
                        const float t = curve[plane[at]];
                        for (int k = 0; k < 3; ++k) {
                            const float v = float(px[k]);
                            const float pushed = mean[k] > v
                                                     ? v - 65535.0f * contrast[std::min(65535, int(mean[k] - v))]
                                                     : v + 65535.0f * contrast[std::min(65535, int(v - mean[k]))];
                            const float q = std::clamp((1.0f - strength) * v + strength * pushed, 0.0f, 65535.0f);
                            // A mix of two values in 0..65535 stays there; held against rounding.
                            out[k] = uint16_t(std::clamp(int(t * q + (1.0f - t) * v), 0, 65535));
                        }
                    }
                }
            },
            1);
    }
    if (failed.load())
        return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_OUTOFMEMORY;
    return MP_CopyBuiltResult(destination, built, pixels);
}
