/*
 * Builds four weight maps that measure how much each pixel differs from its surroundings,
 * favouring luminances near the day-night value. Each operator goes through the same phases in a
 * fixed order: it fills lookup tables, reduces the RGB source to a plane with one entry per pixel,
 * then reads that plane around each pixel to write the weights. The plane must be complete before
 * the main passes start, because a window reaches into rows that belong to other bands. The
 * operators share the scratch buffer and the table storage but give the same tables different
 * contents, so each call refills the ones it reads.
 */
#include "hdr/windowed_weight_maps.h"

#include "core/engine_buffers.h"
#include "core/types.h"
#include "hdr/weight_map_frame.h"
#include "hdr/weight_window.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{

// Eight entries for each of the 65536 table-pass entries, so a table-pass slice first..end fills
// entries 8 x first to 8 x end - 1.
constexpr int kLogTableSize = 524288;
constexpr float kLogTableTop = 524287.0f;

// trunc((i / 65535)^E x 65535) within 0..65535 (a negative E would give infinity).
int32_t powerEntry(int i, float exponent)
{
    // With E = 0.5, entry 16384 gives sqrt(0.25) x 65535 = 32767.75, stored as 32767. The test
    // below also turns a NaN into 0, and the upper limit keeps each result usable as an index into
    // a 65536-entry table.
    const float v = MP_Pow(MP_HDRTableValue(i), exponent) * 65535.0f;
    return v > 0.0f ? int32_t(std::min(v, 65535.0f)) : 0;
}

// The 16-bit plane of a pixel measure over all rows, in the preparation pass.
template <class MeasureFn>
void fillPlane(const uint16_t *source, uint16_t *plane, int width, int height, MeasureFn &&measure)
{
    // The measure must return 0..65535, since the cast keeps only 16 bits. Both kinds passed in
    // do: a masked luminance index or a powerEntry value.
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; ++i)
            plane[i] = uint16_t(measure(source + i * 3));
    });
}

} // namespace

// Takes the plain mean of the tabulated |dP|^B, without spatial or range weights. The plane keeps
// the raw luminance index, so every sample goes through the power table as it is read.
int32_t MP_calcPixelHDRlinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    // An empty image counts as success, and returning here means no scratch is requested and no
    // pass runs over zero rows.
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    int32_t *power = MP_HDRIntTable;
    int32_t *difference = MP_HDRCentredIntTable;
    float *dayNight = MP_ToneTableA;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            // power[i] has to be set before the next line reads it. The day-night table is indexed
            // by raw luminance here, so the power step is folded into it.
            power[i] = powerEntry(i, s.exponent);
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - float(power[i]) / 65535.0f)) * s.weightFactor;
        }
        MP_FillCentredEntries(difference, first, end, [&](int d) { return powerEntry(d, s.bilateral); });
    });
    fillPlane(source, plane, width, height, MP_HDRLuminance(params, 16383.0f));

    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const uint16_t *centre = plane + size_t(y) * w + size_t(x);
        const int p0 = power[*centre];
        // 64 bits are needed: more than 32768 samples of 65535 overflow a signed 32-bit sum, and a
        // window of 1001 x 1001 samples can reach about 6.6e10.
        int64_t sum = 0;
        float weight;
        if (window.radius > 1) {
            int samples = 0;
            window.walk(x, y, [&](int kx, int ky) {
                // Both power values lie in 0..65535, so the index stays within 1..131071. The
                // width is made signed because ky is negative for the rows above.
                sum += difference[MP_HDR_CENTRE + power[centre[ptrdiff_t(ky) * ptrdiff_t(w) + kx]] - p0];
                ++samples;
            });
            // samples is at least 1: even a clipped window starts at or before offset 0 and ends
            // at or after it, in both directions.
            weight = ((1.0f - MP_Abs(s.dayNight - float(p0) / 65535.0f)) * float(sum) / 65535.0f) / float(samples) *
                     s.weightFactor;
        } else {
            window.neighbours(x, y, [&](int dx, int dy) {
                sum += difference[MP_HDR_CENTRE + power[centre[ptrdiff_t(dy) * ptrdiff_t(w) + dx]] - p0];
            });
            // Four full-scale differences sum to 262140, which gives about 16 here. This form is
            // thus 16 times the mean of the four, and a mean of 1/16 already reaches full weight
            // when the day-night factor is 1.
            weight = float(sum) * 6.1038882e-5f * dayNight[*centre]; // 1 / 16383
        }
        return MP_EncodeHDRWeight(weight);
    });
    return MP_SUCCESS;
}

// Works in floats: each pixel becomes a pair of its powered luminance and the base-2 logarithm of
// that. The contrast comes from the logarithms, while the day-night factor uses the powered value.
int32_t MP_calcPixelHDRloglinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    // Replaces the B read above with one of a slightly wider range. For p[1] = 0.5 it is 0.5 x
    // 1.999 + 0.001 = 1.0005, close enough to 1 for the plain square below.
    s.bilateral = (1.0f - params->p[1][0]) * 1.999f + 0.001f;
    auto *pairs = static_cast<float *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 8));
    std::unique_ptr<float[]> exponentTable(new (std::nothrow) float[kLogTableSize]);
    if (!pairs || !exponentTable)
        return MP_OUTOFMEMORY;
    float *power = MP_ToneTableA;
    float *logarithm = MP_ToneTableB;
    float *exponent = exponentTable.get();
    // Within 0.001 of 1 the exponent is treated as exactly 1, which spares a power call for each
    // of the 524288 entries.
    const bool plainSquare = MP_Abs(1.0f - s.bilateral) <= 0.001f;
    // The logarithm that stands in for log2 0: that of the darkest level above black.
    const float darkest = MP_Log2(MP_Pow(MP_HDRTableValue(1), s.exponent));
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            power[i] = MP_Pow(MP_HDRTableValue(i), s.exponent);
            const float l = MP_Log2(power[i]);
            logarithm[i] = std::isfinite(l) ? l : (std::isfinite(darkest) ? darkest : 0.0f);
        }
        const int last = end == 65536 ? kLogTableSize : end * (kLogTableSize / 65536);
        for (int j = first * (kLogTableSize / 65536); j < last; ++j) {
            const float t = float(j) / kLogTableTop;
            // t is the absolute logarithm difference, so a difference of 0.5 gives 0.25^B.
            exponent[j] = plainSquare ? t * t : MP_Pow(t * t, s.bilateral);
        }
    });
    const MP_HDRLuminance luminance(params, 16383.0f);
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; ++i) {
            const int l = luminance(source + i * 3);
            pairs[2 * i] = power[l];
            pairs[2 * i + 1] = logarithm[l];
        }
    });
    const float *spatial = MP_FillHDRSpatialTable(window);

    const auto exponentIndex = [](float difference) {
        // A difference of 0.5 maps to entry 262143. A NaN fails the comparison and takes the last
        // entry, so the index never leaves the table.
        return difference < 1.0f ? int(difference * kLogTableTop) : kLogTableSize - 1;
    };
    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const float *centre = pairs + 2 * (size_t(y) * w + size_t(x));
        const float p0 = centre[0], g0 = centre[1];
        float weighted = 0.0f, total = 0.0f;
        if (window.radius > 1) {
            window.walk(x, y, [&](int kx, int ky) {
                const float *n = centre + 2 * (ptrdiff_t(ky) * ptrdiff_t(w) + kx);
                // The 0.001 bounds the range weight at 1000 for equal values and avoids a division
                // by zero; a difference of 1 weighs about 1. Similar samples therefore dominate
                // the average.
                const float r = MP_HDRSpatial(spatial, ky, kx) / (MP_Abs(p0 - n[0]) + 0.001f);
                weighted += r * exponent[exponentIndex(MP_Abs(n[1] - g0))];
                total += r;
            });
        } else {
            window.neighbours(x, y, [&](int dx, int dy) {
                const float *n = centre + 2 * (ptrdiff_t(dy) * ptrdiff_t(w) + dx);
                const float difference = MP_Abs(n[1] - g0);
                const float r = 1.0f / (difference + 0.001f);
                weighted += r * exponent[exponentIndex(difference)];
                total += r;
            });
        }
        const float weight = (1.0f - MP_Abs(s.dayNight - p0)) * weighted / total * s.weightFactor * 150.0f;
        // Clamping comes before the roots so that a negative or NaN weight becomes 0. The fourth
        // root lifts small weights: 0.0625 becomes 0.5.
        const float clamped = weight > 0.0f ? std::min(weight, 1.0f) : 0.0f;
        return MP_EncodeHDRWeight(std::sqrt(std::sqrt(clamped)));
    });
    return MP_SUCCESS;
}

// Stores the powered luminance in the plane, so differences and the day-night lookup need no
// further power step in the main passes.
int32_t MP_calcPixelHDRquadriclinear(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    int32_t *power = MP_HDRIntTable;
    float *range = MP_HDRCentredTableA;
    float *quadric = MP_HDRCentredTableB;
    float *dayNight = MP_ToneTableA;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            power[i] = powerEntry(i, s.exponent);
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - MP_HDRTableValue(i))) * s.weightFactor * 150.0f;
        }
        MP_FillCentredEntries(range, first, end, MP_HDRRangeWeight);
        // The range weight is already multiplied in, so the main pass adds quadric to the
        // numerator and range to the denominator, and their quotient is the weighted mean of
        // |dP|^(4B).
        MP_FillCentredEntries(quadric, first, end, [&](int d) {
            return MP_Pow(MP_HDRTableValue(d), 4.0f * s.bilateral) * MP_HDRRangeWeight(d);
        });
    });
    const MP_HDRLuminance luminance(params, 16384.0f);
    fillPlane(source, plane, width, height, [&](const uint16_t *px) { return power[luminance(px)]; });
    const float *spatial = MP_FillHDRSpatialTable(window);

    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const uint16_t *centre = plane + size_t(y) * w + size_t(x);
        const int p0 = *centre;
        float weighted = 0.0f, total = 0.0f;
        if (window.radius > 1) {
            window.walk(x, y, [&](int kx, int ky) {
                // The difference is taken as centre minus sample, but its sign has no effect
                // because the centred tables hold the same value for d and -d.
                const int d = MP_HDR_CENTRE + p0 - centre[ptrdiff_t(ky) * ptrdiff_t(w) + kx];
                const float g = MP_HDRSpatial(spatial, ky, kx);
                weighted += g * quadric[d];
                total += g * range[d];
            });
        } else {
            window.neighbours(x, y, [&](int dx, int dy) {
                const int d = MP_HDR_CENTRE + p0 - centre[ptrdiff_t(dy) * ptrdiff_t(w) + dx];
                weighted += quadric[d];
                total += range[d];
            });
        }
        // total is above 0, since every range weight is at least about 1 and there is at least one
        // sample. A NaN passes through std::min and is turned into 0 on the next line.
        const float weight = std::min(weighted * dayNight[p0] / total, 1.0f);
        // Three square roots make the eighth root: 1/256 becomes 1/16, then 1/4, then 1/2.
        return MP_EncodeHDRWeight(std::sqrt(std::sqrt(std::sqrt(weight > 0.0f ? weight : 0.0f))));
    });
    return MP_SUCCESS;
}

// Adds a sample's own entropy term to the tenth root of its difference from the centre, so a flat
// area still gets a weight unless its entropy is 0 too.
int32_t MP_calcPixelHDRlumentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const MP_HDRWindow window(params, width, height);
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    int32_t *power = MP_HDRIntTable;
    float *entropy = MP_ToneTableA;
    float *exponent = MP_ToneTableB; // index 0..65535 stands for 0..2
    float *dayNight = MP_ToneTableC;
    float *root = MP_HDRCentredTableA;
    float *range = MP_HDRCentredTableB;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = MP_HDRTableValue(i);
            power[i] = powerEntry(i, s.exponent);
            // The 0.001 keeps the logarithm finite at x = 0. The term is 0 at black and
            // practically 0 at white, with its peak of about 0.53 near x = 0.37.
            entropy[i] = -x * MP_Log2(0.999f * x + 0.001f);
            exponent[i] = MP_Pow(2.0f * x, s.bilateral);
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - x)) * s.weightFactor;
        }
        // The tenth root rises very steeply: a difference of a single level out of 65535 already
        // gives about 0.33.
        MP_FillCentredEntries(root, first, end, [](int d) { return MP_Pow(MP_HDRTableValue(d), 0.1f); });
        MP_FillCentredEntries(range, first, end, MP_HDRRangeWeight);
    });
    const MP_HDRLuminance luminance(params, 16384.0f);
    fillPlane(source, plane, width, height, [&](const uint16_t *px) { return power[luminance(px)]; });
    const float *spatial = MP_FillHDRSpatialTable(window);

    const auto term = [&](int p, int d) {
        const float value = std::clamp(entropy[p] + root[d], 0.0f, 2.0f);
        // Maps 0..2 onto the table's 0..65535: a value of 1 reads entry 32767, which holds about
        // 1^B, and 2 reads entry 65535.
        return exponent[int(value * 32767.5f) & 0xFFFF];
    };
    // The favoured luminance on the plane's 16-bit scale, so the window form can take its distance
    // from p0 in whole numbers.
    const int favoured = int(s.dayNight * 65535.0f);
    const size_t w = size_t(width);
    MP_WriteHDRWeights(destination, width, height, [&](int x, int y) {
        const uint16_t *centre = plane + size_t(y) * w + size_t(x);
        const int p0 = *centre;
        float weighted = 0.0f, total = 0.0f, weight;
        if (window.radius > 1) {
            window.walk(x, y, [&](int kx, int ky) {
                const int p = centre[ptrdiff_t(ky) * ptrdiff_t(w) + kx];
                const int d = MP_HDR_CENTRE + p0 - p;
                const float a = MP_HDRSpatial(spatial, ky, kx) * range[d];
                weighted += a * term(p, d);
                total += a;
            });
            weight = (1.0f - float(std::abs(favoured - p0)) / 65535.0f) * weighted / total * s.weightFactor;
        } else {
            // The pixel itself counts as well, with its own entropy.
            const float a0 = MP_HDRSpatial(spatial, 0, 0) * range[MP_HDR_CENTRE];
            const float neighbourSpatial = MP_HDRSpatial(spatial, 0, 1);
            // The difference to itself is 0, so the root term drops out and only the entropy is
            // looked up.
            weighted = a0 * exponent[int(std::min(2.0f, entropy[p0]) * 32767.5f)];
            total = a0;
            window.neighbours(x, y, [&](int dx, int dy) {
                const int p = centre[ptrdiff_t(dy) * ptrdiff_t(w) + dx];
                const int d = MP_HDR_CENTRE + p0 - p;
                const float a = neighbourSpatial * range[d];
                weighted += a * term(p, d);
                total += a;
            });
            weight = weighted * dayNight[p0] / total;
        }
        return MP_EncodeHDRWeight(std::min(weight, 1.0f));
    });
    return MP_SUCCESS;
}
