#include "operators/detail/denoise_median.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kMedianShareRow = 0, kMedianMaskRow = 1, kMedianLayerRow = 2, kMedianGeometryRow = 3;

inline uint16_t medianOfThree(uint16_t a, uint16_t b, uint16_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The per-channel 3 x 3 medians of a row segment. Each column of three samples (the rows
// above, at and below the pixel) is sorted once and serves the three pixels that see it;
// the median of the nine is then the median of the largest column minimum, the median of
// the column middles and the smallest column maximum. Plain loops over the interleaved
// samples, so that they vectorise; only the two border columns are looked up one by one.
struct MedianRows {
    const uint16_t *source;
    int width, height;
    bool panorama;

    // Work values that a segment of `count` pixels needs.
    static size_t workSize(int count) { return 9 * (size_t(count) + 2); }

    int columnOf(int x) const
    {
        if (x < 0)
            return panorama ? x + width : 0;
        if (x >= width)
            return panorama ? x - width : width - 1;
        return x;
    }

    // Medians of pixels x0 .. x0 + count - 1 of row y into out (3 count values), with
    // `work` of workSize(count) values.
    void medians(int y, int x0, int count, uint16_t *work, uint16_t *out) const
    {
        const size_t stride = size_t(width) * 3;
        const uint16_t *above = source + size_t(std::max(y - 1, 0)) * stride;
        const uint16_t *at = source + size_t(y) * stride;
        const uint16_t *below = source + size_t(std::min(y + 1, height - 1)) * stride;
        const size_t n = 3 * (size_t(count) + 2);
        uint16_t *lo = work;
        uint16_t *mid = work + n;
        uint16_t *hi = work + 2 * n;
        // Entry 3 j + c of the sorted columns is channel c of column x0 - 1 + j: the
        // columns inside the image lie side by side in the rows.
        const size_t shift = 3 * size_t(x0);
        const size_t first = x0 == 0 ? 3 : 0;
        const size_t end = x0 + count == width ? 3 * (size_t(count) + 1) : n;
        for (size_t k = first; k < end; ++k) {
            const uint16_t a = above[shift + k - 3], b = at[shift + k - 3], c = below[shift + k - 3];
            const uint16_t least = std::min(a, b), most = std::max(a, b);
            const uint16_t upper = std::max(least, c);
            lo[k] = std::min(least, c);
            mid[k] = std::min(most, upper);
            hi[k] = std::max(most, upper);
        }
        const auto sortBorder = [&](size_t j) {
            const size_t column = 3 * size_t(columnOf(x0 - 1 + int(j)));
            for (size_t c = 0; c < 3; ++c) {
                const uint16_t s[3] = {above[column + c], at[column + c], below[column + c]};
                lo[3 * j + c] = std::min({s[0], s[1], s[2]});
                mid[3 * j + c] = medianOfThree(s[0], s[1], s[2]);
                hi[3 * j + c] = std::max({s[0], s[1], s[2]});
            }
        };
        if (first != 0)
            sortBorder(0);
        if (end != n)
            sortBorder(size_t(count) + 1);
        for (size_t k = 0, values = 3 * size_t(count); k < values; ++k) {
            const uint16_t largestLow = std::max(std::max(lo[k], lo[k + 3]), lo[k + 6]);
            const uint16_t middle = medianOfThree(mid[k], mid[k + 3], mid[k + 6]);
            const uint16_t smallestHigh = std::min(std::min(hi[k], hi[k + 3]), hi[k + 6]);
            out[k] = medianOfThree(largestLow, middle, smallestHigh);
        }
    }
};

} // namespace

int32_t MP_calcPixelDeNoiseMedian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // A share outside 0..1 (a damaged preset) would push the mix past the samples and wrap
    // the 16-bit store; NaN counts as 0.
    const float share = params->p[kMedianShareRow][0];
    const float q = share > 0.0f ? std::min(share, 1.0f) : 0.0f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    std::vector<float> maskTable;
    try {
        maskTable.resize(MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!result)
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;
    uint16_t *built = result.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, built, params, kMedianLayerRow, kMedianGeometryRow);
    float *mask = maskTable.data();
    const float *curve = params->p[kMedianMaskRow];
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, mask, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10], curve[1],
                            curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    const MedianRows rows{source, width, height, MP_UI_GetPanoramaMode() != 0};
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const MP_Table16<float> &maskOf = MP_AsTable16(mask);
    if (frame.mixNeeded()) {
        frame.runMixedBlocks(
            [&](int x0, int y, const auto &in, auto &out, int count) {
                constexpr int kSize = MP_MixChunk::kSize;
                uint16_t work[9 * (kSize + 2)];
                uint16_t median[3 * kSize];
                rows.medians(y, x0, count, work, median);
                for (int i = 0; i < count; ++i) {
                    const float r = in[0][i], g = in[1][i], b = in[2][i];
                    const float c = maskOf[int((g * lumg + r * lumr + b * lumb) * 65535.0f) & 0xFFFF];
                    for (int ch = 0; ch < 3; ++ch) {
                        const float centre = in[ch][i];
                        const float t = float(median[3 * i + ch]) * q * MP_INV_65535 + (1.0f - q) * centre;
                        out[ch][i] = c < 1.0f ? c * t + (1.0f - c) * centre : t;
                    }
                }
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                // In chunks on the stack, whose arrays the compiler knows apart from the
                // image, so that the sorting loops vectorise.
                constexpr int kChunk = MP_MixChunk::kSize;
                uint16_t work[9 * (kChunk + 2)];
                uint16_t median[3 * kChunk];
                const size_t stride = size_t(width) * 3;
                for (int y = firstRow; y < endRow; ++y)
                    for (int x0 = 0; x0 < width; x0 += kChunk) {
                        const int count = std::min(kChunk, width - x0);
                        rows.medians(y, x0, count, work, median);
                        const uint16_t *src = source + size_t(y) * stride + 3 * size_t(x0);
                        uint16_t *dst = built + size_t(y) * stride + 3 * size_t(x0);
                        for (size_t i = 0, values = 3 * size_t(count); i < values; i += 3) {
                            const float R = float(src[i]), G = float(src[i + 1]), B = float(src[i + 2]);
                            const float c = maskOf[int(G * lumg + R * lumr + B * lumb) & 0xFFFF];
                            for (size_t ch = 0; ch < 3; ++ch) {
                                const float centre = float(src[i + ch]);
                                const float t = float(median[i + ch]) * q + (1.0f - q) * centre;
                                // A mix of two samples stays between them; held there
                                // against rounding all the same.
                                const float v = c < 1.0f ? c * t + (1.0f - c) * centre : t;
                                dst[i + ch] = uint16_t(int(std::min(v, 65535.0f)));
                            }
                        }
                    }
            },
            8);
    }
    // An aborted run left bands unwritten: the destination keeps what it held.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    // On the engine's threads: one thread copying the image would take about as long as
    // the median itself.
    const size_t rowBytes = size_t(width) * 3 * sizeof(uint16_t);
    MP_RunQueuedPass(height, [&](int firstRow, int endRow) {
        std::memcpy(destination + size_t(firstRow) * size_t(width) * 3, built + size_t(firstRow) * size_t(width) * 3,
                    size_t(endRow - firstRow) * rowBytes);
    });
    // A flag raised during the copy leaves rows uncopied.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
