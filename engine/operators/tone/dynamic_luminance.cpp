#include "operators/tone/dynamic_luminance.h"

#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/weighed_bw_point.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace
{

constexpr int kIntensityRow = 0, kCompressionRow = 1, kDynamicLuminanceLayerRow = 2, kDynamicLuminanceGeometryRow = 3;
// Rows of the chained curve and of the weighted stretch: 0 curve or "Spreizung", 1 layer
// effect, 2 geometry.
constexpr int kChainedFirstRow = 0, kChainedLayerRow = 1, kChainedGeometryRow = 2;

// Whether the caller's layer effect, opacity or geometry asks for the final mix; decided
// on a copy, whose geometry row may be prepared without touching the caller's.
bool mixNeeded(int width, int height, const MP_Params &params)
{
    MP_CompositeRecord probe(params);
    return MP_OperatorFrame(width, height, nullptr, nullptr, probe.get(), kDynamicLuminanceLayerRow,
                            kDynamicLuminanceGeometryRow)
        .mixNeeded();
}

// A fresh working copy with the curve of the caller's sliders in row 0.
MP_CompositeRecord curveRecord(const MP_Params &params)
{
    MP_CompositeRecord copy(params);
    float curve[12];
    MP_DynamicLuminanceCurve(params.p[kIntensityRow][0], params.p[kCompressionRow][0], curve);
    copy.setCurve(kChainedFirstRow, curve);
    copy.setPlainEnd(kChainedLayerRow, kChainedGeometryRow);
    return copy;
}

// A fresh working copy for the stretch at spread 0.
MP_CompositeRecord stretchRecord(const MP_Params &params)
{
    MP_CompositeRecord copy(params);
    copy.setSlider(kChainedFirstRow, 0.0f);
    copy.setPlainEnd(kChainedLayerRow, kChainedGeometryRow);
    return copy;
}

} // namespace

void MP_DynamicLuminanceCurve(float intensity, float compression, float (&points)[12])
{
    const float t = 2.0f * (intensity - 0.5f);
    const float c = 2.0f * std::fabs(intensity - 0.5f) * compression;
    const bool darker = t < 0.0f;
    const float y[6] = {0.0f,
                        0.2f + 0.16f * c + (darker ? 0.15f : 0.16f) * t,
                        0.4f + 0.08f * c + (darker ? 0.24f : 0.21f) * t,
                        0.6f - 0.08f * c + (darker ? 0.26f : 0.19f) * t,
                        0.8f - 0.16f * c + (darker ? 0.19f : 0.14f) * t,
                        1.0f};
    for (int i = 0; i < 6; ++i) {
        points[2 * i] = 0.2f * float(i);
        points[2 * i + 1] = y[i];
    }
}

namespace
{

// The curve curveRuns times over, then the weighed black and white points, as the chained
// operators compute them: for the colour map of each curve run's own source.
int32_t runChain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                 int32_t destinationBytesPerPixel, MP_Params *params, int curveRuns)
{
    const bool mix = mixNeeded(width, height, *params);
    MP_WorkImage work;
    if (mix) {
        work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
        if (!work)
            return MP_OUTOFMEMORY;
    }
    uint16_t *image = mix ? work.get() : destination;
    int32_t result =
        curveRuns == 1
            ? MP_calcPixelGradationLagrange(width, height, source, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                            curveRecord(*params).get())
            // The runs one after the other, in one pass over the pixels.
            : MP_calcPixelGradationLagrangeRepeated(width, height, source, image, sourceBytesPerPixel,
                                                    destinationBytesPerPixel, curveRecord(*params).get(), curveRuns);
    if (result == MP_SUCCESS)
        result = MP_calcPixelWeighedBW(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                       stretchRecord(*params).get());
    // A step that failed (the stretch's own work memory, say) is reported, not mixed in.
    if (result != MP_SUCCESS)
        return result;
    if (mix) {
        MP_OperatorFrame frame(width, height, source, destination, params, kDynamicLuminanceLayerRow,
                               kDynamicLuminanceGeometryRow);
        frame.finish(image);
    }
    return MP_SUCCESS;
}

// The stretch's levels of the fused run without a mix.
MP_CalcLocal<uint16_t[MP_TONE_TABLE_SIZE]> g_fusedStretchLevels;

// The chain without an image between its steps: every pixel is a function of its source
// pixel alone once the black and white points are known. One pass counts the samples the
// curve makes and stores them (in the destination, or with a mix in a work image); a
// second pass stretches them, in place or on their way into the mix. The curve's gains
// are in tone table A.
template <int CurveRuns>
int32_t runFused(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination, MP_Params *params)
{
    const bool mix = mixNeeded(width, height, *params);
    const MP_CompositeRecord curve = curveRecord(*params);
    MP_ToneTableSet &tones = MP_CalcToneTables();
    float *const gainTable = tones[0];
    uint16_t *const stretchLevels = g_fusedStretchLevels.get();
    {
        const float *rows[1] = {curve.get()->p[kChainedFirstRow]};
        float *const tables[1] = {gainTable};
        MP_MT_GainTablesFromCurveRows(rows, tables, 1);
    }
    const float lumr = curve.get()->lumr, lumg = curve.get()->lumg, lumb = curve.get()->lumb;
    // The direct rows of the gradation curve, run after run: the gain at the luminance
    // index of the samples themselves, the scaled samples truncated to 16-bit values
    // before the next run reads them.
    const auto curved = [lumr, lumg, lumb, gainTable](float r, float g, float b) {
        const auto &gains = MP_AsTable16(gainTable);
#pragma GCC unroll 4
        for (int run = 0; run < CurveRuns; ++run) {
            const float gain = gains[int(lumr * r + lumg * g + lumb * b) & 0xFFFF];
            r = float(uint16_t(int(std::min(65535.0f, r * gain))));
            g = float(uint16_t(int(std::min(65535.0f, g * gain))));
            b = float(uint16_t(int(std::min(65535.0f, b * gain))));
        }
        return MP_Color{r, g, b};
    };

    // The histogram of the curved samples, one per band, added up after the pass. The
    // curve's float steps, with their table reads, run sixteen wide where the processor
    // allows.
    const int bands = MP_QueuedBandsPerThread * MP_UI_GetThreadCount();
    std::unique_ptr<uint32_t, MP_FreeDeleter> histograms(
        static_cast<uint32_t *>(std::calloc(size_t(MP_HISTOGRAM_BINS) * size_t(bands), sizeof(uint32_t))));
    if (!histograms)
        return MP_OUTOFMEMORY;
    // With a mix the curved samples wait in a work image, as the mix needs the source as
    // it was: reading them back costs less than the curve's table reads again.
    MP_WorkBuffer curvedImage;
    if (mix) {
        curvedImage = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
        if (!curvedImage)
            return MP_OUTOFMEMORY;
    }
    uint16_t *const curvedSamples = mix ? curvedImage.as<uint16_t>() : destination;
    std::atomic<int> nextBand{0};
    MP_RunBandPass<true>(height, bands, [&](int firstRow, int endRow) {
        uint32_t *bins = histograms.get() + size_t(nextBand++) * MP_HISTOGRAM_BINS;
        constexpr int kSize = MP_MixChunk::kSize;
        alignas(64) float in[3][kSize];
        alignas(64) int32_t levels[3][kSize];
        const auto curvedOf = curved;
        for (int y = firstRow; y < endRow; ++y) {
            const size_t rowStart = size_t(y) * size_t(width) * 3;
            for (int x0 = 0; x0 < width; x0 += kSize) {
                const int count = std::min(kSize, width - x0);
                const uint16_t *px = source + rowStart + size_t(x0) * 3;
                for (int i = 0; i < count; ++i) {
                    in[0][i] = float(px[3 * i]);
                    in[1][i] = float(px[3 * i + 1]);
                    in[2][i] = float(px[3 * i + 2]);
                }
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = curvedOf(in[0][i], in[1][i], in[2][i]);
                    levels[0][i] = int32_t(c.r);
                    levels[1][i] = int32_t(c.g);
                    levels[2][i] = int32_t(c.b);
                }
                uint16_t *out = curvedSamples + rowStart + size_t(x0) * 3;
                for (int i = 0; i < count; ++i) {
                    out[3 * i] = uint16_t(levels[0][i]);
                    out[3 * i + 1] = uint16_t(levels[1][i]);
                    out[3 * i + 2] = uint16_t(levels[2][i]);
                }
                // Pixel by pixel rather than channel by channel: neighbours of one level
                // (flat or clipped areas) then add to the same counter three steps apart
                // rather than one after the other, each waiting for the last.
                for (int i = 0; i < count; ++i) {
                    ++bins[levels[0][i]];
                    ++bins[levels[1][i]];
                    ++bins[levels[2][i]];
                }
            }
        }
    });
    uint32_t *counts = histograms.get();
    const int used = nextBand;
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int band = 1; band < used; ++band) {
            const uint32_t *bandCounts = counts + size_t(band) * MP_HISTOGRAM_BINS;
            for (int b = first; b < end; ++b)
                counts[b] += bandCounts[b];
        }
    });
    float black = 0.0f, white = 1.0f;
    MP_WeighedBWPoints(counts, int64_t(width) * int64_t(height) * 3, 0.0f, black, white);

    if (!mix) {
        MP_RunTableSlices(MP_ToneTableSlices(),
                          [=](int first, int end) { MP_CalcBWPointTable(first, end, black, white, stretchLevels); });
        const size_t values = size_t(width) * 3;
        MP_RunQueuedPass(height, [=](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * values; i < size_t(endRow) * values; ++i)
                destination[i] = stretchLevels[destination[i]];
        });
    } else {
        MP_OperatorFrame frame(width, height, source, destination, params, kDynamicLuminanceLayerRow,
                               kDynamicLuminanceGeometryRow);
        // The stretched level of the chunk's curved samples in 0..1 units, as the mix reads
        // a processed image.
        constexpr int kSize = MP_MixChunk::kSize;
        // The stretch's table entries computed in the chunk's vectors rather than looked
        // up. The weighed points always leave a range (the white point lies past the
        // black one); the table's identity for an empty one is kept all the same, decided
        // once for the run.
        const float scale = 1.0f / (white - black);
        const auto mixStretched = [&](auto keepLevels) {
            const auto level = [black, scale](float x) {
                if constexpr (decltype(keepLevels)::value)
                    return x;
                return float(MP_BWPointLevel(x, black, scale) & 0xFFFF);
            };
            frame.runMixedBlocksQueued(
                [=](int x0, int y, const float(&)[3][kSize], float(&out)[3][kSize], int count) {
                    const uint16_t *px = curvedSamples + (size_t(y) * size_t(width) + size_t(x0)) * 3;
                    for (int i = 0; i < count; ++i) {
                        out[0][i] = level(float(px[3 * i])) * MP_INV_65535;
                        out[1][i] = level(float(px[3 * i + 1])) * MP_INV_65535;
                        out[2][i] = level(float(px[3 * i + 2])) * MP_INV_65535;
                    }
                });
        };
        if (white - black > 0.0f)
            mixStretched(std::false_type{});
        else
            mixStretched(std::true_type{});
    }
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

int32_t runDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                            int curveRuns)
{
    // The colour map in use gives each curve run luminance weights of its own source.
    if (MP_UI_GetOptionBits() > 0)
        return runChain(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                        curveRuns);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    return curveRuns == 1 ? runFused<1>(width, height, source, destination, params)
                          : runFused<2>(width, height, source, destination, params);
}

} // namespace

int32_t MP_calcPixelDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runDynamicLuminance(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, 1);
}

int32_t MP_calcPixelDoubleDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                           MP_Params *params)
{
    return runDynamicLuminance(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, 2);
}
