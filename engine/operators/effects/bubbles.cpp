#include "operators/effects/bubbles.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kBubbleTeaGridRow = 0, kBubbleTeaDetailRow = 1, kBubbleTeaLightRow = 2;
constexpr int kBubbleTeaLayerRow = 3, kBubbleTeaGeometryRow = 4;
constexpr int kBubblesDensityRow = 0, kBubblesSizeRow = 1, kBubblesIntensityRow = 2, kBubblesSpreadRow = 3;
constexpr int kBubblesEmitterRow = 4, kBubblesLayerRow = 5, kBubblesGeometryRow = 6;
constexpr int kBubblesProgressInterval = 8;
constexpr uint32_t kAirBubblesSeed = 0x12345678u;
constexpr uint32_t kSoapBubblesSeed = 0x86315279u;
// Bubbles up to this many columns wide look their picture columns up in a table.
constexpr int kBubbleColumnTable = 1024;

// A sphere reaches at most F = 3.5 x 0.3333 x 0.5 (a white cell) cell sizes before and
// F + 1 after its cell's corner: the cells a tile looks at are found with these bounds,
// a little wide, and each sphere is then cut at its own box.
constexpr float kBubbleTeaReachBefore = 0.6f, kBubbleTeaReachAfter = 1.6f;
// The spheres are drawn tile by tile into depth and colour planes on the stack: 32 KiB.
constexpr int kBubbleTeaTilePixels = 2048;
constexpr int kBubbleTeaTileColumns = 256;

// The engine's generator (state x 214013 + 2531011, bits 16..30), as a value of the run:
// two calculations at once each draw their own stream.
struct BubbleRandom {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// ---- Bubble-Tea

struct BubbleTeaSettings {
    int width, height;
    int cell;    // u, pixels
    int columns; // cells across
    int rows;    // cells down
    float size;  // s
    float detail;
    float lightX, lightY, lightNorm; // L = (lightX, lightY, 1) and |L|^2
};

// The mean colour of every cell from the exact channel sums, cell rows firstRow..endRow-1.
void bubbleTeaMeans(const BubbleTeaSettings &set, const uint16_t *source, float *means, int firstRow, int endRow)
{
    for (int j = firstRow; j < endRow; ++j) {
        const int top = j * set.cell, bottom = std::min(top + set.cell, set.height);
        for (int i = 0; i < set.columns; ++i) {
            const int left = i * set.cell, right = std::min(left + set.cell, set.width);
            uint64_t sums[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y) {
                const uint16_t *px = source + (size_t(y) * size_t(set.width) + size_t(left)) * 3;
                for (int x = left; x < right; ++x, px += 3) {
                    sums[0] += px[0];
                    sums[1] += px[1];
                    sums[2] += px[2];
                }
            }
            const double count = double(bottom - top) * double(right - left);
            float *m = means + (size_t(j) * size_t(set.columns) + size_t(i)) * 3;
            for (int c = 0; c < 3; ++c)
                m[c] = float(double(sums[c]) / 65535.0 / count);
        }
    }
}

// Draws the spheres over the tile x0..x1-1, y0..y1-1 into its depth and colour planes (the
// tile's width a row; depth 0 where no sphere lies), the cells in the order the picture
// visits them, so that every pixel sees its spheres in that order.
void bubbleTeaTile(const BubbleTeaSettings &set, const uint16_t *source, const float *means, int x0, int x1, int y0,
                   int y1, float *depth, float (*colour)[kBubbleTeaTilePixels])
{
    const int u = set.cell, tileWidth = x1 - x0;
    const int before = int(float(u) * kBubbleTeaReachBefore), after = int(float(u) * kBubbleTeaReachAfter) + 1;
    const int firstRow = std::max(0, (y0 - after) / u), lastRow = std::min(set.rows - 1, (y1 - 1 + before) / u);
    const int firstColumn = std::max(0, (x0 - after) / u);
    const int lastColumn = std::min(set.columns - 1, (x1 - 1 + before) / u);
    const float s = set.size, a = set.detail, keep = 1.0f - a;
    const float fu = float(u);
    for (int j = firstRow; j <= lastRow; ++j) {
        const int top = j * u, cy = (top + std::min(top + u, set.height)) >> 1;
        for (int i = firstColumn; i <= lastColumn; ++i) {
            const float *m = means + (size_t(j) * size_t(set.columns) + size_t(i)) * 3;
            const float e = (m[0] + m[1] + m[2] + 0.5f) * 0.3333f * s;
            const float f = e / s * 0.5f;
            const int left = i * u, cx = (left + std::min(left + u, set.width)) >> 1;
            const int reachBefore = int(fu * f), reachAfter = int((f + 1.0f) * fu);
            const int bx0 = std::max(left - reachBefore, x0), bx1 = std::min(left + reachAfter, x1);
            const int by0 = std::max(top - reachBefore, y0), by1 = std::min(top + reachAfter, y1);
            const float e2 = e * e, rim = e + 0.001f;
            const float mean[3] = {keep * m[0], keep * m[1], keep * m[2]};
            for (int y = by0; y < by1; ++y) {
                const int dy = y - cy;
                const float limit = e2 - float(dy * dy);
                if (!(limit > 0.0f))
                    continue;
                // Only the chord of the disc in this row can pass the test below; one pixel
                // wider on each side, so that rounding of the root loses none.
                const int chord = int(std::sqrt(limit)) + 1;
                const int xFrom = std::max(bx0, cx - chord), xTo = std::min(bx1, cx + chord + 1);
                const float ny = float(dy) / fu;
                const uint16_t *row = source + size_t(y) * size_t(set.width) * 3;
                const size_t at = size_t(y - y0) * size_t(tileWidth);
                for (int x = xFrom; x < xTo; ++x) {
                    const int dx = x - cx;
                    if (!(float(dx * dx) < limit))
                        continue;
                    const float h = 1.0f - std::sqrt(float(dx * dx + dy * dy)) / rim;
                    const size_t k = at + size_t(x - x0);
                    if (!(depth[k] < h))
                        continue;
                    depth[k] = h;
                    const float sigma = std::sqrt(h);
                    const float nx = float(dx) / fu;
                    const float normal = std::sqrt(nx * nx + ny * ny + sigma * sigma);
                    const float shade = (nx * set.lightX + ny * set.lightY + sigma) / (normal * set.lightNorm);
                    const float s2 = shade * shade, s4 = s2 * s2, s8 = s4 * s4;
                    const float gain = s8 * s8 + sigma;
                    const uint16_t *px = row + size_t(x) * 3;
                    for (int c = 0; c < 3; ++c)
                        colour[c][k] = (mean[c] + a * (float(px[c]) * MP_INV_65535)) * gain;
                }
            }
        }
    }
}

// The spheres of rows firstRow..endRow-1, tile by tile, stored or mixed into the
// destination once a tile is complete: a tile reads the source only at its own pixels,
// so the destination may be the source.
void bubbleTeaRows(const BubbleTeaSettings &set, const MP_OperatorFrame &frame, const uint16_t *source,
                   uint16_t *destination, const float *means, int firstRow, int endRow)
{
    const int width = set.width;
    const int tileColumns = std::min(width, kBubbleTeaTileColumns);
    const int tileRows = std::max(1, kBubbleTeaTilePixels / tileColumns);
    const bool mix = frame.mixNeeded();
    const MP_Params *params = frame.params();
    const bool geometry = params->geometry_needed != 0;
    const MP_MixChunkFn mixChunk = MP_SelectMixChunk(frame.layerMode(), geometry);
    const float opacity = frame.opacity();
    float depth[kBubbleTeaTilePixels];
    float colour[3][kBubbleTeaTilePixels];
    MP_MixChunk chunk;
    for (int y0 = firstRow; y0 < endRow; y0 += tileRows) {
        const int y1 = std::min(endRow, y0 + tileRows);
        for (int x0 = 0; x0 < width; x0 += tileColumns) {
            const int x1 = std::min(width, x0 + tileColumns), tileWidth = x1 - x0;
            const size_t pixels = size_t(tileWidth) * size_t(y1 - y0);
            std::fill_n(depth, pixels, 0.0f);
            bubbleTeaTile(set, source, means, x0, x1, y0, y1, depth, colour);
            for (int y = y0; y < y1; ++y) {
                const size_t at = size_t(y - y0) * size_t(tileWidth);
                const size_t rowStart = (size_t(y) * size_t(width) + size_t(x0)) * 3;
                if (!mix) {
                    // Plain: a sphere pixel held at white, black elsewhere.
                    uint16_t *out = destination + rowStart;
                    for (int i = 0; i < tileWidth; ++i)
                        for (int c = 0; c < 3; ++c)
                            out[3 * i + c] = depth[at + size_t(i)] > 0.0f
                                                 ? uint16_t(int(std::min(colour[c][at + size_t(i)], 1.0f) * 65535.0f))
                                                 : uint16_t(0);
                    continue;
                }
                // The layer mix against the source; where no sphere lies the effect is black.
                for (int c0 = 0; c0 < tileWidth; c0 += MP_MixChunk::kSize) {
                    const int count = std::min(MP_MixChunk::kSize, tileWidth - c0);
                    if (geometry)
                        MP_calcGeometryRowOpacity(y, x0 + c0, x0 + c0 + count, params, chunk.geometry);
                    const uint16_t *px = source + rowStart + size_t(c0) * 3;
                    for (int i = 0; i < count; ++i) {
                        const size_t k = at + size_t(c0 + i);
                        const bool covered = depth[k] > 0.0f;
                        for (int c = 0; c < 3; ++c) {
                            chunk.original[c][i] = float(px[3 * i + c]) * MP_INV_65535;
                            chunk.processed[c][i] = covered ? colour[c][k] : 0.0f;
                        }
                    }
                    mixChunk(chunk, count, destination + rowStart + size_t(c0) * 3, opacity);
                }
            }
        }
    }
}

// ---- Air and soap bubbles

enum class BubbleKind { Air, Soap };

struct BubbleSpot {
    int cx, cy; // centre, pixels
    int radius; // E, at least 1
    int picture;
};

// The six bubble pictures; empty unless all of them hold RGB48 of slot 40's size, at least
// 2 x 2 (smaller pictures have no centre to scale about).
struct BubblePictures {
    const uint16_t *texels[MP_BUBBLE_PICTURE_COUNT] = {};
    int width = 0, height = 0;
    bool usable = false;
};

BubblePictures bubblePictures()
{
    BubblePictures pictures;
    const MP_TextureSlot *first = MP_UI_GetTextureSlot(MP_BUBBLE_FIRST_SLOT);
    if (!first || first->width < 2 || first->height < 2)
        return pictures;
    for (int i = 0; i < MP_BUBBLE_PICTURE_COUNT; ++i) {
        const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_BUBBLE_FIRST_SLOT + i);
        if (!slot || !slot->pixels || slot->channels != 6 || slot->width != first->width ||
            slot->height != first->height)
            return pictures;
        pictures.texels[i] = reinterpret_cast<const uint16_t *>(slot->pixels);
    }
    pictures.width = first->width;
    pictures.height = first->height;
    pictures.usable = true;
    return pictures;
}

inline float bubbleUnit(int draw)
{
    return float(draw & 2047) / 2047.0f;
}

// The bubbles in the order the generator places them; those of radius 0 draw nothing and
// are left out.
std::vector<BubbleSpot> bubbleSpots(BubbleKind kind, int width, int height, const MP_Params &params, int pictureWidth)
{
    const int count = int((MP_Clamp01(params.p[kBubblesDensityRow][0]) * 0.99f + 0.01f) * 1000.0f);
    const float size = MP_Clamp01(params.p[kBubblesSizeRow][0]) * 0.99f + 0.01f;
    const float spread = MP_Clamp01(params.p[kBubblesSpreadRow][0]) * (kind == BubbleKind::Air ? 0.5f : 1.0f);
    const float ex = MP_Clamp01(params.p[kBubblesEmitterRow][0]);
    const float ey = MP_Clamp01(params.p[kBubblesEmitterRow][1]);
    const float scale = MP_Clamp01(params.previewscalingfactor);
    const float w = float(width), h = float(height), tw = float(pictureWidth);
    std::vector<BubbleSpot> spots;
    spots.reserve(size_t(count));
    BubbleRandom random{kind == BubbleKind::Air ? kAirBubblesSeed : kSoapBubblesSeed};
    for (int b = 0; b < count; ++b) {
        BubbleSpot spot;
        if (kind == BubbleKind::Air) {
            float x = (bubbleUnit(random.next()) - 0.5f) * spread + ex;
            float y = (bubbleUnit(random.next()) - 0.5f) * spread + ey;
            float vx = (bubbleUnit(random.next()) - 0.5f) * 0.002f;
            float vy = (bubbleUnit(random.next()) + 0.1f) * 0.001f;
            for (int steps = random.next() & 255; steps > 0; --steps) {
                x += vx;
                y -= vy;
                vx *= 0.99f;
                vy += 0.0001f;
            }
            spot.radius = int(float(random.next() & 255) / 256.0f * size * scale * tw);
            spot.cy = int(h * y);
            spot.cx = int(w * x);
            spot.picture = random.next() % MP_BUBBLE_PICTURE_COUNT;
        } else {
            spot.cx = int(w * ((bubbleUnit(random.next()) - 0.5f) * spread + ex));
            spot.cy = int(h * ((bubbleUnit(random.next()) - 0.5f) * spread + ey));
            spot.radius = int(float(random.next() & 255) / 256.0f * size * scale * tw * 2.0f);
            spot.picture = random.next() % MP_BUBBLE_PICTURE_COUNT;
        }
        if (spot.radius > 0)
            spots.push_back(spot);
    }
    return spots;
}

// Adds the part of one bubble that lies in rows firstRow..endRow-1 to the image.
void bubbleDraw(BubbleKind kind, const BubbleSpot &spot, const BubblePictures &pictures, int intensity, uint16_t *image,
                int width, int height, bool panorama, int firstRow, int endRow)
{
    const int e = spot.radius;
    const int halfWidth = pictures.width >> 1, halfHeight = pictures.height >> 1;
    const int64_t columnSpan = halfWidth - 1, rowSpan = halfHeight - 1;
    const uint16_t *texels = pictures.texels[spot.picture];
    const int rowFrom = std::max({spot.cy - e, firstRow, 0}), rowTo = std::min({spot.cy + e, endRow - 1, height - 1});
    int columnFrom = spot.cx - e, columnTo = spot.cx + e;
    if (!panorama) {
        columnFrom = std::max(columnFrom, 0);
        columnTo = std::min(columnTo, width - 1);
    }
    // The picture column of each bubble column, worked out once for all its rows (a division
    // each) where the bubble is narrow enough for the table.
    int columnTable[kBubbleColumnTable];
    const bool tabled = columnTo - columnFrom < kBubbleColumnTable;
    if (tabled)
        for (int c = columnFrom; c <= columnTo; ++c)
            columnTable[c - columnFrom] = int(int64_t(c - spot.cx) * columnSpan / e) + halfWidth;
    for (int r = rowFrom; r <= rowTo; ++r) {
        const int64_t step = int64_t(r - spot.cy) * rowSpan / e;
        const int pictureRow =
            kind == BubbleKind::Air ? halfHeight + int(step) : pictures.height - int(step) - halfHeight - 1;
        const uint16_t *line = texels + size_t(pictureRow) * size_t(pictures.width) * 3;
        uint16_t *out = image + size_t(r) * size_t(width) * 3;
        for (int c = columnFrom; c <= columnTo; ++c) {
            const int pictureColumn =
                tabled ? columnTable[c - columnFrom] : int(int64_t(c - spot.cx) * columnSpan / e) + halfWidth;
            const uint16_t *texel = line + size_t(pictureColumn) * 3;
            int column = c;
            if (column < 0 || column >= width)
                column = (column % width + width) % width;
            uint16_t *px = out + size_t(column) * 3;
            if (kind == BubbleKind::Air) {
                const int64_t light = (int64_t(texel[2]) + 2 * int64_t(texel[1]) + int64_t(texel[0])) >> 2;
                if (light <= 128)
                    continue;
                const int64_t add = (light * intensity) >> 14;
                for (int k = 0; k < 3; ++k)
                    px[k] = uint16_t(std::min<int64_t>(px[k] + add, 65535));
            } else {
                for (int k = 0; k < 3; ++k)
                    px[k] = uint16_t(std::min<int64_t>(px[k] + ((int64_t(intensity) * texel[k]) >> 14), 65535));
            }
        }
    }
}

int32_t bubblesRun(BubbleKind kind, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t values = size_t(width) * size_t(height) * 3;
    const BubblePictures pictures = bubblePictures();
    if (!pictures.usable) {
        // No bubble to draw: the picture stays as it is.
        if (source != destination)
            std::memcpy(destination, source, values * sizeof(uint16_t));
        return MP_SUCCESS;
    }
    MP_OperatorFrame frame(width, height, source, destination, params, kBubblesLayerRow, kBubblesGeometryRow);
    std::vector<BubbleSpot> spots;
    try {
        spots = bubbleSpots(kind, width, height, *params, pictures.width);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    // In place, the layer mix needs the unchanged picture: each band copies its rows aside
    // before it draws.
    const bool mix = frame.mixNeeded();
    MP_WorkBuffer copyBuffer;
    if (mix && source == destination) {
        copyBuffer = MP_GetWorkBuffer<uint16_t>(values);
        if (!copyBuffer)
            return MP_OUTOFMEMORY;
    }
    uint16_t *copy = copyBuffer.as<uint16_t>();
    const int intensity = int(MP_Clamp01(params->p[kBubblesIntensityRow][0]) * 16383.0f);
    const bool panorama = MP_UI_GetPanoramaMode() != 0;
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();
    MP_RunEffectPasses(height, kBubblesProgressInterval, [&](int firstRow, int endRow) {
        const size_t offset = size_t(firstRow) * size_t(width) * 3;
        const size_t bytes = size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(uint16_t);
        if (copy)
            std::memcpy(copy + offset, source + offset, bytes);
        else if (source != destination)
            std::memcpy(destination + offset, source + offset, bytes);
        for (const BubbleSpot &spot : spots)
            if (spot.cy + spot.radius >= firstRow && spot.cy - spot.radius < endRow)
                bubbleDraw(kind, spot, pictures, intensity, destination, width, height, panorama, firstRow, endRow);
        if (mix)
            MP_FinalMixRows(firstRow, endRow, width, copy ? copy : source, destination, destination, mode, opacity,
                            params);
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelBubble(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    MP_OperatorFrame frame(width, height, source, destination, params, kBubbleTeaLayerRow, kBubbleTeaGeometryRow);
    BubbleTeaSettings set;
    set.width = width;
    set.height = height;
    set.size = float(std::min(width, height)) * MP_Clamp01(params->p[kBubbleTeaGridRow][0]) * 0.05f + 3.0f;
    set.cell = int(set.size + 0.05f);
    set.columns = (width + set.cell - 1) / set.cell;
    set.rows = (height + set.cell - 1) / set.cell;
    set.detail = MP_Clamp01(params->p[kBubbleTeaDetailRow][0]);
    set.lightX = MP_Clamp01(params->p[kBubbleTeaLightRow][0]) - 0.5f;
    set.lightY = MP_Clamp01(params->p[kBubbleTeaLightRow][1]) - 0.5f;
    set.lightNorm = set.lightX * set.lightX + set.lightY * set.lightY + 1.0f;
    const MP_WorkBuffer meanBuffer = MP_GetWorkBuffer<float>(size_t(set.columns) * size_t(set.rows) * 3);
    if (!meanBuffer)
        return MP_OUTOFMEMORY;
    float *means = meanBuffer.as<float>();
    // Every mean is taken before any pixel is written, so the destination may be the source.
    MP_RunSinglePass(set.rows, [&](int firstRow, int endRow) { bubbleTeaMeans(set, source, means, firstRow, endRow); });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_RunEffectPasses(height, kBubblesProgressInterval, [&](int firstRow, int endRow) {
        bubbleTeaRows(set, frame, source, destination, means, firstRow, endRow);
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelAirBubbles(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return bubblesRun(BubbleKind::Air, width, height, source, destination, sourceBytesPerPixel,
                      destinationBytesPerPixel, params);
}

int32_t MP_calcPixelSoapBubbles(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return bubblesRun(BubbleKind::Soap, width, height, source, destination, sourceBytesPerPixel,
                      destinationBytesPerPixel, params);
}
