#include "operators/detail/masked_patch_filters.h"

#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/grey16_masks.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/patch_filters.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>

namespace
{

constexpr int kMaskedStrengthRow = 0, kMaskedSensitivityRow = 2, kMaskedSmoothRow = 3, kMaskedBrightnessRow = 4,
              kMaskedInvertRow = 5, kMaskedShowRow = 6, kMaskedCurveRow = 7, kMaskedLayerRow = 8,
              kMaskedGeometryRow = 9;

enum class MaskedKind { Detail, Artifact };

struct MaskedOperator {
    int family; // MP_PatchFamilyId
    MaskedKind mask;
    // The detail operators amplify where their mask is high; the artefact mask only selects.
    bool gainFromStrength;
};

// Every slider is held to 0..1 (NaN to 0) through MP_Clamp01: beyond it the display weight
// passes 16384 and the gain 1.75, where the integer mix leaves its range.

int32_t runMaskedPatchFilter(const MaskedOperator &op, int32_t width, int32_t height, const uint16_t *source,
                             uint16_t *destination, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const auto row = [params](int r) { return MP_Clamp01(params->p[r][0]); };
    const float strength = row(kMaskedStrengthRow);
    const float gain = op.gainFromStrength ? 0.75f * strength + 1.0f : 1.0f;
    const float sensitivity = row(kMaskedSensitivityRow);
    const float smoothing = row(kMaskedSmoothRow) * 50.0f * params->previewscalingfactor;
    const float b = 2.0f * (row(kMaskedBrightnessRow) - 0.5f);
    const float brightness = (b > 0.0f ? 1.0f : (b < 0.0f ? -1.0f : 0.0f)) * b * b;
    const bool invert = int(row(kMaskedInvertRow) + 0.4f) != 0;
    const int display = int(row(kMaskedShowRow) * 16384.0f);

    // The filtered image, the luminance plane and the mask in one block: the pool keeps
    // only a few idle blocks, and the filter and the mask smoothing take theirs too.
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer planes = MP_GetWorkBuffer<uint16_t>(5 * pixels);
    // The display's masking curve is had now too, so that a shortage never leaves a
    // half-finished picture behind.
    const MP_WorkBuffer curve = display > 2 ? MP_GetWorkBuffer<float>(MP_TONE_TABLE_SIZE) : MP_WorkBuffer();
    if (!planes || (display > 2 && !curve))
        return MP_OUTOFMEMORY;
    uint16_t *filtered = planes.as<uint16_t>();
    uint16_t *lum = filtered + 3 * pixels;
    uint16_t *plane = lum + pixels;

    // The filter carries the masking curve, the layer effect and the geometry; its
    // result is whole only when it succeeded, and the destination is not touched before.
    const int32_t filterResult =
        MP_RunPatchFilter({op.family, MP_PATCH_HD, kMaskedCurveRow, kMaskedLayerRow, kMaskedGeometryRow}, width, height,
                          source, filtered, params);
    if (filterResult != MP_SUCCESS)
        return filterResult;

    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    MP_FillLuminancePlane(width, height, source, lum, params, bands);
    if (op.mask == MaskedKind::Detail) {
        MP_MT_CalcGrey16DetailMask(sensitivity, brightness, 1.0f, 1, bands, width, height, lum, plane, params);
        if (smoothing >= 0.001f) {
            MP_MT_NormalizeGrey16(plane, width, height, params);
            MP_SmoothGrey16Mask(plane, width, height, smoothing);
        }
        MP_MT_NormalizeGrey16(plane, width, height, params);
    } else {
        MP_MT_CalcGrey16ArtifactMask(sensitivity, brightness, 1.0f, bands, width, height, lum, plane, params);
        // Unsmoothed, the grid's mask keeps its own range.
        if (smoothing >= 0.001f) {
            MP_SmoothGrey16Mask(plane, width, height, smoothing);
            MP_MT_NormalizeGrey16(plane, width, height, params);
        }
    }
    MP_MT_InvertGrey16(plane, width, height, invert ? 1 : 0, params);

    const uint16_t *processed = filtered;
    const int g = int(gain * 256.0f);
    MP_RunRowPasses(height, 0, [=](int firstRow, int endRow) {
        // Each run's weights are spread to its three channels first, so that the mix is one
        // flat loop over the interleaved values, which vectorises.
        constexpr int kRun = 256;
        int weights[3 * kRun];
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; i += kRun) {
            const int count = int(std::min(end - i, size_t(kRun)));
            for (int j = 0; j < count; ++j) {
                const int e = (g * int(plane[i + size_t(j)])) >> 10;
                weights[3 * j] = weights[3 * j + 1] = weights[3 * j + 2] = e;
            }
            const uint16_t *from = source + 3 * i, *to = processed + 3 * i;
            uint16_t *out = destination + 3 * i;
            for (int j = 0; j < 3 * count; ++j) {
                const int s = from[j];
                const int v = s + (((int(to[j]) - s) * weights[j]) >> 14);
                out[j] = uint16_t(std::clamp(v, 0, 65535));
            }
        }
    });
    // Bands that the abort flag kept from running left their rows unwritten.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    if (display > 2) {
        float *table = curve.as<float>();
        const float *points = params->p[kMaskedCurveRow];
        MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
            MP_cubicSplineToLUT(first, end, table, points[0], points[2], points[4], points[6], points[8], points[10],
                                points[1], points[3], points[5], points[7], points[9], points[11]);
        });
        MP_BlendGreyPlane(width, height, destination, lum, plane, table, display, params);
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }
    return MP_SUCCESS;
}

constexpr MaskedOperator kMaskedDeNoiseLum{MP_PATCH_LUMINANCE_FILTER, MaskedKind::Detail, true};
constexpr MaskedOperator kMaskedDeNoiseArtifacts{MP_PATCH_LUMINANCE_FILTER, MaskedKind::Artifact, false};
constexpr MaskedOperator kMaskedSharpen{MP_PATCH_SHARPEN_FILTER, MaskedKind::Detail, true};

} // namespace

int32_t MP_calcPixelMaskDeNoiseLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return runMaskedPatchFilter(kMaskedDeNoiseLum, width, height, source, destination, params);
}

int32_t MP_calcPixelMaskDeNoiseArtifactsLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                              int32_t, int32_t, MP_Params *params)
{
    return runMaskedPatchFilter(kMaskedDeNoiseArtifacts, width, height, source, destination, params);
}

int32_t MP_calcPixelMaskHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return runMaskedPatchFilter(kMaskedSharpen, width, height, source, destination, params);
}
