/*
 * Pushes a pixel's channels away from its luminance and from their local means, which raises
 * saturation and local colour differences. Tables for the mask, the range weights and the signed
 * power term are built first, then the luminance plane; after that a walk around a pixel gives
 * weighted channel sums. One shared routine turns these sums into the changed colour, for the
 * float path used when the frame needs mixing and for the direct 16-bit row path alike. The mask
 * blends the change with the input, and the finished buffer is copied to the destination at the
 * end.
 */
#include "operators/detail/colour_contrast.h"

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
#include <cstring>

namespace
{

constexpr int kColourContrastRadiusRow = 0, kColourContrastStrengthRow = 1, kColourContrastMaskRow = 2,
              kColourContrastLayerRow = 3, kColourContrastGeometryRow = 4;

// Pixels of a row walked together where no row of their walks reaches past the sides.
constexpr int kColourContrastBlock = 8;

// The weights and the weighted colours (16-bit units) of one walk.
struct ColourContrastSums {
    // Filled by position in blockSums, so the order of the fields must stay in step with the
    // initialiser there.
    float weight = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
};

// The plane, the tables and the neighbourhood of one run.
struct ColourContrastRun {
    const uint16_t *source;
    const uint16_t *plane;
    // Points into the middle of its table, so negative indices are valid. It replaces an absolute
    // value per neighbour with a plain lookup.
    const float *range; // centre of the difference table: entry d for d = neighbour - centre
    const float *power; // s x (i / 65535)^(1 + 4 i / 65535)
    MP_SuperquadricWalk around;
    // Already multiplied into the power table; kept here as well because the blend between mean
    // and luminance needs it on its own.
    float strength;

    // The sums around (x, y) with `centre` (16-bit) as the range weights' centre value.
    ColourContrastSums sumsAt(int x, int y, int centre) const
    {
        // Shifting the base by the centre lets the neighbour's value serve as the index: with
        // centre 30000, neighbour 29000 reads entry -1000 of the table. The centre must lie in
        // 0..65535 or the lookup leaves the table.
        const float *weightOf = range - centre;
        const uint16_t *image = source;
        ColourContrastSums s;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[neighbour];
            const uint16_t *px = image + 3 * pixel;
            s.weight += w;
            s.red += float(px[0]) * w;
            s.green += float(px[1]) * w;
            s.blue += float(px[2]) * w;
        };
        MP_BilateralVisit(around, x, y, visit);
        return s;
    }

    // The sums of the interior pixels x .. x + kColourContrastBlock - 1 of row y, centred
    // on their plane values.
    void blockSums(int x, int y, ColourContrastSums (&sums)[kColourContrastBlock]) const
    {
        constexpr int n = kColourContrastBlock;
        const uint16_t *centres = plane + size_t(y) * size_t(around.width) + size_t(x);
        const uint16_t *image = source;
        // Each pixel of the block has its own centre, hence its own shifted base into the same
        // table.
        const float *weightOf[n];
        float weight[n] = {}, red[n] = {}, green[n] = {}, blue[n] = {};
        for (int j = 0; j < n; ++j)
            weightOf[j] = range - centres[j];
        auto add = [&](int j, size_t pixel, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[j][neighbour];
            const uint16_t *px = image + 3 * pixel;
            weight[j] += w;
            red[j] += float(px[0]) * w;
            green[j] += float(px[1]) * w;
            blue[j] += float(px[2]) * w;
        };
        MP_BilateralVisitBlock<n>(around, x, y, add);
        for (int j = 0; j < n; ++j)
            sums[j] = {weight[j], red[j], green[j], blue[j]};
    }

    // The changed colour c' of a pixel with colour c (0..1) and luminance l (0..1) from
    // the sums of its walk; c itself where the walk visited nothing.
    MP_Color changed(const MP_Color &c, float l, const ColourContrastSums &s) const
    {
        // Zero and NaN weights both end here, before the division.
        if (!(s.weight > 0.0f))
            return c;
        // Normalises by the weight and brings 16-bit sums to 0..1 in one factor, matching the
        // scale of the colour.
        const float h = (1.0f / s.weight) * (1.0f / 65535.0f);
        // With strength in -2..6 the share runs from about -0.29 to 0.86. At strength 0 both the
        // share and the push vanish, so the level is the luminance itself and the colour stays
        // almost unchanged.
        const float share = strength / 7.0f;
        // The addend avoids a division by zero for black pixels.
        const float inverse = 1.0f / (l + 0.001f);
        const auto channel = [&](float c0, float weighted) {
            const float m = weighted * h;
            // Positive where the channel lies above its local mean. The table holds magnitudes of
            // d only, so the sign is put back by negating the entry. For a negative strength the
            // entries are negative and the push reverses, towards the mean.
            const float d = c0 - m;
            // |d| <= 1 up to rounding: the index stays inside the table.
            const float push =
                d >= 0.0f ? power[std::min(int(d * 65535.0f), 65535)] : -power[std::min(int(-d * 65535.0f), 65535)];
            // In a flat area d is 0 and only the blend acts. With strength 2, luminance 0.4 and
            // channels equal to their means, a channel of 0.6 gets level 0.457 and becomes about
            // 0.68, while one of 0.2 gets 0.343 and becomes about 0.17: the channels move apart.
            const float a = m * share + (1.0f - share) * l + push;
            return MP_Clamp01(a * c0 * inverse);
        };
        return {channel(c.r, s.red), channel(c.g, s.green), channel(c.b, s.blue)};
    }
};

} // namespace

int32_t MP_calcPixelColorContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // Each side is widened to size_t before multiplying, so a large image does not overflow int.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // Four table lengths: the mask curve, the power term, and two for the range weights, whose
    // negative and positive halves lie either side of the third boundary.
    const MP_WorkBuffer tables = MP_GetWorkBuffer<float>(4 * size_t(MP_CURVE_TABLE_SIZE));
    const MP_BilateralReach reach = MP_BilateralReachOf(params, kColourContrastRadiusRow);
    const int threads = MP_UI_GetThreadCount();
    MP_BilateralNeighbourhood neighbourhood;
    // The checks precede the frame and the empty-image return, so a failed allocation is reported
    // even for an empty image.
    if (!luminance || !result || !tables || !neighbourhood.build(params, reach, threads))
        return MP_OUTOFMEMORY;

    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kColourContrastLayerRow, kColourContrastGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // Held to the slider's range (NaN to 0) before it scales: s lies in -2..6.
    const float strengthValue = params->p[kColourContrastStrengthRow][0];
    // The slider's neutral point is 0.25, which gives 0; a slider of 0 gives -2, 0.5 gives 2 and 1
    // gives 6.
    const float strength = ((strengthValue > 0.0f ? std::min(strengthValue, 1.0f) : 0.0f) - 0.25f) * 8.0f;
    float *curve = tables.as<float>();
    float *power = curve + MP_CURVE_TABLE_SIZE;
    float *range = curve + 3 * MP_CURVE_TABLE_SIZE; // entries -65535..65535 around it
    const float *maskRow = params->p[kColourContrastMaskRow];
    MP_RunTableSlices(threads, [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int k = first; k < end; ++k) {
            // The weight is mirrored to both signs, so a slice writes entries k and -k. Slices
            // with separate ranges of k therefore never touch the same entry; k = 0 just writes
            // the middle twice.
            range[k] = range[-k] = MP_BilateralRangeWeight(k);
            // The exponent grows with the difference, from 1 at 0 to 5 at full scale. A difference
            // of 0.5 has exponent 3 and gives 0.125 times the strength, so 0.75 at strength 6.
            power[k] = std::pow(float(k) * (1.0f / 65535.0f), float(k) * 4.0f * (1.0f / 65535.0f) + 1.0f) * strength;
        }
    });

    // Must be complete before the walks, which take neighbours' luminance from the plane.
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, threads);

    const uint16_t *plane = luminance.as<uint16_t>();
    const ColourContrastRun run{
        source,  plane, range, power, neighbourhood.walkOver(plane, width, height, MP_UI_GetPanoramaMode() != 0),
        strength};

    if (frame.mixNeeded()) {
        // The centre luminance from the colour itself, in floats.
        const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float l = lumr * c.r + lumg * c.g + lumb * c.b;
                // Only the table lookups use this clamped integer; the colour change works with
                // the unrounded luminance.
                const int centre = std::clamp(int(l * 65535.0f), 0, 65535);
                const MP_Color e = run.changed(c, l, run.sumsAt(x, y, centre));
                const float m = curve[centre];
                // Blends in floats and hands the colour back to the frame, which does the mixing,
                // instead of storing it here.
                return MP_Color{(1.0f - m) * c.r + m * e.r, (1.0f - m) * c.g + m * e.g, (1.0f - m) * c.b + m * e.b};
            },
            1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const auto store = [&](int x, const ColourContrastSums &sums) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        const int lum0 = plane[at];
                        const MP_Color c = MP_ColorFromRGB16(source + 3 * at);
                        // Uses the plane's 16-bit luminance, so the change, the range weights'
                        // centre and the mask lookup agree on one value.
                        const MP_Color e = run.changed(c, float(lum0) * MP_INV_65535, sums);
                        // Carries the mask and the scale to 16 bits in one factor. With a mask of
                        // 0.25, an input of 0.4 and a changed value of 0.6, the sample is 0.45 of
                        // full scale, 29490 after truncation.
                        const float u = curve[lum0] * 65535.0f;
                        const auto sample = [u](float c0, float changed) {
                            return uint16_t(std::min(int((65535.0f - u) * c0 + changed * u), 65535));
                        };
                        uint16_t *out = built + 3 * at;
                        out[0] = sample(c.r, e.r);
                        out[1] = sample(c.g, e.g);
                        out[2] = sample(c.b, e.b);
                    };
                    // Hands over the run and a callback that stores one pixel from its sums; the
                    // block size must match the array length in blockSums.
                    MP_BilateralRowSums<kColourContrastBlock>(run, plane, y, store);
                }
            },
            1);
    }
    // Runs after either path, and its return value is the operator's result.
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}
