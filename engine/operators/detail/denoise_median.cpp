#include "operators/detail/denoise_median.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/median_rows.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kMedianShareRow = 0, kMedianMaskRow = 1, kMedianLayerRow = 2, kMedianGeometryRow = 3;

} // namespace

int32_t MP_calcPixelDeNoiseMedian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // A share outside 0..1 (a damaged preset) would push the mix past the samples and wrap
    // the 16-bit store; NaN counts as 0.
    const float share = params->p[kMedianShareRow][0];
    const float q = MP_Clamp01(share);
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

    const MP_MedianRows rows{source, width, height, MP_UI_GetPanoramaMode() != 0};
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
