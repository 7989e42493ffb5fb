/*
 * Turns RGB16 images into byte bitmaps of brightness labels, smooths them and measures how well
 * two of them agree. Building goes from a luminance histogram through percentile bins to a label
 * table, which row bands then apply to every pixel. Smoothing runs from the bitmap into a
 * temporary buffer of the same size and back, so the temporary's old content is lost. Comparisons
 * count equal bytes, so both bitmaps need the same number of levels and the same smoothing to be
 * comparable.
 */
#include "hdr/align_bitmaps.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The luminance index of a pixel has to stay within 0 .. 16383: it addresses the histogram and the
// label table without a check.
constexpr int kAlignBitmapsBins = 16384;
constexpr float kBinFraction = 6.103888e-05f; // 1 / 16383 in single precision

// Percentile walk over a luminance histogram: each percentile continues from the bin
// where the previous one stopped; bins[i] is the first bin whose cumulative count exceeds
// trunc(N q / 100), or 16383 when none does.
void percentileBins(const uint32_t *histogram, int64_t n, const int *percentiles, int count, int *bins)
{
    // The percentiles must ascend, because k never moves back. With n = 160000 and 17 percent the
    // threshold is 27200, and the walk stops at the bin that brings the count to 27201 or more.
    // Without samples every bin becomes 16383.
    int k = 0;
    int64_t cumulative = histogram[0];
    for (int i = 0; i < count; ++i) {
        const auto threshold = int64_t(double(n) * double(percentiles[i]) / 100.0);
        while (!(cumulative > threshold) && k < kAlignBitmapsBins - 1)
            cumulative += histogram[++k];
        bins[i] = k;
    }
}

void buildAlignMTB(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, int levels, float *low,
                   float *middle, float *high)
{
    int32_t wr, wg, wb;
    MP_AlignLuminanceWeights(&wr, &wg, &wb);

    // The two-level bitmap counts every pixel; the others sample about 400 x 400.
    const int sx = levels == 2 ? 1 : std::max(1, w / 400);
    // Whole-number steps make the sample count vary: 6000 x 4000 gives steps 15 and 10, so 400 x
    // 400 samples, while a width of 1000 gives step 2 and 500 samples per row.
    const int sy = levels == 2 ? 1 : std::max(1, h / 400);
    std::unique_ptr<uint32_t[]> histogram(new uint32_t[kAlignBitmapsBins]());
    int64_t n = 0;
    for (int y = 0; y < h; y += sy) {
        const uint16_t *row = image + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; x += sx, ++n)
            ++histogram[MP_AlignLuminanceIndex(row + size_t(x) * 3, wr, wg, wb)];
    }

    // Each segment table has one label more than its percentiles, for the part above the last
    // boundary. With two levels only the 95th percentile splits the bitmap; 17 and 50 serve the
    // reported values.
    static constexpr int kPercentiles2[] = {17, 50, 95};
    static constexpr int kPercentiles4[] = {17, 50, 83};
    static constexpr int kPercentiles6[] = {17, 33, 50, 66, 83};
    static constexpr uint8_t kSegments2[] = {0, 0, 0, 1};
    static constexpr uint8_t kSegments4[] = {0, 1, 2, 3};
    static constexpr uint8_t kSegments6[] = {0, 1, 2, 3, 4, 5};
    const int *percentiles = levels == 2 ? kPercentiles2 : (levels == 6 ? kPercentiles6 : kPercentiles4);
    const uint8_t *segments = levels == 2 ? kSegments2 : (levels == 6 ? kSegments6 : kSegments4);
    const int count = levels == 6 ? 5 : 3;

    int bins[5];
    percentileBins(histogram.get(), n, percentiles, count, bins);

    // Entries below the first boundary take the first segment's label, from each
    // boundary on the next one's; a boundary may fall one below its bin.
    uint8_t labels[kAlignBitmapsBins];
    int segment = 0;
    for (int e = 0; e < kAlignBitmapsBins; ++e) {
        // A loop rather than a single test, since several percentiles can share a bin. With four
        // levels and bins 0, 0 and 5000, entry 0 moves straight to segment 2, and the labels 0 and
        // 1 do not occur.
        while (segment < count && e >= int(float(bins[segment]) * kBinFraction * 16383.0f))
            ++segment;
        labels[e] = segments[segment];
    }
    MP_MT_ApplyLuminanceLabels(group, image, bitmap, w, h, wr, wg, wb, labels);

    const int highIndex = count - 1;
    // Index 1 of 3 and index 2 of 5 are both the 50th percentile. The values are reported on a
    // 0..1 scale, and a null pointer skips its value.
    const int middleIndex = count / 2;
    if (low)
        *low = float(bins[0]) * kBinFraction;
    if (middle)
        *middle = float(bins[middleIndex]) * kBinFraction;
    if (high)
        *high = float(bins[highIndex]) * kBinFraction;
}

void labelRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    const uint32_t wr = uint32_t(job->lumR), wg = uint32_t(job->lumG), wb = uint32_t(job->lumB);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    const uint16_t *px = job->source + first * 3;
    for (size_t i = first; i < end; ++i, px += 3)
        job->bitmapDestination[i] = job->labels[MP_AlignLuminanceIndex(px, wr, wg, wb)];
}

// Radius-2 window x - 1 .. x + 2 (edges repeated), sum >> 2.
void smoothRowsHorizontal(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    const int w = job->width;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint8_t *in = job->bitmapSource + size_t(y) * size_t(w);
        uint8_t *out = job->bitmapDestination + size_t(y) * size_t(w);
        // The window reaches one pixel left and two right, so one column on the left and two on
        // the right repeat edge pixels. MP_BoxSmoothMTB2 turns away widths too small for these
        // fixed offsets.
        out[0] = uint8_t((in[0] + in[0] + in[1] + in[2]) >> 2);
        for (int x = 1; x < w - 2; ++x)
            out[x] = uint8_t((in[x - 1] + in[x] + in[x + 1] + in[x + 2]) >> 2);
        out[w - 2] = uint8_t((in[w - 3] + in[w - 2] + in[w - 1] + in[w - 1]) >> 2);
        out[w - 1] = uint8_t((in[w - 2] + in[w - 1] + in[w - 1] + in[w - 1]) >> 2);
    }
}

void smoothRowsVertical(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    const int w = job->width;
    const int h = job->height;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // A band reads one row above and up to two rows below its own, so the whole horizontal
        // pass has to be finished before this one starts.
        const uint8_t *r0 = job->bitmapSource + size_t(std::max(y - 1, 0)) * size_t(w);
        const uint8_t *r1 = job->bitmapSource + size_t(y) * size_t(w);
        const uint8_t *r2 = job->bitmapSource + size_t(std::min(y + 1, h - 1)) * size_t(w);
        const uint8_t *r3 = job->bitmapSource + size_t(std::min(y + 2, h - 1)) * size_t(w);
        uint8_t *out = job->bitmapDestination + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = uint8_t((r0[x] + r1[x] + r2[x] + r3[x]) >> 2);
    }
}

void countRotated180(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    const int w = job->width;
    const int h = job->height;
    int64_t straight = 0;
    int64_t turned = 0;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint8_t *a = job->bitmapSource + size_t(y) * size_t(w);
        const uint8_t *b = job->bitmapSecond + size_t(y) * size_t(w);
        // A half turn pairs (x, y) with (w - 1 - x, h - 1 - y): at 4 x 3 the first pixel meets (3,
        // 2).
        const uint8_t *bTurned = job->bitmapSecond + size_t(h - 1 - y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            straight += a[x] == b[x];
            turned += a[x] == bTurned[w - 1 - x];
        }
    }
    // Each slice writes its own pair of counters, so the array needs two entries per slice.
    job->counts[task.sliceIndex * 2] = straight;
    job->counts[task.sliceIndex * 2 + 1] = turned;
}

} // namespace

void MP_AlignLuminanceWeights(int32_t *r, int32_t *g, int32_t *b)
{
    // The weights become 14-bit integers by truncation, so 0.3 gives 4915, and each is held to 0
    // .. 16384 separately; their sum can fall a little short of 16384.
    float fr, fg, fb;
    MP_UI_GetLuminanceWeights(&fr, &fg, &fb);
    *r = std::clamp(int32_t(fr * 16384.0f), 0, 16384);
    *g = std::clamp(int32_t(fg * 16384.0f), 0, 16384);
    *b = std::clamp(int32_t(fb * 16384.0f), 0, 16384);
}

void MP_CalcAlignMTB(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                     float *high)
{
    switch (MP_align_mtb_size) {
    case 2:
        MP_CalcAlignMTB2(group, image, bitmap, w, h, low, middle, high);
        break;
    case 6:
        MP_CalcAlignMTB6(group, image, bitmap, w, h, low, middle, high);
        break;
    default:
        MP_CalcAlignMTB4(group, image, bitmap, w, h, low, middle, high);
        break;
    }
}

void MP_CalcAlignMTB2(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high)
{
    buildAlignMTB(group, image, bitmap, w, h, 2, low, middle, high);
}

void MP_CalcAlignMTB4(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high)
{
    buildAlignMTB(group, image, bitmap, w, h, 4, low, middle, high);
}

void MP_CalcAlignMTB6(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *middle,
                      float *high)
{
    buildAlignMTB(group, image, bitmap, w, h, 6, low, middle, high);
}

void MP_MT_ApplyLuminanceLabels(int group, const uint16_t *image, uint8_t *bitmap, int w, int h, int32_t wr, int32_t wg,
                                int32_t wb, const uint8_t *labels)
{
    if (w < 1 || h < 1)
        return;
    MP_AlignJobRecord job;
    job.width = w;
    job.height = h;
    job.lumR = wr;
    job.lumG = wg;
    job.lumB = wb;
    job.labels = labels;
    job.source = image;
    job.bitmapDestination = bitmap;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunGroupBands(labelRows, &task, h, MP_UI_GetThreadCount(), group);
}

void MP_SmoothAlignMTB(int group, int radius, int w, int h, uint8_t *bitmap, uint8_t *temporary)
{
    // Both paths leave the result in bitmap and compute the same values at radius 2, but
    // MP_BoxSmoothMTB2 runs in bands and needs more than four pixels each way.
    if (radius == 2 && w > 4 && h > 4)
        MP_BoxSmoothMTB2(group, w, h, bitmap, temporary);
    else
        MP_BoxSmoothMTB(radius, w, h, bitmap, temporary);
}

void MP_BoxSmoothMTB(int radius, int w, int h, uint8_t *bitmap, uint8_t *temporary)
{
    // A one-pixel-wide bitmap ends up with radius 0 and is left as it is, like one whose column
    // sums cannot be allocated.
    if (radius >= w)
        radius = w - 1;
    if (radius < 1 || h < 1)
        return;
    // Column sums in full ints: a byte per column would overflow past radius 25.
    std::unique_ptr<int32_t[]> sums(new (std::nothrow) int32_t[size_t(w)]);
    if (!sums)
        return;
    // Division by the window size 2 x radius as a 20-bit fixed-point multiplication: radius 2
    // gives 262144, which is exactly sum >> 2. The product stays at or below 255 x 1048576, so it
    // fits an int32_t.
    const int32_t scale = 1048576 / (2 * radius);
    using mp_sampler::clampIndex;

    for (int y = 0; y < h; ++y) {
        const uint8_t *in = bitmap + size_t(y) * size_t(w);
        uint8_t *out = temporary + size_t(y) * size_t(w);
        int32_t sum = 0;
        for (int i = -radius + 1; i <= radius; ++i)
            sum += in[clampIndex(i, w)];
        for (int x = 0; x < w; ++x) {
            out[x] = uint8_t((sum * scale) >> 20);
            // Moves the window on by one: at radius 2 and x = 5 it covers 4 .. 7, so pixel 8
            // enters and pixel 4 leaves.
            sum += in[clampIndex(x + radius + 1, w)] - in[clampIndex(x - radius + 1, w)];
        }
    }

    // The vertical pass keeps one running sum per column. It reads from temporary, so rows that
    // still have to leave the sums stay intact while bitmap is overwritten.
    std::fill(sums.get(), sums.get() + w, 0);
    for (int i = -radius + 1; i <= radius; ++i) {
        const uint8_t *row = temporary + size_t(clampIndex(i, h)) * size_t(w);
        for (int x = 0; x < w; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *out = bitmap + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = uint8_t((sums[x] * scale) >> 20);
        const uint8_t *entering = temporary + size_t(clampIndex(y + radius + 1, h)) * size_t(w);
        const uint8_t *leaving = temporary + size_t(clampIndex(y - radius + 1, h)) * size_t(w);
        for (int x = 0; x < w; ++x)
            sums[x] += entering[x] - leaving[x];
    }
}

void MP_BoxSmoothMTB2(int group, int w, int h, uint8_t *bitmap, uint8_t *temporary)
{
    if (w <= 4 || h <= 4)
        return;
    MP_AlignJobRecord job;
    job.width = w;
    job.height = h;
    TaskFuncParams task{};
    task.job = &job;
    const int bands = MP_UI_GetThreadCount();
    job.bitmapSource = bitmap;
    job.bitmapDestination = temporary;
    MP_MT_RunGroupBands(smoothRowsHorizontal, &task, h, bands, group);
    // The same job record is turned round for the second pass, so the first must have finished by
    // now.
    job.bitmapSource = temporary;
    job.bitmapDestination = bitmap;
    MP_MT_RunGroupBands(smoothRowsVertical, &task, h, bands, group);
}

float MP_CalcMTBEqualitySubsampled(const uint8_t *a, const uint8_t *b, int w, int h)
{
    if (!a || !b)
        return 0.0f;
    int64_t equal = 0;
    int64_t compared = 0;
    // Compares every fourth pixel of every fourth row: 10 x 10 uses rows and columns 0, 4 and 8,
    // so 9 pixels.
    for (int y = 0; y < h; y += 4) {
        const size_t row = size_t(y) * size_t(w);
        for (int x = 0; x < w; x += 4, ++compared)
            equal += a[row + size_t(x)] == b[row + size_t(x)];
    }
    return compared > 0 ? float(equal) / float(compared) : 0.0f;
}

float MP_CalcMTBEquality(const uint8_t *a, const uint8_t *b, int w, int h)
{
    if (!a || !b || w < 1 || h < 1)
        return 0.0f;
    const size_t n = size_t(w) * size_t(h);
    int64_t equal = 0;
    for (size_t i = 0; i < n; ++i)
        equal += a[i] == b[i];
    return float(equal) / float(n);
}

float MP_CalcMTBEqualityToReference(int group, const uint8_t *reference, uint8_t *temporary, uint8_t *bitmap,
                                    const uint16_t *image, int w, int h)
{
    MP_CalcAlignMTB(group, image, bitmap, w, h, nullptr, nullptr, nullptr);
    MP_SmoothAlignMTB(group, 2, w, h, bitmap, temporary);
    return MP_CalcMTBEquality(reference, bitmap, w, h);
}

void MP_CalcMTBEqualityRotated180(const uint8_t *a, const uint8_t *b, int w, int h, float *straight, float *turned)
{
    // The early exits leave straight and turned untouched, so a caller has to preset them.
    if (!a || !b || w < 1 || h < 1)
        return;
    const int bands = MP_UI_GetThreadCount();
    // Zeroed, so that a slot no band writes adds nothing to the totals.
    std::unique_ptr<int64_t[]> counts(new (std::nothrow) int64_t[size_t(bands) * 2]());
    if (!counts)
        return;
    MP_AlignJobRecord job;
    job.width = w;
    job.height = h;
    job.bitmapSource = a;
    job.bitmapSecond = b;
    job.counts = counts.get();
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(countRotated180, &task, h, bands);
    int64_t straightCount = 0;
    int64_t turnedCount = 0;
    for (int i = 0; i < bands; ++i) {
        straightCount += counts[size_t(i) * 2];
        turnedCount += counts[size_t(i) * 2 + 1];
    }
    // Widened before multiplying, because w x h can exceed an int: 50000 x 50000 is 2500000000.
    const float n = float(int64_t(w) * h);
    if (straight)
        *straight = float(straightCount) / n;
    if (turned)
        *turned = float(turnedCount) / n;
}
