/*
 * Turns an RGB16 picture into a chalk drawing through a chain of full-picture passes, each run in
 * bands of rows. A smoothed copy feeds both the hue plane and the edge plane; edge values are then
 * stamped as cones into a single chalk plane, which the paper texture scales down and whose
 * strongest value sets the final stretch. The last pass uses that plane as the weight between
 * board and hue. Each pass needs the previous planes complete, because stamps cross band borders
 * and the smoothed buffer is finally overwritten with the result.
 */
#include "operators/artwork/chalk.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/denoise_min_max.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kChalkTypeRow = 0, kChalkDetailRow = 1, kChalkFinenessRow = 2, kChalkBleachRow = 3, kChalkBlendRow = 4,
              kChalkBoardRow = 5, kChalkLayerRow = 6, kChalkGeometryRow = 7;
// The smoothing's rows in its own record.
constexpr int kChalkSmoothSharpnessRow = 0, kChalkSmoothMaskRow = 1, kChalkSmoothLayerRow = 2,
              kChalkSmoothGeometryRow = 3;

float chalkSlider(const MP_Params *params, int row)
{
    // Holding the value to 0..1 here lets callers take its square root and convert it to table or
    // texture numbers without checks of their own.
    return MP_Clamp01(params->p[row][0]);
}

// Hue rows: each pixel bleached toward white by `bleach` (16384 = white), then scaled so
// that its largest channel is full. In chunks of channel arrays, so that the square
// roots and divisions run side by side.
void chalkHueRows(const uint16_t *smoothed, uint16_t *hues, int width, int bleach, int firstRow, int endRow)
{
    constexpr int kChunk = 256;
    // The weights add up to 16384, so the sum below peaks at 65535 x 16384 and fits a signed int.
    // With bleach 4096, a channel of 20000 becomes (4096 x 65535 + 20000 x 12288) >> 14 = 31383.
    const int white = bleach * 65535, keep = 16384 - bleach;
    const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
    for (size_t start = first; start < end; start += kChunk) {
        const int count = int(std::min<size_t>(kChunk, end - start));
        const uint16_t *in = smoothed + 3 * start;
        uint16_t *out = hues + 3 * start;
        float f[3][kChunk];
        int result[3][kChunk];
        // The + 1 keeps every channel above zero, so neither the length nor the largest share can
        // be a zero divisor. A black pixel gets three equal channels and therefore ends up white,
        // even without bleaching.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < count; ++i)
                f[c][i] = float(((white + int(in[3 * i + c]) * keep) >> 14) + 1) / 65535.0f;
        for (int i = 0; i < count; ++i) {
            const float length = std::sqrt(f[0][i] * f[0][i] + f[1][i] * f[1][i] + f[2][i] * f[2][i]);
            const float n0 = f[0][i] / length, n1 = f[1][i] / length, n2 = f[2][i] / length;
            const float largest = std::max(std::max(n0, n1), n2);
            // Float rounding may carry the largest channel past full scale; the limit keeps the
            // later narrowing to 16 bits from wrapping to near 0.
            result[0][i] = std::min(int(n0 * 65535.0f / largest), 65535);
            result[1][i] = std::min(int(n1 * 65535.0f / largest), 65535);
            result[2][i] = std::min(int(n2 * 65535.0f / largest), 65535);
        }
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = uint16_t(result[c][i]);
    }
}

// Edge rows: the eight differences of the channel sum to the clamped neighbours, through
// the edge curve.
void chalkEdgeRows(const uint16_t *smoothed, uint16_t *edges, const float *curve, int width, int height, int firstRow,
                   int endRow)
{
    const size_t rowValues = size_t(width) * 3;
    const auto sum = [](const uint16_t *row, int x) {
        const uint16_t *px = row + size_t(x) * 3;
        return int(px[0]) + int(px[1]) + int(px[2]);
    };
    for (int y = firstRow; y < endRow; ++y) {
        // At the picture's border the clamped rows and columns repeat the outermost pixels, so the
        // missing neighbours count as little or no difference and the frame draws no edge of its
        // own.
        const uint16_t *rows[3] = {smoothed + size_t(std::max(y - 1, 0)) * rowValues, smoothed + size_t(y) * rowValues,
                                   smoothed + size_t(std::min(y + 1, height - 1)) * rowValues};
        uint16_t *out = edges + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int columns[3] = {std::max(x - 1, 0), x, std::min(x + 1, width - 1)};
            const int centre = sum(rows[1], x);
            int differences = 0;
            // The loops visit nine cells, but the centre adds 0, which is why the total is divided
            // by 8.
            for (const uint16_t *row : rows)
                for (int column : columns)
                    differences += std::abs(centre - sum(row, column));
            // The shift averages eight differences and the 3 undoes the channel sum, so the index
            // is at most 65535, the table's last entry. Three neighbours whose sums are 24000 away
            // give 72000 >> 3 = 9000, and 9000 / 3 = index 3000.
            out[x] = uint16_t(int(curve[(differences >> 3) / 3]));
        }
    }
}

// Raises `target` to `value` unless a stamp already raised it as high. Stamps of other
// bands may raise the same value at once: every access is atomic, and the maximum does
// not depend on their order.
inline void chalkRaise(uint16_t &target, uint16_t value)
{
    std::atomic_ref<uint16_t> cell(target);
    uint16_t held = cell.load(std::memory_order_relaxed);
    // A failed exchange reloads `held`, so the loop ends as soon as another band has stored
    // something at least as high. Relaxed order is enough because only the cell's own value
    // matters while stamping.
    while (held < value && !cell.compare_exchange_weak(held, value, std::memory_order_relaxed)) {
    }
}

// Stamp rows: each pixel's cone of reach E / 65535 x reach, clipped to the picture.
void chalkStampRows(const uint16_t *edges, uint16_t *chalk, int width, int height, float reach, int firstRow,
                    int endRow)
{
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < width; ++x) {
            const int edge = edges[size_t(y) * size_t(width) + size_t(x)];
            // Edge strength sets both the size and the height of the cone. With reach 100, an edge
            // of 30000 gives r = 45, and 9 pixels away it raises the plane to about (1 - 81 /
            // 2025) x 30000 = 28800.
            const int r = int(float(edge) / 65535.0f * reach);
            if (r <= 0)
                continue;
            const int r2 = r * r;
            const float radiusSquared = float(r2);
            const float strength = float(edge);
            // |dy| < r: a row at distance r holds no offset with dx^2 + dy^2 < r^2.
            for (int dy = std::max(1 - r, -y), lastDy = std::min(r - 1, height - 1 - y); dy <= lastDy; ++dy) {
                // The widest dx with dx^2 + dy^2 < r^2 (rest >= 1, so half >= 0).
                const int rest = r2 - dy * dy;
                // The float root is only a first guess; the two loops settle it in integers, since
                // the comparison is strict. For r = 5 and dy = 3, rest is 16 and the root 4, but 4
                // x 4 is not below 16, so half becomes 3.
                int half = int(std::sqrt(float(rest)));
                while (half > 0 && half * half >= rest)
                    --half;
                while ((half + 1) * (half + 1) < rest)
                    ++half;
                const int firstDx = std::max(-half, -x), lastDx = std::min(half, width - 1 - x);
                // This row may belong to another band, hence the atomic raise for each pixel.
                uint16_t *row = chalk + size_t(y + dy) * size_t(width) + size_t(x);
                for (int dx = firstDx; dx <= lastDx; ++dx)
                    chalkRaise(row[dx], uint16_t(int((1.0f - float(dx * dx + dy * dy) / radiusSquared) * strength)));
            }
        }
}

} // namespace

int32_t MP_calcPixelChalkPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // The 0.05 absorbs rounding in stored sliders: 0.3333 gives 0.9999 + 0.05 and selects paper 1
    // instead of falling back to 0.
    const int paper = std::clamp(int(chalkSlider(params, kChalkTypeRow) * 3.0f + 0.05f), 0, MP_CHALK_TEXTURE_COUNT - 1);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_CHALK_TEXTURE_FIRST_SLOT + paper);
    // The sampler indexes three bytes a pixel: any other layout is no paper.
    if (!slot || !slot->pixels || slot->channels != 3 || slot->width < 1 || slot->height < 1)
        return MP_OUTOFMEMORY;
    const uint8_t *texture = slot->pixels;
    const int textureWidth = slot->width, textureHeight = slot->height;

    const size_t pixels = size_t(width) * size_t(height);
    // Holds the smoothed picture at first and the finished drawing at the end.
    const MP_WorkBuffer smoothedBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer hueBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer edgeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer chalkBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    std::unique_ptr<MP_Params> smoothing(new (std::nothrow) MP_Params(*params));
    MP_EffectTable curve;
    if (!smoothedBuffer || !hueBuffer || !edgeBuffer || !chalkBuffer || !smoothing || !curve.allocate())
        return MP_OUTOFMEMORY;
    uint16_t *smoothed = smoothedBuffer.as<uint16_t>();
    uint16_t *hues = hueBuffer.as<uint16_t>();
    uint16_t *edges = edgeBuffer.as<uint16_t>();
    uint16_t *chalk = chalkBuffer.as<uint16_t>();

    const float detail = chalkSlider(params, kChalkDetailRow);
    // Runs from 0.9 at no detail down to 0.25 at full detail. The curve drops everything whose
    // power is below 0.2, so the faintest edge that still draws moves from about 0.167 of the
    // range to 0.0016.
    const float exponent = (1.0f - std::sqrt(detail)) * 0.65f + 0.25f;
    const float fineness = chalkSlider(params, kChalkFinenessRow);
    // A picture 6000 pixels wide gets a reach of 120 at fineness 0 and 60 at fineness 1; the floor
    // of 7 applies to longer sides below 350.
    const float reach = std::max(7.0f, float(std::max(width, height)) * 0.02f) * ((1.0f - fineness) * 0.5f + 0.5f);
    float zoom = fineness * 20.0f + 2.0f;
    if (paper == 1 || paper == 2)
        zoom *= 0.4f;
    const int bleach = int(chalkSlider(params, kChalkBleachRow) * 16384.0f);
    const float photoShare = chalkSlider(params, kChalkBlendRow);
    float board[3];
    // The board's part of the ground is the same for every pixel, so it is weighted once here; the
    // last pass only adds the photograph's share.
    for (int c = 0; c < 3; ++c)
        board[c] = MP_Clamp01(params->p[kChalkBoardRow][2 + c]) * 65535.0f * (1.0f - photoShare);

    const MP_ProgressWindowScope progress;
    // The smoothing reports into the first tenth of the range, the stamps into the rest.
    MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset, progress.saved().scale * 0.1f});
    {
        // Rows 0 to 3 mean something else to the smoothing than to the chalk, so they are
        // overwritten in a private copy and the caller's record keeps its values for the frame at
        // the end.
        MP_Params &copy = *smoothing;
        copy.p[kChalkSmoothSharpnessRow][0] = 1.0f;
        constexpr float kCurveX[6] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
        for (int point = 0; point < 6; ++point) {
            copy.p[kChalkSmoothMaskRow][2 * point] = kCurveX[point];
            copy.p[kChalkSmoothMaskRow][2 * point + 1] = 1.0f;
        }
        copy.p[kChalkSmoothLayerRow][0] = 0.0f;
        copy.p[kChalkSmoothLayerRow][1] = 100.0f;
        std::fill(std::begin(copy.p[kChalkSmoothGeometryRow]), std::end(copy.p[kChalkSmoothGeometryRow]), 0.0f);
        copy.geometry_needed = 0;
        // Without its result the chalk would be drawn from an unwritten picture.
        const int32_t smoothResult = MP_calcPixelDeNoiseMinMax(width, height, source, smoothed, 6, 6, &copy);
        if (smoothResult != MP_SUCCESS)
            return smoothResult;
        // `copy` refers to this record, so it must not be used beyond this point.
        smoothing.reset();
    }
    MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset + progress.saved().scale * 0.1f,
                          progress.saved().scale * 0.9f});

    MP_RunEffectPasses(
        height, 0, [&](int firstRow, int endRow) { chalkHueRows(smoothed, hues, width, bleach, firstRow, endRow); });
    float *curveValues = curve.data();
    MP_RunTableSlices(MP_UI_GetThreadCount(), [curveValues, exponent](int first, int end) {
        // With exponent 0.5, entry 16384 has the power 0.5 and becomes (0.5 - 0.2) / 0.8 of full
        // scale, about 24576; entry 65535 stays at full scale.
        for (int i = first; i < end; ++i)
            curveValues[i] = std::max(0.0f, std::pow(float(i) / 65535.0f, exponent) - 0.2f) / 0.8f * 65535.0f;
    });
    // The edge bands also clear the chalk plane, which must be clear before any stamp.
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        chalkEdgeRows(smoothed, edges, curveValues, width, height, firstRow, endRow);
        std::memset(chalk + size_t(firstRow) * size_t(width), 0,
                    size_t(endRow - firstRow) * size_t(width) * sizeof(uint16_t));
    });

    MP_RunEffectPasses(height, 1, [&](int firstRow, int endRow) {
        chalkStampRows(edges, chalk, width, height, reach, firstRow, endRow);
    });

    // The paper: m = max(width, height) maps the picture's longer side onto zoom copies.
    const float side = float(std::max(width, height));
    std::atomic<int> strongest{0};
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        int bandStrongest = 0;
        for (int y = firstRow; y < endRow; ++y) {
            // Both axes divide by the longer side, so the paper is not stretched with the
            // picture's shape. At zoom 2 and a 512 pixel texture the longer side runs from -512 to
            // just under 512, so the lookup has to wrap.
            const float v = (float(y) / side - 0.5f) * float(textureHeight) * zoom;
            uint16_t *row = chalk + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const float u = (float(x) / side - 0.5f) * float(textureWidth) * zoom;
                const int grain = MP_tex2D8intBilinearSeemlessGInt(u, v, textureWidth, textureHeight, texture);
                // Splitting the 16 bit shift into 2 and 14 keeps the product within a signed int
                // for grains up to 65535. A grain of 32768 halves the chalk.
                row[x] = uint16_t(((grain >> 2) * int(row[x])) >> 14);
                bandStrongest = std::max(bandStrongest, int(row[x]));
            }
        }
        // Each band merges its own maximum once, which avoids contention on the shared value at
        // every pixel.
        int held = strongest.load(std::memory_order_relaxed);
        while (held < bandStrongest && !strongest.compare_exchange_weak(held, bandStrongest)) {
        }
    });
    // An edgeless picture leaves the plane at 0; the substitute avoids a division by zero, and
    // every weight stays 0, so only the board shows.
    const float top = strongest > 0 ? float(strongest.load()) / 65535.0f : 0.001f;
    const float stretch = 1.0f / top;

    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i) {
            const float w = float(std::min(int(float(chalk[i]) * stretch), 65535)) / 65535.0f;
            // The ground takes the unsmoothed photograph, so `source` must still be unchanged
            // here; `smoothed` is free to receive the result because hues and edges were already
            // derived from it.
            const uint16_t *px = source + 3 * i;
            for (int c = 0; c < 3; ++c) {
                const float ground = float(px[c]) * photoShare + board[c];
                smoothed[3 * i + c] =
                    uint16_t(std::clamp(int(ground * (1.0f - w) + float(hues[3 * i + c]) * w), 0, 65535));
            }
        }
    });
    // An aborted run may have left `smoothed` incomplete, so it must return before anything is
    // copied out.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    MP_OperatorFrame frame(width, height, source, smoothed, params, kChalkLayerRow, kChalkGeometryRow);
    frame.finish(smoothed);
    MP_ReportOperatorDone();
    // Copying comes last because the frame still works with `source`, which may be the same buffer
    // as `destination`.
    return MP_CopyBuiltResult(destination, smoothed, pixels);
}
