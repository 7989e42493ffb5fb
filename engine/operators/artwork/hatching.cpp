#include "operators/artwork/hatching.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kHatchingDensityRow = 0, kHatchingLengthRow = 1, kHatchingDirectionRow = 2;
constexpr int kHatchingIntensityRow = 3, kHatchingLayerRow = 4, kHatchingGeometryRow = 5;
constexpr int kHatchingProgressInterval = 8;
constexpr uint32_t kHatchingSeed = 305419896u;
constexpr int64_t kHatchingChunkStrokes = 65536;
// The row bands a chunk is drawn in. Fixed rather than one per thread: which strokes
// count as crossing a border, and so the order they are drawn in, must not depend on the
// machine.
constexpr int kHatchingBands = 4;

// The engine's generator (state x 214013 + 2531011, bits 16..30), as a value of the run:
// two calculations at once each draw their own stream.
struct HatchingRandom {
    uint32_t state = kHatchingSeed;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

struct HatchingStroke {
    float y, x;   // start row and column
    float weight; // 0 .. 0.4 x "Intensität"
    float length; // at least 1; the stroke covers twice as many rows
};

// One chunk's strokes, and their indices sorted by who draws them: band k's list holds
// the strokes that lie wholly in its rows (colour sample included), the crossing list
// those drawn after the bands, as one task would draw them. Both in stroke order. Room
// for a whole chunk in each, taken once: the chunk loop allocates nothing.
struct HatchingChunk {
    std::vector<HatchingStroke> strokes;
    std::vector<int> bands[kHatchingBands];
    std::vector<int> crossing;
    std::vector<int> groups; // group g: crossing[groups[g]] .. crossing[groups[g + 1] - 1]

    void reserve()
    {
        const size_t most = size_t(kHatchingChunkStrokes);
        strokes.reserve(most);
        for (std::vector<int> &band : bands)
            band.reserve(most);
        crossing.reserve(most);
        groups.reserve(most + 1);
    }
};

struct HatchingSettings {
    int width = 0, height = 0;
    float baseLength = 1.0f; // l0
    float slope = 0.0f;      // columns per row
    float strength = 0.0f;   // i0
};

// The picture while the strokes are drawn: a copy in a block of its own, which can be
// had in large pages (below). The source stays as it is until the last pass.
struct HatchingCanvas {
    uint16_t *data = nullptr;
    int width = 0, height = 0;

    uint16_t *at(int x, int y) const { return data + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// Rows of band k: from trunc(k x height / 4) to trunc((k + 1) x height / 4).
int hatchingBandStart(int k, int height)
{
    return int(int64_t(k) * height / kHatchingBands);
}

// Strokes 0 .. count - 1 of a chunk, three draws each, sorted to their drawers.
void hatchingMakeChunk(HatchingRandom &random, int count, const HatchingSettings &s, HatchingChunk &chunk)
{
    chunk.strokes.clear();
    for (std::vector<int> &band : chunk.bands)
        band.clear();
    chunk.crossing.clear();
    chunk.groups.clear();
    const float spread = float(count + 1);
    // Rows the current group of crossing strokes writes or reads.
    int64_t groupFirst = 0, groupLast = -1;
    for (int j = 0; j < count; ++j) {
        HatchingStroke stroke;
        const int q1 = random.next();
        stroke.y = (float(j) / spread * 1.4f - 0.2f) * float(s.height);
        stroke.x = (float(q1 & 0x7FFF) / 32768.0f * 1.2f - 0.1f) * float(s.width);
        stroke.weight = float(random.next() & 0x7FFF) / 32768.0f * 0.4f * s.strength;
        stroke.length = std::max((float(random.next() & 0x7FFF) / 32768.0f * 0.5f + 0.5f) * s.baseLength, 1.0f);
        chunk.strokes.push_back(stroke);

        const int64_t top = int64_t(stroke.y);
        const int64_t bottom = top + int64_t(2.0f * stroke.length);
        bool placed = false;
        for (int k = 0; k < kHatchingBands && !placed; ++k)
            if (top >= hatchingBandStart(k, s.height) && bottom < hatchingBandStart(k + 1, s.height)) {
                chunk.bands[k].push_back(j);
                placed = true;
            }
        // Beyond the crossing task's rows a stroke is never drawn, and one wholly above
        // or below the picture draws nothing.
        if (placed || top < -int64_t(s.height) || bottom >= 2 * int64_t(s.height) || top >= s.height || bottom < 0)
            continue;
        // The crossing strokes fall into groups whose rows (those written and the colour
        // sample's) do not meet: groups can be drawn at once, each in stroke order, and
        // give what drawing one after the other gives. The start rows grow with the
        // index, so a stroke meets the last group or none; were it ever otherwise, all
        // of them become one group.
        const int64_t first = std::max<int64_t>(top, 0), last = std::min<int64_t>(bottom, s.height - 1);
        if (chunk.groups.empty() || first > groupLast) {
            chunk.groups.push_back(int(chunk.crossing.size()));
            groupFirst = first;
            groupLast = last;
        } else if (first < groupFirst) {
            chunk.groups.assign(1, 0);
            groupFirst = 0;
            groupLast = s.height;
        } else {
            groupLast = std::max(groupLast, last);
        }
        chunk.crossing.push_back(j);
    }
    chunk.groups.push_back(int(chunk.crossing.size()));
}

// Draws one stroke: rows o .. o + u - 1 (o its start row, u twice its length), two
// columns a row in 14-bit weights, in the colour the canvas holds at the stroke's middle
// when it is drawn.
void hatchingDrawStroke(const HatchingStroke &stroke, const HatchingCanvas &canvas, float slope)
{
    const int width = canvas.width, height = canvas.height;
    const int o = int(stroke.y);
    const float t = 2.0f * stroke.length;
    const int u = int(t);
    if (o >= height || int64_t(o) + u < 0)
        return;
    // Clamped before the conversion: a column or row far outside stays a defined value.
    const float middleX = t * slope * 0.5f + stroke.x, middleY = t * 0.5f + stroke.y;
    const int column = middleX <= 0.0f ? 0 : middleX >= float(width - 1) ? width - 1 : int(middleX);
    const int row = middleY <= 0.0f ? 0 : middleY >= float(height - 1) ? height - 1 : int(middleY);
    const uint16_t *middle = canvas.at(column, row);
    const int colour[3] = {middle[0], middle[1], middle[2]};
    const int rowEnd = int(std::min<int64_t>(int64_t(o) + u, height));
    // The column position is a running sum, as the stroke is walked row by row: rows
    // above the picture move it too.
    float a = stroke.x;
    for (int c = 0; o + c < rowEnd; ++c, a += slope) {
        // trunc(a) lies in 0 .. width - 1 exactly when -1 < a < width.
        if (o + c < 0 || !(a > -1.0f && a < float(width)))
            continue;
        const int L = int(a);
        const float g = float(c) / t;
        const float N = g < 0.8f ? g * 1.25f : 1.0f - (g - 0.8f) * 5.0f;
        const float Q = (1.0f - (a - float(L))) * stroke.weight * N;
        uint16_t *px = canvas.at(L, o + c);
        const int R = int(Q * 16383.0f);
        for (int ch = 0; ch < 3; ++ch)
            px[ch] = uint16_t((colour[ch] * R + int(px[ch]) * (16383 - R)) >> 14);
        if (L + 1 < width) {
            uint16_t *next = canvas.at(L + 1, o + c);
            const int R2 = int((1.0f - Q) * stroke.weight * N * 16383.0f);
            for (int ch = 0; ch < 3; ++ch)
                next[ch] = uint16_t((int(next[ch]) * (16383 - R2) + colour[ch] * R2) >> 14);
        }
    }
}

// A stroke's rows lie a picture row apart, each in another cache line: the next stroke's
// pixels are asked for while one is drawn, so that the memory fetches them together
// rather than one after the other as the drawing reaches them.
void hatchingPrefetchStroke(const HatchingStroke &stroke, const HatchingCanvas &canvas, float slope)
{
    const int o = int(stroke.y);
    const int u = int(2.0f * stroke.length);
    if (o >= canvas.height || int64_t(o) + u < 0)
        return;
    const int rowEnd = int(std::min<int64_t>(int64_t(o) + u, canvas.height));
    float a = stroke.x;
    for (int c = 0; o + c < rowEnd; ++c, a += slope)
        if (o + c >= 0 && a > -1.0f && a < float(canvas.width))
            __builtin_prefetch(canvas.at(int(a), o + c), 1);
}

// The strokes of indices[first .. end - 1], in that order.
void hatchingDrawList(const HatchingChunk &chunk, const std::vector<int> &indices, int first, int end,
                      const HatchingCanvas &canvas, float slope)
{
    if (first < end)
        hatchingPrefetchStroke(chunk.strokes[size_t(indices[size_t(first)])], canvas, slope);
    for (int i = first; i < end; ++i) {
        if (i + 1 < end)
            hatchingPrefetchStroke(chunk.strokes[size_t(indices[size_t(i + 1)])], canvas, slope);
        hatchingDrawStroke(chunk.strokes[size_t(indices[size_t(i)])], canvas, slope);
    }
}

void hatchingDrawChunk(const HatchingChunk &chunk, const HatchingCanvas &canvas, float slope)
{
    MP_RunBandPass(kHatchingBands, kHatchingBands, [&](int firstBand, int endBand) {
        for (int k = firstBand; k < endBand; ++k)
            hatchingDrawList(chunk, chunk.bands[k], 0, int(chunk.bands[k].size()), canvas, slope);
    });
    const int groups = int(chunk.groups.size()) - 1;
    if (groups <= 0)
        return;
    MP_RunBandPass(groups, groups, [&](int firstGroup, int endGroup) {
        hatchingDrawList(chunk, chunk.crossing, chunk.groups[size_t(firstGroup)], chunk.groups[size_t(endGroup)],
                         canvas, slope);
    });
}

// Copies a picture's rows in one band pass.
void hatchingCopyPicture(const uint16_t *from, uint16_t *to, int width, int height)
{
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t offset = size_t(firstRow) * size_t(width) * 3;
        std::memcpy(to + offset, from + offset, size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(uint16_t));
    });
}

} // namespace

int32_t MP_calcPixelHatching(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    MP_OperatorFrame frame(width, height, source, destination, params, kHatchingLayerRow, kHatchingGeometryRow);

    // Values from a preset outside the sliders' range are held to it: the stroke count
    // and lengths stay finite, and so does every conversion to a row or column.
    HatchingSettings settings;
    settings.width = width;
    settings.height = height;
    const float density = MP_Clamp01(params->p[kHatchingDensityRow][0]) * 0.99f + 0.01f;
    const int64_t n = int64_t((float(height) + float(width)) * 250.0f * density);
    settings.baseLength = std::pow(float(height), 0.6f) *
                          (MP_Clamp01(params->p[kHatchingLengthRow][0]) * 0.99f + 0.01f) *
                          std::sqrt(MP_Clamp01(params->previewscalingfactor));
    settings.slope = (MP_Clamp01(params->p[kHatchingDirectionRow][0]) - 0.5f) * 4.0f;
    settings.strength = MP_Clamp01(params->p[kHatchingIntensityRow][0]);

    HatchingChunk chunk;
    try {
        chunk.reserve();
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    // The strokes are drawn on the canvas; the source stays as it is until the last
    // pass, which reads it only at the pixel it writes, so the layer mix needs no copy.
    const size_t canvasValues = size_t(width) * size_t(height) * 3;
    MP_WorkBuffer canvasBuffer = MP_GetWorkBuffer<uint16_t>(canvasValues);
    if (!canvasBuffer)
        return MP_OUTOFMEMORY;
    MP_PreferLargePages(canvasBuffer.data(), canvasValues * sizeof(uint16_t));
    const HatchingCanvas canvas{canvasBuffer.as<uint16_t>(), width, height};
    hatchingCopyPicture(source, canvas.data, width, height);

    // The last chunk ends at n - 1: n - 1 strokes in all.
    HatchingRandom random;
    for (int64_t off = 0; off < n && MP_UI_GetAbort() == 0; off += kHatchingChunkStrokes) {
        int64_t end = off + kHatchingChunkStrokes;
        if (end >= n)
            end = n - 1;
        if (off < end) {
            hatchingMakeChunk(random, int(end - off), settings, chunk);
            hatchingDrawChunk(chunk, canvas, settings.slope);
        }
        MP_ReportOperatorProgress(float(off) / float(n));
    }
    // A cancelled run leaves the destination as it was.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    if (frame.mixNeeded())
        MP_RunEffectMixed(
            frame, source, destination,
            [&](int x, int y, const uint16_t *) { return MP_ColorFromRGB16(canvas.at(x, y)); },
            kHatchingProgressInterval);
    else
        hatchingCopyPicture(canvas.data, destination, width, height);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
