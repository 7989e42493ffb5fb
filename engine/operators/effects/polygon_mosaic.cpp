#include "operators/effects/polygon_mosaic.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/effects/relief_shading.h"
#include "operators/effects/slope_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kPolygonRadiusRow = 0, kPolygonFinenessRow = 1, kPolygonReliefRow = 2, kPolygonCornersRow = 3,
              kPolygonOutlineRow = 4, kPolygonStructureRow = 5, kPolygonMergeRow = 6, kPolygonColourRow = 7,
              kPolygonLayerRow = 8, kPolygonGeometryRow = 9;
// The rows of the wax relief in the record the mosaic hands it.
constexpr int kPolygonWaxRadiusRow = 0, kPolygonWaxSharpnessRow = 1, kPolygonWaxPositionRow = 2,
              kPolygonWaxLayerRow = 3, kPolygonWaxGeometryRow = 4;
constexpr int32_t kPolygonSeed = 305419896;
// Partial colour sums kept side by side: each is a full table of the regions, so their
// count is held below the thread count of large machines.
constexpr int kPolygonMaxSumBands = 16;

// The engine's generator (state x 214013 + 2531011, bits 16..30) as a value of the run.
struct PolygonRandom {
    uint32_t state = uint32_t(kPolygonSeed);
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

struct PolygonSettings {
    int reach = 1;
    int cellsAcross = 1, cellsDown = 1;
    int corners = 3;
    float relief = 0.0f, outline = 0.0f, structure = 0.0f;
    int mergeThreshold = 0;
    float lineColour[3] = {0.0f, 0.0f, 0.0f};
};

PolygonSettings polygonSettings(int width, int height, const MP_Params *params)
{
    PolygonSettings s;
    s.reach = std::max(1, MP_SliderReach(params, kPolygonRadiusRow, 50.0f, float(MP_SLOPE_REACH)));
    const float fineness = MP_Clamp01(params->p[kPolygonFinenessRow][0]);
    const int cells = int(fineness * fineness * 195.0f + 5.0f);
    const float longer = float(std::max(width, height));
    // A side far shorter than the other would get no cell at all: every side has one.
    s.cellsAcross = std::max(1, int(float(width) / longer * float(cells)));
    s.cellsDown = std::max(1, int(float(height) / longer * float(cells)));
    s.relief = MP_Clamp01(params->p[kPolygonReliefRow][0]);
    s.corners = int(MP_Clamp01(params->p[kPolygonCornersRow][0]) + 3.01f);
    const float scaling = params->previewscalingfactor;
    s.outline = MP_Clamp01(std::isfinite(scaling) ? scaling * MP_Clamp01(params->p[kPolygonOutlineRow][0]) : 0.0f);
    s.structure = MP_Clamp01(params->p[kPolygonStructureRow][0]);
    s.mergeThreshold = int(MP_Clamp01(params->p[kPolygonMergeRow][0]) * 16.0f * 256.0f);
    for (int c = 0; c < 3; ++c)
        s.lineColour[c] = MP_Clamp01(params->p[kPolygonColourRow][2 + c]);
    return s;
}

// Edge strength of every pixel: the slope of the luminance plane around it, taken from
// the pixel's own float luminance over the record's kernel rows (cut at the picture's
// sides), V and H normalised to 5, and sqrt(min(|V| + |H|, 1)) x 65535 stored.
void polygonEdgePlane(int width, int height, const uint16_t *source, const float *plane, const float *roots, int reach,
                      const MP_Params *params, MP_SlopeTables &tables, uint16_t *edges)
{
    MP_SlopeWalk walk{plane,   width,   height, reach,   false,  params->lx + MP_MAX_KERNEL_HEIGHT,
                      nullptr, nullptr, 0,      nullptr, nullptr};
    const float reachValue = float(reach);
    tables.complete(walk, [reachValue](int k) { return MP_Sign(float(k)) * reachValue / float(std::abs(k) + 1); });
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        alignas(64) float centre[MP_SLOPE_CHUNK];
        MP_SlopeSums sums[MP_SLOPE_CHUNK];
        for (int y = firstRow; y < endRow; ++y)
            for (int x0 = 0; x0 < width; x0 += MP_SLOPE_CHUNK) {
                const int count = std::min(MP_SLOPE_CHUNK, width - x0);
                const size_t at = size_t(y) * size_t(width) + size_t(x0);
                const uint16_t *px = source + 3 * at;
                for (int i = 0; i < count; ++i)
                    centre[i] = lumr * (float(px[3 * i]) * MP_INV_65535) +
                                lumg * (float(px[3 * i + 1]) * MP_INV_65535) +
                                lumb * (float(px[3 * i + 2]) * MP_INV_65535);
                walk.chunkSums(x0, y, count, centre, sums);
                for (int i = 0; i < count; ++i) {
                    const MP_SlopeSums &s = sums[i];
                    const float v = s.sy > 0.0f ? s.gy * 5.0f / s.sy : s.gy;
                    const float h = s.sx > 0.0f ? s.gx * 5.0f / s.sx : s.gx;
                    const float strength = std::fabs(v) + std::fabs(h);
                    // No number (weights from a record that are none) counts as the strongest.
                    const int index = strength < 1.0f ? int(strength * 65535.0f) : 65535;
                    edges[at + size_t(i)] = uint16_t(int(roots[index] * 65535.0f));
                }
            }
    });
}

// The grid points, each pulled onto the strongest edge near its jittered place; x and y
// as fractions of width - 1 and height - 1.
void polygonPoints(int width, int height, int across, int down, const uint16_t *edges, float *points)
{
    PolygonRandom random;
    const int jx = std::max(1, int(float(width - 1) / float(across) * 0.4f));
    const int jy = std::max(1, int(float(height - 1) / float(down) * 0.4f));
    const auto jitter = [&random](int v, int range) {
        if (random.next() & 1)
            return v + random.next() % range;
        return v - random.next() % range;
    };
    // The search window of grid index i of `cells` along a side of `size` pixels.
    const auto window = [](int i, int cells, int size, int &first, int &end) {
        if (i == 0) {
            first = 0;
            end = 1;
        } else if (i == cells) {
            first = size - 1;
            end = size;
        } else {
            first = int((float(i) - 0.49f) / float(cells) * float(size - 1));
            end = int((float(i) + 0.49f) / float(cells) * float(size - 1));
        }
        first = std::clamp(first, 0, size);
        end = std::clamp(end, 0, size);
    };
    float *out = points;
    for (int l = 0; l <= down; ++l)
        for (int o = 0; o <= across; ++o) {
            int gx = std::clamp(int(float(o) / float(across) * float(width - 1)), 0, width - 1);
            int gy = std::clamp(int(float(l) / float(down) * float(height - 1)), 0, height - 1);
            uint16_t best = edges[size_t(gy) * size_t(width) + size_t(gx)];
            if (o > 0 && o < across)
                gx = std::clamp(jitter(gx, jx), 0, width - 1);
            if (l > 0 && l < down)
                gy = std::clamp(jitter(gy, jy), 0, height - 1);
            int x0, x1, y0, y1;
            window(o, across, width, x0, x1);
            window(l, down, height, y0, y1);
            for (int y = y0; y < y1; ++y) {
                const uint16_t *row = edges + size_t(y) * size_t(width);
                for (int x = x0; x < x1; ++x)
                    if (row[x] > best) {
                        best = row[x];
                        gx = x;
                        gy = y;
                    }
            }
            // A picture one pixel wide or high has its points on that one column or row.
            *out++ = width > 1 ? float(gx) / float(width - 1) : 0.0f;
            *out++ = height > 1 ? float(gy) / float(height - 1) : 0.0f;
        }
}

// The region plane's rows [firstRow, endRow): every triangle in order over the rows it
// spans (later ones win), the rest region 0. Rows are independent, so bands of rows
// give the same plane as one pass.
void polygonRasterRows(int width, int height, int firstRow, int endRow, const float *points, const int32_t *triangles,
                       int triangleCount, int corners, int32_t *regions)
{
    std::fill(regions + size_t(firstRow) * size_t(width), regions + size_t(endRow) * size_t(width), 0);
    for (int t = 0; t < triangleCount; ++t) {
        int X[3], Y[3];
        for (int v = 0; v < 3; ++v) {
            const float *p = points + 2 * size_t(triangles[3 * t + v]);
            X[v] = int(p[0] * float(width));
            Y[v] = int(p[1] * float(height));
        }
        const int top = std::max({std::min({Y[0], Y[1], Y[2]}), 0, firstRow});
        const int bottom = std::min({std::max({Y[0], Y[1], Y[2]}), height, endRow});
        const int32_t region = corners == 3 ? t : t / 2;
        for (int row = top; row < bottom; ++row) {
            int left = width, right = 0;
            bool crossed = false;
            for (int e = 0; e < 3; ++e) {
                const int a = e, b = (e + 1) % 3;
                if (Y[a] == Y[b] || row < std::min(Y[a], Y[b]) || row > std::max(Y[a], Y[b]))
                    continue;
                const int x = int(double(row - Y[a]) * double(X[b] - X[a]) / double(Y[b] - Y[a]) + double(X[a]));
                if (!crossed) {
                    left = right = x;
                    crossed = true;
                } else {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (!crossed)
                continue;
            int32_t *line = regions + size_t(row) * size_t(width);
            for (int x = std::max(left, 0), end = std::min(right, width); x < end; ++x)
                line[x] = region;
        }
    }
}

// The average colour of every region. Each band of rows sums into a table of its own, in
// integers (exact, so neither the order nor the thread count changes a bit), and the
// tables are added in band order.
void polygonAverages(int width, int height, const uint16_t *source, const int32_t *regions, int regionCount, int bands,
                     uint64_t *sums, uint16_t *colours)
{
    const size_t tableValues = 4 * size_t(regionCount);
    MP_RunBandPass(bands, bands, [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            uint64_t *table = sums + size_t(band) * tableValues;
            std::fill(table, table + tableValues, uint64_t(0));
            const size_t first = size_t(int64_t(band) * height / bands) * size_t(width);
            const size_t end = size_t(int64_t(band + 1) * height / bands) * size_t(width);
            for (size_t i = first; i < end; ++i) {
                uint64_t *entry = table + 4 * size_t(regions[i]);
                const uint16_t *px = source + 3 * i;
                entry[0] += px[0];
                entry[1] += px[1];
                entry[2] += px[2];
                entry[3] += 1;
            }
        }
    });
    for (int band = 1; band < bands; ++band) {
        const uint64_t *table = sums + size_t(band) * tableValues;
        for (size_t i = 0; i < tableValues; ++i)
            sums[i] += table[i];
    }
    for (int r = 0; r < regionCount; ++r) {
        const uint64_t *entry = sums + 4 * size_t(r);
        uint16_t *colour = colours + 4 * size_t(r);
        for (int c = 0; c < 3; ++c)
            colour[c] = entry[3] > 0 ? uint16_t(entry[c] / entry[3]) : uint16_t(0);
        colour[3] = 0;
    }
}

// The merge map: in index order, every region not yet merged takes all later unmerged
// ones whose averages differ from its own by less than the threshold on every channel.
// The candidates are kept in a list ordered by red, so a region looks only at those
// within the threshold in red instead of at every later one.
void polygonMergeMap(const uint16_t *colours, int count, int threshold, int32_t *map, int32_t *work)
{
    int32_t *order = work, *position = work + count, *previous = work + 2 * size_t(count),
            *next = work + 3 * size_t(count);
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        map[i] = i;
    }
    std::stable_sort(order, order + count,
                     [colours](int32_t a, int32_t b) { return colours[4 * size_t(a)] < colours[4 * size_t(b)]; });
    for (int i = 0; i < count; ++i) {
        position[order[i]] = i;
        previous[i] = i - 1;
        next[i] = i + 1;
    }
    const auto unlink = [&](int q) {
        if (previous[q] >= 0)
            next[previous[q]] = next[q];
        if (next[q] < count)
            previous[next[q]] = previous[q];
    };
    // Every region still in the list has an index of at least k: lower ones were roots
    // before it or were merged.
    for (int k = 0; k < count; ++k) {
        if (map[k] != k)
            continue;
        const uint16_t *own = colours + 4 * size_t(k);
        const auto take = [&](int q) {
            const int32_t m = order[q];
            const uint16_t *other = colours + 4 * size_t(m);
            if (std::abs(int(other[1]) - int(own[1])) < threshold &&
                std::abs(int(other[2]) - int(own[2])) < threshold) {
                map[m] = k;
                unlink(q);
            }
        };
        const int p = position[k];
        for (int q = next[p]; q < count && int(colours[4 * size_t(order[q])]) - int(own[0]) < threshold;) {
            const int following = next[q];
            take(q);
            q = following;
        }
        for (int q = previous[p]; q >= 0 && int(own[0]) - int(colours[4 * size_t(order[q])]) < threshold;) {
            const int preceding = previous[q];
            take(q);
            q = preceding;
        }
        unlink(p);
    }
}

bool polygonAborted()
{
    return MP_UI_GetAbort() != 0;
}

// The polygon image: every stage up to the outlines. False when the run was aborted.
bool polygonBuild(int width, int height, const uint16_t *source, MP_Params *params, const PolygonSettings &s,
                  uint16_t *polygon, bool &outOfMemory)
{
    outOfMemory = false;
    const int across = s.cellsAcross, down = s.cellsDown;
    const size_t pixels = size_t(width) * size_t(height);
    const int pointCount = (across + 1) * (down + 1);
    const int triangleCount = 2 * across * down;
    const int regionCount = s.corners == 3 ? triangleCount : triangleCount / 2;
    const int threads = MP_UI_GetThreadCount();
    const int sumBands = std::clamp(std::min(threads, height), 1, kPolygonMaxSumBands);
    const bool merging = s.mergeThreshold >= 1;

    // The luminance plane is read only by the edge stage; the region plane, of the same
    // size, takes its place afterwards.
    static_assert(sizeof(float) == sizeof(int32_t));
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<float>(pixels);
    const MP_WorkBuffer pointBuffer = MP_GetWorkBuffer<float>(2 * size_t(pointCount));
    const MP_WorkBuffer triangleBuffer = MP_GetWorkBuffer<int32_t>(3 * size_t(triangleCount));
    const MP_WorkBuffer sumBuffer = MP_GetWorkBuffer<uint64_t>(size_t(sumBands) * 4 * size_t(regionCount));
    const MP_WorkBuffer colourBuffer = MP_GetWorkBuffer<uint16_t>(4 * size_t(regionCount));
    const MP_WorkBuffer mapBuffer = merging ? MP_GetWorkBuffer<int32_t>(5 * size_t(regionCount)) : MP_WorkBuffer();
    MP_EffectTable roots;
    MP_SlopeTables tables;
    if (!planeBuffer || !pointBuffer || !triangleBuffer || !sumBuffer || !colourBuffer || (merging && !mapBuffer) ||
        !roots.allocate() || !tables.allocate(height)) {
        outOfMemory = true;
        return false;
    }
    float *plane = planeBuffer.as<float>();
    int32_t *regions = planeBuffer.as<int32_t>();
    // The edge plane is read only by the point search, before the polygons are filled in:
    // it lives in the first third of the polygon image.
    uint16_t *edges = polygon;
    float *points = pointBuffer.as<float>();
    int32_t *triangles = triangleBuffer.as<int32_t>();
    uint64_t *sums = sumBuffer.as<uint64_t>();
    uint16_t *colours = colourBuffer.as<uint16_t>();

    MP_MT_RunEffectTable(MP_calcPowerTableTask, roots.data(), 0.5f, threads);
    MP_MT_EffectLuminancePlane(width, height, source, plane, params);
    polygonEdgePlane(width, height, source, plane, roots.data(), s.reach, params, tables, edges);
    if (polygonAborted())
        return false;
    MP_ReportOperatorProgress(0.25f);

    polygonPoints(width, height, across, down, edges, points);
    MP_ReportOperatorProgress(0.30f);

    int32_t *corner = triangles;
    for (int r = 0; r < down; ++r)
        for (int q = 0; q < across; ++q) {
            const int32_t a = q + r * (across + 1), b = q + (r + 1) * (across + 1);
            const int32_t pair[6] = {a, a + 1, b, a + 1, b + 1, b};
            corner = std::copy(pair, pair + 6, corner);
        }
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        polygonRasterRows(width, height, firstRow, endRow, points, triangles, triangleCount, s.corners, regions);
    });
    MP_ReportOperatorProgress(0.35f);

    polygonAverages(width, height, source, regions, regionCount, sumBands, sums, colours);
    MP_ReportOperatorProgress(0.40f);

    if (merging) {
        int32_t *map = mapBuffer.as<int32_t>();
        polygonMergeMap(colours, regionCount, s.mergeThreshold, map, map + regionCount);
        MP_RunSinglePass(height, [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
                regions[i] = map[regions[i]];
        });
        polygonAverages(width, height, source, regions, regionCount, sumBands, sums, colours);
    }
    if (polygonAborted())
        return false;

    MP_PolygonizeJob job;
    job.width = width;
    job.height = height;
    job.colours = colours;
    job.colourCount = regionCount;
    job.regions = regions;
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    const int bands = MP_BandsPerThread * threads;

    job.source = polygon;
    MP_MT_RunRowBands(MP_calcPixelPolygonizeTaskFill, &head, height, bands);
    MP_ReportOperatorProgress(0.43f);

    if (s.structure > 0.0f) {
        job.source = const_cast<uint16_t *>(source); // the reference, read only
        job.destination = polygon;
        job.amount = s.structure;
        MP_MT_RunEffectPasses(MP_calcPixelPolygonizeTaskShade, &head, height, threads, 0);
    }
    MP_ReportOperatorProgress(0.47f);

    if (s.outline > 0.0f) {
        job.source = polygon;
        job.amount = s.outline;
        std::copy(s.lineColour, s.lineColour + 3, job.lineColour);
        MP_MT_RunRowBands(MP_calcPixelPolygonizeTaskEdges, &head, height, bands);
    }
    MP_ReportOperatorProgress(0.50f);
    return !polygonAborted();
}

// The wax relief over the polygon image, on a record of its own.
int32_t polygonRelief(int width, int height, uint16_t *polygon, MP_Params &record, const MP_Params &params,
                      float relief)
{
    const float reach = params.previewscalingfactor * 12.5f * params.unit_kernel_multiplier;
    // A record that holds no number here gets the smallest disc, not an undefined reach.
    MP_CalcKernelLx(reach >= 0.0f && reach <= float(MP_SLOPE_REACH) ? int(reach) : 0, &record);
    record.p[kPolygonWaxRadiusRow][0] = 0.25f;
    record.p[kPolygonWaxSharpnessRow][0] = relief;
    record.p[kPolygonWaxPositionRow][0] = 0.42f;
    record.p[kPolygonWaxPositionRow][1] = 0.42f;
    record.p[kPolygonWaxLayerRow][0] = 0.0f;
    record.p[kPolygonWaxLayerRow][1] = 100.0f;
    std::fill(std::begin(record.p[kPolygonWaxGeometryRow]), std::end(record.p[kPolygonWaxGeometryRow]), 0.0f);
    record.geometry_needed = 0;
    const MP_ProgressWindowScope progress;
    MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset + progress.saved().scale * 0.5f,
                          progress.saved().scale * 0.35f});
    return MP_calcPixelWaxPaint(width, height, polygon, polygon, 6, 6, &record);
}

} // namespace

int32_t MP_calcPixelPolygonize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    if (polygonAborted())
        return MP_ABORTED;

    const PolygonSettings settings = polygonSettings(width, height, params);
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer polygonBuffer = MP_GetWorkBuffer<uint16_t>(3 * pixels);
    std::unique_ptr<MP_Params> record(settings.relief > 0.0f ? new (std::nothrow) MP_Params(*params) : nullptr);
    if (!polygonBuffer || (settings.relief > 0.0f && !record))
        return MP_OUTOFMEMORY;
    uint16_t *polygon = polygonBuffer.as<uint16_t>();

    bool outOfMemory = false;
    if (!polygonBuild(width, height, source, params, settings, polygon, outOfMemory))
        return outOfMemory ? MP_OUTOFMEMORY : MP_ABORTED;

    if (settings.relief > 0.0f) {
        // The embossed picture is what the destination shows: without it the run is not done.
        const int32_t relief = polygonRelief(width, height, polygon, *record, *params, settings.relief);
        if (relief != MP_SUCCESS)
            return relief;
    }
    MP_ReportOperatorProgress(0.85f);
    if (polygonAborted())
        return MP_ABORTED;

    MP_OperatorFrame frame(width, height, source, destination, params, kPolygonLayerRow, kPolygonGeometryRow);
    if (frame.mixNeeded())
        MP_MT_EffectBlend(width, height, source, polygon, destination, frame.layerMode(), frame.opacity(), params);
    else
        std::memcpy(destination, polygon, pixels * 3 * sizeof(uint16_t));
    frame.reportDone();
    return polygonAborted() ? MP_ABORTED : MP_SUCCESS;
}
