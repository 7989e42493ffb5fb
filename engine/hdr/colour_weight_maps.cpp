/*
 * Computes a 16-bit weight per pixel of an RGB16 image from the colour differences around it, in
 * two variants. Both first reduce the source to per-pixel planes, then fill lookup tables, and
 * last average table values over each pixel's window, weighted by luminance closeness; the last
 * pass reads what the first two wrote, so their order is fixed. The tables are shared and change
 * roles between the variants (MP_ToneTableA holds powers in one, brightness preferences in the
 * other), so two calls must not overlap.
 */
#include "hdr/colour_weight_maps.h"

#include "core/engine_buffers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "hdr/weight_map_frame.h"
#include "hdr/weight_window.h"

#include <cmath>
#include <cstring>

namespace
{

// One pixel of the lumrgb plane: its luminance and its colour deviation from it.
struct LuminanceDeviation {
    int32_t luminance;
    float deviation;
};
// The scratch request below counts 8 bytes per pixel.
static_assert(sizeof(LuminanceDeviation) == 8);

// One pixel of the satlig plane: value V = max channel and M = min / V x 65535, that is
// (1 - saturation) x 65535.
struct ValueSaturation {
    int32_t value;
    int32_t minimum;
};
static_assert(sizeof(ValueSaturation) == 8);

} // namespace

// The weight is the window's average of a power of relative colour deviation, times a preference
// for luminances near s.dayNight. An empty image succeeds without touching destination, and a
// failed allocation returns before anything is written there.
int32_t MP_calcPixelHDRlumrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    auto *plane = static_cast<LuminanceDeviation *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 8));
    if (!plane)
        return MP_OUTOFMEMORY;
    const MP_HDRLuminance luminance(params, 16384.0f);
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; ++i) {
            const uint16_t *px = source + i * 3;
            const int l = luminance(px);
            // The shift stores a quarter of the summed channel distances: (40000, 20000, 10000)
            // with l = 22000 gives 32000 >> 2 = 8000. The factor 4 in the exponent table makes up
            // for it.
            plane[i] = {l, float((std::abs(px[0] - l) + std::abs(px[1] - l) + std::abs(px[2] - l)) >> 2)};
        }
    });
    const float *spatial = MP_FillHDRSpatialTable(window);
    float *exponent = MP_ToneTableA; // index i stands for a ratio 4 i / 65535
    float *dayNight = MP_ToneTableB;
    float *range = MP_HDRCentredTableA;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            exponent[i] = MP_Pow(4.0f * MP_HDRTableValue(i), s.bilateral);
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - MP_HDRTableValue(i))) * s.weightFactor;
        }
        MP_FillCentredEntries(range, first, end, MP_HDRRangeWeight);
    });

    // Limits the ratio before the conversion, since a float too large for int has no defined
    // result. A deviation of 8000 at l = 0.5 gives index 15968, a ratio near 0.97; at l = 0.1 it
    // gives about 79207 and ends at 65535.
    const auto ratioIndex = [](float ratio) { return ratio < 65535.0f ? int(ratio) : 65535; };
    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const size_t at = size_t(y) * w + size_t(x);
        const LuminanceDeviation *centre = plane + at;
        float weighted = 0.0f, total = 0.0f, weight;
        if (window.radius > 1) {
            // The pixel's own luminance in float, from the source.
            const uint16_t *px = source + at * 3;
            const float l =
                (float(px[0]) * params->lumr + float(px[1]) * params->lumg + float(px[2]) * params->lumb) / 65535.0f;
            const int li = int(l * 65535.0f);
            window.walk(x, y, [&](int kx, int ky) {
                const LuminanceDeviation &n = centre[ptrdiff_t(ky) * ptrdiff_t(w) + kx];
                const float a = MP_HDRSpatial(spatial, ky, kx) * range[MP_HDRCentredIndex(li - n.luminance)];
                weighted += a * exponent[ratioIndex(n.deviation / (l + 0.001f))];
                total += a;
            });
            weight = std::clamp((1.0f - MP_Abs(s.dayNight - l)) * weighted / total * s.weightFactor, 0.0f, 1.0f);
        } else {
            const int l0 = centre->luminance;
            // The small window scales deviations by the range entry at distance l0, where the
            // larger one divides by the luminance.
            const float q = range[MP_HDR_CENTRE + l0];
            window.neighbours(x, y, [&](int dx, int dy) {
                const LuminanceDeviation &n = centre[ptrdiff_t(dy) * ptrdiff_t(w) + dx];
                const float a = range[MP_HDR_CENTRE + l0 - n.luminance];
                weighted += a * exponent[ratioIndex(q * n.deviation)];
                total += a;
            });
            // dayNight already contains s.weightFactor, which the branch above multiplies in
            // itself because its l is a float and not a table index.
            weight = std::min(dayNight[l0] * weighted / total, 1.0f);
        }
        return MP_EncodeHDRWeight(weight);
    });
    return MP_SUCCESS;
}

// Here the averaged quantity is how far neighbours differ from the pixel in value and in
// saturation, so a flat area scores low. Both planes are needed at once, hence a work buffer
// besides the scratch block.
int32_t MP_calcPixelHDRsatlig(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    const size_t pixels = size_t(width) * size_t(height);
    auto *pairs = static_cast<ValueSaturation *>(MP_GetScratchBuffer(uint64_t(pixels) * 8));
    MP_WorkBuffer luminancePlane = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!pairs || !luminancePlane)
        return MP_OUTOFMEMORY;
    uint16_t *lum = luminancePlane.as<uint16_t>();
    const MP_HDRLuminance luminance(params, 16384.0f);
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; ++i) {
            const uint16_t *px = source + i * 3;
            const int v = std::max({px[0], px[1], px[2]});
            const int m = std::min({px[0], px[1], px[2]});
            // (40000, 20000, 10000) gives V = 40000 and M = 16383; a grey gives M = 65535. Black
            // is set to 0 to avoid dividing by zero.
            pairs[i] = {v, v > 0 ? int(float(m) / float(v) * 65535.0f) : 0};
            lum[i] = uint16_t(luminance(px));
        }
    });
    const float *spatial = MP_FillHDRSpatialTable(window);
    float *exponent = MP_HDRCentredTableA;
    float *range = MP_HDRCentredTableB;
    float *dayNight = MP_ToneTableA;
    MP_RunHDRTablePass([&](int first, int end) {
        // Unlike in the lumrgb variant, the preference carries a factor of 10; the final limit to
        // 1 cuts what exceeds the range.
        for (int i = first; i < end; ++i)
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - MP_HDRTableValue(i))) * s.weightFactor * 10.0f;
        MP_FillCentredEntries(exponent, first, end, [&](int d) { return MP_Pow(MP_HDRTableValue(d), s.bilateral); });
        MP_FillCentredEntries(range, first, end, MP_HDRRangeWeight);
    });

    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const size_t at = size_t(y) * w + size_t(x);
        const ValueSaturation &p0 = pairs[at];
        const int l0 = lum[at];
        // Adds the powers of both differences. They can be negative, so the indices start from
        // MP_HDR_CENTRE.
        const auto term = [&](ptrdiff_t offset) {
            const ValueSaturation &n = pairs[ptrdiff_t(at) + offset];
            return exponent[MP_HDR_CENTRE + n.minimum - p0.minimum] + exponent[MP_HDR_CENTRE + n.value - p0.value];
        };
        float weighted = 0.0f, total = 0.0f;
        if (window.radius > 1) {
            window.walk(x, y, [&](int kx, int ky) {
                const ptrdiff_t offset = ptrdiff_t(ky) * ptrdiff_t(w) + kx;
                const float a =
                    MP_HDRSpatial(spatial, ky, kx) * range[MP_HDR_CENTRE + l0 - lum[ptrdiff_t(at) + offset]];
                weighted += a * term(offset);
                total += a;
            });
        } else {
            // The pixel itself counts in the normaliser only (its term is 0).
            total = MP_HDRSpatial(spatial, 0, 0) * range[MP_HDR_CENTRE];
            // One spatial weight, that of offset (0, 1), serves every neighbour visited here.
            const float neighbourSpatial = MP_HDRSpatial(spatial, 0, 1);
            window.neighbours(x, y, [&](int dx, int dy) {
                const ptrdiff_t offset = ptrdiff_t(dy) * ptrdiff_t(w) + dx;
                const float a = neighbourSpatial * range[MP_HDR_CENTRE + l0 - lum[ptrdiff_t(at) + offset]];
                weighted += a * term(offset);
                total += a;
            });
        }
        // An average of 0.02 with dayNight 10 gives 0.2, which the square root lifts to about
        // 0.45. The test before the root turns negative values and NaN into 0.
        const float weight = std::min(weighted * dayNight[l0] / total, 1.0f);
        return MP_EncodeHDRWeight(std::sqrt(weight > 0.0f ? weight : 0.0f));
    });
    return MP_SUCCESS;
}
