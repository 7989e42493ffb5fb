/*
 * Computes bands of rows for a 16-bit weighted fusion, a false-colour brightness map and a single
 * exposure's weight plane, and also shrinks signed 16-bit planes by box averaging. The three
 * record routines check their outputs, clip the band and then write only to their own rows,
 * keeping scratch memory local to the call, so several bands can run side by side without locks.
 * The fusion works in integers throughout, with shares scaled to 2^31. The box reduction stands
 * apart and takes its geometry as plain arguments.
 */
#include "hdr/fusion_jobs.h"

#include "hdr/deghost_table.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Being above 0, this keeps every weight sum at 32 or more, so the reciprocal in the fusion never
// divides by 0.
constexpr int32_t kLeastFusionWeight = 32;

// The band's rows within the record.
bool bandRows(const HDRFusionParams *params, int *firstRow, int *endRow)
{
    *firstRow = std::max(0, *firstRow);
    *endRow = std::min(params->height, *endRow);
    // False means an empty band or record. Callers test this before they use the rows, which have
    // been clipped in place by then.
    return params->width > 0 && *firstRow < *endRow;
}

struct RampColour {
    uint16_t r, g, b;
};

// 256 colours through the six corners, entry i at t = i / 256 x 5.
void buildRamp(RampColour *ramp)
{
    static constexpr float kCorners[6][3] = {{1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 256; ++i) {
        const float t = float(i) / 256.0f * 5.0f;
        // t stays below 5 (entry 255 gives 4.98), so d is at most 4 and corner d + 1 exists. Entry
        // 128 has t = 2.5, halfway from cyan to green: 0, 65535, 32767.
        const int d = int(std::floor(t));
        const float l = t - float(d);
        float rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = (l * kCorners[d + 1][c] + (1.0f - l) * kCorners[d][c]) * 65535.0f;
        ramp[i] = {uint16_t(int(rgb[0])), uint16_t(int(rgb[1])), uint16_t(int(rgb[2]))};
    }
}

} // namespace

void MP_CalcHDRFusionRows(const HDRFusionParams *params, int firstRow, int endRow)
{
    if (!params || !params->outputImage || !bandRows(params, &firstRow, &endRow))
        return;
    std::vector<const HDRFusionExposure *> entries;
    for (const HDRFusionExposure &entry : params->exposures) {
        if (entry.complete())
            entries.push_back(&entry);
    }
    const size_t n = entries.size();
    if (n == 0)
        return; // no weight to divide by: the rows stay as they are
    const size_t w = size_t(params->width);
    // The sums, then one weight row per exposure; three accumulators per pixel.
    std::unique_ptr<uint32_t[]> weights(new (std::nothrow) uint32_t[(n + 1) * w]);
    std::unique_ptr<uint64_t[]> acc(new (std::nothrow) uint64_t[3 * w]);
    if (!weights || !acc)
        return;
    uint32_t *sums = weights.get();
    for (int y = firstRow; y < endRow; ++y) {
        const size_t offset = size_t(y) * w;
        std::fill(sums, sums + w, 0u);
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *plane = entries[k]->weightPlane + offset;
            const int16_t *correction = entries[k]->deGhostPlane + offset;
            uint32_t *row = weights.get() + (k + 1) * w;
            for (size_t x = 0; x < w; ++x) {
                // A strong negative correction can take the weight below 0: it still counts
                // with the least weight.
                const int32_t weight = int32_t(plane[x]) + 2 * int32_t(MP_DeGhostTable[int(correction[x]) + 32768]);
                row[x] = uint32_t(std::max(weight, kLeastFusionWeight));
                sums[x] += row[x];
            }
        }
        // Replaces each sum by its reciprocal in units of 2^-31, rounded down. Weights 30000 and
        // 10000 give 2^31 / 40000 = 53687.
        for (size_t x = 0; x < w; ++x)
            sums[x] = uint32_t((uint64_t(1) << 31) / sums[x]);
        std::fill(acc.get(), acc.get() + 3 * w, uint64_t(0));
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *px = entries[k]->image + offset * 3;
            const uint32_t *row = weights.get() + (k + 1) * w;
            for (size_t x = 0; x < w; ++x, px += 3) {
                // At most 2^31, because the weight is part of the sum that was divided by, so 32
                // bits hold it. The products with 16-bit channels need the 64-bit accumulators.
                const uint64_t f = uint32_t(row[x] * sums[x]);
                acc[3 * x] += px[0] * f;
                acc[3 * x + 1] += px[1] * f;
                acc[3 * x + 2] += px[2] * f;
            }
        }
        // The rounded-down reciprocal makes the shares total slightly under 2^31: with weights
        // 30000 and 10000, two channels of 65535 come out as 65534.
        uint16_t *out = params->outputImage + offset * 3;
        for (size_t i = 0; i < 3 * w; ++i)
            out[i] = uint16_t(std::min<uint64_t>(acc[i] >> 31, 65535));
    }
}

void MP_CalcLuminanceFalseColorMap(const HDRFusionParams *params, int firstRow, int endRow)
{
    if (!params || !params->outputImage || !bandRows(params, &firstRow, &endRow))
        return;
    std::vector<const uint16_t *> images;
    for (const HDRFusionExposure &entry : params->exposures) {
        if (entry.image)
            images.push_back(entry.image);
    }
    if (images.empty())
        return; // no brightness to show
    RampColour ramp[256];
    buildRamp(ramp);
    // Spreads the summed brightness of all images back over 0..255. Three images of uniform value
    // 32768 give 98304 after the division by 3, 384 after the shift, and index 127, since 65536 /
    // 3 is cut to 21845.
    const int64_t scale = 65536 / int64_t(images.size());
    const size_t w = size_t(params->width);
    for (int y = firstRow; y < endRow; ++y) {
        uint16_t *out = params->outputImage + size_t(y) * w * 3;
        for (size_t x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * w + x) * 3;
            int64_t sum = 0;
            for (const uint16_t *image : images)
                sum += int64_t(image[at]) + image[at + 1] + image[at + 2];
            const int64_t index = std::clamp<int64_t>((((sum / 3) >> 8) * scale) >> 16, 0, 255);
            out[x * 3] = ramp[index].r;
            out[x * 3 + 1] = ramp[index].g;
            out[x * 3 + 2] = ramp[index].b;
        }
    }
}

void MP_CalcHDRPlaneRows(const HDRFusionParams *params, int firstRow, int endRow, int invert)
{
    // The empty test has to come before front(), which is undefined on an empty vector.
    if (!params || !params->outputImage || !params->outputPlane || params->exposures.empty() ||
        !params->exposures.front().complete() || !bandRows(params, &firstRow, &endRow))
        return;
    const HDRFusionExposure &entry = params->exposures.front();
    const size_t first = size_t(firstRow) * size_t(params->width), end = size_t(endRow) * size_t(params->width);
    for (size_t i = first; i < end; ++i) {
        // Adds the correction plane's own value, not its MP_DeGhostTable entry as the fusion does.
        // Clamping comes before inversion: weight 1000 with correction -3000 gives -5000, so 0, or
        // 65535 when inverted.
        const int32_t weight = std::clamp(int32_t(entry.weightPlane[i]) + 2 * int32_t(entry.deGhostPlane[i]), 0, 65535);
        params->outputPlane[i] = uint16_t(invert ? 65535 - weight : weight);
    }
}

void MP_ResampleShort16BoxAverage(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight,
                                  float x0, float y0, float x1, float y1, const int16_t *source, int16_t *destination)
{
    // Written as negated comparisons so that NaN sizes are turned away too.
    if (!source || !destination || !(dstWidth > 0.0f) || !(dstHeight > 0.0f))
        return;
    const float sx = (x1 - x0) / dstWidth, sy = (y1 - y0) / dstHeight;
    // A box spans 2 rx + 1 columns. With a factor of 4, rx is 2 and neighbouring boxes share a
    // column: 0..2 (clipped), 2..6, 6..10. Factors below 2 give rx = 0, which picks a single
    // sample.
    const int rx = int(sx * 0.5f), ry = int(sy * 0.5f);
    const int rows = int(dstHeight), columns = int(dstWidth);
    const int lastRow = int(srcHeight) - 1, lastColumn = int(srcWidth) - 1;
    const size_t stride = size_t(std::max(0, int(dstStride)));
    const size_t sourceStride = size_t(std::max(0, int(srcWidth)));
    for (int i = 0; i < rows; ++i) {
        const int cy = int(y0) + int(float(i) * sy);
        const int top = std::max(0, cy - ry), bottom = std::min(lastRow, cy + ry);
        int16_t *out = destination + size_t(i) * stride;
        for (int j = 0; j < columns; ++j) {
            const int cx = int(x0) + int(float(j) * sx);
            const int left = std::max(0, cx - rx), right = std::min(lastColumn, cx + rx);
            if (bottom < top || right < left) {
                out[j] = 0;
                continue;
            }
            int64_t sum = 0;
            for (int r = top; r <= bottom; ++r) {
                const int16_t *row = source + size_t(r) * sourceStride;
                for (int c = left; c <= right; ++c)
                    sum += row[c];
            }
            // Divides by the clipped box's real count, so edges are not darkened by missing
            // samples. The cast truncates toward 0: a sum of -7 over 9 samples gives 0.
            const float share = 1.0f / float((right - left + 1) * (bottom - top + 1));
            out[j] = int16_t(int(float(sum) * share));
        }
    }
}
