#include "operators/artwork/rain_snow.h"

#include "core/blend_modes.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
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

constexpr int kSnowLayers = 10;
constexpr int kSnowMostFlakesPerLayer = 40000;
constexpr int kSnowSprite = 64;
constexpr int kSnowPatternColumn = 512;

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
// rest, with the drops of a half that run over the picture's side.
struct RainDrops {
    std::vector<RainDrop> stages[3];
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
    for (int c = 0; c < 3; ++c)
        px[c] = uint16_t((int(px[c]) * (16384 - w) + w * 52428) >> 14);
}

// Draws the rows of one streak that lie in firstRow..endRow-1. The position moves by the
// slope every row from the top, drawn or not, so a band meets the streak where the whole
// picture would.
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
        const float v = float(i) / drop.length;
        const float profile = v < 0.8f ? v * 1.25f : 1.0f - (v - 0.8f) * 5.0f;
        const float a = profile * drop.opacity * 16384.0f;
        const float at = x >= 0.0f && x < float(width) ? x : rainWrapColumn(x, width);
        const int left = int(at);
        const int right = left + 1 < width ? left + 1 : 0;
        const float fl = 1.0f - (at - float(left));
        uint16_t *line = image + size_t(row) * size_t(width) * 3;
        rainLighten(line + size_t(left) * 3, int(fl * a));
        rainLighten(line + size_t(right) * 3, int((1.0f - fl) * a));
    }
}

// The drop table from the generator, three draws a drop. False when it cannot be had.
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
    try {
        for (std::vector<RainDrop> &stage : drops.stages)
            stage.reserve(size_t(n / 3));
        RainSnowRandom random;
        for (int64_t j = 0; j < n; ++j) {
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
            drops.stages[stage].push_back(drop);
            drops.longest = std::max(drops.longest, drop.rows);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Draws every drop of the stages, in their order, that reaches rows firstRow..endRow-1.
void rainDrawRows(const RainDrops &drops, uint16_t *image, int width, int height, float slope, int firstRow, int endRow)
{
    const auto topAtLeast = [](const std::vector<RainDrop> &stage, int row) {
        return size_t(
            std::partition_point(stage.begin(), stage.end(), [row](const RainDrop &drop) { return drop.top < row; }) -
            stage.begin());
    };
    for (const std::vector<RainDrop> &stage : drops.stages) {
        // The drops that start in or just above the rows, then those that run off the
        // bottom into them (the last of the table).
        const size_t first = topAtLeast(stage, firstRow - drops.longest), end = topAtLeast(stage, endRow);
        for (size_t k = first; k < end; ++k)
            rainDrawDrop(stage[k], image, width, height, slope, firstRow, endRow);
        if (firstRow < drops.longest)
            for (size_t k = std::max(end, topAtLeast(stage, height - drops.longest)); k < stage.size(); ++k)
                rainDrawDrop(stage[k], image, width, height, slope, firstRow, endRow);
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

// The flakes of all layers, twelve draws a flake, sorted by their top row (stable:
// the sum a pixel gets does not depend on the order, but the sort keeps the bands'
// look-ups contiguous). rowStart[y] is the first flake of row y.
struct SnowFlakes {
    std::vector<SnowFlake> flakes;
    std::vector<int> rowStart; // height + 1 entries
};

void snowMakeFlakes(int width, int height, const MP_Params &params, SnowFlakes &table)
{
    float scale = params.previewscalingfactor;
    if (!(scale > 0.0f))
        scale = 0.0f;
    const float count = (MP_Clamp01(params.p[kSnowDensityRow][0]) * 0.99f + 0.01f) * 40000.0f * scale;
    const int perLayer = int(std::min(count, float(kSnowMostFlakesPerLayer)));
    const float size = MP_Clamp01(params.p[kSnowSizeRow][0]) * 0.99f + 0.01f;
    const float intensity = MP_Clamp01(params.p[kSnowIntensityRow][0]) * 5.065918e-6f;
    const float columnScale = float(width) / 32768.0f, rowScale = float(height) / 32768.0f;
    std::vector<SnowFlake> drawn(size_t(perLayer) * kSnowLayers);
    RainSnowRandom random;
    size_t k = 0;
    for (int layer = 0; layer < kSnowLayers; ++layer) {
        const float reach = float(layer) * scale;
        for (int f = 0; f < perLayer; ++f, ++k) {
            int r[12];
            for (int &value : r)
                value = random.next();
            SnowFlake &flake = drawn[k];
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
        }
    }
    // Flakes without weight add nothing anywhere.
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                               [](const SnowFlake &flake) {
                                   return flake.weight[0] == 0 && flake.weight[1] == 0 && flake.weight[2] == 0;
                               }),
                drawn.end());
    table.rowStart.assign(size_t(height) + 1, 0);
    for (const SnowFlake &flake : drawn)
        ++table.rowStart[size_t(flake.y) + 1];
    for (int y = 0; y < height; ++y)
        table.rowStart[size_t(y) + 1] += table.rowStart[size_t(y)];
    table.flakes.resize(drawn.size());
    std::vector<int> next(table.rowStart.begin(), table.rowStart.end() - 1);
    for (const SnowFlake &flake : drawn)
        table.flakes[size_t(next[size_t(flake.y)]++)] = flake;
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

// Draws the flakes that reach rows firstRow..endRow-1 of the image, through the band's
// rows of `sums` (a plane of the picture's size, one value a pixel).
void snowDrawRows(const SnowFlakes &table, const uint16_t *sheet, uint16_t *sums, uint16_t *image, int width,
                  int height, int firstRow, int endRow)
{
    const size_t values = size_t(endRow - firstRow) * size_t(width);
    uint16_t *bandSums = sums + size_t(firstRow) * size_t(width);
    std::fill(bandSums, bandSums + values, uint16_t(0));
    // On a picture much smaller than a flake every flake wraps onto the same few pixels:
    // once they are all white, the flakes left can add nothing.
    const bool small = values <= size_t(kSnowSprite) * kSnowSprite;
    bool white = false;
    const auto each = [&](int fromRow, int toRow) {
        for (int k = table.rowStart[size_t(fromRow)]; k < table.rowStart[size_t(toRow)] && !white; ++k) {
            snowAddFlake(sheet, table.flakes[size_t(k)], bandSums, width, height, firstRow, endRow);
            if (small && k % 64 == 63)
                white = std::all_of(bandSums, bandSums + values, [](uint16_t sum) { return sum == 65535; });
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
        const int add = bandSums[i];
        for (int c = 0; c < 3; ++c)
            px[c] = uint16_t(std::min(int(px[c]) + add, 65535));
    }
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
        if (!sheet.empty())
            snowMakeFlakes(width, height, *params, flakes);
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
