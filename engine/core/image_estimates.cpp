/*
 * Measures noise, brightness, sharpness and contrast of an RGB16 image by summing pixel
 * intensities or their local differences. Most entries check their input, fill an EstimateJob on
 * their own stack and split the rows into bands; each band stores a partial result in the slot of
 * its index, and the calling thread adds the slots once all bands are done. The contrast estimate
 * instead shrinks the image into the engine's scratch buffer and sums it on the calling thread.
 * The raw totals are finally scaled to channel means of 0..1 and divided by a grid size.
 */
#include "core/image_estimates.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/resample.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Sizes the slot array of EstimateJob. The band count is clamped to it, so a slice index always
// fits.
constexpr int kImageEstimatesMaxBands = 64;
// sqrt(pi / 2): turns a mean absolute deviation of a normal distribution into its sigma.
constexpr float kSqrtHalfPi = 1.2533141f;

// Both masks add up to 0, so flat areas and even gradients give no response. SecondDifference also
// cancels straight horizontal and vertical edges, which leaves mostly noise, while Laplacian
// responds to them.
enum class Mask { SecondDifference, Laplacian };

struct EstimateJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    int step = 1;
    Mask mask = Mask::SecondDifference;
    int half = 0;      // window reach of the neighbourhood comparison
    float samples = 1; // its sample count K
    // One slot per band, written only by that band, so the tasks need no lock.
    float bandSums[kImageEstimatesMaxBands] = {};
};

// At most 3 x 65535 = 196605, so even eight times the value fits an int, and a float holds it
// exactly.
inline int intensity(const uint16_t *p)
{
    return int(p[0]) + int(p[1]) + int(p[2]);
}

// Timing lines are printed only with logging on and while the realtime preview setting is not 1.
bool timingWanted()
{
    return MP_UI_GetLogOutput() != 0 && MP_UI_GetRealtimePreview() != 1;
}

int imageEstimatesBandCount()
{
    return std::clamp(MP_UI_GetThreadCount(), 1, kImageEstimatesMaxBands);
}

// Sums the band slots of the caller's own record in band order; skipped (empty) bands
// hold 0.
float runEstimateBands(MP_TaskFunc worker, EstimateJob &job, int height)
{
    const int bands = imageEstimatesBandCount();
    std::fill(std::begin(job.bandSums), std::end(job.bandSums), 0.0f);
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, bands);
    // Float addition depends on its order, so adding the slots by index and not by finishing time
    // keeps the result repeatable for a given thread count.
    float total = 0.0f;
    for (int i = 0; i < bands; ++i)
        total += job.bandSums[i];
    return total;
}

// First row of the sample grid origin, origin + step, ... at or after `first`. Bands take
// their samples from the one grid of the whole image, so the sample count matches the
// divisors and the result does not depend on where the thread count puts band borders.
int gridStart(int first, int origin, int step)
{
    if (first <= origin)
        return origin;
    // Rounds up to the next grid row. With origin 1 and step 3, first = 10 stays 10, while first =
    // 11 gives 1 + 12 / 3 * 3 = 13.
    return origin + (first - origin + step - 1) / step * step;
}

// |mask response| summed over the band's part of the sample grid: rows and columns 1,
// 1 + step, ..., staying one pixel inside the image.
void maskResponseBand(TaskFuncParams task)
{
    auto *job = static_cast<EstimateJob *>(task.job);
    const int w = job->width;
    const size_t stride = size_t(w) * 3;
    // The bands cover every row of the image, but the last one has no row below it for the mask.
    // The first row is left out by the grid origin of 1.
    const int rowEnd = std::min(task.endRow, job->height - 1);
    // One response can reach 8 x 196605 = 1572840, so a 32-bit sum could overflow after some 1365
    // samples.
    int64_t sum = 0;
    for (int y = gridStart(task.firstRow, 1, job->step); y < rowEnd; y += job->step) {
        const uint16_t *mid = job->image + size_t(y) * stride;
        const uint16_t *up = mid - stride;
        const uint16_t *down = mid + stride;
        for (int x = 1; x < w - 1; x += job->step) {
            const size_t l = size_t(x - 1) * 3, c = size_t(x) * 3, r = size_t(x + 1) * 3;
            const int cross = intensity(up + c) + intensity(down + c) + intensity(mid + l) + intensity(mid + r);
            const int diagonal = intensity(up + l) + intensity(up + r) + intensity(down + l) + intensity(down + r);
            const int centre = intensity(mid + c);
            // A lone pixel 100 above flat surroundings gives 400 with SecondDifference and 800
            // with Laplacian.
            const int t =
                job->mask == Mask::SecondDifference ? 4 * centre - 2 * cross + diagonal : 8 * centre - cross - diagonal;
            sum += t < 0 ? -t : t;
        }
    }
    job->bandSums[task.sliceIndex] = float(sum);
}

void brightnessBand(TaskFuncParams task)
{
    auto *job = static_cast<EstimateJob *>(task.job);
    const int w = job->width;
    int64_t sum = 0;
    // The grid starts at row 0 here, as no neighbours are read and the border pixels can count
    // too.
    for (int y = gridStart(task.firstRow, 0, 2); y < task.endRow; y += 2) {
        const uint16_t *row = job->image + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; x += 2)
            sum += intensity(row + size_t(x) * 3);
    }
    job->bandSums[task.sliceIndex] = float(sum);
}

// One band of the neighbourhood comparison. Intensities and their differences are exact
// in single precision; the squares are summed per row in eight lanes (so the compiler
// can keep them in vector registers) and per window offset in double precision.
void neighbourhoodBand(TaskFuncParams task)
{
    auto *job = static_cast<EstimateJob *>(task.job);
    const int w = job->width;
    const int h = job->half;
    const int n = 2 * h + 1;
    const int step = job->step;
    const size_t stride = size_t(w) * 3;
    // One sum per window offset, row by row from (-h, -h) to (h, h). The middle entry compares the
    // pixel with itself and stays 0.
    std::vector<double> squares(size_t(n) * size_t(n), 0.0);
    std::vector<float> centre(static_cast<size_t>(w)), other(static_cast<size_t>(w));
    // There is no clipping to the image here: the caller must hand out only rows from h to height
    // - h - 1, or y + dy below would leave the image.
    for (int y = gridStart(task.firstRow, h, step); y < task.endRow; y += step) {
        const uint16_t *row = job->image + size_t(y) * stride;
        for (int x = 0; x < w; ++x)
            centre[size_t(x)] = float(intensity(row + size_t(x) * 3));
        for (int dy = -h; dy <= h; ++dy) {
            const uint16_t *nrow = job->image + size_t(y + dy) * stride;
            for (int x = 0; x < w; ++x)
                other[size_t(x)] = float(intensity(nrow + size_t(x) * 3));
            for (int dx = -h; dx <= h; ++dx) {
                // x runs from h to w - h - 1, so x + dx stays between 0 and w - 1.
                const float *shifted = other.data() + dx;
                float lanes[8] = {};
                int x = h;
                // The lanes take adjacent pixels, so they fit step 1 only. The loop after them
                // handles the remainder, or every sample of a larger step. With w = 32 and h = 3
                // there are 26 positions: three blocks of 8 and 2 left over.
                if (step == 1)
                    for (; x + 8 <= w - h; x += 8)
                        for (int j = 0; j < 8; ++j) {
                            const float d = shifted[x + j] - centre[size_t(x + j)];
                            lanes[j] += d * d;
                        }
                for (; x < w - h; x += step) {
                    const float d = shifted[x] - centre[size_t(x)];
                    lanes[0] += d * d;
                }
                double rowSum = 0.0;
                for (float lane : lanes)
                    rowSum += lane;
                squares[size_t(dy + h) * size_t(n) + size_t(dx + h)] += rowSum;
            }
        }
    }
    // d = difference / 65535 x 0.333333 per sample.
    const double scale = 0.333333 / 65535.0;
    float slot = 0.0f;
    for (double sum : squares)
        slot += float(std::sqrt(sum) * scale) / job->samples;
    job->bandSums[task.sliceIndex] = slot;
}

// Sample count of positions first, first + step, ... below end.
int64_t gridCount(int first, int end, int step)
{
    // From 3 to below 20 in steps of 3 gives (17 + 2) / 3 = 6 positions, the last at 18. A window
    // that does not fit gives 0.
    return end > first ? (end - first + step - 1) / step : 0;
}

// sqrt(pi / 2) x S x 0.33333 / 65535 / (cells x 6), the noise-sigma scale shared by the
// mask estimates; 0 when the grid has no cells.
float sigmaFromSum(float sum, int64_t cellsX, int64_t cellsY)
{
    if (cellsX <= 0 || cellsY <= 0)
        return 0.0f;
    // The 6 is the root of the summed squared weights of the second-difference mask, 16 + 4 x 4 +
    // 4 x 1 = 36: independent noise of sigma s leaves the mask with sigma 6 s. The factor 0.33333
    // / 65535 turns a channel sum into a mean of 0..1.
    return kSqrtHalfPi * sum * 0.33333f / 65535.0f / float(cellsX * cellsY * 6);
}

// Returns the raw sum, because the callers divide by different grid sizes.
float maskEstimate(int width, int height, const uint16_t *image, int step, Mask mask)
{
    EstimateJob job;
    job.width = width;
    job.height = height;
    job.image = image;
    job.step = step;
    job.mask = mask;
    return runEstimateBands(maskResponseBand, job, height);
}

} // namespace

float MP_EstimateDeNoise(int width, int height, const uint16_t *image, int step)
{
    // The 3 x 3 mask needs at least one pixel with neighbours on all sides.
    if (image == nullptr || width < 3 || height < 3 || step < 1)
        return 0.0f;
    const double start = MP_GetTimeStamp();
    const float sum = maskEstimate(width, height, image, step, Mask::SecondDifference);
    const float sigma = sigmaFromSum(sum, (width - 2) / step - 2, (height - 2) / step - 2);
    if (timingWanted())
        std::printf("%11.4f ms Estimate DeNoise - %f\r\n", MP_GetElapsedMs(start), sigma);
    return 10.0f * sigma;
}

float MP_EstimateGamma(int width, int height, const uint16_t *image)
{
    // Widened to 64 bits before multiplying. The count is 0 for an image one pixel wide, which the
    // test below then refuses.
    const int64_t cells = (int64_t(width / 2) * height) / 2;
    if (image == nullptr || width < 1 || height < 1 || cells <= 0)
        return 0.0f;
    const double start = MP_GetTimeStamp();
    EstimateJob job;
    job.width = width;
    job.height = height;
    job.image = image;
    const float sum = runEstimateBands(brightnessBand, job, height);
    const float mean = sum * 0.33333f / 65535.0f / float(cells);
    if (timingWanted())
        std::printf("%11.4f ms Estimate Gamma - %f\r\n", MP_GetElapsedMs(start), mean);
    return mean;
}

float MP_EstimateSharpen(int width, int height, int step, const uint16_t *image)
{
    if (image == nullptr || width < 3 || height < 3 || step < 1)
        return 0.0f;
    const double start = MP_GetTimeStamp();
    const float sum = maskEstimate(width, height, image, step, Mask::Laplacian);
    const float result = sigmaFromSum(sum, (width - 2) / 3 - 2, (height - 2) / 3 - 2);
    if (timingWanted())
        std::printf("%11.4f ms Estimate Sharpen - %f\r\n", MP_GetElapsedMs(start), result);
    return result;
}

float MP_EstimateSharpenImageCompare(int width, int height, int step, const uint16_t *image, int N)
{
    // N = 7 reaches 3 pixels to each side. N = 1 compares each pixel only with itself and so gives
    // 0.
    const int h = N / 2;
    if (image == nullptr || N < 1 || step < 1)
        return 0.0f;
    // With width 100, N = 7 and step 1 there are 94 columns, 3 to 96, whose window lies inside the
    // image.
    const int64_t samples = gridCount(h, width - h, step) * gridCount(h, height - h, step);
    if (samples <= 0)
        return 0.0f;
    const double start = MP_GetTimeStamp();
    EstimateJob job;
    job.width = width;
    job.height = height;
    job.image = image;
    job.step = step;
    job.half = h;
    job.samples = float(samples);

    const int bands = imageEstimatesBandCount();
    std::fill(std::begin(job.bandSums), std::end(job.bandSums), 0.0f);
    TaskFuncParams task{};
    task.job = &job;
    task.sliceCount = bands;
    // Only rows with a complete window are shared out, so the split is made by hand starting at
    // row h. Height 106, h = 3 and 4 bands give the band ends 28, 53, 78 and 103.
    const int rows = height - 2 * h;
    int first = h;
    for (int i = 0; i < bands; ++i) {
        const int end = std::min(height - h, h + int(float(i + 1) * float(rows) / float(bands)));
        if (end > first) {
            task.firstRow = first;
            task.endRow = end;
            task.sliceIndex = i;
            MP_MT_AddTask(neighbourhoodBand, &task);
            first = end;
        }
    }
    // The slots are complete only after this wait, and the tasks use `job` from this stack frame.
    MP_MT_WaitForTasks();
    float total = 0.0f;
    for (int i = 0; i < bands; ++i)
        total += job.bandSums[i];
    const float result = 10000.0f * total / float(N * N);
    if (timingWanted())
        std::printf("%11.4f ms Estimate Sharpen ImageCompare (NxN:%d) - %f\r\n", MP_GetElapsedMs(start), N, result);
    return result;
}

float MP_EstimateContrast(int width, int height, const uint16_t *image, float megapixels)
{
    if (image == nullptr || width < 1 || height < 1)
        return 0.0f;
    const double start = MP_GetTimeStamp();
    const float budget = megapixels * 1.0e6f;
    float fw = float(width);
    float fh = float(height);
    // The size test alone would never end for a budget of 0 or less.
    while (fw * fh > budget && (fw >= 1.0f || fh >= 1.0f)) {
        // Both sides shrink by 5 % per pass, which keeps the aspect ratio. A 4000 x 3000 image
        // with a budget of 1 megapixel takes 25 passes and ends at 1109 x 832.
        fw *= 0.95f;
        fh *= 0.95f;
    }
    const int w = std::max(1, int(fw));
    const int h = std::max(1, int(fh));
    float result = 0.0f;
    // The divisor below counts w - 4 by h - 4 cells, so smaller copies keep the result 0.
    if (w > 4 && h > 4) {
        // Six bytes per pixel: three channels of 16 bits. The buffer is the engine's, so it is not
        // freed here.
        auto *reduced = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(w) * uint64_t(h) * 6));
        if (reduced == nullptr)
            return 0.01f;
        MP_MT_ResampleRGB16(float(w), float(h), float(w), float(width), float(height), 0.0f, 0.0f, float(width),
                            float(height), image, reduced);
        const size_t stride = size_t(w) * 3;
        int64_t sum = 0;
        for (int y = 1; y <= h - 2; ++y) {
            const uint16_t *mid = reduced + size_t(y) * stride;
            const uint16_t *up = mid - stride;
            const uint16_t *down = mid + stride;
            for (int x = 1; x <= w - 2; ++x) {
                const size_t l = size_t(x - 1) * 3, c = size_t(x) * 3, r = size_t(x + 1) * 3;
                // The second-difference mask again, here at every inner pixel of the reduced copy.
                const int t = 4 * intensity(mid + c) -
                              2 * (intensity(up + c) + intensity(down + c) + intensity(mid + l) + intensity(mid + r)) +
                              intensity(up + l) + intensity(up + r) + intensity(down + l) + intensity(down + r);
                sum += t < 0 ? -t : t;
            }
        }
        result = sigmaFromSum(float(sum), w - 4, h - 4);
    }
    if (timingWanted())
        std::printf("%11.4f ms Estimate Contrast (%f MP) - %f\r\n", MP_GetElapsedMs(start), megapixels, result);
    return result;
}
