#include "operators/detail/chroma_sharpen.h"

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
#include "operators/detail/patch_filters.h"
#include "operators/detail/patch_inner.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{

constexpr int kChromaSharpenCurveRow = 2, kChromaSharpenLayerRow = 3, kChromaSharpenGeometryRow = 4;

// One run's job, a local of the entry; its tasks get it through TaskFuncParams::job.
struct ChromaSharpenRun : MP_JobBlock {
    // The picture's planes exist only as each task's strip (see ChromaSharpenStrip): width,
    // similarity table and radii here, planes and height per strip.
    MP_PatchChromaSource reference;
    const uint16_t *source = nullptr;
    // Run in place, the rows a task reads but another writes, copied before any task
    // starts: row y at savedIndex[y]; null when the destination is another picture.
    const uint16_t *saved = nullptr;
    const int *savedIndex = nullptr;
    std::atomic<bool> *failed = nullptr; // a strip could not be had
    const float *curve = nullptr;        // masking curve over the luminance
    float inverseSquare = 0.0f;          // 1 / h^2
    // MP_PatchSimilarity of every distance index 0..65535, for the inner path's look-ups.
    const float *similarityOfIndex = nullptr;
    uint16_t *destination = nullptr;
    int layerMode = 0;
    float opacity = 1.0f;
    bool mixing = false;
};

// The inner pixels (patch and window inside the picture) take the shared tiled path, one
// channel after another.
// A task takes two bands of the slices' split (32 rows and a few, at most threads), and a
// tile holds up to 40 rows, so that a task is one tile: each tile forms the squared
// differences of its 2K + oy rows of margin once per offset, and each task converts the
// K + L rows beyond either end of its rows, so that the fewer the tasks, the less of
// either is paid (and run in place, the fewer the rows copied before the run).
constexpr int kChromaSharpenBandsPerTask = 2;
constexpr int kChromaSharpenTileRows = 40, kChromaSharpenTileColumns = MP_PATCH_TILE_COLUMNS;
constexpr int kChromaSharpenSlotRows = kChromaSharpenTileRows + MP_PATCH_TILE_MAX_L;

#if defined(__x86_64__) && defined(__GNUC__)
// The inner path's similarities by the distance index, eight look-ups at once (cheaper
// than the polynomial where gathers are fast): the entries hold MP_PatchSimilarity of the
// index, so the values are the polynomial's.
[[gnu::target("avx2")]] void chromaSharpenSimilaritiesGather(const float *distances, const float *table, float *out,
                                                             int count)
{
    const __m256 top = _mm256_set1_ps(65535.0f);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i index =
            _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_min_ps(_mm256_loadu_ps(distances + i), top)), zero);
        _mm256_storeu_ps(out + i, _mm256_i32gather_ps(table, index, 4));
    }
    for (; i < count; ++i) {
        const float distance = distances[i];
        out[i] = table[distance < 65535.0f ? std::max(0, int(distance)) : 65535];
    }
}

// The same sixteen at a time where the engine uses AVX-512: the table's first 64 entries
// sit in registers, and where every lane's index falls among them, as it does for nearly
// all patches of a picture's smooth parts, two permutes fetch them; the other runs take
// the polynomial, which outruns the look-ups there.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void
chromaSharpenSimilaritiesWide(const float *distances, const float *table, float inverseSquare, float *out, int count)
{
    const __m512 top = _mm512_set1_ps(65535.0f);
    const __m512 near[4] = {_mm512_loadu_ps(table), _mm512_loadu_ps(table + 16), _mm512_loadu_ps(table + 32),
                            _mm512_loadu_ps(table + 48)};
    const __m512i nearEnd = _mm512_set1_epi32(64), upperHalf = _mm512_set1_epi32(32);
    // The masked forms with every lane set: the plain ones start from a register this
    // compiler takes for unset.
    const __mmask16 all = 0xffff;
    for (int i = 0; i < count; i += 16) {
        // The last lanes of a row past `count` are masked.
        const __mmask16 lanes = count - i >= 16 ? all : __mmask16((1u << (count - i)) - 1u);
        const __m512i index = _mm512_maskz_cvttps_epi32(
            lanes, _mm512_maskz_min_ps(lanes, _mm512_maskz_loadu_ps(lanes, distances + i), top));
        if (_mm512_mask_cmpge_epu32_mask(lanes, index, nearEnd) != 0) {
            MP_PatchSimilaritiesWide(distances + i, inverseSquare, out + i, std::min(16, count - i));
            continue;
        }
        const __m512 low = _mm512_permutex2var_ps(near[0], index, near[1]);
        const __m512 high = _mm512_permutex2var_ps(near[2], index, near[3]);
        _mm512_mask_storeu_ps(out + i, lanes, _mm512_mask_mov_ps(low, _mm512_test_epi32_mask(index, upperHalf), high));
    }
}
#endif

// The similarities of `count` distances of the inner path.
inline void chromaSharpenSimilarities(bool useAvx2, bool wide, const ChromaSharpenRun &run, const float *distances,
                                      float *out, int count)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        chromaSharpenSimilaritiesWide(distances, run.similarityOfIndex, run.inverseSquare, out, count);
        return;
    }
    if (useAvx2) {
        chromaSharpenSimilaritiesGather(distances, run.similarityOfIndex, out, count);
        return;
    }
#endif
    MP_PatchSimilarities(useAvx2, distances, run.inverseSquare, out, count);
}

// Each channel's means of the tile of `rows` x `columns` inner pixels from (x0, y0), into
// means[c][row][column]; offsets taken in groups.
struct ChromaSharpenTile {
    MP_PatchRing ring;
    alignas(64) float similarities[MP_PATCH_GROUP][kChromaSharpenSlotRows * MP_PATCH_SQUARE_STRIDE];
    alignas(64) float sums[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float norms[kChromaSharpenTileRows][kChromaSharpenTileColumns];
    alignas(64) float means[3][kChromaSharpenTileRows][kChromaSharpenTileColumns];
};

// The terms' candidates in `plane` added into the sums of `columns` pixels of one tile row:
// sum += s x value, norm += s.
template <int Lanes>
inline void chromaSharpenAccumulateRow(const float *plane, const MP_PatchTerm *terms, int n, float *sums, float *norms,
                                       int columns)
{
    int i = 0;
    for (; i + Lanes <= columns; i += Lanes) {
        MP_PatchLanes<Lanes> sum, norm;
        MP_PatchLoad<Lanes>(sum, sums + i);
        MP_PatchLoad<Lanes>(norm, norms + i);
        // The terms come in pairs, one pair per offset.
#pragma GCC unroll 2
        for (int t = 0; t < n; ++t) {
            MP_PatchLanes<Lanes> s, value;
            MP_PatchLoad<Lanes>(s, terms[t].similarity + i);
            MP_PatchLoad<Lanes>(value, plane + terms[t].at + i);
            sum += s * value;
            norm += s;
        }
        MP_PatchStore<Lanes>(sums + i, sum);
        MP_PatchStore<Lanes>(norms + i, norm);
    }
    for (; i < columns; ++i) {
        float sum = sums[i], norm = norms[i];
        for (int t = 0; t < n; ++t) {
            const float s = terms[t].similarity[i];
            sum += s * plane[terms[t].at + i];
            norm += s;
        }
        sums[i] = sum;
        norms[i] = norm;
    }
}

// Adds the candidates of the group's `count` offsets into the tile's sums.
void chromaSharpenAccumulateGroup(const float *plane, int width, bool wide, ChromaSharpenTile &tile,
                                  const MP_PatchOffset *group, int count, int x0, int y0, int columns, int rows)
{
    MP_PatchTerm terms[2 * MP_PATCH_GROUP];
    for (int ty = 0; ty < rows; ++ty) {
        const int n = MP_PatchGroupTerms(tile.similarities, group, count, width, x0, y0, ty, terms);
        if (wide)
            chromaSharpenAccumulateRow<16>(plane, terms, n, tile.sums[ty], tile.norms[ty], columns);
        else
            chromaSharpenAccumulateRow<8>(plane, terms, n, tile.sums[ty], tile.norms[ty], columns);
    }
}

// (x0, y0) in the strip `planes`.
void chromaSharpenTileMeans(const ChromaSharpenRun &run, const MP_PatchChromaSource &planes, bool useAvx2, bool wide,
                            int x0, int y0, int columns, int rows, ChromaSharpenTile &tile)
{
    const int width = planes.width, k = planes.patch, l = planes.search;
    for (int c = 0; c < 3; ++c) {
        const float *plane = planes.plane[c];
        // The pixel itself, at distance 0.
        const float self = planes.similarity[0];
        for (int ty = 0; ty < rows; ++ty) {
            const float *own = plane + ptrdiff_t(y0 + ty) * width + x0;
            for (int tx = 0; tx < columns; ++tx) {
                tile.sums[ty][tx] = self * own[tx];
                tile.norms[ty][tx] = self;
            }
        }
        // The pixels z worked for an offset o lie in the tile or in the tile moved by -o:
        // rows y0 - oy .. y0 + rows - 1, columns from x0 - max(ox, 0), columns + |ox| of them.
        MP_PatchOffset group[MP_PATCH_GROUP];
        int grouped = 0;
        MP_PatchForHalfWindow(l, [&](int oy, int ox) {
            const ptrdiff_t shift = ptrdiff_t(oy) * width + ox;
            const int zy0 = y0 - oy, zx0 = x0 - std::max(ox, 0);
            const int zRows = rows + oy, zColumns = columns + std::abs(ox);
            float *slot = tile.similarities[grouped];
            MP_PatchOffsetDistances(plane, width, shift, zx0, zy0, zRows, zColumns, k, tile.ring, wide,
                                    [&](const float *distances, int i) {
                                        chromaSharpenSimilarities(useAvx2, wide, run, distances,
                                                                  slot + i * MP_PATCH_SQUARE_STRIDE, zColumns);
                                    });
            group[grouped++] = {oy, ox};
            if (grouped == MP_PATCH_GROUP) {
                chromaSharpenAccumulateGroup(plane, width, wide, tile, group, grouped, x0, y0, columns, rows);
                grouped = 0;
            }
        });
        if (grouped > 0)
            chromaSharpenAccumulateGroup(plane, width, wide, tile, group, grouped, x0, y0, columns, rows);
        for (int ty = 0; ty < rows; ++ty) {
            const float *own = plane + ptrdiff_t(y0 + ty) * width + x0;
            for (int tx = 0; tx < columns; ++tx) {
                const float norm = tile.norms[ty][tx];
                tile.means[c][ty][tx] = norm > 0.0f ? tile.sums[ty][tx] / norm : own[tx];
            }
        }
    }
}

// The pushed colours of `count` pixels of row y from column x, from their means; the
// colours from the strip `planes`, which starts at row `top`.
inline void chromaSharpenStore(const ChromaSharpenRun &run, const MP_Params *params, const MP_PatchChromaSource &planes,
                               int top, int y, int x, int count, const float *meanR, const float *meanG,
                               const float *meanB, bool geometry, float *opacity)
{
    const size_t at = size_t(y - top) * size_t(run.width) + size_t(x);
    const float *red = planes.plane[0] + at, *green = planes.plane[1] + at, *blue = planes.plane[2] + at;
    uint16_t *out = run.destination + 3 * (size_t(y) * size_t(run.width) + size_t(x));
    if (geometry)
        MP_calcGeometryRowOpacity(y, x, x + count, params, opacity);
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (!run.mixing) {
        // Branch-free along the row and the curve seen as the table it is, so that the
        // loop vectorises.
        const auto &curve = MP_AsTable16(run.curve);
        for (int i = 0; i < count; ++i) {
            const float r = red[i], g = green[i], b = blue[i];
            const float m = curve[MP_ToneIndex(lumr * r + lumg * g + lumb * b)];
            out[3 * i] = MP_StoreUnit(m * (2.0f * r - meanR[i]) + (1.0f - m) * r);
            out[3 * i + 1] = MP_StoreUnit(m * (2.0f * g - meanG[i]) + (1.0f - m) * g);
            out[3 * i + 2] = MP_StoreUnit(m * (2.0f * b - meanB[i]) + (1.0f - m) * b);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const MP_Color c0{red[i], green[i], blue[i]};
        const float m = run.curve[MP_ToneIndex(lumr * c0.r + lumg * c0.g + lumb * c0.b)];
        const MP_Color v{m * (2.0f * c0.r - meanR[i]) + (1.0f - m) * c0.r,
                         m * (2.0f * c0.g - meanG[i]) + (1.0f - m) * c0.g,
                         m * (2.0f * c0.b - meanB[i]) + (1.0f - m) * c0.b};
        MP_StoreRGB16(MP_FinalMixColor(c0, v, geometry ? opacity[i] : 1.0f, run.layerMode, run.opacity), out + 3 * i);
    }
}

// Columns x0..x1-1 of one RGB16 row as fractions; the pointers apart, so that the loop
// goes a register of samples wide.
inline void chromaSharpenConvertRow(const uint16_t *__restrict in, float *__restrict red, float *__restrict green,
                                    float *__restrict blue, int x0, int x1)
{
    for (int i = x0; i < x1; ++i) {
        red[i] = float(in[3 * i]) * MP_INV_65535;
        green[i] = float(in[3 * i + 1]) * MP_INV_65535;
        blue[i] = float(in[3 * i + 2]) * MP_INV_65535;
    }
}

// A copy of the strip's columns left .. left + kColumns - 1 over the rows top .. top +
// kRows - 1 (those that exist), each column a run of rows: values[c][x - left][y - top].
// The pixels of a side's columns go side by side down the rows from it.
struct ChromaSharpenSide {
    static constexpr int kColumns = 2 * (MP_PATCH_TILE_MAX_K + MP_PATCH_TILE_MAX_L);
    static constexpr int kRows = kChromaSharpenTileRows + kColumns;
    alignas(64) float values[3][kColumns][kRows];
    int left = 0, top = 0;
    alignas(64) float means[kColumns / 2][3][kChromaSharpenTileRows]; // per column of a side

    void fill(const MP_PatchChromaSource &planes, int firstColumn, int columns, int firstRow, int rows)
    {
        left = firstColumn;
        top = firstRow;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < rows; ++y) {
                const float *row = planes.plane[c] + ptrdiff_t(top + y) * planes.width + left;
                for (int x = 0; x < columns; ++x)
                    values[c][x][y] = row[x];
            }
    }
};

// The picture as fractions, R, G and B planes of `width` floats a row, for one task's rows
// and the rows its patches and windows reach (the strip's rows): each task converts its
// own, a run of columns at a time just before its tiles read them, so that the planes come
// from the second cache level rather than being written to memory for the whole picture
// and read back. A strip's rows are the picture's rows from `top`, and its height is
// theirs: it holds every row its pixels reach, so the general path clips their windows at
// the strip's top and bottom exactly where it would at the picture's.
struct ChromaSharpenStrip {
    std::vector<float> values;
    std::unique_ptr<ChromaSharpenTile> tile; // the tiles' work, too large for a stack
    std::unique_ptr<ChromaSharpenSide> side;
    std::vector<const uint16_t *> rows; // the RGB16 row each strip row converts
    MP_PatchChromaSource planes;
    size_t planeSize = 0;
    int top = 0;
    int converted = 0; // columns 0..converted-1 are in the planes

    // The strip of the task's rows first..end-1.
    bool hold(const ChromaSharpenRun &run, int first, int end, int reach)
    {
        top = std::max(0, first - reach);
        const int height = std::min(run.height, end + reach) - top;
        planeSize = size_t(height) * size_t(run.width);
        try {
            if (!tile) {
                tile = std::make_unique<ChromaSharpenTile>();
                side = std::make_unique<ChromaSharpenSide>();
            }
            if (values.size() < 3 * planeSize)
                values.resize(3 * planeSize);
            rows.resize(size_t(height));
        } catch (const std::bad_alloc &) {
            return false;
        }
        planes = run.reference;
        planes.height = height;
        for (int c = 0; c < 3; ++c)
            planes.plane[c] = values.data() + size_t(c) * planeSize;
        for (int row = 0; row < height; ++row) {
            const int y = top + row;
            const bool own = y >= first && y < end;
            rows[size_t(row)] = !own && run.saved != nullptr
                                    ? run.saved + 3 * size_t(run.savedIndex[size_t(y)]) * size_t(run.width)
                                    : run.source + 3 * size_t(y) * size_t(run.width);
        }
        converted = 0;
        return true;
    }

    // Converts the columns from `converted` up to `end`, in every row of the strip.
    void convertTo(int end)
    {
        if (end <= converted)
            return;
        for (size_t row = 0; row < rows.size(); ++row) {
            float *red = values.data() + row * size_t(planes.width);
            MP_RunSimd(
                [&](int) {
                    chromaSharpenConvertRow(rows[row], red, red + planeSize, red + 2 * planeSize, converted, end);
                },
                0);
        }
        converted = end;
    }
};

thread_local ChromaSharpenStrip t_chromaSharpenStrip;

// One candidate of the edge runs: adds its similarity-weighted value into `sums` and its
// similarity into `norms` for each of `count` pixels side by side, the candidate of pixel
// i at candidates[i], its patch's points at candidates[i + offset[p]] against the pixel's
// centre[p][i].
template <int N>
inline void addEdgeCandidate(const float *candidates, const ptrdiff_t *offset, const float *weight, int points,
                             const float (*centre)[N], const float *similarity, float *sums, float *norms, int count)
{
    alignas(64) float distance[N];
    for (int i = 0; i < count; ++i)
        distance[i] = 0.0f;
    for (int p = 0; p < points; ++p) {
        const float *point = candidates + offset[p];
        const float w = weight[p];
        for (int i = 0; i < count; ++i) {
            const float d = point[i] - centre[p][i];
            distance[i] += w * (d * d);
        }
    }
    for (int i = 0; i < count; ++i) {
        const float s = similarity[distance[i] < 65535.0f ? int(distance[i]) : 65535];
        sums[i] += s * candidates[i];
        norms[i] += s;
    }
}

// The means of `count` pixels of row y of the strip `planes` from column x0, pixels whose
// windows the top or bottom of the picture clips but neither side (each at least k + l
// columns in): the general path's clipped patch and window, normalised weights and
// candidate order, with the same operations lane by lane and the pixels side by side,
// where the general path works one pixel at a time. Knows the tiled path's radii.
void chromaSharpenEdgeRowMeans(const MP_PatchChromaSource &planes, int y, int x0, int count,
                               float (&means)[3][MP_PATCH_MEANS_RUN])
{
    constexpr int kMaxPoints = 2 * MP_PATCH_TILE_MAX_K * MP_PATCH_TILE_MAX_K + 2 * MP_PATCH_TILE_MAX_K + 1;
    const int width = planes.width, height = planes.height, k = planes.patch, l = planes.search;
    const int ky0 = std::max(0, y - k) - y, ky1 = std::min(height - 1, y + k) - y;
    float weight[kMaxPoints];
    ptrdiff_t offset[kMaxPoints];
    int points = 0;
    float total = 0.0f;
    for (int dy = ky0; dy <= ky1; ++dy) {
        const int reach = k - std::abs(dy);
        for (int dx = -reach; dx <= reach; ++dx) {
            weight[points] = std::exp(-float(dx * dx + dy * dy));
            offset[points++] = ptrdiff_t(dy) * width + dx;
            total += weight[points - 1];
        }
    }
    for (int p = 0; p < points; ++p)
        weight[p] = weight[p] / total * 65535.0f;

    const size_t at = size_t(y) * size_t(width) + size_t(x0);
    alignas(64) float centre[3][kMaxPoints][MP_PATCH_MEANS_RUN];
    alignas(64) float sums[3][MP_PATCH_MEANS_RUN], norms[3][MP_PATCH_MEANS_RUN];
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < points; ++p)
            for (int i = 0; i < count; ++i)
                centre[c][p][i] = planes.plane[c][ptrdiff_t(at) + offset[p] + i];
        for (int i = 0; i < count; ++i)
            sums[c][i] = norms[c][i] = 0.0f;
    }
    const float *similarity = planes.similarity;
    const int rowFirst = y + std::max(0, y + ky0 - l) - (y + ky0);
    const int rowLast = y + std::min(height - 1, y + ky1 + l) - (y + ky1);
    for (int yc = rowFirst; yc <= rowLast; ++yc) {
        const int r = l - std::abs(yc - y);
        for (int ox = -r; ox <= r; ++ox) {
            const ptrdiff_t first = ptrdiff_t(yc) * width + x0 + ox;
            for (int c = 0; c < 3; ++c)
                addEdgeCandidate(planes.plane[c] + first, offset, weight, points, centre[c], similarity, sums[c],
                                 norms[c], count);
        }
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            means[c][i] = norms[c][i] > 0.0f ? sums[c][i] / norms[c][i] : planes.plane[c][at + size_t(i)];
}

// The means of `count` pixels of column x of the strip `planes` from row y0 down, pixels
// whose windows a side of the picture clips but neither the top nor the bottom (each at
// least k + l rows in), from their columns in `side`: the general path's clipped patch and
// window, normalised weights and candidate order, with the same operations lane by lane
// and the pixels side by side. Knows the tiled path's radii.
void chromaSharpenEdgeColumnMeans(const MP_PatchChromaSource &planes, const ChromaSharpenSide &side, int x, int y0,
                                  int count, float (&means)[3][kChromaSharpenTileRows])
{
    constexpr int kMaxPoints = 2 * MP_PATCH_TILE_MAX_K * MP_PATCH_TILE_MAX_K + 2 * MP_PATCH_TILE_MAX_K + 1;
    constexpr int stride = ChromaSharpenSide::kRows;
    const int width = planes.width, k = planes.patch, l = planes.search;
    const int kx0 = std::max(0, x - k) - x, kx1 = std::min(width - 1, x + k) - x;
    float weight[kMaxPoints];
    ptrdiff_t offset[kMaxPoints];
    int points = 0;
    float total = 0.0f;
    for (int dy = -k; dy <= k; ++dy) {
        const int reach = k - std::abs(dy);
        for (int dx = std::max(kx0, -reach); dx <= std::min(kx1, reach); ++dx) {
            weight[points] = std::exp(-float(dx * dx + dy * dy));
            offset[points++] = ptrdiff_t(dx) * stride + dy;
            total += weight[points - 1];
        }
    }
    for (int p = 0; p < points; ++p)
        weight[p] = weight[p] / total * 65535.0f;

    const float *own[3];
    alignas(64) float centre[3][kMaxPoints][kChromaSharpenTileRows];
    alignas(64) float sums[3][kChromaSharpenTileRows], norms[3][kChromaSharpenTileRows];
    for (int c = 0; c < 3; ++c) {
        own[c] = &side.values[c][x - side.left][y0 - side.top];
        for (int p = 0; p < points; ++p)
            for (int i = 0; i < count; ++i)
                centre[c][p][i] = own[c][offset[p] + i];
        for (int i = 0; i < count; ++i)
            sums[c][i] = norms[c][i] = 0.0f;
    }
    const float *similarity = planes.similarity;
    for (int oy = -l; oy <= l; ++oy) {
        const int r = l - std::abs(oy);
        const int xFirst = x - std::min(r, x + kx0), xLast = x + std::min(r, width - 1 - x - kx1);
        for (int xc = xFirst; xc <= xLast; ++xc) {
            const ptrdiff_t shift = ptrdiff_t(xc - x) * stride + oy;
            for (int c = 0; c < 3; ++c)
                addEdgeCandidate(own[c] + shift, offset, weight, points, centre[c], similarity, sums[c], norms[c],
                                 count);
        }
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            means[c][i] = norms[c][i] > 0.0f ? sums[c][i] / norms[c][i] : own[c][i];
}

// A task: rows firstRow..endRow-1, every column. Run in place, it writes its rows only
// once its strip holds every column those rows' neighbours reach, and reads the rows of
// other tasks from the run's copy of them.
void chromaSharpenRows(TaskFuncParams task)
{
    const ChromaSharpenRun &run = *static_cast<const ChromaSharpenRun *>(task.job);
    const MP_Params *params = task.params;
    const int width = run.width, height = run.height;
    const int k = run.reference.patch, l = run.reference.search, reach = k + l;
    const bool geometry = run.mixing && params->geometry_needed != 0;
    const bool useAvx2 = MP_PatchUseAvx2(), wide = useAvx2 && mp_simd::avx512();

    // The inner path knows the diamonds of radius 1 and 2, which are the HD grade's.
    const bool tiled = MP_PatchTilesApply(k, l);

    ChromaSharpenStrip &strip = t_chromaSharpenStrip;
    if (!strip.hold(run, task.firstRow, task.endRow, reach)) {
        run.failed->store(true);
        return;
    }
    ChromaSharpenTile &tile = *strip.tile;
    ChromaSharpenSide &side = *strip.side;
    alignas(64) float means[3][MP_PATCH_MEANS_RUN], opacity[kChromaSharpenTileColumns];
    const int insideFirst = reach, insideEnd = width - reach;
    // The general path for the columns x0..x1-1 of row y; in a row at the top or bottom
    // edge, the columns inside go side by side.
    const auto generalRun = [&](int y, int x0, int x1) {
        const bool edgeRow = tiled && (y < reach || y >= height - reach);
        for (int x = x0, count = 0; x < x1; x += count) {
            count = std::min(MP_PATCH_MEANS_RUN, x1 - x);
            if (edgeRow && x >= insideFirst && x < insideEnd) {
                count = std::min(count, insideEnd - x);
                MP_RunSimdWide([&](int) { chromaSharpenEdgeRowMeans(strip.planes, y - strip.top, x, count, means); },
                               0);
            } else {
                if (edgeRow && x < insideFirst)
                    count = std::min(count, insideFirst - x);
                MP_PatchChromaMeans(strip.planes, y - strip.top, x, count, means);
            }
            MP_RunSimd(
                [&](int) {
                    chromaSharpenStore(run, params, strip.planes, strip.top, y, x, count, means[0], means[1], means[2],
                                       geometry, opacity);
                },
                0);
        }
    };
    // The rows of tile y0's rows whose windows stay inside the picture, [inner0, inner1).
    const auto innerRows = [&](int y0, int &inner0, int &inner1) {
        const int y1 = std::min(task.endRow, y0 + kChromaSharpenTileRows);
        inner0 = std::clamp(reach, y0, y1);
        inner1 = std::clamp(height - reach, inner0, y1);
        return tiled && inner1 > inner0;
    };
    if (insideEnd > insideFirst) {
        for (int x0 = insideFirst; x0 < insideEnd; x0 += kChromaSharpenTileColumns) {
            const int columns = std::min(kChromaSharpenTileColumns, insideEnd - x0);
            strip.convertTo(std::min(width, x0 + columns + reach));
            for (int y0 = task.firstRow; y0 < task.endRow; y0 += kChromaSharpenTileRows) {
                int inner0 = 0, inner1 = 0;
                if (!innerRows(y0, inner0, inner1))
                    continue;
                // Compiled for AVX-512's registers as well, where the processor has them.
                MP_RunSimdWide(
                    [&](int) {
                        chromaSharpenTileMeans(run, strip.planes, useAvx2, wide, x0, inner0 - strip.top, columns,
                                               inner1 - inner0, tile);
                        for (int y = inner0; y < inner1; ++y)
                            chromaSharpenStore(run, params, strip.planes, strip.top, y, x0, columns,
                                               tile.means[0][y - inner0], tile.means[1][y - inner0],
                                               tile.means[2][y - inner0], geometry, opacity);
                    },
                    0);
            }
        }
    }
    strip.convertTo(width);
    for (int y0 = task.firstRow; y0 < task.endRow; y0 += kChromaSharpenTileRows) {
        const int y1 = std::min(task.endRow, y0 + kChromaSharpenTileRows);
        int inner0 = 0, inner1 = 0;
        const bool tiles = innerRows(y0, inner0, inner1) && insideEnd > insideFirst;
        for (int y = y0; y < y1; ++y)
            if (!tiles || y < inner0 || y >= inner1)
                generalRun(y, 0, width);
        if (!tiles)
            continue;
        // The columns at either side, a column at a time down the inner rows.
        const int rows = inner1 - inner0;
        for (const int first : {0, insideEnd}) {
            side.fill(strip.planes, first == 0 ? 0 : width - 2 * reach, 2 * reach, inner0 - reach - strip.top,
                      rows + 2 * reach);
            MP_RunSimdWide(
                [&](int) {
                    for (int x = first; x < first + reach; ++x)
                        chromaSharpenEdgeColumnMeans(strip.planes, side, x, inner0 - strip.top, rows,
                                                     side.means[x - first]);
                },
                0);
            for (int y = inner0; y < inner1; ++y) {
                for (int c = 0; c < 3; ++c)
                    for (int x = 0; x < reach; ++x)
                        means[c][x] = side.means[x][c][y - inner0];
                MP_RunSimd(
                    [&](int) {
                        chromaSharpenStore(run, params, strip.planes, strip.top, y, first, reach, means[0], means[1],
                                           means[2], geometry, opacity);
                    },
                    0);
            }
        }
    }
}

} // namespace

int32_t MP_calcPixelHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    const float strength = MP_Clamp01(params->p[0][0]);
    // The engine keeps the factor in 0..1; held there, so that a larger one cannot take the
    // square root of a negative number below.
    const float scaling = MP_Clamp01(params->previewscalingfactor);
    const MP_PatchRadii radii = MP_PatchFilterRadii(MP_PATCH_HD, params->p[1][0]);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    std::vector<float> tables, indexTable;
    try {
        tables.resize(2 * size_t(MP_TONE_TABLE_SIZE));
        indexTable.resize(65536);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }

    ChromaSharpenRun run;
    run.width = width;
    run.height = height;
    run.destination = destination;
    MP_GetLayerSettings(params, kChromaSharpenLayerRow, &run.layerMode, &run.opacity);
    MP_PrepareGeometrySets(width, height, kChromaSharpenGeometryRow, params);
    run.mixing = MP_FinalMixNeeded(run.layerMode, run.opacity, params);

    const float noise = strength * strength * scaling;
    const float h = 0.27f * noise * (1.0f - std::sqrt(1.0f - scaling)) + 0.000001f;
    float *similarity = tables.data();
    float *curve = similarity + MP_TONE_TABLE_SIZE;
    MP_FillPatchTables(h, params->p[kChromaSharpenCurveRow], similarity, curve);
    run.inverseSquare = 1.0f / (h * h);
    float *byIndex = indexTable.data();
    MP_RunTableSlices(MP_ToneTableSlices(), [byIndex, inverseSquare = run.inverseSquare](int first, int end) {
        for (int j = first; j < end; ++j)
            byIndex[j] = MP_PatchSimilarity(float(j), inverseSquare);
    });
    run.similarityOfIndex = byIndex;
    run.curve = curve;

    run.source = source;
    std::atomic<bool> failed{false};
    run.failed = &failed;
    run.reference.width = width;
    run.reference.height = height;
    run.reference.similarity = similarity;
    run.reference.patch = radii.patch;
    run.reference.search = radii.search;

    // Row bands of every column, in slices four times as fine as the common split; at the
    // lower qualities progress after every fourth slice only. The slices' tasks wait in the
    // queue all at once (MP_PassTasks): a thread that ends one takes the next, of the next
    // slice if need be, and each slice is reported once it and the ones before it have
    // ended. The task of the picture's last rows goes first: its rows at the bottom edge
    // take the general path, which makes it several times the work of another task, and
    // queued last it would keep one thread busy while the others wait.
    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    const int slices = MP_PatchChromaSliceCount(MP_PATCH_HD, height, threads);
    const bool everySlice = radii.search - 1 >= 5;
    TaskFuncParams task{};
    task.params = params;
    task.job = &run;
    task.firstColumn = 0;
    task.endColumn = width;
    MP_PassTasks tasks(slices);
    std::vector<float> fractions(size_t(slices), -1.0f); // per slice; below 0: none
    std::vector<int> boundaries;                         // where a task starts, after the first
    std::vector<std::pair<int, TaskFuncParams>> queue;   // slice and rows of each task
    int start = 0;
    for (int j = 0; j < slices; ++j) {
        for (int band = kChromaSharpenBandsPerTask; band < bands + kChromaSharpenBandsPerTask;
             band += kChromaSharpenBandsPerTask) {
            const int end = MP_MultiPassBandEnd(std::min(band, bands), j, height, bands, slices);
            if (end <= start)
                continue;
            task.firstRow = start;
            task.endRow = end;
            task.sliceIndex = band / kChromaSharpenBandsPerTask - 1;
            queue.emplace_back(j, task);
            if (start > 0)
                boundaries.push_back(start);
            start = end;
        }
        if (everySlice || j % 4 == 0)
            fractions[size_t(j)] = float(start) / float(height);
    }
    if (!queue.empty())
        std::rotate(queue.begin(), queue.end() - 1, queue.end());
    for (const auto &[slice, rows] : queue)
        tasks.add(slice, chromaSharpenRows, rows);
    // Run in place, the rows within reach of a boundary between two tasks, which the task
    // on the other side reads after their own task may have written them.
    std::vector<int> savedIndex, savedRows;
    MP_WorkBuffer saved;
    if (source == destination && !boundaries.empty()) {
        const int reach = radii.patch + radii.search;
        try {
            savedIndex.assign(size_t(height), -1);
            for (const int boundary : boundaries)
                for (int y = std::max(0, boundary - reach); y < std::min(height, boundary + reach); ++y)
                    if (savedIndex[size_t(y)] < 0) {
                        savedIndex[size_t(y)] = int(savedRows.size());
                        savedRows.push_back(y);
                    }
        } catch (const std::bad_alloc &) {
            return MP_OUTOFMEMORY;
        }
        const size_t rowValues = 3 * size_t(width);
        saved = MP_GetWorkBuffer<uint16_t>(savedRows.size() * rowValues);
        if (!saved)
            return MP_OUTOFMEMORY;
        uint16_t *copies = saved.as<uint16_t>();
        MP_RunSinglePass(int(savedRows.size()), [&](int first, int end) {
            for (int i = first; i < end; ++i)
                std::memcpy(copies + size_t(i) * rowValues, source + size_t(savedRows[size_t(i)]) * rowValues,
                            rowValues * sizeof(uint16_t));
        });
        run.saved = copies;
        run.savedIndex = savedIndex.data();
    }
    tasks.run(
        [](int slice, void *context) {
            const float fraction = (*static_cast<const std::vector<float> *>(context))[size_t(slice)];
            if (fraction >= 0.0f)
                MP_ReportOperatorProgress(fraction);
        },
        &fractions);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    return failed.load() ? MP_OUTOFMEMORY : MP_SUCCESS;
}
