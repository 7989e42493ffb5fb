/*
 * Recolours RGB16 pictures in two ways: one darkens the channels row by row, the other replaces
 * blocks of pixels with the nearest colour of a fixed palette. Both entries check their arguments,
 * build an MP_OperatorFrame that reads the layer settings and prepares the geometry, and then
 * either store the effect directly or mix it with the source. The first hands a row or pixel
 * function to the effect runners, while the second walks its blocks in its own loop and averages
 * each one completely before writing it.
 */
#include "operators/effects/underwater_c64.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>

namespace
{

constexpr int kUnderWaterDepthRow = 0, kUnderWaterLayerRow = 1, kUnderWaterGeometryRow = 2;
constexpr int kC64RasterRow = 0, kC64LayerRow = 1, kC64GeometryRow = 2;
constexpr int kUnderWaterProgressInterval = 8;

// 8-bit red, green, blue; the order decides ties.
constexpr int kC64Palette[16][3] = {{0, 0, 0},       {255, 255, 255}, {104, 55, 43},  {112, 164, 178},
                                    {111, 61, 134},  {88, 141, 67},   {53, 40, 121},  {184, 199, 111},
                                    {111, 79, 37},   {67, 57, 0},     {154, 103, 89}, {68, 68, 68},
                                    {108, 108, 108}, {154, 210, 132}, {108, 94, 181}, {149, 149, 149}};

// The keep weight (14 bits) of a dimming factor k, held to 0..1 (a preset's depth of any
// size or none at all still gives a weight within 0..16384).
inline int64_t underWaterWeight(float k)
{
    // The product is truncated before the subtraction: k = 0.3 gives 16384 - 4915 = 11469. At k =
    // 0 the weight is 16384, so the later shift by 14 returns the sample unchanged; at k = 1 it is
    // 0 and the channel turns black.
    return 16384 - int64_t(MP_Clamp01(k) * 16384.0f);
}

// The weights depend on y but not on x, so one object serves a whole row.
struct UnderWaterRow {
    int64_t wr, wg, wb;

    UnderWaterRow(int y, int height, float depth)
    {
        const float g = float(y) / float(height) * 0.2f + depth;
        // With depth 0.5 the top row has g = 0.5 and the factors 0.75, 0.375 and 0, hence the
        // weights 4096, 10240 and 16384: a grey of 40000 becomes 10000, 25000, 40000. A negative
        // factor is clamped to 0, so green stays untouched up to g = 0.25 and blue up to 0.5.
        wr = underWaterWeight(g * 1.5f);
        wg = underWaterWeight((g - 0.25f) * 1.5f);
        wb = underWaterWeight((g - 0.5f) * 1.5f);
    }

    void apply(const uint16_t *in, uint16_t *out) const
    {
        out[0] = uint16_t((in[0] * wr) >> 14);
        out[1] = uint16_t((in[1] * wg) >> 14);
        out[2] = uint16_t((in[2] * wb) >> 14);
    }
};

} // namespace

int MP_C64PaletteIndex(int r, int g, int b)
{
    // The start value lies above the largest distance between two 8-bit colours, 3 x 255 x 255 =
    // 195075, so entry 0 always replaces it. The strict comparison below keeps the lower index on
    // a tie.
    int best = 0, bestDistance = 134217727;
    for (int i = 0; i < 16; ++i) {
        const int dr = r - kC64Palette[i][0], dg = g - kC64Palette[i][1], db = b - kC64Palette[i][2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int32_t MP_calcPixelUnderWater(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    // This has to precede the frame, whose constructor dereferences params.
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    MP_OperatorFrame frame(width, height, source, destination, params, kUnderWaterLayerRow, kUnderWaterGeometryRow);
    const float depth = params->p[kUnderWaterDepthRow][0];
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [height, depth](int, int y, const uint16_t *px) {
                // The dimmed colour passes through 16-bit samples, so the mix starts from the same
                // truncated values that the direct rows store.
                uint16_t dimmed[3];
                UnderWaterRow(y, height, depth).apply(px, dimmed);
                return MP_ColorFromRGB16(dimmed);
            },
            kUnderWaterProgressInterval);
    } else {
        const size_t rowValues = size_t(width) * 3;
        MP_RunEffectRows(
            frame,
            [=](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const UnderWaterRow row(y, height, depth);
                    // Widened before multiplying, so that the sample index of a large picture does
                    // not overflow an int.
                    const size_t start = size_t(y) * rowValues;
                    for (size_t i = start; i < start + rowValues; i += 3)
                        row.apply(source + i, destination + i);
                }
            },
            kUnderWaterProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelC64(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    MP_OperatorFrame frame(width, height, source, destination, params, kC64LayerRow, kC64GeometryRow);
    // Held to the slider's 1..10 rows: a preset's value outside 0..1 (or none) would give
    // blocks of no height, which never advance, or of any size.
    const int e = std::clamp(int(MP_Clamp01(params->p[kC64RasterRow][0]) * 9.0f + 1.0f + 0.05f), 1, 10);
    const bool mix = frame.mixNeeded();
    const bool geometry = params->geometry_needed != 0;
    // Fetched once for the run and after the frame has prepared the geometry sets. The pointer is
    // null just when geometry is false, and the pixel loop then uses opacity 1 without touching
    // it.
    const MP_GeometryTables *tables = geometry ? MP_CalcGeometryTables() : nullptr;
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();

    for (int top = 0; top < height; top += e) {
        // Nothing is queued here, so the abort flag is looked at between the rows of blocks.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        const int bottom = std::min(top + e, height);
        for (int left = 0; left < width; left += 2 * e) {
            const int right = std::min(left + 2 * e, width);
            int64_t sum[3] = {0, 0, 0};
            // The whole block is summed before any of its pixels is stored; with one buffer for
            // source and destination, writing earlier would feed palette colours into the mean.
            for (int y = top; y < bottom; ++y) {
                const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(left)) * 3;
                for (int x = left; x < right; ++x, px += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += px[c];
            }
            // Counts the pixels really inside the picture and is at least 1, as both loops start a
            // block only within the borders. At width 25 and e = 10 the second block spans columns
            // 20 to 24, so it divides by 5 per row.
            const int64_t count = int64_t(bottom - top) * (right - left);
            const int *entry = kC64Palette[MP_C64PaletteIndex(int(sum[0] / count) >> 8, int(sum[1] / count) >> 8,
                                                              int(sum[2] / count) >> 8)];
            // An 8-bit entry is scaled by 256, not 257, so palette white is 65280 / 65535,
            // slightly below full scale.
            const MP_Color effect{float(entry[0] * 256) * MP_INV_65535, float(entry[1] * 256) * MP_INV_65535,
                                  float(entry[2] * 256) * MP_INV_65535};
            for (int y = top; y < bottom; ++y) {
                const size_t rowStart = size_t(y) * size_t(width) * 3;
                for (int x = left; x < right; ++x) {
                    const size_t i = rowStart + size_t(x) * 3;
                    if (!mix) {
                        MP_StoreRGB16(effect, destination + i);
                        continue;
                    }
                    const float t = geometry ? MP_calcGeometryMethodOpacity(tables, x, y, params) : 1.0f;
                    const MP_Color s = MP_ColorFromRGB16(source + i);
                    MP_StoreRGB16(MP_FinalMixColor(s, effect, t, mode, opacity), destination + i);
                }
            }
        }
        // Tests the block's lower edge, so reports thin out when e does not divide 1024: with e =
        // 10 the edges meet a multiple of 1024 only every 5120 rows, apart from a last edge cut at
        // the picture's height.
        if (bottom % 1024 == 0)
            MP_ReportOperatorProgress(float(bottom) / float(height));
    }
    return MP_SUCCESS;
}
