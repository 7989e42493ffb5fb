#include "operators/effects/cubes.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

constexpr int kCubifySizeRow = 0, kCubifyTransparencyRow = 1, kCubifyBorderRow = 2, kCubifyLayerRow = 4,
              kCubifyGeometryRow = 5;
constexpr int kCubifyProgressInterval = 8;

// The cells of one run and what stamping them reads. Cells are indexed by row of cells k
// and column j; the averages are filled before any cell is stamped, so that the stamping
// can run in bands of image rows, each band drawing every cell that reaches into it in
// the order the cells are laid, and the layer comes out as if they were laid one by one.
struct CubifyCells {
    const uint16_t *source;
    const uint16_t *texels; // the level's band of the cube picture, row 0 its first row
    uint16_t *layer;        // the cube layer, width x height RGB16
    uint16_t *averages;     // 3 per cell
    int width, height;
    int textureWidth;
    int half;    // o
    int advance; // 2o - h, from one row of cells to the next
    int rows, columns;
    float own; // e

    int centreRow(int k) const { return -2 * half + k * advance; }
    int centreColumn(int k, int j) const { return (k % 2 == 0 ? -2 * half : -half) + j * 2 * half; }
    const uint16_t *texel(int column, int row) const
    {
        return texels + (size_t(row) * size_t(textureWidth) + size_t(column)) * 3;
    }

    // The average colour of the cube pixels of every cell of rows of cells first..end-1.
    void average(int first, int end) const
    {
        for (int k = first; k < end; ++k) {
            const int w = centreRow(k);
            const int top = std::max(0, w - half), bottom = std::min(height, w + half);
            for (int j = 0; j < columns; ++j) {
                const int x = centreColumn(k, j);
                const int left = std::max(0, x - half), right = std::min(width, x + half);
                // A cell holds at most 50 x 50 pixels: 32 bits hold their sums.
                uint32_t sums[3] = {0, 0, 0}, count = 0;
                for (int r = top; r < bottom; ++r) {
                    const uint16_t *px = source + (size_t(r) * size_t(width) + size_t(left)) * 3;
                    const uint16_t *t = texel(left - x + half, r - w + half);
                    for (int c = left; c < right; ++c, px += 3, t += 3)
                        if (t[0] != 0) {
                            sums[0] += px[0];
                            sums[1] += px[1];
                            sums[2] += px[2];
                            ++count;
                        }
                }
                uint16_t *mean = averages + (size_t(k) * size_t(columns) + size_t(j)) * 3;
                for (int ch = 0; ch < 3; ++ch)
                    mean[ch] = uint16_t(count ? sums[ch] / count : 0);
            }
        }
    }

    // Rows firstRow..endRow-1 of the cube layer: cleared, then every cell that reaches
    // into them stamped over them in laying order.
    void stamp(int firstRow, int endRow) const
    {
        std::memset(layer + size_t(firstRow) * size_t(width) * 3, 0,
                    size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(uint16_t));
        const float mix = 1.0f - own;
        // The first row of cells whose lowest row w + o - 1 reaches firstRow.
        for (int k = std::max(0, (firstRow + half + 1 + advance - 1) / advance); k < rows; ++k) {
            const int w = centreRow(k);
            if (w - half >= endRow)
                break;
            const int top = std::max(firstRow, w - half), bottom = std::min(endRow, w + half);
            for (int j = 0; j < columns; ++j) {
                const int x = centreColumn(k, j);
                const int left = std::max(0, x - half), right = std::min(width, x + half);
                const uint16_t *mean = averages + (size_t(k) * size_t(columns) + size_t(j)) * 3;
                const float base[3] = {mix * float(mean[0]), mix * float(mean[1]), mix * float(mean[2])};
                for (int r = top; r < bottom; ++r) {
                    const size_t at = (size_t(r) * size_t(width) + size_t(left)) * 3;
                    const uint16_t *px = source + at;
                    uint16_t *out = layer + at;
                    const uint16_t *t = texel(left - x + half, r - w + half);
                    for (int c = left; c < right; ++c, px += 3, out += 3, t += 3) {
                        if (t[0] == 0)
                            continue;
                        for (int ch = 0; ch < 3; ++ch) {
                            const float v = (float(px[ch]) * own + base[ch]) * float(t[ch]) * 1.5f / 65535.0f;
                            out[ch] = uint16_t(int(std::min(65535.0f, v)));
                        }
                    }
                }
            }
        }
    }
};

// The colour of one pixel from its picture and cube-layer samples, 0..1.
struct CubifyBlend {
    const float *curve; // 65536 entries

    float weight(const uint16_t *px) const
    {
        const int index = int(float(int(px[0]) + int(px[1]) + int(px[2])) * 0.33333f);
        // A curve of points beyond any range from a preset may leave no number at all.
        return MP_Clamp01(curve[std::min(index, MP_EFFECT_TABLE_SIZE - 1)]);
    }
    static float channel(float m, uint16_t v, uint16_t cube)
    {
        return std::min(1.0f, ((1.0f - m) * float(v) + m * float(cube)) * MP_INV_65535);
    }
    MP_Color colour(const uint16_t *px, const uint16_t *cube) const
    {
        const float m = weight(px);
        return {channel(m, px[0], cube[0]), channel(m, px[1], cube[1]), channel(m, px[2], cube[2])};
    }
};

} // namespace

int32_t MP_calcPixelCubify(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const int level = std::clamp(int(MP_Clamp01(params->p[kCubifySizeRow][0]) * 7.0f + 1.0f), 1, 8);
    const int border = std::clamp(int(MP_Clamp01(params->p[kCubifyBorderRow][0]) * 8.0f + 0.05f), 0, 8);
    const int half = border + 2 * level + 1;
    const int firstTexelRow = MP_CUBES_LEVEL_ROWS * (level - 1);

    // The level's window must lie inside the cube picture, whatever size the slot holds.
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_CUBES_TEXTURE_SLOT);
    if (!slot || !slot->pixels || slot->channels != 6 || slot->width < 2 * half ||
        slot->height < firstTexelRow + 2 * half)
        return MP_OUTOFMEMORY;

    CubifyCells cells{};
    cells.source = source;
    cells.texels = reinterpret_cast<const uint16_t *>(slot->pixels) + size_t(firstTexelRow) * size_t(slot->width) * 3;
    cells.width = width;
    cells.height = height;
    cells.textureWidth = slot->width;
    cells.half = half;
    cells.advance = 2 * half - level;
    cells.own = MP_Clamp01(params->p[kCubifyTransparencyRow][0]);
    // Rows of cells while w < height + 2o, cells of a row while x < width + 2o (even rows)
    // or width + 3o (odd rows): the same count for both.
    cells.rows = (height + 4 * half + cells.advance - 1) / cells.advance;
    cells.columns = (width + 4 * half + 2 * half - 1) / (2 * half);

    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer layer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_WorkBuffer averages = MP_GetWorkBuffer<uint16_t>(size_t(cells.rows) * size_t(cells.columns) * 3);
    MP_EffectTable curve;
    if (!layer || !averages || !curve.allocate())
        return MP_OUTOFMEMORY;
    cells.layer = layer.as<uint16_t>();
    cells.averages = averages.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, destination, params, kCubifyLayerRow, kCubifyGeometryRow);
    MP_MT_RunEffectTable(MP_calcSplineTableTask, curve.data(), 0.0f, MP_UI_GetThreadCount(), params);
    MP_RunQueuedPass(cells.rows, [&cells](int first, int end) { cells.average(first, end); });
    MP_RunQueuedPass(height, [&cells](int firstRow, int endRow) { cells.stamp(firstRow, endRow); });
    // A stage cut short by an abort leaves table entries, averages or layer rows unwritten.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const CubifyBlend blend{curve.data()};
    const uint16_t *cube = cells.layer;
    // Each pixel reads the picture and the layer at its own place only: the result goes
    // straight to the destination.
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&blend, cube, width](int x, int y, const uint16_t *px) {
                return blend.colour(px, cube + (size_t(y) * size_t(width) + size_t(x)) * 3);
            },
            kCubifyProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&blend, source, destination, cube, width](int firstRow, int endRow) {
                const size_t first = size_t(firstRow) * size_t(width) * 3, end = size_t(endRow) * size_t(width) * 3;
                for (size_t i = first; i < end; i += 3) {
                    const MP_Color c = blend.colour(source + i, cube + i);
                    destination[i] = MP_StoreUnit(c.r);
                    destination[i + 1] = MP_StoreUnit(c.g);
                    destination[i + 2] = MP_StoreUnit(c.b);
                }
            },
            kCubifyProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
