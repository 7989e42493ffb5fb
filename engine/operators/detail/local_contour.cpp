/*
 * Brightens or darkens each pixel according to how far its luminance lies from a weighted mean of
 * the luminances around it. A run first fills a luminance plane, a masking curve and a table of
 * range weights, all of which the row passes then only read. For each pixel a walk yields a weight
 * and a moment, factorOf() turns these into k, and the curve decides how much of the change is let
 * through. Mixed runs do this pixel by pixel, the others row by row with blocks of pixels sharing
 * a walk.
 */
#include "operators/detail/local_contour.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/bilateral_walk.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kContourRadiusRow = 0, kContourStrengthRow = 1, kContourMaskRow = 2, kContourLayerRow = 3,
              kContourGeometryRow = 4;

// Pixels of a row walked together where no row of their walks reaches past the sides.
constexpr int kContourBlock = 8;

// The weights and the weighted luminances of one walk.
struct ContourSums {
    // moment / weight is the mean luminance; a weight still at 0 means that nothing was visited.
    float weight = 0.0f, moment = 0.0f;
};

// The plane, the tables and the neighbourhood of one run.
struct ContourRun {
    const uint16_t *plane;
    // Valid from -65535 to 65535, so any two 16-bit levels can be subtracted to form the index.
    const float *range; // centre of the difference table: entry d for d = neighbour - centre
    const float *curve; // masking curve over the plane's luminance
    MP_SuperquadricWalk around;
    float strength;

    ContourSums sumsAt(int x, int y, int lum0) const
    {
        // Moves the table so that the neighbour's level is the index: with lum0 = 30000,
        // weightOf[29000] reads range[-1000].
        const float *weightOf = range - lum0;
        ContourSums s;
        auto visit = [&](size_t, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[neighbour];
            s.weight += w;
            s.moment += float(neighbour) * w;
        };
        MP_BilateralVisit(around, x, y, visit);
        return s;
    }

    // The sums of the interior pixels x .. x + kContourBlock - 1 of row y.
    void blockSums(int x, int y, ContourSums (&sums)[kContourBlock]) const
    {
        // The caller must make sure that all kContourBlock pixels lie in the row and that none of
        // their walks passes the sides. Each pixel keeps its own shifted table and sums; only the
        // walk is shared.
        const uint16_t *centres = plane + size_t(y) * size_t(around.width) + size_t(x);
        const float *weightOf[kContourBlock];
        float weight[kContourBlock] = {}, moment[kContourBlock] = {};
        for (int j = 0; j < kContourBlock; ++j)
            weightOf[j] = range - centres[j];
        auto add = [&](int j, size_t, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[j][neighbour];
            weight[j] += w;
            moment[j] += float(neighbour) * w;
        };
        MP_BilateralVisitBlock<kContourBlock>(around, x, y, add);
        for (int j = 0; j < kContourBlock; ++j)
            sums[j] = {weight[j], moment[j]};
    }

    // k of a pixel whose plane value is lum0; false where its walk visited nothing.
    bool factorOf(int lum0, const ContourSums &s, float &k) const
    {
        if (!(s.weight > 0.0f))
            return false;
        // The sign of the difference is dropped, so pixels on both sides of an edge move the same
        // way and strength alone sets the direction. A level of 0.5 against a mean of 0.45 gives
        // delta = 0.05, and at strength 1.5 k = 0.05 x 1.5 x 20 = 1.5.
        const float delta = std::fabs(float(lum0) * MP_INV_65535 - (s.moment * MP_INV_65535) / s.weight);
        k = 1.0f - (1.0f - delta * strength * 20.0f);
        return true;
    }
};

} // namespace

int32_t MP_calcPixelLocalContour(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    // Negative sizes count as 0 before the conversion to size_t, and an empty picture still asks
    // for one element.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    // One table's length for the curve and two for the range weights, which extend to both sides
    // of their centre.
    const MP_WorkBuffer tables = MP_GetWorkBuffer<float>(3 * size_t(MP_CURVE_TABLE_SIZE));
    const MP_BilateralReach reach = MP_BilateralReachOf(params, kContourRadiusRow);
    const int threads = MP_UI_GetThreadCount();
    MP_BilateralNeighbourhood neighbourhood;
    if (!luminance || !tables || !neighbourhood.build(params, reach, threads))
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kContourLayerRow, kContourGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // Has to be complete before any row is written: when working in place, the source samples of
    // finished rows are gone.
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, MP_BandsPerThread * threads);

    float *curve = tables.as<float>();
    float *range = curve + 2 * MP_CURVE_TABLE_SIZE; // entries -65535..65535 around it
    const float *maskRow = params->p[kContourMaskRow];
    // Each k sets only its own curve entry and its mirrored pair of range weights, so slices do
    // not overlap. The curve's control values lie alternately in the row, and the even entries are
    // passed before the odd ones.
    MP_RunTableSlices(threads, [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int k = first; k < end; ++k)
            range[k] = range[-k] = MP_BilateralRangeWeight(k);
    });

    // Held to the slider's range (NaN to 0) before it scales: s lies in -1.5..1.5.
    const float strengthValue = params->p[kContourStrengthRow][0];
    // A slider at 0.5 gives strength 0 and thus k = 0, no change; 1 gives 1.5 and 0 gives -1.5.
    const float fraction = strengthValue > 0.0f ? std::min(strengthValue, 1.0f) : 0.0f;
    const uint16_t *plane = luminance.as<uint16_t>();
    const ContourRun run{plane, range, curve,
                         neighbourhood.walkOver(plane, width, height, MP_UI_GetPanoramaMode() != 0),
                         (fraction - 0.5f) * 3.0f};

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const int lum0 = plane[size_t(y) * size_t(width) + size_t(x)];
                float k = 0.0f;
                if (!run.factorOf(lum0, run.sumsAt(x, y, lum0), k))
                    return c;
                const float m = curve[lum0];
                // With k = 1.5, v = 0.4 becomes 1.5 x 0.16 + 0.4 = 0.64, with k = -1.5 it becomes
                // 0.16; m then blends between v and that value.
                const auto apply = [&](float v) { return (1.0f - m) * v + m * MP_Clamp01(k * v * v + v); };
                return MP_Color{apply(c.r), apply(c.g), apply(c.b)};
            },
            1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const auto store = [&](int x, const ContourSums &sums) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        // Read from the plane, not worked out from the source again, so that it is
                        // the level the sums were formed around.
                        const int lum0 = plane[at];
                        float k = 0.0f;
                        const bool walked = run.factorOf(lum0, sums, k);
                        const float m = curve[lum0];
                        const uint16_t *in = source + 3 * at;
                        uint16_t *out = destination + 3 * at;
                        for (int ch = 0; ch < 3; ++ch) {
                            const float c = float(in[ch]) * MP_INV_65535;
                            // Held to 0..1 before the blend: c = 0.8 with k = 1.5 would be 1.76,
                            // counts as 1, and gives 0.9 at m = 0.5. Each channel depends on its
                            // own input only, so writing in place is harmless to the next one.
                            const float changed = walked ? MP_Clamp01(k * c * c + c) : c;
                            out[ch] = uint16_t(int(((1.0f - m) * c + m * changed) * 65535.0f));
                        }
                    };
                    // Hands the sums of the row's pixels to store, which does the writing; the run
                    // supplies both the single and the block form of the walk.
                    MP_BilateralRowSums<kContourBlock>(run, plane, y, store);
                }
            },
            1);
    }
    // Bands the abort flag kept from running left their rows of the destination as they were.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
