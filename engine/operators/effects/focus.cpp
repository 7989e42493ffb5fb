#include "operators/effects/focus.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/bilateral_walk.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace
{

constexpr int kFocusBlurRow = 0, kFocusRadiusRow = 1, kFocusCentreRow = 2, kFocusLayerRow = 3, kFocusGeometryRow = 4;

// Pixels of a row walked together where no row of their walks reaches past the sides.
constexpr int kFocusBlock = 8;

// The weights and the weighted colours (16-bit units) of one walk.
struct FocusSums {
    float weight = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
};

// How much of itself a pixel keeps: 1 at the centre, falling with the distance from it in
// units of the shorter side, the faster the smaller the sharp zone.
struct FocusSharpness {
    float cx, cy, dz4, dz2, inverseWidth, inverseHeight, widthShare, heightShare;

    FocusSharpness(int width, int height, const MP_Params *params)
    {
        // Preset values outside the sliders' range are held to it (NaN to 0): a negative
        // base of the power would make every share NaN.
        const float radius = MP_Clamp01(params->p[kFocusRadiusRow][0]);
        const float v = 1.99f * std::pow(1.0f - radius, 0.33f);
        const float dz = 2.0f - std::fabs(v);
        dz2 = dz * dz;
        dz4 = dz2 * dz2;
        // A centre off the picture is a choice; one that is no number is the default's.
        cx = std::isnan(params->p[kFocusCentreRow][0]) ? 0.5f : params->p[kFocusCentreRow][0];
        cy = std::isnan(params->p[kFocusCentreRow][1]) ? 0.5f : params->p[kFocusCentreRow][1];
        const float shorter = MP_MinF(float(width), float(height));
        inverseWidth = 1.0f / float(width);
        inverseHeight = 1.0f / float(height);
        widthShare = float(width) / shorter;
        heightShare = float(height) / shorter;
    }

    float rowTerm(int y) const
    {
        const float dy = (float(y) * inverseHeight - cy) * heightShare;
        return dy * dy;
    }

    float at(int x, float rowTerm) const
    {
        const float dx = (float(x) * inverseWidth - cx) * widthShare;
        const float d = dx * dx + rowTerm + dz2;
        return dz4 / (d * d);
    }
};

struct FocusRun {
    const uint16_t *source;
    const uint16_t *plane;
    const float *range; // entry |d| for d = neighbour - centre (half the mirrored table: more of it stays cached)
    MP_SuperquadricWalk around;

    FocusSums sumsAt(int x, int y, int lum0) const
    {
        FocusSums s;
        const uint16_t *image = source;
        const float *weightOf = range;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = weightOf[std::abs(neighbour - lum0)] * spatialWeight;
            const uint16_t *px = image + 3 * pixel;
            s.weight += w;
            s.red += w * float(px[0]);
            s.green += w * float(px[1]);
            s.blue += w * float(px[2]);
        };
        MP_BilateralVisit(around, x, y, visit);
        return s;
    }

    // The sums of the interior pixels x .. x + kFocusBlock - 1 of row y.
    void blockSums(int x, int y, FocusSums (&sums)[kFocusBlock]) const
    {
        constexpr int n = kFocusBlock;
        const uint16_t *centres = plane + size_t(y) * size_t(around.width) + size_t(x);
        const uint16_t *image = source;
        const float *weightOf = range;
        int centre[n];
        float weight[n] = {}, red[n] = {}, green[n] = {}, blue[n] = {};
        for (int j = 0; j < n; ++j)
            centre[j] = centres[j];
        auto add = [&](int j, size_t pixel, int neighbour, float spatialWeight) {
            const float w = weightOf[std::abs(neighbour - centre[j])] * spatialWeight;
            const uint16_t *px = image + 3 * pixel;
            weight[j] += w;
            red[j] += w * float(px[0]);
            green[j] += w * float(px[1]);
            blue[j] += w * float(px[2]);
        };
        MP_BilateralVisitBlock<n>(around, x, y, add);
        for (int j = 0; j < n; ++j)
            sums[j] = {weight[j], red[j], green[j], blue[j]};
    }

    // store(x, sums) for the pixels x0 .. x0 + count - 1 of row y, runs of interior pixels
    // walked together as in the direct rows.
    template <class StoreFn> void chunkSums(int x0, int y, int count, const StoreFn &store) const
    {
        const uint16_t *row = plane + size_t(y) * size_t(around.width);
        const int end = x0 + count;
        for (int x = x0; x < end;) {
            if (x + kFocusBlock <= end && MP_BilateralInterior(around, x) &&
                MP_BilateralInterior(around, x + kFocusBlock - 1)) {
                FocusSums sums[kFocusBlock];
                blockSums(x, y, sums);
                for (int j = 0; j < kFocusBlock; ++j)
                    store(x + j, sums[j]);
                x += kFocusBlock;
            } else {
                store(x, sumsAt(x, y, int(row[x])));
                ++x;
            }
        }
    }
};

} // namespace

int32_t MP_calcPixelFocus(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                          MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer rangeTable = MP_GetWorkBuffer<float>(size_t(MP_TONE_TABLE_SIZE));
    const MP_BilateralReach reach = MP_BilateralReachOf(params, kFocusBlurRow);
    const int threads = MP_UI_GetThreadCount();
    MP_BilateralNeighbourhood neighbourhood;
    if (!luminance || !result || !rangeTable || !neighbourhood.build(params, reach, threads))
        return MP_OUTOFMEMORY;

    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kFocusLayerRow, kFocusGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, threads);

    // Equal luminance weighs 4, the full difference 0.8.
    float *range = rangeTable.as<float>();
    MP_RunTableSlices(threads, [=](int first, int end) {
        for (int i = first; i < end; ++i)
            range[i] = 1.0f / (float(i) / 65535.0f + 0.25f);
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    // The columns never wrap, in panorama mode neither: the blur is a lens's, not a scene's.
    const FocusRun run{source, plane, range, neighbourhood.walkOver(plane, width, height, false)};
    const FocusSharpness sharpness(width, height, params);

    if (frame.mixNeeded()) {
        constexpr int kSize = MP_MixChunk::kSize;
        frame.runMixedBlocks(
            [&](int x0, int y, const float(&in)[3][kSize], float(&out)[3][kSize], int count) {
                const float rowTerm = sharpness.rowTerm(y);
                run.chunkSums(x0, y, count, [&](int x, const FocusSums &s) {
                    const int i = x - x0;
                    // A pixel whose walk met no sample (a loop step beyond the reach, at
                    // the picture's edges) keeps its colour.
                    if (!(s.weight > 0.0f)) {
                        for (int c = 0; c < 3; ++c)
                            out[c][i] = in[c][i];
                        return;
                    }
                    const float alpha = sharpness.at(x, rowTerm);
                    const float inverse = 1.0f / s.weight;
                    const float sums[3] = {s.red, s.green, s.blue};
                    for (int c = 0; c < 3; ++c)
                        out[c][i] = alpha * in[c][i] + (1.0f - alpha) * (sums[c] * inverse * MP_INV_65535);
                });
            },
            1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const float rowTerm = sharpness.rowTerm(y);
                    const auto store = [&](int x, const FocusSums &s) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        const uint16_t *in = source + 3 * at;
                        uint16_t *out = built + 3 * at;
                        if (!(s.weight > 0.0f)) {
                            std::copy(in, in + 3, out);
                            return;
                        }
                        const float alpha = sharpness.at(x, rowTerm);
                        const float inverse = 1.0f / s.weight;
                        const float sums[3] = {s.red, s.green, s.blue};
                        for (int ch = 0; ch < 3; ++ch)
                            out[ch] = uint16_t(std::clamp(
                                int(alpha * float(in[ch]) + (1.0f - alpha) * (sums[ch] * inverse)), 0, 65535));
                    };
                    MP_BilateralRowSums<kFocusBlock>(run, plane, y, store);
                }
            },
            1);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}
