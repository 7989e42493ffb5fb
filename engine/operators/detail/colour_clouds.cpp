/*
 * Replaces a pixel's colour with a weighted mean of its neighbours where the surrounding luminance
 * is flat, then scales that mean back to the pixel's own luminance. The luminance plane and the
 * lookup tables are filled first, because the walks index the tables with 16-bit luminance
 * differences. The sums of a walk become a colour either in the float path, when the frame has
 * mixing to do, or in the direct 16-bit row path. Both paths read neighbours from the source and
 * write to a separate buffer, which is copied to the destination as the last step.
 */
#include "operators/detail/colour_clouds.h"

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
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kCloudsRadiusRow = 0, kCloudsStrengthRow = 1, kCloudsMaskRow = 2, kCloudsLayerRow = 3,
              kCloudsGeometryRow = 4;

// Pixels of a row walked together where no row of their walks reaches past the sides.
constexpr int kCloudsBlock = 8;

// The weighted sums of one walk: the weights, the luminance differences and the colours
// (16-bit units).
struct CloudsSums {
    // Zero starts matter because the walk only adds to them. blockSums fills this struct by
    // position, so the field order must match its initialiser.
    float weight = 0.0f, difference = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
};

// A mixed sample (16-bit units) as stored: truncated, capped at 65535, and at 0 where
// luminance weights outside 0..1 take the mix below it (or a zero luminance sum makes it
// not a number).
inline uint16_t cloudsSample(float v)
{
    // The range tests come before the conversion, since converting an out-of-range float to int is
    // undefined. NaN fails the first test and gives 0; 1234.9 gives 1234.
    return uint16_t(v > 0.0f ? (v < 65535.0f ? int(v) : 65535) : 0);
}

// Borrows its pointers: the work buffers behind them must outlive the run, and the plane and
// tables must be filled before the first walk.
struct CloudsRun {
    const uint16_t *source;
    const uint16_t *plane;
    const float *range;  // entry a: weight of the absolute luminance difference a
    const float *detail; // Q: the squared detail term
    MP_SuperquadricWalk around;

    // The sums around (x, y) with `centre` (16-bit) as the differences' centre value.
    CloudsSums sumsAt(int x, int y, int centre) const
    {
        CloudsSums s;
        const uint16_t *image = source;
        const float *weightOf = range;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            // Both values lie in 0..65535, so the absolute difference does too and can index the
            // range table directly. A caller must therefore clamp its centre first.
            const int a = std::abs(centre - neighbour);
            const float w = spatialWeight * weightOf[a];
            const uint16_t *px = image + 3 * pixel;
            s.weight += w;
            // Weighted like the colours, so dividing by the summed weight later gives the mean
            // absolute difference, the measure of detail.
            s.difference += float(a) * w;
            s.red += float(px[0]) * w;
            s.green += float(px[1]) * w;
            s.blue += float(px[2]) * w;
        };
        MP_BilateralVisit(around, x, y, visit);
        return s;
    }

    // The sums of the interior pixels x .. x + kCloudsBlock - 1 of row y, centred on
    // their plane values.
    void blockSums(int x, int y, CloudsSums (&sums)[kCloudsBlock]) const
    {
        constexpr int n = kCloudsBlock;
        // The walk's width doubles as the row stride of the plane, so both must describe the same
        // image.
        const uint16_t *centres = plane + size_t(y) * size_t(around.width) + size_t(x);
        const uint16_t *image = source;
        const float *weightOf = range;
        int centre[n];
        // One slot per pixel of the block: the pixels are visited together but their sums must not
        // mix, as each has its own centre value.
        float weight[n] = {}, difference[n] = {}, red[n] = {}, green[n] = {}, blue[n] = {};
        for (int j = 0; j < n; ++j)
            centre[j] = centres[j];
        auto add = [&](int j, size_t pixel, int neighbour, float spatialWeight) {
            const int a = std::abs(centre[j] - neighbour);
            const float w = spatialWeight * weightOf[a];
            const uint16_t *px = image + 3 * pixel;
            weight[j] += w;
            difference[j] += float(a) * w;
            red[j] += float(px[0]) * w;
            green[j] += float(px[1]) * w;
            blue[j] += float(px[2]) * w;
        };
        MP_BilateralVisitBlock<n>(around, x, y, add);
        for (int j = 0; j < n; ++j)
            sums[j] = {weight[j], difference[j], red[j], green[j], blue[j]};
    }
};

} // namespace

int32_t MP_calcPixelColorClouds(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    // Negative sizes are held to 0 before the cast, since -1 as a size_t would be huge, and the
    // product to at least 1, so an empty image still asks for a non-empty buffer.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // One allocation split into three equal tables: mask curve, range weights and detail term.
    const MP_WorkBuffer tables = MP_GetWorkBuffer<float>(3 * size_t(MP_CURVE_TABLE_SIZE));
    const MP_BilateralReach reach = MP_BilateralReachOf(params, kCloudsRadiusRow);
    const int threads = MP_UI_GetThreadCount();
    const int slices = std::min(16, threads);
    MP_BilateralNeighbourhood neighbourhood;
    // Everything that can run out of memory is obtained here, before any pixel is produced, so a
    // failure leaves the destination as it was.
    if (!luminance || !result || !tables || !neighbourhood.build(params, reach, slices))
        return MP_OUTOFMEMORY;

    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kCloudsLayerRow, kCloudsGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, threads);

    // Held to the slider's range (NaN to 0): a negative exponent would make Q infinite.
    const float strengthValue = params->p[kCloudsStrengthRow][0];
    const float strength = strengthValue > 0.0f ? std::min(strengthValue, 1.0f) : 0.0f;
    // Runs from 0.05 at strength 0 to 2 at strength 1. It stays above 0, so a difference of 0
    // always gives a detail term of 0 and thus the full mean.
    const float exponent = 1.95f * strength + 0.05f;
    float *curve = tables.as<float>();
    float *range = curve + MP_CURVE_TABLE_SIZE;
    float *detail = curve + 2 * MP_CURVE_TABLE_SIZE;
    const float *maskRow = params->p[kCloudsMaskRow];
    MP_RunTableSlices(slices, [=](int first, int end) {
        // The row stores its curve values in pairs; the call wants the six even entries first and
        // then the six odd ones.
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int k = first; k < end; ++k) {
            range[k] = MP_BilateralRangeWeight(k);
            const float q = std::pow(float(k) * (1.0f / 65535.0f), exponent);
            // Squaring doubles the exponent. For a fraction of 0.5 the term is about 0.93 at
            // strength 0 but 0.0625 at strength 1, so a higher strength keeps less of the pixel's
            // own colour.
            detail[k] = q * q;
        }
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const CloudsRun run{source, plane, range, detail,
                        neighbourhood.walkOver(plane, width, height, MP_UI_GetPanoramaMode() != 0)};
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float l0 = lumr * c.r + lumg * c.g + lumb * c.b;
                // The clamp keeps the value usable as an index into the mask curve and as a centre
                // for the range table, even where the luminance weights add up to more than 1.
                const int centre = std::clamp(int(l0 * 65535.0f), 0, 65535);
                const CloudsSums s = run.sumsAt(x, y, centre);
                // Written as a negated comparison so that NaN is caught along with zero; the
                // division below needs a positive weight.
                if (!(s.weight > 0.0f))
                    return c;
                const float d = (1.0f / s.weight) * (1.0f / 65535.0f);
                // The factor 65535 undoes the scaling in d, leaving 32 times the mean difference
                // in 16-bit units. A mean of 512 reads entry 16384; from 2048 upwards the index is
                // capped at 65535, where t is about 1 and the pixel keeps its colour.
                const float t = detail[int(std::min(s.difference * d * 32.0f * 65535.0f, 65535.0f))];
                const MP_Color mixed{t * c.r + s.red * d * (1.0f - t), t * c.g + s.green * d * (1.0f - t),
                                     t * c.b + s.blue * d * (1.0f - t)};
                // The small addend keeps a black mix from dividing by zero. It also pulls very
                // dark values down a little: 0.01 over 0.01 + 0.001 gives 0.91.
                const float ratio = l0 / (lumr * mixed.r + lumg * mixed.g + lumb * mixed.b + 0.001f);
                const float m = curve[centre];
                // The rescaled value is capped at 1 before masking, so an overshoot cannot leak
                // into the blend. A mask of 0 returns the input channel, a mask of 1 the full
                // effect.
                const auto apply = [&](float c0, float v) { return (1.0f - m) * c0 + m * std::min(v * ratio, 1.0f); };
                return MP_Color{apply(c.r, mixed.r), apply(c.g, mixed.g), apply(c.b, mixed.b)};
            },
            1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const auto store = [&](int x, const CloudsSums &s) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        const uint16_t *in = source + 3 * at;
                        uint16_t *out = built + 3 * at;
                        if (!(s.weight > 0.0f)) {
                            std::copy(in, in + 3, out);
                            return;
                        }
                        const int lum0 = plane[at];
                        const float inverse = 1.0f / s.weight;
                        // The sums are used in 16-bit units here, so no factor 65535 is needed to
                        // reach the table index.
                        const float t = detail[int(std::min(s.difference * inverse * 32.0f, 65535.0f))];
                        const float c0[3] = {float(in[0]), float(in[1]), float(in[2])};
                        const float mixed[3] = {c0[0] * t + s.red * inverse * (1.0f - t),
                                                c0[1] * t + s.green * inverse * (1.0f - t),
                                                c0[2] * t + s.blue * inverse * (1.0f - t)};
                        const float m = curve[lum0];
                        // The mask is folded into the luminance ratio, so the store below needs
                        // just one product per channel for the changed part.
                        const float r =
                            float(lum0) / (lumr * mixed[0] + lumg * mixed[1] + lumb * mixed[2] + 0.001f) * m;
                        for (int ch = 0; ch < 3; ++ch)
                            out[ch] = cloudsSample((1.0f - m) * c0[ch] + r * mixed[ch]);
                    };
                    // The block size must equal the array length that blockSums takes.
                    MP_BilateralRowSums<kCloudsBlock>(run, plane, y, store);
                }
            },
            1);
    }
    // Copying waits until all rows are built: walks reach into neighbouring rows, so writing in
    // place earlier would feed changed pixels into later sums.
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}
