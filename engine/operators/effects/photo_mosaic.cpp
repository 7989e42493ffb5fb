/*
 * Rebuilds a picture as a mosaic of small tiles, cut either from the picture itself or from a
 * sheet held in a texture slot. Both entry points check their arguments, size the tiles, scale
 * each cut-out or sheet cell to the tile size and store it in several gamma variants. They then
 * hand over to one shared finishing step, which picks the closest tile for each block, tints it
 * towards the block's mean colour and draws it into a separate mosaic buffer. The tile list must
 * be complete before matching starts, because the parallel tasks read it without locks. The
 * destination is written only after the last block is matched.
 */
#include "operators/effects/photo_mosaic.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/resample.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{

// Both effects keep layer and geometry in the same rows, which is why they can share the finishing
// step. Rows 0 to 2 differ between them, except that row 2 is the toning in both.
constexpr int kMosaicLayerRow = 3, kMosaicGeometryRow = 4;
constexpr int kMosaicMinTile = 5;
constexpr int kMosaicGammaCount = 5;
// The order matters when scores tie: the search keeps the earliest tile, so the smaller exponents,
// which brighten, win over the larger ones.
constexpr float kMosaicGammas[kMosaicGammaCount] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
constexpr int kMosaicMaxCutouts = 10;

// The tile size and the tiles of one run, in creation order.
struct MosaicTiles {
    int width = 0, height = 0;
    // Counted in 16-bit values, not bytes; also the distance from one tile to the next in the
    // store.
    size_t values = 0; // per tile: width x height x 3
    int count = 0;
    MP_WorkBuffer store;

    // Must run before any tile is stored. The capacity is not kept, so the caller has to pass
    // exactly as many tiles as its loops will store; count starts at 0 and is raised by the
    // storing function.
    bool allocate(int imageWidth, int imageHeight, float fraction, int capacity)
    {
        // The tile takes the same fraction of each side and so roughly the picture's proportions,
        // until the minimum applies: at a fraction of 0.03 a picture 100 wide would get 3 and is
        // raised to 5. A tile may thus be larger than a tiny picture; the drawing clips it.
        width = std::max(kMosaicMinTile, int(float(imageWidth) * fraction));
        height = std::max(kMosaicMinTile, int(float(imageHeight) * fraction));
        values = size_t(width) * size_t(height) * 3;
        store = MP_GetWorkBuffer<uint16_t>(values * size_t(capacity));
        return bool(store);
    }
    uint16_t *tile(int i) const { return store.as<uint16_t>() + size_t(i) * values; }
};

// The gamma variants of a channel value, one table of 65536 entries per gamma: the
// integer part of (v / 65535)^gamma x 65535.
struct MosaicGammaTables {
    MP_WorkBuffer values;

    bool fill()
    {
        values = MP_GetWorkBuffer<uint16_t>(size_t(kMosaicGammaCount) * MP_EFFECT_TABLE_SIZE);
        if (!values)
            return false;
        uint16_t *tables = values.as<uint16_t>();
        // Each slice fills its own range of entries in all five tables, so no two tasks write the
        // same entry. As an example, the middle value 32768 becomes about 16384 with gamma 2 and
        // about 55100 with gamma 0.25.
        MP_RunTableSlices(MP_ToneTableSlices(), [tables](int first, int end) {
            for (int g = 0; g < kMosaicGammaCount; ++g) {
                uint16_t *table = tables + size_t(g) * MP_EFFECT_TABLE_SIZE;
                for (int i = first; i < end; ++i)
                    table[i] = uint16_t(int(std::pow(float(i) * MP_INV_65535, kMosaicGammas[g]) * 65535.0f));
            }
        });
        return true;
    }
    const uint16_t *table(int g) const { return values.as<uint16_t>() + size_t(g) * MP_EFFECT_TABLE_SIZE; }
};

// Stores the gamma variant of `picture` (the tile size) as the next tile, turned as asked.
void mosaicStoreTile(MosaicTiles &tiles, const uint16_t *picture, const uint16_t *gamma, bool upsideDown, bool mirrored)
{
    // Claims the next place without checking the capacity, and the counter is not atomic: tiles
    // are stored from one thread, in the order that later settles ties.
    uint16_t *out = tiles.tile(tiles.count++);
    const int w = tiles.width, h = tiles.height;
    for (int y = 0; y < h; ++y) {
        // Turning is done by reading from the opposite row or column while writing in order, so
        // the scaled picture stays intact for the next variant.
        const int fromY = upsideDown ? h - 1 - y : y;
        const uint16_t *row = picture + size_t(fromY) * size_t(w) * 3;
        uint16_t *to = out + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            const uint16_t *px = row + size_t(mirrored ? w - 1 - x : x) * 3;
            to[3 * x] = gamma[px[0]];
            to[3 * x + 1] = gamma[px[1]];
            to[3 * x + 2] = gamma[px[2]];
        }
    }
}

// What the matching tasks read.
struct MosaicMatch {
    // The source is read for both scores and means while the mosaic is written, so the two must be
    // separate buffers. Blocks do not overlap, which lets tasks write the mosaic without locks.
    const uint16_t *source;
    uint16_t *mosaic;
    const MosaicTiles *tiles;
    int width, height;
    float toning; // 0..1

    // The score of tile `index` for the block at (left, top) of columns x rows inside the
    // picture, or a value not below `best` as soon as it reaches it.
    int64_t score(const uint16_t *tile, int left, int top, int columns, int rows, int64_t best) const
    {
        const size_t tileRow = size_t(tiles->width) * 3;
        const int values = columns * 3;
        int64_t total = 0;
        for (int r = 0; r < rows; ++r) {
            const uint16_t *a = source + (size_t(top + r) * size_t(width) + size_t(left)) * 3;
            const uint16_t *b = tile + size_t(r) * tileRow;
            // At most 3 x 65535 per pixel: 32 bits hold rows of some 21000 pixels.
            uint32_t rowSum = 0;
            for (int i = 0; i < values; ++i)
                rowSum += uint32_t(std::abs(int(a[i]) - int(b[i])));
            // Dropping the low 8 bits of each row's sum keeps the total small but makes it coarse:
            // a row sum of 90000 counts as 351, and one of 255 counts as 0. Nearly equal tiles can
            // therefore tie, and changing the shift changes which tile wins.
            total += int64_t(rowSum >> 8);
            // Rows only add to the total, so a tile that has reached the bound can no longer win.
            // The partial sum returned here is good only for a comparison with that bound.
            if (total >= best)
                return total;
        }
        return total;
    }

    // Draws the block at (left, top) and returns the tile it chose. `hint` is a tile that
    // probably scores low (the left neighbour's): its score, plus one so that an earlier
    // tile of the same score still wins, bounds the search from the start, and the other
    // tiles are abandoned sooner. The choice is the one of the plain search.
    int block(int left, int top, int hint) const
    {
        // Blocks at the right and bottom edges are clipped, and only the part of the tile inside
        // the picture is scored and drawn.
        const int columns = std::min(tiles->width, width - left);
        const int rows = std::min(tiles->height, height - top);
        // Tile 0 remains the choice if no tile scores below this start value.
        int64_t best = INT_MAX;
        // Suppose the hint scores 500: the bound becomes 501, so the first tile with 500 is taken
        // and the hint itself is found again if it is the first. With a bound of 500 no tile could
        // pass when the hint is the best, and tile 0 would be drawn instead.
        if (hint >= 0 && hint < tiles->count)
            best = std::min(best, score(tiles->tile(hint), left, top, columns, rows, best) + 1);
        int chosen = 0;
        for (int i = 0; i < tiles->count; ++i) {
            const int64_t s = score(tiles->tile(i), left, top, columns, rows, best);
            // The strict comparison gives a tie to the tile created first.
            if (s < best) {
                best = s;
                chosen = i;
            }
        }

        int64_t sums[3] = {0, 0, 0};
        for (int r = 0; r < rows; ++r) {
            const uint16_t *px = source + (size_t(top + r) * size_t(width) + size_t(left)) * 3;
            for (int x = 0; x < columns; ++x, px += 3) {
                sums[0] += px[0];
                sums[1] += px[1];
                sums[2] += px[2];
            }
        }
        const int64_t pixels = std::max<int64_t>(1, int64_t(columns) * rows);
        const int mean[3] = {int(sums[0] / pixels), int(sums[1] / pixels), int(sums[2] / pixels)};
        // The floor prevents a division by zero for a black block, whose means of 0 then give a
        // toned colour of 0.
        const float brightness = std::max(0.001f, float(mean[0] + mean[1] + mean[2]) / 3.0f / 65535.0f);

        const uint16_t *tile = tiles->tile(chosen);
        const float keep = 1.0f - toning;
        for (int r = 0; r < rows; ++r) {
            const uint16_t *t = tile + size_t(r) * size_t(tiles->width) * 3;
            uint16_t *out = mosaic + (size_t(top + r) * size_t(width) + size_t(left)) * 3;
            for (int x = 0; x < columns; ++x, t += 3, out += 3) {
                const float c = float(int(t[0]) + int(t[1]) + int(t[2])) / 3.0f / 65535.0f;
                for (int ch = 0; ch < 3; ++ch) {
                    // The block's mean colour, scaled by the tile pixel's brightness relative to
                    // the block's. For a mean of (40000, 20000, 30000), average 30000, a tile
                    // pixel averaging 15000 gives (20000, 10000, 15000). One averaging 60000 would
                    // give 80000 in the first channel, which the limit holds to 65535 so that the
                    // 16-bit store cannot wrap.
                    const float toned = std::min(65535.0f, float(mean[ch]) * c / brightness);
                    out[ch] = uint16_t(int(float(t[ch]) * keep + toned * toning));
                }
            }
        }
        return chosen;
    }
};

// The matching of every block and the end of the run: the mosaic mixed into (or copied
// to) the destination.
int32_t mosaicFinish(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, MP_Params *params,
                     const MosaicTiles &tiles, float toning, uint16_t *mosaic)
{
    const int width = frame.width(), height = frame.height();
    const MosaicMatch match{source, mosaic, &tiles, width, height, toning};
    // Rounded up so that a partial last row is covered: height 100 with tiles 30 high gives 4
    // rows, the last one 10 high.
    const int blockRows = (height + tiles.height - 1) / tiles.height;
    // One task per row of blocks, a wait and a progress report after every thread count
    // of them.
    const int threads = MP_UI_GetThreadCount();
    for (int start = 0; start < blockRows; start += threads) {
        const int count = std::min(threads, blockRows - start);
        MP_RunBandPass(count, count, [&match, &tiles, start, width](int first, int end) {
            for (int blockRow = start + first; blockRow < start + end; ++blockRow) {
                // The hint starts afresh in each row of blocks, so no task depends on another's
                // result.
                int chosen = -1;
                for (int left = 0; left < width; left += tiles.width)
                    chosen = match.block(left, blockRow * tiles.height, chosen);
            }
        });
        // The last row of blocks may reach past the picture, so the height limits the share to 1.
        MP_ReportOperatorProgress(float(std::min(height, (start + count) * tiles.height)) / float(height));
    }
    // Rows of blocks the abort flag kept from running are not written.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    if (frame.mixNeeded())
        MP_MT_EffectBlend(width, height, source, mosaic, destination, frame.layerMode(), frame.opacity(), params);
    else
        std::memcpy(destination, mosaic, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
    frame.reportDone();
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// Returns a positive 1 for an empty picture, which the callers turn into success without touching
// anything; other results are passed on as they are. Pointers, pixel sizes and the abort flag are
// tested first, so an empty picture with a null pointer still reports the pointer.
int32_t mosaicCheck(int32_t width, int32_t height, const uint16_t *source, const uint16_t *destination,
                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, const MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_ZEROPOINTER;
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    return width <= 0 || height <= 0 ? 1 : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelFotoMosaik(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const int32_t check =
        mosaicCheck(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params);
    if (check != MP_SUCCESS)
        return check > 0 ? MP_SUCCESS : check;

    // Tiles run from 3 % of each side at slider 0 down to 0.8 % at slider 1.
    const float fraction = (1.0f - MP_Clamp01(params->p[0][0])) * 0.022f + 0.008f;
    // The small addition keeps a slider value stored just under a step from losing that step.
    // Slider 0 gives 1, 0.5 gives 5 (5.509 cut off) and 1 gives 10 cut-outs per side.
    const int cutouts = std::clamp(int((MP_Clamp01(params->p[1][0]) + 0.001f) * 9.0f + 1.0f), 1, kMosaicMaxCutouts);
    const float toning = MP_Clamp01(params->p[2][0]);

    MosaicTiles tiles;
    MosaicGammaTables gammas;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer mosaic = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // Four orientations times five gammas for each cut-out, matching the stores in the loops
    // below: 10 cut-outs per side make 2000 tiles.
    if (!mosaic || !tiles.allocate(width, height, fraction, 4 * kMosaicGammaCount * cutouts * cutouts))
        return MP_OUTOFMEMORY;
    const MP_WorkBuffer picture = MP_GetWorkBuffer<uint16_t>(tiles.values);
    if (!picture || !gammas.fill())
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kMosaicLayerRow, kMosaicGeometryRow);
    uint16_t *cut = picture.as<uint16_t>();
    for (int i = 0; i < cutouts; ++i)
        for (int j = 0; j < cutouts; ++j) {
            if (MP_UI_GetAbort() != 0)
                return MP_ABORTED;
            // Every cut-out at least one pixel wide and high: a picture narrower than the
            // cut-out count repeats its pixels rather than scaling an empty region.
            const int left = int(int64_t(width) * j / cutouts), top = int(int64_t(height) * i / cutouts);
            // Neighbouring cut-outs share their borders, so the division leaves no gap: width 100
            // in three parts gives 0..33, 33..66 and 66..100. As left is at most width - 1, the
            // forced extra pixel still lies inside the picture.
            const int right = std::max(left + 1, int(int64_t(width) * (j + 1) / cutouts));
            const int bottom = std::max(top + 1, int(int64_t(height) * (i + 1) / cutouts));
            MP_MT_ResampleRGB16(float(tiles.width), float(tiles.height), float(tiles.width), float(width),
                                float(height), float(left), float(top), float(right), float(bottom), source, cut);
            for (int g = 0; g < kMosaicGammaCount; ++g) {
                // The upright version comes first, so within one gamma it wins a tie against its
                // turned copies, as with a symmetric cut-out.
                mosaicStoreTile(tiles, cut, gammas.table(g), false, false);
                mosaicStoreTile(tiles, cut, gammas.table(g), true, false);
                mosaicStoreTile(tiles, cut, gammas.table(g), false, true);
                mosaicStoreTile(tiles, cut, gammas.table(g), true, true);
            }
        }
    return mosaicFinish(frame, source, destination, params, tiles, toning, mosaic.as<uint16_t>());
}

int32_t MP_calcPixelThemeMosaik(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const int32_t check =
        mosaicCheck(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params);
    if (check != MP_SUCCESS)
        return check > 0 ? MP_SUCCESS : check;

    // Picks one of three consecutive slots: slider 0, 0.5 and 1 give offsets 0, 1 and 2, the 0.05
    // absorbing values slightly below a step.
    const int slot = MP_THEME_FIRST_SLOT + int(MP_Clamp01(params->p[0][0]) * 2.0f + 0.05f);
    const float fraction = (1.0f - MP_Clamp01(params->p[1][0])) * 0.026f + 0.004f;
    const float toning = MP_Clamp01(params->p[2][0]);

    // The sheet, checked against the layout read below: RGB48 rows of its width, every
    // grid picture at least one pixel.
    const MP_TextureSlot *sheet = MP_UI_GetTextureSlot(slot);
    if (!sheet || !sheet->pixels)
        return MP_OUTOFMEMORY;
    if (sheet->channels != 6 || sheet->width < MP_THEME_GRID || sheet->height < MP_THEME_GRID)
        return MP_BADSIZE;
    const int sheetWidth = sheet->width;
    // Whole pixels only: columns and rows left over by the division, at the sheet's right and
    // bottom, are not used.
    const int cellWidth = sheetWidth / MP_THEME_GRID, cellHeight = sheet->height / MP_THEME_GRID;
    const auto *sheetPixels = reinterpret_cast<const uint16_t *>(sheet->pixels);

    MosaicTiles tiles;
    MosaicGammaTables gammas;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer mosaic = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // Five gammas per grid picture and no turned copies, matching the single store in the loop
    // below.
    if (!mosaic || !tiles.allocate(width, height, fraction, kMosaicGammaCount * MP_THEME_GRID * MP_THEME_GRID))
        return MP_OUTOFMEMORY;
    const MP_WorkBuffer picture = MP_GetWorkBuffer<uint16_t>(tiles.values);
    const MP_WorkBuffer cell = MP_GetWorkBuffer<uint16_t>(size_t(cellWidth) * size_t(cellHeight) * 3);
    if (!picture || !cell || !gammas.fill())
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kMosaicLayerRow, kMosaicGeometryRow);
    uint16_t *scaled = picture.as<uint16_t>();
    uint16_t *cellPixels = cell.as<uint16_t>();
    for (int gy = 0; gy < MP_THEME_GRID; ++gy)
        for (int gx = 0; gx < MP_THEME_GRID; ++gx) {
            // Copies the cell into a tightly packed picture, so the scaling cannot reach into
            // neighbouring cells. The source offset steps by the full sheet width, which may
            // exceed the grid times the cell width.
            for (int y = 0; y < cellHeight; ++y)
                std::memcpy(cellPixels + size_t(y) * size_t(cellWidth) * 3,
                            sheetPixels +
                                (size_t(gy * cellHeight + y) * size_t(sheetWidth) + size_t(gx * cellWidth)) * 3,
                            size_t(cellWidth) * 3 * sizeof(uint16_t));
            MP_MT_ResampleRGB16(float(tiles.width), float(tiles.height), float(tiles.width), float(cellWidth),
                                float(cellHeight), 0.0f, 0.0f, float(cellWidth), float(cellHeight), cellPixels, scaled);
            for (int g = 0; g < kMosaicGammaCount; ++g)
                mosaicStoreTile(tiles, scaled, gammas.table(g), false, false);
        }
    return mosaicFinish(frame, source, destination, params, tiles, toning, mosaic.as<uint16_t>());
}
