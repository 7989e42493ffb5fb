#include "operators/detail/chroma_sharpen.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/patch_filters.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace
{

constexpr int kChromaSharpenCurveRow = 2, kChromaSharpenLayerRow = 3, kChromaSharpenGeometryRow = 4;

// One run's job, a local of the entry; its tasks get it through TaskFuncParams::job.
struct ChromaSharpenRun : MP_JobBlock {
    MP_PatchChromaSource reference;
    const float *curve = nullptr; // masking curve over the luminance
    uint16_t *destination = nullptr;
    int layerMode = 0;
    float opacity = 1.0f;
    bool mixing = false;
};

// A slider's fraction held to 0..1 (NaN to 0): a preset may hold anything.
float chromaSharpenFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// A task: rows firstRow..endRow-1, every column.
void chromaSharpenRows(TaskFuncParams task)
{
    const ChromaSharpenRun &run = *static_cast<const ChromaSharpenRun *>(task.job);
    const MP_Params *params = task.params;
    const int width = run.width;
    const float *red = run.reference.plane[0], *green = run.reference.plane[1], *blue = run.reference.plane[2];
    const bool geometry = run.mixing && params->geometry_needed != 0;
    alignas(64) float means[3][MP_PATCH_MEANS_RUN], opacity[MP_PATCH_MEANS_RUN];
    for (int y = task.firstRow; y < task.endRow; ++y) {
        for (int x = 0; x < width; x += MP_PATCH_MEANS_RUN) {
            const int count = std::min(MP_PATCH_MEANS_RUN, width - x);
            MP_PatchChromaMeans(run.reference, y, x, count, means);
            if (geometry)
                MP_calcGeometryRowOpacity(y, x, x + count, params, opacity);
            MP_RunSimd(
                [&](int) {
                    for (int i = 0; i < count; ++i) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x + i);
                        const MP_Color c0{red[at], green[at], blue[at]};
                        const float lum0 = params->lumr * c0.r + params->lumg * c0.g + params->lumb * c0.b;
                        const float m = run.curve[MP_ToneIndex(lum0)];
                        const float own[3] = {c0.r, c0.g, c0.b};
                        float v[3];
                        for (int c = 0; c < 3; ++c)
                            v[c] = m * (2.0f * own[c] - means[c][i]) + (1.0f - m) * own[c];
                        uint16_t *out = run.destination + 3 * at;
                        if (run.mixing) {
                            const float g = geometry ? opacity[i] : 1.0f;
                            MP_StoreRGB16(MP_FinalMixColor(c0, {v[0], v[1], v[2]}, g, run.layerMode, run.opacity), out);
                        } else {
                            for (int c = 0; c < 3; ++c)
                                out[c] = MP_StoreUnit(v[c]);
                        }
                    }
                },
                0);
        }
    }
}

} // namespace

int32_t MP_calcPixelHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    const float strength = chromaSharpenFraction(params->p[0][0]);
    // The engine keeps the factor in 0..1; held there, so that a larger one cannot take the
    // square root of a negative number below.
    const float scaling = chromaSharpenFraction(params->previewscalingfactor);
    const MP_PatchRadii radii = MP_PatchFilterRadii(MP_PATCH_HD, params->p[1][0]);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer image = MP_GetWorkBuffer<float>(3 * pixels);
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(MP_TONE_TABLE_SIZE));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!image)
        return MP_OUTOFMEMORY;

    ChromaSharpenRun run;
    run.width = width;
    run.height = height;
    run.destination = destination;
    MP_GetLayerSettings(params, kChromaSharpenLayerRow, &run.layerMode, &run.opacity);
    MP_PrepareGeometrySets(width, height, kChromaSharpenGeometryRow, params);
    run.mixing = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    const float noise = strength * strength * scaling;
    const float h = 0.27f * noise * (1.0f - std::sqrt(1.0f - scaling)) + 0.000001f;
    float *similarity = tables.data();
    float *curve = similarity + MP_TONE_TABLE_SIZE;
    MP_FillPatchTables(h, params->p[kChromaSharpenCurveRow], similarity, curve);
    run.curve = curve;

    float *planes = image.as<float>();
    MP_FillPatchPlanes(source, width, height, planes, nullptr);
    run.reference.width = width;
    run.reference.height = height;
    for (int c = 0; c < 3; ++c)
        run.reference.plane[c] = planes + size_t(c) * pixels;
    run.reference.similarity = similarity;
    run.reference.patch = radii.patch;
    run.reference.search = radii.search;

    // Row bands of every column, in slices four times as fine as the common split; at the
    // lower qualities progress after every fourth slice only.
    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    const int slices = MP_PatchChromaSliceCount(MP_PATCH_HD, height, threads);
    const bool everySlice = radii.search - 1 >= 5;
    TaskFuncParams task{};
    task.params = params;
    task.job = &run;
    task.firstColumn = 0;
    task.endColumn = width;
    int start = 0;
    for (int j = 0; j < slices; ++j) {
        for (int band = 1; band <= bands; ++band) {
            const int end = MP_MultiPassBandEnd(band, j, height, bands, slices);
            if (end <= start)
                continue;
            task.firstRow = start;
            task.endRow = end;
            task.sliceIndex = band - 1;
            MP_MT_AddTask(chromaSharpenRows, &task);
            start = end;
        }
        MP_MT_WaitForTasks();
        if (everySlice || j % 4 == 0)
            MP_ReportOperatorProgress(float(start) / float(height));
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    return MP_SUCCESS;
}
