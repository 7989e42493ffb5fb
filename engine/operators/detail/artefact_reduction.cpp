#include "operators/detail/artefact_reduction.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kArtefactCorrectionRow = 0, kArtefactSpreadRow = 1, kArtefactDitherRow = 2, kArtefactLayerRow = 3,
              kArtefactGeometryRow = 4;
constexpr int kArtefactMostScales = 10; // radii 0, 1, 3, .., 511
// One third of 1/65535: a sum of three channels as a brightness 0..1.
constexpr float kArtefactBrightness = 5.085832e-6f;
// Pixels smoothed side by side where their grids lie inside the picture.
constexpr int kArtefactLanes = 16;

// One sample grid: radius 2^k - 1 walked with `step` in both directions.
struct ArtefactScale {
    int radius = 0;
    int step = 1;
    int count = 1;      // offsets per axis
    float share = 0.0f; // the scale's weight over its sample count
    float weight = 0.0f;
};

// The scales of one run and the interleaved offsets of their samples around a pixel whose
// grids all lie inside the picture.
struct ArtefactPlan {
    ArtefactScale scales[kArtefactMostScales];
    int scaleCount = 0;
    int reach = 0; // the largest radius
    std::vector<std::ptrdiff_t> offsets;
    int firstOffset[kArtefactMostScales + 1] = {};

    bool build(int width, int spread, float exponent)
    {
        for (int k = 0; k < kArtefactMostScales; ++k) {
            const int radius = (1 << k) - 1;
            if (radius >= width || radius > (1 << spread))
                break;
            ArtefactScale &s = scales[scaleCount++];
            s.radius = radius;
            s.step = 1;
            // Steps of 2 from radius 4, 4 from 8, ..: from radius 7 on the grid has 8 x 8 samples.
            for (int from = 4; radius >= from; from *= 2)
                s.step = from / 2;
            s.count = 2 * radius / s.step + 1;
            s.weight = std::pow(1.0f - float(k) / float(2 * spread + 1), exponent);
            s.share = s.weight / float(s.count * s.count);
            reach = radius;
        }
        try {
            offsets.clear();
            for (int k = 0; k < scaleCount; ++k) {
                firstOffset[k] = int(offsets.size());
                const ArtefactScale &s = scales[k];
                for (int dy = -s.radius; dy <= s.radius; dy += s.step)
                    for (int dx = -s.radius; dx <= s.radius; dx += s.step)
                        offsets.push_back((std::ptrdiff_t(dy) * width + dx) * 3);
            }
            firstOffset[scaleCount] = int(offsets.size());
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }
};

// The smoothing of pixel (x, y): the smoothed colour and the flatness 0..65535.
struct ArtefactSmoothing {
    const uint16_t *image;
    int width, height;
    const ArtefactPlan *plan;
    // Each pixel's brightness (its channels' sum x kArtefactBrightness), as pixel() forms it.
    const float *brightness;

    // sample(k, i, visit): visits sample i of scale k through visit(pixel pointer).
    template <class SampleFn>
    void pixel(int x, int y, const SampleFn &samplesOf, uint16_t *smoothed, uint16_t &flatness) const
    {
        const uint16_t *centre = image + (size_t(y) * size_t(width) + size_t(x)) * 3;
        const float c = float(int(centre[0]) + int(centre[1]) + int(centre[2])) * kArtefactBrightness;
        float weighted[3] = {0.0f, 0.0f, 0.0f};
        float total = 0.0f, squares = 0.0f;
        int samples = 0;
        for (int k = 0; k < plan->scaleCount; ++k) {
            const ArtefactScale &s = plan->scales[k];
            int sums[3] = {0, 0, 0};
            samplesOf(k, [&](const uint16_t *px) {
                sums[0] += px[0];
                sums[1] += px[1];
                sums[2] += px[2];
                const float d = float(int(px[0]) + int(px[1]) + int(px[2])) * kArtefactBrightness - c;
                squares += d * d;
            });
            for (int ch = 0; ch < 3; ++ch)
                weighted[ch] += s.share * float(sums[ch]);
            total += s.weight;
            samples += s.count * s.count;
        }
        const float q = squares / float(samples);
        flatness = uint16_t(int((1.0f - q) * 65535.0f));
        const float keep = std::min(1.0f, std::sqrt(q) * 1.5f);
        for (int ch = 0; ch < 3; ++ch) {
            // Weights of no size (a correction that is no number) leave the pixel as it is.
            const float mean = total > 0.0f ? (1.0f - keep) * weighted[ch] / total : (1.0f - keep) * float(centre[ch]);
            smoothed[ch] = uint16_t(std::clamp(int(mean + keep * float(centre[ch])), 0, 65535));
        }
    }

    // Pixels x .. x + kArtefactLanes - 1 of row y, all of whose grids lie inside the
    // picture, side by side; each lane adds in the order of pixel(). The channel sums are
    // integers, so they are kept per sample of the lanes' run (channel 3 l + c of lane l)
    // and sorted into lanes once per scale; the squares read each sample's brightness
    // from the plane formed before.
    // offsetsOf(k, visit) visits the sample offsets of scale k (in samples from the
    // first lane's pixel) in the order of pixel().
    template <class OffsetsFn>
    void lanes(int x, int y, uint16_t *smoothed, uint16_t *flatness, const OffsetsFn &offsetsOf) const
    {
        constexpr int n = kArtefactLanes;
        const ArtefactPlan &p = *plan;
        const size_t first = size_t(y) * size_t(width) + size_t(x);
        const uint16_t *centres = image + first * 3;
        const float *centreBrightness = brightness + first;
        float c[n], weighted[3][n] = {}, squares[n] = {};
        for (int l = 0; l < n; ++l)
            c[l] = centreBrightness[l];
        float total = 0.0f;
        int samples = 0;
        for (int k = 0; k < p.scaleCount; ++k) {
            const ArtefactScale &s = p.scales[k];
            int sums[3 * n] = {};
            offsetsOf(k, [&](std::ptrdiff_t offset) {
                const uint16_t *px = centres + offset;
                for (int j = 0; j < 3 * n; ++j)
                    sums[j] += px[j];
                const float *v = centreBrightness + offset / 3;
                for (int l = 0; l < n; ++l) {
                    const float d = v[l] - c[l];
                    squares[l] += d * d;
                }
            });
            for (int ch = 0; ch < 3; ++ch)
                for (int l = 0; l < n; ++l)
                    weighted[ch][l] += s.share * float(sums[3 * l + ch]);
            total += s.weight;
            samples += s.count * s.count;
        }
        for (int l = 0; l < n; ++l) {
            const float q = squares[l] / float(samples);
            flatness[first + size_t(l)] = uint16_t(int((1.0f - q) * 65535.0f));
            const float keep = std::min(1.0f, std::sqrt(q) * 1.5f);
            for (int ch = 0; ch < 3; ++ch) {
                const float centre = float(centres[3 * l + ch]);
                const float mean = total > 0.0f ? (1.0f - keep) * weighted[ch][l] / total : (1.0f - keep) * centre;
                smoothed[(first + size_t(l)) * 3 + size_t(ch)] =
                    uint16_t(std::clamp(int(mean + keep * centre), 0, 65535));
            }
        }
    }

    void rows(int firstRow, int endRow, uint16_t *smoothed, uint16_t *flatness) const
    {
        const ArtefactPlan &p = *plan;
        const int reach = p.reach;
        for (int y = firstRow; y < endRow; ++y) {
            const bool rowInside = y - reach >= 0 && y + reach <= height - 1;
            // The grids' rows, held to the picture, for rows near its top or bottom.
            const auto clampedOffsets = [&](int k, const auto &visit) {
                const ArtefactScale &s = p.scales[k];
                for (int dy = -s.radius; dy <= s.radius; dy += s.step) {
                    const std::ptrdiff_t row = std::ptrdiff_t(std::clamp(y + dy, 0, height - 1) - y) * width;
                    for (int dx = -s.radius; dx <= s.radius; dx += s.step)
                        visit((row + dx) * 3);
                }
            };
            const auto insideOffsets = [&](int k, const auto &visit) {
                for (int i = p.firstOffset[k]; i < p.firstOffset[k + 1]; ++i)
                    visit(p.offsets[size_t(i)]);
            };
            for (int x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (x - reach >= 0 && x + kArtefactLanes - 1 + reach <= width - 1) {
                    if (rowInside)
                        lanes(x, y, smoothed, flatness, insideOffsets);
                    else
                        lanes(x, y, smoothed, flatness, clampedOffsets);
                    x += kArtefactLanes - 1;
                } else if (rowInside && x - reach >= 0 && x + reach <= width - 1) {
                    const uint16_t *centre = image + at * 3;
                    pixel(
                        x, y,
                        [&](int k, const auto &visit) {
                            for (int i = p.firstOffset[k]; i < p.firstOffset[k + 1]; ++i)
                                visit(centre + p.offsets[size_t(i)]);
                        },
                        smoothed + at * 3, flatness[at]);
                } else {
                    pixel(
                        x, y,
                        [&](int k, const auto &visit) {
                            const ArtefactScale &s = p.scales[k];
                            for (int dy = -s.radius; dy <= s.radius; dy += s.step) {
                                const int row = std::clamp(y + dy, 0, height - 1);
                                const uint16_t *line = image + size_t(row) * size_t(width) * 3;
                                for (int dx = -s.radius; dx <= s.radius; dx += s.step)
                                    visit(line + size_t(std::clamp(x + dx, 0, width - 1)) * 3);
                            }
                        },
                        smoothed + at * 3, flatness[at]);
                }
            }
        }
    }
};

} // namespace

int32_t MP_calcPixelRemoveArtifacts(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (!params || !destination)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    const float exponent = (1.0f - MP_Clamp01(params->p[kArtefactCorrectionRow][0])) * 8.0f + 1.0f;
    const int spread = int(MP_Clamp01(params->p[kArtefactSpreadRow][0]) * 8.0f + 1.0f);
    const float levels = (1.0f - std::pow(MP_Clamp01(params->p[kArtefactDitherRow][0]), 0.001f)) * 65521.0f + 14.0f;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer smoothedBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer flatnessBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    std::unique_ptr<float[]> rowOpacity(new (std::nothrow) float[size_t(width)]);
    ArtefactPlan plan;
    if (!smoothedBuffer || !flatnessBuffer || !rowOpacity || !plan.build(width, spread, exponent)) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    // The operator works on the destination; a caller that hands a separate source gets
    // the same result as one that works in place.
    if (source && source != destination)
        std::memmove(destination, source, pixels * 3 * sizeof(uint16_t));

    // Reads the layer row and prepares the geometry sets; the frame's own mix is not
    // used, as the cut colours depend on the pixels before them.
    MP_OperatorFrame frame(width, height, destination, destination, params, kArtefactLayerRow, kArtefactGeometryRow);
    uint16_t *smoothed = smoothedBuffer.as<uint16_t>();
    uint16_t *flatness = flatnessBuffer.as<uint16_t>();
    const MP_WorkBuffer brightnessBuffer = MP_GetWorkBuffer<float>(pixels);
    if (!brightnessBuffer) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    float *brightness = brightnessBuffer.as<float>();
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        const uint16_t *px = destination + size_t(firstRow) * size_t(width) * 3;
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i, px += 3)
            brightness[i] = float(int(px[0]) + int(px[1]) + int(px[2])) * kArtefactBrightness;
    });
    const ArtefactSmoothing smoothing{destination, width, height, &plan, brightness};
    {
        // The smoothing is the first seven tenths of the work.
        const MP_ProgressWindow whole = MP_GetProgressWindow();
        MP_SetProgressWindow({whole.stepId, whole.offset, whole.scale * 0.7f});
        MP_RunRowPasses(height, 1,
                        [&](int firstRow, int endRow) { smoothing.rows(firstRow, endRow, smoothed, flatness); });
        MP_SetProgressWindow(whole);
    }
    // Cancelled: bands of the smoothed image were never written.
    if (MP_UI_GetAbort() != 0) {
        MP_ReportOperatorDone();
        return MP_ABORTED;
    }

    const bool geometry = params->geometry_needed != 0;
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();
    const float inverseLevels = 1.0f / levels;
    float *opacityOf = rowOpacity.get();
    for (int y = 0; y < height; ++y) {
        if (geometry)
            MP_calcGeometryRowOpacity(y, 0, width, params, opacityOf);
        const bool lastRow = y == height - 1;
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            uint16_t *px = destination + at * 3;
            const MP_Color original = MP_ColorFromRGB16(px);
            const float g = geometry ? opacityOf[x] : 1.0f;
            if (g <= 0.0f) {
                MP_StoreRGB16(original, px);
                continue;
            }
            const uint16_t *cut = smoothed + at * 3;
            const float s[3] = {float(cut[0]) * MP_INV_65535, float(cut[1]) * MP_INV_65535,
                                float(cut[2]) * MP_INV_65535};
            float quantised[3];
            int error[3];
            for (int ch = 0; ch < 3; ++ch) {
                quantised[ch] = float(int(s[ch] * levels)) * inverseLevels;
                error[ch] = int((s[ch] - quantised[ch]) * 128.0f);
            }
            const auto push = [&](size_t target, int weight) {
                const int f = flatness[target];
                uint16_t *receiving = smoothed + target * 3;
                for (int ch = 0; ch < 3; ++ch)
                    receiving[ch] = uint16_t(std::min(65535, int(receiving[ch]) + ((f * weight * error[ch]) >> 11)));
            };
            // Without dither (65535 levels) there is never an error to pass on.
            const bool passOn = (error[0] | error[1] | error[2]) != 0;
            if (passOn && x < width - 1)
                push(at + 1, 7);
            if (passOn && !lastRow) {
                const size_t below = at + size_t(width);
                if (x > 0)
                    push(below - 1, 3);
                push(below, 5);
                if (x < width - 1)
                    push(below + 1, 1);
            }
            const MP_Color mixed =
                MP_FinalMixColor(original, {quantised[0], quantised[1], quantised[2]}, g, mode, opacity);
            MP_StoreRGB16(mixed, px);
        }
        if (y % 1024 == 0)
            MP_ReportOperatorProgress(float(y) / float(height) * 0.3f + 0.7f);
    }
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
