#include "operators/artwork/region_painting.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/relief_shading.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kPaintingBrushRow = 0, kPaintingSharpnessRow = 1, kPaintingLayerRow = 2, kPaintingGeometryRow = 3;
constexpr int kOelbildReliefRow = 0, kOelbildBrushRow = 1, kOelbildSharpnessRow = 2, kOelbildLightRow = 3,
              kOelbildLayerRow = 4, kOelbildGeometryRow = 5;
// The rows of the wax relief that the baroque painting lays over its regions.
constexpr int kOelbildWaxRadiusRow = 0, kOelbildWaxSharpnessRow = 1, kOelbildWaxPositionRow = 2,
              kOelbildWaxLayerRow = 3, kOelbildWaxGeometryRow = 4;

// Progress is reported after the rings whose index is a multiple of this.
constexpr int kRegionPaintProgressRings = 511;

// The longest growth path of "Pinsel": trunc(p^1.2 x 1000 x previewscalingfactor^2) + 1.
// A path never holds more pixels than the picture, so a larger value (a preview factor
// that is no number or far above 1) is cut there rather than overflowing.
int regionPaintPathLimit(const MP_Params *params, int row, size_t pixels)
{
    const float scale = params->previewscalingfactor;
    float length = std::pow(MP_Clamp01(params->p[row][0]), 1.2f) * 1000.0f * scale * scale;
    if (!(length >= 0.0f))
        length = 0.0f;
    return int(std::min(length, float(std::min<size_t>(pixels, size_t(1) << 30)))) + 1;
}

// The regions' labels, -1 for a pixel in none yet.
struct RegionPaintLabels {
    int32_t *labels;
    int width, height;
    bool panorama;

    size_t at(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    // The column x brought into the picture: in panorama mode by one turn of the width
    // (steps never go further), otherwise false for a column outside it.
    bool column(int &x) const
    {
        if (panorama) {
            if (x < 0)
                x += width;
            else if (x >= width)
                x -= width;
            return true;
        }
        return x >= 0 && x < width;
    }
};

// Scans the seeds ring by ring from the centre and calls grow(x, y, label) for every
// pixel still outside a region, with the next label. The share of the operator's progress
// range that the scan fills goes with it. False when the run was cancelled.
template <class GrowFn>
bool regionPaintScanSeeds(const RegionPaintLabels &map, float progressShare, GrowFn &&grow, int32_t *regionCount)
{
    const int width = map.width, height = map.height;
    const int cx = width >> 1, cy = height >> 1;
    const int rings = (std::max(width, height) >> 1) + 1;
    int32_t next = 0;
    const auto visit = [&](int x, int y) {
        if (map.labels[map.at(x, y)] < 0)
            grow(x, y, next++);
    };
    for (int m = 0; m < rings; ++m) {
        // The scan runs on the calling thread, for seconds on a large picture.
        if (MP_UI_GetAbort() != 0)
            return false;
        const int top = cy - m, bottom = cy + m, left = cx - m, right = cx + m;
        const int firstX = std::max(0, left), lastX = std::min(width - 1, right);
        for (int y = std::max(0, top), lastY = std::min(height - 1, bottom); y <= lastY; ++y) {
            if (y == top || y == bottom) {
                for (int x = firstX; x <= lastX; ++x)
                    visit(x, y);
            } else {
                if (left >= 0)
                    visit(left, y);
                if (right < width)
                    visit(right, y);
            }
        }
        if (m % kRegionPaintProgressRings == 0)
            MP_ReportOperatorProgress(float(m) / float(rings) * progressShare);
    }
    *regionCount = next;
    return true;
}

// The colour growth of "Pinselzeichnung". A path goes up, left and right by branching
// and down by moving on: a frame is a pixel of the path whose branches are being
// followed, the steps and tolerance as they stand after it. Moving down replaces the
// frame, so the stack never holds more frames than the path limit.
class RegionPaintColourGrower
{
public:
    RegionPaintColourGrower(const RegionPaintLabels &map, const uint16_t *source, int limit, float tolerance)
        : m_map(map), m_source(source), m_limit(limit), m_tolerance(tolerance)
    {
        m_stack.reserve(size_t(std::min<int64_t>(limit, int64_t(map.width) * map.height)) + 1);
    }

    void grow(int x, int y, int32_t label)
    {
        const uint16_t *seed = m_source + 3 * m_map.at(x, y);
        m_seed[0] = seed[0];
        m_seed[1] = seed[1];
        m_seed[2] = seed[2];
        m_label = label;
        enter(x, y, 0, m_tolerance);
        while (!m_stack.empty()) {
            Frame &frame = m_stack.back();
            const int fx = frame.x, fy = frame.y, steps = frame.steps;
            const float tolerance = frame.tolerance;
            switch (frame.next++) {
            case 0:
                enter(fx, fy - 1, steps, tolerance);
                break;
            case 1:
                enter(fx - 1, fy, steps, tolerance);
                break;
            case 2:
                enter(fx + 1, fy, steps, tolerance);
                break;
            default:
                m_stack.pop_back();
                enter(fx, fy + 1, steps, tolerance);
                break;
            }
        }
    }

private:
    struct Frame {
        int32_t x, y, steps;
        float tolerance;
        int32_t next; // the branch to follow next: up, left, right, then down
    };

    // Labels (x, y) and opens its frame when it lies in the picture (columns wrapped in
    // panorama mode), is still free, the path is shorter than the limit and no channel
    // is further from the seed's than the tolerance allows.
    void enter(int x, int y, int steps, float tolerance)
    {
        if (y < 0 || y >= m_map.height || steps >= m_limit || !m_map.column(x))
            return;
        const size_t i = m_map.at(x, y);
        if (m_map.labels[i] >= 0)
            return;
        const uint16_t *px = m_source + 3 * i;
        const int allowed = int(tolerance);
        for (int c = 0; c < 3; ++c)
            if (std::abs(m_seed[c] - int(px[c])) > allowed)
                return;
        m_map.labels[i] = m_label;
        // At the end of the path no branch and no move down can follow.
        if (steps + 1 < m_limit)
            m_stack.push_back({x, y, steps + 1, tolerance * 0.998f, 0});
    }

    RegionPaintLabels m_map;
    const uint16_t *m_source;
    int m_limit;
    float m_tolerance;
    int m_seed[3] = {0, 0, 0};
    int32_t m_label = 0;
    std::vector<Frame> m_stack;
};

// The grey growth of "Barock Gemälde": a frame is a labelled pixel with its free
// neighbours, sorted darkest first when it was labelled, that are being followed in turn.
class RegionPaintGreyGrower
{
public:
    RegionPaintGreyGrower(const RegionPaintLabels &map, const uint16_t *grey, int limit, int tolerance)
        : m_map(map), m_grey(grey), m_limit(limit), m_tolerance(tolerance)
    {
        // The depth stays below the path limit, and below T + 1 (at depth d a step of
        // at most T - d grey levels is allowed).
        const int64_t depth = std::min<int64_t>({limit, int64_t(tolerance) + 1, int64_t(map.width) * map.height});
        m_stack.reserve(size_t(std::max<int64_t>(depth, 0)) + 1);
        for (int direction = 0; direction < 8; ++direction)
            m_offsets[direction] = ptrdiff_t(kRegionPaintGreyDy[direction]) * map.width + kRegionPaintGreyDx[direction];
    }

    void grow(int x, int y, int32_t label)
    {
        m_label = label;
        enter(x, y, 0, m_grey[m_map.at(x, y)]);
        while (!m_stack.empty()) {
            Frame &frame = m_stack.back();
            if (frame.next >= frame.count) {
                m_stack.pop_back();
                continue;
            }
            const int direction = frame.order[frame.next++];
            // The frame kept only neighbours inside the picture whose grey is close enough
            // at the next depth, which is inside the path limit: only a label set since
            // can keep one out.
            int nx = frame.x + kRegionPaintGreyDx[direction];
            const int ny = frame.y + kRegionPaintGreyDy[direction];
            m_map.column(nx);
            const size_t n = m_map.at(nx, ny);
            if (m_map.labels[n] < 0)
                join(nx, ny, n, frame.depth + 1);
        }
    }

private:
    static constexpr int kRegionPaintGreyDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int kRegionPaintGreyDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

    struct Frame {
        int32_t x, y, depth;
        uint16_t grey;
        uint8_t order[8]; // directions of the free neighbours, darkest first
        uint8_t count, next;
    };

    void enter(int x, int y, int depth, int reference)
    {
        if (y < 0 || y >= m_map.height || depth >= m_limit || !m_map.column(x))
            return;
        const size_t i = m_map.at(x, y);
        if (m_map.labels[i] >= 0)
            return;
        if (m_tolerance - depth < std::abs(reference - int(m_grey[i])))
            return;
        join(x, y, i, depth);
    }

    // Labels pixel i = (x, y), free and close enough at `depth`, and opens its frame.
    void join(int x, int y, size_t i, int depth)
    {
        m_map.labels[i] = m_label;
        const int g = m_grey[i];
        // The neighbours are tried at the next depth from this grey: past the path limit,
        // or where even an equal grey is too far, none of them joins.
        const int allowed = m_tolerance - depth - 1;
        if (depth + 1 >= m_limit || allowed < 0)
            return;
        Frame frame{x, y, depth, uint16_t(g), {}, 0, 0};
        // Each neighbour as grey x 8 + direction, unique, a neighbour left out above every
        // grey: its rank among the eight (how many are smaller) is its place in the order,
        // the free ones first, darkest first and equal greys in direction order. Ranks
        // need no branch, where sorting a few greys mispredicts most of its branches.
        int32_t keys[8];
        const auto key = [&](int direction, size_t n) {
            const int gn = m_grey[n];
            const bool free = (m_map.labels[n] < 0) & (std::abs(g - gn) <= allowed);
            frame.count += uint8_t(free);
            return free ? gn << 3 | direction : 0x80000 | direction;
        };
        if (x > 0 && x + 1 < m_map.width && y > 0 && y + 1 < m_map.height) {
            for (int direction = 0; direction < 8; ++direction)
                keys[direction] = key(direction, size_t(ptrdiff_t(i) + m_offsets[direction]));
        } else {
            for (int direction = 0; direction < 8; ++direction) {
                int nx = x + kRegionPaintGreyDx[direction];
                const int ny = y + kRegionPaintGreyDy[direction];
                keys[direction] = ny < 0 || ny >= m_map.height || !m_map.column(nx) ? 0x80000 | direction
                                                                                    : key(direction, m_map.at(nx, ny));
            }
        }
        if (frame.count == 0)
            return;
        for (int j = 0; j < 8; ++j) {
            int rank = 0;
            for (int k = 0; k < 8; ++k)
                rank += int(keys[k] < keys[j]);
            frame.order[rank] = uint8_t(j);
        }
        m_stack.push_back(frame);
    }

    RegionPaintLabels m_map;
    const uint16_t *m_grey;
    int m_limit;
    int m_tolerance;
    int32_t m_label = 0;
    // The eight neighbours' index offsets, for pixels away from the edges.
    ptrdiff_t m_offsets[8];
    std::vector<Frame> m_stack;
};

// The regions' colours from the source, in single-precision sums over the pixels in
// row-major order: per region and channel trunc((1 / count) x sum) held to 65535 for the
// direct rows (a float sum of many pixels may round past the brightest one), or
// sum x (1 / 65535) / count for the mix. Empty when the memory cannot be had.
MP_WorkBuffer regionPaintColours(const uint16_t *source, const int32_t *labels, size_t pixels, int32_t regions,
                                 bool mixing)
{
    MP_WorkBuffer sumsBuffer = MP_GetWorkBuffer<float>(size_t(regions) * 3);
    const MP_WorkBuffer countsBuffer = MP_GetWorkBuffer<int32_t>(size_t(regions));
    if (!sumsBuffer || !countsBuffer)
        return MP_WorkBuffer();
    float *sums = sumsBuffer.as<float>();
    int32_t *counts = countsBuffer.as<int32_t>();
    std::fill(sums, sums + size_t(regions) * 3, 0.0f);
    std::fill(counts, counts + regions, 0);
    for (size_t i = 0; i < pixels; ++i) {
        float *sum = sums + 3 * size_t(labels[i]);
        const uint16_t *px = source + 3 * i;
        sum[0] += float(px[0]);
        sum[1] += float(px[1]);
        sum[2] += float(px[2]);
        ++counts[labels[i]];
    }
    for (int32_t k = 0; k < regions; ++k) {
        float *sum = sums + 3 * size_t(k);
        // Every region holds its seed; a count of 0 cannot come, but would leave black.
        const float count = float(std::max(counts[k], 1));
        for (int c = 0; c < 3; ++c)
            sum[c] = mixing ? sum[c] * MP_INV_65535 / count : float(std::min(int((1.0f / count) * sum[c]), 65535));
    }
    return sumsBuffer;
}

// Every pixel in its region's colour, through the frame's direct rows or its mix; no
// progress reports.
void regionPaintWrite(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination,
                      const int32_t *labels, const float *colours)
{
    const int width = frame.width();
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [labels, colours, width](int x, int y, const uint16_t *) {
                const float *c = colours + 3 * size_t(labels[size_t(y) * size_t(width) + size_t(x)]);
                return MP_Color{c[0], c[1], c[2]};
            },
            0);
        return;
    }
    MP_RunEffectRows(
        frame,
        [labels, colours, destination, width](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i) {
                const float *c = colours + 3 * size_t(labels[i]);
                uint16_t *out = destination + 3 * i;
                out[0] = uint16_t(int(c[0]));
                out[1] = uint16_t(int(c[1]));
                out[2] = uint16_t(int(c[2]));
            }
        },
        0);
}

// Grows the regions with the grower makeGrower() gives (the seed scan reporting over
// `progressShare` of the window), then paints each region in its mean source colour through
// the frame. Returns 0, MP_ABORTED or MP_OUTOFMEMORY; the destination is written only once
// every region is whole.
template <class MakeGrower>
int32_t regionPaintGrowAndPaint(const RegionPaintLabels &map, float progressShare, MakeGrower &&makeGrower,
                                const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination)
{
    const size_t pixels = size_t(map.width) * size_t(map.height);
    std::fill(map.labels, map.labels + pixels, -1);
    int32_t regions = 0;
    try {
        auto grower = makeGrower();
        if (!regionPaintScanSeeds(
                map, progressShare, [&grower](int x, int y, int32_t label) { grower.grow(x, y, label); }, &regions))
            return MP_ABORTED;
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const MP_WorkBuffer colours = regionPaintColours(source, map.labels, pixels, regions, frame.mixNeeded());
    if (!colours)
        return MP_OUTOFMEMORY;
    regionPaintWrite(frame, source, destination, map.labels, colours.as<float>());
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelPainting(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const int limit = regionPaintPathLimit(params, kPaintingBrushRow, pixels);
    const float tolerance = MP_Clamp01(params->p[kPaintingSharpnessRow][0]) * 0.6f * 65535.0f;

    const MP_WorkBuffer labelBuffer = MP_GetWorkBuffer<int32_t>(pixels);
    if (!labelBuffer)
        return MP_OUTOFMEMORY;
    const RegionPaintLabels map{labelBuffer.as<int32_t>(), width, height, MP_UI_GetPanoramaMode() != 0};
    MP_OperatorFrame frame(width, height, source, destination, params, kPaintingLayerRow, kPaintingGeometryRow);

    const int32_t painted = regionPaintGrowAndPaint(
        map, 1.0f, [&] { return RegionPaintColourGrower(map, source, limit, tolerance); }, frame, source, destination);
    if (painted != MP_SUCCESS)
        return painted;
    MP_ReportOperatorDone();
    // A cancel during the painting pass left rows unpainted.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelOelbild(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const int limit = regionPaintPathLimit(params, kOelbildBrushRow, pixels);
    const int tolerance = int(MP_Clamp01(params->p[kOelbildSharpnessRow][0]) * 0.04f * 3.0f * 65535.0f);

    const MP_WorkBuffer labelBuffer = MP_GetWorkBuffer<int32_t>(pixels);
    const MP_WorkBuffer greyBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    // The relief's record: the caller's as it came, its geometry row not yet prepared.
    std::unique_ptr<MP_Params> relief(new (std::nothrow) MP_Params(*params));
    if (!labelBuffer || !greyBuffer || !relief)
        return MP_OUTOFMEMORY;
    const RegionPaintLabels map{labelBuffer.as<int32_t>(), width, height, MP_UI_GetPanoramaMode() != 0};
    uint16_t *grey = greyBuffer.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, destination, params, kOelbildLayerRow, kOelbildGeometryRow);

    MP_RunSinglePass(height, [source, grey, width](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i) {
            const uint16_t *px = source + 3 * i;
            grey[i] = uint16_t((int(px[0]) + 2 * int(px[1]) + int(px[2])) >> 2);
        }
    });
    // Without the whole plane the regions would grow over rows never written.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const int32_t painted = regionPaintGrowAndPaint(
        map, 0.5f, [&] { return RegionPaintGreyGrower(map, grey, limit, tolerance); }, frame, source, destination);
    if (painted != MP_SUCCESS)
        return painted;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorProgress(0.75f);

    MP_Params &wax = *relief;
    const float *light = params->p[kOelbildLightRow];
    wax.p[kOelbildWaxRadiusRow][0] = params->p[kOelbildReliefRow][0];
    wax.p[kOelbildWaxSharpnessRow][0] = 0.5f;
    wax.p[kOelbildWaxPositionRow][0] = light[0] * 0.3f + 0.35f;
    wax.p[kOelbildWaxPositionRow][1] = light[1] * 0.3f + 0.35f;
    wax.p[kOelbildWaxLayerRow][0] = float(frame.layerMode());
    wax.p[kOelbildWaxLayerRow][1] = frame.opacity() * 100.0f;
    std::copy(std::begin(wax.p[kOelbildGeometryRow]), std::end(wax.p[kOelbildGeometryRow]),
              std::begin(wax.p[kOelbildWaxGeometryRow]));
    const MP_ProgressWindowScope progress;
    const MP_ProgressWindow whole = progress.saved();
    MP_SetProgressWindow({whole.stepId, whole.offset + whole.scale * 0.75f, whole.scale * 0.25f});
    // The relief's kernel rows are the caller's: the reach of the painting is the relief's.
    return MP_calcPixelWaxPaint(width, height, destination, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                                &wax);
}
