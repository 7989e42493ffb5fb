#include "operators/artwork/rain_snow.h"

#include "core/blend_modes.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/random.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kRainDensityRow = 0, kRainLengthRow = 1, kRainDirectionRow = 2, kRainTransparencyRow = 3;
constexpr int kRainLayerRow = 4, kRainGeometryRow = 5;
constexpr int kSnowDensityRow = 0, kSnowSizeRow = 1, kSnowIntensityRow = 2;
constexpr int kSnowLayerRow = 3, kSnowGeometryRow = 4;
constexpr int kRainSnowProgressInterval = 8;
// Both scenes start from this seed at every call: the same settings always give the same
// rain or snow.
constexpr uint32_t kRainSnowSeed = 0x12345678u;

// The drop table is drawn in chunks of about this many drops, at most kRainMostChunks.
constexpr int64_t kRainChunkDrops = 8192;
constexpr int64_t kRainMostChunks = 256;

constexpr int kSnowLayers = 10;
constexpr int kSnowMostFlakesPerLayer = 40000;
constexpr int kSnowSprite = 64;
constexpr int kSnowPatternColumn = 512;
// Sums of a slice of snow rows: with the rows of the image they add to, well inside a
// core's second-level cache.
constexpr size_t kSnowSliceValues = 65536;

// The engine's generator (state x 214013 + 2531011, bits 16..30), as a value of the run:
// two calculations at once each draw their own stream.
struct RainSnowRandom {
    uint32_t state = kRainSnowSeed;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// The unchanged picture the layer mix needs, in place a copy taken band by band before
// the band draws; and the band pass shared by both scenes: each band first gets its rows
// of the source (two buffers) or keeps them (the copy, in place), then draws, then mixes.
struct RainSnowTarget {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    uint16_t *copy = nullptr; // in place with a mix: the unchanged rows
    MP_WorkBuffer copyBuffer;
};

// False when the copy of the unchanged picture cannot be had.
bool rainSnowTarget(const MP_OperatorFrame &frame, uint16_t *source, uint16_t *destination, RainSnowTarget &target)
{
    target.source = source;
    target.destination = destination;
    if (!frame.mixNeeded() || source != destination)
        return true;
    target.copyBuffer = MP_GetWorkBuffer<uint16_t>(size_t(frame.width()) * size_t(frame.height()) * 3);
    target.copy = target.copyBuffer.as<uint16_t>();
    return target.copy != nullptr;
}

template <class DrawFn> int32_t rainSnowDrawBands(const MP_OperatorFrame &frame, RainSnowTarget &target, DrawFn &&draw)
{
    const int width = frame.width();
    const MP_Params *params = frame.params();
    const bool mix = frame.mixNeeded();
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();
    MP_RunEffectPasses(frame.height(), kRainSnowProgressInterval, [&](int firstRow, int endRow) {
        const size_t offset = size_t(firstRow) * size_t(width) * 3;
        const size_t bytes = size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(uint16_t);
        if (target.copy)
            std::memcpy(target.copy + offset, target.source + offset, bytes);
        else if (target.source != target.destination)
            std::memcpy(target.destination + offset, target.source + offset, bytes);
        draw(firstRow, endRow);
        if (mix)
            MP_FinalMixRows(firstRow, endRow, width, target.copy ? target.copy : target.source, target.destination,
                            target.destination, mode, opacity, params);
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// ---- Rain

struct RainDrop {
    float x;       // column at the top row
    float opacity; // 0..0.4
    float length;  // pixels, at least 1
    int top;       // first row
    int rows;      // trunc(length)
};

// The drops in the three stages they are drawn in, each in table order (and so by
// rising top row): those inside one quarter of the width, those inside one half, and the
// rest, with the drops of a half that run over the picture's side. One block from the
// work-buffer pool, stage after stage: a fresh block of this size costs more in page
// faults than drawing the drops.
struct RainDrops {
    MP_WorkBuffer block;
    const RainDrop *stages[3] = {};
    size_t counts[3] = {};
    int longest = 0;
};

// A column position brought into 0..width: below 0 it gains the width, at or beyond it
// loses it, as often as a picture narrower than the streak needs.
inline float rainWrapColumn(float x, int width)
{
    const float w = float(width);
    if (x < 0.0f)
        x = std::fmod(x, w) + w;
    else if (x >= w)
        x = std::fmod(x, w);
    return x < w && x >= 0.0f ? x : 0.0f;
}

// Lightens a pixel towards 80 % grey (52428) by w / 16384.
inline void rainLighten(uint16_t *px, int w)
{
    const int keep = 16384 - w, grey = w * 52428;
    px[0] = uint16_t((int(px[0]) * keep + grey) >> 14);
    px[1] = uint16_t((int(px[1]) * keep + grey) >> 14);
    px[2] = uint16_t((int(px[2]) * keep + grey) >> 14);
}

// Row i of a streak at column position `at` (0 <= at < width): the left one of its two
// columns and their 14-bit weights. The streak rises to full strength at 80 % of its
// length and fades out at its end.
struct RainRowWeights {
    int left, leftWeight, rightWeight;
};
inline RainRowWeights rainRowWeights(int i, float length, float opacity, float at)
{
    const float v = float(i) / length;
    const float profile = v < 0.8f ? v * 1.25f : 1.0f - (v - 0.8f) * 5.0f;
    const float a = profile * opacity * 16384.0f;
    const int left = int(at);
    const float fl = 1.0f - (at - float(left));
    return {left, int(fl * a), int((1.0f - fl) * a)};
}

// Draws a streak's row into `line`; the right column past the last one is the first.
inline void rainDrawWeights(const RainRowWeights &weights, uint16_t *line, int width)
{
    const int right = weights.left + 1 < width ? weights.left + 1 : 0;
    rainLighten(line + size_t(weights.left) * 3, weights.leftWeight);
    rainLighten(line + size_t(right) * 3, weights.rightWeight);
}

// Row i of a streak whose position there is x, into `line`.
inline void rainDrawStreakRow(const RainDrop &drop, int i, float x, uint16_t *line, int width)
{
    const float at = x >= 0.0f && x < float(width) ? x : rainWrapColumn(x, width);
    rainDrawWeights(rainRowWeights(i, drop.length, drop.opacity, at), line, width);
}

// The position of a streak at its row i: moved by the slope row by row from the top, as
// drawing the whole streak moves it, so that a band meets the streak where the whole
// picture would.
inline float rainPositionAt(const RainDrop &drop, int i, float slope)
{
    float x = drop.x;
    for (int k = 0; k < i; ++k)
        x += slope;
    return x;
}

// Draws the rows of one streak that lie in firstRow..endRow-1.
void rainDrawDrop(const RainDrop &drop, uint16_t *image, int width, int height, float slope, int firstRow, int endRow)
{
    const bool below = drop.top + drop.rows <= height;
    float x = drop.x;
    for (int i = 0; i < drop.rows; ++i, x += slope) {
        int row = drop.top + i;
        if (below && row >= endRow)
            break;
        if (row >= height)
            row %= height;
        if (row < firstRow || row >= endRow)
            continue;
        rainDrawStreakRow(drop, i, x, image + size_t(row) * size_t(width) * 3, width);
    }
}

// The drop table from the generator, three draws a drop, drawn twice: once to count the
// stages and once to place each drop in its stage. False when it cannot be had.
bool rainMakeDrops(int width, int height, const MP_Params &params, RainDrops &drops)
{
    const float density = MP_Clamp01(params.p[kRainDensityRow][0]) * 0.99f + 0.01f;
    const float baseLength = std::pow(float(height), 0.6f) * (MP_Clamp01(params.p[kRainLengthRow][0]) * 0.99f + 0.01f);
    const float keep = 1.0f - MP_Clamp01(params.p[kRainTransparencyRow][0]);
    const int64_t n = int64_t((float(width) + float(height)) * 50.0f * density);
    const float rowStep = n > 0 ? float(height) / float(n) : 0.0f;
    const float columnScale = float(width) / 32768.0f;
    const int q1 = int(int64_t(width) / 4), q2 = int(int64_t(width) * 2 / 4), q3 = int(int64_t(width) * 3 / 4);
    const int half = width / 2;
    // The drops j0 .. j1 - 1, the stream entered where the drops before j0 leave it.
    const auto each = [&](int64_t j0, int64_t j1, auto &&take) {
        RainSnowRandom random;
        random.state = MP_RandomStateAfter(kRainSnowSeed, uint64_t(3) * uint64_t(j0));
        for (int64_t j = j0; j < j1; ++j) {
            const int a = random.next(), b = random.next(), c = random.next();
            RainDrop drop;
            drop.x = float(a) * columnScale;
            drop.opacity = float(b) * keep * 1.2207031e-5f;
            drop.length = std::max((float(c) / 32768.0f * 0.5f + 0.5f) * baseLength, 1.0f);
            drop.rows = int(drop.length);
            drop.top = int(float(j) * rowStep);
            if (drop.top >= height)
                drop.top %= height;
            const int left = int(drop.x) - drop.rows - 1, right = int(drop.x) + drop.rows + 1;
            int stage = 2;
            if ((left >= 0 && right < q1) || (left >= q1 && right < q2) || (left >= q2 && right < q3) ||
                (left >= q3 && right < width))
                stage = 0;
            else if ((right < half && left >= 0) || (left >= half && right < width))
                stage = 1;
            take(drop, stage);
        }
    };
    // Both draws in chunks at once, each chunk's drops placed after those of the chunks
    // before it in their stage: the table is the same for every thread count.
    const int chunks = int(std::clamp<int64_t>(n / kRainChunkDrops, 1, kRainMostChunks));
    const auto chunkStart = [n, chunks](int chunk) { return n * chunk / chunks; };
    std::vector<std::array<size_t, 3>> counts(size_t(chunks), {0, 0, 0});
    std::vector<int> longest(size_t(chunks), 0);
    MP_RunBandPass(chunks, chunks, [&](int firstChunk, int endChunk) {
        for (int chunk = firstChunk; chunk < endChunk; ++chunk)
            each(chunkStart(chunk), chunkStart(chunk + 1), [&](const RainDrop &drop, int stage) {
                ++counts[size_t(chunk)][size_t(stage)];
                longest[size_t(chunk)] = std::max(longest[size_t(chunk)], drop.rows);
            });
    });
    for (int chunk = 0; chunk < chunks; ++chunk) {
        for (int stage = 0; stage < 3; ++stage)
            drops.counts[stage] += counts[size_t(chunk)][size_t(stage)];
        drops.longest = std::max(drops.longest, longest[size_t(chunk)]);
    }
    drops.block = MP_GetWorkBuffer<RainDrop>(std::max<size_t>(size_t(n), 1));
    auto *table = drops.block.as<RainDrop>();
    if (!table)
        return false;
    RainDrop *next[3] = {table, table + drops.counts[0], table + drops.counts[0] + drops.counts[1]};
    for (int stage = 0; stage < 3; ++stage)
        drops.stages[stage] = next[stage];
    std::vector<std::array<RainDrop *, 3>> places(static_cast<size_t>(chunks));
    for (int chunk = 0; chunk < chunks; ++chunk)
        for (int stage = 0; stage < 3; ++stage) {
            places[size_t(chunk)][size_t(stage)] = next[stage];
            next[stage] += counts[size_t(chunk)][size_t(stage)];
        }
    MP_RunBandPass(chunks, chunks, [&](int firstChunk, int endChunk) {
        for (int chunk = firstChunk; chunk < endChunk; ++chunk) {
            std::array<RainDrop *, 3> &place = places[size_t(chunk)];
            each(chunkStart(chunk), chunkStart(chunk + 1),
                 [&](const RainDrop &drop, int stage) { *place[size_t(stage)]++ = drop; });
        }
    });
    // A cancel that kept a pass from running leaves the table unfilled: no drops then.
    if (MP_UI_GetAbort() != 0)
        std::fill(std::begin(drops.counts), std::end(drops.counts), size_t(0));
    return true;
}

// Streaks on their way down a band, in table order, a field to an array: the row's
// weights and columns of all of them are worked out in one loop that vectorises (with
// the division of the profile), and only the pixel updates go one by one, in order.
struct RainStreaks {
    std::vector<float> x, length, opacity; // position at the next row; the drop's
    std::vector<int> i, rows;              // next row of the streak; the drop's
    std::vector<int> column, leftWeight, rightWeight;
    size_t count = 0;

    // Room for `most` streaks (throws when it cannot be had).
    void reserve(size_t most)
    {
        for (std::vector<float> *v : {&x, &length, &opacity})
            v->resize(most);
        for (std::vector<int> *v : {&i, &rows, &column, &leftWeight, &rightWeight})
            v->resize(most);
    }
    void push(const RainDrop &drop, int row, float position)
    {
        x[count] = position;
        length[count] = drop.length;
        opacity[count] = drop.opacity;
        i[count] = row;
        rows[count] = drop.rows;
        ++count;
    }
    bool empty() const { return count == 0; }
};

// Draws the next row of every streak into `line`, in their order, then moves them on and
// drops those that have ended (keeping the order). The same arithmetic as
// rainDrawStreakRow, a step at a time over all streaks.
void rainSweepRow(RainStreaks &streaks, uint16_t *line, int width, float slope)
{
    const size_t count = streaks.count;
    float *x = streaks.x.data();
    float *length = streaks.length.data(), *opacity = streaks.opacity.data();
    int *i = streaks.i.data(), *rows = streaks.rows.data();
    int *column = streaks.column.data(), *leftWeight = streaks.leftWeight.data();
    int *rightWeight = streaks.rightWeight.data();
    const float w = float(width);
    int outside = 0;
    for (size_t k = 0; k < count; ++k) {
        // A position off the picture is put right below, the same for all.
        const bool inside = x[k] >= 0.0f && x[k] < w;
        const RainRowWeights weights = rainRowWeights(i[k], length[k], opacity[k], inside ? x[k] : 0.0f);
        column[k] = weights.left;
        leftWeight[k] = weights.leftWeight;
        rightWeight[k] = weights.rightWeight;
        outside |= inside ? 0 : 1;
    }
    if (outside != 0)
        for (size_t k = 0; k < count; ++k) {
            if (x[k] >= 0.0f && x[k] < w)
                continue;
            const RainRowWeights weights = rainRowWeights(i[k], length[k], opacity[k], rainWrapColumn(x[k], width));
            column[k] = weights.left;
            leftWeight[k] = weights.leftWeight;
            rightWeight[k] = weights.rightWeight;
        }
    for (size_t k = 0; k < count; ++k)
        rainDrawWeights({column[k], leftWeight[k], rightWeight[k]}, line, width);
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
        if (i[k] + 1 >= rows[k])
            continue;
        x[kept] = x[k] + slope;
        length[kept] = length[k];
        opacity[kept] = opacity[k];
        i[kept] = i[k] + 1;
        rows[kept] = rows[k];
        ++kept;
    }
    streaks.count = kept;
}

// One stage's streaks in a band: those on their way down, those that ran off the bottom
// into the band, and the next drop of the table to start.
struct RainStageSweep {
    RainStreaks active, wrapped;
    const RainDrop *next = nullptr, *to = nullptr;
};

// Draws every drop of the stages, in their order, that reaches rows firstRow..endRow-1.
// A pixel meets the drops of stage 0 first, then those of stage 1, then of stage 2, each
// stage in table order. The band goes down row by row, each row through the stages and
// each stage in table order, so that a row's updates find it in the cache; the streaks
// that run off the bottom into the band come last in their stage's table order and are
// kept apart. On a picture lower than two streaks, where one can meet a row twice, and
// when the band's lists cannot be had, it draws drop after drop instead.
void rainDrawRows(const RainDrops &drops, uint16_t *image, int width, int height, float slope, int firstRow, int endRow)
{
    bool sweep = height >= 2 * drops.longest + 2;
    const auto range = [&](int stage) {
        const RainDrop *begin = drops.stages[stage], *end = begin + drops.counts[stage];
        const auto topAtLeast = [begin, end](int row) {
            return std::partition_point(begin, end, [row](const RainDrop &drop) { return drop.top < row; });
        };
        // The drops that start in or just above the rows, then those that run off the
        // bottom into them (the last of the table). Drawn drop by drop, a drop of both
        // kinds is drawn once, its wrapped rows too.
        const RainDrop *from = topAtLeast(firstRow - drops.longest), *to = topAtLeast(endRow);
        const RainDrop *wrapFrom = firstRow < drops.longest ? topAtLeast(height - drops.longest) : end;
        return std::array<const RainDrop *, 4>{from, to, sweep ? wrapFrom : std::max(to, wrapFrom), end};
    };
    RainStageSweep stages[3];
    if (sweep) {
        try {
            for (int stage = 0; stage < 3; ++stage) {
                const auto [from, to, wrapFrom, end] = range(stage);
                RainStageSweep &s = stages[stage];
                s.active.reserve(size_t(to - from));
                s.wrapped.reserve(size_t(end - wrapFrom));
                s.next = from;
                s.to = to;
                for (const RainDrop *drop = wrapFrom; drop < end; ++drop) {
                    const int i = firstRow + height - drop->top;
                    if (i < drop->rows)
                        s.wrapped.push(*drop, i, rainPositionAt(*drop, i, slope));
                }
            }
        } catch (const std::bad_alloc &) {
            sweep = false;
        }
    }
    if (!sweep) {
        for (int stage = 0; stage < 3; ++stage) {
            const auto [from, to, wrapFrom, end] = range(stage);
            for (const RainDrop *drop = from; drop < to; ++drop)
                rainDrawDrop(*drop, image, width, height, slope, firstRow, endRow);
            for (const RainDrop *drop = wrapFrom; drop < end; ++drop)
                rainDrawDrop(*drop, image, width, height, slope, firstRow, endRow);
        }
        return;
    }
    const size_t rowValues = size_t(width) * 3;
    for (int row = firstRow; row < endRow; ++row) {
        uint16_t *line = image + size_t(row) * rowValues;
        // The next row on its way in, in order, while this one is drawn.
        if (row + 1 < endRow)
            for (size_t at = 0; at < rowValues; at += 32)
                __builtin_prefetch(line + rowValues + at, 1);
        for (RainStageSweep &s : stages) {
            for (; s.next < s.to && s.next->top <= row; ++s.next) {
                const int i = row - s.next->top;
                if (i < s.next->rows)
                    s.active.push(*s.next, i, rainPositionAt(*s.next, i, slope));
            }
            rainSweepRow(s.active, line, width, slope);
            if (!s.wrapped.empty())
                rainSweepRow(s.wrapped, line, width, slope);
        }
    }
}

// ---- Snow

struct SnowFlake {
    int x, y;       // the sprite's top-left corner in the picture
    int margin;     // the flake covers sprite rows and columns margin .. 63 - margin
    int weight[3];  // 14-bit
    int shape[3];   // index of the shape sprite's first texel in the sheet plane
    int pattern[3]; // the same for the pattern sprite
};

// The sheet's green values halved, as the flakes multiply them; empty when slot 32 holds
// no sheet of the layout (three 16-bit samples a texel, at least 576 x 640).
std::vector<uint16_t> snowSheet()
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_SNOW_TEXTURE_SLOT);
    if (!slot || !slot->pixels || slot->channels != 6 || slot->width < MP_SNOW_TEXTURE_WIDTH ||
        slot->height < MP_SNOW_TEXTURE_HEIGHT)
        return {};
    const auto *texels = reinterpret_cast<const uint16_t *>(slot->pixels);
    std::vector<uint16_t> sheet(size_t(MP_SNOW_TEXTURE_WIDTH) * MP_SNOW_TEXTURE_HEIGHT);
    for (int row = 0; row < MP_SNOW_TEXTURE_HEIGHT; ++row)
        for (int column = 0; column < MP_SNOW_TEXTURE_WIDTH; ++column)
            sheet[size_t(row) * MP_SNOW_TEXTURE_WIDTH + size_t(column)] =
                uint16_t(texels[(size_t(row) * size_t(slot->width) + size_t(column)) * 3 + 1] >> 1);
    return sheet;
}

// The flakes of all layers with any weight, by their top row (then by layer and draw):
// the sum a pixel gets does not depend on the order, and this one keeps the bands'
// look-ups contiguous. rowStart[y] is the first flake of row y. The table is a block
// from the work-buffer pool: a fresh one costs more in page faults than filling it.
struct SnowFlakes {
    MP_WorkBuffer block;
    const SnowFlake *flakes = nullptr;
    std::vector<int> rowStart; // height + 1 entries
};

// Fills the table, twelve draws a flake, the layers at once: each layer enters the
// stream where the layers before it leave it, so the flakes are those of one stream
// drawn in order, whatever the thread count. False when the table cannot be had.
bool snowMakeFlakes(int width, int height, const MP_Params &params, SnowFlakes &table)
{
    float scale = params.previewscalingfactor;
    if (!(scale > 0.0f))
        scale = 0.0f;
    const float count = (MP_Clamp01(params.p[kSnowDensityRow][0]) * 0.99f + 0.01f) * 40000.0f * scale;
    const int perLayer = int(std::min(count, float(kSnowMostFlakesPerLayer)));
    const float size = MP_Clamp01(params.p[kSnowSizeRow][0]) * 0.99f + 0.01f;
    const float intensity = MP_Clamp01(params.p[kSnowIntensityRow][0]) * 5.065918e-6f;
    const float columnScale = float(width) / 32768.0f, rowScale = float(height) / 32768.0f;
    const auto drawLayer = [&](int layer, auto &&take) {
        RainSnowRandom random;
        random.state = MP_RandomStateAfter(kRainSnowSeed, uint64_t(12) * uint64_t(perLayer) * uint64_t(layer));
        const float reach = float(layer) * scale;
        for (int f = 0; f < perLayer; ++f) {
            int r[12];
            for (int &value : r)
                value = random.next();
            SnowFlake flake;
            // Later layers reach the smaller classes, the bigger flakes; held at 9 first
            // so that no preview scale can overflow the conversion.
            const float spread = float(r[0]) * reach / 32768.0f * size;
            const int sizeClass = 9 - int(std::min(spread, 9.0f));
            flake.margin = std::min(3 * sizeClass, 31);
            for (int i = 0; i < 3; ++i) {
                const int shape = r[1 + i] & 7, pattern = r[4 + i] % 10;
                flake.shape[i] = sizeClass * kSnowSprite * MP_SNOW_TEXTURE_WIDTH + shape * kSnowSprite;
                flake.pattern[i] = pattern * kSnowSprite * MP_SNOW_TEXTURE_WIDTH + kSnowPatternColumn;
                flake.weight[i] = int(float(r[7 + i]) * intensity * 16384.0f);
            }
            flake.x = std::min(int(float(r[10]) * columnScale), width - 1);
            flake.y = std::min(int(float(r[11]) * rowScale), height - 1);
            // A flake without weight adds nothing anywhere.
            if (flake.weight[0] != 0 || flake.weight[1] != 0 || flake.weight[2] != 0)
                take(flake);
        }
    };
    const size_t rows = size_t(height);
    std::vector<int> counts(kSnowLayers * rows, 0);
    MP_RunBandPass(kSnowLayers, kSnowLayers, [&](int firstLayer, int endLayer) {
        for (int layer = firstLayer; layer < endLayer; ++layer)
            drawLayer(layer, [&](const SnowFlake &flake) { ++counts[size_t(layer) * rows + size_t(flake.y)]; });
    });
    std::vector<int> next(counts.size());
    table.rowStart.assign(rows + 1, 0);
    int total = 0;
    for (size_t y = 0; y < rows; ++y) {
        table.rowStart[y] = total;
        for (size_t layer = 0; layer < kSnowLayers; ++layer) {
            next[layer * rows + y] = total;
            total += counts[layer * rows + y];
        }
    }
    table.rowStart[rows] = total;
    table.block = MP_GetWorkBuffer<SnowFlake>(size_t(std::max(total, 1)));
    auto *flakes = table.block.as<SnowFlake>();
    if (!flakes)
        return false;
    MP_RunBandPass(kSnowLayers, kSnowLayers, [&](int firstLayer, int endLayer) {
        for (int layer = firstLayer; layer < endLayer; ++layer)
            drawLayer(layer, [&](const SnowFlake &flake) {
                flakes[size_t(next[size_t(layer) * rows + size_t(flake.y)]++)] = flake;
            });
    });
    table.flakes = flakes;
    // A cancel that kept a pass from running leaves the table unfilled: no flakes then.
    if (MP_UI_GetAbort() != 0)
        std::fill(table.rowStart.begin(), table.rowStart.end(), 0);
    return true;
}

// Adds sprite row j of a flake to a row of sums, from the flake's column on, wrapping.
// Each sum is held at 65535: white is as far as snow goes, and the picture's channel is
// held there in the end anyway.
void snowAddFlakeRow(const uint16_t *sheet, const SnowFlake &flake, int j, uint16_t *sums, int width)
{
    const int first = flake.margin, count = kSnowSprite - 2 * flake.margin;
    const size_t rowAt = size_t(j) * MP_SNOW_TEXTURE_WIDTH + size_t(first);
    const uint16_t *a0 = sheet + size_t(flake.shape[0]) + rowAt, *b0 = sheet + size_t(flake.pattern[0]) + rowAt;
    const uint16_t *a1 = sheet + size_t(flake.shape[1]) + rowAt, *b1 = sheet + size_t(flake.pattern[1]) + rowAt;
    const uint16_t *a2 = sheet + size_t(flake.shape[2]) + rowAt, *b2 = sheet + size_t(flake.pattern[2]) + rowAt;
    const uint32_t w0 = uint32_t(flake.weight[0]), w1 = uint32_t(flake.weight[1]), w2 = uint32_t(flake.weight[2]);
    uint32_t q[kSnowSprite];
    for (int t = 0; t < count; ++t)
        q[t] = ((((uint32_t(b0[t]) * a0[t]) >> 14) * w0) >> 14) + ((((uint32_t(b1[t]) * a1[t]) >> 14) * w1) >> 14) +
               ((((uint32_t(b2[t]) * a2[t]) >> 14) * w2) >> 14);
    int x = flake.x + first;
    if (x >= width)
        x %= width;
    for (int t = 0; t < count;) {
        const int run = std::min(count - t, width - x);
        uint16_t *at = sums + x;
        for (int u = 0; u < run; ++u)
            at[u] = uint16_t(std::min<uint32_t>(at[u] + q[t + u], 65535u));
        t += run;
        x = 0;
    }
}

// The part of one flake in rows firstRow..endRow-1, added to the band's sums.
void snowAddFlake(const uint16_t *sheet, const SnowFlake &flake, uint16_t *sums, int width, int height, int firstRow,
                  int endRow)
{
    const int first = flake.margin, last = kSnowSprite - 1 - flake.margin;
    if (flake.y + last < height) {
        for (int j = std::max(first, firstRow - flake.y), end = std::min(last, endRow - 1 - flake.y); j <= end; ++j)
            snowAddFlakeRow(sheet, flake, j, sums + size_t(flake.y + j - firstRow) * size_t(width), width);
        return;
    }
    for (int j = first; j <= last; ++j) {
        const int row = (flake.y + j) % height;
        if (row >= firstRow && row < endRow)
            snowAddFlakeRow(sheet, flake, j, sums + size_t(row - firstRow) * size_t(width), width);
    }
}

// Draws the flakes that reach rows firstRow..endRow-1 of the image into a slice of rows
// firstRow..sliceEnd-1, through `sums` (one value a pixel of the slice, all 0, and left
// so).
void snowDrawSlice(const SnowFlakes &table, const uint16_t *sheet, uint16_t *sums, uint16_t *image, int width,
                   int height, int firstRow, int endRow)
{
    const size_t values = size_t(endRow - firstRow) * size_t(width);
    // On a picture much smaller than a flake every flake wraps onto the same few pixels:
    // once they are all white, the flakes left can add nothing.
    const bool small = values <= size_t(kSnowSprite) * kSnowSprite;
    bool white = false;
    const auto each = [&](int fromRow, int toRow) {
        for (int k = table.rowStart[size_t(fromRow)]; k < table.rowStart[size_t(toRow)] && !white; ++k) {
            snowAddFlake(sheet, table.flakes[k], sums, width, height, firstRow, endRow);
            if (small && k % 64 == 63)
                white = std::all_of(sums, sums + values, [](uint16_t sum) { return sum == 65535; });
        }
    };
    // A flake reaches at most 63 rows below its top, and from the bottom round to the top.
    // On a picture lower than two flakes every flake is visited once.
    if (height < 2 * kSnowSprite) {
        each(0, height);
    } else {
        each(std::max(0, firstRow - (kSnowSprite - 1)), endRow);
        if (firstRow < kSnowSprite - 1)
            each(std::max(endRow, height + firstRow - (kSnowSprite - 1)), height);
    }
    uint16_t *px = image + size_t(firstRow) * size_t(width) * 3;
    for (size_t i = 0; i < values; ++i, px += 3) {
        const int add = sums[i];
        sums[i] = 0;
        px[0] = uint16_t(std::min(int(px[0]) + add, 65535));
        px[1] = uint16_t(std::min(int(px[1]) + add, 65535));
        px[2] = uint16_t(std::min(int(px[2]) + add, 65535));
    }
}

// Draws the flakes that reach rows firstRow..endRow-1 of the image, in slices that keep
// their sums in the core's cache: a band's slices share the first rows of the band in
// `sums` (a plane of the picture's size), so the plane is never touched beyond them.
void snowDrawRows(const SnowFlakes &table, const uint16_t *sheet, uint16_t *sums, uint16_t *image, int width,
                  int height, int firstRow, int endRow)
{
    const int sliceRows = std::max(1, int(kSnowSliceValues / size_t(width)));
    uint16_t *bandSums = sums + size_t(firstRow) * size_t(width);
    std::fill(bandSums, bandSums + size_t(std::min(sliceRows, endRow - firstRow)) * size_t(width), uint16_t(0));
    for (int row = firstRow; row < endRow; row += sliceRows)
        snowDrawSlice(table, sheet, bandSums, image, width, height, row, std::min(endRow, row + sliceRows));
}

} // namespace

int32_t MP_calcPixelRain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    MP_OperatorFrame frame(width, height, source, destination, params, kRainLayerRow, kRainGeometryRow);
    RainDrops drops;
    RainSnowTarget target;
    if (!rainMakeDrops(width, height, *params, drops) || !rainSnowTarget(frame, source, destination, target))
        return MP_OUTOFMEMORY;
    const float slope = (MP_Clamp01(params->p[kRainDirectionRow][0]) - 0.5f) * 2.0f;
    return rainSnowDrawBands(frame, target, [&](int firstRow, int endRow) {
        rainDrawRows(drops, destination, width, height, slope, firstRow, endRow);
    });
}

int32_t MP_calcPixelSnow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    MP_OperatorFrame frame(width, height, source, destination, params, kSnowLayerRow, kSnowGeometryRow);
    std::vector<uint16_t> sheet;
    SnowFlakes flakes;
    try {
        sheet = snowSheet();
        if (!sheet.empty() && !snowMakeFlakes(width, height, *params, flakes))
            return MP_OUTOFMEMORY;
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (sheet.empty()) {
        // Nothing to draw: the picture stays as it is.
        if (source != destination)
            std::memcpy(destination, source, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
        return MP_SUCCESS;
    }
    // The flakes' sums of every pixel, held at white; each band clears its rows first.
    const MP_WorkBuffer sums = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height));
    RainSnowTarget target;
    if (!sums || !rainSnowTarget(frame, source, destination, target))
        return MP_OUTOFMEMORY;
    uint16_t *sumPlane = sums.as<uint16_t>();
    return rainSnowDrawBands(frame, target, [&](int firstRow, int endRow) {
        snowDrawRows(flakes, sheet.data(), sumPlane, destination, width, height, firstRow, endRow);
    });
}
