#include "operators/detail/denoise_gap_fill.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/median_rows.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kGapThresholdRow = 0, kGapIterationsRow = 1, kGapSmoothingRow = 2, kGapMaskRow = 3, kGapLayerRow = 4,
              kGapGeometryRow = 5;

// One round: reads `input`, writes `output`, both RGB16 pictures of the run's size.
struct GapFillRound {
    const uint16_t *input;
    uint16_t *output;
    int width, height;
    const float *mask; // masking curve over the pixel's luminance
    const MP_Params *params;
    bool geometry;
    float lumr, lumg, lumb;
    // The block's luminances in 14 bits with weights scaled by 16384, unsigned: three
    // weights of at most 16384 on 16-bit samples stay inside 32 bits.
    uint32_t wr, wg, wb;
    float threshold, floor, smoothing;

    // Rows firstRow .. endRow - 1 of the output, in chunks of kChunk pixels. Every step is
    // a plain loop over arrays of the chunk, so that it vectorises: a pixel that is not
    // filled goes through the fill with a curve share of 0, which gives its input value
    // exactly.
    void rows(int firstRow, int endRow) const
    {
        constexpr int kChunk = MP_MixChunk::kSize;
        const MP_MedianRows medianRows{input, width, height, MP_UI_GetPanoramaMode() != 0};
        const size_t stride = size_t(width) * 3;
        // The median's share and the mean's factor of a nine-sample sum, in the order the
        // filled value is formed: median x (1 - s) x k + sum x (s x k / 9).
        const float medianShare = 1.0f - smoothing;
        const float sumFactor = smoothing * MP_INV_65535 * 0.11111111f;
        const float *curve = mask;
        alignas(64) uint16_t work[9 * (kChunk + 2)];
        alignas(64) uint16_t median[3 * kChunk];
        alignas(64) int terms[3][kChunk + 2];
        alignas(64) int columnHigh[kChunk + 2], columnLow[kChunk + 2];
        alignas(64) int columnSum[3 * (kChunk + 2)];
        alignas(64) int blockSum[3 * kChunk] = {}; // stays 0 without smoothing
        alignas(64) int maskIndex[kChunk];         // -1 where the pixel is not filled
        alignas(64) float opacity[kChunk];
        alignas(64) float share[kChunk];
        alignas(64) float sampleShare[3 * kChunk];
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *rowsAround[3] = {input + size_t(MP_RowAbove(y)) * stride, input + size_t(y) * stride,
                                             input + size_t(MP_RowBelow(y, height)) * stride};
            const uint16_t *at = rowsAround[1];
            uint16_t *out = output + size_t(y) * stride;
            for (int x0 = 0; x0 < width; x0 += kChunk) {
                const int count = std::min(kChunk, width - x0);
                // Column j of the chunk's block columns is picture column x0 - 1 + j; only
                // the two outer ones can leave the picture.
                const int jFirst = x0 == 0 ? 1 : 0;
                const int jEnd = x0 + count == width ? count + 1 : count + 2;
                const size_t leftBorder = 3 * size_t(medianRows.columnOf(x0 - 1));
                const size_t rightBorder = 3 * size_t(medianRows.columnOf(x0 + count));
                for (int r = 0; r < 3; ++r) {
                    const uint16_t *row = rowsAround[r];
                    int *term = terms[r];
                    for (int j = jFirst; j < jEnd; ++j) {
                        const uint16_t *q = row + 3 * (size_t(x0) + size_t(j) - 1);
                        term[j] = int((wr * q[0] + wg * q[1] + wb * q[2]) >> 14);
                    }
                    if (jFirst != 0)
                        term[0] =
                            int((wr * row[leftBorder] + wg * row[leftBorder + 1] + wb * row[leftBorder + 2]) >> 14);
                    if (jEnd != count + 2)
                        term[count + 1] =
                            int((wr * row[rightBorder] + wg * row[rightBorder + 1] + wb * row[rightBorder + 2]) >> 14);
                }
                // Values, not the references std::max returns: a select between addresses
                // would keep the loops from vectorising.
                for (int j = 0; j < count + 2; ++j) {
                    const int a = terms[0][j], b = terms[1][j], c = terms[2][j];
                    columnHigh[j] = std::max(std::max(a, b), c);
                    columnLow[j] = std::min(std::min(a, b), c);
                }
                const uint16_t *px = at + 3 * size_t(x0);
                int filledCount = 0;
                for (int i = 0; i < count; ++i) {
                    const float cr = float(px[3 * i]) * MP_INV_65535;
                    const float cg = float(px[3 * i + 1]) * MP_INV_65535;
                    const float cb = float(px[3 * i + 2]) * MP_INV_65535;
                    const int luminance = int((cg * lumg + cr * lumr + cb * lumb) * 65535.0f);
                    const int h0 = columnHigh[i], h1 = columnHigh[i + 1], h2 = columnHigh[i + 2];
                    const int l0 = columnLow[i], l1 = columnLow[i + 1], l2 = columnLow[i + 2];
                    const int high = std::max(std::max(h0, h1), h2);
                    const int low = std::min(std::min(l0, l1), l2);
                    // The largest |block luminance - own luminance|. The own term is not 0 in
                    // general: the float and the 14-bit luminances are formed differently.
                    const float delta = float(std::max(high - luminance, luminance - low)) * MP_INV_65535;
                    const bool filled = (threshold > delta) & (delta >= floor);
                    maskIndex[i] = filled ? luminance & 0xFFFF : -1;
                    filledCount += int(filled);
                }
                if (filledCount > 0)
                    for (int i = 0; i < count; ++i)
                        share[i] = maskIndex[i] >= 0 ? curve[maskIndex[i]] : 0.0f;
                if (geometry && filledCount > 0) {
                    MP_calcGeometryRowOpacity(y, x0, x0 + count, params, opacity);
                    for (int i = 0; i < count; ++i)
                        share[i] = opacity[i] > 0.0f ? share[i] : 0.0f;
                }
                uint16_t *dst = out + 3 * size_t(x0);
                const int values = 3 * count;
                if (filledCount == 0) {
                    for (int k = 0; k < values; ++k)
                        dst[k] = uint16_t(int(float(px[k]) * MP_INV_65535 * 65535.0f));
                    continue;
                }
                medianRows.medians(y, x0, count, work, median);
                if (smoothing > 0.0f) {
                    const uint16_t *above = rowsAround[0], *below = rowsAround[2];
                    const size_t shift = 3 * size_t(x0);
                    for (int k = 3 * jFirst; k < 3 * jEnd; ++k)
                        columnSum[k] = int(above[shift + size_t(k) - 3]) + int(at[shift + size_t(k) - 3]) +
                                       int(below[shift + size_t(k) - 3]);
                    for (int c = 0; c < 3; ++c) {
                        if (jFirst != 0)
                            columnSum[c] = int(above[leftBorder + size_t(c)]) + int(at[leftBorder + size_t(c)]) +
                                           int(below[leftBorder + size_t(c)]);
                        if (jEnd != count + 2)
                            columnSum[3 * (count + 1) + c] = int(above[rightBorder + size_t(c)]) +
                                                             int(at[rightBorder + size_t(c)]) +
                                                             int(below[rightBorder + size_t(c)]);
                    }
                    for (int k = 0; k < values; ++k)
                        blockSum[k] = columnSum[k] + columnSum[k + 3] + columnSum[k + 6];
                }
                for (int i = 0; i < count; ++i)
                    sampleShare[3 * i] = sampleShare[3 * i + 1] = sampleShare[3 * i + 2] = share[i];
                for (int k = 0; k < values; ++k) {
                    const float w = sampleShare[k];
                    const float old = float(px[k]) * MP_INV_65535;
                    const float block = float(median[k]) * medianShare * MP_INV_65535 + float(blockSum[k]) * sumFactor;
                    // Between the samples by construction; held there against rounding.
                    dst[k] = MP_StoreUnit((1.0f - w) * old + w * block);
                }
            }
        }
    }
};

} // namespace

int32_t MP_calcPixelDeNoiseGapfill(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    const float threshold = MP_Clamp01(params->p[kGapThresholdRow][0]);
    const int rounds = int(MP_Clamp01(params->p[kGapIterationsRow][0]) * 9.0f + 0.1f) + 1;
    const float smoothing = MP_Clamp01(params->p[kGapSmoothingRow][0]);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const size_t values = std::max<size_t>(pixels, 1) * 3;
    const MP_WorkBuffer first = MP_GetWorkBuffer<uint16_t>(values);
    // One round writes only the first buffer.
    const MP_WorkBuffer second = rounds > 1 ? MP_GetWorkBuffer<uint16_t>(values) : MP_WorkBuffer();
    std::vector<float> maskTable;
    try {
        maskTable.resize(MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!first || (rounds > 1 && !second))
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;

    MP_OperatorFrame frame(width, height, source, destination, params, kGapLayerRow, kGapGeometryRow);
    float *mask = maskTable.data();
    const float *curve = params->p[kGapMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int firstEntry, int endEntry) {
        MP_cubicSplineToLUT(firstEntry, endEntry, mask, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    // Weights outside 0..1 cannot come from the engine, which normalises them; held there,
    // the block's 14-bit luminances cannot overflow.
    const float lumr = MP_Clamp01(params->lumr), lumg = MP_Clamp01(params->lumg),
                lumb = MP_Clamp01(params->lumb);
    uint16_t *buffers[2] = {first.as<uint16_t>(), second.as<uint16_t>()};
    const bool mix = frame.mixNeeded();
    const uint16_t *input = source;
    for (int j = 0; j < rounds && MP_UI_GetAbort() == 0; ++j) {
        // Without a mix the last round writes the destination itself, unless it reads it
        // (a single round in place): a pass over the picture saved.
        const bool last = j + 1 == rounds;
        const float share = float(rounds - j);
        const float roundThreshold = share * threshold / float(rounds);
        const GapFillRound round{input,
                                 last && !mix && input != destination ? destination : buffers[j & 1],
                                 width,
                                 height,
                                 mask,
                                 params,
                                 params->geometry_needed != 0,
                                 lumr,
                                 lumg,
                                 lumb,
                                 uint32_t(lumr * 16384.0f),
                                 uint32_t(lumg * 16384.0f),
                                 uint32_t(lumb * 16384.0f),
                                 roundThreshold,
                                 std::min(roundThreshold * 0.25f, 0.02f),
                                 share * smoothing / float(rounds)};
        MP_RunRowPasses(height, 0, [&round](int firstRow, int endRow) { round.rows(firstRow, endRow); });
        MP_ReportOperatorProgress(float(j + 1) / float(rounds));
        input = round.output;
    }
    // An aborted run left bands unwritten.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    if (mix) {
        frame.finish(input);
    } else if (input != destination) {
        // On the engine's threads: one thread copying the picture would take about as long
        // as a round.
        const size_t rowValues = size_t(width) * 3;
        MP_RunQueuedPass(height, [&](int firstRow, int endRow) {
            std::memcpy(destination + size_t(firstRow) * rowValues, input + size_t(firstRow) * rowValues,
                        size_t(endRow - firstRow) * rowValues * sizeof(uint16_t));
        });
    }
    // A flag raised during the copy or the mix leaves rows unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
