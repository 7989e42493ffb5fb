#include "operators/detail/local_kernel_sharpen.h"

#include "core/blend_modes.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/grey16_masks.h"
#include "operators/detail/camera_shake.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kLocalKernelRadiusRow = 0, kLocalKernelStrengthRow = 1, kLocalKernelArtefactRow = 2,
              kLocalKernelNoiseRow = 3, kLocalKernelLayerRow = 4, kLocalKernelGeometryRow = 5;
// The block kernel holds radii up to 16: what the slider reaches at full size.
constexpr int kLocalKernelMaxRadius = 16;
constexpr int kLocalKernelSide = 2 * kLocalKernelMaxRadius + 1;

// The float radius of a record: 15 x radius x preview scale + 1.05, the fractions held to
// 0..1 (NaN to 0) so that no preset value reaches past the block kernel.
float localKernelReach(const MP_Params *params)
{
    return std::min(127.0f, 15.0f * MP_Clamp01(params->p[kLocalKernelRadiusRow][0]) *
                                    MP_Clamp01(params->previewscalingfactor) +
                                1.0f + 0.05f);
}

// x^16 by squaring, capped so that a far-off value leaves a number rather than infinity.
float localKernelPow16(float x)
{
    const float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    return std::min(x8 * x8, 1.0e30f);
}

// What the band tasks of one run read.
struct LocalKernelJob {
    const uint16_t *source; // the picture as it was
    uint16_t *destination;  // holds the source where nothing is written
    const uint16_t *mask;   // stretched detail mask
    const float *noiseWeight;
    int width, height;
    int radius, patch;
    float strength, artefacts;
    const MP_Params *params;

    // Weights of the block whose top-left pixel is (x, y), per channel and cell (dx, dy) at
    // ((dy + r) x side + dx + r) x 3 + c; cells whose neighbour lies outside the picture,
    // and the centre, weigh 0.
    void blockKernel(int x, int y, float *kernel) const
    {
        const int r = radius, q = patch;
        for (int dy = -r; dy <= r; ++dy) {
            float *row = kernel + size_t((dy + r) * kLocalKernelSide) * 3;
            const int ny = y + dy;
            if (ny < 0 || ny >= height) {
                std::fill(row, row + size_t(2 * r + 1) * 3, 0.0f);
                continue;
            }
            const int jLo = std::max({-q, -y, -ny}), jHi = std::min({q, height - 1 - y, height - 1 - ny});
            for (int dx = -r; dx <= r; ++dx) {
                float *cell = row + size_t(dx + r) * 3;
                const int nx = x + dx;
                if (nx < 0 || nx >= width || (dx == 0 && dy == 0)) {
                    cell[0] = cell[1] = cell[2] = 0.0f;
                    continue;
                }
                const int iLo = std::max({-q, -x, -nx}), iHi = std::min({q, width - 1 - x, width - 1 - nx});
                const int columns = iHi - iLo + 1;
                const float n = float(std::max(1, columns * (jHi - jLo + 1)));
                float ssd[3] = {0.0f, 0.0f, 0.0f};
                for (int j = jLo; j <= jHi; ++j) {
                    const uint16_t *a = source + (size_t(y + j) * size_t(width) + size_t(x + iLo)) * 3;
                    const uint16_t *b = source + (size_t(ny + j) * size_t(width) + size_t(nx + iLo)) * 3;
                    for (int i = 0; i < columns; ++i)
                        for (int c = 0; c < 3; ++c) {
                            const float d = float(a[3 * i + c]) - float(b[3 * i + c]);
                            ssd[c] += d * d;
                        }
                }
                for (int c = 0; c < 3; ++c)
                    cell[c] = localKernelPow16(1.0f - ssd[c] * 2.3283775e-10f / n);
            }
        }
    }

    // Pixel (x, y) of the block with the block's kernel: its neighbours inside the
    // picture only, in the sum and in the weight sum alike.
    void sharpenPixel(int x, int y, const float *kernel) const
    {
        const int r = radius;
        float conv[3] = {0.0f, 0.0f, 0.0f}, weightSum[3] = {0.0f, 0.0f, 0.0f};
        const int dyLo = std::max(-r, -y), dyHi = std::min(r, height - 1 - y);
        const int dxLo = std::max(-r, -x), dxHi = std::min(r, width - 1 - x);
        for (int dy = dyLo; dy <= dyHi; ++dy) {
            const float *cell = kernel + (size_t((dy + r) * kLocalKernelSide) + size_t(dxLo + r)) * 3;
            const uint16_t *px = source + (size_t(y + dy) * size_t(width) + size_t(x + dxLo)) * 3;
            for (int i = 0; i <= dxHi - dxLo; ++i)
                for (int c = 0; c < 3; ++c) {
                    conv[c] += cell[3 * i + c] * float(px[3 * i + c]);
                    weightSum[c] += cell[3 * i + c];
                }
        }
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const float nw = noiseWeight[mask[at]];
        const uint16_t *src = source + 3 * at;
        uint16_t *dst = destination + 3 * at;
        for (int c = 0; c < 3; ++c) {
            // No neighbour weighs anything: the mean has no value, the channel stays.
            if (!(weightSum[c] > 0.0f)) {
                dst[c] = src[c];
                continue;
            }
            const float value = float(src[c]);
            const float ratio = conv[c] / (value * weightSum[c] + 1.0f);
            const float gain = 1.0f - nw * strength * (ratio - 1.0f);
            const float u = std::fabs((gain - 1.0f) * value / 65535.0f);
            const float keep = (1.0f - artefacts) + artefacts * localKernelPow16(1.0f - u);
            const float out = (gain * keep + 1.0f - keep) * value;
            dst[c] = uint16_t(int(out > 0.0f ? std::min(out, 65535.0f) : 0.0f));
        }
    }

    // Rows 2 firstPair .. 2 endPair - 1 (cut at the height): every 2 x 2 block whole.
    void pairRows(int firstPair, int endPair) const
    {
        const bool geometry = params->geometry_needed != 0;
        std::vector<float> opacity(geometry ? size_t(width) * 2 : 0);
        std::vector<float> kernel(size_t(kLocalKernelSide) * kLocalKernelSide * 3);
        for (int pair = firstPair; pair < endPair; ++pair) {
            const int y = 2 * pair;
            const int rows = std::min(2, height - y);
            if (geometry)
                for (int k = 0; k < rows; ++k)
                    MP_calcGeometryRowOpacity(y + k, 0, width, params, opacity.data() + size_t(k) * size_t(width));
            for (int x = 0; x < width; x += 2) {
                const int columns = std::min(2, width - x);
                bool inside[2][2] = {{true, true}, {true, true}};
                bool any = false;
                for (int k = 0; k < rows; ++k)
                    for (int i = 0; i < columns; ++i) {
                        if (geometry)
                            inside[k][i] = opacity[size_t(k) * size_t(width) + size_t(x + i)] > 0.0f;
                        any = any || inside[k][i];
                    }
                if (!any)
                    continue;
                // Computed whatever the top-left pixel's opacity, so that every pixel of
                // the block inside the shapes has its weights.
                blockKernel(x, y, kernel.data());
                for (int i = 0; i < columns; ++i)
                    for (int k = 0; k < rows; ++k)
                        if (inside[k][i])
                            sharpenPixel(x + i, y + k, kernel.data());
            }
        }
    }
};

} // namespace

MP_LocalKernelPlan MP_LocalKernelPlanOf(const MP_Params *params, int height)
{
    const float reach = localKernelReach(params);
    MP_LocalKernelPlan plan;
    plan.radius = std::clamp(int(reach), 1, kLocalKernelMaxRadius);
    // The slice count grows with the area of the search window, radius 1 .. 10.
    int area = 441;
    for (int r = 1; r <= 10; ++r)
        if (reach <= float(r) + 0.1f) {
            area = (2 * r + 1) * (2 * r + 1);
            break;
        }
    const float b = float(std::max(height, 0)) * 0.00012207031f;
    plan.slices = std::max(1, int(b * float(area) / 9.0f));
    return plan;
}

int32_t MP_calcPixelLocalKernelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t, int32_t, MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_OUTOFMEMORY;
    const MP_LocalKernelPlan plan = MP_LocalKernelPlanOf(params, height);
    const float strength = MP_Clamp01(params->p[kLocalKernelStrengthRow][0]);
    const float artefacts = MP_Clamp01(params->p[kLocalKernelArtefactRow][0]);

    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer planes = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 2);
    const bool inPlace = source == destination;
    const MP_WorkBuffer original = MP_GetWorkBuffer<uint16_t>(inPlace ? pixels * 3 : 0);
    std::vector<float> noiseWeight;
    try {
        noiseWeight.resize(65536);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!planes || (inPlace && pixels > 0 && !original))
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;

    const uint16_t *unprocessed = inPlace ? original.as<uint16_t>() : source;
    if (inPlace)
        std::memcpy(original.as<uint16_t>(), source, pixels * 3 * sizeof(uint16_t));
    else
        std::memcpy(destination, source, pixels * 3 * sizeof(uint16_t));
    MP_OperatorFrame frame(width, height, unprocessed, destination, params, kLocalKernelLayerRow,
                           kLocalKernelGeometryRow);
    MP_FillShakeNoiseWeights(params->p[kLocalKernelNoiseRow][0], noiseWeight.data());
    const int threads = MP_UI_GetThreadCount();
    uint16_t *grey = planes.as<uint16_t>();
    uint16_t *mask = grey + pixels;
    MP_FillLuminancePlane(width, height, unprocessed, grey, params, threads);
    MP_MT_CalcGrey16DetailMask(0.5f, 0.0f, 1.0f, 0, threads, width, height, grey, mask, params);
    MP_MT_NormalizeGrey16(mask, width, height, params);

    const LocalKernelJob job{unprocessed, destination, mask,      noiseWeight.data(), width, height, plan.radius,
                             plan.radius, strength,    artefacts, params};
    // Slices of whole row pairs, so that every 2 x 2 block belongs to one band.
    const int pairs = (height + 1) / 2;
    const int slices = std::min(plan.slices, pairs);
    int first = 0;
    for (int j = 0; j < slices; ++j) {
        const int end = j + 1 == slices ? pairs : std::min(pairs, int(float(j + 1) / float(slices) * float(pairs)));
        if (end > first) {
            const int sliceFirst = first;
            MP_RunQueuedPass(end - first, [&](int firstPair, int endPair) {
                job.pairRows(sliceFirst + firstPair, sliceFirst + endPair);
            });
            first = end;
        }
        MP_ReportOperatorProgress(float(j + 1) / float(slices));
    }

    frame.finish(destination);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
