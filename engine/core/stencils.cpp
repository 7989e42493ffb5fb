#include "core/stencils.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/simd_dispatch.h"
#include "core/stencil_settings.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

constexpr int kStencilsMaxSlices = 64;
constexpr float kTwoPi = 6.2831853f;

int sliceCount()
{
    return std::clamp(MP_UI_GetThreadCount(), 1, kStencilsMaxSlices);
}

bool inUnitRange(float v)
{
    return v >= 0.0f && v <= 1.0f; // false for NaN
}

// Truncates a pixel coordinate computed in floating point; far-off values are pinned
// well outside any image instead of overflowing the conversion.
int64_t truncCoordinate(float v)
{
    if (std::isnan(v))
        return std::numeric_limits<int32_t>::min();
    return int64_t(std::clamp(v, -1.0e9f, 1.0e9f));
}

// ---- Source search
//
// A candidate source centre is judged by the cost of its sample points against the
// destination's: 256 x the differences of their colour directions plus the differences of
// their channel values, summed over the rings of every angle it can compare. The
// candidates are dealt into T slices by column (slice s holds the columns s, s + T, ...);
// each slice keeps the first candidate, in row order, of the lowest cost below a start
// value, and the slice with the lowest mean error per compared point wins (the lowest
// slice on a tie). What a slice keeps thus depends on the costs alone, not on the order
// they are worked out in: a candidate is given up only once its running cost exceeds a
// cost already found in its slice (an equal cost may still come first in row order), and
// of equal costs the one first in row order is kept. So the rows are searched in bands on
// the engine's threads, each band tile by tile so that the pixels its samples read stay in
// the cache, rows far apart first so that low costs are known early, and the bands' bests
// are merged at the end. Costs are summed for 16 neighbouring candidates side by side,
// their channels in vector lanes.

constexpr int kSearchBlock = 16;               // neighbouring candidates summed together
constexpr int kSearchLanes = 3 * kSearchBlock; // their channel values
constexpr int kSearchBandRows = 32;            // rows of candidates a task takes on
// Rows of a first pass a task takes on: few, so that every thread has some of them.
constexpr int kSearchSurveyBandRows = 4;
constexpr int kSearchTileBlocks = 4; // blocks of a tile's row
// Rows apart in the passes before the full one. A second pass over every 8th row cost more
// than its bounds saved.
constexpr int kSearchSurveySteps[] = {64};
constexpr int64_t kSearchNoBound = INT64_MAX; // nothing found in the slice yet
constexpr int kSearchEarlyAngles = 8;         // angles after which costs are tested less often
constexpr int kSearchLateTestAngles = 4;      // angles between two tests after those
// The most rings the vector forms take: their 16-bit direction sums (at most 255 a sample)
// hold 257 samples between two tests.
constexpr int kSearchLaneRings = 257 / kSearchLateTestAngles;

// One ring sample of the destination, fixed for the whole search.
struct DestinationSample {
    int r, g, b;
    int dirR, dirG, dirB;
};

// A slice's best candidate so far; y, x order equal costs (row order).
struct StencilSliceBest {
    int64_t sum = kSearchNoBound;
    int points = 0;
    int x = -1, y = -1;
    bool takes(int64_t otherSum, int otherX, int otherY) const
    {
        return otherSum < sum || (otherSum == sum && (otherY < y || (otherY == y && otherX < x)));
    }
};

struct SearchJob : MP_JobBlock {
    const uint16_t *image = nullptr; // working image, w x h
    uint8_t *directions = nullptr;   // every pixel's colour direction bytes, laid out as the image's channels
    const uint8_t *forbidden = nullptr;
    int rings = 0;
    int angles = 0;
    const int *offsets = nullptr; // (dx, dy) per angle and ring, ring 0 first
    const DestinationSample *destination = nullptr;
    const uint8_t *angleUsable = nullptr; // destination's outer sample lies inside
    // The destination's values and direction bytes of every sample (angle-major, rings
    // within), each repeated for the 16 pixels of a block.
    const uint16_t *blockValues = nullptr;
    const uint8_t *blockDirections = nullptr;
    // Extremes of the outer ring's offsets over the usable angles: a block whose outer
    // samples all lie inside compares every usable angle for all its candidates.
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    int blockPoints = 0; // points such a block compares per candidate
    int extent = 0;      // candidates keep this distance from every edge (>= 0)
    int64_t initialBest = 0;
    int slices = 1;
    StencilSliceBest *bandBests = nullptr;      // slices per band, bands in row order
    std::atomic<int64_t> *sliceBests = nullptr; // per slice the lowest cost any band has kept
    MP_StencilSearchControl *control = nullptr;
};

void colourDirection(const uint16_t *p, int &r, int &g, int &b)
{
    const int32_t packed = MP_NormalTable[(p[0] >> 11) * 1024 + (p[1] >> 11) * 32 + (p[2] >> 11)];
    r = (packed >> 16) & 0xff;
    g = (packed >> 8) & 0xff;
    b = packed & 0xff;
}

struct StencilPlaneJob : MP_JobBlock {
    uint8_t *plane = nullptr;
};

void stencilClearRows(TaskFuncParams task)
{
    const auto *job = static_cast<const StencilPlaneJob *>(task.job);
    std::memset(job->plane + size_t(task.firstRow) * size_t(job->width), 0,
                size_t(task.endRow - task.firstRow) * size_t(job->width));
}

void stencilDirectionRows(TaskFuncParams task)
{
    const auto *job = static_cast<const SearchJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    uint8_t *out = job->directions;
    for (size_t i = first; i < end; ++i) {
        int r, g, b;
        colourDirection(job->image + i * 3, r, g, b);
        out[i * 3] = uint8_t(r);
        out[i * 3 + 1] = uint8_t(g);
        out[i * 3 + 2] = uint8_t(b);
    }
}

// Whether a running cost gives a candidate up: at the start value no candidate is taken,
// and above a cost found in the slice it cannot be the slice's best.
bool stencilSearchBeaten(const SearchJob &job, int64_t sum, int64_t sliceBest)
{
    return sum >= job.initialBest || sum > sliceBest;
}

int64_t stencilSliceBound(const SearchJob &job, int x)
{
    return job.sliceBests[x % job.slices].load(std::memory_order_relaxed);
}

// The cost of candidate (x, y), angle by angle; false when it was given up.
bool stencilCandidateCost(const SearchJob &job, int x, int y, int64_t &sum, int &points)
{
    const int w = job.width, h = job.height, n = job.rings;
    const size_t stride = size_t(w) * 3;
    const int64_t bound = stencilSliceBound(job, x);
    sum = 0;
    points = 0;
    for (int a = 0; a < job.angles; ++a) {
        if (job.angleUsable[a] == 0)
            continue;
        const int *ring = job.offsets + size_t(a) * size_t(n) * 2;
        const int ox = x + ring[0], oy = y + ring[1];
        if (ox < 0 || ox >= w || oy < 0 || oy >= h)
            continue;
        const DestinationSample *d = job.destination + size_t(a) * size_t(n);
        for (int k = 0; k < n; ++k, ring += 2, ++d) {
            const size_t at = size_t(y + ring[1]) * stride + size_t(x + ring[0]) * 3;
            const uint16_t *p = job.image + at;
            const uint8_t *q = job.directions + at;
            sum += 256 * (std::abs(q[0] - d->dirR) + std::abs(q[1] - d->dirG) + std::abs(q[2] - d->dirB)) +
                   std::abs(int(p[0]) - d->r) + std::abs(int(p[1]) - d->g) + std::abs(int(p[2]) - d->b);
        }
        points += n;
        if (stencilSearchBeaten(job, sum, bound))
            return false;
    }
    return points > 0;
}

// Offers the full cost of candidate (x, y) to its slice's best in this band.
void stencilKeepCandidate(const SearchJob &job, StencilSliceBest *bests, int x, int y, int64_t sum, int points)
{
    StencilSliceBest &best = bests[x % job.slices];
    if (!best.takes(sum, x, y))
        return;
    best = {sum, points, x, y};
    std::atomic<int64_t> &shared = job.sliceBests[x % job.slices];
    int64_t seen = shared.load(std::memory_order_relaxed);
    while (sum < seen && !shared.compare_exchange_weak(seen, sum, std::memory_order_relaxed)) {
    }
}

// The costs of the 16 candidates x .. x + 15 of row y, whose outer samples all lie inside
// the image, summed side by side; a lane of `alive` is cleared once given up. Each lane
// sums 256 x the direction difference and the value difference of one channel, at most
// 130815 a sample, in 32 bits as long as that cannot overflow, and the three lanes of a
// candidate are added up for the test every other angle.
void stencilBlockCosts(const SearchJob &job, int x, int y, bool alive[kSearchBlock], int64_t sums[kSearchBlock])
{
    const int n = job.rings;
    const size_t stride = size_t(job.width) * 3;
    int64_t bound[kSearchBlock];
    for (int j = 0; j < kSearchBlock; ++j) {
        bound[j] = stencilSliceBound(job, x + j);
        sums[j] = 0;
    }
    uint32_t laneSums[kSearchLanes] = {};
    // Samples the 32-bit lanes take before they are added into the sums.
    const int laneCapacity = int(UINT32_MAX / 130815u);
    int inLanes = 0, anglesSinceTest = 0;
    const auto flush = [&]() -> bool {
        bool any = false;
        for (int j = 0; j < kSearchBlock; ++j) {
            const int c = 3 * j;
            sums[j] += int64_t(laneSums[c]) + int64_t(laneSums[c + 1]) + int64_t(laneSums[c + 2]);
            alive[j] = alive[j] && !stencilSearchBeaten(job, sums[j], bound[j]);
            any = any || alive[j];
        }
        for (uint32_t &v : laneSums)
            v = 0;
        inLanes = 0;
        anglesSinceTest = 0;
        return any;
    };
    for (int a = 0; a < job.angles; ++a) {
        if (job.angleUsable[a] == 0)
            continue;
        if (inLanes + n > laneCapacity && !flush())
            return;
        const int *ring = job.offsets + size_t(a) * size_t(n) * 2;
        const size_t sample = size_t(a) * size_t(n);
        for (int k = 0; k < n; ++k, ring += 2) {
            const size_t at = size_t(y + ring[1]) * stride + size_t(x + ring[0]) * 3;
            const uint16_t *p = job.image + at;
            const uint8_t *q = job.directions + at;
            const uint16_t *dv = job.blockValues + (sample + size_t(k)) * kSearchLanes;
            const uint8_t *dd = job.blockDirections + (sample + size_t(k)) * kSearchLanes;
            for (int i = 0; i < kSearchLanes; ++i) {
                const uint16_t value = p[i] > dv[i] ? uint16_t(p[i] - dv[i]) : uint16_t(dv[i] - p[i]);
                const uint8_t direction = q[i] > dd[i] ? uint8_t(q[i] - dd[i]) : uint8_t(dd[i] - q[i]);
                laneSums[i] += (uint32_t(direction) << 8) + uint32_t(value);
            }
        }
        inLanes += n;
        if (++anglesSinceTest == 2 && !flush())
            return;
    }
    flush();
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the three channel lanes of each candidate of a block lie in the AVX2 sums, in the
// order the lanes are stored: widening by unpacking interleaves the 128-bit halves.
struct StencilLanePositions {
    uint8_t lane[kSearchBlock][3];
};

constexpr StencilLanePositions stencilLanePositions()
{
    StencilLanePositions order{};
    int seen[kSearchBlock] = {};
    for (int pos = 0; pos < kSearchLanes; ++pos) {
        // Register 2m takes the low unpack of the 16 lanes 16m.., register 2m + 1 the high.
        const int m = pos / 16, half = (pos % 16) / 8, i = pos % 8;
        const int lane = 16 * m + (i < 4 ? i : i + 4) + 4 * half;
        order.lane[lane / 3][seen[lane / 3]++] = uint8_t(pos);
    }
    return order;
}

constexpr StencilLanePositions kStencilLanePositions = stencilLanePositions();

// Adds the lanes into the candidates' costs and clears them; false once every candidate of
// the block is given up.
[[gnu::target("avx2")]] bool stencilFlushAvx2(const SearchJob &job, __m256i values[6], __m256i directions[3],
                                              const int64_t bound[kSearchBlock], bool alive[kSearchBlock],
                                              int64_t sums[kSearchBlock])
{
    // The direction lanes in channel order, then widened as the value lanes were, so that
    // both come out in one order.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ordered[3] = {_mm256_permute2x128_si256(directions[0], directions[1], 0x20),
                                _mm256_permute2x128_si256(directions[0], directions[1], 0x31), directions[2]};
    alignas(32) uint32_t lanes[kSearchLanes];
    for (int m = 0; m < 3; ++m) {
        const __m256i low = _mm256_slli_epi32(_mm256_unpacklo_epi16(ordered[m], zero), 8);
        const __m256i high = _mm256_slli_epi32(_mm256_unpackhi_epi16(ordered[m], zero), 8);
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes + 16 * m), _mm256_add_epi32(values[2 * m], low));
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes + 16 * m + 8), _mm256_add_epi32(values[2 * m + 1], high));
        values[2 * m] = values[2 * m + 1] = zero;
        directions[m] = zero;
    }
    bool any = false;
    for (int j = 0; j < kSearchBlock; ++j) {
        const uint8_t *at = kStencilLanePositions.lane[j];
        // Between two tests a lane takes at most 4 x kSearchLaneRings samples of 130815 at most:
        // three lanes fit in 32 bits.
        sums[j] += int64_t(lanes[at[0]] + lanes[at[1]] + lanes[at[2]]);
        alive[j] = alive[j] && !stencilSearchBeaten(job, sums[j], bound[j]);
        any = any || alive[j];
    }
    return any;
}

// stencilBlockCosts in AVX2 registers: the same differences and sums, so the same costs.
// Value differences are summed in 32-bit lanes, direction differences (at most 255) in
// 16-bit lanes (kSearchLaneRings).
[[gnu::target("avx2")]] void stencilBlockCostsAvx2(const SearchJob &job, int x, int y, bool alive[kSearchBlock],
                                                   int64_t sums[kSearchBlock])
{
    const int n = job.rings;
    const size_t stride = size_t(job.width) * 3;
    int64_t bound[kSearchBlock];
    for (int j = 0; j < kSearchBlock; ++j) {
        bound[j] = stencilSliceBound(job, x + j);
        sums[j] = 0;
    }
    const __m256i zero = _mm256_setzero_si256();
    __m256i values[6], directions[3];
    for (__m256i &v : values)
        v = zero;
    for (__m256i &v : directions)
        v = zero;
    int anglesSinceTest = 0, anglesDone = 0;
    for (int a = 0; a < job.angles; ++a) {
        if (job.angleUsable[a] == 0)
            continue;
        const int *ring = job.offsets + size_t(a) * size_t(n) * 2;
        const size_t sample = size_t(a) * size_t(n);
        for (int k = 0; k < n; ++k, ring += 2) {
            const size_t at = size_t(y + ring[1]) * stride + size_t(x + ring[0]) * 3;
            const uint16_t *p = job.image + at;
            const uint8_t *q = job.directions + at;
            const uint16_t *dv = job.blockValues + (sample + size_t(k)) * kSearchLanes;
            const uint8_t *dd = job.blockDirections + (sample + size_t(k)) * kSearchLanes;
            for (int r = 0; r < 3; ++r) {
                const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16 * r));
                const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dv + 16 * r));
                const __m256i diff = _mm256_or_si256(_mm256_subs_epu16(pv, tv), _mm256_subs_epu16(tv, pv));
                values[2 * r] = _mm256_add_epi32(values[2 * r], _mm256_unpacklo_epi16(diff, zero));
                values[2 * r + 1] = _mm256_add_epi32(values[2 * r + 1], _mm256_unpackhi_epi16(diff, zero));
            }
            const __m256i qa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
            const __m256i ta = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dd));
            const __m256i da = _mm256_or_si256(_mm256_subs_epu8(qa, ta), _mm256_subs_epu8(ta, qa));
            directions[0] = _mm256_add_epi16(directions[0], _mm256_unpacklo_epi8(da, zero));
            directions[1] = _mm256_add_epi16(directions[1], _mm256_unpackhi_epi8(da, zero));
            const __m128i qb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 32));
            const __m128i tb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dd + 32));
            const __m128i db = _mm_or_si128(_mm_subs_epu8(qb, tb), _mm_subs_epu8(tb, qb));
            directions[2] = _mm256_add_epi16(directions[2], _mm256_cvtepu8_epi16(db));
        }
        ++anglesDone;
        // Tests come often while most candidates are still given up, less often after.
        if (++anglesSinceTest == (anglesDone <= kSearchEarlyAngles ? 2 : kSearchLateTestAngles)) {
            anglesSinceTest = 0;
            if (!stencilFlushAvx2(job, values, directions, bound, alive, sums))
                return;
        }
    }
    stencilFlushAvx2(job, values, directions, bound, alive, sums);
}
#endif

#if defined(__SSE2__)
constexpr int kStencilHalfBlock = kSearchBlock / 2;
constexpr int kStencilHalfLanes = 3 * kStencilHalfBlock;

// stencilBlockCosts for one half of a block (8 candidates, 24 channel lanes) in SSE2
// registers, for processors without AVX2: the same differences and sums. Value lanes are
// summed in 32 bits, direction lanes in 16 (kSearchLaneRings); the lanes stay in order,
// lane l being channel l % 3 of candidate l / 3.
void stencilHalfBlockCostsSse2(const SearchJob &job, int x, int y, int half, bool alive[kStencilHalfBlock],
                               int64_t sums[kStencilHalfBlock])
{
    const int n = job.rings;
    const size_t stride = size_t(job.width) * 3;
    const int first = x + half * kStencilHalfBlock;
    int64_t bound[kStencilHalfBlock];
    for (int j = 0; j < kStencilHalfBlock; ++j) {
        bound[j] = stencilSliceBound(job, first + j);
        sums[j] = 0;
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i values[6], directions[3];
    for (__m128i &v : values)
        v = zero;
    for (__m128i &v : directions)
        v = zero;
    const auto flush = [&]() -> bool {
        alignas(16) uint32_t valueLanes[kStencilHalfLanes];
        alignas(16) uint16_t directionLanes[kStencilHalfLanes];
        for (int r = 0; r < 6; ++r) {
            _mm_store_si128(reinterpret_cast<__m128i *>(valueLanes + 4 * r), values[r]);
            values[r] = zero;
        }
        for (int r = 0; r < 3; ++r) {
            _mm_store_si128(reinterpret_cast<__m128i *>(directionLanes + 8 * r), directions[r]);
            directions[r] = zero;
        }
        bool any = false;
        for (int j = 0; j < kStencilHalfBlock; ++j) {
            const int l = 3 * j;
            sums[j] += int64_t(valueLanes[l]) + int64_t(valueLanes[l + 1]) + int64_t(valueLanes[l + 2]) +
                       (int64_t(uint32_t(directionLanes[l]) + directionLanes[l + 1] + directionLanes[l + 2]) << 8);
            alive[j] = alive[j] && !stencilSearchBeaten(job, sums[j], bound[j]);
            any = any || alive[j];
        }
        return any;
    };
    bool any = false;
    for (int j = 0; j < kStencilHalfBlock; ++j)
        any = any || alive[j];
    if (!any)
        return;
    int anglesSinceTest = 0, anglesDone = 0;
    for (int a = 0; a < job.angles; ++a) {
        if (job.angleUsable[a] == 0)
            continue;
        const int *ring = job.offsets + size_t(a) * size_t(n) * 2;
        const size_t sample = size_t(a) * size_t(n);
        for (int k = 0; k < n; ++k, ring += 2) {
            const size_t at = size_t(y + ring[1]) * stride + size_t(first + ring[0]) * 3;
            const uint16_t *p = job.image + at;
            const uint8_t *q = job.directions + at;
            // The pattern of a sample repeats every three lanes, so both halves read its start.
            const uint16_t *dv = job.blockValues + (sample + size_t(k)) * kSearchLanes;
            const uint8_t *dd = job.blockDirections + (sample + size_t(k)) * kSearchLanes;
            for (int r = 0; r < 3; ++r) {
                const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8 * r));
                const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dv + 8 * r));
                const __m128i diff = _mm_or_si128(_mm_subs_epu16(pv, tv), _mm_subs_epu16(tv, pv));
                values[2 * r] = _mm_add_epi32(values[2 * r], _mm_unpacklo_epi16(diff, zero));
                values[2 * r + 1] = _mm_add_epi32(values[2 * r + 1], _mm_unpackhi_epi16(diff, zero));
            }
            const __m128i qa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
            const __m128i ta = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dd));
            const __m128i da = _mm_or_si128(_mm_subs_epu8(qa, ta), _mm_subs_epu8(ta, qa));
            directions[0] = _mm_add_epi16(directions[0], _mm_unpacklo_epi8(da, zero));
            directions[1] = _mm_add_epi16(directions[1], _mm_unpackhi_epi8(da, zero));
            const __m128i qb = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(q + 16));
            const __m128i tb = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(dd + 16));
            const __m128i db = _mm_or_si128(_mm_subs_epu8(qb, tb), _mm_subs_epu8(tb, qb));
            directions[2] = _mm_add_epi16(directions[2], _mm_unpacklo_epi8(db, zero));
        }
        ++anglesDone;
        if (++anglesSinceTest == (anglesDone <= kSearchEarlyAngles ? 2 : kSearchLateTestAngles)) {
            anglesSinceTest = 0;
            if (!flush())
                return;
        }
    }
    flush();
}
#endif

// stencilBlockCosts in the widest registers the processor and the ring count allow.
void stencilBlockCostsVector(const SearchJob &job, int x, int y, bool alive[kSearchBlock], int64_t sums[kSearchBlock])
{
    if (job.rings > kSearchLaneRings) {
        stencilBlockCosts(job, x, y, alive, sums);
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2) {
        stencilBlockCostsAvx2(job, x, y, alive, sums);
        return;
    }
#endif
#if defined(__SSE2__)
    for (int half = 0; half < 2; ++half)
        stencilHalfBlockCostsSse2(job, x, y, half, alive + half * kStencilHalfBlock, sums + half * kStencilHalfBlock);
#else
    stencilBlockCosts(job, x, y, alive, sums);
#endif
}

// Searches rows firstRow, firstRow + rowStep, .. below endRow of the candidates, a tile of
// 64 columns at a time.
void stencilSearchRows(const SearchJob &job, int firstRow, int endRow, int rowStep, StencilSliceBest *bests)
{
    const int w = job.width, h = job.height, e = job.extent;
    const int blockEnd = e + (w - 2 * e) / kSearchBlock * kSearchBlock; // columns of whole blocks
    for (int tile = e; tile < blockEnd; tile += kSearchTileBlocks * kSearchBlock) {
        if (job.control && job.control->cancel.load(std::memory_order_relaxed))
            return;
        const int tileEnd = std::min(blockEnd, tile + kSearchTileBlocks * kSearchBlock);
        for (int y = firstRow; y < endRow; y += rowStep) {
            const uint8_t *forbiddenRow = job.forbidden + size_t(y) * size_t(w);
            const bool rowInside = y + job.minDy >= 0 && y + job.maxDy < h;
            for (int x = tile; x < tileEnd; x += kSearchBlock) {
                bool alive[kSearchBlock];
                bool any = false;
                for (int j = 0; j < kSearchBlock; ++j) {
                    alive[j] = forbiddenRow[x + j] == 0;
                    any = any || alive[j];
                }
                if (!any)
                    continue;
                if (rowInside && x + job.minDx >= 0 && x + kSearchBlock - 1 + job.maxDx < w) {
                    int64_t sums[kSearchBlock];
                    stencilBlockCostsVector(job, x, y, alive, sums);
                    for (int j = 0; j < kSearchBlock; ++j)
                        if (alive[j] && job.blockPoints > 0)
                            stencilKeepCandidate(job, bests, x + j, y, sums[j], job.blockPoints);
                    continue;
                }
                for (int j = 0; j < kSearchBlock; ++j) {
                    int64_t sum = 0;
                    int points = 0;
                    if (alive[j] && stencilCandidateCost(job, x + j, y, sum, points))
                        stencilKeepCandidate(job, bests, x + j, y, sum, points);
                }
            }
        }
    }
    // The columns short of a whole block.
    for (int y = firstRow; y < endRow; y += rowStep) {
        const uint8_t *forbiddenRow = job.forbidden + size_t(y) * size_t(w);
        for (int x = blockEnd; x + e < w; ++x) {
            int64_t sum = 0;
            int points = 0;
            if (forbiddenRow[x] == 0 && stencilCandidateCost(job, x, y, sum, points))
                stencilKeepCandidate(job, bests, x, y, sum, points);
        }
    }
    if (job.control && rowStep == 1)
        job.control->rowsDone.fetch_add(endRow - firstRow, std::memory_order_relaxed);
}

// A band of rows; the column range carries the row step (the first passes look at some
// rows only).
void stencilSearchBand(TaskFuncParams task)
{
    const auto *job = static_cast<const SearchJob *>(task.job);
    StencilSliceBest *bests = job->bandBests + size_t(task.sliceIndex) * size_t(job->slices);
    MP_RunSimd([&] { stencilSearchRows(*job, task.firstRow, task.endRow, task.firstColumn, bests); });
}

// Marks every pixel of the disk around (cx, cy) whose row and column offsets stay within
// trunc(R) and for which dx^2 < R^2 - dy^2.
void markDisk(uint8_t *mask, int w, int h, int64_t cx, int64_t cy, float R)
{
    if (!(R > 0.0f))
        R = 0.001f;
    const int64_t m = int64_t(std::min(R, 4.0e9f));
    const float R2 = R * R;
    const int64_t dyFirst = std::max(-m, -cy), dyLast = std::min(m, int64_t(h) - 1 - cy);
    const int64_t dxFirst = std::max(-m, -cx), dxLast = std::min(m, int64_t(w) - 1 - cx);
    for (int64_t dy = dyFirst; dy <= dyLast; ++dy) {
        const float limit = R2 - float(dy * dy);
        uint8_t *row = mask + size_t(cy + dy) * size_t(w);
        for (int64_t dx = dxFirst; dx <= dxLast; ++dx)
            if (float(dx * dx) < limit)
                row[cx + dx] = 1;
    }
}

// ---- Planes kept between searches
//
// The painter searches the same picture again after every placement and move: what a
// search makes of the picture alone (the shrunk working image, the colour directions, the
// forbidden plane's memory) is kept for the next search, as long as that one comes with
// the same image pointer, size, working size and contents. The contents are compared by a
// 64-bit fingerprint of every pixel, far cheaper than the planes it saves.

struct SearchOutcome {
    int code = -3;
    float x = -1.0f;
    float y = -1.0f;
    float meanError = 0.0f;
    int rows = 0; // rows of candidates searched
};

struct StencilSearchPlanes {
    const uint16_t *image = nullptr;
    int W = 0, H = 0;    // the image's size
    int w = 0, h = 0;    // the working size
    bool shrunk = false; // the working image is the shrunk one, not the image itself
    uint64_t fingerprint = 0;
    bool valid = false; // directions (and the shrunk image) belong to the key above
    std::unique_ptr<uint16_t[]> reduced;
    std::unique_ptr<uint8_t[]> directions;
    std::unique_ptr<uint8_t[]> forbidden; // cleared and marked by every search
    // The last search's answer on these planes and what it was asked: the table's
    // destinations and radii, the searched entry, the settings and the number of slices.
    bool answered = false;
    int index = -1, tableSize = 0, slices = 0;
    MP_StencilSearchSettingsRecord settings;
    std::vector<float> question;
    SearchOutcome answer;
};

std::mutex g_StencilPlanesMutex;
std::unique_ptr<StencilSearchPlanes> g_StencilPlanes;

// A search takes the kept planes for itself (none while another search holds them) and
// hands them back at its end, so that searches on several threads never share planes.
std::unique_ptr<StencilSearchPlanes> takeStencilPlanes()
{
    const std::lock_guard<std::mutex> lock(g_StencilPlanesMutex);
    return std::move(g_StencilPlanes);
}

void keepStencilPlanes(std::unique_ptr<StencilSearchPlanes> planes)
{
    const std::lock_guard<std::mutex> lock(g_StencilPlanesMutex);
    g_StencilPlanes = std::move(planes);
}

constexpr uint64_t kStencilFingerprintPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kStencilFingerprintPrime2 = 0xC2B2AE3D27D4EB4Full;

uint64_t stencilFingerprintRound(uint64_t acc, uint64_t word)
{
    acc += word * kStencilFingerprintPrime2;
    acc = (acc << 31) | (acc >> 33);
    return acc * kStencilFingerprintPrime1;
}

uint64_t stencilFingerprintMix(uint64_t h)
{
    h ^= h >> 33;
    h *= kStencilFingerprintPrime2;
    h ^= h >> 29;
    h *= kStencilFingerprintPrime1;
    return h ^ (h >> 32);
}

struct StencilFingerprintJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    uint64_t *rowPrints = nullptr;
};

// One fingerprint per row, in four independent streams of 16-bit values so that the
// multiplications overlap; rows are summed up in order afterwards, whatever the bands.
void stencilFingerprintRows(TaskFuncParams task)
{
    const auto *job = static_cast<const StencilFingerprintJob *>(task.job);
    const size_t values = size_t(job->width) * 3;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *row = job->image + size_t(y) * values;
        uint64_t acc[4] = {kStencilFingerprintPrime1 + uint64_t(y), kStencilFingerprintPrime2, uint64_t(y) << 32,
                           ~uint64_t(y)};
        size_t i = 0;
        for (; i + 16 <= values; i += 16)
            for (int s = 0; s < 4; ++s) {
                uint64_t word;
                std::memcpy(&word, row + i + 4 * size_t(s), sizeof(word));
                acc[s] = stencilFingerprintRound(acc[s], word);
            }
        for (; i < values; ++i)
            acc[0] = stencilFingerprintRound(acc[0], row[i]);
        uint64_t h = acc[0];
        for (int s = 1; s < 4; ++s)
            h = stencilFingerprintRound(h, acc[s]);
        job->rowPrints[y] = stencilFingerprintMix(h);
    }
}

// Zero when the row table cannot be had: such a search keeps nothing.
uint64_t stencilFingerprint(const uint16_t *image, int W, int H, int threads)
{
    std::unique_ptr<uint64_t[]> rowPrints(new (std::nothrow) uint64_t[size_t(H)]);
    if (!rowPrints)
        return 0;
    StencilFingerprintJob job;
    job.width = W;
    job.height = H;
    job.image = image;
    job.rowPrints = rowPrints.get();
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(stencilFingerprintRows, &task, H, threads);
    uint64_t h = stencilFingerprintMix(uint64_t(W) << 32 | uint32_t(H));
    for (int y = 0; y < H; ++y)
        h = stencilFingerprintRound(h, rowPrints[size_t(y)]);
    return stencilFingerprintMix(h) | 1u;
}

// The search proper on the working image (w x h) and its colour directions; `forbidden`
// is a plane of w x h bytes to mark.
SearchOutcome stencilSearchCandidates(MP_StencilSearchControl *control, int count, int index, const float *dstX,
                                      const float *dstY, const float *radius, int W, int H, const uint16_t *work,
                                      uint8_t *directions, uint8_t *forbidden, int w, int h, int T,
                                      const MP_StencilSearchSettingsRecord &settings)
{
    SearchOutcome outcome;
    {
        // Cleared in bands: the first touch of a fresh plane costs as much as the clearing.
        StencilPlaneJob clear;
        clear.width = w;
        clear.height = h;
        clear.plane = forbidden;
        TaskFuncParams task{};
        task.job = &clear;
        MP_MT_RunRowBands(stencilClearRows, &task, h, T);
    }

    // Forbidden area: a source centre here would put its disk onto a destination disk.
    const float side = float(std::min(w, h));
    const float onePixel = 1.0f / float(std::min(W, H));
    const int tableSize = std::clamp(count, 0, MP_MAX_STENCILS);
    auto forbid = [&](int i) {
        if (!std::isfinite(radius[i]) || !std::isfinite(dstX[i]) || !std::isfinite(dstY[i]))
            return;
        const float R = (radius[i] + radius[index] + onePixel) * side;
        markDisk(forbidden, w, h, truncCoordinate(float(w) * dstX[i]), truncCoordinate(float(h) * dstY[i]), R);
    };
    for (int i = 0; i < tableSize; ++i)
        forbid(i);
    if (index >= tableSize)
        forbid(index);

    const int n = std::max(2, settings.ringCount);
    const float Rp = radius[index] * side;
    if (!std::isfinite(Rp))
        return outcome;
    // Candidates keep trunc(Rp) pixels from every edge; a negative radius limits nothing.
    const int E = std::max(0, int(std::min(Rp, 1.0e9f)));
    if (2 * int64_t(E) >= w || 2 * int64_t(E) >= h)
        return outcome;
    const float o = std::max(1.0f, settings.sampleDensity * kTwoPi * Rp);
    const int A = int(o);
    const int cx = int(float(w) * dstX[index]);
    const int cy = int(float(h) * dstY[index]);

    std::vector<int> offsets(size_t(A) * size_t(n) * 2);
    std::vector<DestinationSample> destination(size_t(A) * size_t(n));
    std::vector<uint8_t> angleUsable(static_cast<size_t>(A));
    for (int a = 0; a < A; ++a) {
        const float theta = float(a) / o * kTwoPi;
        const float s = std::sin(theta), c = std::cos(theta);
        for (int k = 0; k < n; ++k) {
            const float rho =
                (float(k) * settings.innerRingFactor + float(n - 1 - k) * settings.outerRingFactor) * Rp / float(n - 1);
            const size_t i = size_t(a) * size_t(n) + size_t(k);
            offsets[2 * i] = int(rho * s);
            offsets[2 * i + 1] = int(rho * c);
        }
        const int ox = cx + offsets[size_t(a) * size_t(n) * 2], oy = cy + offsets[size_t(a) * size_t(n) * 2 + 1];
        angleUsable[size_t(a)] = ox >= 0 && ox < w && oy >= 0 && oy < h;
        if (!angleUsable[size_t(a)])
            continue;
        for (int k = 0; k < n; ++k) {
            const size_t i = size_t(a) * size_t(n) + size_t(k);
            const int px = cx + offsets[2 * i], py = cy + offsets[2 * i + 1];
            // Inner rings lie inside the outer one, so they are inside the image too.
            const uint16_t *p = work + (size_t(py) * size_t(w) + size_t(px)) * 3;
            DestinationSample &d = destination[i];
            d.r = p[0];
            d.g = p[1];
            d.b = p[2];
            colourDirection(p, d.dirR, d.dirG, d.dirB);
        }
    }

    // Every sample of the destination repeated for a block of candidates; the outer ring's
    // reach over the usable angles.
    std::vector<uint16_t> blockValues(size_t(A) * size_t(n) * kSearchLanes);
    std::vector<uint8_t> blockDirections(blockValues.size());
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    for (int a = 0; a < A; ++a) {
        if (angleUsable[size_t(a)] == 0)
            continue;
        const int dx = offsets[size_t(a) * size_t(n) * 2], dy = offsets[size_t(a) * size_t(n) * 2 + 1];
        minDx = std::min(minDx, dx), maxDx = std::max(maxDx, dx);
        minDy = std::min(minDy, dy), maxDy = std::max(maxDy, dy);
        for (int k = 0; k < n; ++k) {
            const size_t i = size_t(a) * size_t(n) + size_t(k);
            const DestinationSample &d = destination[i];
            const int values[3] = {d.r, d.g, d.b}, directions[3] = {d.dirR, d.dirG, d.dirB};
            for (int lane = 0; lane < kSearchLanes; ++lane) {
                blockValues[i * kSearchLanes + size_t(lane)] = uint16_t(values[lane % 3]);
                blockDirections[i * kSearchLanes + size_t(lane)] = uint8_t(directions[lane % 3]);
            }
        }
    }

    // The search's own record: a search on another thread fills its own.
    const int rows = h - 2 * E;
    const int bands = (rows + kSearchBandRows - 1) / kSearchBandRows;
    // A first pass over every 64th row finds low costs in every slice early, so that the
    // full pass gives most candidates up after a few angles; its bands are kept after the
    // full pass's.
    int allBands = bands;
    for (const int step : kSearchSurveySteps)
        allBands += (rows + kSearchSurveyBandRows * step - 1) / (kSearchSurveyBandRows * step);
    std::vector<StencilSliceBest> bandBests(size_t(allBands) * size_t(T));
    std::unique_ptr<std::atomic<int64_t>[]> sliceBests(new std::atomic<int64_t>[size_t(T)]);
    for (int s = 0; s < T; ++s)
        sliceBests[size_t(s)] = kSearchNoBound;
    int usableAngles = 0;
    for (const uint8_t usable : angleUsable)
        usableAngles += usable != 0 ? 1 : 0;
    SearchJob job;
    job.width = w;
    job.height = h;
    job.image = work;
    job.directions = directions;
    job.forbidden = forbidden;
    job.rings = n;
    job.angles = A;
    job.offsets = offsets.data();
    job.destination = destination.data();
    job.angleUsable = angleUsable.data();
    job.blockValues = blockValues.data();
    job.blockDirections = blockDirections.data();
    job.minDx = minDx, job.maxDx = maxDx, job.minDy = minDy, job.maxDy = maxDy;
    job.blockPoints = usableAngles * n;
    job.extent = E;
    job.initialBest = int64_t(std::ceil(double(n) * double(o) * 3.0 * 65535.0));
    job.slices = T;
    job.bandBests = bandBests.data();
    job.sliceBests = sliceBests.get();
    job.control = control;
    outcome.rows = rows;
    if (control) {
        control->rowsDone = 0;
        control->rowsTotal = rows;
    }

    TaskFuncParams task{};
    task.job = &job;
    task.sliceCount = allBands;
    int bandSlot = bands;
    for (const int step : kSearchSurveySteps) {
        task.firstColumn = step;
        for (int first = 0; first < rows; first += kSearchSurveyBandRows * step) {
            task.sliceIndex = bandSlot++;
            task.firstRow = E + first;
            task.endRow = std::min(E + rows, task.firstRow + kSearchSurveyBandRows * step);
            MP_MT_AddTask(stencilSearchBand, &task);
        }
        MP_MT_WaitForTasks();
    }
    task.firstColumn = 1;
    for (int band = 0; band < bands; ++band) {
        task.sliceIndex = band;
        task.firstRow = E + band * kSearchBandRows;
        task.endRow = std::min(E + rows, task.firstRow + kSearchBandRows);
        MP_MT_AddTask(stencilSearchBand, &task);
    }
    MP_MT_WaitForTasks();
    if (control && control->cancel.load()) {
        outcome.code = -4;
        return outcome;
    }

    // Each slice's first lowest cost in row order, then the slice of the lowest mean error.
    float chosenError = std::numeric_limits<float>::infinity();
    for (int s = 0; s < T; ++s) {
        StencilSliceBest best;
        for (int band = 0; band < allBands; ++band) {
            const StencilSliceBest &found = bandBests[size_t(band) * size_t(T) + size_t(s)];
            if (found.points > 0 && best.takes(found.sum, found.x, found.y))
                best = found;
        }
        const float meanError = best.points > 0 ? float(best.sum) / 65535.0f / 3.0f / float(best.points)
                                                : std::numeric_limits<float>::infinity();
        if (s == 0 || meanError < chosenError) {
            chosenError = meanError;
            outcome.x = float(best.x) / float(w);
            outcome.y = float(best.y) / float(h);
        }
    }
    outcome.code = (outcome.x < 0.0f || outcome.y < 0.0f) ? -3 : 0;
    outcome.meanError = outcome.code == 0 ? chosenError : 0.0f;
    return outcome;
}

SearchOutcome searchBestSource(MP_StencilSearchControl *control, float scale, int count, int index, const float *dstX,
                               const float *dstY, const float *radius, int W, int H, const uint16_t *image)
{
    SearchOutcome outcome;
    // Working size: shrink in 1 % steps down to the share of pixels the scale allows.
    float fw = float(W), fh = float(H);
    if (scale < 1.0f) {
        const float share = 0.9f * std::max(scale, 0.0f) + 0.1f;
        const float budget = share * float(W) * float(H);
        while (fw * fh > budget) {
            fw *= 0.99f;
            fh *= 0.99f;
        }
    }
    const int w = std::max(1, int(fw));
    const int h = std::max(1, int(fh));

    const int T = sliceCount();
    std::unique_ptr<StencilSearchPlanes> planes = takeStencilPlanes();
    if (!planes)
        planes.reset(new (std::nothrow) StencilSearchPlanes);
    if (!planes) {
        outcome.code = -1;
        return outcome;
    }
    // Handed back on every way out; planes of a search that failed midway are not kept.
    const struct KeptPlanes {
        std::unique_ptr<StencilSearchPlanes> &planes;
        ~KeptPlanes() { keepStencilPlanes(std::move(planes)); }
    } kept{planes};
    const uint64_t fingerprint = stencilFingerprint(image, W, H, T);
    StencilSearchPlanes &p = *planes;
    const bool shrunk = scale < 1.0f;
    if (!(p.valid && fingerprint != 0 && p.image == image && p.W == W && p.H == H && p.w == w && p.h == h &&
          p.shrunk == shrunk && p.fingerprint == fingerprint)) {
        const size_t pixels = size_t(w) * size_t(h);
        if (p.w != w || p.h != h || !p.directions) {
            p.reduced.reset();
            p.directions.reset();
            p.forbidden.reset();
            p.directions.reset(new (std::nothrow) uint8_t[pixels * 3]);
            p.forbidden.reset(new (std::nothrow) uint8_t[pixels]);
        }
        p.valid = false;
        p.answered = false;
        p.image = image;
        p.W = W, p.H = H, p.w = w, p.h = h;
        p.shrunk = shrunk;
        p.fingerprint = fingerprint;
        if (shrunk && !p.reduced)
            p.reduced.reset(new (std::nothrow) uint16_t[pixels * 3]);
        if (!p.directions || !p.forbidden || (shrunk && !p.reduced)) {
            planes.reset();
            outcome.code = -1;
            return outcome;
        }
        if (shrunk)
            MP_MT_ResampleRGB16(float(w), float(h), float(w), float(W), float(H), 0.0f, 0.0f, float(W), float(H), image,
                                p.reduced.get());
        SearchJob directionJob;
        directionJob.width = w;
        directionJob.height = h;
        directionJob.image = shrunk ? p.reduced.get() : image;
        directionJob.directions = p.directions.get();
        TaskFuncParams task{};
        task.job = &directionJob;
        MP_MT_RunRowBands(stencilDirectionRows, &task, h, T);
        p.valid = fingerprint != 0;
    }
    const uint16_t *work = shrunk ? p.reduced.get() : image;

    // The same question on the same picture has the same answer: the painter asks it again
    // when the click that placed a correction ends.
    const int tableSize = std::clamp(count, 0, MP_MAX_STENCILS);
    std::vector<float> question;
    question.reserve(size_t(tableSize + 1) * 3);
    for (int i = 0; i < tableSize; ++i)
        question.insert(question.end(), {dstX[i], dstY[i], radius[i]});
    question.insert(question.end(), {dstX[index], dstY[index], radius[index]});
    const MP_StencilSearchSettingsRecord settings = MP_StencilSearchSettings;
    const bool cancelled = control && control->cancel.load();
    if (p.valid && p.answered && !cancelled && p.index == index && p.tableSize == tableSize && p.slices == T &&
        p.settings.ringCount == settings.ringCount && p.settings.innerRingFactor == settings.innerRingFactor &&
        p.settings.outerRingFactor == settings.outerRingFactor && p.settings.sampleDensity == settings.sampleDensity &&
        p.question.size() == question.size() &&
        std::memcmp(p.question.data(), question.data(), question.size() * sizeof(float)) == 0) {
        if (control) {
            control->rowsTotal = p.answer.rows;
            control->rowsDone = p.answer.rows;
        }
        return p.answer;
    }
    p.answered = false;
    outcome = stencilSearchCandidates(control, count, index, dstX, dstY, radius, W, H, work, p.directions.get(),
                                      p.forbidden.get(), w, h, T, settings);
    if (p.valid && outcome.code != -1 && outcome.code != -4) {
        p.answered = true;
        p.index = index;
        p.tableSize = tableSize;
        p.slices = T;
        p.settings = settings;
        p.question = std::move(question);
        p.answer = outcome;
    }
    return outcome;
}

// ---- Variation view

struct VariationJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    int16_t *grey = nullptr;
    float *curve = nullptr;
    float exponent = 1.0f;
    int blend = 0; // share of the relief in 1/256
};

void greyBand(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    const uint16_t *p = job->source + first * 3;
    for (size_t i = first; i < end; ++i, p += 3)
        job->grey[i] = int16_t((int(p[0]) + 2 * int(p[1]) + int(p[2])) >> 3);
}

void stencilsCurveSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    for (int i = task.firstRow; i < task.endRow; ++i)
        job->curve[i] = std::pow(float(i) / 65535.0f, job->exponent) * 65535.0f;
}

void reliefBand(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    const int w = job->width;
    const int h = job->height;
    const int b = job->blend;
    // 16385 x 2^-47 is about 1 / (8 x 32767^2): the largest sum maps to just below 1.
    const float sumScale = 16385.0f * 7.105427357601002e-15f;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const int16_t *rows[3] = {job->grey + size_t(std::max(y - 1, 0)) * size_t(w), job->grey + size_t(y) * size_t(w),
                                  job->grey + size_t(std::min(y + 1, h - 1)) * size_t(w)};
        const uint16_t *src = job->source + size_t(y) * size_t(w) * 3;
        uint16_t *dst = job->destination + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
            const int g = rows[1][x];
            int64_t S = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const int64_t diff = g - rows[j][xs[i]];
                    S += diff * diff; // the centre adds 0
                }
            const float d = std::sqrt(float(S) * sumScale) * 65535.0f;
            const int m = b * int(job->curve[std::min(int(d), 65535)]);
            for (int c = 0; c < 3; ++c)
                dst[3 * x + c] = uint16_t((int(src[3 * x + c]) * (256 - b) + m) >> 8);
        }
    }
}

} // namespace

int MP_StencilFindBestMatch(float scale, int count, int index, const float *dstX, const float *dstY,
                            const float *radius, int width, int height, const uint16_t *image, float *outX, float *outY)
{
    return MP_StencilFindBestMatchControlled(nullptr, scale, count, index, dstX, dstY, radius, width, height, image,
                                             outX, outY);
}

int MP_StencilFindBestMatchControlled(MP_StencilSearchControl *control, float scale, int count, int index,
                                      const float *dstX, const float *dstY, const float *radius, int width, int height,
                                      const uint16_t *image, float *outX, float *outY)
{
    const double start = MP_GetTimeStamp();
    SearchOutcome outcome;
    if (dstX == nullptr || dstY == nullptr || radius == nullptr || outX == nullptr || outY == nullptr ||
        image == nullptr || index < 0 || index >= MP_MAX_STENCILS) {
        outcome.code = -2;
    } else if (!inUnitRange(dstX[index]) || !inUnitRange(dstY[index]) || width < 1 || height < 1) {
        *outX = -1.0f;
        *outY = -1.0f;
    } else {
        outcome = searchBestSource(control, scale, count, index, dstX, dstY, radius, width, height, image);
        *outX = outcome.x;
        *outY = outcome.y;
    }
    if (MP_UI_GetLogOutput() != 0 && radius != nullptr && index >= 0 && index < MP_MAX_STENCILS)
        std::printf("%6.2f ms - MP_StencilFindBestMatch - r=%5.3f - ME: %8.6f - Circle: %d \n", MP_GetElapsedMs(start),
                    radius[index], outcome.meanError, MP_StencilSearchSettings.ringCount);
    return outcome.code;
}

void MP_StencilReleaseSearchPlanes()
{
    takeStencilPlanes().reset();
}

void MP_ApplyStencils(int count, const float *dstX, const float *dstY, const float *radius, const float *srcX,
                      const float *srcY, int width, int height, uint16_t *destination, const uint16_t *source)
{
    if (dstX == nullptr || dstY == nullptr || radius == nullptr || srcX == nullptr || srcY == nullptr ||
        destination == nullptr || source == nullptr || width < 1 || height < 1)
        return;
    const float side = float(std::min(width, height));
    const size_t stride = size_t(width) * 3;
    for (int i = 0; i < std::min(count, MP_MAX_STENCILS); ++i) {
        if (!inUnitRange(dstX[i]) || !inUnitRange(dstY[i]) || !inUnitRange(srcX[i]) || !inUnitRange(srcY[i]) ||
            !std::isfinite(radius[i]))
            continue;
        float R = side * radius[i];
        const int64_t m = int64_t(std::clamp(R, -1.0f, 4.0e9f));
        if (R <= 0.0f)
            R = 0.001f;
        const float R2 = R * R;
        const int64_t dcx = int64_t(float(width) * dstX[i]), dcy = int64_t(float(height) * dstY[i]);
        const int64_t scx = int64_t(float(width) * srcX[i]), scy = int64_t(float(height) * srcY[i]);
        // Offsets for which both pixels lie inside the image; the rest would be skipped.
        const int64_t dyFirst = std::max({-m, -dcy, -scy});
        const int64_t dyLast = std::min({m, int64_t(height) - 1 - dcy, int64_t(height) - 1 - scy});
        const int64_t dxFirst = std::max({-m, -dcx, -scx});
        const int64_t dxLast = std::min({m, int64_t(width) - 1 - dcx, int64_t(width) - 1 - scx});
        for (int64_t dy = dyFirst; dy <= dyLast; ++dy) {
            uint16_t *dstRow = destination + size_t(dcy + dy) * stride;
            const uint16_t *srcRow = source + size_t(scy + dy) * stride;
            for (int64_t dx = dxFirst; dx <= dxLast; ++dx) {
                const float r2 = float(dx * dx + dy * dy);
                if (!(r2 < R2))
                    continue;
                const float q = r2 / R2;
                const int weight = int((1.0f - q * q) * 4096.0f);
                uint16_t *d = dstRow + size_t(dcx + dx) * 3;
                const uint16_t *s = srcRow + size_t(scx + dx) * 3;
                for (int c = 0; c < 3; ++c)
                    d[c] = uint16_t((weight * int(s[c]) + (4096 - weight) * int(d[c])) >> 12);
            }
        }
    }
}

void MP_CalcStencilVariation(float strength, int width, int height, const uint16_t *source, uint16_t *destination)
{
    if (source == nullptr || destination == nullptr || width < 1 || height < 1)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    std::unique_ptr<int16_t[]> grey(new (std::nothrow) int16_t[pixels]);
    std::unique_ptr<float[]> curve(new (std::nothrow) float[MP_LUT_SIZE]);
    const auto params = std::unique_ptr<MP_Params>(new (std::nothrow) MP_Params{});
    if (!grey || !curve || !params)
        return;
    // Strengths outside 0..1 would give the relief a share above 256/256.
    const float x = std::clamp(strength, 0.0f, 1.0f);
    const int T = sliceCount();

    VariationJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    job.grey = grey.get();
    job.curve = curve.get();
    job.exponent = 2.0f * (0.8f - 0.5f * x);
    job.blend = int((0.04f * x + 0.96f) * 256.0f);
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(greyBand, &task, height, T);

    // Kernel size 6 in 2 passes. The banded blur gives the same plane as the
    // single-threaded one; that one only steps in when its work plane cannot be had.
    if (MP_MT_BlurShortBufferKernelSize(6, 2, width, height, grey.get(), grey.get(), 0, 2) != MP_SUCCESS) {
        params->p[0][0] = 6.0f;
        params->p[1][0] = 2.0f;
        MP_BlurShortBuffer(width, height, grey.get(), grey.get(), 0, 2, params.get());
    }

    MP_MT_RunTableSlices(stencilsCurveSlice, &task, T);
    MP_MT_RunRowBands(reliefBand, &task, height, T);
    grey.reset();
    curve.reset();

    // Stretch the relief to the full range.
    *params = MP_Params{};
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->previewscalingfactor = 1.0f;
    MP_GetLuminanceMinMax(width, height, destination, &params->lummin, &params->lummax);
    params->p[0][0] = 0.0f;   // layer mode
    params->p[0][1] = 100.0f; // opacity
    MP_DispatchKernel(MP_KernelTable(), "MP_calcPixelautomaticbwpoint", width, height, destination, destination, 6, 6,
                      params.get());
}
