/*
 * Repeats a pair of passes on a private work image and blends the outcome into the destination
 * once at the end. The first tone-mapping pass reads the source, and later passes work in place.
 * One copy of the record serves both passes of an iteration: it is refilled from the caller's
 * record, adjusted for the first pass, then partly overwritten for the second. The source stays
 * intact until the final blend, because the curve mix and the blend both need it.
 */
#include "operators/tonemapping/iterative_mappers.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/curve_tables.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/soft_contrast.h"
#include "operators/operator_frame.h"
#include "operators/tonemapping/iterative_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The array reference admits exactly twelve floats, six x, y pairs, at compile time.
void setCurveRow(MP_Params &record, int row, const float (&points)[12])
{
    std::copy(std::begin(points), std::end(points), record.p[row]);
}

void clearRow(MP_Params &record, int row)
{
    std::fill(std::begin(record.p[row]), std::end(record.p[row]), 0.0f);
}

// Restores the dispatcher's progress window when the run ends.
struct ProgressWindow {
    // The initialisers read the globals at construction, so the object must exist before the scale
    // is changed. The destructor also covers the return on abort.
    float offset = MP_ProgressOffset;
    float scale = MP_ProgressScale;
    ~ProgressWindow()
    {
        MP_ProgressOffset = offset;
        MP_ProgressScale = scale;
    }
};

} // namespace

void MP_TMIterCurveMix(int width, int height, const uint16_t *source, uint16_t *work, MP_Params *params)
{
    const float *row = params->p[5];
    // The odd entries are the y values of the six points.
    if (row[1] > 0.999f && row[3] > 0.999f && row[5] > 0.999f && row[7] > 0.999f && row[9] > 0.999f && row[11] > 0.999f)
        return;
    const int n = std::max(1, MP_UI_GetThreadCount());
    TaskFuncParams task{};
    task.params = params;
    for (int i = 1; i <= n; ++i) {
        // Each slice ends where the next begins, so together the tasks cover the table without
        // gaps.
        task.endRow = MP_TableSliceEnd(i, n);
        MP_MT_AddTask(MP_SplineRow5Task, &task);
        task.firstRow = task.endRow;
    }
    // The rows below read the finished curve table, so no slice may still be running.
    MP_MT_WaitForTasks();
    const int wr = int(params->lumr * 16383.0f), wg = int(params->lumg * 16383.0f), wb = int(params->lumb * 16383.0f);
    const size_t rowValues = size_t(width) * 3;
    const float *curve = MP_CalcCurveTables().curve;
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * rowValues; i < size_t(endRow) * rowValues; i += 3) {
            const uint16_t *s = source + i;
            // 16-bit channels times 14-bit weights, shifted by 14, give a 16-bit index; the cast
            // keeps it within 0..65535.
            const int index = uint16_t((int64_t(s[0]) * wr + int64_t(s[1]) * wg + int64_t(s[2]) * wb) >> 14);
            const int64_t f = int64_t(curve[index] * 16384.0f);
            for (int c = 0; c < 3; ++c) {
                // A curve value of 0.5 gives f = 8192, so work 40000 and source 20000 mix to
                // 30000. A curve outside 0..1 extrapolates, hence the clamp before narrowing.
                const int64_t v = (f * work[i + c] + (16384 - f) * s[c]) >> 14;
                work[i + c] = uint16_t(std::clamp<int64_t>(v, 0, 65535));
            }
        }
    });
}

// Returns early for an empty image, before anything is allocated. The byte counts per pixel are
// only passed on to the chained passes; the code here addresses packed RGB16 with width x 3 values
// per row.
int32_t MP_TMIterate(MP_TMIterVariant variant, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float s = 0.99f * params->p[1][0] + 0.01f;
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, 6, &mode, &opacity);
    int iterations = 0;
    // These shape row 0 of the second operator as K ((i + 1) / N)^E. With N = 4 and E = 2 the
    // iterations use 1/16, 1/4, 9/16 and finally all of K.
    float rampStrength = 0.0f, rampExponent = 0.0f;
    MP_GetTMIterSettings(&iterations, &rampStrength, &rampExponent, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr);
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer workBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_WorkBuffer scratchA = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_WorkBuffer scratchB = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    auto copy = std::make_unique<MP_Params>();
    // Checked before the progress window is touched, so a failure leaves the globals as they were.
    if (!workBuffer || !scratchA || !scratchB || !plane)
        return MP_OUTOFMEMORY;
    uint16_t *work = workBuffer.as<uint16_t>();
    uint16_t *a = scratchA.as<uint16_t>(), *b = scratchB.as<uint16_t>(), *m = plane.as<uint16_t>();

    const ProgressWindow window;
    // At least 1, so that the slice stays finite when no iteration is requested.
    const int n = std::max(1, iterations);
    // Two passes per iteration: a window scale of 1 with N = 4 gives slices of 0.125.
    const float slice = window.scale / float(2 * n);
    MP_ProgressScale = slice;
    const bool contrast = variant == MP_TMIterVariant::Contrast;
    for (int i = 0; i < iterations; ++i) {
        // The destination is written only after the last pass.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        *copy = *params;
        // The flat curve c is the share each pass may contribute, and it shrinks as N grows. Four
        // iterations give 0.4 for contrast and 0.25 for brilliance, eight give half of that; the
        // cap matters for contrast with N = 1, where 1.6 becomes 1.
        const float c = MP_MinF(1.0f, (contrast ? 0.4f : 0.25f) / (0.25f * float(iterations)));
        setCurveRow(*copy, 5, {0.0f, c, 0.2f, c, 0.4f, c, 0.6f, c, 0.8f, c, 1.0f, c});
        // Method 0 at 100 percent, with row 7 cleared, because the caller's layer settings and
        // geometry apply once, in the final blend. Left in place, they would act in every
        // iteration.
        copy->p[6][0] = 0.0f;
        copy->p[6][1] = 100.0f;
        clearRow(*copy, 7);
        MP_ChainedStep(MP_TMcalcIterPass(width, height, i == 0 ? source : work, work, sourceBytesPerPixel,
                                         destinationBytesPerPixel, copy.get(), m, b));
        MP_ProgressOffset += slice;

        // The tone-mapping pass's rows 0..4 are replaced only now.
        copy->p[0][0] = rampStrength * MP_Pow(float(i + 1) / float(iterations), rampExponent);
        copy->p[3][0] = 0.0f;
        copy->p[3][1] = 100.0f;
        clearRow(*copy, 4);
        if (contrast) {
            // The distance from 0.5 falls with N: s = 1 gives 1.0 for N = 4 and 0.75 for N = 8.
            // The minimum keeps the value at or below 1.
            copy->p[1][0] = 0.5f + MP_MinF(0.5f, 0.5f * s / (0.25f * float(iterations)));
            setCurveRow(*copy, 2, {0.0f, 1.0f, 0.2f, 0.9f, 0.4f, 0.65f, 0.6f, 0.35f, 0.8f, 0.1f, 1.0f, 0.0f});
            MP_ChainedStep(MP_calcPixelSoftDetailTmp(width, height, work, work, sourceBytesPerPixel,
                                                     destinationBytesPerPixel, copy.get(), m, b, a));
        } else {
            // Moves below 0.5 instead: s = 1 gives 0.4 for N = 4 and 0.1 for N = 1.
            copy->p[1][0] = 0.5f - MP_MinF(0.5f, 0.1f * s / (0.25f * float(iterations)));
            setCurveRow(*copy, 2, {0.0f, 0.0f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.0f});
            MP_ChainedStep(MP_calcPixelSoftContrastTmp(width, height, work, work, sourceBytesPerPixel,
                                                       destinationBytesPerPixel, copy.get(), m, b, a));
        }
        MP_ProgressOffset += slice;
    }
    // Without a pass nothing has filled the work image, yet the steps below read it.
    if (iterations < 1)
        std::memcpy(work, source, pixels * 3 * sizeof(uint16_t));

    MP_TMIterCurveMix(width, height, source, work, params);
    // Must come before geometry_needed is read.
    MP_PrepareGeometrySets(width, height, 7, params);
    const bool geometry = params->geometry_needed != 0;
    if (mode > 0 || opacity < 1.0f || geometry) {
        const size_t rowValues = size_t(width) * 3;
        MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
            // Local to each call, so row ranges do not share the buffer; it stays empty when no
            // geometry is needed.
            std::vector<float> opacityRow(geometry ? size_t(width) : 0);
            for (int y = firstRow; y < endRow; ++y) {
                if (geometry)
                    MP_calcGeometryRowOpacity(y, 0, width, params, opacityRow.data());
                for (int x = 0; x < width; ++x) {
                    const size_t at = size_t(y) * rowValues + size_t(x) * 3;
                    const float o = geometry ? opacityRow[size_t(x)] : 1.0f;
                    // Both pixels are read before the store at the same position, which lets
                    // source and destination be one image.
                    const MP_Color mixed = MP_FinalMixColor(MP_ColorFromRGB16(source + at),
                                                            MP_ColorFromRGB16(work + at), o, mode, opacity);
                    MP_StoreRGB16(mixed, destination + at);
                }
            }
        });
    } else {
        std::memcpy(destination, work, pixels * 3 * sizeof(uint16_t));
    }
    return MP_SUCCESS;
}

int32_t MP_calcPixelTMitercontrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return MP_TMIterate(MP_TMIterVariant::Contrast, width, height, source, destination, sourceBytesPerPixel,
                        destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMiterbrillance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return MP_TMIterate(MP_TMIterVariant::Brilliance, width, height, source, destination, sourceBytesPerPixel,
                        destinationBytesPerPixel, params);
}
