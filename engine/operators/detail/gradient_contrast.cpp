/*
 * Blends a local-contrast version of the picture into the source through a mask built from
 * luminance gradients. One shared run fills a luminance plane, lets row workers turn it into the
 * mask, lends the parameter record to the local-contrast operator, restores it and then blends per
 * pixel. The order matters: the mask workers read the caller's kernel rows, which the
 * local-contrast setup replaces, and the blend frame needs the caller's record back. The two entry
 * points differ in the mask's direction, its exponent and the local-contrast strength.
 */
#include "operators/detail/gradient_contrast.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

constexpr int kGcRadiusRow = 0, kGcContourRow = 1, kGcStrengthRow = 2, kGcCurveRow = 4, kGcLayerRow = 5,
              kGcGeometryRow = 6;
// The rows of the local-contrast record it is run with.
constexpr int kGcLcRadiusRow = 0, kGcLcStrengthRow = 1, kGcLcCurveRow = 2, kGcLcLayerRow = 3, kGcLcGeometryRow = 4;
// The reach the distance-weight tables and the kernel rows `lx` can describe.
constexpr int kGcMaxReach = MP_MAX_KERNEL_HEIGHT;
// Pixels of one block of the interior walk: one AVX2 register of floats.
constexpr int kGcBlock = 8;

// The edge-mask walk of one band, the window's rows cut at the picture's top and bottom
// and its columns at the sides. Every pixel sums in the same order, rows from the top,
// columns from the left, so a block of interior pixels walked side by side (each lane its
// own sums) gives the bits a pixel walked alone gives.
template <bool Inverse>
void gradientMaskRows(const MP_GradientMaskJob &job, const MP_Params &params, int firstRow, int endRow)
{
    const int width = job.width, height = job.height;
    const MP_GradientMaskTables &tables = *job.tables;
    // Set by build, which holds it to 1..kGcMaxReach; every table index in this walk stays within
    // -reach..reach.
    const int reach = tables.reach;
    // Both pointers stand on the middle entry of their tables, so negative offsets are valid.
    const float *signedWeight = tables.signedCentre();
    const float *distanceWeight = tables.distanceCentre();
    const MP_Table16<float> &power = MP_AsTable16(tables.power.data());
    const int16_t *halfWidths = params.lx + MP_MAX_KERNEL_HEIGHT;
    const float lumr = params.lumr, lumg = params.lumg, lumb = params.lumb;
    const size_t rowLength = size_t(width);
    // Only weights this run wrote are read: a kernel row wider than the reach (a caller's
    // kernel for another scale) is held to it.
    const auto halfWidthOf = [&](int dy) { return std::clamp(int(halfWidths[dy]), 0, reach); };
    // The centre comes from the RGB values, while its neighbours come from the rounded luminance
    // plane, so equal colours can differ slightly. The centre's own weight is 0, and left and
    // right weights are opposite, so a constant offset cancels along a row that is not cut at a
    // side.
    const auto centreOf = [&](const uint16_t *px) {
        return float(px[0]) * MP_INV_65535 * lumr + float(px[1]) * MP_INV_65535 * lumg +
               float(px[2]) * MP_INV_65535 * lumb;
    };
    // Turns the weighted sums into mean differences, amplified five times. Means of 0.08 across
    // and 0.02 down give g = 0.5 and table index 32767. A window with no neighbours in one
    // direction has weight 0 there, and its sum, also 0, is left undivided.
    const auto maskValue = [&](float gx, float sx, float gy, float sy) {
        if (sx > 0.0f)
            gx = gx * 5.0f / sx;
        if (sy > 0.0f)
            gy = gy * 5.0f / sy;
        // Without this limit a strong edge would index past the table, or below it for the inverse
        // mask.
        const float g = std::min(1.0f, std::fabs(gx) + std::fabs(gy));
        const int index = Inverse ? int((1.0f - g) * 65535.0f) : int(g * 65535.0f);
        return uint16_t(int(power[index] * 65535.0f));
    };

    for (int y = firstRow; y < endRow; ++y) {
        // Row 2 with a reach of 5 starts at dy = -2, so no row above the picture is read.
        const int top = std::max(-reach, -y);
        const int bottom = std::min(reach, height - 1 - y);
        const uint16_t *centreRow = job.source + size_t(y) * rowLength * 3;
        uint16_t *maskRow = job.mask + size_t(y) * rowLength;
        // Walks one pixel with its columns cut at the sides; used for the borders and for what the
        // blocks leave over.
        const auto single = [&](int x) {
            const float m = centreOf(centreRow + 3 * size_t(x));
            float gx = 0.0f, gy = 0.0f, sx = 0.0f, sy = 0.0f;
            for (int dy = top; dy <= bottom; ++dy) {
                const int h = halfWidthOf(dy);
                // The half-width is never negative, so the range always contains the pixel's own
                // column and is never empty.
                const int first = std::max(-h, -x);
                const int last = std::min(h, width - 1 - x);
                const float wy = signedWeight[dy];
                const uint16_t *row = job.luminance + size_t(y + dy) * rowLength + size_t(x);
                for (int dx = first; dx <= last; ++dx) {
                    const float d = m - float(row[dx]) * MP_INV_65535;
                    gx += d * signedWeight[dx];
                    sx += distanceWeight[dx];
                    gy += d * wy;
                }
                // The vertical sum took the row's weight once per column, so its divisor must
                // count the columns: -2..3 adds six times the weight.
                sy += float(last - first + 1) * distanceWeight[dy];
            }
            maskRow[x] = maskValue(gx, sx, gy, sy);
        };
        // Interior pixels: no row of the window reaches past the sides.
        const int interiorEnd = width - reach;
        int x = 0;
        for (; x < std::min(reach, width); ++x)
            single(x);
        for (; x + kGcBlock <= interiorEnd; x += kGcBlock) {
            float m[kGcBlock], gx[kGcBlock] = {}, gy[kGcBlock] = {};
            for (int j = 0; j < kGcBlock; ++j)
                m[j] = centreOf(centreRow + 3 * size_t(x + j));
            // One pair of divisors serves all eight pixels, because their windows are uncut at the
            // sides and cover the same rows.
            float sx = 0.0f, sy = 0.0f;
            for (int dy = top; dy <= bottom; ++dy) {
                const int h = halfWidthOf(dy);
                const float wy = signedWeight[dy];
                const uint16_t *row = job.luminance + size_t(y + dy) * rowLength + size_t(x);
                for (int dx = -h; dx <= h; ++dx) {
                    const float wx = signedWeight[dx];
                    sx += distanceWeight[dx];
                    const uint16_t *n = row + dx;
                    // Keeping the lanes innermost leaves each pixel's order of additions the same
                    // as in the single walk.
                    for (int j = 0; j < kGcBlock; ++j) {
                        const float d = m[j] - float(n[j]) * MP_INV_65535;
                        gx[j] += d * wx;
                        gy[j] += d * wy;
                    }
                }
                sy += float(2 * h + 1) * distanceWeight[dy];
            }
            for (int j = 0; j < kGcBlock; ++j)
                maskRow[x + j] = maskValue(gx[j], sx, gy[j], sy);
        }
        for (; x < width; ++x)
            single(x);
    }
}

template <bool Inverse> void gradientMaskTask(TaskFuncParams task)
{
    // The task's job pointer must refer to an MP_GradientMaskJob; the cast does not check it.
    const auto &job = *static_cast<const MP_GradientMaskJob *>(task.job);
    const MP_Params &params = *task.params;
    const auto rows = [&](int firstRow, int endRow) { gradientMaskRows<Inverse>(job, params, firstRow, endRow); };
    MP_RunSimd(rows, task.firstRow, task.endRow);
}

// The record of the local-contrast run: radius 0.1 of its 500 pixels with kernel rows
// for 50 pixels at this scale, full (sharpen) or no (soften) strength, the operator's
// masking curve, no layer method, full opacity and no geometry.
void gradientContrastRecord(MP_Params &params, const float (&curve)[MP_MAX_PARAMETERSETS], bool sharpen)
{
    params.p[kGcLcRadiusRow][0] = 0.1f;
    // Replaces the kernel rows for the local-contrast run, so this may happen only after the mask
    // workers have finished with the caller's rows.
    MP_CalcKernelLx(int(params.previewscalingfactor * 50.0f * params.unit_kernel_multiplier), &params);
    params.p[kGcLcStrengthRow][0] = sharpen ? 1.0f : 0.0f;
    // The operator's curve row has the same index as the local-contrast geometry row cleared
    // below, so the curve comes in as a separate copy.
    std::copy(std::begin(curve), std::end(curve), params.p[kGcLcCurveRow]);
    params.p[kGcLcLayerRow][0] = 0.0f;
    params.p[kGcLcLayerRow][1] = 100.0f;
    std::fill(std::begin(params.p[kGcLcGeometryRow]), std::end(params.p[kGcLcGeometryRow]), 0.0f);
}

int32_t gradientContrastRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                            bool sharpen)
{
    // Radius 0.5 at a preview factor of 0.5 and a kernel multiplier of 1 gives 12.5, a reach of
    // 12. The limit is applied while the value is still a float, since converting one too large
    // for int is undefined, and at least one neighbour is always reached.
    const float wantedReach =
        MP_Clamp01(params->p[kGcRadiusRow][0]) * 50.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    // A record's scale factors above 1 could ask for more than the tables hold.
    const int reach = std::max(1, wantedReach > 0.0f ? int(std::min(wantedReach, float(kGcMaxReach))) : 0);
    const float contours = MP_Clamp01(params->p[kGcContourRow][0]);
    // The slider works in opposite directions for the two operators. At 0.2, sharpen gets base 0.6
    // and exponent 1.441, soften base 0.15 and exponent 0.091. The added 0.001 keeps the exponent
    // above 0.
    const float base = sharpen ? (1.0f - contours) * 0.75f : contours * 0.75f;
    const float exponent = 4.0f * std::pow(base, 2.0f) + 0.001f;
    const float strength = MP_Clamp01(params->p[kGcStrengthRow][0]);
    float curve[MP_MAX_PARAMETERSETS];
    std::copy(std::begin(params->p[kGcCurveRow]), std::end(params->p[kGcCurveRow]), curve);

    // Negative sizes count as 0, and at least one pixel is requested, so an empty picture does not
    // ask for empty buffers.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer mask = MP_GetWorkBuffer<uint16_t>(pixels);
    // The division guards the tripling against overflow; a picture too large gets an empty buffer
    // and ends in the out-of-memory return below.
    const MP_WorkBuffer contrast = pixels <= SIZE_MAX / 3 ? MP_GetWorkBuffer<uint16_t>(pixels * 3) : MP_WorkBuffer();
    std::unique_ptr<MP_Params> kept(new (std::nothrow) MP_Params(*params));
    MP_GradientMaskTables tables;
    // The buffers, the record's copy and the tables are all checked here, before progress state or
    // the record is changed. The tables come last, so they are not computed when a buffer is
    // already missing.
    if (!luminance || !mask || !contrast || !kept || !tables.build(exponent, reach))
        return MP_OUTOFMEMORY;

    // The 14-bit weighted luminance as 16-bit values: half the memory of a float plane,
    // and the same luminance, plane x (1 / 65535), where it is read.
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, MP_UI_GetThreadCount());
    // Halves the progress window for the two long steps: from offset 0 and scale 1, the mask
    // reports into 0 to 0.5, and the offset then moves to 0.5.
    MP_ProgressScale *= 0.5f;
    // The job and its tables live on this stack frame, so they must outlast the workers.
    MP_GradientMaskJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.luminance = luminance.as<uint16_t>();
    job.mask = mask.as<uint16_t>();
    job.tables = &tables;
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunMultiPassSplit(sharpen ? MP_CalcGradientMask : MP_CalcInverseGradientMask, &task, height,
                            MP_UI_GetThreadCount(), 1);
    // Bands the abort flag kept from running left the mask unwritten.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ProgressOffset += MP_ProgressScale;
    // Only the mask workers read the luminance plane, so it is given up before the local-contrast
    // run.
    luminance = MP_WorkBuffer();

    gradientContrastRecord(*params, curve, sharpen);
    // Writes to its own buffer, so the source stays intact for the blend even when the destination
    // is the same memory. The record is restored before the result is checked, so the caller gets
    // its values back on failure too.
    const int32_t contrastResult = MP_calcPixelLocalContrast(width, height, source, contrast.as<uint16_t>(),
                                                             sourceBytesPerPixel, destinationBytesPerPixel, params);
    *params = *kept;
    // Without its result the blend would read an unwritten image.
    if (contrastResult != MP_SUCCESS)
        return contrastResult;

    MP_OperatorFrame frame(width, height, source, destination, params, kGcLayerRow, kGcGeometryRow);
    const uint16_t *maskPlane = mask.as<uint16_t>();
    const uint16_t *contrastImage = contrast.as<uint16_t>();
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [=](int x, int y, const uint16_t *px) {
                const size_t p = size_t(y) * rowLength + size_t(x);
                // A full mask value of 65535 blends in exactly the strength; a mask of 0 keeps the
                // source colour.
                const float b = float(maskPlane[p]) * MP_INV_65535 * strength;
                const uint16_t *c = contrastImage + 3 * p;
                const auto blend = [b](uint16_t v, uint16_t contrasted) {
                    return (1.0f - b) * float(v) / 65535.0f + b * float(contrasted) / 65535.0f;
                };
                return MP_Color{blend(px[0], c[0]), blend(px[1], c[1]), blend(px[2], c[2])};
            },
            0);
    } else {
        // Fixed point with 16384 as 1.0. Strength was held to 0..1, so the weight stays within
        // 0..16384.
        const int weight = int(strength * 16384.0f);
        frame.runRows(
            [=](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength, end = size_t(endRow) * rowLength; p < end; ++p) {
                    // Mask 32768 at strength 0.5 gives (8192 x 8192) >> 14 = 4096, a quarter;
                    // source 20000 and contrast 28000 then give 22000. The two weights add up to
                    // 16384, so the sum is at most 16384 x 65535, which fits a 32-bit int.
                    const int a = ((maskPlane[p] >> 2) * weight) >> 14;
                    const uint16_t *v = source + 3 * p;
                    const uint16_t *c = contrastImage + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    for (int ch = 0; ch < 3; ++ch)
                        out[ch] = uint16_t((a * int(c[ch]) + (16384 - a) * int(v[ch])) >> 14);
                }
            },
            0);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

bool MP_GradientMaskTables::build(float k, int wantedReach)
{
    // Held again here, so the tables and the walk agree on one reach whatever the caller passes.
    reach = std::clamp(wantedReach, 1, kGcMaxReach);
    try {
        power.resize(MP_TONE_TABLE_SIZE);
        signedWeights.assign(size_t(2 * reach + 1), 0.0f);
        distanceWeights.assign(size_t(2 * reach + 1), 0.0f);
    } catch (const std::bad_alloc &) {
        // After a failure some tables may still be empty, so the object must not be used for a
        // mask run.
        return false;
    }
    // The lambda copies this pointer, not the vector, so the slices fill the one shared table,
    // each writing its own entries.
    float *table = power.data();
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            table[i] = i == 0 ? 0.0f : std::pow(float(i) * MP_INV_65535, k);
    });
    float *signedCentre = signedWeights.data() + reach;
    float *distanceCentre = distanceWeights.data() + reach;
    for (int i = -reach; i <= reach; ++i) {
        // Neighbours count less with distance: at reach 4, offsets 1 and 3 weigh 2 and 1, and -1
        // weighs -2. The factor reach cancels when the walk divides by the summed magnitudes.
        signedCentre[i] = MP_Sign(float(i)) * float(reach) / float(std::abs(i) + 1);
        distanceCentre[i] = std::fabs(signedCentre[i]);
    }
    return true;
}

// Gives high mask values where the gradient is strong.
void MP_CalcGradientMask(TaskFuncParams task)
{
    gradientMaskTask<false>(task);
}

// Gives high mask values where the gradient is weak.
void MP_CalcInverseGradientMask(TaskFuncParams task)
{
    gradientMaskTask<true>(task);
}

// Raising the contour slider lowers the exponent, which lifts mask values below 1 and so lets
// weaker edges take part.
int32_t MP_calcPixelGradientHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return gradientContrastRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, true);
}

// Raising the contour slider raises the exponent, which lowers mask values below 1 and so confines
// the effect to flatter areas.
int32_t MP_calcPixelGradientSoften(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return gradientContrastRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, false);
}
