/*
 * Merges the complete exposures into a float RGB bitmap in two threaded sweeps over the rows. The
 * first writes weighted mean colours straight into the scan lines, while every band slice keeps
 * the smallest and largest pixel mean it has met. The second rewrites the same scan lines,
 * stretched by the range over all slices and raised to the gamma exponent. The sweeps cannot be
 * joined, because the range is known only once the last row is merged. Both go through runRounds,
 * which waits for its tasks, so the job record and buffers held by the calling function outlive
 * the workers.
 */
#include "hdr/fusion_float.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "hdr/deghost_table.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr float kFusionFloatUnit = 1.5259022e-05f; // 1 / 65535
constexpr int kReportRows = 128;                   // progress is reported per this many rows

// Row buffers of one band: the weights of every exposure, their sum and largest value,
// and the colour accumulators (red, green, blue and, for the colour-weighted mean, the
// weight sum).
struct BandBuffers {
    float *weights; // n x width
    float *sum;
    float *largest;
    float *acc; // 4 x width
};

// Shared by the tasks of both sweeps. Workers take it as const yet write through its pointers,
// each to its own scan lines and its own slice's buffers and bounds. The stretch values are set
// between the sweeps, when no task is running.
struct FusionJob : MP_JobBlock {
    std::vector<const HDRFusionExposure *> entries;
    FIBITMAP *bitmap = nullptr;
    bool colourWeighted = false;
    float gamma = 1.0f;
    bool stretch = false;
    float smallest = 0.0f;
    float inverseRange = 0.0f;
    float *storage = nullptr; // bands x (n + 6) x width floats
    float *bandSmallest = nullptr;
    float *bandLargest = nullptr;

    // Cuts one band's share out of storage. With 3 exposures and width 100 a band owns 900 floats:
    // weights from 0, sum from 300, largest from 400, acc from 500. The factor n + 6 must match
    // the allocation in MP_CalcHDRFusionFloat.
    BandBuffers buffers(int band) const
    {
        const size_t w = size_t(width);
        float *base = storage + size_t(band) * (entries.size() + 6) * w;
        return BandBuffers{base, base + entries.size() * w, base + (entries.size() + 1) * w,
                           base + (entries.size() + 2) * w};
    }
    float *scanLine(int row) const
    {
        return reinterpret_cast<float *>(FreeImage_GetScanLine(bitmap, height - 1 - row));
    }
};

void mergeRow(const FusionJob &job, const BandBuffers &b, int row, float *out, float *smallest, float *largest)
{
    const int w = job.width;
    const size_t n = job.entries.size();
    const size_t offset = size_t(row) * size_t(w);
    std::fill(b.sum, b.sum + w, 0.0f);
    std::fill(b.largest, b.largest + w, 0.0f);
    for (size_t k = 0; k < n; ++k) {
        const uint16_t *plane = job.entries[k]->weightPlane + offset;
        const int16_t *correction = job.entries[k]->deGhostPlane + offset;
        float *weight = b.weights + k * size_t(w);
        for (int x = 0; x < w; ++x) {
            // The signed correction needs the 32768 offset to become a table index, and int
            // arithmetic lets the result go negative: plane 30000 with table entry -20000 gives
            // -10000, which the next line lifts to one unit.
            const int raw = int(plane[x]) + 2 * int(MP_DeGhostTable[int(correction[x]) + 32768]);
            const float v = std::max(float(raw) * kFusionFloatUnit, kFusionFloatUnit);
            weight[x] = v;
            b.sum[x] += v;
            b.largest[x] = std::max(b.largest[x], v);
        }
    }
    // From here sum holds the reciprocal, so weight times sum is an exposure's share. Weights 0.6
    // and 0.2 give 1.25 and the shares 0.75 and 0.25.
    for (int x = 0; x < w; ++x)
        b.sum[x] = 1.0f / b.sum[x]; // at least n / 65535, never 0

    float *accR = b.acc, *accG = b.acc + w, *accB = b.acc + 2 * size_t(w), *accF = b.acc + 3 * size_t(w);
    std::fill(b.acc, b.acc + 4 * size_t(w), 0.0f);
    // Recomputes a single pixel from the weights and reciprocal sums alone, because the
    // accumulators hold colour-weighted values in the branch that calls it.
    auto plainMean = [&](int x, float *rgb) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *px = job.entries[k]->image + (offset + size_t(x)) * 3;
            const float share = b.weights[k * size_t(w) + size_t(x)] * b.sum[x];
            rgb[0] += float(px[0]) * kFusionFloatUnit * share;
            rgb[1] += float(px[1]) * kFusionFloatUnit * share;
            rgb[2] += float(px[2]) * kFusionFloatUnit * share;
        }
    };
    if (job.colourWeighted) {
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *px = job.entries[k]->image + offset * 3;
            const float *weight = b.weights + k * size_t(w);
            for (int x = 0; x < w; ++x, px += 3) {
                const float r = float(px[0]) * kFusionFloatUnit, g = float(px[1]) * kFusionFloatUnit,
                            bl = float(px[2]) * kFusionFloatUnit;
                // Dividing by the pixel's largest weight gives the strongest exposure a factor of
                // 1 before its colour counts, unless the 0.001 floor applies. The divisor is the
                // same for every exposure at a pixel, so it cancels when the accumulators are
                // divided by accF.
                const float f = MP_CalcFusionColorWeight(r, g, bl) * (weight[x] / std::max(b.largest[x], 0.001f));
                accR[x] += f * r;
                accG[x] += f * g;
                accB[x] += f * bl;
                accF[x] += f;
            }
        }
        for (int x = 0; x < w; ++x) {
            float *o = out + size_t(x) * 3;
            if (accF[x] > 0.0f) {
                o[0] = accR[x] / accF[x];
                o[1] = accG[x] / accF[x];
                o[2] = accB[x] / accF[x];
            } else {
                plainMean(x, o); // every exposure white there: no colour weight is left
            }
        }
    } else {
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *px = job.entries[k]->image + offset * 3;
            const float *weight = b.weights + k * size_t(w);
            for (int x = 0; x < w; ++x, px += 3) {
                const float share = weight[x] * b.sum[x];
                accR[x] += float(px[0]) * kFusionFloatUnit * share;
                accG[x] += float(px[1]) * kFusionFloatUnit * share;
                accB[x] += float(px[2]) * kFusionFloatUnit * share;
            }
        }
        for (int x = 0; x < w; ++x) {
            out[size_t(x) * 3] = accR[x];
            out[size_t(x) * 3 + 1] = accG[x];
            out[size_t(x) * 3 + 2] = accB[x];
        }
    }
    for (int x = 0; x < w; ++x) {
        // The bounds follow the mean of the three channels, so a single channel can lie outside
        // them; stretchBand has to cope with that.
        const float mean = (out[size_t(x) * 3] + out[size_t(x) * 3 + 1] + out[size_t(x) * 3 + 2]) / 3.0f;
        *smallest = std::min(*smallest, mean);
        *largest = std::max(*largest, mean);
    }
}

void mergeBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const FusionJob *>(task.job);
    const BandBuffers buffers = job.buffers(task.sliceIndex);
    // Continues from the stored bounds, since a slice index comes back in later rounds and must
    // keep the extremes it found before.
    float smallest = job.bandSmallest[task.sliceIndex];
    float largest = job.bandLargest[task.sliceIndex];
    for (int row = task.firstRow; row < task.endRow; ++row)
        mergeRow(job, buffers, row, job.scanLine(row), &smallest, &largest);
    job.bandSmallest[task.sliceIndex] = smallest;
    job.bandLargest[task.sliceIndex] = largest;
}

void stretchBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const FusionJob *>(task.job);
    const size_t values = size_t(job.width) * 3;
    for (int row = task.firstRow; row < task.endRow; ++row) {
        float *line = job.scanLine(row);
        for (size_t i = 0; i < values; ++i) {
            float t = job.stretch ? (line[i] - job.smallest) * job.inverseRange : line[i];
            // A channel below the darkest pixel mean turns negative, and powf of a negative base
            // with a fractional exponent is NaN, so this must precede the gamma step. Values above
            // 1 are kept: with bounds 0.2 and 0.7, a channel of 0.1 becomes 0 and one of 0.8
            // becomes 1.2.
            if (t < 0.0f)
                t = 0.0f;
            line[i] = job.gamma == 1.0f ? t : powf(t, job.gamma);
        }
    }
}

// Runs worker over rows first .. end - 1 in rounds of one 128-row band per engine thread,
// reporting offset + (last 128-row mark of the round) / height x 0.4 after each round.
void runRounds(MP_TaskFunc worker, FusionJob &job, int first, int end, int bands, int progressStep, float offset)
{
    TaskFuncParams task{};
    task.job = &job;
    task.sliceCount = bands;
    for (int roundStart = first; roundStart < end;) {
        const int roundEnd = std::min(end, roundStart + bands * kReportRows);
        int band = 0;
        for (int start = roundStart; start < roundEnd; start += kReportRows, ++band) {
            task.firstRow = start;
            task.endRow = std::min(roundEnd, start + kReportRows);
            // Restarts at 0 in each round and stays below the band count, so tasks of one round
            // never share row buffers. The wait below must finish before an index is used again.
            task.sliceIndex = band;
            MP_MT_AddTask(worker, &task);
        }
        MP_MT_WaitForTasks();
        // With height 1000, 4 bands and first row 0, the first round ends at row 512, its mark is
        // 384 and the report is 0.1536 plus the offset. A call starting at row 10 and ending at 50
        // has mark 0, before its start, and reports nothing here.
        const int mark = ((roundEnd - 1) / kReportRows) * kReportRows;
        if (mark >= roundStart)
            MP_ReportEngineProgress(progressStep, float(mark) / float(job.height) * 0.4f + offset);
        roundStart = roundEnd;
    }
}

} // namespace

int MP_CalcHDRFusionFloat(const HDRFusionParams *params, int firstRow, int endRow, int progressStep)
{
    if (!params || !params->outputBitmap)
        return 0;
    FIBITMAP *bitmap = params->outputBitmap;
    const int w = params->width, h = params->height;
    // The workers cast scan lines to float and write three values per pixel, so another pixel type
    // or size would make them write outside the bitmap.
    if (w < 1 || h < 1 || FreeImage_GetImageType(bitmap) != FIT_RGBF || int(FreeImage_GetWidth(bitmap)) != w ||
        int(FreeImage_GetHeight(bitmap)) != h)
        return 0;

    FusionJob job;
    job.width = w;
    job.height = h;
    job.bitmap = bitmap;
    for (const HDRFusionExposure &entry : params->exposures) {
        if (entry.complete())
            job.entries.push_back(&entry);
    }
    job.gamma = MP_UI_GetGamma();
    // With one exposure both kinds of mean would give that exposure's colour, so the colour
    // weighting needs at least two.
    job.colourWeighted = job.entries.size() >= 2 && MP_UI_GetPrepareIndex() == 1.0f;

    const int bands = std::max(1, MP_UI_GetThreadCount());
    const size_t floatsPerBand = (job.entries.size() + 6) * size_t(w);
    // Allocated before any row is written, so a failure here leaves the bitmap as it was.
    std::unique_ptr<float[]> storage(new (std::nothrow) float[size_t(bands) * floatsPerBand]);
    std::unique_ptr<float[]> bounds(new (std::nothrow) float[size_t(bands) * 2]);
    if (!storage || !bounds)
        return 0;
    job.storage = storage.get();
    job.bandSmallest = bounds.get();
    job.bandLargest = bounds.get() + bands;
    // Slices that get no rows keep these start values, which cannot win the minimum or maximum
    // below. If the call covers no rows at all, largest stays under smallest and the stretch is
    // off.
    std::fill(job.bandSmallest, job.bandSmallest + bands, 100000.0f);
    std::fill(job.bandLargest, job.bandLargest + bands, 0.0f);

    const int first = std::max(0, firstRow);
    const int end = std::min(h, endRow);
    runRounds(mergeBand, job, first, end, bands, progressStep, 0.0f);
    MP_ReportEngineProgress(progressStep, 0.25f);

    const float smallest = *std::min_element(job.bandSmallest, job.bandSmallest + bands);
    const float largest = *std::max_element(job.bandLargest, job.bandLargest + bands);
    // A picture whose pixel means are all equal has no stretch: its colours stay as merged.
    job.stretch = largest > smallest;
    job.smallest = smallest;
    job.inverseRange = job.stretch ? 1.0f / (largest - smallest) : 0.0f;
    runRounds(stretchBand, job, first, end, bands, progressStep, 0.4f);
    MP_ReportEngineProgress(progressStep, 0.8f);
    return 1;
}
