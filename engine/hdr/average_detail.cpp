/*
 * Rates an exposure's local detail by comparing sums of three neighbouring samples on a sparse
 * pixel grid. MP_UI_CalcAverageDetail keeps the job and its result slots on its own stack, hands
 * bands of rows to MP_CalcAverageDetailBand and then adds up the slots. A band writes only the two
 * slots of its sliceIndex, so the bands need no lock between them.
 */
#include "hdr/average_detail.h"

#include "core/engine_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr int kAverageDetailMaxBands = 64;

// Three square roots give v^(1/8), which flattens large differences: 256 gives 2, 65536 gives 4.
inline float eighthRoot(float v)
{
    return std::sqrt(std::sqrt(std::sqrt(v)));
}

// Sample step of an image of `pixels` pixels: larger images are sampled more sparsely.
int averageDetailSampleStep(int64_t pixels)
{
    if (pixels < 1000000)
        return 1;
    if (pixels < 4000000)
        return 2;
    if (pixels < 9000000)
        return 3;
    if (pixels < 16000000)
        return 4;
    return 5;
}

// Sum of the three samples at positions k .. k + 2 of a row.
inline int triple(const uint16_t *row, int k)
{
    return int(row[k]) + int(row[k + 1]) + int(row[k + 2]);
}

} // namespace

void MP_CalcAverageDetailBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_AverageDetailJob *>(task.job);
    const int w = job.width, h = job.height;
    // The step follows from the whole image, not the band, so all bands sample equally densely:
    // 2000 x 1500 pixels give 2.
    const int step = averageDetailSampleStep(int64_t(w) * int64_t(h));
    const size_t rowValues = size_t(w) * 3;
    float sum = 0.0f;
    int largest = 0;
    int32_t count = 0;
    for (int y = task.firstRow; y < task.endRow; y += step) {
        const uint16_t *previous = job.image + size_t(std::max(y - 1, 0)) * rowValues;
        const uint16_t *current = job.image + size_t(y) * rowValues;
        const uint16_t *next = job.image + size_t(std::min(y + 1, h - 1)) * rowValues;
        const uint16_t *weightRow = job.weights + size_t(y) * size_t(w);
        // The windows straddle channel boundaries (3x - 1, 3x + 1): a shifted sum of three
        // samples, which is what the measure has always compared.
        for (int x = 1; x < w - 1; x += step) {
            // With x from 1 to w - 2 the windows read values 3x - 1 to 3x + 3, at most 3w - 3, so
            // no read leaves the row.
            const int k = 3 * x;
            const int centre = triple(previous, k);
            const int detail = std::abs(triple(current, k - 1) - centre) + std::abs(triple(current, k + 1) - centre) +
                               std::abs(triple(next, k - 1) - centre) + std::abs(triple(next, k) - centre) +
                               std::abs(triple(next, k + 1) - centre) + std::abs(triple(previous, k - 1) - centre) +
                               std::abs(triple(previous, k + 1) - centre);
            sum += eighthRoot(float(detail)) * float(weightRow[x]);
            largest = std::max(largest, detail);
            ++count;
        }
    }
    // The band's largest detail is known only after the loop, hence the late division. The floor
    // of 0.001 keeps a flat band from dividing 0 by 0.
    job.bandValues[task.sliceIndex] = count ? double(sum / eighthRoot(std::max(float(largest), 0.001f))) : 0.0;
    job.bandCounts[task.sliceIndex] = count;
}

double MP_UI_CalcAverageDetail(const uint16_t *image, const uint16_t *weights, int w, int h)
{
    if (!image || !weights || w < 1 || h < 1)
        return 0.0;
    const int bands = std::clamp(MP_UI_GetThreadCount(), 1, kAverageDetailMaxBands);
    double values[kAverageDetailMaxBands] = {};
    int32_t counts[kAverageDetailMaxBands] = {};
    MP_AverageDetailJob job;
    job.width = w;
    job.height = h;
    job.image = image;
    job.weights = weights;
    job.bandValues = values;
    job.bandCounts = counts;
    TaskFuncParams task{};
    task.job = &job;
    // job, values and counts are locals, so the bands must have finished before the sums below.
    MP_MT_RunRowBands(MP_CalcAverageDetailBand, &task, h, bands);
    double sum = 0.0;
    int64_t samples = 0;
    for (int i = 0; i < bands; ++i) {
        sum += values[i];
        samples += counts[i];
    }
    return sum / double(float(std::max<int64_t>(1, samples)));
}
