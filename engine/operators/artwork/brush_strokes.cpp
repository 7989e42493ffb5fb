#include "operators/artwork/brush_strokes.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/grey16_masks.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/effects/relief_shading.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kBrushLayerRow = 7, kBrushGeometryRow = 8;
constexpr int kPaintbrushTypeRow = 0, kPaintbrushLayersRow = 1, kPaintbrushSizeRow = 2, kPaintbrushOpacityRow = 3,
              kPaintbrushRandomRow = 4, kPaintbrushReliefRow = 5, kPaintbrushLightRow = 6;
constexpr int kAquaTypeRow = 0, kAquaLayersRow = 1, kAquaOpacityRow = 2, kAquaDetailRow = 3, kAquaFinenessRow = 4,
              kAquaSmoothingRow = 5, kAquaRandomRow = 6;
// The wax picture's rows, as the relief stage fills them.
constexpr int kBrushWaxRadiusRow = 0, kBrushWaxSharpnessRow = 1, kBrushWaxLightRow = 2, kBrushWaxLayerRow = 3,
              kBrushWaxGeometryRow = 4;
constexpr int32_t kBrushSeed = 305419896;
constexpr int kBrushJitterSize = 65536;
// Texels below this mask value are outside the brush.
constexpr int kBrushMinMask = 4;

// The engine's generator (state x 214013 + 2531011, bits 16..30) as a value of the run.
struct BrushRandom {
    uint32_t state = uint32_t(kBrushSeed);
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
    // "Zufall": each step seeds from two draws.
    void reseed(int count)
    {
        for (int i = 0; i < count; ++i) {
            const uint32_t r1 = uint32_t(next()), r2 = uint32_t(next());
            state = ((r1 & 0x7FFFu) << 16) + (r2 & 0x7FFFu);
        }
    }
};

// The mask values of a brush slot, one byte a texel; empty when the slot holds no 16-bit
// RGB texture.
struct BrushTexture {
    std::vector<uint8_t> mask;
    int width = 0, height = 0;

    bool load(int slot)
    {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        if (!record || !record->pixels || record->channels != 6 || record->width < 1 || record->height < 1)
            return false;
        width = record->width;
        height = record->height;
        const auto *texels = reinterpret_cast<const uint16_t *>(record->pixels);
        try {
            mask.resize(size_t(width) * size_t(height));
        } catch (const std::bad_alloc &) {
            return false;
        }
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = uint8_t(texels[3 * i + 1] >> 8);
        return true;
    }
};

// One layer of strokes: half-size c, grid step d, the jitter table and the brush stretched
// over the 2c x 2c pixels of a stroke. The stretched brush holds the cover of each pixel
// three times (one per channel), 0 where the texel lies outside the brush: the formula
// then keeps the old value exactly, so the loops need no branch. With a detail mask, a
// stroke paints only where the mask at its grid point lies in [low, high).
struct BrushLayer {
    int c = 1, d = 2;
    std::vector<int> jitter = std::vector<int>(size_t(kBrushJitterSize));
    int jitterMin = 0, jitterMax = 0;
    std::vector<uint16_t> cover; // 2c rows of 2c x 3 values
    std::vector<int32_t> inside; // per row, the texels inside the brush left of each column (2c + 1)
    int low = 0, high = 0;

    void prepare(const BrushTexture &brush)
    {
        const auto [lo, hi] = std::minmax_element(jitter.begin(), jitter.end());
        jitterMin = *lo;
        jitterMax = *hi;
        const int side = 2 * c;
        cover.resize(size_t(side) * size_t(side) * 3);
        inside.resize(size_t(side) * size_t(side + 1));
        std::vector<int> texelColumn(static_cast<size_t>(side));
        for (int t = 0; t < side; ++t)
            texelColumn[size_t(t)] = int(int64_t(t) * brush.width / side);
        for (int ty = 0; ty < side; ++ty) {
            const uint8_t *maskRow =
                brush.mask.data() + size_t(int64_t(ty) * brush.height / side) * size_t(brush.width);
            uint16_t *coverRow = cover.data() + size_t(ty) * size_t(side) * 3;
            int32_t *insideRow = inside.data() + size_t(ty) * size_t(side + 1);
            insideRow[0] = 0;
            for (int tx = 0; tx < side; ++tx) {
                const int k = maskRow[texelColumn[size_t(tx)]];
                const uint16_t kept = k >= kBrushMinMask ? uint16_t(k) : 0;
                coverRow[3 * tx] = coverRow[3 * tx + 1] = coverRow[3 * tx + 2] = kept;
                insideRow[tx + 1] = insideRow[tx] + (kept != 0);
            }
        }
    }
    int gridCount(int size) const { return (size + 2 * c + d - 1) / d; }
};

// The painting of one run: the source the colours come from, the canvas, the brush.
struct BrushPainter {
    const uint16_t *source;
    uint16_t *canvas;
    int width, height;
    const uint8_t *mask;
    const uint16_t *detail;         // null: every stroke paints
    int opacity;                    // 14-bit
    std::atomic<bool> *workMissing; // set by a band that could not have its work values

    // Canvas rows [firstRow, endRow) of one layer: every stroke in grid order, so a later
    // stroke paints over an earlier one whichever band the rows belong to.
    void paintRows(const BrushLayer &layer, int firstRow, int endRow) const
    {
        const std::unique_ptr<int32_t[]> work(new (std::nothrow) int32_t[size_t(layer.c) * 6]);
        if (!work) {
            workMissing->store(true);
            return;
        }
        const int c = layer.c, d = layer.d, side = 2 * c;
        const int *jitter = layer.jitter.data();
        const int columns = layer.gridCount(width), rows = layer.gridCount(height);
        // Grid rows whose strokes may reach the band: top = y0 + J - c with y0 = i d - c.
        const int firstGrid = std::max(0, (firstRow - layer.jitterMax) / d - 1);
        const int endGrid = std::min(rows, (endRow - layer.jitterMin + 2 * c) / d + 1);
        for (int i = firstGrid; i < endGrid; ++i) {
            const int y0 = i * d - c;
            const float keyRow = float(y0) * 0.71281826f * 31.0f;
            for (int j = 0; j < columns; ++j) {
                const int x0 = j * d - c;
                const int key = int(float(x0) * 0.1415926f * 17.0f + keyRow) & 0xFFFF;
                const int top = y0 + jitter[kBrushJitterSize - 1 - key] - c;
                if (top >= endRow || top + side <= firstRow)
                    continue;
                const int left = x0 + jitter[key] - c;
                if (detail) {
                    const int v = detail[size_t(std::clamp(y0, 0, height - 1)) * size_t(width) +
                                         size_t(std::clamp(x0, 0, width - 1))];
                    if (v < layer.low || v >= layer.high)
                        continue;
                }
                paintStroke(layer, top, left, firstRow, endRow, work.get());
            }
        }
    }

    // Rows [firstRow, endRow) of one stroke. `work` holds 6c values.
    void paintStroke(const BrushLayer &layer, int top, int left, int firstRow, int endRow, int32_t *work) const
    {
        const int side = 2 * layer.c;
        const int x0 = std::max(left, 0), x1 = std::min(left + side, width);
        const int y0 = std::max(top, 0), y1 = std::min(top + side, height);
        if (x0 >= x1 || y0 >= y1)
            return;
        const int values = (x1 - x0) * 3;
        const size_t coverStart = size_t(x0 - left) * 3;
        // The stroke's colour from all its rows, also those of other bands. Each column
        // sums at most 2c values of 8191 in 32 bits; the whole can pass 2^32 / 8191
        // pixels, so the totals are 64-bit.
        int32_t *columnSums = work;
        std::fill(columnSums, columnSums + values, 0);
        int64_t count = 0;
        for (int y = y0; y < y1; ++y) {
            const uint16_t *coverRow = layer.cover.data() + size_t(y - top) * size_t(side) * 3 + coverStart;
            const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(x0)) * 3;
            for (int i = 0; i < values; ++i)
                columnSums[i] += int32_t(px[i] >> 3) & -int32_t(coverRow[i] != 0);
            const int32_t *insideRow = layer.inside.data() + size_t(y - top) * size_t(side + 1);
            count += insideRow[x1 - left] - insideRow[x0 - left];
        }
        if (count == 0)
            return;
        int64_t sums[3] = {0, 0, 0};
        for (int i = 0; i < values; i += 3) {
            sums[0] += columnSums[i];
            sums[1] += columnSums[i + 1];
            sums[2] += columnSums[i + 2];
        }
        const int keep = 16384 - opacity;
        int32_t *colourRow = work;
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t colour = int32_t(sums[ch] / count) * 8 * opacity;
            for (int i = ch; i < values; i += 3)
                colourRow[i] = colour;
        }
        const int bandFirst = std::max(y0, firstRow), bandEnd = std::min(y1, endRow);
        for (int y = bandFirst; y < bandEnd; ++y) {
            const uint16_t *coverRow = layer.cover.data() + size_t(y - top) * size_t(side) * 3 + coverStart;
            uint16_t *px = canvas + (size_t(y) * size_t(width) + size_t(x0)) * 3;
            for (int i = 0; i < values; ++i) {
                const int32_t old = px[i], k = coverRow[i];
                const int32_t mixed = (colourRow[i] + old * keep) >> 14;
                px[i] = uint16_t((old * (256 - k) + k * mixed) >> 8);
            }
        }
    }
};

// The layers of a run, each painted in one pass of one band per thread; progress after
// every fourth layer. MP_ABORTED when the abort flag stopped them, -1 when a layer's
// tables or a band's work values could not be had (a layer with a band left unpainted
// must not pass for the picture).
template <class LayerFn>
int32_t brushPaintLayers(const BrushPainter &painter, const BrushTexture &brush, int layers, BrushRandom &random,
                         LayerFn &&setUp)
{
    try {
        BrushLayer layer;
        for (int k = 0; k < layers; ++k) {
            setUp(k, layer, random);
            layer.prepare(brush);
            MP_RunBandPass(painter.height, MP_UI_GetThreadCount(),
                           [&](int firstRow, int endRow) { painter.paintRows(layer, firstRow, endRow); });
            if (MP_UI_GetAbort() != 0)
                return MP_ABORTED;
            if (painter.workMissing->load())
                return MP_OUTOFMEMORY;
            if (k % 4 == 0)
                MP_ReportOperatorProgress(float(k + 1) / float(layers) * 0.9f);
        }
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    return MP_SUCCESS;
}

// The canvas into the destination: mixed by layer mode, opacity and geometry, or copied.
void brushFinish(const MP_OperatorFrame &frame, const uint16_t *source, const uint16_t *canvas, uint16_t *destination,
                 MP_Params *params)
{
    const int width = frame.width(), height = frame.height();
    if (frame.mixNeeded())
        MP_MT_EffectBlend(width, height, source, canvas, destination, frame.layerMode(), frame.opacity(), params);
    else
        std::memcpy(destination, canvas, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
}

} // namespace

int32_t MP_calcPixelPaintbrush(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    BrushTexture brush;
    if (!brush.load(MP_PAINTBRUSH_FIRST_SLOT +
                    int(MP_Clamp01(params->p[kPaintbrushTypeRow][0]) * float(MP_PAINTBRUSH_COUNT - 1) + 0.05f)))
        return MP_OUTOFMEMORY;
    const int layers = int(MP_Clamp01(params->p[kPaintbrushLayersRow][0]) * 95.0f + 5.0f);
    const float size = float(brush.width) * MP_Clamp01(params->p[kPaintbrushSizeRow][0]) *
                       MP_Clamp01(params->previewscalingfactor) * 3.0f;
    const float opacity = MP_Clamp01(params->p[kPaintbrushOpacityRow][0]);
    const int reseeds = int(MP_Clamp01(params->p[kPaintbrushRandomRow][0]) * 1000.0f);
    const float relief = MP_Clamp01(params->p[kPaintbrushReliefRow][0]);

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer canvasBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // The relief's record, taken before the geometry sets of this run change row 8.
    std::unique_ptr<MP_Params> wax(relief > 0.01f ? new (std::nothrow) MP_Params(*params) : nullptr);
    if (!canvasBuffer || (relief > 0.01f && !wax))
        return MP_OUTOFMEMORY;
    uint16_t *canvas = canvasBuffer.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, destination, params, kBrushLayerRow, kBrushGeometryRow);
    std::memcpy(canvas, source, pixels * 3 * sizeof(uint16_t));
    BrushRandom random;
    random.reseed(reseeds);

    std::atomic<bool> workMissing{false};
    const int strokeOpacity = int(opacity * 16384.0f);
    const BrushPainter painter{source, canvas, width, height, brush.mask.data(), nullptr, strokeOpacity, &workMissing};
    const MP_ProgressWindowScope progress;
    const int32_t painted =
        brushPaintLayers(painter, brush, layers, random, [&](int k, BrushLayer &layer, BrushRandom &r) {
            const int a = std::max(1, int((1.0f - float(k) / float(layers) * 0.8f) * size));
            for (int &j : layer.jitter)
                j = r.next() % (2 * a) - a;
            layer.c = a;
            layer.d = 2 * a;
        });
    if (painted != MP_SUCCESS)
        return painted;
    brushFinish(frame, source, canvas, destination, params);

    if (wax) {
        MP_Params &copy = *wax;
        copy.p[kBrushWaxRadiusRow][0] = 0.1f;
        copy.p[kBrushWaxSharpnessRow][0] = 0.5f;
        copy.p[kBrushWaxLightRow][0] = params->p[kPaintbrushLightRow][0];
        copy.p[kBrushWaxLightRow][1] = params->p[kPaintbrushLightRow][1];
        copy.p[kBrushWaxLayerRow][0] = 0.0f;
        copy.p[kBrushWaxLayerRow][1] = relief * 100.0f;
        std::memcpy(copy.p[kBrushWaxGeometryRow], copy.p[kBrushGeometryRow], sizeof(copy.p[kBrushGeometryRow]));
        // The kernel rows stay the caller's: it filled them for the relief's reach.
        MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset + progress.saved().scale * 0.9f,
                              progress.saved().scale * 0.1f});
        MP_ChainedStep(MP_calcPixelWaxPaint(width, height, destination, destination, 6, 6, &copy));
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_SetProgressWindow(progress.saved());
    frame.reportDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelAquaPaintbrush(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    BrushTexture brush;
    if (!brush.load(MP_AQUABRUSH_FIRST_SLOT +
                    int(MP_Clamp01(params->p[kAquaTypeRow][0]) * float(MP_AQUABRUSH_COUNT - 1) + 0.05f)))
        return MP_OUTOFMEMORY;
    const int layers = int(MP_Clamp01(params->p[kAquaLayersRow][0]) * 19.0f + 2.0f);
    const float opacity = MP_Clamp01(params->p[kAquaOpacityRow][0]) * 0.99f + 0.01f;
    const float sensitivity = MP_Clamp01(params->p[kAquaDetailRow][0]);
    const float exponent = 1.0f + MP_Clamp01(params->p[kAquaFinenessRow][0]);
    const float overlap = float(layers) * 0.25f * (1.0f - MP_Clamp01(params->p[kAquaSmoothingRow][0]) * 0.9f);
    const int reseeds = int(MP_Clamp01(params->p[kAquaRandomRow][0]) * 1000.0f);
    const float size = float(brush.width) * MP_Clamp01(params->previewscalingfactor);

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer canvasBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer detailBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!canvasBuffer || !planeBuffer || !detailBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *canvas = canvasBuffer.as<uint16_t>();
    uint16_t *detail = detailBuffer.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, destination, params, kBrushLayerRow, kBrushGeometryRow);
    const int bands = MP_BandsPerThread * MP_UI_GetThreadCount();
    MP_FillLuminancePlane(width, height, source, planeBuffer.as<uint16_t>(), params, bands);
    MP_MT_CalcGrey16DetailMask(sensitivity, 0.0f, 1.0f, 0, bands, width, height, planeBuffer.as<uint16_t>(), detail,
                               params);
    MP_MT_NormalizeGrey16(detail, width, height, params);

    std::memset(canvas, 0xFF, pixels * 3 * sizeof(uint16_t));
    BrushRandom random;
    random.reseed(reseeds);

    std::atomic<bool> workMissing{false};
    const int strokeOpacity = int(opacity * 16384.0f);
    const BrushPainter painter{source, canvas, width, height, brush.mask.data(), detail, strokeOpacity, &workMissing};
    const MP_ProgressWindowScope progress;
    const int32_t painted =
        brushPaintLayers(painter, brush, layers, random, [&](int k, BrushLayer &layer, BrushRandom &r) {
            const float shrink = 1.0f - float(k) / float(layers) * 0.99f;
            const int f = std::max(2, int(std::pow(shrink, exponent) * size));
            for (int &j : layer.jitter)
                j = r.next() % (f / 2) - f / 4;
            layer.c = f;
            layer.d = f / 2;
            layer.low = int((float(k) - overlap) / float(layers) * 65535.0f);
            layer.high = int((float(k + 1) + overlap) / float(layers) * 65535.0f);
        });
    if (painted != MP_SUCCESS)
        return painted;
    brushFinish(frame, source, canvas, destination, params);
    frame.reportDone();
    return MP_SUCCESS;
}
