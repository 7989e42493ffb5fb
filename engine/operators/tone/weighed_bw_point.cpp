#include "operators/tone/weighed_bw_point.h"

#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/composite_passes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kWeighedBwPointSpreadRow = 0;
constexpr int kWeighedBwPointLayerRow = 1;
constexpr int kWeighedBwPointGeometryRow = 2;
// One histogram per band, so that the bands count without locks.
constexpr int kWeighedBwPointHistogramBands = 8;

using Stretch = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// The stretch of the black and white points per level, and the stretch blended with the
// source by the opacity per level.
struct WeighedLevels {
    uint16_t stretch[MP_HISTOGRAM_BINS];
    uint16_t blend[MP_HISTOGRAM_BINS];
};
MP_CalcLocal<WeighedLevels> g_weighedLevels;

// The merged histogram of all samples of the source, from eight bands of rows.
void countSamples(uint32_t *histograms, const uint16_t *source, int width, int height)
{
    MP_CompositeJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.histogram = histograms;
    TaskFuncParams task{};
    task.job = &job;
    // Every band is queued, an empty one too: it clears its histogram and counts nothing.
    MP_MT_RunRowBands(MP_CalcRGBHistogramRows, &task, height, kWeighedBwPointHistogramBands, true);
    // The bands' counts added in slices of the levels, concurrently.
    MP_RunTableSlices(MP_ToneTableSlices(), [histograms](int first, int end) {
        for (int band = 1; band < kWeighedBwPointHistogramBands; ++band) {
            const uint32_t *counts = histograms + size_t(band) * MP_HISTOGRAM_BINS;
            for (int b = first; b < end; ++b)
                histograms[b] += counts[b];
        }
    });
}

int32_t weighedBwPointRun(Stretch stretch, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Zeroed, so that a cancelled weighedBwPointRun, whose bands count nothing, finds no stray counts.
    std::unique_ptr<uint32_t, MP_FreeDeleter> histograms(static_cast<uint32_t *>(
        std::calloc(size_t(MP_HISTOGRAM_BINS) * kWeighedBwPointHistogramBands, sizeof(uint32_t))));
    if (!histograms)
        return MP_OUTOFMEMORY;
    countSamples(histograms.get(), source, width, height);
    float black = 0.0f, white = 1.0f;
    MP_WeighedBWPoints(histograms.get(), int64_t(std::max(width, 0)) * int64_t(std::max(height, 0)) * 3,
                       params->p[kWeighedBwPointSpreadRow][0], black, white);
    MP_ReportOperatorProgress(0.5f);

    MP_OperatorFrame frame(width, height, source, destination, params, kWeighedBwPointLayerRow,
                           kWeighedBwPointGeometryRow);
    params->lummin = black;
    params->lummax = white;
    if (!frame.mixNeeded()) {
        MP_ChainedStep(
            stretch(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params));
        MP_ReportOperatorDone();
        return MP_SUCCESS;
    }

    if (params->geometry_needed == 0 && frame.layerMode() == 0) {
        // Only the opacity asks for a mix: the integer blend of the stretched value with
        // the source value (MP_CalcOpacityBlendRows). Both depend on the source value
        // alone, so stretch and blend are one table and the pixels one look-up each.
        WeighedLevels &levels = g_weighedLevels.ref();
        uint16_t *const blendLevels = levels.blend;
        uint16_t *const stretchTable = levels.stretch;
        const float black = params->lummin, white = params->lummax;
        const bool half = stretch == MP_CalcHalfBWPoint;
        const int32_t w14 = MP_OpacityWeight14(frame.opacity());
        const int32_t keep = 16384 - w14;
        // A slice blends only the levels it stretched itself: one pass for both tables.
        MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
            MP_CalcBWPointTable(first, end, black, white, stretchTable);
            for (int x = first; x < end; ++x) {
                const int32_t stretched = half ? (stretchTable[x] + x) >> 1 : stretchTable[x];
                blendLevels[x] = uint16_t((w14 * stretched + keep * x) >> 14);
            }
        });
        // One queued pass: the rows do not wait for one another every few dozen rows.
        const size_t values = size_t(width) * size_t(height) * 3;
        MP_RunQueuedPass(height, [&](int firstRow, int endRow) {
            const size_t first = size_t(firstRow) * size_t(width) * 3;
            const size_t end = std::min(values, size_t(endRow) * size_t(width) * 3);
            for (size_t i = first; i < end; ++i)
                destination[i] = blendLevels[source[i]];
        });
        MP_ReportOperatorDone();
        return MP_SUCCESS;
    }
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    if (!work) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    MP_ChainedStep(stretch(width, height, source, work.get(), sourceBytesPerPixel, destinationBytesPerPixel, params));
    frame.finish(work.get());
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

} // namespace

void MP_WeighedBWPoints(const uint32_t *counts, int64_t samples, float spread, float &black, float &white)
{
    // One walk over the cumulative counts. A level b becomes b x k, the conversion the
    // stretch applies to the samples, so that an image of one level v >= 1 (B = v - 1,
    // W = v) stretches v exactly to the top.
    const float t = std::clamp(spread * spread * 0.25f + 0.00005f, 0.0f, 1.0f);
    black = 0.0f;
    white = 1.0f;
    const float perSample = 1.0f / float(samples);
    const float whiteShare = 1.0f - 0.25f * t;
    uint64_t cumulative = 0;
    for (int b = 0; b < MP_HISTOGRAM_BINS; ++b) {
        cumulative += counts[b];
        const float f = float(cumulative) * perSample;
        if (t >= f)
            black = float(b) * MP_INV_65535;
        if (white == 1.0f && f > whiteShare)
            white = float(b) * MP_INV_65535;
    }
}

int32_t MP_calcPixelWeighedBW(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return weighedBwPointRun(MP_calcPixelbwpoint, width, height, source, destination, sourceBytesPerPixel,
                             destinationBytesPerPixel, params);
}

int32_t MP_calcPixelHalfWeighedBW(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return weighedBwPointRun(MP_CalcHalfBWPoint, width, height, source, destination, sourceBytesPerPixel,
                             destinationBytesPerPixel, params);
}
