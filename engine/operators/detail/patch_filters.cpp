#include "operators/detail/patch_filters.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/patch_inner.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

enum class PatchFamily { Chroma, Luminance, Sharpen };

// The bounds a run holds its radii to; the grades stay inside them.
constexpr int kPatchChromaMaxK = 20, kPatchChromaMaxL = 50;
constexpr int kPatchLumMaxK = 5, kPatchLumMaxL = 100;
// The patch weights' scale a.
constexpr float kPatchA = 1.0f;
constexpr int kPatchMaxK = kPatchChromaMaxK;
// Points of the largest diamond patch, 2K^2 + 2K + 1.
constexpr int kPatchMaxPoints = 2 * kPatchMaxK * kPatchMaxK + 2 * kPatchMaxK + 1;

struct PatchOperator {
    PatchFamily family;
    int grade;
    int curveRow, layerRow, geometryRow;
};

// One run's job, a local of the entry; its tasks get it through TaskFuncParams::job.
struct PatchRun : MP_JobBlock {
    PatchFamily family = PatchFamily::Luminance;
    // R, G, B as fractions and, for the luminance families, the luminance: one plane each.
    const float *plane[4] = {nullptr, nullptr, nullptr, nullptr};
    uint16_t *destination = nullptr;
    const float *similarity = nullptr; // exp(-(j / 65535)^2 / h^2)
    int zeroFrom = 65536;              // the table is 0 from this index on
    float inverseSquare = 0.0f;        // 1 / h^2, for the tiled path's own similarities
    const float *curve = nullptr;      // masking curve over the luminance
    int patch = 1, search = 1;
    int layerMode = 0;
    float opacity = 1.0f;
    bool mixing = false;
    int geometryRow = 4;
};

// One point of a patch: its offset in pixels from the patch's centre in the planes and
// its weight w / sum(w) x 65535, so that the weighted sum of squared differences is the
// distance on the table's scale.
struct PatchPoint {
    ptrdiff_t offset;
    float weight;
};

// The diamond of radius k clipped to the offsets kx0..kx1, ky0..ky1, for planes of
// `rowStride` pixels a row, weighted by the patch weight table (indexed [dy + k][dx + k])
// and normalised over the points kept. Returns their count.
int patchPoints(int kx0, int kx1, int ky0, int ky1, int k, const float *weights, ptrdiff_t rowStride,
                PatchPoint *points)
{
    const int stride = 2 * k + 1;
    int count = 0;
    float sum = 0.0f;
    for (int dy = ky0; dy <= ky1; ++dy) {
        const int reach = k - std::abs(dy);
        for (int dx = std::max(kx0, -reach); dx <= std::min(kx1, reach); ++dx) {
            const float w = weights[(dy + k) * stride + dx + k];
            points[count++] = {ptrdiff_t(dy) * rowStride + dx, w};
            sum += w;
        }
    }
    for (int i = 0; i < count; ++i)
        points[i].weight = points[i].weight / sum * 65535.0f;
    return count;
}

// Patch weights exp(-(dx^2 + dy^2) / a^2) for |dx|, |dy| <= k, indexed [dy + k][dx + k].
constexpr int kPatchMaxWeights = (2 * kPatchMaxK + 1) * (2 * kPatchMaxK + 1);
void patchFillWeights(int k, float *weights)
{
    const int stride = 2 * k + 1;
    for (int dy = -k; dy <= k; ++dy)
        for (int dx = -k; dx <= k; ++dx)
            weights[(dy + k) * stride + dx + k] = std::exp(-float(dx * dx + dy * dy) / (kPatchA * kPatchA));
}

// Pixels of a row whose patches and windows lie wholly inside the image are filtered a
// run at a time, candidate offset by candidate offset, so that the loops run along the
// row; every pixel still sums its candidates in window order with the same operations as
// a single pixel does.
constexpr int kPatchChunk = 128;

// Table index of a distance: truncated, and never past the table (rounding can carry a
// distance of whole patches a step beyond 65535).
inline int patchIndex(float distance)
{
    return distance < 65535.0f ? int(distance) : 65535;
}

// The candidates' sums of one pixel: per channel the weighted colour sum and the weight
// sum (the luminance families keep one weight sum, in norms[0]).
struct PatchSums {
    float sums[3] = {0.0f, 0.0f, 0.0f};
    float norms[3] = {0.0f, 0.0f, 0.0f};
};

// The general path for a pixel near the border: the patch clipped for the pixel itself,
// and a window of the candidates whose patches, taken with the same clipped offsets, lie
// inside the image (|dx| + |dy| <= L, the pixel itself always among them). The candidates
// of a window row are compared side by side, up to kPatchBorderRun at a time, so that the
// distances' chains of additions overlap and vectorise; each distance still takes its
// points in order from 0, and the sums still take the candidates in window order.
constexpr int kPatchBorderRun = 32;
inline PatchSums patchBorderSums(const PatchRun &run, const float *weights, int x, int y)
{
    const int width = run.width, height = run.height;
    const int k = run.patch, l = run.search;
    const bool chroma = run.family == PatchFamily::Chroma;
    const int ky0 = std::max(0, y - k) - y, ky1 = std::min(height - 1, y + k) - y;
    const int kx0 = std::max(0, x - k) - x, kx1 = std::min(width - 1, x + k) - x;
    PatchPoint points[kPatchMaxPoints];
    const int pointCount = patchPoints(kx0, kx1, ky0, ky1, k, weights, width, points);
    const size_t at = size_t(y) * size_t(width) + size_t(x);
    const int compared = chroma ? 3 : 1;
    float centre[3][kPatchMaxPoints];
    for (int c = 0; c < compared; ++c) {
        const float *plane = run.plane[chroma ? c : 3];
        for (int p = 0; p < pointCount; ++p)
            centre[c][p] = plane[ptrdiff_t(at) + points[p].offset];
    }
    PatchSums result;
    alignas(64) float distance[kPatchBorderRun];
    const int rowFirst = y + std::max(0, y + ky0 - l) - (y + ky0);
    const int rowLast = y + std::min(height - 1, y + ky1 + l) - (y + ky1);
    for (int yc = rowFirst; yc <= rowLast; ++yc) {
        const int r = l - std::abs(yc - y);
        const int xFirst = x - std::min(r, x + kx0);
        const int xLast = x + std::min(r, width - 1 - x - kx1);
        for (int x0 = xFirst; x0 <= xLast; x0 += kPatchBorderRun) {
            const int count = std::min(kPatchBorderRun, xLast + 1 - x0);
            const size_t first = size_t(yc) * size_t(width) + size_t(x0);
            // A pixel's channels keep sums of their own, so the channels may go one after
            // another here.
            for (int c = 0; c < compared; ++c) {
                const float *plane = run.plane[chroma ? c : 3];
                for (int j = 0; j < count; ++j)
                    distance[j] = 0.0f;
                for (int p = 0; p < pointCount; ++p) {
                    const float *candidates = plane + ptrdiff_t(first) + points[p].offset;
                    const float w = points[p].weight, centreValue = centre[c][p];
                    for (int j = 0; j < count; ++j) {
                        const float d = candidates[j] - centreValue;
                        distance[j] += w * (d * d);
                    }
                }
                for (int j = 0; j < count; ++j) {
                    const float s = run.similarity[patchIndex(distance[j])];
                    if (chroma) {
                        result.sums[c] += s * run.plane[c][first + size_t(j)];
                        result.norms[c] += s;
                    } else {
                        result.sums[0] += s * run.plane[0][first + size_t(j)];
                        result.sums[1] += s * run.plane[1][first + size_t(j)];
                        result.sums[2] += s * run.plane[2][first + size_t(j)];
                        result.norms[0] += s;
                    }
                }
            }
        }
    }
    return result;
}

// The candidates' sums of `count` pixels of row y from column x0 on, each with its whole
// patch (`points`) and window inside the image, into sums[c][i] and norms[c][i]. Pixels of
// a row whose window the picture cuts off above or below, but not at the sides, give their
// patch as clipped for the row and the window rows oyFirst..oyLast that stay inside: the
// candidates and operations of the general path, in its order.
inline void patchInteriorSums(const PatchRun &run, const PatchPoint *points, int pointCount, int x0, int y, int count,
                              float (&sums)[3][kPatchChunk], float (&norms)[3][kPatchChunk], int oyFirst = INT_MIN,
                              int oyLast = INT_MAX)
{
    const int l = run.search;
    const bool chroma = run.family == PatchFamily::Chroma;
    const float *similarity = run.similarity;
    const size_t base = size_t(y) * size_t(run.width) + size_t(x0);
    alignas(64) float dist[kPatchChunk];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            sums[c][i] = norms[c][i] = 0.0f;
    for (int oy = std::max(-l, oyFirst); oy <= std::min(l, oyLast); ++oy) {
        const int r = l - std::abs(oy);
        for (int ox = -r; ox <= r; ++ox) {
            const ptrdiff_t shift = ptrdiff_t(oy) * run.width + ox;
            for (int c = 0; c < (chroma ? 3 : 1); ++c) {
                const float *plane = run.plane[chroma ? c : 3] + base;
                for (int i = 0; i < count; ++i)
                    dist[i] = 0.0f;
                for (int p = 0; p < pointCount; ++p) {
                    const float *candidate = plane + shift + points[p].offset;
                    const float *centre = plane + points[p].offset;
                    const float w = points[p].weight;
                    for (int i = 0; i < count; ++i) {
                        const float d = candidate[i] - centre[i];
                        dist[i] += w * (d * d);
                    }
                }
                if (chroma) {
                    const float *values = run.plane[c] + base + shift;
                    float *sum = sums[c], *norm = norms[c];
                    for (int i = 0; i < count; ++i) {
                        const float s = similarity[patchIndex(dist[i])];
                        sum[i] += s * values[i];
                        norm[i] += s;
                    }
                } else {
                    const float *red = run.plane[0] + base + shift;
                    const float *green = run.plane[1] + base + shift;
                    const float *blue = run.plane[2] + base + shift;
                    float *sumR = sums[0], *sumG = sums[1], *sumB = sums[2], *norm = norms[0];
                    for (int i = 0; i < count; ++i) {
                        const float s = similarity[patchIndex(dist[i])];
                        sumR[i] += s * red[i];
                        sumG[i] += s * green[i];
                        sumB[i] += s * blue[i];
                        norm[i] += s;
                    }
                }
            }
        }
    }
}

// The pixel's result from its sums: mean, masking curve, sharpening push, and the final
// mix or the plain store.
inline void patchStore(const PatchRun &run, const MP_Params *params, size_t at, const float *sums, const float *norms,
                       float g)
{
    const bool chroma = run.family == PatchFamily::Chroma;
    const MP_Color c0{run.plane[0][at], run.plane[1][at], run.plane[2][at]};
    uint16_t *out = run.destination + 3 * at;
    const float lum0 = params->lumr * c0.r + params->lumg * c0.g + params->lumb * c0.b;
    const float m = run.curve[MP_ToneIndex(lum0)];
    const float own[3] = {c0.r, c0.g, c0.b};
    float v[3] = {own[0], own[1], own[2]}; // every family sets its own below
    for (int c = 0; c < 3; ++c) {
        // The pixel is its own candidate at distance 0 with weight 1, so a norm is at
        // least 1; should the sums come to nothing, the pixel keeps its colour.
        const float norm = chroma ? norms[c] : norms[0];
        if (!(norm > 0.0f)) {
            v[c] = own[c];
            continue;
        }
        switch (run.family) {
        case PatchFamily::Chroma:
            v[c] = m * (sums[c] / norm) + (1.0f - m) * own[c];
            break;
        case PatchFamily::Luminance:
            v[c] = (m / norm) * sums[c] + (1.0f - m) * own[c];
            break;
        case PatchFamily::Sharpen: {
            const float d = sums[c] * (1.0f / norm);
            const float s = 2.0f * own[c] - d;
            const float e = s + 0.2f * (s - own[c]);
            v[c] = m * e + (1.0f - m) * own[c];
            break;
        }
        }
    }
    if (run.mixing) {
        MP_StoreRGB16(MP_FinalMixColor(c0, {v[0], v[1], v[2]}, g, run.layerMode, run.opacity), out);
    } else {
        for (int c = 0; c < 3; ++c)
            out[c] = MP_StoreUnit(v[c]);
    }
}

// The luminance families' inner pixels take the shared tiled path: one distance on the
// luminance per candidate, whose similarity weighs all three channels, offsets taken in
// groups.
struct PatchLumTile {
    alignas(64) float squares[MP_PATCH_SQUARE_ROWS * MP_PATCH_SQUARE_STRIDE];
    alignas(64) float threes[MP_PATCH_SQUARE_ROWS * MP_PATCH_SQUARE_STRIDE];
    alignas(64) float distances[MP_PATCH_SQUARE_STRIDE];
    alignas(64) float similarities[MP_PATCH_GROUP][MP_PATCH_GROUP_ROWS * MP_PATCH_SQUARE_STRIDE];
    alignas(64) float sums[3][MP_PATCH_TILE_ROWS][MP_PATCH_TILE_COLUMNS];
    alignas(64) float norms[MP_PATCH_TILE_ROWS][MP_PATCH_TILE_COLUMNS];
};

// The terms' candidates added into the sums of `columns` pixels of one tile row.
template <int Lanes>
inline void patchLumAccumulateRow(const PatchRun &run, const MP_PatchTerm *terms, int n, float *sumR, float *sumG,
                                  float *sumB, float *norm, int columns)
{
    const float *red = run.plane[0], *green = run.plane[1], *blue = run.plane[2];
    int i = 0;
    for (; i + Lanes <= columns; i += Lanes) {
        MP_PatchLanes<Lanes> r, g, b, w;
        MP_PatchLoad<Lanes>(r, sumR + i);
        MP_PatchLoad<Lanes>(g, sumG + i);
        MP_PatchLoad<Lanes>(b, sumB + i);
        MP_PatchLoad<Lanes>(w, norm + i);
        for (int t = 0; t < n; ++t) {
            MP_PatchLanes<Lanes> s, vr, vg, vb;
            const ptrdiff_t at = terms[t].at + i;
            MP_PatchLoad<Lanes>(s, terms[t].similarity + i);
            MP_PatchLoad<Lanes>(vr, red + at);
            MP_PatchLoad<Lanes>(vg, green + at);
            MP_PatchLoad<Lanes>(vb, blue + at);
            r += s * vr;
            g += s * vg;
            b += s * vb;
            w += s;
        }
        MP_PatchStore<Lanes>(sumR + i, r);
        MP_PatchStore<Lanes>(sumG + i, g);
        MP_PatchStore<Lanes>(sumB + i, b);
        MP_PatchStore<Lanes>(norm + i, w);
    }
    for (; i < columns; ++i) {
        float r = sumR[i], g = sumG[i], b = sumB[i], w = norm[i];
        for (int t = 0; t < n; ++t) {
            const float s = terms[t].similarity[i];
            const ptrdiff_t at = terms[t].at + i;
            r += s * red[at];
            g += s * green[at];
            b += s * blue[at];
            w += s;
        }
        sumR[i] = r;
        sumG[i] = g;
        sumB[i] = b;
        norm[i] = w;
    }
}

// Adds the candidates of the group's `count` offsets into the tile's sums.
void patchLumAccumulateGroup(const PatchRun &run, bool wide, PatchLumTile &tile, const MP_PatchOffset *group, int count,
                             int x0, int y0, int columns, int rows)
{
    MP_PatchTerm terms[2 * MP_PATCH_GROUP];
    for (int ty = 0; ty < rows; ++ty) {
        const int n = MP_PatchGroupTerms(tile.similarities, group, count, run.width, x0, y0, ty, terms);
        float *sumR = tile.sums[0][ty], *sumG = tile.sums[1][ty], *sumB = tile.sums[2][ty], *norm = tile.norms[ty];
        if (wide)
            patchLumAccumulateRow<16>(run, terms, n, sumR, sumG, sumB, norm, columns);
        else
            patchLumAccumulateRow<8>(run, terms, n, sumR, sumG, sumB, norm, columns);
    }
}

// The sums of the tile of `rows` x `columns` inner pixels from (x0, y0).
void patchLumTileSums(const PatchRun &run, bool useAvx2, bool wide, int x0, int y0, int columns, int rows,
                      PatchLumTile &tile)
{
    const int width = run.width, k = run.patch, l = run.search;
    const float *luminance = run.plane[3];
    // The pixel itself, at distance 0.
    const float self = run.similarity[0];
    for (int ty = 0; ty < rows; ++ty) {
        const size_t own = size_t(y0 + ty) * size_t(width) + size_t(x0);
        for (int c = 0; c < 3; ++c)
            for (int tx = 0; tx < columns; ++tx)
                tile.sums[c][ty][tx] = self * run.plane[c][own + size_t(tx)];
        for (int tx = 0; tx < columns; ++tx)
            tile.norms[ty][tx] = self;
    }
    // The pixels z worked for an offset o lie in the tile or in the tile moved by -o: rows
    // y0 - oy .. y0 + rows - 1, columns from x0 - max(ox, 0), columns + |ox| of them.
    MP_PatchOffset group[MP_PATCH_GROUP];
    int grouped = 0;
    MP_PatchForHalfWindow(l, [&](int oy, int ox) {
        const ptrdiff_t shift = ptrdiff_t(oy) * width + ox;
        const int zy0 = y0 - oy, zx0 = x0 - std::max(ox, 0);
        const int zRows = rows + oy, zColumns = columns + std::abs(ox);
        MP_PatchOffsetSquares(luminance, width, shift, zx0 - k, zy0 - k, zRows + 2 * k, zColumns + 2 * k, k,
                              tile.squares, tile.threes, wide);
        float *slot = tile.similarities[grouped];
        for (int i = 0; i < zRows; ++i) {
            MP_PatchRowDistances(k, tile.squares, tile.threes, i, tile.distances, zColumns);
            MP_PatchSimilarities(useAvx2, tile.distances, run.inverseSquare, slot + i * MP_PATCH_SQUARE_STRIDE,
                                 zColumns, wide);
        }
        group[grouped++] = {oy, ox};
        if (grouped == MP_PATCH_GROUP) {
            patchLumAccumulateGroup(run, wide, tile, group, grouped, x0, y0, columns, rows);
            grouped = 0;
        }
    });
    if (grouped > 0)
        patchLumAccumulateGroup(run, wide, tile, group, grouped, x0, y0, columns, rows);
}

// A tile row's results where no mix is needed: patchStore's operations for `count` pixels
// from `at` in one branch-free loop along the row, which vectorises.
inline void patchLumStoreRow(const PatchRun &run, const MP_Params *params, size_t at, const float *sumR,
                             const float *sumG, const float *sumB, const float *norms, int count)
{
    const auto &curve = MP_AsTable16(run.curve);
    const float *red = run.plane[0] + at, *green = run.plane[1] + at, *blue = run.plane[2] + at;
    uint16_t *out = run.destination + 3 * at;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const bool sharpen = run.family == PatchFamily::Sharpen;
    const auto value = [sharpen](float sum, float norm, float m, float own) {
        if (sharpen) {
            const float d = sum * (1.0f / norm);
            const float s = 2.0f * own - d;
            const float e = s + 0.2f * (s - own);
            return m * e + (1.0f - m) * own;
        }
        return (m / norm) * sum + (1.0f - m) * own;
    };
    for (int i = 0; i < count; ++i) {
        const float r = red[i], g = green[i], b = blue[i];
        const float m = curve[MP_ToneIndex(lumr * r + lumg * g + lumb * b)];
        const float norm = norms[i];
        const bool weighed = norm > 0.0f;
        const float vr = value(sumR[i], norm, m, r), vg = value(sumG[i], norm, m, g), vb = value(sumB[i], norm, m, b);
        out[3 * i] = MP_StoreUnit(weighed ? vr : r);
        out[3 * i + 1] = MP_StoreUnit(weighed ? vg : g);
        out[3 * i + 2] = MP_StoreUnit(weighed ? vb : b);
    }
}

// A row tile's results for the chroma grades where no mix is needed: patchStore's
// operations for `count` pixels from `at`, each channel over its own norm, in one
// branch-free loop along the row, which vectorises (through patchStore, pixel by pixel,
// the store is about a sixth of an HD run at the preview's size).
inline void patchChromaStoreRow(const PatchRun &run, const MP_Params *params, size_t at, const float *sumR,
                                const float *sumG, const float *sumB, const float *normR, const float *normG,
                                const float *normB, int count)
{
    const auto &curve = MP_AsTable16(run.curve);
    const float *red = run.plane[0] + at, *green = run.plane[1] + at, *blue = run.plane[2] + at;
    uint16_t *out = run.destination + 3 * at;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const auto value = [](float sum, float norm, float m, float own) {
        const float v = m * (sum / norm) + (1.0f - m) * own;
        return norm > 0.0f ? v : own;
    };
    for (int i = 0; i < count; ++i) {
        const float r = red[i], g = green[i], b = blue[i];
        const float m = curve[MP_ToneIndex(lumr * r + lumg * g + lumb * b)];
        out[3 * i] = MP_StoreUnit(value(sumR[i], normR[i], m, r));
        out[3 * i + 1] = MP_StoreUnit(value(sumG[i], normG[i], m, g));
        out[3 * i + 2] = MP_StoreUnit(value(sumB[i], normB[i], m, b));
    }
}

// The pixels whose patches (of radius 1 or 2) lie inside the picture, a tile at a time,
// where the luminance tiles do not take them: per channel compared and candidate offset,
// the squared differences of the tile and its patch margin are formed once and shared by
// the patches that overlap there, each distance still sums its points' weighted squares
// in the points' order, and each pixel still takes its candidates in window order (those
// whose patches leave the picture passed over), so every pixel gets the bits of the row
// path and of the pixel-by-pixel path along the edges. A tile of 16 rows forms its squares
// over 20 rows per offset, one of 8 over 12. The chroma grades' last rows of a task, up to
// four, join the tile above them (kPatchRowTileMaxRows), which spares a tile of a few
// rows its squares over four more.
constexpr int kPatchRowTileRows = 16, kPatchRowTileColumns = kPatchChunk;
constexpr int kPatchRowTileMaxRows = kPatchRowTileRows + 4;
constexpr int kPatchRowTileMaxK = 2;
constexpr int kPatchRowTileStride = kPatchRowTileColumns + 2 * kPatchRowTileMaxK + 4;
constexpr int kPatchRowTileSquareRows = kPatchRowTileMaxRows + 2 * kPatchRowTileMaxK;

struct PatchRowTile {
    alignas(64) float squares[kPatchRowTileSquareRows * kPatchRowTileStride];
    alignas(64) float sums[3][kPatchRowTileMaxRows][kPatchRowTileColumns];
    alignas(64) float norms[3][kPatchRowTileMaxRows][kPatchRowTileColumns];
};

inline bool patchRowTilesApply(int k)
{
    return k == 1 || k == 2;
}

// The weight of a patch point depends only on its squared distance dx^2 + dy^2 from the
// centre; a kernel that knows K holds one weight per such class in a register.
constexpr int kPatchWeightClasses = 2 * kPatchRowTileMaxK * kPatchRowTileMaxK + 1;

// Whether row r of a block (its patch's top at square row r) holds the point (q - r - K,
// dx) of its patch, q a square row of the block.
constexpr bool patchBlockHolds(int k, int q, int r, int dx)
{
    const int dy = q - r - k;
    const int reach = k - (dy < 0 ? -dy : dy);
    return reach >= 0 && dx >= -reach && dx <= reach;
}

// The candidates at one offset of R tile rows, from the squares of that offset (`squares`
// at the square row of the first row's patch top, column 0 at the pixels' column -K): per
// pixel the distance sums its points' weighted squares in the points' order (dy, then dx
// ascending), beginning with the first term, as the plain loop does from 0; its similarity
// s = table[index(distance)] is looked up, and sum += s x value (one sum per channel
// given), norm += s. In vector lanes, 16 or 8 pixels wide, each lane doing the plain
// loop's single-precision operations in their order: the squares are walked by row and
// column, so that one load serves every row of the block whose patch holds it, and each
// row's distance still takes its terms in its own order. min(distance, 65535) truncated is
// the index, a distance that is no number included. The last lanes of a row past `end`
// are masked. A candidate whose index lies where the table holds only 0 adds nothing (0 x
// value is +0, and the sums start at +0 and never turn -0), so its lanes are masked too
// and a row of them passed over: at small preview factors most distant patches are such.
// Layouts measured no faster (one core, sixteen lanes, the previews of the UHD luminance
// and U2HD chroma noise reductions): blocks of eight rows or of two; two offsets of a
// window row sharing one load and store of the sums; bands of four rows taking a window
// row's offsets in turn, so that an offset's sums, values and squares stay in the first
// cache level (the squares formed over twice the rows cost more than the cache saved);
// table entries up to 256 fetched by a permute per block of 32 in place of the gather. The
// block is bound by the operations it issues, not by its loads or the cache.
#if defined(__x86_64__) && defined(__GNUC__)
template <int K, int Channels, int R>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] inline void
patchTileBlockWide(const float *squares, const float *classWeights, const float *similarity, int zeroFrom,
                   const float *const *values, ptrdiff_t valueStride, float *const *sums, float *norm, int first,
                   int end)
{
    const __m512i zero = _mm512_set1_epi32(zeroFrom);
    __m512 weight[2 * K * K + 1];
    for (int d = 0; d <= 2 * K * K; ++d)
        weight[d] = _mm512_set1_ps(classWeights[d]);
    const __m512 top = _mm512_set1_ps(65535.0f);
    // The table's first 64 entries in registers: where every live lane's index falls among
    // them, as it does for most runs in a picture's smooth parts, two permutes fetch the
    // entries a gather would, at a fraction of its cost.
    const __m512 near[4] = {_mm512_loadu_ps(similarity), _mm512_loadu_ps(similarity + 16),
                            _mm512_loadu_ps(similarity + 32), _mm512_loadu_ps(similarity + 48)};
    const __m512i nearEnd = _mm512_set1_epi32(64), upperHalf = _mm512_set1_epi32(32);
    // Where the table ends in zeros (zeroFrom <= 65535), trunc(min(distance, 65535)) lies
    // below zeroFrom exactly when the distance does, and a live distance needs no clamp:
    // one compare on the floats gives the live lanes.
    const bool zeroTail = zeroFrom <= 65535;
    const __m512 liveBelow = _mm512_set1_ps(float(zeroFrom));
    for (int i = first; i < end; i += 16) {
        const __mmask16 lanes = end - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (end - i)) - 1u);
        __m512 distance[R] = {};
#pragma GCC unroll 16
        for (int q = 0; q < R + 2 * K; ++q) {
#pragma GCC unroll 8
            for (int dx = -K; dx <= K; ++dx) {
                bool used = false;
#pragma GCC unroll 8
                for (int r = 0; r < R; ++r)
                    used = used || patchBlockHolds(K, q, r, dx);
                if (!used)
                    continue;
                const __m512 square = _mm512_maskz_loadu_ps(lanes, squares + q * kPatchRowTileStride + K + dx + i);
#pragma GCC unroll 8
                for (int r = 0; r < R; ++r) {
                    if (!patchBlockHolds(K, q, r, dx))
                        continue;
                    const int dy = q - r - K;
                    const __m512 term = _mm512_mul_ps(weight[dx * dx + dy * dy], square);
                    distance[r] = dy == -K ? term : _mm512_add_ps(distance[r], term);
                }
            }
        }
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            // The masked forms with every lane set: the plain ones start from a register
            // this compiler takes for unset.
            __m512i index;
            __mmask16 live;
            if (zeroTail) {
                live = _mm512_mask_cmp_ps_mask(lanes, distance[r], liveBelow, _CMP_LT_OQ);
                index = _mm512_maskz_cvttps_epi32(live, distance[r]);
            } else {
                index = _mm512_maskz_cvttps_epi32(lanes, _mm512_maskz_min_ps(lanes, distance[r], top));
                live = _mm512_mask_cmplt_epi32_mask(lanes, index, zero);
            }
            if (live == 0)
                continue;
            __m512 s;
            if (_mm512_mask_cmpge_epu32_mask(live, index, nearEnd) == 0) {
                const __m512 low = _mm512_permutex2var_ps(near[0], index, near[1]);
                const __m512 high = _mm512_permutex2var_ps(near[2], index, near[3]);
                s = _mm512_mask_mov_ps(_mm512_maskz_mov_ps(live, low),
                                       _mm512_mask_test_epi32_mask(live, index, upperHalf), high);
            } else {
                s = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), live, index, similarity, 4);
            }
            for (int c = 0; c < Channels; ++c) {
                float *sum = sums[c] + r * kPatchRowTileColumns + i;
                const __m512 value = _mm512_maskz_loadu_ps(live, values[c] + r * valueStride + i);
                _mm512_mask_storeu_ps(sum, live,
                                      _mm512_add_ps(_mm512_maskz_loadu_ps(live, sum), _mm512_mul_ps(s, value)));
            }
            float *n = norm + r * kPatchRowTileColumns + i;
            _mm512_mask_storeu_ps(n, live, _mm512_add_ps(_mm512_maskz_loadu_ps(live, n), s));
        }
    }
}

// The same eight lanes wide; whole runs of eight load and store plainly, the masked forms
// only for the last lanes of a row.
template <int K, int Channels, int R, bool Masked>
[[gnu::target("avx2")]] inline void patchTileBlockAvx2Run(const float *squares, const __m256 *weight,
                                                          const float *similarity, __m256i zeroFrom,
                                                          const float *const *values, ptrdiff_t valueStride,
                                                          float *const *sums, float *norm, int i, __m256i lanes)
{
    const __m256 top = _mm256_set1_ps(65535.0f);
    __m256 distance[R] = {};
#pragma GCC unroll 16
    for (int q = 0; q < R + 2 * K; ++q) {
#pragma GCC unroll 8
        for (int dx = -K; dx <= K; ++dx) {
            bool used = false;
#pragma GCC unroll 8
            for (int r = 0; r < R; ++r)
                used = used || patchBlockHolds(K, q, r, dx);
            if (!used)
                continue;
            const float *from = squares + q * kPatchRowTileStride + K + dx + i;
            const __m256 square = Masked ? _mm256_maskload_ps(from, lanes) : _mm256_loadu_ps(from);
#pragma GCC unroll 8
            for (int r = 0; r < R; ++r) {
                if (!patchBlockHolds(K, q, r, dx))
                    continue;
                const int dy = q - r - K;
                const __m256 term = _mm256_mul_ps(weight[dx * dx + dy * dy], square);
                distance[r] = dy == -K ? term : _mm256_add_ps(distance[r], term);
            }
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
        const __m256i index = _mm256_cvttps_epi32(_mm256_min_ps(distance[r], top));
        const __m256i live =
            Masked ? _mm256_and_si256(lanes, _mm256_cmpgt_epi32(zeroFrom, index)) : _mm256_cmpgt_epi32(zeroFrom, index);
        if (_mm256_testz_si256(live, live))
            continue;
        const __m256 s = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), similarity, index, _mm256_castsi256_ps(live), 4);
        for (int c = 0; c < Channels; ++c) {
            float *sum = sums[c] + r * kPatchRowTileColumns + i;
            const float *value = values[c] + r * valueStride + i;
            if (Masked)
                _mm256_maskstore_ps(
                    sum, lanes,
                    _mm256_add_ps(_mm256_maskload_ps(sum, lanes), _mm256_mul_ps(s, _mm256_maskload_ps(value, lanes))));
            else
                _mm256_storeu_ps(sum, _mm256_add_ps(_mm256_loadu_ps(sum), _mm256_mul_ps(s, _mm256_loadu_ps(value))));
        }
        float *n = norm + r * kPatchRowTileColumns + i;
        if (Masked)
            _mm256_maskstore_ps(n, lanes, _mm256_add_ps(_mm256_maskload_ps(n, lanes), s));
        else
            _mm256_storeu_ps(n, _mm256_add_ps(_mm256_loadu_ps(n), s));
    }
}

template <int K, int Channels, int R>
[[gnu::target("avx2")]] inline void patchTileBlockAvx2(const float *squares, const float *classWeights,
                                                       const float *similarity, int zeroFrom,
                                                       const float *const *values, ptrdiff_t valueStride,
                                                       float *const *sums, float *norm, int first, int end)
{
    __m256 weight[2 * K * K + 1];
    for (int d = 0; d <= 2 * K * K; ++d)
        weight[d] = _mm256_set1_ps(classWeights[d]);
    const __m256i zero = _mm256_set1_epi32(zeroFrom);
    int i = first;
    for (; i + 8 <= end; i += 8)
        patchTileBlockAvx2Run<K, Channels, R, false>(squares, weight, similarity, zero, values, valueStride, sums, norm,
                                                     i, _mm256_setzero_si256());
    if (i < end) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        patchTileBlockAvx2Run<K, Channels, R, true>(squares, weight, similarity, zero, values, valueStride, sums, norm,
                                                    i, lanes);
    }
}
#endif

// The plain form of one row of the above, point by point.
template <int Channels>
inline void patchTileRowPlain(const float *origin, const PatchPoint *points, int pointCount, const float *similarity,
                              const float *const *values, float *const *sums, float *norm, int first, int end)
{
    for (int i = first; i < end; ++i) {
        float distance = 0.0f;
        for (int p = 0; p < pointCount; ++p)
            distance += points[p].weight * origin[points[p].offset + i];
        const float s = similarity[patchIndex(distance)];
        for (int c = 0; c < Channels; ++c)
            sums[c][i] += s * values[c][i];
        norm[i] += s;
    }
}

// The lanes the tile kernels run with at the engine's instruction set.
inline int patchTileLanes()
{
    if (mp_simd::avx512())
        return 16;
    return MP_PatchUseAvx2() ? 8 : 1;
}

// One offset's candidates of `rows` tile rows in their columns first..end-1, in blocks of up
// to four rows; the pointers at the first row.
template <int K, int Channels>
inline void patchTileOffset(int lanes, const float *squares, const float *classWeights, const PatchPoint *points,
                            int pointCount, const float *similarity, int zeroFrom, const float *const *values,
                            ptrdiff_t valueStride, float *const *sums, float *norm, int rows, int first, int end)
{
    const auto block = [&]<int R>(int r) {
        const float *rowValues[Channels];
        float *rowSums[Channels];
        for (int c = 0; c < Channels; ++c) {
            rowValues[c] = values[c] + r * valueStride;
            rowSums[c] = sums[c] + r * kPatchRowTileColumns;
        }
        const float *rowSquares = squares + r * kPatchRowTileStride;
        float *rowNorm = norm + r * kPatchRowTileColumns;
#if defined(__x86_64__) && defined(__GNUC__)
        if (lanes == 16) {
            patchTileBlockWide<K, Channels, R>(rowSquares, classWeights, similarity, zeroFrom, rowValues, valueStride,
                                               rowSums, rowNorm, first, end);
            return;
        }
        if (lanes == 8) {
            patchTileBlockAvx2<K, Channels, R>(rowSquares, classWeights, similarity, zeroFrom, rowValues, valueStride,
                                               rowSums, rowNorm, first, end);
            return;
        }
#endif
        for (int j = 0; j < R; ++j) {
            const float *plainValues[Channels];
            float *plainSums[Channels];
            for (int c = 0; c < Channels; ++c) {
                plainValues[c] = rowValues[c] + j * valueStride;
                plainSums[c] = rowSums[c] + j * kPatchRowTileColumns;
            }
            patchTileRowPlain<Channels>(rowSquares + (j + K) * kPatchRowTileStride + K, points, pointCount, similarity,
                                        plainValues, plainSums, rowNorm + j * kPatchRowTileColumns, first, end);
        }
    };
    // The rows left over after the blocks of four go one at a time: blocks of two and
    // three would double the kernels this file compiles for a few rows at a tile's end.
    int r = 0;
    for (; r + 4 <= rows; r += 4)
        block.template operator()<4>(r);
    for (; r < rows; ++r)
        block.template operator()<1>(r);
}

// The sums of the `rows` x `columns` pixels from (x0, y0), every one with its whole patch
// inside the picture; `points` is the whole patch with offsets in rows of the tile's
// squares. A candidate whose patch leaves the picture is passed over, as the general path
// passes it over: per offset only the tile rows and columns whose candidates' patches stay
// inside are worked, and only their squares formed.
template <int K>
inline void patchRowTileSums(const PatchRun &run, int lanes, const PatchPoint *points, int pointCount, int x0, int y0,
                             int columns, int rows, PatchRowTile &tile)
{
    const int width = run.width, height = run.height, l = run.search;
    const bool chroma = run.family == PatchFamily::Chroma;
    const float *similarity = run.similarity;
    float classWeights[kPatchWeightClasses] = {};
    for (int p = 0, dy = -K; dy <= K; ++dy) {
        const int reach = K - std::abs(dy);
        for (int dx = -reach; dx <= reach; ++dx)
            classWeights[dx * dx + dy * dy] = points[p++].weight;
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < columns; ++i)
                tile.sums[c][r][i] = tile.norms[c][r][i] = 0.0f;
    for (int c = 0; c < (chroma ? 3 : 1); ++c) {
        const float *plane = run.plane[chroma ? c : 3];
        for (int oy = -l; oy <= l; ++oy) {
            // The tile rows whose candidates' patches stay inside the picture.
            const int rowFirst = std::clamp(K - oy - y0, 0, rows);
            const int rowEnd = std::clamp(height - K - oy - y0, rowFirst, rows);
            if (rowEnd == rowFirst)
                continue;
            const int reach = l - std::abs(oy);
            for (int ox = -reach; ox <= reach; ++ox) {
                const int first = std::clamp(K - ox - x0, 0, columns);
                const int end = std::clamp(width - K - ox - x0, first, columns);
                if (end == first)
                    continue;
                const ptrdiff_t shift = ptrdiff_t(oy) * width + ox;
                for (int r = rowFirst; r < rowEnd + 2 * K; ++r) {
                    const float *centre = plane + ptrdiff_t(y0 - K + r) * width + (x0 - K + first);
                    const float *candidate = centre + shift;
                    float *square = tile.squares + r * kPatchRowTileStride + first;
#if defined(__x86_64__) && defined(__GNUC__)
                    if (lanes == 16)
                        MP_PatchSquaresRowWide(candidate, centre, square, end + 2 * K - first);
                    else
#endif
                        MP_PatchSquaresRow(candidate, centre, square, end + 2 * K - first);
                }
                // The candidates of the first row worked (a row inside the picture).
                const ptrdiff_t at = ptrdiff_t(y0 + rowFirst) * width + x0 + shift;
                const float *squares = tile.squares + rowFirst * kPatchRowTileStride;
                const int worked = rowEnd - rowFirst;
                if (chroma) {
                    const float *values[1] = {run.plane[c] + at};
                    float *sums[1] = {tile.sums[c][rowFirst]};
                    patchTileOffset<K, 1>(lanes, squares, classWeights, points, pointCount, similarity, run.zeroFrom,
                                          values, width, sums, tile.norms[c][rowFirst], worked, first, end);
                } else {
                    const float *values[3] = {run.plane[0] + at, run.plane[1] + at, run.plane[2] + at};
                    float *sums[3] = {tile.sums[0][rowFirst], tile.sums[1][rowFirst], tile.sums[2][rowFirst]};
                    patchTileOffset<K, 3>(lanes, squares, classWeights, points, pointCount, similarity, run.zeroFrom,
                                          values, width, sums, tile.norms[0][rowFirst], worked, first, end);
                }
            }
        }
    }
}

// A task: rows firstRow..endRow-1, columns firstColumn..endColumn-1.
void patchFilterRows(TaskFuncParams task)
{
    MP_RunSimdWide(
        [&task](int) {
            const PatchRun &run = *static_cast<const PatchRun *>(task.job);
            const MP_Params *params = task.params;
            const int width = run.width, height = run.height;
            const int k = run.patch, l = run.search;

            float weights[kPatchMaxWeights];
            patchFillWeights(k, weights);
            PatchPoint whole[kPatchMaxPoints];
            const int wholeCount = patchPoints(-k, k, -k, k, k, weights, width, whole);

            const bool geometry = run.mixing && params->geometry_needed != 0;
            alignas(64) float sums[3][kPatchChunk], norms[3][kPatchChunk], opacity[kPatchChunk];
            // Columns whose windows stay inside the image on rows whose windows do.
            const int insideFirst = l + k, insideEnd = width - l - k;
            PatchPoint clipped[kPatchMaxPoints];
            // The columns x0..x1-1 of row y, pixel by pixel or in runs along the row.
            const auto rowRun = [&](int y, int x0, int x1) {
                const bool insideRow = y - l - k >= 0 && y + k + l < height;
                // The chroma grades' rows along the top and bottom take runs too, in the
                // columns whose windows the sides leave whole.
                const bool clippedRow = !insideRow && run.family == PatchFamily::Chroma;
                const PatchPoint *rowPoints = whole;
                int rowPointCount = wholeCount, oyFirst = -l, oyLast = l;
                if (clippedRow && x0 < std::min(x1, insideEnd) && std::max(x0, insideFirst) < x1) {
                    const int ky0 = std::max(0, y - k) - y, ky1 = std::min(height - 1, y + k) - y;
                    rowPointCount = patchPoints(-k, k, ky0, ky1, k, weights, width, clipped);
                    rowPoints = clipped;
                    oyFirst = std::max(0, y + ky0 - l) - (y + ky0);
                    oyLast = std::min(height - 1, y + ky1 + l) - (y + ky1);
                }
                int x = x0;
                while (x < x1) {
                    if ((insideRow || clippedRow) && x >= insideFirst && x < insideEnd) {
                        const int count = std::min({kPatchChunk, x1 - x, insideEnd - x});
                        if (geometry)
                            MP_calcGeometryRowOpacity(y, x, x + count, params, opacity);
                        patchInteriorSums(run, rowPoints, rowPointCount, x, y, count, sums, norms, oyFirst, oyLast);
                        for (int i = 0; i < count; ++i) {
                            const size_t at = size_t(y) * size_t(width) + size_t(x + i);
                            const float g = geometry ? opacity[i] : 1.0f;
                            if (g <= 0.0f) {
                                MP_StoreRGB16({run.plane[0][at], run.plane[1][at], run.plane[2][at]},
                                              run.destination + 3 * at);
                                continue;
                            }
                            const float pixelSums[3] = {sums[0][i], sums[1][i], sums[2][i]};
                            const float pixelNorms[3] = {norms[0][i], norms[1][i], norms[2][i]};
                            patchStore(run, params, at, pixelSums, pixelNorms, g);
                        }
                        x += count;
                        continue;
                    }
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    float g = 1.0f;
                    if (geometry) {
                        g = MP_calcGeometryMethodOpacity(x, y, width, height, run.geometryRow, params);
                        if (g <= 0.0f) {
                            MP_StoreRGB16({run.plane[0][at], run.plane[1][at], run.plane[2][at]},
                                          run.destination + 3 * at);
                            ++x;
                            continue;
                        }
                    }
                    const PatchSums border = patchBorderSums(run, weights, x, y);
                    patchStore(run, params, at, border.sums, border.norms, g);
                    ++x;
                }
            };

            const bool tiled = run.family != PatchFamily::Chroma && MP_PatchTilesApply(k, l);
            if (!patchRowTilesApply(k)) {
                for (int y = task.firstRow; y < task.endRow; ++y)
                    rowRun(y, task.firstColumn, task.endColumn);
                return;
            }
            // The pixels whose patches lie wholly inside the picture take the row tiles (the
            // luminance tiles those whose windows do too); the rest, along the edges, go one
            // by one.
            PatchRowTile rowTile;
            const int lanes = patchTileLanes();
            PatchPoint tilePoints[kPatchMaxPoints];
            const int tilePointCount = patchPoints(-k, k, -k, k, k, weights, kPatchRowTileStride, tilePoints);
            // Without a mix, the chroma grades store a tile row at a time.
            const bool chromaRows = run.family == PatchFamily::Chroma && !run.mixing;
            // The rows ya..yb-1 and columns xa..xb-1.
            const auto rowTiles = [&](int ya, int yb, int xa, int xb) {
                for (int y0 = ya; y0 < yb;) {
                    const int rows = yb - y0 <= kPatchRowTileMaxRows ? yb - y0 : kPatchRowTileRows;
                    for (int x0 = xa; x0 < xb; x0 += kPatchRowTileColumns) {
                        const int columns = std::min(kPatchRowTileColumns, xb - x0);
                        if (k == 1)
                            patchRowTileSums<1>(run, lanes, tilePoints, tilePointCount, x0, y0, columns, rows, rowTile);
                        else
                            patchRowTileSums<2>(run, lanes, tilePoints, tilePointCount, x0, y0, columns, rows, rowTile);
                        for (int ty = 0; ty < rows; ++ty) {
                            const int y = y0 + ty;
                            if (chromaRows) {
                                patchChromaStoreRow(run, params, size_t(y) * size_t(width) + size_t(x0),
                                                    rowTile.sums[0][ty], rowTile.sums[1][ty], rowTile.sums[2][ty],
                                                    rowTile.norms[0][ty], rowTile.norms[1][ty], rowTile.norms[2][ty],
                                                    columns);
                                continue;
                            }
                            if (geometry)
                                MP_calcGeometryRowOpacity(y, x0, x0 + columns, params, opacity);
                            for (int i = 0; i < columns; ++i) {
                                const size_t at = size_t(y) * size_t(width) + size_t(x0 + i);
                                const float g = geometry ? opacity[i] : 1.0f;
                                if (g <= 0.0f) {
                                    MP_StoreRGB16({run.plane[0][at], run.plane[1][at], run.plane[2][at]},
                                                  run.destination + 3 * at);
                                    continue;
                                }
                                const float pixelSums[3] = {rowTile.sums[0][ty][i], rowTile.sums[1][ty][i],
                                                            rowTile.sums[2][ty][i]};
                                const float pixelNorms[3] = {rowTile.norms[0][ty][i], rowTile.norms[1][ty][i],
                                                             rowTile.norms[2][ty][i]};
                                patchStore(run, params, at, pixelSums, pixelNorms, g);
                            }
                        }
                    }
                    y0 += rows;
                }
            };
            // The columns with whole patches, and the rows y0..y1-1 of a step outside
            // patch0..patch1-1 (those with whole patches) or outside those columns.
            const int patchFirst = std::clamp(k, task.firstColumn, task.endColumn);
            const int patchEnd = std::clamp(width - k, patchFirst, task.endColumn);
            const auto edges = [&](int y0, int y1, int patch0, int patch1) {
                for (int y = y0; y < y1; ++y) {
                    if (y < patch0 || y >= patch1) {
                        rowRun(y, task.firstColumn, task.endColumn);
                        continue;
                    }
                    rowRun(y, task.firstColumn, patchFirst);
                    rowRun(y, patchEnd, task.endColumn);
                }
            };
            if (!tiled) {
                const bool chroma = run.family == PatchFamily::Chroma;
                for (int y0 = task.firstRow; y0 < task.endRow;) {
                    const int left = task.endRow - y0;
                    const int y1 =
                        y0 + (chroma && left <= kPatchRowTileMaxRows ? left : std::min(left, kPatchRowTileRows));
                    const int patch0 = std::clamp(k, y0, y1), patch1 = std::clamp(height - k, patch0, y1);
                    edges(y0, y1, patch0, patch1);
                    rowTiles(patch0, patch1, patchFirst, patchEnd);
                    y0 = y1;
                }
                return;
            }
            const bool useAvx2 = MP_PatchUseAvx2(), wide = useAvx2 && mp_simd::avx512();
            PatchLumTile tile;
            alignas(64) float tileOpacity[MP_PATCH_TILE_COLUMNS];
            const int tileFirst = std::clamp(insideFirst, patchFirst, patchEnd);
            const int tileEnd = std::clamp(insideEnd, tileFirst, patchEnd);
            for (int y0 = task.firstRow; y0 < task.endRow; y0 += MP_PATCH_TILE_ROWS) {
                const int y1 = std::min(task.endRow, y0 + MP_PATCH_TILE_ROWS);
                const int patch0 = std::clamp(k, y0, y1), patch1 = std::clamp(height - k, patch0, y1);
                // The rows whose windows stay inside the picture.
                const int inner0 = std::clamp(l + k, patch0, patch1),
                          inner1 = std::clamp(height - l - k, inner0, patch1);
                edges(y0, y1, patch0, patch1);
                rowTiles(patch0, inner0, patchFirst, patchEnd);
                rowTiles(inner1, patch1, patchFirst, patchEnd);
                rowTiles(inner0, inner1, patchFirst, tileFirst);
                rowTiles(inner0, inner1, tileEnd, patchEnd);
                if (inner1 <= inner0)
                    continue;
                for (int x0 = tileFirst; x0 < tileEnd; x0 += MP_PATCH_TILE_COLUMNS) {
                    const int columns = std::min(MP_PATCH_TILE_COLUMNS, tileEnd - x0);
                    patchLumTileSums(run, useAvx2, wide, x0, inner0, columns, inner1 - inner0, tile);
                    for (int y = inner0; y < inner1; ++y) {
                        const int ty = y - inner0;
                        if (!run.mixing) {
                            patchLumStoreRow(run, params, size_t(y) * size_t(width) + size_t(x0), tile.sums[0][ty],
                                             tile.sums[1][ty], tile.sums[2][ty], tile.norms[ty], columns);
                            continue;
                        }
                        if (geometry)
                            MP_calcGeometryRowOpacity(y, x0, x0 + columns, params, tileOpacity);
                        for (int i = 0; i < columns; ++i) {
                            const size_t at = size_t(y) * size_t(width) + size_t(x0 + i);
                            const float g = geometry ? tileOpacity[i] : 1.0f;
                            if (g <= 0.0f) {
                                MP_StoreRGB16({run.plane[0][at], run.plane[1][at], run.plane[2][at]},
                                              run.destination + 3 * at);
                                continue;
                            }
                            const float pixelSums[3] = {tile.sums[0][ty][i], tile.sums[1][ty][i], tile.sums[2][ty][i]};
                            const float pixelNorms[3] = {tile.norms[ty][i], 0.0f, 0.0f};
                            patchStore(run, params, at, pixelSums, pixelNorms, g);
                        }
                    }
                }
            }
        },
        0);
}

int32_t runPatchFilter(const PatchOperator &op, int32_t width, int32_t height, const uint16_t *source,
                       uint16_t *destination, MP_Params *params)
{
    const bool chroma = op.family == PatchFamily::Chroma;
    const float strength = MP_Clamp01(params->p[0][0]);
    // The engine keeps the factor in 0..1; held there, so that a larger one cannot take
    // the square root of a negative number below.
    const float scaling = MP_Clamp01(params->previewscalingfactor);
    const MP_PatchRadii radii = MP_PatchFilterRadii(op.grade, params->p[1][0]);
    const int k = std::clamp(radii.patch, 0, chroma ? kPatchChromaMaxK : kPatchLumMaxK);
    const int l = std::clamp(radii.search, 0, chroma ? kPatchChromaMaxL : kPatchLumMaxL);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    const size_t pixels = size_t(width) * size_t(height);
    const int planeCount = chroma ? 3 : 4;
    const MP_WorkBuffer image = MP_GetWorkBuffer<float>(pixels * size_t(planeCount));
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(MP_TONE_TABLE_SIZE));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!image)
        return MP_OUTOFMEMORY;

    PatchRun run;
    run.width = width;
    run.height = height;
    run.family = op.family;
    run.destination = destination;
    run.patch = k;
    run.search = l;
    run.geometryRow = op.geometryRow;
    MP_GetLayerSettings(params, op.layerRow, &run.layerMode, &run.opacity);
    MP_PrepareGeometrySets(width, height, op.geometryRow, params);
    run.mixing = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    const float noise = strength * strength * scaling;
    const float h = (chroma ? 0.27f : 0.09f) * noise * (1.0f - std::sqrt(1.0f - scaling)) + 0.000001f;
    float *similarity = tables.data();
    float *curve = similarity + MP_TONE_TABLE_SIZE;
    MP_FillPatchTables(h, params->p[op.curveRow], similarity, curve);
    run.similarity = similarity;
    while (run.zeroFrom > 0 && similarity[run.zeroFrom - 1] == 0.0f)
        --run.zeroFrom;
    run.inverseSquare = 1.0f / (h * h);
    run.curve = curve;

    float *planes = image.as<float>();
    for (int c = 0; c < planeCount; ++c)
        run.plane[c] = planes + size_t(c) * pixels;
    MP_FillPatchPlanes(source, width, height, planes, chroma ? nullptr : params);

    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    TaskFuncParams task{};
    task.params = params;
    task.job = &run;
    // The slices' tasks wait in the queue all at once (MP_PassTasks): a thread that ends
    // one takes the next, of the next slice if need be, and each slice is reported once it
    // and the ones before it have ended.
    struct SliceProgress {
        std::vector<float> fractions; // per slice; below 0: none
    } progress;
    // The rows first..end-1 in `bands` column bands, band b from column cut(b) to cut(b +
    // 1); empty ones are left out.
    const auto queueBands = [&](MP_PassTasks &tasks, int slice, int first, int end, int bands, const auto &cut) {
        for (int band = 0; band < bands; ++band) {
            task.firstColumn = cut(band);
            task.endColumn = cut(band + 1);
            if (task.endColumn <= task.firstColumn)
                continue;
            task.firstRow = first;
            task.endRow = end;
            task.sliceIndex = band;
            task.sliceCount = bands;
            tasks.add(slice, patchFilterRows, task);
        }
    };
    // Column bands of even widths that start at multiples of `columnStep` (the last ends at
    // the width).
    const auto queueSlice = [&](MP_PassTasks &tasks, int slice, int first, int end, int columnBands,
                                int columnStep = 1) {
        queueBands(tasks, slice, first, end, columnBands, [&](int band) {
            return band == columnBands ? width : int(int64_t(width) * band / columnBands) / columnStep * columnStep;
        });
    };
    const auto reportSlice = [](int slice, void *context) {
        const float fraction = static_cast<const SliceProgress *>(context)->fractions[size_t(slice)];
        if (fraction >= 0.0f)
            MP_ReportOperatorProgress(fraction);
    };
    if (chroma) {
        // Slices 4, 6 or 8 times as fine as the common split, each reported as it ends; the
        // tasks of a slice share its rows and split its columns, which gives the row tiles
        // the slice's height rather than a band's few rows.
        const int slices = MP_PatchChromaSliceCount(op.grade, height, threads);
        // The quality index q of HD and UHD is L - 1 and L - 11.
        const int measure = op.grade == MP_PATCH_U2HD ? l : (op.grade == MP_PATCH_UHD ? l - 11 : l - 1);
        const bool everySlice = measure > 4;
        // The bands' widths are whole runs of the tile kernels' 16 lanes, so that no run
        // of a tile is cut short but the picture's last. The last slice's tasks, the last
        // in the queue, are half as wide: the threads that end first wait less for the
        // others.
        constexpr int laneStep = 16;
        const int columnBands = std::min(bands, width);
        const int lastColumnBands = std::clamp(width / laneStep, columnBands, 2 * columnBands);
        MP_PassTasks tasks(slices);
        progress.fractions.assign(size_t(slices), -1.0f);
        int start = 0;
        for (int j = 0; j < slices; ++j) {
            const int end = MP_MultiPassBandEnd(bands, j, height, bands, slices);
            if (end > start) {
                queueSlice(tasks, j, start, end, j == slices - 1 ? lastColumnBands : columnBands, laneStep);
                start = end;
            }
            if (everySlice || j % 4 == 0)
                progress.fractions[size_t(j)] = float(end) / float(height);
        }
        tasks.run(reportSlice, &progress);
    } else {
        // Slices by the picture's area, each reported as it ends. A slice's tasks are
        // strips of one tile row: what a strip costs follows the picture (where the
        // similarity is steep, as at the preview's factor, textured parts pass most
        // candidates over and smooth ones take them all), and with few large tasks a
        // thread that drew a smooth one holds up the run while the others wait. Only where
        // the strips are too few for the threads do they split into column bands.
        const int slices = MP_PatchLumSliceCount(op.grade, l, width, height, threads);
        constexpr int stripRows = MP_PATCH_TILE_ROWS, tasksPerThread = 4;
        const int strips = (height + stripRows - 1) / stripRows + slices;
        const int columnBands =
            std::clamp((tasksPerThread * std::max(1, threads) + strips - 1) / strips, 1, std::min(bands, width));
        // The run's last strips, two per thread, go in four column bands each: the threads
        // take the tasks in queue order, and small ones at the end let them run out of
        // work at about the same time, where a whole strip taken last (at the preview's
        // size one strip can cost twice another) leaves the others idle while it ends.
        MP_PassTasks tasks(slices);
        progress.fractions.assign(size_t(slices), -1.0f);
        const int tailStrips = 2 * std::max(1, threads);
        const int tailBands = std::max(columnBands, std::min({4, bands, width}));
        // Their bands are cut where the strip's tiles meet, so that they work the strip's
        // tiles and no more: a cut inside a tile leaves two narrow ones, each forming its
        // squares with the same fixed cost per offset.
        const bool lumTiles = MP_PatchTilesApply(k, l);
        const int tileOrigin = lumTiles ? l + k : k;
        const int tileColumns = lumTiles ? MP_PATCH_TILE_COLUMNS : kPatchRowTileColumns;
        const int tiles = std::max(1, (width - 2 * tileOrigin + tileColumns - 1) / tileColumns);
        const auto tailCut = [&](int band) {
            if (band == 0 || band == tailBands)
                return band == 0 ? 0 : width;
            return std::clamp(tileOrigin + tileColumns * (tiles * band / tailBands), 0, width);
        };
        for (int j = 0; j < slices; ++j) {
            const int first = std::max(0, int(float(j) / float(slices) * float(height)));
            const int end = std::min(height, int(float(j + 1) / float(slices) * float(height)));
            for (int y = first; y < end; y += stripRows) {
                const bool tail = j == slices - 1 && (end - y + stripRows - 1) / stripRows <= tailStrips;
                if (tail && tailBands > columnBands)
                    queueBands(tasks, j, y, std::min(end, y + stripRows), tailBands, tailCut);
                else
                    queueSlice(tasks, j, y, std::min(end, y + stripRows), columnBands);
            }
            progress.fractions[size_t(j)] = float(j + 1) / float(slices);
        }
        tasks.run(reportSlice, &progress);
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    return MP_SUCCESS;
}

constexpr PatchOperator kPatchChromaHD{PatchFamily::Chroma, MP_PATCH_HD, 2, 3, 4};
constexpr PatchOperator kPatchChromaUHD{PatchFamily::Chroma, MP_PATCH_UHD, 2, 3, 4};
constexpr PatchOperator kPatchChromaU2HD{PatchFamily::Chroma, MP_PATCH_U2HD, 2, 3, 4};
constexpr PatchOperator kPatchLumHD{PatchFamily::Luminance, MP_PATCH_HD, 2, 3, 4};
constexpr PatchOperator kPatchLumUHD{PatchFamily::Luminance, MP_PATCH_UHD, 2, 3, 4};
constexpr PatchOperator kPatchLumU2HD{PatchFamily::Luminance, MP_PATCH_U2HD, 2, 3, 4};
constexpr PatchOperator kPatchLumIterHD{PatchFamily::Luminance, MP_PATCH_HD_ITER, 3, 4, 5};
constexpr PatchOperator kPatchSharpenHD{PatchFamily::Sharpen, MP_PATCH_HD, 2, 3, 4};
constexpr PatchOperator kPatchSharpenUHD{PatchFamily::Sharpen, MP_PATCH_UHD, 2, 3, 4};
constexpr PatchOperator kPatchSharpenU2HD{PatchFamily::Sharpen, MP_PATCH_U2HD, 2, 3, 4};

} // namespace

MP_PatchRadii MP_PatchFilterRadii(int grade, float quality)
{
    const float fraction = MP_Clamp01(quality);
    const int q = int(fraction * 9.0f + 0.1f);
    switch (grade) {
    case MP_PATCH_UHD:
        return {2, q + 11};
    case MP_PATCH_U2HD:
        return {2, int(fraction * 49.0f + 1.0f + 0.001f)};
    case MP_PATCH_HD_ITER:
        return {1, q + 1};
    default:
        return {q <= 1 ? 1 : 2, q + 1};
    }
}

int MP_PatchChromaSliceCount(int grade, int height, int threads)
{
    const int divisor = grade == MP_PATCH_U2HD ? 8 : (grade == MP_PATCH_UHD ? 6 : 4);
    const int rows = std::max(1, (std::max(1, threads) * 64) / divisor);
    return std::max(1, int(float(height) / float(rows)));
}

int MP_PatchLumSliceCount(int grade, int search, int width, int height, int threads)
{
    const float side = std::sqrt(float(width) * float(height));
    const int n = std::max(1, int(side / float(std::max(1, threads) * 64)));
    if (grade == MP_PATCH_UHD || grade == MP_PATCH_U2HD)
        return n * std::max(1, search / 8);
    return n;
}

int32_t MP_RunPatchFilter(const MP_PatchFilterRows &rows, int32_t width, int32_t height, const uint16_t *source,
                          uint16_t *destination, MP_Params *params)
{
    PatchFamily family = PatchFamily::Luminance;
    if (rows.family == MP_PATCH_CHROMA_FILTER)
        family = PatchFamily::Chroma;
    else if (rows.family == MP_PATCH_SHARPEN_FILTER)
        family = PatchFamily::Sharpen;
    return runPatchFilter({family, rows.grade, rows.curveRow, rows.layerRow, rows.geometryRow}, width, height, source,
                          destination, params);
}

int32_t MP_calcPixelDeNoiseHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    return runPatchFilter(kPatchChromaHD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseUHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    return runPatchFilter(kPatchChromaUHD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseU2HD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchChromaU2HD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchLumHD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseLumUHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchLumUHD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseLumU2HD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchLumU2HD, width, height, source, destination, params);
}

int32_t MP_calcPixelDeNoiseLumIterHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchLumIterHD, width, height, source, destination, params);
}

int32_t MP_calcPixelHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchSharpenHD, width, height, source, destination, params);
}

int32_t MP_calcPixelUHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchSharpenUHD, width, height, source, destination, params);
}

int32_t MP_calcPixelU2HDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runPatchFilter(kPatchSharpenU2HD, width, height, source, destination, params);
}

void MP_FillPatchTables(float h, const float *curveRow, float *similarity, float *curve)
{
    const float inverseSquare = 1.0f / (h * h);
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int j = first; j < end; ++j) {
            const float t = float(j) * MP_INV_65535;
            similarity[j] = std::exp(-t * t * inverseSquare);
        }
        MP_cubicSplineToLUT(first, end, curve, curveRow[0], curveRow[2], curveRow[4], curveRow[6], curveRow[8],
                            curveRow[10], curveRow[1], curveRow[3], curveRow[5], curveRow[7], curveRow[9],
                            curveRow[11]);
    });
}

namespace
{

// The planes of the samples first..end-1; the pointers apart, so that the loops go a
// register of samples wide.
[[gnu::always_inline]] inline void patchPlaneRows(const uint16_t *__restrict source, float *__restrict red,
                                                  float *__restrict green, float *__restrict blue, size_t first,
                                                  size_t end)
{
    for (size_t i = first; i < end; ++i) {
        red[i] = float(source[3 * i]) * MP_INV_65535;
        green[i] = float(source[3 * i + 1]) * MP_INV_65535;
        blue[i] = float(source[3 * i + 2]) * MP_INV_65535;
    }
}

[[gnu::always_inline]] inline void patchLuminanceRows(const float *__restrict red, const float *__restrict green,
                                                      const float *__restrict blue, float *__restrict luminance,
                                                      size_t first, size_t end, float lumr, float lumg, float lumb)
{
    for (size_t i = first; i < end; ++i)
        luminance[i] = lumr * red[i] + lumg * green[i] + lumb * blue[i];
}

} // namespace

void MP_FillPatchPlanes(const uint16_t *source, int width, int height, float *planes, const MP_Params *params)
{
    const size_t pixels = size_t(width) * size_t(height);
    const float lumr = params ? params->lumr : 0.0f, lumg = params ? params->lumg : 0.0f;
    const float lumb = params ? params->lumb : 0.0f;
    MP_RunSinglePass<true>(height, [=](int firstRow, int endRow) {
        float *red = planes, *green = planes + pixels, *blue = planes + 2 * pixels;
        // A row at a time, so that the luminance reads the colours back from the first
        // cache level.
        for (int y = firstRow; y < endRow; ++y) {
            const size_t first = size_t(y) * size_t(width), end = first + size_t(width);
            patchPlaneRows(source, red, green, blue, first, end);
            if (params)
                patchLuminanceRows(red, green, blue, planes + 3 * pixels, first, end, lumr, lumg, lumb);
        }
    });
}

static_assert(MP_PATCH_MEANS_RUN == kPatchChunk);

void MP_PatchChromaMeans(const MP_PatchChromaSource &source, int y, int x0, int count,
                         float (&means)[3][MP_PATCH_MEANS_RUN])
{
    MP_RunSimd(
        [&](int) {
            PatchRun run;
            run.family = PatchFamily::Chroma;
            run.width = source.width;
            run.height = source.height;
            for (int c = 0; c < 3; ++c)
                run.plane[c] = source.plane[c];
            run.similarity = source.similarity;
            run.patch = std::clamp(source.patch, 0, kPatchChromaMaxK);
            run.search = std::clamp(source.search, 0, kPatchChromaMaxL);
            const int width = run.width, k = run.patch, l = run.search;
            float weights[kPatchMaxWeights];
            patchFillWeights(k, weights);
            PatchPoint whole[kPatchMaxPoints];
            const int wholeCount = patchPoints(-k, k, -k, k, k, weights, width, whole);

            const auto mean = [](float sum, float norm, float own) { return norm > 0.0f ? sum / norm : own; };
            alignas(64) float sums[3][kPatchChunk], norms[3][kPatchChunk];
            const bool insideRow = y - l - k >= 0 && y + k + l < run.height;
            const int insideFirst = l + k, insideEnd = width - l - k;
            const int end = x0 + std::min(count, kPatchChunk);
            int x = x0;
            while (x < end) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (insideRow && x >= insideFirst && x < insideEnd) {
                    const int n = std::min(end, insideEnd) - x;
                    patchInteriorSums(run, whole, wholeCount, x, y, n, sums, norms);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < n; ++i)
                            means[c][x - x0 + i] = mean(sums[c][i], norms[c][i], run.plane[c][at + size_t(i)]);
                    x += n;
                    continue;
                }
                const PatchSums border = patchBorderSums(run, weights, x, y);
                for (int c = 0; c < 3; ++c)
                    means[c][x - x0] = mean(border.sums[c], border.norms[c], run.plane[c][at]);
                ++x;
            }
        },
        0);
}
