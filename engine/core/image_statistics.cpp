/*
 * Measures luminance averages and extremes, border colour and white value, and also turns a colour
 * temperature into channel gains, fits a size to a megapixel limit and samples a spline into a
 * table. The threaded measures keep a job record on the caller's stack; each band writes the slot
 * of its index and the caller merges the slots afterwards. The luminance functions fetch the
 * engine's channel weights afresh on every call, so a changed setting takes effect on the next
 * one. Fitting a size also stores the resulting scale in the engine state.
 */
#include "core/image_statistics.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{

constexpr float kImageStatisticsInv65535 = 1.0f / 65535.0f;
// Full scale of a 14-bit weighted luminance: 65535 x 16384.
constexpr float kLuminanceFullScale14 = 1073725440.0f;
// Beyond this width a row's 32-bit channel sum could overflow.
constexpr int kIntegerRowSumMaxWidth = 29999;
constexpr int kImageStatisticsMaxBands = 64;

// Clamps to lo..hi; NaN becomes lo.
float clampOrLow(float v, float lo, float hi)
{
    // The order of the comparisons matters: NaN fails v > lo and so falls through to lo.
    return v > lo ? (v < hi ? v : hi) : lo;
}

// The average uses the float weights and the minimum and maximum the integer ones; an entry fills
// only the set its worker reads.
struct StatisticsJob : MP_JobBlock {
    const uint16_t *rgb = nullptr;
    float lumR = 0, lumG = 0, lumB = 0;
    int weightR = 0, weightG = 0, weightB = 0;
    float bandSums[kImageStatisticsMaxBands] = {};
    int bandMin[kImageStatisticsMaxBands] = {};
    int bandMax[kImageStatisticsMaxBands] = {};
};

// One task per non-empty band; each writes its partial result to its band's slot of the
// calling entry's own record (the image load threads measure previews at the same time).
void runIndexedBands(MP_TaskFunc worker, StatisticsJob &job, int height, int bands)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, bands);
}

// Weighted luminance sum of rows [firstRow, endRow) without the 1/65535 factor.
float weightedRowsSum(const uint16_t *rgb, int w, int firstRow, int endRow, float lr, float lg, float lb)
{
    float total = 0.0f;
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *p = rgb + size_t(y) * size_t(w) * 3;
        // A white row of 29999 pixels sums to 1965984465 per channel, still below the int limit of
        // 2147483647.
        if (w <= kIntegerRowSumMaxWidth) {
            int32_t sr = 0, sg = 0, sb = 0;
            for (int x = 0; x < w; ++x, p += 3) {
                sr += p[0];
                sg += p[1];
                sb += p[2];
            }
            // The weights are applied once per row to exact integer sums, so there are fewer float
            // roundings than with one product per pixel.
            total += float(sr) * lr + float(sg) * lg + float(sb) * lb;
        } else {
            for (int x = 0; x < w; ++x, p += 3)
                total += float(p[0]) * lr + float(p[1]) * lg + float(p[2]) * lb;
        }
    }
    return total;
}

void averageLuminanceBand(TaskFuncParams task)
{
    auto *job = static_cast<StatisticsJob *>(task.job);
    job->bandSums[task.sliceIndex] =
        weightedRowsSum(job->rgb, job->width, task.firstRow, task.endRow, job->lumR, job->lumG, job->lumB);
}

// mn and mx are both input and result: the caller sets the starting values and the rows can only
// widen the range. The weights may total up to 32768 before a white pixel overflows an int.
void minMaxRows(const uint16_t *rgb, int w, int firstRow, int endRow, int wr, int wg, int wb, int &mn, int &mx)
{
    const uint16_t *p = rgb + size_t(firstRow) * size_t(w) * 3;
    const size_t count = size_t(endRow - firstRow) * size_t(w);
    int lo = mn, hi = mx;
    for (size_t i = 0; i < count; ++i, p += 3) {
        const int v = wr * p[0] + wg * p[1] + wb * p[2];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    mn = lo;
    mx = hi;
}

void minMaxBand(TaskFuncParams task)
{
    auto *job = static_cast<StatisticsJob *>(task.job);
    int mn = INT_MAX, mx = 0;
    minMaxRows(job->rgb, job->width, task.firstRow, task.endRow, job->weightR, job->weightG, job->weightB, mn, mx);
    job->bandMin[task.sliceIndex] = mn;
    job->bandMax[task.sliceIndex] = mx;
}

void luminanceWeights(float &lr, float &lg, float &lb)
{
    MP_UI_GetLuminanceWeights(&lr, &lg, &lb);
}

// Either pointer may be null. Without pixels the starting values arrive here unchanged and give a
// minimum of about 2.0 and a maximum of 0, so min > max marks an empty measurement.
void writeMinMax(int mn, int mx, float *min, float *max)
{
    if (min)
        *min = float(mn) / kLuminanceFullScale14;
    if (max)
        *max = float(mx) / kLuminanceFullScale14;
}

} // namespace

float MP_UI_GetAverageLuminance(int w, int h, const uint16_t *rgb)
{
    // Below 4 pixels the nominal grid used as divisor would have a side of 0.
    if (!rgb || w < 4 || h < 4)
        return 0.0f;
    float lr, lg, lb;
    luminanceWeights(lr, lg, lb);
    // Weights in 1/256 steps with the fraction cut off: 0.3 becomes 76. The shift by 8 in the loop
    // brings the product back to the 16-bit range.
    const int wr = int(lr * 256.0f), wg = int(lg * 256.0f), wb = int(lb * 256.0f);
    float total = 0.0f;
    for (int y = 0; y < h; y += 4) {
        const uint16_t *row = rgb + size_t(y) * size_t(w) * 3;
        int64_t rowSum = 0;
        for (int x = 0; x < w; x += 4) {
            const uint16_t *p = row + size_t(x) * 3;
            rowSum += (wr * p[0] + wg * p[1] + wb * p[2]) >> 8;
        }
        total += float(rowSum) * (1.0f / 65536.0f);
    }
    // Divided by the nominal grid, not the sample count: callers compare these values.
    const float mean = total / float(int64_t(h >> 2) * int64_t(w >> 2));
    // With w = 10 the loop reads columns 0, 4 and 8 while the divisor counts 2, so a bright image
    // can exceed 1 before this clamp.
    return clampOrLow(mean, 0.0f, 1.0f);
}

// Reads every pixel on the calling thread. Narrow images are scaled row by row; wide ones go
// through weightedRowsSum and are scaled once at the end.
float MP_GetAverageLuminance(int w, int h, const uint16_t *rgb)
{
    if (!rgb || w <= 0 || h <= 0)
        return 0.0f;
    float lr, lg, lb;
    luminanceWeights(lr, lg, lb);
    float total = 0.0f;
    if (w <= kIntegerRowSumMaxWidth) {
        for (int y = 0; y < h; ++y) {
            const uint16_t *p = rgb + size_t(y) * size_t(w) * 3;
            int32_t sr = 0, sg = 0, sb = 0;
            for (int x = 0; x < w; ++x, p += 3) {
                sr += p[0];
                sg += p[1];
                sb += p[2];
            }
            total += float(sr) * kImageStatisticsInv65535 * lr + float(sg) * kImageStatisticsInv65535 * lg +
                     float(sb) * kImageStatisticsInv65535 * lb;
        }
    } else {
        total = weightedRowsSum(rgb, w, 0, h, lr, lg, lb) * kImageStatisticsInv65535;
    }
    return clampOrLow(total / float(int64_t(w) * int64_t(h)), 0.0f, 1.0f);
}

float MP_MT_GetAverageLuminance(int w, int h, const uint16_t *rgb)
{
    if (!rgb || w <= 0 || h <= 0)
        return 0.0f;
    const int bands = std::clamp(MP_UI_GetThreadCount(), 1, kImageStatisticsMaxBands);
    StatisticsJob job;
    job.width = w;
    job.height = h;
    job.rgb = rgb;
    luminanceWeights(job.lumR, job.lumG, job.lumB);
    // A band without rows never writes its slot, so every slot must start at 0 for the total
    // below.
    std::fill(std::begin(job.bandSums), std::end(job.bandSums), 0.0f);
    runIndexedBands(averageLuminanceBand, job, h, bands);
    float total = 0.0f;
    for (int k = 0; k < bands; ++k)
        total += job.bandSums[k];
    // The band sums are still on the 0..65535 scale and are brought to 0..1 here. The pixel count
    // is formed in 64 bits, as w * h could overflow an int.
    return clampOrLow(total * kImageStatisticsInv65535 / float(int64_t(w) * int64_t(h)), 0.0f, 1.0f);
}

void MP_GetLuminanceMinMax(int w, int h, const uint16_t *rgb, float *min, float *max)
{
    float lr, lg, lb;
    luminanceWeights(lr, lg, lb);
    int mn = INT_MAX, mx = 0;
    // The weights become 14-bit fixed point, 0.3 turning into 4915, which matches the full scale
    // that writeMinMax divides by.
    if (rgb && w > 0 && h > 0)
        minMaxRows(rgb, w, 0, h, int(lr * 16384.0f), int(lg * 16384.0f), int(lb * 16384.0f), mn, mx);
    writeMinMax(mn, mx, min, max);
}

void MP_MT_GetLuminanceMinMax(int w, int h, const uint16_t *rgb, float *min, float *max)
{
    if (!rgb || w <= 0 || h <= 0) {
        writeMinMax(INT_MAX, 0, min, max);
        return;
    }
    const int n = std::clamp(MP_UI_GetThreadCount(), 1, kImageStatisticsMaxBands);
    const int64_t pixels = int64_t(w) * int64_t(h);
    int bands = n;
    // Small images get fewer bands, but never more than the thread count allows: 600 x 400 is
    // 240000 pixels and uses 2 bands even with 8 threads.
    if (pixels < 125000)
        bands = 1;
    else if (pixels < 250000)
        bands = std::min(n, 2);
    else if (pixels < 500000)
        bands = std::min(n, 4);
    else if (pixels < 1000000)
        bands = std::min(n, 8);

    StatisticsJob job;
    job.width = w;
    job.height = h;
    job.rgb = rgb;
    float lr, lg, lb;
    luminanceWeights(lr, lg, lb);
    job.weightR = int(lr * 16384.0f);
    job.weightG = int(lg * 16384.0f);
    job.weightB = int(lb * 16384.0f);
    // Neutral starting values: a slot left untouched by an empty band can neither lower the
    // minimum nor raise the maximum.
    std::fill(std::begin(job.bandMin), std::end(job.bandMin), INT_MAX);
    std::fill(std::begin(job.bandMax), std::end(job.bandMax), 0);
    runIndexedBands(minMaxBand, job, h, bands);

    // Start from the largest int like the single-threaded form: a white image's weighted
    // value (about 1.07e9) lies above any smaller starting value.
    int mn = INT_MAX, mx = 0;
    for (int k = 0; k < bands; ++k) {
        mn = std::min(mn, job.bandMin[k]);
        mx = std::max(mx, job.bandMax[k]);
    }
    writeMinMax(mn, mx, min, max);
}

void MP_UI_GetBorderAverageColor(int w, int h, const uint8_t *argb, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    uint64_t sumR = 0, sumG = 0, sumB = 0, samples = 0;
    // Bytes lie in the order blue, green, red, alpha; alpha is not counted.
    auto add = [&](int x, int y) {
        const uint8_t *p = argb + (size_t(y) * size_t(w) + size_t(x)) * 4;
        sumB += p[0];
        sumG += p[1];
        sumR += p[2];
        ++samples;
    };
    if (argb && w > 0 && h > 0) {
        // The border is 1/25 of the side, at most 10 pixels: 4 columns at width 100, and 10 from
        // width 250 on. A side below 25 adds nothing, and when both are that short the result is
        // black.
        const int depthX = std::min(w / 25, 10);
        const int depthY = std::min(h / 25, 10);
        for (int y = 0; y < depthY; ++y) {
            for (int x = 0; x < w; x += 4) {
                add(x, y);
                add(x, h - 1 - y);
            }
        }
        // The side strips run over the full height, so sampled corner pixels can count in both
        // passes.
        for (int x = 0; x < depthX; ++x) {
            for (int y = 0; y < h; y += 4) {
                add(x, y);
                add(w - 1 - x, y);
            }
        }
    }
    const auto mean = [&](uint64_t sum) { return samples ? uint8_t(sum / samples) : uint8_t(0); };
    if (red)
        *red = mean(sumR);
    if (green)
        *green = mean(sumG);
    if (blue)
        *blue = mean(sumB);
}

// Evaluates one fitted curve per channel on a 0..255 scale, then clamps it, scales it to 0..1 and
// squares it. 6500 gives nearly 1, 1, 1, while 3000 gives about 1, 0.48 and 0.17. At 0 the
// logarithm is minus infinity and all gains become 0. Returns the red gain, or the blue one when r
// is null.
float MP_KelvinToRGB(float kelvin, float *r, float *g, float *b)
{
    const double a = std::pow(double(kelvin), -1.5);
    const float lnK = float(std::log(double(kelvin)));
    const float red = kelvin >= 800.0f ? float(a * 5.61e7 + 148.0) : lnK * 36.09f - 2204.0f;
    const float green = kelvin > 6500.0f ? float(a * 3.52e7 + 184.0) : lnK * 100.04f - 623.6f;
    const float blue = lnK * 194.18f - 1448.6f;
    const auto gain = [](float v) {
        const float unit = clampOrLow(v, 0.0f, 255.0f) / 255.0f;
        return unit * unit;
    };
    const float gr = gain(red), gg = gain(green), gb = gain(blue);
    if (r)
        *r = gr;
    if (g)
        *g = gg;
    if (b)
        *b = gb;
    return r ? gr : gb;
}

void MP_GetWhiteValueFromPicture(int w, int h, const uint16_t *rgb, float *r, float *g, float *b)
{
    uint64_t sumR = 0, sumG = 0, sumB = 0, samples = 0;
    if (rgb) {
        for (int y = 0; y < h; y += 4) {
            const uint16_t *row = rgb + size_t(y) * size_t(w) * 3;
            // Stops short of the last four columns, so an image up to 4 pixels wide has no samples
            // and yields 0 for all channels.
            for (int x = 0; x < w - 4; x += 4) {
                const uint16_t *p = row + size_t(x) * 3;
                sumR += p[0];
                sumG += p[1];
                sumB += p[2];
                ++samples;
            }
        }
    }
    float mr = 0.0f, mg = 0.0f, mb = 0.0f;
    if (samples) {
        mr = float(sumR) * kImageStatisticsInv65535 / float(samples);
        mg = float(sumG) * kImageStatisticsInv65535 / float(samples);
        mb = float(sumB) * kImageStatisticsInv65535 / float(samples);
    }
    if (MP_UI_GetLogOutput())
        std::printf("MP_GetWhiteValueFromPicture: %f - %f - %f \r\n", mr, mg, mb);
    if (r)
        *r = mr;
    if (g)
        *g = mg;
    if (b)
        *b = mb;
}

void MP_GetWhiteValue(float kelvin, int w, int h, const uint16_t *rgb, float *r, float *g, float *b)
{
    // A negative temperature selects the measurement from the picture; 0 and above use the curves.
    if (kelvin >= 0.0f) {
        MP_KelvinToRGB(kelvin, r, g, b);
        return;
    }
    // Measured into locals first, because each of the output pointers may be null. The squares
    // below match the squared gains of MP_KelvinToRGB.
    float mr, mg, mb;
    MP_GetWhiteValueFromPicture(w, h, rgb, &mr, &mg, &mb);
    if (r)
        *r = std::pow(mr, 2.0f);
    if (g)
        *g = std::pow(mg, 2.0f);
    if (b)
        *b = std::pow(mb, 2.0f);
}

void MP_FitToMegapixels(int w, int h, float megapixels, float *outW, float *outH, float *scale)
{
    const float limit = megapixels * 1000000.0f;
    const float fw = float(w), fh = float(h);
    float f = 1.0f;
    if (!(fw * fh <= limit)) {
        // Lowers the factor in steps of 0.0001 until the area fits, so 4000 x 3000 with 3
        // megapixels ends near 0.5, about 2000 x 1500. The floor of 0.0002 ends the search when
        // the limit is 0 or negative.
        while (f > 0.0002f && (f * fw) * (f * fh) > limit)
            f -= 0.0001f;
        f = std::max(f, 0.0002f);
    }
    const float s = w != 0 ? (f * fw) / fw : 1.0f;
    // Sizes are cut to whole pixels, not rounded, so they cannot grow past the fitted area.
    if (outW)
        *outW = std::trunc(f * fw);
    if (outH)
        *outH = std::trunc(f * fh);
    if (scale)
        *scale = s;
    // This happens on every call, even when all the output pointers are null.
    MP_UI_SetPreviewScalingFactor(clampOrLow(s, 0.0f, 1.0f));
}

// Fits a natural cubic spline through n knots and samples it at steps + 1 even positions from x0
// to x1, so out must hold steps + 1 floats. The knots must be in ascending order and x1 not below
// x0, because the segment search only moves forward. A single knot gives a constant table and two
// give a straight line between them.
void MP_CalcSplineTable(float x0, float x1, int steps, float *out, int n, const float *xs, const float *ys)
{
    if (!out || steps < 0)
        return;
    if (n <= 0 || !xs || !ys) {
        std::fill(out, out + size_t(steps) + 1, 0.0f);
        return;
    }
    // Knots are numbered 1..n as in the textbook recurrence; index 0 is unused.
    std::vector<float> x(size_t(n) + 1), y(size_t(n) + 1), hh(size_t(n) + 1, 0.0f), alpha(size_t(n) + 1, 0.0f);
    std::vector<float> l(size_t(n) + 1, 0.0f), mu(size_t(n) + 1, 0.0f), z(size_t(n) + 1, 0.0f);
    std::vector<float> b(size_t(n) + 1, 0.0f), c(size_t(n) + 1, 0.0f), d(size_t(n) + 1, 0.0f);
    for (int i = 1; i <= n; ++i) {
        x[i] = xs[i - 1];
        y[i] = ys[i - 1];
    }
    // Two knots at the same position would divide by zero in every step; the step is
    // taken as 0.001 throughout, which keeps the table finite.
    for (int i = 1; i < n; ++i) {
        hh[i] = x[i + 1] - x[i];
        if (hh[i] == 0.0f)
            hh[i] = 0.001f;
    }
    for (int i = 2; i < n; ++i)
        alpha[i] =
            3.0f * (y[i + 1] * hh[i - 1] - y[i] * (x[i + 1] - x[i - 1]) + y[i - 1] * hh[i]) / (hh[i - 1] * hh[i]);
    // Forward sweep of the tridiagonal system for the curvature terms. mu[1] and z[1] stay 0,
    // which makes the curvature vanish at the first knot.
    l[1] = 1.0f;
    for (int i = 2; i < n; ++i) {
        l[i] = 2.0f * (x[i + 1] - x[i - 1]) - hh[i - 1] * mu[i - 1];
        if (l[i] == 0.0f)
            l[i] = 0.001f;
        mu[i] = hh[i] / l[i];
        z[i] = (alpha[i] - hh[i - 1] * z[i - 1]) / l[i];
    }
    // Back substitution runs downwards because c[j] needs c[j + 1]. It starts from c[n] = 0, the
    // zero curvature at the last knot.
    for (int j = n - 1; j >= 1; --j) {
        c[j] = z[j] - mu[j] * c[j + 1];
        b[j] = (y[j + 1] - y[j]) / hh[j] - hh[j] * (2.0f * c[j] + c[j + 1]) * 0.333333f;
        d[j] = (c[j + 1] - c[j]) / hh[j] * 0.333333f;
    }

    // With steps = 0 this is not finite, but only out[0] is then computed, and it uses x0 alone.
    const float dx = (x1 - x0) * (1.0f / float(steps));
    float pos = x0;
    int i = 1;
    for (int k = 0; k <= steps; ++k) {
        // From the last knot on, i is n, whose b, c and d are 0, so the table holds the last y.
        // Knots (0, 0) and (1, 1) with 4 steps give 0, 0.25, 0.5, 0.75 and 1. Positions before the
        // first knot continue the first segment's curve.
        while (i < n && pos >= x[i + 1])
            ++i;
        const float t = pos - x[i];
        const float v = ((d[i] * t + c[i]) * t + b[i]) * t + y[i];
        // Undershoot below 0 is cut off, and NaN also becomes 0. There is no upper limit.
        out[k] = v > 0.0f ? v : 0.0f;
        pos += dx;
    }
}
