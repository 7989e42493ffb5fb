#include "masks/brush_paint.h"

#include "core/blur.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace
{

constexpr int kSpBrushSide = MP_SPBRUSH_SIZE;
constexpr int kSpBrushCentre = MP_SPBRUSH_CENTER;
constexpr size_t kSpBrushPixels = size_t(kSpBrushSide) * size_t(kSpBrushSide);
constexpr int kSpBrushMaxRadius = 705;
// Capacity of each frontier list of the region grow; a point refused because the next
// frontier is full stays free and may be reached later from another point.
constexpr int kSpBrushFrontierCapacity = 11311;
constexpr int kSpBrushGrowIterations = kSpBrushSide * kSpBrushSide;

// The planes of one thread's brush. The stamp lives as long as the thread; the others are
// made on the first stamp computation. The attenuation table is kept between stamps and
// rebuilt only when the edge exponent changes.
struct SpBrushState {
    std::unique_ptr<uint16_t[]> shape;       // the stamp
    std::unique_ptr<uint16_t[]> window;      // the stamp's soft rim while it is blurred
    std::unique_ptr<uint16_t[]> edges;       // edge strength inside the disc, 65535 outside
    std::unique_ptr<uint8_t[]> region;       // 0 free, 1 outside the disc, 2 reached
    std::unique_ptr<uint32_t[]> frontiers;   // plane indices of the current and next frontier
    std::unique_ptr<uint16_t[]> work;        // the soft rim blur's work plane
    std::unique_ptr<uint16_t[]> attenuation; // energy lost per unit of edge strength above the threshold
    float attenuationExponent = -1.0f;
    // The part of the stamp that may hold weights (rows and columns, end exclusive); the
    // rest of the plane is 0. A brush is computed and cleared only within its own part, so
    // a small brush costs what its disc covers rather than the whole plane.
    int boxTop = 0, boxBottom = 0, boxLeft = 0, boxRight = 0;
    // Without edge detection the stamp depends on the brush settings alone, not on the
    // image or the position: a stamp computed whole for these settings is kept while only
    // the position changes.
    bool reusable = false;
    uint64_t generation = 0; // counts the computations that touched the stamp
    int reusableType = 0, reusableRadius = 0, reusableSoftness = 0;
    float reusableOpacity = 0.0f;
};

thread_local SpBrushState spBrushThreadState;

// A square of the plane around its centre, reach pixels each way, cut to the plane.
struct SpBrushBox {
    int top, bottom, left, right;
    bool empty() const { return bottom <= top || right <= left; }
};

SpBrushBox spBrushBoxOf(int reach)
{
    const int a = std::max(0, kSpBrushCentre - reach), b = std::min(kSpBrushSide, kSpBrushCentre + reach + 1);
    return {a, b, a, b};
}

// How far from the centre a brush of radius r can leave weights: a ray loses
// trunc(65536 / length) <= 65536 / r - 1 a step and so runs at most 65535 r / (65536 - r) + 1
// unit steps, and raises the pixels beside its last one; the region grow stays in the disc.
int spBrushReach(int r)
{
    return int(int64_t(65535) * r / (65536 - r)) + 4;
}

// Zeroes what the stamp holds beyond `box` (within the state's box) and empties the state's
// box: a computation that writes every value of `box` needs no more cleared.
void spBrushClearBeyond(SpBrushState &state, const SpBrushBox &box)
{
    uint16_t *shape = state.shape.get();
    const auto clear = [&](int row, int left, int right) {
        if (right > left)
            std::memset(shape + size_t(row) * kSpBrushSide + size_t(left), 0, size_t(right - left) * sizeof(uint16_t));
    };
    for (int row = state.boxTop; row < state.boxBottom; ++row) {
        if (row < box.top || row >= box.bottom || box.empty()) {
            clear(row, state.boxLeft, state.boxRight);
        } else {
            clear(row, state.boxLeft, std::min(state.boxRight, box.left));
            clear(row, std::max(state.boxLeft, box.right), state.boxRight);
        }
    }
    state.boxTop = state.boxBottom = state.boxLeft = state.boxRight = 0;
}

// Zeroes the stamp within the state's box and empties it.
void spBrushClearBox(SpBrushState &state)
{
    uint16_t *shape = state.shape.get();
    for (int row = state.boxTop; row < state.boxBottom; ++row)
        std::memset(shape + size_t(row) * kSpBrushSide + size_t(state.boxLeft), 0,
                    size_t(state.boxRight - state.boxLeft) * sizeof(uint16_t));
    state.boxTop = state.boxBottom = state.boxLeft = state.boxRight = 0;
}

uint16_t *spBrushShape(SpBrushState &state)
{
    if (!state.shape)
        state.shape.reset(new (std::nothrow) uint16_t[kSpBrushPixels]());
    return state.shape.get();
}

bool spBrushPlanes(SpBrushState &state)
{
    if (!spBrushShape(state))
        return false;
    if (!state.window)
        state.window.reset(new (std::nothrow) uint16_t[kSpBrushPixels]);
    if (!state.edges)
        state.edges.reset(new (std::nothrow) uint16_t[kSpBrushPixels]);
    if (!state.region)
        state.region.reset(new (std::nothrow) uint8_t[kSpBrushPixels]);
    if (!state.frontiers)
        state.frontiers.reset(new (std::nothrow) uint32_t[2 * size_t(kSpBrushFrontierCapacity)]);
    if (!state.work)
        state.work.reset(new (std::nothrow) uint16_t[kSpBrushPixels]);
    if (!state.attenuation) {
        state.attenuation.reset(new (std::nothrow) uint16_t[65536]);
        state.attenuationExponent = -1.0f;
    }
    return state.window && state.edges && state.region && state.frontiers && state.work && state.attenuation;
}

// A brush setting held to 0..1, a NaN counting as 0.
float spBrushUnit(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Runs fn(first, end) over the range [a, b) in three bands per engine thread, band k ending
// at trunc(a + k (b - a) / B) in single precision; empty bands are not queued. Rows of the
// disc differ in length and a busy machine delays some threads, so the smaller bands let
// the threads that are free take on more of them.
struct SpBrushBandJob : MP_JobBlock {
    void (*run)(const void *fn, int first, int end) = nullptr;
    const void *fn = nullptr;
};

void spBrushBandTask(TaskFuncParams task)
{
    const auto *job = static_cast<const SpBrushBandJob *>(task.job);
    job->run(job->fn, task.firstRow, task.endRow);
}

template <class Fn> void spBrushBands(int a, int b, const Fn &fn)
{
    if (b <= a)
        return;
    SpBrushBandJob job;
    job.fn = &fn;
    job.run = [](const void *f, int first, int end) { (*static_cast<const Fn *>(f))(first, end); };
    TaskFuncParams task{};
    task.job = &job;
    const int bands = 3 * std::max(1, MP_UI_GetThreadCount());
    task.sliceCount = bands;
    int start = a;
    for (int k = 1; k <= bands; ++k) {
        const int stop = k == bands ? b : std::min(b, int(float(a) + float(k) * float(b - a) / float(bands)));
        if (stop > start) {
            task.firstRow = start;
            task.endRow = stop;
            task.sliceIndex = k - 1;
            MP_MT_AddTask(spBrushBandTask, &task);
        }
        start = std::max(start, stop);
    }
    MP_MT_WaitForTasks();
}

inline void spBrushPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Row bands handed out centre first to the engine's threads and to one thread that needs
// their rows early (the region grow, which starts from the centre while the rows further
// out are still computed). That thread takes on the next free band itself rather than wait
// for the pool, and waits only for bands another thread is running. A band that throws
// counts as done and fails the feed.
class SpBrushRowFeed : public MP_JobBlock
{
public:
    template <class Fn>
    SpBrushRowFeed(int top, int bottom, const Fn &fn)
        : m_Run([](const void *f, int first, int end) { (*static_cast<const Fn *>(f))(first, end); }), m_Fn(&fn)
    {
        const int bands = std::clamp(3 * std::max(1, MP_UI_GetThreadCount()), 1, bottom - top > 0 ? bottom - top : 1);
        int start = top;
        for (int k = 1; k <= bands && start < bottom; ++k) {
            const int stop = k == bands ? bottom : std::max(start + 1, top + int(int64_t(k) * (bottom - top) / bands));
            const int distance = stop <= kSpBrushCentre   ? kSpBrushCentre - (stop - 1)
                                 : start > kSpBrushCentre ? start - kSpBrushCentre
                                                          : 0;
            m_Bands.push_back({start, stop, distance});
            start = stop;
        }
        std::stable_sort(m_Bands.begin(), m_Bands.end(),
                         [](const Band &a, const Band &b) { return a.distance < b.distance; });
        m_Done = std::make_unique<std::atomic<bool>[]>(m_Bands.size());
        for (size_t b = 0; b < m_Bands.size(); ++b)
            m_Done[b].store(false, std::memory_order_relaxed);
    }

    // Queues one task per engine thread; each takes bands until none is left.
    void start()
    {
        TaskFuncParams task{};
        task.job = this;
        const int threads = std::max(1, MP_UI_GetThreadCount());
        for (int k = 0; k < threads; ++k)
            MP_MT_AddTask(&SpBrushRowFeed::task, &task);
    }

    // Returns once every row within `distance` of the centre row is done.
    void need(int distance)
    {
        // While the bands it waits for run elsewhere, it pauses between looks and offers its
        // core every few looks, for a thread running them that lost its own.
        for (int looks = 1; distance > m_Ready; ++looks) {
            while (m_FirstPending < m_Bands.size() && m_Done[m_FirstPending].load(std::memory_order_acquire))
                ++m_FirstPending;
            if (m_FirstPending == m_Bands.size()) {
                m_Ready = INT_MAX;
                return;
            }
            // Every row nearer than the nearest band not done is done.
            m_Ready = m_Bands[m_FirstPending].distance - 1;
            if (distance <= m_Ready)
                return;
            if (runNext())
                continue;
            if (looks % 16 == 0)
                std::this_thread::yield();
            else
                spBrushPause();
        }
    }

    // Every band done and the tasks ended; false when a band failed.
    bool finish()
    {
        need(INT_MAX);
        MP_MT_WaitForTasks();
        return !m_Failed.load(std::memory_order_relaxed);
    }

    int ready() const { return m_Ready; }

private:
    struct Band {
        int first, end, distance;
    };

    static void task(TaskFuncParams params)
    {
        auto *feed = static_cast<SpBrushRowFeed *>(params.job);
        while (feed->runNext()) {
        }
    }

    bool runNext()
    {
        const size_t b = m_Next.fetch_add(1, std::memory_order_relaxed);
        if (b >= m_Bands.size())
            return false;
        try {
            m_Run(m_Fn, m_Bands[b].first, m_Bands[b].end);
        } catch (...) {
            m_Failed.store(true, std::memory_order_relaxed);
        }
        m_Done[b].store(true, std::memory_order_release);
        return true;
    }

    void (*m_Run)(const void *fn, int first, int end);
    const void *m_Fn;
    std::vector<Band> m_Bands;
    std::unique_ptr<std::atomic<bool>[]> m_Done;
    std::atomic<size_t> m_Next{0};
    std::atomic<bool> m_Failed{false};
    // Read by the needing thread alone.
    size_t m_FirstPending = 0;
    int m_Ready = -1;
};

// Raises a stamp pixel to v. Rays of different bands meet near the centre, so the larger
// value wins through an atomic compare; pixels beyond the plane are dropped (a ray running
// out at full length can step a few pixels past the 705-pixel radius).
inline void spBrushRaise(uint16_t *shape, int px, int py, uint16_t v)
{
    if (unsigned(px) >= unsigned(kSpBrushSide) || unsigned(py) >= unsigned(kSpBrushSide))
        return;
    std::atomic_ref<uint16_t> cell(shape[size_t(py) * kSpBrushSide + size_t(px)]);
    uint16_t current = cell.load(std::memory_order_relaxed);
    while (current < v && !cell.compare_exchange_weak(current, v, std::memory_order_relaxed)) {
    }
}

// Edge strength of the pixels first..end-1 of a row: the largest channel difference
// between a pixel and its twelve neighbours within city-block distance 2. rows[0..4] are
// the RGB rows two above to two below, value k of each lying over plane value k + shift;
// they must hold two pixels either side of the columns. `channelMax` holds 3 x 1414 values.
void spBrushEdgeRow(const uint16_t *const rows[5], int shift, int first, int end, uint16_t *out, uint16_t *channelMax)
{
    const uint16_t *up2 = rows[0], *up = rows[1], *centre = rows[2], *down = rows[3], *down2 = rows[4];
    const auto diff = [](int a, int b) { return a > b ? a - b : b - a; };
    // Per channel value first (the same offsets for every value), then per pixel.
    int k = first * 3 - shift;
    const int kEnd = end * 3 - shift;
#if defined(__x86_64__) && defined(__GNUC__)
    // Eight values at a time: |a - b| of unsigned 16-bit values is the sum of the two
    // saturated differences, and max(a, b) = (a -sat b) + b.
    const auto load = [](const uint16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    const auto absDiff = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); };
    const auto maxU16 = [](__m128i a, __m128i b) { return _mm_add_epi16(_mm_subs_epu16(a, b), b); };
    for (; k + 8 <= kEnd; k += 8) {
        const __m128i c = load(centre + k);
        __m128i m = maxU16(absDiff(c, load(centre + k - 3)), absDiff(c, load(centre + k + 3)));
        m = maxU16(m, maxU16(absDiff(c, load(centre + k - 6)), absDiff(c, load(centre + k + 6))));
        m = maxU16(m, maxU16(absDiff(c, load(up + k)), absDiff(c, load(down + k))));
        m = maxU16(m, maxU16(absDiff(c, load(up + k - 3)), absDiff(c, load(up + k + 3))));
        m = maxU16(m, maxU16(absDiff(c, load(down + k - 3)), absDiff(c, load(down + k + 3))));
        m = maxU16(m, maxU16(absDiff(c, load(up2 + k)), absDiff(c, load(down2 + k))));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(channelMax + k + shift), m);
    }
#endif
    for (; k < kEnd; ++k) {
        const int c = centre[k];
        int m = std::max(diff(c, centre[k - 3]), diff(c, centre[k + 3]));
        m = std::max(m, std::max(diff(c, centre[k - 6]), diff(c, centre[k + 6])));
        m = std::max(m, std::max(diff(c, up[k]), diff(c, down[k])));
        m = std::max(m, std::max(diff(c, up[k - 3]), diff(c, up[k + 3])));
        m = std::max(m, std::max(diff(c, down[k - 3]), diff(c, down[k + 3])));
        m = std::max(m, std::max(diff(c, up2[k]), diff(c, down2[k])));
        channelMax[k + shift] = uint16_t(m);
    }
    for (int j = first; j < end; ++j)
        out[j] = std::max(channelMax[j * 3], std::max(channelMax[j * 3 + 1], channelMax[j * 3 + 2]));
}

// Marks row sy of the region grow within `box`: 1 for a pixel outside the disc of squared
// radius r2 or on an edge at least `threshold` strong (the growth never enters either),
// 0 for a free one. `edges` is the row's edge strength, null when no edge can stop the
// growth.
void spBrushMarkRow(uint8_t *region, const uint16_t *edges, const SpBrushBox &box, int sy, int r2, int threshold)
{
    const int dy = sy - kSpBrushCentre;
    uint8_t *marks = region + size_t(sy) * kSpBrushSide;
    // The disc's columns on this row: |dx| <= h with h the integer root of r2 - dy^2.
    const int rest = r2 - dy * dy;
    int h = -1;
    if (rest >= 0) {
        h = int(std::sqrt(double(rest)));
        while ((h + 1) * (h + 1) <= rest)
            ++h;
        while (h * h > rest)
            --h;
    }
    const int discLeft = std::clamp(kSpBrushCentre - h, box.left, box.right);
    const int discRight = std::clamp(kSpBrushCentre + h + 1, discLeft, box.right);
    std::memset(marks + box.left, 1, size_t(discLeft - box.left));
    if (edges)
        for (int sx = discLeft; sx < discRight; ++sx)
            marks[sx] = int(edges[sx]) >= threshold ? 1 : 0;
    else
        std::memset(marks + discLeft, 0, size_t(discRight - discLeft));
    std::memset(marks + discRight, 1, size_t(box.right - discRight));
}

// Grows the region whose marks within `box` (the disc and its neighbours) spBrushMarkRow
// has set, and writes the whole box of the stamp. The growth itself only marks the pixels
// it reaches, in its own order (a full frontier refuses points that later ones may reach);
// the paraboloid, which depends on the position alone, is then written in bands.
// With a feed the marks are still being set while the growth runs: each step first waits
// for the rows it can reach (a step reaches one row further from the centre than the one
// before), and the paraboloid waits for all of them. False when the feed failed; the box
// is then not written.
bool spBrushRegionGrow(SpBrushState &state, const SpBrushBox &box, int r2, float o, SpBrushRowFeed *feed)
{
    uint16_t *shape = state.shape.get();
    uint8_t *region = state.region.get();
    const size_t centre = size_t(kSpBrushCentre) * kSpBrushSide + kSpBrushCentre;
    if (feed)
        feed->need(1);
    region[centre] = 2;

    // Frontier points are plane indices y * 1414 + x. Every admitted point lies inside the
    // disc of radius at most 705 around the centre, so its neighbours stay on the plane.
    constexpr ptrdiff_t kUp = -ptrdiff_t(kSpBrushSide), kDown = kSpBrushSide;
    uint32_t *current = state.frontiers.get();
    uint32_t *next = current + kSpBrushFrontierCapacity;
    current[0] = uint32_t(centre);
    int count = 1;
    for (int iteration = 0; iteration < kSpBrushGrowIterations && count > 0; ++iteration) {
        if (feed && iteration + 1 > feed->ready())
            feed->need(iteration + 1);
        int nextCount = 0;
        int k = 0;
        // While the next frontier has room for all four neighbours of a point, no capacity
        // check is needed: each neighbour is admitted (in the order up, left, right, down)
        // when free. Across a quadrant of the front the same neighbours are free from point
        // to point, so the branch is well predicted and only admitted points are written.
        for (; k < count && nextCount + 4 <= kSpBrushFrontierCapacity; ++k) {
            const uint32_t at = current[k];
            for (const ptrdiff_t step : {kUp, ptrdiff_t(-1), ptrdiff_t(1), kDown}) {
                const uint32_t n = uint32_t(ptrdiff_t(at) + step);
                uint8_t &mark = region[n];
                if (mark == 0) {
                    mark = 2;
                    next[nextCount++] = n;
                }
            }
        }
        // Near capacity a full next frontier refuses further points.
        for (; k < count && nextCount < kSpBrushFrontierCapacity; ++k) {
            const uint32_t at = current[k];
            for (const ptrdiff_t step : {kUp, ptrdiff_t(-1), ptrdiff_t(1), kDown}) {
                const uint32_t n = uint32_t(ptrdiff_t(at) + step);
                uint8_t &mark = region[n];
                if (mark != 0 || nextCount >= kSpBrushFrontierCapacity)
                    continue;
                mark = 2;
                next[nextCount++] = n;
            }
        }
        std::swap(current, next);
        count = nextCount;
    }
    if (feed && !feed->finish())
        return false;

    // The paraboloid falling to 0 at the rim in the reached pixels, 0 in all others of the
    // box; the centre keeps the full opacity. Every value of the box is written, without a
    // branch (a pixel not reached may lie beyond the rim, where the paraboloid is not used).
    const float scale = o * 65535.0f / float(r2);
    spBrushBands(box.top, box.bottom, [&](int first, int end) {
        for (int sy = first; sy < end; ++sy) {
            const int dy2 = (sy - kSpBrushCentre) * (sy - kSpBrushCentre);
            const uint8_t *marks = region + size_t(sy) * kSpBrushSide;
            uint16_t *row = shape + size_t(sy) * kSpBrushSide;
            MP_RunSimd(
                [&](int left, int right) {
                    for (int sx = left; sx < right; ++sx) {
                        const int dx = sx - kSpBrushCentre;
                        const auto v = uint16_t(int(float(r2 - dx * dx - dy2) * scale));
                        row[sx] = marks[sx] == 2 ? v : uint16_t(0);
                    }
                },
                box.left, box.right);
        }
    });
    shape[centre] = uint16_t(int(o * 65535.0f));
    return true;
}

// Casts the rays over a cleared stamp.
void spBrushRayCast(SpBrushState &state, int r, float o, int threshold)
{
    uint16_t *shape = state.shape.get();
    const uint16_t *edges = state.edges.get();
    const uint16_t *attenuation = state.attenuation.get();
    // One ray per pixel of circumference.
    const int rays = int(float(r) * 6.2831855f);
    const int opacity = int(o * 16384.0f);
    spBrushBands(0, rays, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            const float theta = (float(k) / float(rays)) * 3.1415927f * 2.0f;
            const int gx = -int(std::sin(theta) * float(r));
            const int gy = -int(std::cos(theta) * float(r));
            const float length = std::sqrt(float(gx * gx + gy * gy));
            // 16.16 fixed-point position and unit step.
            int x = kSpBrushCentre << 16, y = kSpBrushCentre << 16;
            int stepX = 0, stepY = 0, decay = 0;
            if (length > 0.0f) {
                stepX = int(float(gx) / length * 65536.0f);
                stepY = int(float(gy) / length * 65536.0f);
                decay = int(65536.0f / length);
            }
            int energy = 65535;
            for (;;) {
                const int px = x >> 16, py = y >> 16;
                if (unsigned(px) >= unsigned(kSpBrushSide) || unsigned(py) >= unsigned(kSpBrushSide))
                    break;
                const auto v = uint16_t((energy * opacity) >> 14);
                spBrushRaise(shape, px, py, v);
                spBrushRaise(shape, px - 1, py, v);
                spBrushRaise(shape, px + 1, py, v);
                spBrushRaise(shape, px, py - 1, v);
                spBrushRaise(shape, px, py + 1, v);
                if (length <= 0.0f)
                    break;
                // Without edge detection (threshold 65536) no edge is above it.
                if (threshold <= 65535) {
                    const int above = int(edges[size_t(py) * kSpBrushSide + size_t(px)]) - threshold;
                    if (above > 0)
                        energy -= attenuation[above];
                }
                energy -= decay;
                if (energy <= 0)
                    break;
                x += stepX;
                y += stepY;
            }
        }
    });
}

// Blurs the stamp's soft rim with total kernel `softness` (one pass for 1, two above). The
// weights lie within the state's box and the blur carries them at most softness + 2 pixels
// further, so the box widened by that much is blurred on its own, and comes out as the
// whole plane's blur would there: its rim holds 0 through both passes, as the plane beyond
// it does. The box grows to the widened one.
void spBrushSoften(SpBrushState &state, int softness)
{
    const int margin = softness + 4;
    const int top = std::max(0, state.boxTop - margin), bottom = std::min(kSpBrushSide, state.boxBottom + margin);
    const int left = std::max(0, state.boxLeft - margin), right = std::min(kSpBrushSide, state.boxRight + margin);
    const int columns = right - left, rows = bottom - top;
    uint16_t *shape = state.shape.get();
    const auto blur = [&](uint16_t *plane) {
        if (softness == 1)
            MP_MT_BlurUnsignedShortBufferKernelSizeTmp(1, 1, columns, rows, plane, plane, 2, 2, state.work.get());
        else
            MP_MT_BlurUnsignedShortBufferKernelSizeTmp(softness, 2, columns, rows, plane, plane, 2, 2,
                                                       state.work.get());
    };
    state.boxTop = top, state.boxBottom = bottom, state.boxLeft = left, state.boxRight = right;
    // A box of whole rows (the largest brushes') is blurred where it lies.
    if (columns == kSpBrushSide) {
        blur(shape + size_t(top) * kSpBrushSide);
        return;
    }
    uint16_t *window = state.window.get();
    // The box is taken out of the plane and put back in row bands.
    spBrushBands(0, rows, [&](int first, int end) {
        for (int row = first; row < end; ++row)
            std::memcpy(window + size_t(row) * size_t(columns), shape + size_t(top + row) * kSpBrushSide + size_t(left),
                        size_t(columns) * sizeof(uint16_t));
    });
    blur(window);
    spBrushBands(0, rows, [&](int first, int end) {
        for (int row = first; row < end; ++row)
            std::memcpy(shape + size_t(top + row) * kSpBrushSide + size_t(left), window + size_t(row) * size_t(columns),
                        size_t(columns) * sizeof(uint16_t));
    });
}

// The stamp's rows and columns that lie over a width x height plane for a brush at (x, y).
struct SpBrushSpan {
    int firstRow, endRow, firstColumn, endColumn;
    bool empty() const { return endRow <= firstRow || endColumn <= firstColumn; }
};

// Only the stamp's box can hold weights: the rest is skipped.
SpBrushSpan spBrushSpan(int x, int y, int width, int height)
{
    const SpBrushState &state = spBrushThreadState;
    const auto clampSide = [](int64_t v, int low, int high) { return int(std::clamp<int64_t>(v, low, high)); };
    return {clampSide(int64_t(kSpBrushCentre) - y, state.boxTop, state.boxBottom),
            clampSide(int64_t(height) - y + kSpBrushCentre, state.boxTop, state.boxBottom),
            clampSide(int64_t(kSpBrushCentre) - x, state.boxLeft, state.boxRight),
            clampSide(int64_t(width) - x + kSpBrushCentre, state.boxLeft, state.boxRight)};
}

// The mean of a window of nine values (sum s <= 9 x 65535) as the engine's 24-bit box blur
// takes it, min(65535, (d s) >> 24) with d = (2^24 + 600) / 9, in 32-bit pieces: s split
// at bit 10 keeps both products below 2^31, and the low product's bits below 2^10 cannot
// carry into bit 24.
inline uint32_t spBrushMean9(uint32_t s)
{
    constexpr uint32_t d = 16777816u / 9u;
    const uint32_t v = (d * (s >> 10) + ((d * (s & 1023u)) >> 10)) >> 14;
    return v < 65535u ? v : 65535u;
}

// One engine thread's rows of the texture blur and the edge strength, kept from dab to dab.
struct SpBrushEdgeRows {
    std::vector<uint16_t> source;     // one image row over the columns the blur reads
    std::vector<uint16_t> horizontal; // nine horizontally blurred rows, row k in slot k % 9
    std::vector<uint16_t> blurred;    // five rows as the edge strength reads them, row k in slot k % 5
    std::vector<uint16_t> channelMax;
};

thread_local SpBrushEdgeRows spBrushEdgeRowsOfThread;

// The edge strength within the disc (65535 elsewhere in the box) of the image under the
// brush at (x, y), and for the region grow its marks. False when a cancel stopped it.
//
// The image is read as a patch 8 pixels wider than the disc (plane columns patchLeft ..
// patchRight - 1, rows held to the image, columns held to the patch and then to the image),
// and fine texture should not stop the brush: the patch rows 709 - r .. 704 + r are box
// blurred with radius 4 within the patch (edges held), the other rows read as they are.
// Each band of rows blurs only the rows and columns its edges read, straight from the
// image, and gets the same values as a blur of the whole patch.
//
// The bands run on a row feed; `then(feed)` runs on the calling thread while they do (it
// may take rows as soon as they are done). False when a band failed (`failed` then set) or
// a cancel came.
template <class Then>
bool spBrushEdges(const SpBrushBox &box, uint16_t *edges, uint8_t *region, int x, int y, int width, int height,
                  const uint16_t *image, int r, int r2, int discRadius, int threshold, bool regionGrow, bool &failed,
                  const Then &then)
{
    const int patchLeft = std::max(0, kSpBrushCentre - discRadius - 8);
    const int patchRight = std::min(kSpBrushSide, kSpBrushCentre + discRadius + 9);
    const bool blur = r > 2;
    const int blurTop = 709 - r, blurLast = 704 + r;
    const auto halfWidthOf = [discRadius](int i) {
        const int dy = std::abs(i - kSpBrushCentre);
        return discRadius >= dy ? int(std::sqrt(float(discRadius * discRadius - dy * dy))) : 0;
    };
    const auto band = [&](int first, int end) {
        // The disc's widest row in the band: its columns and two either side are read.
        int reach = 0;
        for (int i = first; i < end; ++i)
            reach = std::max(reach, halfWidthOf(i));
        SpBrushEdgeRows &rows = spBrushEdgeRowsOfThread;
        // Plane columns columnLeft .. columnRight - 1 of the rows the edges read; the source
        // row holds 4 more either side for the horizontal blur.
        const int columnLeft = kSpBrushCentre - reach - 2, columnRight = kSpBrushCentre + reach + 2;
        const int n = (columnRight - columnLeft) * 3;
        if (reach > 0) {
            rows.source.resize(size_t(n) + 24);
            rows.horizontal.resize(size_t(n) * 9);
            rows.blurred.resize(size_t(n) * 5);
            rows.channelMax.resize(size_t(kSpBrushSide) * 3);
        }
        int horizontalRow[9], blurredRow[5];
        std::fill(std::begin(horizontalRow), std::end(horizontalRow), -1);
        std::fill(std::begin(blurredRow), std::end(blurredRow), -1);
        // The source row of plane row i: plane column c over image column
        // x + clamp(c, patchLeft, patchRight - 1) - 707, held to the image; the stretch where
        // neither holds is one piece of the image row.
        const int sourceLeft = columnLeft - 4, sourceRight = columnRight + 4;
        const int64_t runLeft = std::max<int64_t>({sourceLeft, patchLeft, int64_t(kSpBrushCentre) - x});
        const int64_t runRight = std::min<int64_t>({sourceRight, patchRight, int64_t(width) + kSpBrushCentre - x});
        const auto loadSource = [&](int i) {
            const auto row = size_t(std::clamp<int64_t>(int64_t(y) + i - kSpBrushCentre, 0, height - 1));
            const uint16_t *line = image + row * size_t(width) * 3;
            uint16_t *out = rows.source.data();
            const auto pixel = [&](int c) {
                const int64_t column = std::clamp<int64_t>(
                    int64_t(x) + std::clamp(c, patchLeft, patchRight - 1) - kSpBrushCentre, 0, width - 1);
                std::memcpy(out + size_t(c - sourceLeft) * 3, line + size_t(column) * 3, 3 * sizeof(uint16_t));
            };
            if (runLeft < runRight) {
                for (int c = sourceLeft; c < runLeft; ++c)
                    pixel(c);
                std::memcpy(out + size_t(runLeft - sourceLeft) * 3, line + size_t(x + runLeft - kSpBrushCentre) * 3,
                            size_t(runRight - runLeft) * 3 * sizeof(uint16_t));
                for (int c = int(runRight); c < sourceRight; ++c)
                    pixel(c);
            } else {
                for (int c = sourceLeft; c < sourceRight; ++c)
                    pixel(c);
            }
        };
        // The horizontally blurred row i (held to the blurred rows).
        const auto horizontal = [&](int i) {
            i = std::clamp(i, blurTop, blurLast);
            uint16_t *out = rows.horizontal.data() + size_t(i % 9) * size_t(n);
            if (horizontalRow[i % 9] != i) {
                horizontalRow[i % 9] = i;
                loadSource(i);
                const uint16_t *in = rows.source.data();
                MP_RunSimd(
                    [](const uint16_t *__restrict a, uint16_t *__restrict o, int count) {
                        for (int k = 0; k < count; ++k) {
                            const uint32_t sum = uint32_t(a[k]) + a[k + 3] + a[k + 6] + a[k + 9] + a[k + 12] +
                                                 a[k + 15] + a[k + 18] + a[k + 21] + a[k + 24];
                            o[k] = uint16_t(spBrushMean9(sum));
                        }
                    },
                    in, out, n);
            }
            return out;
        };
        // Row i as the edge strength reads it.
        const auto blurred = [&](int i) {
            uint16_t *out = rows.blurred.data() + size_t(i % 5) * size_t(n);
            if (blurredRow[i % 5] == i)
                return static_cast<const uint16_t *>(out);
            blurredRow[i % 5] = i;
            if (!blur || i < blurTop || i > blurLast) {
                loadSource(i);
                std::memcpy(out, rows.source.data() + 12, size_t(n) * sizeof(uint16_t));
                return static_cast<const uint16_t *>(out);
            }
            const uint16_t *window[9];
            for (int t = 0; t < 9; ++t)
                window[t] = horizontal(i + t - 4);
            MP_RunSimd(
                [](const uint16_t *const *w, uint16_t *__restrict o, int count) {
                    const uint16_t *__restrict w0 = w[0], *__restrict w1 = w[1], *__restrict w2 = w[2];
                    const uint16_t *__restrict w3 = w[3], *__restrict w4 = w[4], *__restrict w5 = w[5];
                    const uint16_t *__restrict w6 = w[6], *__restrict w7 = w[7], *__restrict w8 = w[8];
                    for (int k = 0; k < count; ++k) {
                        const uint32_t sum =
                            uint32_t(w0[k]) + w1[k] + w2[k] + w3[k] + w4[k] + w5[k] + w6[k] + w7[k] + w8[k];
                        o[k] = uint16_t(spBrushMean9(sum));
                    }
                },
                static_cast<const uint16_t *const *>(window), out, n);
            return static_cast<const uint16_t *>(out);
        };
        for (int i = first; i < end; ++i) {
            const int halfWidth = halfWidthOf(i);
            uint16_t *out = edges + size_t(i) * kSpBrushSide;
            // The disc's columns 707 - hw .. 706 + hw (hw at most 704) get the edge
            // strength, all others 65535.
            std::fill(out + box.left, out + box.right, uint16_t(65535));
            if (halfWidth > 0) {
                // The disc's rows lie 4 or more inside the plane: rows i - 2 .. i + 2 exist.
                const uint16_t *around[5];
                for (int t = 0; t < 5; ++t)
                    around[t] = blurred(i + t - 2);
                spBrushEdgeRow(around, columnLeft * 3, kSpBrushCentre - halfWidth, kSpBrushCentre + halfWidth, out,
                               rows.channelMax.data());
            }
            // The region grow's marks of the row while its edges are at hand.
            if (regionGrow)
                spBrushMarkRow(region, out, box, i, r2, threshold);
        }
    };
    SpBrushRowFeed feed(box.top, box.bottom, band);
    feed.start();
    then(feed);
    failed = !feed.finish();
    return !failed && MP_UI_GetAbort() == 0;
}

} // namespace

void MP_CalcSPBrushShape(int brushType, int x, int y, int width, int height, const uint16_t *image, float s, float o,
                         float e, float f)
{
    if (!image || width < 1 || height < 1 || MP_UI_GetAbort() != 0)
        return;
    SpBrushState &state = spBrushThreadState;
    if (!spBrushPlanes(state))
        return;
    s = spBrushUnit(s);
    o = spBrushUnit(o);
    e = spBrushUnit(e);
    f = spBrushUnit(f);

    const int r = std::max(1, int(s * float(kSpBrushMaxRadius)));
    const int r2 = std::max(1, r * r);
    // Edge threshold: 65536 (edges never stop the brush) without edge detection, 20 at
    // full edge detection, 2021 at half.
    const float p = std::pow(e < 0.001f ? 0.0f : e, 0.166f);
    const int threshold = p < 0.001f ? 65536 : int(16384.0f * (1.0f - p) + 2048.0f * (1.0f - 0.99f * p));

    if (p != state.attenuationExponent) {
        uint16_t *attenuation = state.attenuation.get();
        const float exponent = 1.0f - p * 0.25f;
        spBrushBands(0, 65536, [&](int first, int end) {
            for (int k = first; k < end; ++k)
                attenuation[k] = uint16_t(std::min(65535, int(p * 65535.0f * std::pow(float(k) / 65535.0f, exponent))));
        });
        // A table left half built by a cancel is not kept under its exponent.
        state.attenuationExponent = MP_UI_GetAbort() == 0 ? p : -1.0f;
    }

    const bool known = brushType == MP_SPBRUSH_REGIONGROW || brushType == MP_SPBRUSH_RAYCAST;
    const bool regionGrow = brushType == MP_SPBRUSH_REGIONGROW;
    const int softness = int(std::pow(f, 1.5f) * float(r) * 0.1f);
    // Without edge detection no edge stops the brush: the image is not read at all.
    const bool edgesMatter = threshold <= 65535 || !known;
    if (!edgesMatter && state.reusable && state.reusableType == brushType && state.reusableRadius == r &&
        state.reusableSoftness == softness && state.reusableOpacity == o)
        return;
    state.reusable = false;
    ++state.generation;

    // Everything below happens within the brush's reach around the plane's centre: the
    // patch and edge planes are read only there, and the stamp is 0 beyond it.
    const int discRadius = std::max(1, int(s * 704.0f));
    const int reach = spBrushReach(r);
    const SpBrushBox box = spBrushBoxOf(reach);
    uint8_t *region = state.region.get();
    const auto grow = [&](SpBrushRowFeed *feed) {
        spBrushClearBeyond(state, box);
        const bool grown = spBrushRegionGrow(state, box, r2, o, feed);
        state.boxTop = box.top, state.boxBottom = box.bottom, state.boxLeft = box.left, state.boxRight = box.right;
        // A stamp left half written is not applied.
        if (!grown)
            spBrushClearBox(state);
        return grown;
    };
    bool grown = false;
    if (!edgesMatter) {
        if (regionGrow)
            spBrushBands(box.top, box.bottom, [&](int first, int end) {
                for (int i = first; i < end; ++i)
                    spBrushMarkRow(region, nullptr, box, i, r2, threshold);
            });
    } else {
        // The region grow starts from the centre while the edges further out are computed.
        bool failed = false;
        const bool computed = spBrushEdges(box, state.edges.get(), region, x, y, width, height, image, r, r2,
                                           discRadius, threshold, regionGrow, failed, [&](SpBrushRowFeed &feed) {
                                               if (regionGrow) {
                                                   grow(&feed);
                                                   grown = true;
                                               }
                                           });
        // Edges left unfinished by a failed band give no stamp at all, rather than the last one.
        if (failed)
            spBrushClearBox(state);
        if (!computed)
            return;
    }

    if (MP_UI_GetAbort() != 0)
        return;
    if (known && !grown) {
        if (regionGrow) {
            grow(nullptr);
        } else {
            spBrushClearBox(state);
            spBrushRayCast(state, r, o, threshold);
            state.boxTop = box.top, state.boxBottom = box.bottom, state.boxLeft = box.left, state.boxRight = box.right;
        }
    }

    if (softness >= 1 && state.boxBottom > state.boxTop)
        spBrushSoften(state, softness);

    // A stamp that a cancel may have left unfinished is not kept.
    if (!edgesMatter && MP_UI_GetAbort() == 0) {
        state.reusable = true;
        state.reusableType = brushType;
        state.reusableRadius = r;
        state.reusableSoftness = softness;
        state.reusableOpacity = o;
    }
}

const uint16_t *MP_GetSPBrushShapeBuffer()
{
    return spBrushShape(spBrushThreadState);
}

uint64_t MP_GetSPBrushShapeGeneration()
{
    return spBrushThreadState.generation;
}

void MP_GetSPBrushShapeBox(int *top, int *bottom, int *left, int *right)
{
    const SpBrushState &state = spBrushThreadState;
    if (top)
        *top = state.boxTop;
    if (bottom)
        *bottom = state.boxBottom;
    if (left)
        *left = state.boxLeft;
    if (right)
        *right = state.boxRight;
}

float MP_CalcSPResolutionFactor(float x, int width, int height)
{
    // The pixel count is taken wide: a 32-bit product overflows above 2^31 pixels.
    const int64_t pixels = std::max<int64_t>(0, int64_t(width) * int64_t(height));
    return x * std::clamp(std::sqrt(float(pixels) / 24000000.0f), 0.0f, 1.0f);
}

void MP_ApplySPBrushStamp(int x, int y, int width, int height, uint16_t *mask, uint16_t target, int direction)
{
    if (!mask || (direction != 1 && direction != -1) || MP_UI_GetAbort() != 0)
        return;
    const uint16_t *shape = spBrushThreadState.shape.get();
    const SpBrushSpan span = spBrushSpan(x, y, width, height);
    // Without a stamp computed yet every weight is 0 and nothing would change.
    if (!shape || span.empty())
        return;
    // The stamp is laid on twice. Each pixel's second step reads only its own first result,
    // so both steps are taken together in one visit. A weight of 0 gives the pixel back as
    // it was ((16384 m) >> 14 = m), so the rows run without a branch, as vector code.
    const auto lay = [&](auto up) {
        constexpr bool kUp = decltype(up)::value;
        const int32_t t = target;
        const auto step = [t](int32_t m, int32_t w) {
            const int32_t moved = ((16384 - w) * m + w * t) >> 14;
            return (kUp ? m >= t : m <= t) ? m : moved;
        };
        spBrushBands(span.firstRow, span.endRow, [&](int first, int end) {
            for (int sy = first; sy < end; ++sy) {
                const uint16_t *weights = shape + size_t(sy) * kSpBrushSide + span.firstColumn;
                uint16_t *row =
                    mask + size_t(y + sy - kSpBrushCentre) * size_t(width) + (x + span.firstColumn - kSpBrushCentre);
                const int n = span.endColumn - span.firstColumn;
                MP_RunSimd(
                    [&](int count) {
                        for (int i = 0; i < count; ++i) {
                            const int32_t w = weights[i] >> 3;
                            row[i] = uint16_t(step(step(int32_t(row[i]), w), w));
                        }
                    },
                    n);
            }
        });
    };
    if (direction > 0)
        lay(std::true_type());
    else
        lay(std::false_type());
}

void MP_UI_SPPaintAdd(int x, int y, int width, int height, uint16_t *mask)
{
    MP_ApplySPBrushStamp(x, y, width, height, mask, 65535, 1);
}

void MP_UI_SPPaintSub(int x, int y, int width, int height, uint16_t *mask)
{
    MP_ApplySPBrushStamp(x, y, width, height, mask, 0, -1);
}

void MP_UI_SPPaintAddClip(int x, int y, int width, int height, uint16_t *mask, int level)
{
    MP_ApplySPBrushStamp(x, y, width, height, mask, uint16_t(std::clamp(level, 0, 65535)), 1);
}

void MP_UI_SPPaintSubClip(int x, int y, int width, int height, uint16_t *mask, int level)
{
    MP_ApplySPBrushStamp(x, y, width, height, mask, uint16_t(std::clamp(level, 0, 65535)), -1);
}

void MP_ApplySPBrushSmooth(int x, int y, int width, int height, uint16_t *mask)
{
    if (!mask || width < 1 || height < 1 || MP_UI_GetAbort() != 0)
        return;
    const uint16_t *shape = spBrushThreadState.shape.get();
    const SpBrushSpan span = spBrushSpan(x, y, width, height);
    if (!shape || span.empty())
        return;
    const float megapixels = float(int64_t(width) * int64_t(height)) / 1000000.0f;
    const int dr = megapixels < 8.0f ? 4 : megapixels < 33.0f ? 5 : 6;
    auto *copy = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 2));
    if (!copy)
        return;
    // Everything the window means read, at the mask's own positions.
    const auto clampTo = [](int64_t v, int size) { return int(std::clamp<int64_t>(v, 0, size)); };
    const int copyTop = clampTo(int64_t(y) - dr + span.firstRow - kSpBrushCentre, height);
    const int copyBottom = clampTo(int64_t(y) + dr + span.endRow - kSpBrushCentre, height);
    const int copyLeft = clampTo(int64_t(x) - dr + span.firstColumn - kSpBrushCentre, width);
    const int copyRight = clampTo(int64_t(x) + dr + span.endColumn - kSpBrushCentre, width);
    for (int row = copyTop; row < copyBottom; ++row) {
        const size_t at = size_t(row) * size_t(width) + size_t(copyLeft);
        std::memcpy(copy + at, mask + at, size_t(copyRight - copyLeft) * sizeof(uint16_t));
    }

    const int firstX = x + span.firstColumn - kSpBrushCentre;
    const int endX = x + span.endColumn - kSpBrushCentre;
    const int sumLeft = std::max(0, firstX - dr);
    const int sumRight = std::min(width, endX + dr);
    spBrushBands(span.firstRow, span.endRow, [&](int first, int end) {
        // Column sums of the window's rows, kept from row to row (the rows the window leaves
        // taken off, those it enters added), and their running totals along the row: each
        // mean is then one difference and one division, whatever the window's radius. The
        // sums are whole numbers, so their order does not matter.
        const int columns = sumRight - sumLeft;
        std::vector<int32_t> columnSums(static_cast<size_t>(columns));
        std::vector<uint32_t> runningSums(static_cast<size_t>(columns) + 1);
        int top = 0, bottom = -1;
        const auto addRow = [&](int row, int sign) {
            const uint16_t *values = copy + size_t(row) * size_t(width) + size_t(sumLeft);
            int32_t *sums = columnSums.data();
            MP_RunSimd(
                [&](int n) {
                    for (int c = 0; c < n; ++c)
                        sums[c] += sign * int32_t(values[c]);
                },
                columns);
        };
        for (int sy = first; sy < end; ++sy) {
            const int my = y + sy - kSpBrushCentre;
            const int newTop = std::max(0, my - dr), newBottom = std::min(height - 1, my + dr);
            if (sy == first || newTop > bottom) {
                std::fill(columnSums.begin(), columnSums.end(), 0);
                for (int row = newTop; row <= newBottom; ++row)
                    addRow(row, 1);
            } else {
                for (int row = top; row < newTop; ++row)
                    addRow(row, -1);
                for (int row = bottom + 1; row <= newBottom; ++row)
                    addRow(row, 1);
            }
            top = newTop, bottom = newBottom;
            runningSums[0] = 0;
            for (int c = 0; c < columns; ++c)
                runningSums[size_t(c) + 1] = runningSums[size_t(c)] + uint32_t(columnSums[size_t(c)]);

            const uint16_t *weights = shape + size_t(sy) * kSpBrushSide;
            uint16_t *out = mask + size_t(my) * size_t(width);
            const int rows = bottom - top + 1;
            const uint32_t *running = runningSums.data();
            // A weight below 8 moves the pixel by 0: ((16384 m) >> 14) = m.
            MP_RunSimd(
                [&](int firstColumn, int endColumn) {
                    for (int sx = firstColumn; sx < endColumn; ++sx) {
                        const int mx = x + sx - kSpBrushCentre;
                        const int left = std::max(0, mx - dr), right = std::min(width - 1, mx + dr);
                        const int32_t sum = int32_t(running[right + 1 - sumLeft] - running[left - sumLeft]);
                        const int32_t count = rows * (right - left + 1);
                        // The quotient in double precision, held to the whole-number one.
                        int32_t mean = int32_t(double(sum) / double(count));
                        mean -= mean * count > sum ? 1 : 0;
                        mean += (mean + 1) * count <= sum ? 1 : 0;
                        const int32_t w = int32_t(weights[sx]) >> 3;
                        out[mx] = uint16_t(((16384 - w) * int32_t(out[mx]) + mean * w) >> 14);
                    }
                },
                span.firstColumn, span.endColumn);
        }
    });
}
