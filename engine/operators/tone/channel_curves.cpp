/*
 * Levels and percentile stretch both turn their parameters into three look-up tables, indexed by
 * 16-bit level, and hand these to runChannelTables, which writes the picture either directly or
 * through the frame's mix. The stretch first counts the source's levels to find its end points.
 * The tint works differently: it fills just the first table, looks it up at a pixel's luminance
 * and moves all three channels toward white by the same proportion. The tables come from the
 * shared storage behind MP_CalcToneTables, so they must be filled before the pixel pass and left
 * alone until it ends.
 */
#include "operators/tone/channel_curves.h"

#include "core/params.h"
#include "core/progress.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace
{

// A NaN fails the first comparison and comes out as 0, so the result is a valid 0..1 value for any
// input.
inline float channelCurvesClamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Runs a per-channel table operator: tables A, B and C hold the processed value (0..1) of
// every 16-bit value of red, green and blue. `quantised` makes the mixing path see the
// result as a stored 16-bit image would hold it.
template <bool Quantised> inline float channelValue(float v)
{
    // The cast truncates as the direct path's store does: 0.5 gives 32767.5, held as 32767, before
    // scaling back.
    if constexpr (Quantised)
        return float(int(v * 65535.0f)) * MP_CURVE_K;
    return v;
}

// Needs all three tables complete, with values in 0..1, because the direct path casts to 16 bits
// without clamping.
void runChannelTables(MP_OperatorFrame &frame, const MP_ToneTableSet &tones, const uint16_t *source,
                      uint16_t *destination, int progressInterval, bool quantised)
{
    if (frame.mixNeeded()) {
        // The tables as fixed arrays and the quantisation decided per run: the look-ups
        // vectorise.
        const auto mixed = [&](auto quantise) {
            frame.runMixed(
                [&tones](int, int, const uint16_t *px) {
                    // The argument is an empty tag whose type carries the flag, so the choice is
                    // made at compile time and costs nothing per pixel.
                    constexpr bool q = decltype(quantise)::value;
                    return MP_Color{channelValue<q>(tones[0][px[0]]), channelValue<q>(tones[1][px[1]]),
                                    channelValue<q>(tones[2][px[2]])};
                },
                progressInterval);
        };
        if (quantised)
            mixed(std::true_type{});
        else
            mixed(std::false_type{});
        return;
    }
    // Widened before multiplying, so that sample offsets in large pictures do not overflow an int.
    const size_t rowValues = size_t(frame.width()) * 3;
    frame.runRows(
        [=, &tones](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                // Truncates rather than rounds: 1.0 gives 65535 and 0.5 gives 32767. Each sample
                // is read before its own position is written, which is what lets source and
                // destination be one buffer.
                destination[i] = uint16_t(int(tones[0][source[i]] * 65535.0f));
                destination[i + 1] = uint16_t(int(tones[1][source[i + 1]] * 65535.0f));
                destination[i + 2] = uint16_t(int(tones[2][source[i + 2]] * 65535.0f));
            }
        },
        progressInterval);
}

// The counts of every 16-bit level per channel (red, green, blue one after the other), in
// bands of rows with counters of their own, then added up: exact counts whatever the split.
struct HistogramJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint32_t *counts = nullptr; // per band: 3 x 65536
};

void countRows(TaskFuncParams task)
{
    const auto *job = static_cast<const HistogramJob *>(task.job);
    // A band's block starts at its index times 196608 counters, so band 2 starts at 393216. Since
    // no two bands share a counter, the increments need no locks.
    uint32_t *counts = job->counts + size_t(task.sliceIndex) * 3 * MP_TONE_TABLE_SIZE;
    const uint16_t *px = job->source + size_t(task.firstRow) * size_t(job->width) * 3;
    const uint16_t *end = job->source + size_t(task.endRow) * size_t(job->width) * 3;
    for (; px < end; px += 3) {
        ++counts[px[0]];
        ++counts[MP_TONE_TABLE_SIZE + px[1]];
        ++counts[2 * MP_TONE_TABLE_SIZE + px[2]];
    }
}

std::vector<uint32_t> channelHistograms(const uint16_t *source, int width, int height)
{
    // At least one band, so that an empty picture still yields a full set of zero counts;
    // otherwise no more bands than rows. Eight threads and three rows give three bands.
    const int bands = std::max(1, std::min(MP_UI_GetThreadCount(), std::max(height, 1)));
    std::vector<uint32_t> counts(size_t(bands) * 3 * MP_TONE_TABLE_SIZE, 0u);
    if (width > 0 && height > 0) {
        HistogramJob job;
        job.width = width;
        job.height = height;
        job.source = source;
        job.counts = counts.data();
        TaskFuncParams task{};
        task.job = &job;
        // The job lives on this stack frame and the sums below read the counters, so the bands
        // must have finished when this call returns.
        MP_MT_RunRowBands(countRows, &task, height, bands);
    }
    const size_t entries = size_t(3) * MP_TONE_TABLE_SIZE;
    // Band 0's block doubles as the total, hence the start at 1; the resize then drops the other
    // blocks.
    for (int band = 1; band < bands; ++band)
        for (size_t i = 0; i < entries; ++i)
            counts[i] += counts[size_t(band) * entries + i];
    counts.resize(entries);
    return counts;
}

} // namespace

int32_t MP_calcPixelRGBTransform(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    float black[3], white[3], exponent[3];
    for (int c = 0; c < 3; ++c) {
        // Keeps white at 0.001 or more and black at least 0.001 below it, even with crossed
        // sliders: black 0.8 and white 0.5 give white 0.5005 and black 0.4995 instead of 0.7992.
        white[c] = params->p[3 * c + 2][0] * 0.999f + 0.001f;
        black[c] = std::min(params->p[3 * c][0] * 0.999f, white[c] - 0.001f);
        // Gamma slider 0 .. 0.5 .. 1 gives the exponent 1.99 .. 1 .. 0.01, flat near the middle.
        const float k = 1.0f - 2.0f * params->p[3 * c + 1][0];
        // The power needs a non-negative base, so the sign is taken out and put back. Slider 0.25
        // gives k = 0.5 and exponent 1.35; slider 0.75 gives 0.65.
        const float sign = k > 0.0f ? 1.0f : (k < 0.0f ? -1.0f : 0.0f);
        exponent[c] = 1.0f + 0.99f * sign * std::pow(std::fabs(k), 1.5f);
    }

    MP_OperatorFrame frame(width, height, source, destination, params, 9, 10);

    // The levels of one channel depend on its own value only, so a table per channel gives
    // exactly the per-pixel result.
    MP_ToneTableSet &tones = MP_CalcToneTables();
    // A slice covers one range of levels in all three tables, so slices write separate entries.
    MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
        for (int c = 0; c < 3; ++c) {
            // The black point acts slightly below its slider value.
            const float low = 0.975f * black[c];
            // Stays positive for sliders in 0..1, because black is below white and low does not
            // exceed black.
            const float range = white[c] - low;
            for (int i = first; i < end; ++i) {
                // Clamped before the power, since a negative base with a fractional exponent gives
                // NaN. With black 0.1 and white 1, low is 0.0975: levels up to there become 0, and
                // 0.5 becomes 0.4025 / 0.9025 = 0.446.
                const float y = channelCurvesClamp01((float(i) * MP_CURVE_K - low) / range);
                tones[c][i] = std::pow(y, exponent[c]);
            }
        }
    });
    runChannelTables(frame, tones, source, destination, 8, false);
    frame.reportDone();
    return 0;
}

int32_t MP_calcPixelWeighedRGB(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Counted before any pixel is written, because the destination may be the source itself.
    const std::vector<uint32_t> histogram = channelHistograms(source, width, height);

    float lower[3], scale[3];
    for (int c = 0; c < 3; ++c) {
        // Slider 0 still clips a share of 0.0001, slider 0.5 about 0.0885 and slider 1 0.2501. For
        // sliders in 0..1 the two tails therefore cannot overlap.
        const float share = std::pow(params->p[c][0], 1.5f) * 0.25f + 0.0001f;
        const uint32_t *bins = histogram.data() + size_t(c) * MP_TONE_TABLE_SIZE;
        float low = 0.0f, high = 1.0f;
        bool highFound = false;
        uint64_t accumulated = 0;
        for (int k = 0; k < MP_TONE_TABLE_SIZE; ++k) {
            accumulated += bins[k];
            // For an empty picture this is 0 / 0, a NaN that fails both comparisons, so low and
            // high keep 0 and 1.
            const float fraction = float(accumulated) / float(pixels);
            // Low ends at the last level whose running share is still within the limit, high at
            // the first that passes the upper one. Four pixels at 1000, 2000, 3000 and 4000 with
            // share 0.2501 give low 1999 and high 3000.
            if (fraction <= share)
                low = float(k) / 65535.0f;
            if (!highFound && fraction > 1.0f - share) {
                high = float(k) / 65535.0f;
                highFound = true;
            }
        }
        lower[c] = low;
        // A channel that is 0 throughout has low and high both 0; scale 1 then avoids the division
        // by zero and leaves the levels as they are.
        scale[c] = high - low > 0.0f ? 1.0f / (high - low) : 1.0f;
    }
    MP_ReportOperatorProgress(0.5f);

    MP_OperatorFrame frame(width, height, source, destination, params, 3, 4);
    MP_ToneTableSet &tones = MP_CalcToneTables();
    MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
        for (int c = 0; c < 3; ++c)
            for (int i = first; i < end; ++i)
                tones[c][i] = channelCurvesClamp01((float(i) * MP_CURVE_K - lower[c]) * scale[c]);
    });
    runChannelTables(frame, tones, source, destination, 0, true);
    frame.reportDone();
    return 0;
}

int32_t MP_calcPixelColorTint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    const float c = params->p[0][0];
    MP_OperatorFrame frame(width, height, source, destination, params, 2, 3);
    auto &tintCurve = MP_CalcToneTables()[0];
    // Both paths below read this table, so it is filled before they split.
    MP_MT_CurveRowToLUT(params->p[1], tintCurve, MP_UI_GetThreadCount());

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const float r = float(px[0]) * MP_CURVE_K;
                const float g = float(px[1]) * MP_CURVE_K;
                const float b = float(px[2]) * MP_CURVE_K;
                const float t = tintCurve[MP_ToneIndex(lumr * r + lumg * g + lumb * b)];
                // Equals x + t c (1 - x), a step of t c toward white: x = 0.2 with t = c = 0.5
                // gives 0.4.
                const auto bleach = [t, c](float x) { return (1.0f - t) * x + t * ((1.0f - c) * x + c); };
                return MP_Color{bleach(r), bleach(g), bleach(b)};
            },
            8);
        return 0;
    }
    // Fixed-point weights with 14 fractional bits, matched by the shift below. Truncation can
    // lower the sum slightly: 0.299, 0.587 and 0.114 become 4898, 9617 and 1867, and white lands
    // on level 65527.
    const int wr = int(lumr * 16384.0f), wg = int(lumg * 16384.0f), wb = int(lumb * 16384.0f);
    const size_t rowValues = size_t(width) * 3;
    // The argument's value is unused; its type selects the width of the sums.
    const auto rows = [&](auto sum) {
        using Sum = decltype(sum);
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                    // Luminance weights summing above 1 would index past the table.
                    const Sum luminance =
                        (Sum(source[i]) * wr + Sum(source[i + 1]) * wg + Sum(source[i + 2]) * wb) >> 14;
                    const Sum below = luminance < Sum(0) ? Sum(0) : luminance;
                    // Limited while still in the wide type, so that a large 64-bit sum cannot wrap
                    // when narrowed to int.
                    const int index = int(below > Sum(MP_TONE_TABLE_SIZE - 1) ? Sum(MP_TONE_TABLE_SIZE - 1) : below);
                    const float t = tintCurve[index];
                    // The mixing path's blend, rearranged for 16-bit values: t = c = 0.5 gives
                    // keep 0.75 and lift 16383.75, so 13107 becomes 26214, again 0.2 to 0.4.
                    const float keep = (1.0f - c) * t + (1.0f - t);
                    const float lift = t * c * 65535.0f;
                    const auto tinted = [keep, lift](uint16_t v) {
                        const int value = int(float(v) * keep + lift);
                        const int positive = value < 0 ? 0 : value;
                        return uint16_t(positive > 65535 ? 65535 : positive);
                    };
                    const uint16_t r = source[i], g = source[i + 1], b = source[i + 2];
                    destination[i] = tinted(r);
                    destination[i + 1] = tinted(g);
                    destination[i + 2] = tinted(b);
                }
            },
            8);
    };
    // Weights that cannot carry the sum past 31 bits allow 32-bit sums, which vectorise
    // (the same values as 64-bit sums); others keep 64 bits.
    if (wr >= 0 && wg >= 0 && wb >= 0 && int64_t(wr) + wg + wb <= 32767)
        rows(int32_t{});
    else
        rows(int64_t{});
    return 0;
}
