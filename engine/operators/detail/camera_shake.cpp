#include "operators/detail/camera_shake.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/unit_roots.h"
#include "core/work_buffers.h"
#include "masks/detail_mask_rows.h"
#include "masks/grey16_masks.h"
#include "operators/detail/camera_shake_constants.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_SHAKE_WIDE_SUMS 1
#endif

namespace
{

constexpr int kShakeRadiusRow = 0, kShakeTypeRow = 1, kShakeStrengthRow = 2, kShakeFinenessRow = 3,
              kShakeQualityRow = 4, kShakeArtefactRow = 5, kShakeNoiseRow = 6, kShakeLayerRow = 7,
              kShakeGeometryRow = 8;
// Pixels the apply pass treats together on the image's inner part.
constexpr int kShakeBlock = 32;
// Rows a column of blocks goes down at a time: the plane rows under the kernel stay in the
// first cache level from one row to the next, while the picture rows the blocks read and
// write are still few enough to be streamed from memory side by side.
constexpr int kShakeColumnRows = 32;

// Every slider is held to 0..1 (NaN to 0) through MP_Clamp01: a damaged preset must not make
// the scale factor reach 1, where the schedule would never end, nor push the tables' indices
// out.

// The largest radius the kernel arrays hold.
int shakeLimit()
{
    return std::clamp(MP_CameraShakeTableSize, 1, 500);
}

// One kept cell of the integer kernel.
struct ShakeCell {
    int dx;
    uint32_t weight; // 1..255
};

// One kernel row with kept cells: cells first .. end - 1 of the cell list.
struct ShakeRow {
    int dy;
    size_t first, end;
};

// The integer kernel of one scale as rows of kept cells.
struct ShakeKernel {
    std::vector<ShakeRow> rows;
    std::vector<ShakeCell> cells;
    uint32_t total = 0;       // sum of all weights
    int minDx = 0, maxDx = 0; // widest extent over the rows
    int kept = 0;             // cells that passed the threshold
};

// Two neighbouring cells dx, dx + 1 of one kernel row for the wide sums: the offset of the
// left one in the plane from the pixel and their weights packed as two 16-bit words (a kept
// cell whose right neighbour is not kept pairs with it at weight 0). Neighbours in a pair
// let the sums take the plane's words as they lie: each 32-bit lane of a load holds the
// pair's two samples for every second pixel.
struct ShakePair {
    std::ptrdiff_t a;
    uint32_t weights;
};

// The kernel's cells in pairs, row after row: pairs rowEnd[i - 1] .. rowEnd[i] - 1 are
// row i's, weighing rowWeight[i] together.
struct ShakePairs {
    std::vector<ShakePair> pairs;
    std::vector<size_t> rowEnd;
    std::vector<uint32_t> rowWeight;
};

ShakePairs shakePairsOf(const ShakeKernel &kernel, std::ptrdiff_t stride)
{
    ShakePairs table;
    for (const ShakeRow &row : kernel.rows) {
        const std::ptrdiff_t line = std::ptrdiff_t(row.dy) * stride;
        uint32_t weight = 0;
        for (size_t i = row.first; i < row.end;) {
            const ShakeCell a = kernel.cells[i++];
            uint32_t right = 0;
            if (i < row.end && kernel.cells[i].dx == a.dx + 1)
                right = kernel.cells[i++].weight;
            table.pairs.push_back({line + a.dx, a.weight | (right << 16)});
            weight += a.weight + right;
        }
        table.rowEnd.push_back(table.pairs.size());
        table.rowWeight.push_back(weight);
    }
    return table;
}

// Offsets of one window row measured together: each lane sums its own offset's
// differences in the order of the plain loop, so the lanes give the plain loop's bits.
constexpr int kShakeOffsetLanes = 8;
// The most groups of them a window row holds.
constexpr int kShakeMaxGroups = (2 * 500 + 1 + kShakeOffsetLanes - 1) / kShakeOffsetLanes;

// The grey plane the similarities read: rows of `stride` from `origin`, each value taken
// ^ `flip` (0x8000 on the signed plane of the wide sums, 0 on the plain one).
struct ShakeGreyView {
    const uint16_t *origin;
    std::ptrdiff_t stride;
    uint16_t flip;

    const uint16_t *row(int y) const { return origin + std::ptrdiff_t(y) * stride; }
};

// The summed squared differences of the kCount neighbouring offsets dx0 .. dx0 + kCount - 1
// of window row dy over the grid, into sums: on the mask as exact integers when `type` is
// 1, else in single precision.
template <int kCount>
void shakeOffsetSums(ShakeGreyView grey, const uint16_t *mask, int width, const std::vector<int> &rows,
                     const std::vector<int> &columns, int dy, int dx0, float type, float *sums)
{
    if (type > 0.999f) {
        // The mask's differences summed exactly; a square fits 32 bits unsigned.
        uint64_t exact[kCount] = {};
        for (const int y : rows) {
            const uint16_t *here = mask + size_t(y) * size_t(width);
            const uint16_t *there = mask + size_t(y + dy) * size_t(width) + dx0;
            for (const int x : columns) {
                const int32_t a = here[x];
                const uint16_t *b = there + x;
                for (int lane = 0; lane < kCount; ++lane) {
                    const uint32_t d = uint32_t(int32_t(b[lane]) - a);
                    exact[lane] += uint64_t(d * d);
                }
            }
        }
        for (int lane = 0; lane < kCount; ++lane)
            sums[lane] = float(int64_t(exact[lane])) * (MP_INV_65535 * MP_INV_65535);
        return;
    }
    float lanes[kCount] = {};
    if (type < 0.001f) {
        for (const int y : rows) {
            const uint16_t *here = grey.row(y);
            const uint16_t *there = grey.row(y + dy) + dx0;
            for (const int x : columns) {
                const float a = float(uint16_t(here[x] ^ grey.flip));
                const uint16_t *b = there + x;
                for (int lane = 0; lane < kCount; ++lane) {
                    const float d = (float(uint16_t(b[lane] ^ grey.flip)) - a) / 65535.0f;
                    lanes[lane] += d * d;
                }
            }
        }
    } else {
        for (const int y : rows) {
            const uint16_t *hereGrey = grey.row(y), *thereGrey = grey.row(y + dy) + dx0;
            const size_t here = size_t(y) * size_t(width);
            const size_t there = size_t(y + dy) * size_t(width) + size_t(dx0);
            for (const int x : columns) {
                const float a = (1.0f - type) * float(uint16_t(hereGrey[x] ^ grey.flip)) +
                                type * float(mask[here + size_t(x)]);
                for (int lane = 0; lane < kCount; ++lane) {
                    const size_t at = there + size_t(x) + size_t(lane);
                    const float b = (1.0f - type) * float(uint16_t(thereGrey[x + lane] ^ grey.flip)) +
                                    type * float(mask[at]);
                    const float d = (b - a) / 65535.0f;
                    lanes[lane] += d * d;
                }
            }
        }
    }
    for (int lane = 0; lane < kCount; ++lane)
        sums[lane] = lanes[lane];
}

// shakeOffsetSums of `count` groups of kShakeOffsetLanes offsets of window row dy, starting
// at dx = starts[i], into sums[8 i ..], in single precision (`type` below 1). Each group's
// lanes sit side by side in one vector whose lanes do the plain loop's operations in its
// order (written out, as the compiler keeps the lanes one by one), so the sums keep their
// bits; the groups go together through each point of the grid, where their samples lie
// side by side in a few cache lines rather than far apart in a pass of their own.
void shakeOffsetGroupSums(ShakeGreyView grey, const uint16_t *mask, int width, const std::vector<int> &rows,
                          const std::vector<int> &columns, int dy, const int *starts, int count, float type,
                          float *sums)
{
    typedef float Lanes __attribute__((vector_size(kShakeOffsetLanes * sizeof(float))));
    typedef uint16_t Words __attribute__((vector_size(kShakeOffsetLanes * sizeof(uint16_t))));
    // (Into a variable rather than returned: a vector return's convention differs between
    // the instruction sets the function is compiled for.)
    const auto load = [](const uint16_t *from, uint16_t flip, Lanes &values) {
        Words words;
        std::memcpy(&words, from, sizeof words);
        values = __builtin_convertvector(words ^ flip, Lanes);
    };
    Lanes lanes[kShakeMaxGroups] = {};
    if (type < 0.001f) {
        for (const int y : rows) {
            const uint16_t *here = grey.row(y);
            const uint16_t *there = grey.row(y + dy);
            for (const int x : columns) {
                const float a = float(uint16_t(here[x] ^ grey.flip));
                for (int i = 0; i < count; ++i) {
                    Lanes b;
                    load(there + x + starts[i], grey.flip, b);
                    const Lanes d = (b - a) / 65535.0f;
                    lanes[i] += d * d;
                }
            }
        }
    } else {
        const float own = 1.0f - type;
        for (const int y : rows) {
            const size_t here = size_t(y) * size_t(width);
            const uint16_t *hereGrey = grey.row(y), *thereGrey = grey.row(y + dy);
            const uint16_t *thereMask = mask + size_t(y + dy) * size_t(width);
            for (const int x : columns) {
                const float a = own * float(uint16_t(hereGrey[x] ^ grey.flip)) + type * float(mask[here + size_t(x)]);
                for (int i = 0; i < count; ++i) {
                    Lanes g, m;
                    load(thereGrey + x + starts[i], grey.flip, g);
                    load(thereMask + x + starts[i], 0, m);
                    const Lanes d = (own * g + type * m - a) / 65535.0f;
                    lanes[i] += d * d;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i)
        for (int lane = 0; lane < kShakeOffsetLanes; ++lane)
            sums[kShakeOffsetLanes * i + lane] = lanes[i][lane];
}

// The similarity of the picture to itself shifted by every offset of the window -w..w,
// measured on a grid of step g over the image without a border of w + 1: 1 minus the
// root mean square of the differences (grey plane, detail mask, or a mix by `type`).
void shakeSimilarities(ShakeGreyView grey, const uint16_t *mask, int width, int height, int w, int g, float type,
                       float *similarity, int side)
{
    const int cx = width / 2, cy = height / 2;
    const int l = cx - w - 1, m = cy - w - 1;
    std::vector<int> columns, rows;
    for (int i = -l; i <= l; i += g)
        columns.push_back(cx + i);
    for (int j = -m; j <= m; j += g)
        rows.push_back(cy + j);
    const float n = std::max(0.001f, float(columns.size()) * float(rows.size()));
    const int centre = side / 2;
    // A window row's groups of offsets split into a few bands (its offsets one by one where
    // the row is narrower than a group), so that the queue evens out the threads even for
    // the small windows, whose few rows would leave most threads idle. Each offset's sums
    // are its own, in whichever band they are taken.
    const int span = 2 * w + 1;
    const bool singles = span < kShakeOffsetLanes;
    const int groups = singles ? span : (span + kShakeOffsetLanes - 1) / kShakeOffsetLanes;
    const int wantedBands = 4 * MP_UI_GetThreadCount();
    const int bandsPerRow = singles ? span : std::clamp((wantedBands + span - 1) / span, 1, groups);
    const int groupsPerBand = (groups + bandsPerRow - 1) / bandsPerRow;
    MP_RunBandPass(span * bandsPerRow, span * bandsPerRow, [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            const int dy = band / bandsPerRow - w, part = band % bandsPerRow;
            float *out = similarity + size_t(dy + centre) * size_t(side) + size_t(centre);
            const auto store = [&](int dx0, int firstLane, int count, const float *sums) {
                for (int lane = firstLane; lane < count; ++lane)
                    out[dx0 + lane] = 1.0f - std::sqrt(sums[lane] / n);
            };
            if (singles) {
                float sum;
                const int dx = part - w;
                shakeOffsetSums<1>(grey, mask, width, rows, columns, dy, dx, type, &sum);
                store(dx, 0, 1, &sum);
                continue;
            }
            // The last group ends at w, overlapping the one before where the row is not a
            // whole number of groups; its lanes there repeat the same sums, which that
            // group's band writes.
            const int firstGroup = part * groupsPerBand, endGroup = std::min(groups, firstGroup + groupsPerBand);
            if (firstGroup >= endGroup)
                continue;
            int starts[kShakeMaxGroups];
            for (int group = firstGroup; group < endGroup; ++group)
                starts[group - firstGroup] = std::min(group * kShakeOffsetLanes - w, w + 1 - kShakeOffsetLanes);
            const int count = endGroup - firstGroup;
            float sums[kShakeMaxGroups * kShakeOffsetLanes];
            MP_RunSimdWide(
                [&](int) {
                    if (type > 0.999f)
                        for (int i = 0; i < count; ++i)
                            shakeOffsetSums<kShakeOffsetLanes>(grey, mask, width, rows, columns, dy, starts[i], type,
                                                               sums + kShakeOffsetLanes * i);
                    else
                        shakeOffsetGroupSums(grey, mask, width, rows, columns, dy, starts, count, type, sums);
                },
                0);
            for (int group = firstGroup; group < endGroup; ++group) {
                const int dx0 = group * kShakeOffsetLanes - w, first = starts[group - firstGroup];
                store(first, dx0 - first, kShakeOffsetLanes, sums + kShakeOffsetLanes * (group - firstGroup));
            }
        }
    });
}

// Shapes the similarities of the window -w..w into the scale's integer kernel: stretched
// from the smallest positive to the largest value, raised to gamma, tapered towards the
// window's corners, and thresholded so that about the share `kept` of the cells stays.
ShakeKernel shapeShakeKernel(float *similarity, int side, int w, float gamma, float kept)
{
    const int centre = side / 2;
    const auto cell = [&](int dx, int dy) -> float & {
        return similarity[size_t(dy + centre) * size_t(side) + size_t(dx + centre)];
    };
    float lowest = 1.0f, highest = 0.0f;
    for (int dy = -w; dy <= w; ++dy)
        for (int dx = -w; dx <= w; ++dx) {
            const float s = cell(dx, dy);
            if (s > 0.0f && s < lowest)
                lowest = s;
            if (s > highest)
                highest = s;
        }
    float range = highest - lowest;
    if (!(range > 0.0f))
        range = 1.0f;
    const float corner = 2.0f * float(w) * float(w);
    for (int dy = -w; dy <= w; ++dy)
        for (int dx = -w; dx <= w; ++dx) {
            float &s = cell(dx, dy);
            const float base = (s - lowest) / range;
            // A similarity below the smallest positive one (exactly 0) has no real power.
            const float shaped = base > 0.0f ? std::pow(base, gamma) : 0.0f;
            const float q = float(dx * dx + dy * dy) / corner;
            s = shaped * (1.0f - q * q);
        }

    const float cells = float(2 * w + 1) * float(2 * w + 1);
    float threshold = 1.0f;
    int count = 0;
    for (int round = 0; round < 200; ++round) {
        threshold *= 0.95f;
        count = 0;
        for (int dy = -w; dy <= w; ++dy)
            for (int dx = -w; dx <= w; ++dx)
                count += cell(dx, dy) >= threshold;
        if (float(count) / cells >= kept)
            break;
    }

    ShakeKernel kernel;
    kernel.kept = count;
    bool any = false;
    for (int dy = -w; dy <= w; ++dy) {
        const size_t first = kernel.cells.size();
        for (int dx = -w; dx <= w; ++dx) {
            const float s = cell(dx, dy);
            const int weight = s >= threshold ? int(s * 255.0f) : 0;
            if (weight <= 0)
                continue;
            kernel.cells.push_back({dx, uint32_t(weight)});
            kernel.total += uint32_t(weight);
            kernel.minDx = any ? std::min(kernel.minDx, dx) : dx;
            kernel.maxDx = any ? std::max(kernel.maxDx, dx) : dx;
            any = true;
        }
        if (kernel.cells.size() > first)
            kernel.rows.push_back({dy, first, kernel.cells.size()});
    }
    return kernel;
}

#ifdef QM_SHAKE_WIDE_SUMS
// Writes the sums of the weighted grey values of the pairs' cells for the kShakeBlock
// pixels from `at` into `sums`. Two cells go at once through the 16-bit multiply-add: the plane holds the
// grey values moved into the signed range by -32768 (that of shakeFlipRow), and the
// pairs' weight sum `weightTotal` times 32768 is added back. The sums are taken modulo
// 2^32, where they are exact: no true sum reaches 2^32.
[[gnu::target("avx2")]] void shakeSumsWide(const uint16_t *at, const ShakePair *pairs, size_t count,
                                           uint32_t weightTotal, uint32_t *sums)
{
    static_assert(kShakeBlock == 32);
    // Lane j of a load from the pair's offset holds its two samples for pixel 2j of the
    // sixteen, of a load one word further for pixel 2j + 1: even and odd pixels in four
    // named accumulators, so that they stay in registers through the pairs.
    __m256i even0 = _mm256_setzero_si256(), odd0 = _mm256_setzero_si256(), even1 = _mm256_setzero_si256(),
            odd1 = _mm256_setzero_si256();
    for (size_t i = 0; i < count; ++i) {
        const ShakePair pair = pairs[i];
        const __m256i weights = _mm256_set1_epi32(int(pair.weights));
        const uint16_t *cell = at + pair.a;
        even0 = _mm256_add_epi32(
            even0, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell)), weights));
        odd0 = _mm256_add_epi32(
            odd0, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell + 1)), weights));
        even1 = _mm256_add_epi32(
            even1, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell + 16)), weights));
        odd1 = _mm256_add_epi32(
            odd1, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell + 17)), weights));
    }
    const __m256i bias = _mm256_set1_epi32(int(32768u * weightTotal));
    alignas(32) uint32_t lanes[4][8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[0]), _mm256_add_epi32(even0, bias));
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[1]), _mm256_add_epi32(odd0, bias));
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[2]), _mm256_add_epi32(even1, bias));
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[3]), _mm256_add_epi32(odd1, bias));
    for (int half = 0; half < 2; ++half)
        for (int j = 0; j < 8; ++j) {
            sums[16 * half + 2 * j] = lanes[2 * half][j];
            sums[16 * half + 2 * j + 1] = lanes[2 * half + 1][j];
        }
}

// shakeSumsWide with AVX-512's 16-bit dot product, which adds the pair's products to the
// sum in one step: the same integers modulo 2^32, 32 pixels to two registers. Successive
// pairs go to alternate sums, so that one pair's addition does not wait for the one before.
[[gnu::target("avx2,avx512f,avx512bw,avx512vnni")]] void shakeSumsDot(const uint16_t *at, const ShakePair *pairs,
                                                                     size_t count, uint32_t weightTotal,
                                                                     uint32_t *sums)
{
    static_assert(kShakeBlock == 32);
    __m512i even0 = _mm512_setzero_si512(), odd0 = _mm512_setzero_si512(), even1 = _mm512_setzero_si512(),
            odd1 = _mm512_setzero_si512();
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        const __m512i w0 = _mm512_set1_epi32(int(pairs[i].weights)), w1 = _mm512_set1_epi32(int(pairs[i + 1].weights));
        const uint16_t *c0 = at + pairs[i].a, *c1 = at + pairs[i + 1].a;
        even0 = _mm512_dpwssd_epi32(even0, _mm512_loadu_si512(c0), w0);
        odd0 = _mm512_dpwssd_epi32(odd0, _mm512_loadu_si512(c0 + 1), w0);
        even1 = _mm512_dpwssd_epi32(even1, _mm512_loadu_si512(c1), w1);
        odd1 = _mm512_dpwssd_epi32(odd1, _mm512_loadu_si512(c1 + 1), w1);
    }
    if (i < count) {
        const __m512i w0 = _mm512_set1_epi32(int(pairs[i].weights));
        const uint16_t *c0 = at + pairs[i].a;
        even0 = _mm512_dpwssd_epi32(even0, _mm512_loadu_si512(c0), w0);
        odd0 = _mm512_dpwssd_epi32(odd0, _mm512_loadu_si512(c0 + 1), w0);
    }
    const __m512i bias = _mm512_set1_epi32(int(32768u * weightTotal));
    const __m512i even = _mm512_add_epi32(_mm512_add_epi32(even0, even1), bias);
    const __m512i odd = _mm512_add_epi32(_mm512_add_epi32(odd0, odd1), bias);
    // Pixels 0..15 and 16..31 with the even and odd ones interleaved again.
    const __m512i first = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i second = _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    _mm512_storeu_si512(sums, _mm512_permutex2var_epi32(even, first, odd));
    _mm512_storeu_si512(sums + 16, _mm512_permutex2var_epi32(even, second, odd));
}
#endif

#ifdef QM_SHAKE_WIDE_SUMS
QM_AVX512_INTRINSICS_BEGIN
// The guesses of a tile's mask values that lie too close to a whole number to decide
// (see mp_detail_mask::DetailCurveSteps::wholeOf), set aside for the step table: the
// pixel's place in the tile, its guess and its curve value. Read row by row, every row of
// sixteen with one of them had cost a gather and often a mispredicted branch; after the
// tile's rows they are a few table reads.
struct ShakeDoubts {
    static constexpr int kCapacity = kShakeColumnRows * kShakeBlock + 16;
    alignas(64) int32_t at[kCapacity];
    alignas(64) float guess[kCapacity];
    alignas(64) float a[kCapacity];
    int count = 0;
};

// The mask values of kShakeBlock pixels from their curve values a (see mp_detail_mask::
// DetailCurveSteps::value, lane by lane) into `values`, the pixels of the tile from `at`
// on: the guess's whole part, and the doubtful ones' places in `doubts` instead, whose
// values shakeResolveDoubts writes. The guess's tables sit in registers and are read by
// permutes.
[[gnu::target("avx2,avx512f,avx512bw")]] void shakeMaskGuessesDot(const float *a,
                                                                  const mp_detail_mask::DetailCurveSteps &steps,
                                                                  int32_t *values, int at, ShakeDoubts &doubts)
{
    static_assert(kShakeBlock == 32);
    static_assert(mp_detail_mask::DetailCurveSteps::kPieces == 16 && mp_detail_mask::DetailCurveSteps::kBinaries == 32);
    const __m512 centres = _mm512_loadu_ps(steps.centres()), cubic0 = _mm512_loadu_ps(steps.cubic(0)),
                 cubic1 = _mm512_loadu_ps(steps.cubic(1)), cubic2 = _mm512_loadu_ps(steps.cubic(2)),
                 cubic3 = _mm512_loadu_ps(steps.cubic(3));
    const __m512 powersLow = _mm512_loadu_ps(steps.scaledPowers()),
                 powersHigh = _mm512_loadu_ps(steps.scaledPowers() + 16);
    for (int half = 0; half < 2; ++half) {
        const __m512 curve = _mm512_loadu_ps(a + 16 * half);
        const __m512i bits = _mm512_castps_si512(curve);
        // (The permutes read the low four or five bits of the indices. The masked forms
        // throughout: the plain ones start from an undefined register, which the
        // compiler's checks report.)
        const __m512i piece = _mm512_maskz_srli_epi32(0xffff, bits, 19);
        const __m512 m = _mm512_castsi512_ps(
            _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x7fffff)), _mm512_set1_epi32(0x3f800000)));
        const __m512 y = _mm512_sub_ps(m, _mm512_maskz_permutexvar_ps(0xffff, piece, centres));
        __m512 p = _mm512_add_ps(_mm512_mul_ps(_mm512_maskz_permutexvar_ps(0xffff, piece, cubic3), y),
                                 _mm512_maskz_permutexvar_ps(0xffff, piece, cubic2));
        p = _mm512_add_ps(_mm512_mul_ps(p, y), _mm512_maskz_permutexvar_ps(0xffff, piece, cubic1));
        p = _mm512_add_ps(_mm512_mul_ps(p, y), _mm512_maskz_permutexvar_ps(0xffff, piece, cubic0));
        const __m512i binary = _mm512_maskz_min_epi32(
            0xffff, _mm512_sub_epi32(_mm512_set1_epi32(127), _mm512_maskz_srli_epi32(0xffff, bits, 23)),
            _mm512_set1_epi32(31));
        const __m512 guess = _mm512_mul_ps(p, _mm512_permutex2var_ps(powersLow, binary, powersHigh));
        const __m512i whole = _mm512_maskz_max_epi32(
            0xffff, _mm512_maskz_min_epi32(0xffff, _mm512_maskz_cvttps_epi32(0xffff, guess), _mm512_set1_epi32(65535)),
            _mm512_setzero_si512());
        const __m512 fraction = _mm512_sub_ps(guess, _mm512_maskz_cvtepi32_ps(0xffff, whole));
        const __m512 margin = _mm512_mul_ps(guess, _mm512_set1_ps(mp_detail_mask::DetailCurveSteps::kGuessMargin));
        const __mmask16 doubtful =
            _mm512_cmp_ps_mask(fraction, margin, _CMP_NGE_UQ) |
            _mm512_cmp_ps_mask(fraction, _mm512_sub_ps(_mm512_set1_ps(1.0f), margin), _CMP_NLE_UQ);
        _mm512_storeu_si512(values + 16 * half, whole);
        // The doubtful lanes packed to the front of the registers and stored whole, without
        // a branch (the compressing store to memory is slow on some processors); the lanes
        // past them are overwritten by the next ones or never read.
        const __m512i places = _mm512_add_epi32(
            _mm512_set1_epi32(at + 16 * half), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        const size_t first = size_t(doubts.count);
        _mm512_storeu_si512(doubts.at + first, _mm512_maskz_compress_epi32(doubtful, places));
        _mm512_storeu_ps(doubts.guess + first, _mm512_maskz_compress_ps(doubtful, guess));
        _mm512_storeu_ps(doubts.a + first, _mm512_maskz_compress_ps(doubtful, curve));
        doubts.count += __builtin_popcount(unsigned(doubtful));
    }
}

// The doubtful guesses' values by the step table, into the tile's `values`.
void shakeResolveDoubts(const ShakeDoubts &doubts, const mp_detail_mask::DetailCurveSteps &steps, int32_t *values)
{
    for (int i = 0; i < doubts.count; ++i)
        values[doubts.at[i]] = steps.stepValue(doubts.a[i], doubts.guess[i]);
}

// The noise weights of kShakeBlock pixels (MP_FillShakeNoiseWeights of `noiseShare`) from
// their mask values, each worked out as the table was filled (the root of the same
// quotient, of the same bits), which costs less than reading it lane by lane.
[[gnu::target("avx2,avx512f,avx512bw")]] void shakeNoiseWeightsDot(const int32_t *values, float noiseShare,
                                                                   float *noise)
{
    for (int half = 0; half < 2; ++half) {
        const __m512 root = mp_unit_roots::unitRoots(_mm512_loadu_si512(values + 16 * half));
        _mm512_storeu_ps(noise + 16 * half, _mm512_add_ps(_mm512_set1_ps(1.0f - noiseShare),
                                                          _mm512_mul_ps(_mm512_set1_ps(noiseShare), root)));
    }
}
QM_AVX512_INTRINSICS_END

// Entry `index` (its low four bits) of a table of sixteen floats, by permutes of its halves.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 shakeTable16(const float *table, __m256i index)
{
    const __m256 low = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table), index);
    const __m256 high = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 8), index);
    // Bit 3 of the index picks the half, moved to the sign bit that the blend reads.
    return _mm256_blendv_ps(low, high, _mm256_castsi256_ps(_mm256_slli_epi32(index, 28)));
}

// The mask values of kShakeBlock pixels from their curve values a (see mp_detail_mask::
// DetailCurveSteps::value, lane by lane) with AVX2's eight lanes, the guess's tables read
// by permutes.
[[gnu::target("avx2")]] void shakeMaskStepsWide(const float *a, const mp_detail_mask::DetailCurveSteps &steps,
                                                uint16_t *out)
{
    static_assert(kShakeBlock == 32);
    alignas(32) int32_t values[kShakeBlock];
    const float *thresholds = steps.thresholds();
    for (int part = 0; part < 4; ++part) {
        const __m256 curve = _mm256_loadu_ps(a + 8 * part);
        const __m256i bits = _mm256_castps_si256(curve);
        const __m256i piece = _mm256_srli_epi32(bits, 19);
        const __m256 m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x7fffff)),
                                                             _mm256_set1_epi32(0x3f800000)));
        const __m256 y = _mm256_sub_ps(m, shakeTable16(steps.centres(), piece));
        __m256 p = _mm256_add_ps(_mm256_mul_ps(shakeTable16(steps.cubic(3), piece), y),
                                 shakeTable16(steps.cubic(2), piece));
        p = _mm256_add_ps(_mm256_mul_ps(p, y), shakeTable16(steps.cubic(1), piece));
        p = _mm256_add_ps(_mm256_mul_ps(p, y), shakeTable16(steps.cubic(0), piece));
        const __m256i binary = _mm256_min_epi32(_mm256_sub_epi32(_mm256_set1_epi32(127), _mm256_srli_epi32(bits, 23)),
                                                _mm256_set1_epi32(31));
        // Bit 4 of the binary exponent's index picks the half of the table of 32.
        const __m256 power = _mm256_blendv_ps(shakeTable16(steps.scaledPowers(), binary),
                                              shakeTable16(steps.scaledPowers() + 16, binary),
                                              _mm256_castsi256_ps(_mm256_slli_epi32(binary, 27)));
#define QM_SHAKE_CLAMPED(v) _mm256_max_epi32(_mm256_min_epi32(v, _mm256_set1_epi32(65535)), _mm256_setzero_si256())
        const __m256 guess = _mm256_mul_ps(p, power);
        __m256i value = QM_SHAKE_CLAMPED(_mm256_cvttps_epi32(guess));
        const __m256 fraction = _mm256_sub_ps(guess, _mm256_cvtepi32_ps(value));
        const __m256 margin = _mm256_mul_ps(guess, _mm256_set1_ps(mp_detail_mask::DetailCurveSteps::kGuessMargin));
        const __m256 doubtful =
            _mm256_or_ps(_mm256_cmp_ps(fraction, margin, _CMP_NGE_UQ),
                         _mm256_cmp_ps(fraction, _mm256_sub_ps(_mm256_set1_ps(1.0f), margin), _CMP_NLE_UQ));
        // Most rows of eight have no guess near a whole number, and skip the table.
        if (_mm256_movemask_ps(doubtful) != 0) {
            const __m256i step = QM_SHAKE_CLAMPED(_mm256_cvttps_epi32(_mm256_add_ps(guess, _mm256_set1_ps(0.5f))));
            const __m256 threshold = _mm256_i32gather_ps(thresholds, step, 4);
            // The comparison's lanes are -1 where it holds.
            const __m256i less = _mm256_castps_si256(_mm256_cmp_ps(curve, threshold, _CMP_LT_OQ));
            value = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(value),
                                                         _mm256_castsi256_ps(_mm256_add_epi32(step, less)), doubtful));
        }
#undef QM_SHAKE_CLAMPED
        _mm256_store_si256(reinterpret_cast<__m256i *>(values + 8 * part), value);
    }
    for (int k = 0; k < kShakeBlock; ++k)
        out[k] = uint16_t(values[k]);
}
#endif

// The block's factors once for each of a pixel's three samples. A shuffle across the two
// halves of the factors per sixteen samples: copied one by one, the factors cost about as
// much as the scaling they feed.
inline void shakeSampleFactors(const float *factors, float *sampleFactors)
{
    static_assert(kShakeBlock == 32);
#if defined(__clang__)
    // Clang (the fuzz build's compiler) has no shuffle of two vectors by an index vector:
    // the same copy, one by one.
    for (int i = 0; i < 3 * kShakeBlock; ++i)
        sampleFactors[i] = factors[i / 3];
#else
    typedef float Lanes __attribute__((vector_size(64)));
    typedef int32_t Picks __attribute__((vector_size(64)));
    Lanes low, high;
    std::memcpy(&low, factors, sizeof low);
    std::memcpy(&high, factors + 16, sizeof high);
    static constexpr auto kPixelOf = [] {
        std::array<int32_t, 3 * kShakeBlock> table{};
        for (int i = 0; i < 3 * kShakeBlock; ++i)
            table[size_t(i)] = i / 3;
        return table;
    }();
#pragma GCC unroll 6
    for (int part = 0; part < 6; ++part) {
        Picks pick;
        std::memcpy(&pick, kPixelOf.data() + 16 * part, sizeof pick);
        const Lanes out = __builtin_shuffle(low, high, pick);
        std::memcpy(sampleFactors + 16 * part, &out, sizeof out);
    }
#endif
}

// A block column's grey values and noise weights over kShakeColumnRows rows (ShakeApply::
// fillTile): each row's grey values from a column left of the block on, with the rows
// above and below the first and last; its noise weights from the block's first pixel on.
struct ShakeTile {
    alignas(64) uint16_t grey[kShakeColumnRows + 2][kShakeBlock + 2];
    // The same values as floats for the mask, which reads each nine times.
    alignas(64) float greyValues[kShakeColumnRows + 2][kShakeBlock + 2];
    // The pixels' noise weights (those of their mask values).
    alignas(64) float noise[kShakeColumnRows][kShakeBlock];
#ifdef QM_SHAKE_WIDE_SUMS
    // At the AVX-512 level, the mask values row after row before their weights, and those
    // still to decide.
    alignas(64) int32_t maskValues[kShakeColumnRows * kShakeBlock];
    ShakeDoubts doubts;
#endif
};

// What the apply pass needs of one scale.
struct ShakeApply {
    uint16_t *image; // RGB16, treated in place
    const uint16_t *grey;
    // grey ^ 0x8000 for the wide sums, in rows of `stride` with `pad` columns on each side
    // holding 0x8000 (a grey value of 0), so that blocks at the left and right reach past
    // the picture without a cell of their own.
    const uint16_t *signedGrey;
    std::ptrdiff_t stride;
    int pad;
    const uint16_t *mask;
    const float *noiseWeight; // 65536 entries over the mask value
    int width, height;
    float strength, artefacts;
    const ShakeKernel *kernel;
    const ShakePairs *pairs; // the kernel's cells in pairs, for the wide sums
    const MP_Params *params;
    int channel; // -1: all three channels by the grey plane's gain; else that channel by its own
    bool wide;   // the kernel sums through shakeSumsWide
    bool dot;    // ... or through shakeSumsDot
    // One channel worked on its plane alone (wide sums, blocks on every row): the new values
    // go to the plane (`grey`, each pixel read only by itself) instead of the picture, and
    // flipped into `nextSigned`, the next scale's signed plane of the same layout.
    uint16_t *plane = nullptr;
    uint16_t *nextSigned = nullptr;
    // The detail mask made tile by tile from the signed plane as the blocks need it (see
    // ShakeTile), and the grey values read from there too: `grey` and `mask` are not read,
    // and in a channel's plane only the signed plane is written (`plane` is left as it was).
    bool tiled = false;
    bool noiseMask = false; // the mask's noise weights, else every pixel weighs noiseWeight[0]
    const mp_detail_mask::DetailCurveSteps *steps = nullptr; // the mask's curve
    bool wrapColumns = false; // the mask's edge columns wrap round (a panorama)
    float noiseShare = 0.0f;  // the noise slider noiseWeight was filled for

    // The factor of a pixel of grey value v and noise weight nw from its kernel sum and
    // weight sum (not 0).
    static float factorOf(float convolved, float weightSum, int v, float nw, float strength, float artefacts)
    {
        const float ratio = convolved / (weightSum * float(v + 1));
        const float gain = 1.0f - nw * strength * (ratio - 1.0f);
        const float u = std::fabs(float(v) / 65535.0f * (gain - 1.0f));
        const float b = 1.0f - u;
        const float b2 = b * b, b4 = b2 * b2, b8 = b4 * b4;
        // Capped, so that a far-off gain leaves a number rather than infinity minus infinity.
        const float damping = std::min(b8 * b8, 1.0e30f);
        const float keep = (1.0f - artefacts) + artefacts * damping;
        const float damped = gain * keep + (1.0f - keep);
        return damped > 0.0f ? damped : 0.0f;
    }

    static uint16_t scaled(uint16_t value, float factor)
    {
        return uint16_t(int(std::min(float(value) * factor, 65535.0f)));
    }

    // The pixel's new colour from its kernel sum and weight sum.
    void treat(int x, int y, float convolved, uint32_t weightSum) const
    {
        // No weight inside the image: the gain has no value, the pixel stays.
        if (weightSum == 0)
            return;
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const float factor =
            factorOf(convolved, float(weightSum), grey[at], noiseWeight[mask[at]], strength, artefacts);
        uint16_t *px = image + 3 * at;
        if (channel >= 0) {
            px[channel] = scaled(px[channel], factor);
            return;
        }
        for (int c = 0; c < 3; ++c)
            px[c] = scaled(px[c], factor);
    }

    // Pixel (x, y) with the kernel cut at the image's borders.
    template <bool kFloatRows> void borderPixel(int x, int y) const
    {
        uint32_t wholeSum = 0, weightSum = 0;
        float floatSum = 0.0f;
        for (const ShakeRow &row : kernel->rows) {
            const int yy = y + row.dy;
            if (yy < 0 || yy >= height)
                continue;
            const uint16_t *line = grey + size_t(yy) * size_t(width);
            uint32_t rowSum = 0;
            for (size_t i = row.first; i < row.end; ++i) {
                const ShakeCell &c = kernel->cells[i];
                const int xx = x + c.dx;
                if (xx < 0 || xx >= width)
                    continue;
                rowSum += c.weight * line[xx];
                weightSum += c.weight;
            }
            if constexpr (kFloatRows)
                floatSum += float(rowSum);
            else
                wholeSum += rowSum;
        }
        treat(x, y, kFloatRows ? floatSum : float(wholeSum), weightSum);
    }

    // Adds the kernel row's weighted grey values of the kShakeBlock pixels from `line` on
    // to `sums`.
    void addRowSums(const uint16_t *line, const ShakeRow &row, uint32_t *sums) const
    {
        for (size_t i = row.first; i < row.end; ++i) {
            const ShakeCell c = kernel->cells[i];
            const uint16_t *at = line + c.dx;
#pragma GCC unroll 32
            for (int k = 0; k < kShakeBlock; ++k)
                sums[k] += c.weight * at[k];
        }
    }

    // Pixels x0 + skip .. x0 + kShakeBlock - 1 of row y with the kernel rows firstRow ..
    // endRow - 1 (those inside the image), of weight sum `rowsWeight` (not 0); every cell
    // of those rows lies in the image for every pixel of the block.
    template <bool kFloatRows>
    void innerBlock(int x0, int y, int skip, size_t firstRow, size_t endRow, uint32_t rowsWeight,
                    const uint32_t *weightSums = nullptr, const uint16_t *tileGreys = nullptr,
                    const float *tileNoise = nullptr) const
    {
        // Whole sums in 32 bits need no row sums of their own: integers add up the same in
        // any grouping, so the wide sums run through the whole kernel at once. The loops
        // over the block are unrolled, so that the sums stay in registers through a row.
        // The sums are written before they are read, without clearing them first: a
        // cleared block costs as much as a small kernel's sums.
        uint32_t wholeSums[kShakeBlock];
        float floatSums[kShakeBlock];
#ifdef QM_SHAKE_WIDE_SUMS
        if (wide) {
            const uint16_t *centre = signedGrey + std::ptrdiff_t(y) * stride + pad + x0;
            const auto pairsBefore = [&](size_t row) { return row == 0 ? size_t(0) : pairs->rowEnd[row - 1]; };
            const auto sumsOf = [this](const uint16_t *at, const ShakePair *first, size_t count, uint32_t total,
                                       uint32_t *out) {
                if (dot)
                    shakeSumsDot(at, first, count, total, out);
                else
                    shakeSumsWide(at, first, count, total, out);
            };
            if constexpr (kFloatRows) {
                for (size_t i = firstRow; i < endRow; ++i) {
                    uint32_t rowSums[kShakeBlock];
                    const size_t first = pairsBefore(i);
                    sumsOf(centre, pairs->pairs.data() + first, pairs->rowEnd[i] - first, pairs->rowWeight[i],
                           rowSums);
                    // 0 + s for the first row, as the sums start at 0.
                    for (int k = 0; k < kShakeBlock; ++k)
                        floatSums[k] = (i == firstRow ? 0.0f : floatSums[k]) + float(rowSums[k]);
                }
            } else {
                const size_t first = pairsBefore(firstRow);
                sumsOf(centre, pairs->pairs.data() + first, pairsBefore(endRow) - first, rowsWeight, wholeSums);
            }
        } else
#endif
        {
            std::fill_n(wholeSums, kShakeBlock, 0u);
            std::fill_n(floatSums, kShakeBlock, 0.0f);
            for (size_t i = firstRow; i < endRow; ++i) {
                const ShakeRow &row = kernel->rows[i];
                const uint16_t *line = grey + size_t(y + row.dy) * size_t(width) + size_t(x0);
                uint32_t rowSums[kShakeBlock] = {};
                uint32_t *sums = kFloatRows ? rowSums : wholeSums;
                addRowSums(line, row, sums);
                if constexpr (kFloatRows) {
                    for (int k = 0; k < kShakeBlock; ++k)
                        floatSums[k] += float(rowSums[k]);
                }
            }
        }
        // The block's factors side by side (the table look-ups first), so that the
        // arithmetic runs across the block; then the pixels.
        const size_t at = size_t(y) * size_t(width) + size_t(x0);
        const uint16_t *greys = tiled ? tileGreys : grey + at;
        float looked[kShakeBlock], factors[kShakeBlock];
        const float *noise = tileNoise;
        if (!tiled) {
            for (int k = 0; k < kShakeBlock; ++k)
                looked[k] = noiseWeight[mask[at + size_t(k)]];
            noise = looked;
        }
        float totals[kShakeBlock];
        for (int k = 0; k < kShakeBlock; ++k)
            totals[k] = float(weightSums ? weightSums[k] : rowsWeight);
        for (int k = 0; k < kShakeBlock; ++k)
            factors[k] = factorOf(kFloatRows ? floatSums[k] : float(wholeSums[k]), totals[k], greys[k], noise[k],
                                  strength, artefacts);
        if (plane) {
            uint16_t *to = plane + at, *flipped = nextSigned + std::ptrdiff_t(y) * stride + pad + x0;
            if (skip == 0 && !weightSums) {
                // Most blocks: the values straight into the planes, rather than through a
                // block of their own in memory first, which the stores then waited for.
                if (tiled)
                    for (int k = 0; k < kShakeBlock; ++k)
                        flipped[k] = uint16_t(scaled(greys[k], factors[k]) ^ 0x8000u);
                else
                    for (int k = 0; k < kShakeBlock; ++k) {
                        const uint16_t value = scaled(greys[k], factors[k]);
                        to[k] = value;
                        flipped[k] = uint16_t(value ^ 0x8000u);
                    }
                return;
            }
            uint16_t values[kShakeBlock];
            for (int k = 0; k < kShakeBlock; ++k)
                values[k] = scaled(greys[k], factors[k]);
            // No weight inside the picture: the pixel stays, as in treat.
            if (weightSums)
                for (int k = 0; k < kShakeBlock; ++k)
                    values[k] = weightSums[k] != 0 ? values[k] : greys[k];
            if (!tiled)
                for (int k = skip; k < kShakeBlock; ++k)
                    to[k] = values[k];
            for (int k = skip; k < kShakeBlock; ++k)
                flipped[k] = uint16_t(values[k] ^ 0x8000u);
            return;
        }
        uint16_t *px = image + 3 * at;
        if (channel < 0) {
            // The block's samples as they lie, each with its pixel's factor, so that the
            // scaling and the stores run along the row rather than every third sample; a
            // pixel the block before wrote is computed from its new value here, but not
            // written.
            constexpr int kSamples = 3 * kShakeBlock;
            float sampleFactors[kSamples];
            uint16_t values[kSamples];
            shakeSampleFactors(factors, sampleFactors);
            for (int i = 0; i < kSamples; ++i)
                values[i] = scaled(px[i], sampleFactors[i]);
            if (weightSums) {
                // No weight inside the picture: the pixel stays, as in treat.
                for (int k = skip; k < kShakeBlock; ++k)
                    if (weightSums[k] != 0)
                        std::copy_n(values + 3 * k, 3, px + 3 * k);
            } else
                std::copy(values + 3 * skip, values + kSamples, px + 3 * skip);
            return;
        }
        // One channel's samples are its plane's values, read in a row rather than every
        // third; a pixel the block before wrote is computed from its old value here, but not
        // written.
        uint16_t values[kShakeBlock];
        for (int k = 0; k < kShakeBlock; ++k)
            values[k] = scaled(greys[k], factors[k]);
        for (int k = skip; k < kShakeBlock; ++k)
            // No weight inside the picture: the pixel stays, as in treat.
            if (!weightSums || weightSums[k] != 0)
                px[3 * k + channel] = values[k];
    }

    // The grey values and the noise weights of the detail mask of pixels start .. start +
    // kShakeBlock - 1 of rows yFirst .. yEnd - 1 (at most kShakeColumnRows), from the
    // signed plane, which the pass does not change: the mask pass's values, made where the
    // blocks read them.
    void fillTile(ShakeTile &tile, int start, int yFirst, int yEnd) const
    {
        constexpr int kSpan = kShakeBlock + 2;
        // A column either side, from the padding at the picture's left and right (the mask
        // gives those columns their edge values below); the rows above the first and
        // below the last repeat them, as in the mask pass.
        for (int r = 0; r < yEnd - yFirst + 2; ++r) {
            const int yy = std::clamp(yFirst - 1 + r, 0, height - 1);
            const uint16_t *from = signedGrey + std::ptrdiff_t(yy) * stride + pad + start - 1;
            // The next tile's row, asked for now: a column of tiles reads more rows side by
            // side than the processor follows by itself, and waited for it at every tile.
            // (Past the last tile the reads stay in the padding and the slack.)
            __builtin_prefetch(from + kShakeBlock);
            __builtin_prefetch(from + kShakeBlock + kSpan - 1);
            for (int i = 0; i < kSpan; ++i)
                tile.grey[r][i] = uint16_t(from[i] ^ 0x8000u);
            if (noiseMask)
                for (int i = 0; i < kSpan; ++i)
                    tile.greyValues[r][i] = float(tile.grey[r][i]);
        }
        if (!noiseMask) {
            // Every mask value weighs noiseWeight[0].
            for (int r = 0; r < yEnd - yFirst; ++r)
                std::fill_n(tile.noise[r], kShakeBlock, noiseWeight[0]);
            return;
        }
        const mp_detail_mask::DetailCurve curve = steps->curve();
        const auto edge = [&](int x, int y) {
            const float variance = mp_detail_mask::detailEdgeVariance(
                [this](int xx, int yy) { return int(signedGrey[std::ptrdiff_t(yy) * stride + pad + xx] ^ 0x8000u); }, x,
                y, width, height, wrapColumns);
            return uint16_t(
                mp_detail_mask::detailCurveValue(curve, variance / 4294836225.0f * (1.0f - curve.floor) + curve.floor));
        };
        float variances[kSpan], values[kShakeBlock];
        const auto curveValues = [&](int r) {
            mp_detail_mask::detailMaskVariances(tile.greyValues[r], tile.greyValues[r + 1], tile.greyValues[r + 2],
                                                variances, kSpan);
            // The mask pass's curve values and their steps (every pixel gets the library
            // power's value, as there).
            for (int k = 0; k < kShakeBlock; ++k)
                values[k] = variances[k + 1] / 4294836225.0f * (1.0f - curve.floor) + curve.floor;
        };
        const auto edges = [&](int r) {
            float *noise = tile.noise[r];
            if (start == 0)
                noise[0] = noiseWeight[edge(0, yFirst + r)];
            if (start + kShakeBlock == width)
                noise[kShakeBlock - 1] = noiseWeight[edge(width - 1, yFirst + r)];
        };
#ifdef QM_SHAKE_WIDE_SUMS
        if (dot) {
            // The whole tile's mask values first, so that its few doubtful ones go through
            // the step table together.
            ShakeDoubts &doubts = tile.doubts;
            doubts.count = 0;
            for (int r = 0; r < yEnd - yFirst; ++r) {
                curveValues(r);
                shakeMaskGuessesDot(values, *steps, tile.maskValues + r * kShakeBlock, r * kShakeBlock, doubts);
            }
            shakeResolveDoubts(doubts, *steps, tile.maskValues);
            for (int r = 0; r < yEnd - yFirst; ++r) {
                shakeNoiseWeightsDot(tile.maskValues + r * kShakeBlock, noiseShare, tile.noise[r]);
                edges(r);
            }
            return;
        }
#endif
        for (int r = 0; r < yEnd - yFirst; ++r) {
            float *noise = tile.noise[r];
            curveValues(r);
#ifdef QM_SHAKE_WIDE_SUMS
            {
                uint16_t out[kShakeBlock];
                shakeMaskStepsWide(values, *steps, out);
                for (int k = 0; k < kShakeBlock; ++k)
                    noise[k] = noiseWeight[out[k]];
            }
#else
            for (int k = 0; k < kShakeBlock; ++k)
                noise[k] = noiseWeight[steps->value(values[k])];
#endif
            edges(r);
        }
    }

    // Rows yFirst .. yEnd - 1 in blocks on the padded plane, every row with the kernel rows
    // firstRow .. endRow - 1 inside: the blocks at the left and right take each pixel's
    // weight sum of the cells inside the picture, the others that of every cell of those
    // kernel rows (`rowsWeight`, not 0). A column of blocks is worked down all the rows
    // before the next, so that the plane rows under the kernel stay in the first cache
    // level from one row to the next; each pixel's sums are the same in any order.
    template <bool kFloatRows>
    void paddedRows(int yFirst, int yEnd, size_t firstRow, size_t endRow, uint32_t rowsWeight,
                    std::vector<uint32_t> &columnSums) const
    {
        // columnSums[j]: the weight of the rows' cells left of dx = minDx + j.
        const int minDx = kernel->minDx, maxDx = kernel->maxDx;
        columnSums.assign(size_t(maxDx - minDx + 2), 0);
        for (size_t i = firstRow; i < endRow; ++i)
            for (size_t c = kernel->rows[i].first; c < kernel->rows[i].end; ++c)
                columnSums[size_t(kernel->cells[c].dx - minDx + 1)] += kernel->cells[c].weight;
        for (size_t j = 1; j < columnSums.size(); ++j)
            columnSums[j] += columnSums[j - 1];
        const int topDy = kernel->rows[firstRow].dy, bottomDy = kernel->rows[endRow - 1].dy;
        uint32_t weightSums[kShakeBlock];
        ShakeTile tile;
        const auto greysOf = [&](int y) { return tiled ? tile.grey[y - yFirst + 1] + 1 : nullptr; };
        const auto noiseOf = [&](int y) { return tiled ? tile.noise[y - yFirst] : nullptr; };
        for (int x0 = 0; x0 < width; x0 += kShakeBlock) {
            // The last block ends at the row's end; pixels the block before treated are
            // computed again but not written.
            const int start = std::min(x0, width - kShakeBlock);
            if (tiled)
                fillTile(tile, start, yFirst, yEnd);
            if (start >= -minDx && start + kShakeBlock - 1 + maxDx < width) {
                // The words of the plane rows under the kernel that the next column of blocks
                // reads and this one does not (a line or two right of each row), asked for a
                // few rows with each block: the kernel spans more rows than the processor's
                // own prefetching follows side by side, and the sums waited for them. (This
                // column's loads end at start + maxDx + 32.)
                const int rowsRead = yEnd - yFirst + bottomDy - topDy, count = yEnd - yFirst;
                for (int y = yFirst; y < yEnd; ++y) {
                    if (wide && x0 + kShakeBlock < width) {
                        const int i = y - yFirst;
                        for (int row = yFirst + topDy + i * rowsRead / count,
                                 end = yFirst + topDy + (i + 1) * rowsRead / count;
                             row < end; ++row) {
                            const uint16_t *next = signedGrey + std::ptrdiff_t(row) * stride + pad + start + maxDx + 33;
                            __builtin_prefetch(next);
                            __builtin_prefetch(next + 31);
                        }
                    }
                    innerBlock<kFloatRows>(start, y, x0 - start, firstRow, endRow, rowsWeight, nullptr, greysOf(y),
                                           noiseOf(y));
                }
                continue;
            }
            for (int k = 0; k < kShakeBlock; ++k) {
                const int x = start + k;
                const int low = std::max(minDx, -x), high = std::min(maxDx, width - 1 - x);
                weightSums[k] =
                    low > high ? 0u : columnSums[size_t(high - minDx + 1)] - columnSums[size_t(low - minDx)];
            }
            for (int y = yFirst; y < yEnd; ++y)
                innerBlock<kFloatRows>(start, y, x0 - start, firstRow, endRow, rowsWeight, weightSums, greysOf(y),
                                       noiseOf(y));
        }
    }

    // The kernel rows inside the image at row y (all of them away from the top and
    // bottom), and their weight.
    void reachOf(int y, size_t &reachFirst, size_t &reachEnd, uint32_t &rowsWeight) const
    {
        reachFirst = 0;
        reachEnd = kernel->rows.size();
        while (reachFirst < reachEnd && y + kernel->rows[reachFirst].dy < 0)
            ++reachFirst;
        while (reachEnd > reachFirst && y + kernel->rows[reachEnd - 1].dy >= height)
            --reachEnd;
        rowsWeight = 0;
        for (size_t i = reachFirst; i < reachEnd; ++i)
            for (size_t c = kernel->rows[i].first; c < kernel->rows[i].end; ++c)
                rowsWeight += kernel->cells[c].weight;
    }

    template <bool kFloatRows> void rows(int firstRow, int endRow) const
    {
        const bool geometry = params->geometry_needed != 0;
        std::vector<float> opacity(geometry ? size_t(width) : 0);
        std::vector<uint32_t> columnSums;
        if (wide && width >= kShakeBlock && !geometry) {
            // Runs of rows with the same kernel rows inside go down the columns together.
            for (int y = firstRow; y < endRow;) {
                size_t reachFirst, reachEnd;
                uint32_t rowsWeight;
                reachOf(y, reachFirst, reachEnd, rowsWeight);
                int runEnd = y + 1;
                for (; runEnd < endRow; ++runEnd) {
                    size_t nextFirst, nextEnd;
                    uint32_t nextWeight;
                    reachOf(runEnd, nextFirst, nextEnd, nextWeight);
                    if (nextFirst != reachFirst || nextEnd != reachEnd)
                        break;
                }
                // No weight inside: no pixel of these rows changes.
                if (rowsWeight > 0)
                    for (int chunk = y; chunk < runEnd; chunk += kShakeColumnRows)
                        paddedRows<kFloatRows>(chunk, std::min(runEnd, chunk + kShakeColumnRows), reachFirst, reachEnd,
                                               rowsWeight, columnSums);
                else if (plane)
                    for (int row = y; row < runEnd; ++row)
                        std::copy_n(signedGrey + std::ptrdiff_t(row) * stride + pad, width,
                                    nextSigned + std::ptrdiff_t(row) * stride + pad);
                y = runEnd;
            }
            return;
        }
        for (int y = firstRow; y < endRow; ++y) {
            if (geometry) {
                MP_calcGeometryRowOpacity(y, 0, width, params, opacity.data());
                for (int x = 0; x < width; ++x)
                    if (opacity[size_t(x)] >= 0.001f)
                        borderPixel<kFloatRows>(x, y);
                continue;
            }
            // The kernel rows inside the image at this row (all of them away from the top
            // and bottom), and their weight: pixels whose cells of those rows all lie
            // inside go in blocks.
            size_t reachFirst, reachEnd;
            uint32_t rowsWeight;
            reachOf(y, reachFirst, reachEnd, rowsWeight);
            int x = 0;
            if (rowsWeight > 0) {
                // Blocks whose every cell lies inside: from -minDx on, up to width - maxDx.
                for (; x < -kernel->minDx && x < width; ++x)
                    borderPixel<kFloatRows>(x, y);
                for (; x + kShakeBlock - 1 + kernel->maxDx < width; x += kShakeBlock)
                    innerBlock<kFloatRows>(x, y, 0, reachFirst, reachEnd, rowsWeight);
                // The inner pixels left over: one more block ending at the last of them, whose
                // pixels that the blocks before treated are computed but not written again.
                const int lastStart = width - kernel->maxDx - kShakeBlock;
                if (x > -kernel->minDx && x < width - kernel->maxDx && lastStart >= std::max(0, -kernel->minDx)) {
                    innerBlock<kFloatRows>(lastStart, y, x - lastStart, reachFirst, reachEnd, rowsWeight);
                    x = width - kernel->maxDx;
                }
            }
            for (; x < width; ++x)
                borderPixel<kFloatRows>(x, y);
        }
    }
};

} // namespace

MP_CameraShakeScales MP_CameraShakeScalesOf(const MP_Params *params)
{
    const int limit = shakeLimit();
    const float preview = MP_Clamp01(params->previewscalingfactor);
    const float start = float(limit - 1) * MP_Clamp01(params->p[kShakeRadiusRow][0]) * preview + 1.0f;
    // Held below 1 by the fraction, so that the schedule shrinks; the step count is capped
    // all the same.
    const float factor = MP_Clamp01(params->p[kShakeFinenessRow][0]) * 0.6f + 0.2f;
    MP_CameraShakeScales scales;
    int previous = -1;
    float y = start;
    for (int step = 0; step < MP_MAX_SHAKE_SCALES; ++step) {
        const int r = int(y);
        if (r >= 1 && r != previous)
            scales.radii[scales.count++] = r;
        previous = r;
        y *= factor;
        if (!(y >= 1.4f))
            break;
    }
    scales.strength = (1.0f / float(std::max(scales.count, 1))) * MP_Clamp01(params->p[kShakeStrengthRow][0]) * 15.0f;
    return scales;
}

void MP_FillShakeNoiseWeights(float noise, float *table)
{
    const float weight = MP_Clamp01(noise);
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            table[i] = (1.0f - weight) + weight * std::sqrt(float(i) / 65535.0f);
    });
}

namespace
{

// A row of grey values (row y of the picture) with its top bit flipped (the values less
// 32768 as signed words) into the padded plane of `pad` columns of 0x8000 on each side.
void shakeFlipRow(const uint16_t *from, int width, int y, uint16_t *flipped, int pad)
{
    uint16_t *to = flipped + size_t(y) * size_t(width + 2 * pad);
    std::fill(to, to + pad, uint16_t(0x8000));
    for (int x = 0; x < width; ++x)
        to[pad + x] = uint16_t(from[x] ^ 0x8000u);
    std::fill(to + pad + width, to + 2 * pad + width, uint16_t(0x8000));
}

// The luminance plane of the RGB16 image and its padded flipped plane, in `bands` row
// bands: a few rows at a time, so that the flip reads the rows just written from the
// first cache level rather than the whole plane again in a pass of its own. With `copy`
// the image's rows go there as well, read once for both. Without `grey` the luminance
// goes to the flipped plane alone.
void shakeLuminancePlanes(int width, int height, const uint16_t *image, const MP_Params *params, uint16_t *grey,
                          uint16_t *flipped, int pad, int bands, uint16_t *copy = nullptr)
{
    constexpr int kRows = 8;
    MP_RunBandPass(height, bands, [&](int firstRow, int endRow) {
        // The band's rows by a record of its own, the rows without a plane into a few
        // rows of its own, flipped from there.
        std::vector<uint16_t> rows(grey ? 0 : size_t(kRows) * size_t(width));
        MP_NeighbourhoodJob job;
        job.width = width;
        job.height = height;
        TaskFuncParams task{};
        task.params = const_cast<MP_Params *>(params); // the task only reads them
        task.job = &job;
        for (int y = firstRow; y < endRow; y += kRows) {
            const int count = std::min(endRow, y + kRows) - y;
            job.source = image + 3 * size_t(y) * size_t(width);
            job.luminance = grey ? grey + size_t(y) * size_t(width) : rows.data();
            task.firstRow = 0;
            task.endRow = count;
            MP_CalcLuminanceRows(task);
            for (int row = 0; row < count; ++row)
                shakeFlipRow(job.luminance + size_t(row) * size_t(width), width, y + row, flipped, pad);
            task.firstRow = y;
            task.endRow = y + count;
            if (copy) {
                const size_t first = size_t(task.firstRow) * size_t(width) * 3;
                std::memcpy(copy + first, image + first,
                            size_t(task.endRow - task.firstRow) * size_t(width) * 3 * sizeof(uint16_t));
            }
        }
    });
}

// Channel `channel` of the RGB16 image as a plane, and (when `flipped` is given) its padded
// flipped plane, in `bands` row bands. With a channel `finished` (not -1) the plane first
// goes back into that channel of the image, row by row before the row is read, so that
// the picture is read and written once between two channels. With `copy` the image's rows
// go there as well, read once for both. With `flippedOnly` the channel lives in the flipped
// plane alone: the finished one comes from there, and the plane is not written.
void shakeChannelPlane(int width, int height, uint16_t *image, int channel, uint16_t *plane, uint16_t *flipped, int pad,
                       int bands, int finished = -1, uint16_t *copy = nullptr, bool flippedOnly = false)
{
    // Row by row, so that the flip reads the row just written from the first cache level.
    MP_RunBandPass(height, bands, [=](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const size_t first = size_t(y) * size_t(width), end = first + size_t(width);
            if (copy)
                std::memcpy(copy + 3 * first, image + 3 * first, size_t(width) * 3 * sizeof(uint16_t));
            if (flippedOnly) {
                uint16_t *row = flipped + size_t(y) * size_t(width + 2 * pad) + size_t(pad);
                const uint16_t *pixel = image + 3 * first;
                if (finished >= 0)
                    for (int x = 0; x < width; ++x)
                        image[3 * (first + size_t(x)) + size_t(finished)] = uint16_t(row[x] ^ 0x8000u);
                for (int x = 0; x < width; ++x)
                    row[x] = uint16_t(pixel[3 * x + channel] ^ 0x8000u);
                // The padding columns, which the passes never write.
                std::fill(row - pad, row, uint16_t(0x8000));
                std::fill(row + width, row + width + pad, uint16_t(0x8000));
                continue;
            }
            if (finished >= 0)
                for (size_t i = first; i < end; ++i)
                    image[3 * i + size_t(finished)] = plane[i];
            for (size_t i = first; i < end; ++i)
                plane[i] = image[3 * i + size_t(channel)];
            if (flipped)
                shakeFlipRow(plane + first, width, y, flipped, pad);
        }
    });
}

// The picture copied on the engine's threads, as a copy on one thread takes as long as a
// small scale; whole on this thread after an abort, which skips the bands not started, so
// that the copy is whole all the same.
void shakeCopy(const uint16_t *from, uint16_t *to, int width, int height)
{
    MP_MT_CopyRGB16(from, to, width, height);
    if (MP_UI_GetAbort() != 0)
        std::memcpy(to, from, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
}

// The scale loop of both operators: on the grey plane with one gain for the pixel, or
// (perChannel) the whole schedule once per colour channel, each on its own plane and mask.
int32_t reduceCameraShake(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params,
                          bool perChannel)
{
    const float type = MP_Clamp01(params->p[kShakeTypeRow][0]);
    const float gamma = ((1.0f - type) * 3.0f + 1.0f) * 0.5f + 1.0f;
    const float quality = MP_Clamp01(params->p[kShakeQualityRow][0]);
    const float keptShare = 0.05f + 0.2f * (quality * quality);
    const float artefacts = MP_Clamp01(params->p[kShakeArtefactRow][0]);
    const float noise = params->p[kShakeNoiseRow][0];
    const bool noiseReduction = MP_Clamp01(noise) > 0.0f;
    const MP_CameraShakeScales scales = MP_CameraShakeScalesOf(params);
    const int limit = shakeLimit();
    const int side = 2 * limit + 1;

    // The final mix needs the source as it was; in place it is kept aside when the layer
    // row or a geometry set asks for the mix.
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, kShakeLayerRow, &mode, &opacity);
    bool anyShape = false;
    for (int set = 0; set < MP_MAX_GEOMETRYSETS; ++set)
        anyShape = anyShape || params->p[kShakeGeometryRow][8 * set] != 0.0f;
    const bool keepOriginal = source == destination && (mode > 0 || opacity < 1.0f || anyShape);

    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const bool wide = mp_simd::level() == mp_simd::Level::Avx2;
    const bool dot = wide && mp_simd::avx512();
    // Every kernel cell lies within `limit` columns of its pixel.
    const int pad = limit;
    // A pair whose left cell is the rightmost has its right one, at weight 0, a column past
    // the padding: the last row's reads end a word past the plane, which the slack holds.
    const size_t paddedPixels = wide ? size_t(std::max(width, 0) + 2 * pad) * size_t(std::max(height, 0)) + 64 : 0;
    // One channel at a time stays in its plane through the scales (see ShakeApply::plane),
    // with a second signed plane for the scale after; not where shapes gate the pixels (the
    // frame below tells), which go one by one.
    const bool planeSpace = perChannel && wide && width >= kShakeBlock;
    const MP_WorkBuffer planes =
        MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 2 + paddedPixels * (planeSpace ? 2 : 1));
    const MP_WorkBuffer original = MP_GetWorkBuffer<uint16_t>(keepOriginal ? pixels * 3 : 0);
    std::vector<float> noiseWeight, similarity;
    try {
        noiseWeight.resize(65536);
        similarity.resize(size_t(side) * size_t(side));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!planes || (keepOriginal && pixels > 0 && !original))
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;

    const uint16_t *unprocessed = keepOriginal ? original.as<uint16_t>() : source;
    MP_OperatorFrame frame(width, height, unprocessed, destination, params, kShakeLayerRow, kShakeGeometryRow);
    float *weights = noiseWeight.data();
    MP_FillShakeNoiseWeights(noise, weights);
    // The picture is kept aside by the first pass that reads it whole, before any scale
    // changes it, where there is one (the copy needs no pass of its own then).
    const bool planeSpaceUsed = planeSpace && params->geometry_needed == 0;
    uint16_t *copyAlong = keepOriginal && (planeSpaceUsed || (wide && !perChannel)) ? original.as<uint16_t>() : nullptr;
    if (keepOriginal && !copyAlong)
        shakeCopy(source, original.as<uint16_t>(), width, height);
    // After an abort, which skips the bands not started, the copy is finished on this thread.
    const auto copyDone = [&] {
        if (copyAlong && MP_UI_GetAbort() != 0)
            std::memcpy(copyAlong, source, pixels * 3 * sizeof(uint16_t));
        copyAlong = nullptr;
    };
    if (destination != source)
        shakeCopy(source, destination, width, height);
    MP_ReportOperatorProgress(0.0f);

    uint16_t *grey = planes.as<uint16_t>();
    uint16_t *mask = grey + pixels;
    uint16_t *signedGrey = wide ? mask + pixels : nullptr;
    const bool planeMode = planeSpaceUsed;
    // The wide sums' blocks make the detail mask tile by tile where the similarities do not
    // read it, so that it never goes through memory (see ShakeApply::fillTile).
    const bool tiled = wide && width >= kShakeBlock && params->geometry_needed == 0 && type < 0.001f;
    uint16_t *nextSigned = planeMode ? signedGrey + paddedPixels : nullptr;
    const int threads = MP_UI_GetThreadCount();
    // The passes over the planes in queued bands, so that a thread slowed by other work
    // holds up little; the apply pass in bands of about a column of blocks' rows (at
    // least as many): with four a thread, the threads of the many short passes had ended
    // far apart. Each pixel's values are the same in any band.
    const int planeBands = MP_QueuedBandsPerThread * threads;
    const int applyBands = std::max(planeBands, (height + kShakeColumnRows - 1) / kShakeColumnRows);
    // Its padding columns, which the passes never write; every pixel of it is written by
    // the apply pass before a scale reads it.
    if (planeMode)
        MP_RunBandPass(height, planeBands, [=](int firstRow, int endRow) {
            const std::ptrdiff_t stride = width + 2 * pad;
            for (int y = firstRow; y < endRow; ++y) {
                uint16_t *row = nextSigned + std::ptrdiff_t(y) * stride;
                std::fill(row, row + pad, uint16_t(0x8000));
                std::fill(row + pad + width, row + stride, uint16_t(0x8000));
            }
            // The last band takes the slack past the last row as well.
            if (endRow == height)
                std::fill(nextSigned + std::ptrdiff_t(height) * stride, nextSigned + paddedPixels, uint16_t(0x8000));
        });
    // The mask in queued bands, so that a thread slowed by other work holds up little.
    const int maskBands = std::min(64, planeBands);
    const int grid = std::max(1, std::min(width, height) / std::max(1, MP_CameraShakeDivisor));
    const int passes = perChannel ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int channel = perChannel ? pass : -1;
        // (The channels after the first come out as the one before goes back, below.)
        if (planeMode && pass == 0) {
            shakeChannelPlane(width, height, destination, channel, grey, signedGrey, pad, planeBands, -1, copyAlong,
                              tiled);
            copyDone();
        }
        for (int k = 0; k < scales.count; ++k) {
            const int w = std::min({std::max(scales.radii[k], 1), width / 4, height / 4, limit});
            if (w >= 1) {
                // Every scale measures the picture the scales (and channels) before left.
                // (A channel in its plane has it already.)
                if (perChannel && !planeMode)
                    shakeChannelPlane(width, height, destination, channel, grey, signedGrey, pad, planeBands);
                else if (wide && !perChannel) {
                    shakeLuminancePlanes(width, height, destination, params, tiled ? nullptr : grey, signedGrey, pad,
                                         planeBands, copyAlong);
                    copyDone();
                } else if (!perChannel)
                    MP_FillLuminancePlane(width, height, destination, grey, params, threads);
                // The mask costs about as much as the apply pass: measured on the plane
                // alone, a scale that applies nothing does without it.
                const auto detailMask = [&] {
                    MP_MT_CalcGrey16DetailMask(0.5f, 0.0f, 1.0f, 0, maskBands, width, height, grey, mask, params);
                };
                const bool similarityOnMask = type >= 0.001f;
                if (similarityOnMask)
                    detailMask();

                std::fill(similarity.begin(), similarity.end(), 0.0f);
                // (Tiled, the values are in the signed plane only.)
                const ShakeGreyView greyView = tiled
                                                   ? ShakeGreyView{signedGrey + pad, width + 2 * pad, 0x8000}
                                                   : ShakeGreyView{grey, width, 0};
                shakeSimilarities(greyView, mask, width, height, w, grid, type, similarity.data(), side);
                const ShakeKernel kernel = shapeShakeKernel(similarity.data(), side, w, gamma, keptShare);
                // A kernel of the centre alone (or none) would only rescale by the pixel itself.
                if (kernel.kept > 1 && !kernel.rows.empty()) {
                    // Without noise reduction every mask value weighs 1.
                    if (tiled)
                        ; // the apply pass makes the mask as it goes
                    else if (!similarityOnMask && noiseReduction)
                        detailMask();
                    else if (!similarityOnMask)
                        std::memset(mask, 0, pixels * sizeof(uint16_t));
                    const ShakePairs pairs = wide ? shakePairsOf(kernel, width + 2 * pad) : ShakePairs{};
                    const ShakeApply apply{destination, grey,    signedGrey, width + 2 * pad, pad,
                                           mask,        weights, width,      height,          scales.strength,
                                           artefacts,   &kernel, &pairs,     params,          channel,
                                           wide,        dot,        planeMode ? grey : nullptr,
                                           nextSigned,  tiled,      noiseReduction,
                                           tiled ? &mp_detail_mask::detailCurveStepsOfDefault() : nullptr,
                                           MP_UI_GetPanoramaMode() != 0 && width > 1,
                                           MP_Clamp01(noise)};
                    // The pass is compiled for AVX-512's registers as well, where the processor has them.
                    if (kernel.total > 65535)
                        MP_RunBandPass(height, applyBands, [&](int firstRow, int endRow) {
                            MP_RunSimdWide([&](int a, int b) { apply.rows<true>(a, b); }, firstRow, endRow);
                        });
                    else
                        MP_RunBandPass(height, applyBands, [&](int firstRow, int endRow) {
                            MP_RunSimdWide([&](int a, int b) { apply.rows<false>(a, b); }, firstRow, endRow);
                        });
                    if (planeMode)
                        std::swap(signedGrey, nextSigned);
                }
            }
            MP_ReportOperatorProgress((float(pass) + float(k + 1) / float(scales.count)) / float(passes));
        }
        if (planeMode && pass + 1 < passes)
            shakeChannelPlane(width, height, destination, channel + 1, grey, signedGrey, pad, planeBands, channel,
                              nullptr, tiled);
        else if (planeMode)
            MP_RunBandPass(height, planeBands, [=](int firstRow, int endRow) {
                if (tiled) {
                    for (int y = firstRow; y < endRow; ++y) {
                        const uint16_t *row = signedGrey + std::ptrdiff_t(y) * (width + 2 * pad) + pad;
                        uint16_t *pixel = destination + 3 * size_t(y) * size_t(width);
                        for (int x = 0; x < width; ++x)
                            pixel[3 * x + channel] = uint16_t(row[x] ^ 0x8000u);
                    }
                    return;
                }
                const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
                for (size_t i = first; i < end; ++i)
                    destination[3 * i + size_t(channel)] = grey[i];
            });
    }

    // No scale read the picture (none had a radius): it is as it was.
    if (copyAlong)
        shakeCopy(source, copyAlong, width, height);
    frame.finish(destination);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelKernelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    return reduceCameraShake(width, height, source, destination, params, false);
}

int32_t MP_calcPixelKernelRGBSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return reduceCameraShake(width, height, source, destination, params, true);
}
