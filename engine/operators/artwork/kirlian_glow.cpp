#include "operators/artwork/kirlian_glow.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/artwork/glow_gradient.h"
#include "operators/detail/bilateral_variance.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{

constexpr int kKirlianSmoothingRow = 0, kKirlianLengthRow = 1, kKirlianGlowRow = 2, kKirlianOriginalRow = 3,
              kKirlianBaseRow = 4, kKirlianCohesionRow = 5, kKirlianNoiseRow = 6, kKirlianTintRow = 7,
              kKirlianLayerRow = 8, kKirlianGeometryRow = 9;
// The smoothing's rows in its own record.
constexpr int kKirlianSmoothRadiusRow = 0, kKirlianSmoothSharpnessRow = 1, kKirlianSmoothMaskRow = 2,
              kKirlianSmoothLayerRow = 3, kKirlianSmoothGeometryRow = 4;
constexpr int32_t kKirlianNoiseSeed = 305419896;
constexpr int kKirlianMostSteps = 5000;
// Streak starts are traced a run of rows at a time, each run in this many parts of
// consecutive pixels, whatever the thread count: the parts' glow is added in their order,
// which is then the order of a trace on one thread.
constexpr int kKirlianPassRows = 16;
constexpr int kKirlianParts = 16;
// Side of the square tiles of a part's glow image (a power of two).
constexpr int kKirlianTileShift = 3;
constexpr int kKirlianTileSide = 1 << kKirlianTileShift;
constexpr size_t kKirlianTileValues = size_t(kKirlianTileSide) * kKirlianTileSide * 3;
// A part's tiles are taken from chunks of this many tiles at first, doubling up to a large
// page.
constexpr size_t kKirlianFirstChunkTiles = 64;
constexpr size_t kKirlianChunkBytes = size_t(2) << 20;
constexpr size_t kKirlianChunkTiles = kKirlianChunkBytes / (kKirlianTileValues * sizeof(float));
struct KirlianChunkFree {
    void operator()(float *chunk) const { std::free(chunk); }
};
struct KirlianChunk {
    std::unique_ptr<float, KirlianChunkFree> tiles;
    size_t count;
};

// The glow image is added in this many bands of tile columns, and the parts of this many
// passes hold their glow at a time: a pass's tracing goes on while earlier passes are added.
constexpr int kKirlianAddBands = 16;
constexpr int kKirlianPassesInFlight = 2;

// Which pass a band of the glow image adds next, and whether a thread is adding it.
struct KirlianBand {
    std::atomic<int> nextPass{0};
    std::atomic<bool> busy{false};
};

float kirlianSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// The glow one part of a pass adds: tiles of the picture taken (zeroed) from the part's
// own stock when a streak first reaches them. Streaks are thin, so small tiles keep what
// a part writes and clears close to what its streaks cover. The tiles reached are listed
// per band of tile columns, so that the bands can be added into the glow image on
// different threads.
class KirlianPartGlow
{
public:
    KirlianPartGlow(int width, int height, const std::vector<uint8_t> &bandOfTileColumn, int bands)
        : m_width(width), m_height(height), m_tilesX((width + kKirlianTileSide - 1) >> kKirlianTileShift),
          m_bandOfTileColumn(&bandOfTileColumn),
          m_slots(size_t(m_tilesX) * size_t((height + kKirlianTileSide - 1) >> kKirlianTileShift), nullptr),
          m_touched(size_t(bands))
    {
    }

    // The three floats of pixel (x, y), or null when its tile cannot be had.
    float *at(int x, int y)
    {
        const size_t slot = size_t(y >> kKirlianTileShift) * size_t(m_tilesX) + size_t(x >> kKirlianTileShift);
        const size_t within =
            (size_t(y & (kKirlianTileSide - 1)) * kKirlianTileSide + size_t(x & (kKirlianTileSide - 1))) * 3;
        // A streak mostly stays in the tile of its last visit.
        if (slot == m_lastSlot)
            return m_lastTile + within;
        float *tile = m_slots[slot];
        if (!tile) {
            std::vector<size_t> &touched = m_touched[(*m_bandOfTileColumn)[size_t(x >> kKirlianTileShift)]];
            // Runs in a band task: running out of memory is an answer, not an exception.
            try {
                touched.push_back(slot);
                if (m_spare.empty())
                    addChunk();
            } catch (const std::bad_alloc &) {
                if (!touched.empty() && touched.back() == slot)
                    touched.pop_back();
                return nullptr;
            }
            tile = m_spare.back();
            m_spare.pop_back();
            m_slots[slot] = tile;
        }
        m_lastSlot = slot;
        m_lastTile = tile;
        return tile + within;
    }

    // Adds the tiles the part reached in `band` into the glow image and clears them. The
    // bands cover disjoint pixels: they may be added at once on different threads.
    void addBand(int band, float *glow)
    {
        std::vector<size_t> &touched = m_touched[size_t(band)];
        for (const size_t slot : touched) {
            float *tile = m_slots[slot];
            const int x0 = int(slot % size_t(m_tilesX)) << kKirlianTileShift;
            const int y0 = int(slot / size_t(m_tilesX)) << kKirlianTileShift;
            const int columns = std::min(kKirlianTileSide, m_width - x0);
            const int rows = std::min(kKirlianTileSide, m_height - y0);
            for (int r = 0; r < rows; ++r) {
                const float *from = tile + size_t(r) * kKirlianTileSide * 3;
                float *to = glow + (size_t(y0 + r) * size_t(m_width) + size_t(x0)) * 3;
                for (int i = 0; i < columns * 3; ++i)
                    to[i] += from[i];
            }
            std::fill(tile, tile + kKirlianTileValues, 0.0f);
            m_slots[slot] = nullptr;
        }
        touched.clear();
    }

    // A chunk of cleared tiles into the stock. A part's tiles are new memory on every run,
    // and tile by tile their allocations and first touches cost about a tenth of the
    // streaks' time: they come in chunks that double up to a large page each, so that a
    // small picture does not clear large pages it never uses.
    void addChunk()
    {
        const size_t tiles = std::min(kKirlianChunkTiles, std::max(kKirlianFirstChunkTiles, m_ownedTiles));
        const size_t bytes = tiles * kKirlianTileValues * sizeof(float);
        // A whole chunk takes a large page of its own.
        const bool whole = tiles == kKirlianChunkTiles;
        const size_t allocated = whole ? kKirlianChunkBytes : bytes;
        std::unique_ptr<float, KirlianChunkFree> chunk(
            static_cast<float *>(std::aligned_alloc(whole ? kKirlianChunkBytes : 64, allocated)));
        if (!chunk)
            throw std::bad_alloc();
        MP_PreferLargePages(chunk.get(), allocated);
        std::memset(chunk.get(), 0, bytes);
        // Room for every tile, so that restocking never allocates.
        m_spare.reserve(m_ownedTiles + tiles);
        m_chunks.push_back({std::move(chunk), tiles});
        m_ownedTiles += tiles;
        for (size_t t = tiles; t-- > 0;)
            m_spare.push_back(m_chunks.back().tiles.get() + t * kKirlianTileValues);
    }

    // Every tile back in the stock, once all bands have been added.
    void restock()
    {
        m_spare.clear();
        for (const KirlianChunk &chunk : m_chunks)
            for (size_t t = 0; t < chunk.count; ++t)
                m_spare.push_back(chunk.tiles.get() + t * kKirlianTileValues);
        m_lastSlot = SIZE_MAX;
        m_lastTile = nullptr;
    }

private:
    int m_width, m_height, m_tilesX;
    const std::vector<uint8_t> *m_bandOfTileColumn;
    std::vector<float *> m_slots;               // the tile of each slot in this pass, or null
    std::vector<std::vector<size_t>> m_touched; // per band, slots with a tile in the order they were reached
    std::vector<float *> m_spare;               // cleared tiles
    std::vector<KirlianChunk> m_chunks;
    size_t m_ownedTiles = 0;
    size_t m_lastSlot = SIZE_MAX;
    float *m_lastTile = nullptr;
};

// Streaks traced side by side, a lane each.
constexpr int kKirlianLanes = 8;
// How many steps ahead a bent streak's steering is fetched.
constexpr float kKirlianFetchAhead = 3.0f;
using KirlianFloats = float __attribute__((vector_size(4 * kKirlianLanes)));
using KirlianInts = int32_t __attribute__((vector_size(4 * kKirlianLanes)));

inline bool kirlianAnyLane(const KirlianInts &mask)
{
    uint64_t words[kKirlianLanes / 2];
    std::memcpy(words, &mask, sizeof words);
    uint64_t any = 0;
    for (const uint64_t word : words)
        any |= word;
    return any != 0;
}

// The lanes' streaks as they start.
struct KirlianLanes {
    KirlianFloats px, py, vx, vy, k0, k1, k2, dk0, dk1, dk2;
    KirlianInts remaining;
};

// What a streak adds to one pixel it stayed on, before it moved on.
struct KirlianVisit {
    int32_t x, y;
    float sum[3];
};

// Each lane's visits in order: a streak visits at most one pixel a step.
class KirlianVisits
{
public:
    explicit KirlianVisits(int mostSteps) : m_perLane(size_t(mostSteps) + 1), m_visits(m_perLane * kKirlianLanes) {}

    const KirlianVisit *of(int lane) const { return m_visits.data() + size_t(lane) * m_perLane; }
    void add(int lane, int32_t x, int32_t y, float sum0, float sum1, float sum2)
    {
        m_visits[size_t(lane) * m_perLane + size_t(count[lane]++)] = KirlianVisit{x, y, {sum0, sum1, sum2}};
    }

    int count[kKirlianLanes] = {};

private:
    size_t m_perLane;
    std::vector<KirlianVisit> m_visits;
};

// The engine's generator advanced `steps` times at once: the state after them is
// multiplier x state + increment (mod 2^32).
void kirlianJump(uint64_t steps, uint32_t &multiplier, uint32_t &increment)
{
    uint32_t stepMultiplier = 214013u, stepIncrement = 2531011u;
    multiplier = 1u;
    increment = 0u;
    for (; steps != 0; steps >>= 1) {
        if (steps & 1u) {
            multiplier *= stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }
        stepIncrement = stepIncrement * (stepMultiplier + 1u);
        stepMultiplier *= stepMultiplier;
    }
}

// What bends a streak on a pixel, side by side so that a bent streak, which reaches a new
// pixel at almost every step, reads one cache line for it instead of two.
struct KirlianSteer {
    int16_t noiseX, noiseY; // the noise field
    uint16_t pullX, pullY;  // the glow gradient map's direction channels (0 and 2)
};

// The settings and images a streak reads.
struct KirlianStreaks {
    const uint16_t *smoothed;  // A
    const uint16_t *map;       // M, the glow gradient map of A
    const KirlianSteer *steer; // per pixel, or null when the noise and cohesion terms are off
    int width, height;
    int mostSteps;             // where I0 e^n falls below 0.0001, at most 5000
    float lengthScale;         // sqrt(sqrt(w h)) x 0.5 x 5000
    float start, decay;        // I0, e
    float direction, cohesion; // ab, a
    float noiseScale;          // q
    float tint[3];

    // The streaks of pixels from .. to - 1 (in memory order) into `glow`, in the order of
    // the pixels; false when a tile cannot be had.
    bool trace(size_t from, size_t to, KirlianPartGlow &glow, KirlianVisits &visits) const
    {
        const bool noiseOn = steer && noiseScale >= 0.001f;
        const bool cohesionOn = steer && std::fabs(cohesion) >= 0.001f;
        if (noiseOn)
            return cohesionOn ? traceWith<true, true>(from, to, glow, visits)
                              : traceWith<true, false>(from, to, glow, visits);
        return cohesionOn ? traceWith<false, true>(from, to, glow, visits)
                          : traceWith<false, false>(from, to, glow, visits);
    }

    // The streaks kKirlianLanes at a time, one in each lane, with the noise and cohesion
    // terms on or off: every lane performs the operations of a lone streak in its order,
    // and the sum a streak gathers on a pixel is kept aside (with the pixel) when it moves
    // on. The lanes' sums are then added into the glow streak by streak, so that every
    // pixel adds them in the order of the pixels that started them.
    template <bool NoiseOn, bool CohesionOn>
    bool traceWith(size_t from, size_t to, KirlianPartGlow &glow, KirlianVisits &visits) const
    {
        size_t next = from;
        while (next < to) {
            KirlianLanes lanes{};
            int started = 0;
            for (; next < to && started < kKirlianLanes; ++next)
                started += begin(int(next % size_t(width)), int(next / size_t(width)), lanes, started);
            if (started == 0)
                break;
            run<NoiseOn, CohesionOn>(lanes, visits);
            for (int lane = 0; lane < started; ++lane) {
                const KirlianVisit *visit = visits.of(lane);
                const int count = visits.count[lane];
                for (int v = 0; v < count; ++v, ++visit) {
                    float *g = glow.at(visit->x, visit->y);
                    if (!g)
                        return false;
                    g[0] += visit->sum[0];
                    g[1] += visit->sum[1];
                    g[2] += visit->sum[2];
                }
            }
        }
        return true;
    }

    // Sets up the streak of pixel (x, y) in `lane`; 0 when the pixel starts none.
    int begin(int x, int y, KirlianLanes &lanes, int lane) const
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        const float ct = float(map[at + 1]) / 65535.0f - 0.5f;
        float o = (2.0f * std::fabs(ct) - 0.005f) * lengthScale;
        if (!(o >= 1.0f))
            return 0;
        o = std::min(o, float(mostSteps));
        lanes.remaining[lane] = int(o);
        const float k0 = float(smoothed[at]) / 65535.0f, k1 = float(smoothed[at + 1]) / 65535.0f,
                    k2 = float(smoothed[at + 2]) / 65535.0f;
        lanes.k0[lane] = k0;
        lanes.k1[lane] = k1;
        lanes.k2[lane] = k2;
        lanes.dk0[lane] = (tint[0] - k0) / o;
        lanes.dk1[lane] = (tint[1] - k1) / o;
        lanes.dk2[lane] = (tint[2] - k2) / o;
        lanes.px[lane] = float(x);
        lanes.py[lane] = float(y);
        lanes.vx[lane] = (float(map[at]) / 65535.0f - 0.5f) * direction;
        lanes.vy[lane] = (float(map[at + 2]) / 65535.0f - 0.5f) * direction;
        return 1;
    }

    // Runs the lanes until every streak has ended, each lane's visits into `visits`.
    template <bool NoiseOn, bool CohesionOn> void run(KirlianLanes &l, KirlianVisits &visits) const
    {
        const KirlianFloats fw = KirlianFloats{} + float(width), fh = KirlianFloats{} + float(height);
        const KirlianInts lastColumn = KirlianInts{} + (width - 1), lastRow = KirlianInts{} + (height - 1);
        const KirlianFloats zero{};
        const KirlianFloats lastX = KirlianFloats{} + float(width - 1), lastY = KirlianFloats{} + float(height - 1);
        KirlianFloats i = KirlianFloats{} + start;
        KirlianInts cx = KirlianInts{} - 1, cy = KirlianInts{} - 1;
        KirlianFloats sum0{}, sum1{}, sum2{};
        KirlianFloats noiseX{}, noiseY{}, pullX{}, pullY{};
        KirlianInts alive = l.remaining > 0;
        for (int lane = 0; lane < kKirlianLanes; ++lane)
            visits.count[lane] = 0;
        const auto keep = [&](int lane) {
            if (cx[lane] >= 0)
                visits.add(lane, cx[lane], cy[lane], sum0[lane], sum1[lane], sum2[lane]);
        };
        for (;;) {
            // NaN fails these tests too and ends the streak.
            const KirlianInts live =
                alive & (l.remaining > 0) & (l.px >= zero) & (l.px < fw) & (l.py >= zero) & (l.py < fh);
            const KirlianInts ended = alive & ~live;
            KirlianInts nx = __builtin_convertvector(l.px, KirlianInts);
            KirlianInts ny = __builtin_convertvector(l.py, KirlianInts);
            nx = nx < lastColumn ? nx : lastColumn;
            ny = ny < lastRow ? ny : lastRow;
            const KirlianInts moved = live & ((nx != cx) | (ny != cy));
            // Most steps neither end a streak nor move one: one test for both. (While no lane
            // ends, some lane still lives.)
            if (kirlianAnyLane(ended | moved)) {
                if (kirlianAnyLane(ended)) {
                    for (int lane = 0; lane < kKirlianLanes; ++lane)
                        if (ended[lane])
                            keep(lane);
                    alive = live;
                    if (!kirlianAnyLane(live))
                        break;
                }
                if (kirlianAnyLane(moved)) {
                    // The new pixels' raw terms lane by lane, then scaled for all lanes at once
                    // (a lane divides as a lone streak does).
                    KirlianFloats rawX = noiseX, rawY = noiseY, rawPullX = pullX, rawPullY = pullY;
                    for (int lane = 0; lane < kKirlianLanes; ++lane) {
                        if (!moved[lane])
                            continue;
                        keep(lane);
                        const size_t here = size_t(ny[lane]) * size_t(width) + size_t(nx[lane]);
                        if constexpr (NoiseOn) {
                            rawX[lane] = float(steer[here].noiseX);
                            rawY[lane] = float(steer[here].noiseY);
                        }
                        if constexpr (CohesionOn) {
                            rawPullX[lane] = float(steer[here].pullX);
                            rawPullY[lane] = float(steer[here].pullY);
                        }
                    }
                    if constexpr (NoiseOn) {
                        noiseX = moved ? rawX * noiseScale / 65535.0f : noiseX;
                        noiseY = moved ? rawY * noiseScale / 65535.0f : noiseY;
                    }
                    if constexpr (CohesionOn) {
                        pullX = moved ? (rawPullX - 32767.0f) * cohesion / 65535.0f : pullX;
                        pullY = moved ? (rawPullY - 32767.0f) * cohesion / 65535.0f : pullY;
                    }
                    cx = moved ? nx : cx;
                    cy = moved ? ny : cy;
                    sum0 = moved ? zero : sum0;
                    sum1 = moved ? zero : sum1;
                    sum2 = moved ? zero : sum2;
                }
            }
            // Ended lanes go on computing; nothing of theirs is kept.
            sum0 += l.k0 * i;
            sum1 += l.k1 * i;
            sum2 += l.k2 * i;
            i *= decay;
            if constexpr (NoiseOn) {
                l.vx += noiseX;
                l.vy += noiseY;
            }
            if constexpr (CohesionOn) {
                l.vx += pullX;
                l.vy += pullY;
            }
            l.px += l.vx;
            l.py += l.vy;
            if constexpr (NoiseOn || CohesionOn) {
                // A bent streak reaches a new pixel at almost every step, far from the last
                // one: its steering is fetched a few steps ahead, where the streak's present
                // speed takes it, while the lanes work on.
                KirlianFloats aheadX = l.px + l.vx * kKirlianFetchAhead;
                KirlianFloats aheadY = l.py + l.vy * kKirlianFetchAhead;
                aheadX = aheadX > zero ? aheadX : zero;
                aheadY = aheadY > zero ? aheadY : zero;
                aheadX = aheadX < lastX ? aheadX : lastX;
                aheadY = aheadY < lastY ? aheadY : lastY;
                const KirlianInts fetchX = __builtin_convertvector(aheadX, KirlianInts);
                const KirlianInts fetchY = __builtin_convertvector(aheadY, KirlianInts);
                for (int lane = 0; lane < kKirlianLanes; ++lane)
                    __builtin_prefetch(steer + size_t(fetchY[lane]) * size_t(width) + size_t(fetchX[lane]));
            }
            l.k0 += l.dk0;
            l.k1 += l.dk1;
            l.k2 += l.dk2;
            l.remaining -= 1;
        }
    }
};

// The smallest n for which `start` multiplied n times by `decay` falls below 0.0001, at
// most kKirlianMostSteps.
int kirlianMostSteps(float start, float decay)
{
    float i = start;
    int n = 0;
    while (n < kKirlianMostSteps && !(i < 0.0001f)) {
        i *= decay;
        ++n;
    }
    return n;
}

} // namespace

int32_t MP_calcPixelKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer smoothedBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    std::unique_ptr<MP_Params> smoothing(new (std::nothrow) MP_Params(*params));
    if (!smoothedBuffer || !smoothing)
        return MP_OUTOFMEMORY;
    uint16_t *smoothed = smoothedBuffer.as<uint16_t>();

    const MP_ProgressWindowScope progress;
    // The smoothing reports into the first tenth of the range, the streaks into the rest.
    MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset, progress.saved().scale * 0.1f});
    {
        MP_Params &copy = *smoothing;
        copy.p[kKirlianSmoothRadiusRow][0] = 0.1f;
        copy.p[kKirlianSmoothSharpnessRow][0] = params->p[kKirlianSmoothingRow][0];
        // The mask curve flat at 1.
        constexpr float kCurveX[6] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
        for (int point = 0; point < 6; ++point) {
            copy.p[kKirlianSmoothMaskRow][2 * point] = kCurveX[point];
            copy.p[kKirlianSmoothMaskRow][2 * point + 1] = 1.0f;
        }
        copy.p[kKirlianSmoothLayerRow][0] = 0.0f;
        copy.p[kKirlianSmoothLayerRow][1] = 100.0f;
        std::fill(std::begin(copy.p[kKirlianSmoothGeometryRow]), std::end(copy.p[kKirlianSmoothGeometryRow]), 0.0f);
        copy.geometry_needed = 0;
        // A record that holds no number here gets the smallest disc, not an undefined reach.
        const float smoothReach = params->previewscalingfactor * 50.0f * params->unit_kernel_multiplier;
        MP_CalcKernelLx(smoothReach >= 0.0f && smoothReach <= 1000.0f ? int(smoothReach) : 0, &copy);
        // Without its result the glow would be traced from an unwritten picture.
        const int32_t smoothResult = MP_calcPixelImageSmooth(width, height, source, smoothed, 6, 6, &copy);
        if (smoothResult != MP_SUCCESS)
            return smoothResult;
        smoothing.reset();
    }
    MP_SetProgressWindow({progress.saved().stepId, progress.saved().offset + progress.saved().scale * 0.1f,
                          progress.saved().scale * 0.9f});

    const float sliderNoise = kirlianSlider(params, kKirlianNoiseRow);
    const float noiseScale = sliderNoise * 0.02f;
    const bool noiseOn = noiseScale >= 0.001f;
    const float base = 1.0f - 2.0f * kirlianSlider(params, kKirlianBaseRow);
    const float cohesion = MP_Sign(base) * (2.0f * kirlianSlider(params, kKirlianCohesionRow) - 1.0f) * -0.01f * 5.0f;
    const bool cohesionOn = std::fabs(cohesion) >= 0.001f;
    const MP_WorkBuffer mapBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer glowBuffer = MP_GetWorkBuffer<float>(pixels * 3);
    const bool steerOn = noiseOn || cohesionOn;
    const MP_WorkBuffer steerBuffer = steerOn ? MP_GetWorkBuffer<KirlianSteer>(pixels) : MP_WorkBuffer();
    if (!mapBuffer || !glowBuffer || (steerOn && !steerBuffer))
        return MP_OUTOFMEMORY;
    uint16_t *map = mapBuffer.as<uint16_t>();
    float *glow = glowBuffer.as<float>();
    KirlianSteer *steer = steerOn ? steerBuffer.as<KirlianSteer>() : nullptr;
    // Bent streaks read the steering and add into the glow all over the picture: with small
    // pages nearly every such step would miss the address cache.
    MP_PreferLargePages(glow, pixels * 3 * sizeof(float));
    if (steer)
        MP_PreferLargePages(steer, pixels * sizeof(KirlianSteer));

    MP_OperatorFrame frame(width, height, source, smoothed, params, kKirlianLayerRow, kKirlianGeometryRow);
    const int32_t mapResult = MP_MT_GlowGradientMap(width, height, smoothed, map, params);
    if (mapResult != MP_SUCCESS)
        return mapResult;

    // The noise field is the engine's generator, on a stream of this run's own: row by row,
    // nx then ny; each band of rows starts where the stream stands after the rows before it.
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width);
        std::fill(glow + first * 3, glow + end * 3, 0.0f);
        if (!steer)
            return;
        uint32_t state = 0;
        if (noiseOn) {
            uint32_t multiplier, increment;
            kirlianJump(2 * first, multiplier, increment);
            state = multiplier * uint32_t(kKirlianNoiseSeed) + increment;
        }
        for (size_t i = first; i < end; ++i) {
            KirlianSteer &here = steer[i];
            if (noiseOn) {
                state = state * 214013u + 2531011u;
                here.noiseX = int16_t(int((state >> 16) & 0x7FFFu) * 2 - 32767);
                state = state * 214013u + 2531011u;
                here.noiseY = int16_t(int((state >> 16) & 0x7FFFu) * 2 - 32767);
            }
            here.pullX = map[3 * i];
            here.pullY = map[3 * i + 2];
        }
    });

    // The preview scale divides the start intensity: held above 0, and a value that is no
    // number counts as full size.
    const float previewScale = params->previewscalingfactor;
    const float scale = std::sqrt(std::isfinite(previewScale) ? std::max(previewScale, 1e-6f) : 1.0f);
    KirlianStreaks streaks{};
    streaks.smoothed = smoothed;
    streaks.map = map;
    streaks.steer = steer;
    streaks.width = width;
    streaks.height = height;
    streaks.decay = std::sqrt(kirlianSlider(params, kKirlianLengthRow)) * scale * 0.01f + 0.989f;
    streaks.start = kirlianSlider(params, kKirlianGlowRow) / scale * 2.0f * 0.006f + 0.001f;
    streaks.mostSteps = kirlianMostSteps(streaks.start, streaks.decay);
    streaks.lengthScale = std::sqrt(std::sqrt(float(width) * float(height))) * 0.5f * 5000.0f;
    streaks.direction = 5.0f * base;
    streaks.cohesion = cohesion;
    streaks.noiseScale = noiseScale;
    const float *tint = params->p[kKirlianTintRow];
    float tintSquares = 0.0f;
    for (int c = 0; c < 3; ++c)
        tintSquares += MP_Clamp01(tint[2 + c]) * MP_Clamp01(tint[2 + c]);
    const float tintLength = std::sqrt(MP_MaxF(tintSquares, 0.001f));
    for (int c = 0; c < 3; ++c)
        streaks.tint[c] = MP_Clamp01(tint[2 + c]) / tintLength;

    // Each part of a pass traces into a glow of its own; the parts' glow is then added into
    // the glow image band by band of tile columns. A band adds its passes in order and, in
    // each pass, its parts in order: every pixel adds the same sums in the same order as a
    // trace on one thread, whichever thread traced or added them.
    const int passes = (height + kKirlianPassRows - 1) / kKirlianPassRows;
    const int units = passes * kKirlianParts;
    const int tilesX = (width + kKirlianTileSide - 1) >> kKirlianTileShift;
    const int bands = std::min(tilesX, kKirlianAddBands);
    const int threads = std::max(1, MP_UI_GetThreadCount());
    std::vector<uint8_t> bandOfTileColumn;
    std::vector<KirlianPartGlow> parts;
    std::vector<KirlianVisits> visits;
    std::unique_ptr<std::atomic<int>[]> untraced, bandsLeft;
    std::unique_ptr<KirlianBand[]> bandState;
    try {
        bandOfTileColumn.resize(size_t(tilesX));
        for (int column = 0; column < tilesX; ++column)
            bandOfTileColumn[size_t(column)] = uint8_t(int64_t(column) * bands / tilesX);
        const int inFlight = std::min(passes, kKirlianPassesInFlight) * kKirlianParts;
        parts.reserve(size_t(inFlight));
        for (int part = 0; part < inFlight; ++part)
            parts.emplace_back(width, height, bandOfTileColumn, bands);
        visits.reserve(size_t(threads));
        for (int thread = 0; thread < threads; ++thread)
            visits.emplace_back(streaks.mostSteps);
        untraced = std::make_unique<std::atomic<int>[]>(size_t(passes));
        bandsLeft = std::make_unique<std::atomic<int>[]>(size_t(passes));
        bandState = std::make_unique<KirlianBand[]>(size_t(bands));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    for (int pass = 0; pass < passes; ++pass) {
        untraced[size_t(pass)].store(kKirlianParts, std::memory_order_relaxed);
        bandsLeft[size_t(pass)].store(bands, std::memory_order_relaxed);
    }

    std::atomic<int> nextUnit{0}, passesAdded{0};
    std::atomic<bool> stop{false}, outOfMemory{false};
    const MP_ProgressWindow progressWindow = MP_GetProgressWindow();
    // Tries one band's next pass: true when it was added.
    const auto addOneBand = [&]() {
        for (int band = 0; band < bands; ++band) {
            KirlianBand &state = bandState[size_t(band)];
            const int pass = state.nextPass.load(std::memory_order_acquire);
            if (pass >= passes || untraced[size_t(pass)].load(std::memory_order_acquire) != 0 ||
                state.busy.load(std::memory_order_relaxed) || state.busy.exchange(true, std::memory_order_acquire))
                continue;
            if (state.nextPass.load(std::memory_order_relaxed) != pass) {
                state.busy.store(false, std::memory_order_release);
                continue;
            }
            for (int part = 0; part < kKirlianParts; ++part)
                parts[size_t(pass * kKirlianParts + part) % parts.size()].addBand(band, glow);
            state.nextPass.store(pass + 1, std::memory_order_release);
            state.busy.store(false, std::memory_order_release);
            if (bandsLeft[size_t(pass)].fetch_sub(1, std::memory_order_acq_rel) == 1)
                passesAdded.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
        return false;
    };
    // Tries to trace the next part: false when there is none, or its glow is still being added.
    const auto traceOne = [&](KirlianVisits &own) {
        const int unit = nextUnit.load(std::memory_order_acquire);
        if (unit >= units)
            return false;
        const int pass = unit / kKirlianParts, part = unit % kKirlianParts;
        const int reused = pass - int(parts.size()) / kKirlianParts;
        if (reused >= 0 && bandsLeft[size_t(reused)].load(std::memory_order_acquire) != 0)
            return false;
        int expected = unit;
        if (!nextUnit.compare_exchange_strong(expected, unit + 1, std::memory_order_acq_rel))
            return true; // another thread took it: try again
        KirlianPartGlow &target = parts[size_t(unit) % parts.size()];
        target.restock();
        const int firstRow = pass * kKirlianPassRows;
        const int endRow = std::min(height, firstRow + kKirlianPassRows);
        const size_t firstPixel = size_t(firstRow) * size_t(width);
        const size_t passPixels = size_t(endRow - firstRow) * size_t(width);
        const size_t from = firstPixel + passPixels * size_t(part) / kKirlianParts;
        const size_t to = firstPixel + passPixels * size_t(part + 1) / kKirlianParts;
        if (!streaks.trace(from, to, target, own)) {
            outOfMemory.store(true, std::memory_order_relaxed);
            stop.store(true, std::memory_order_relaxed);
        }
        untraced[size_t(pass)].fetch_sub(1, std::memory_order_acq_rel);
        return true;
    };
    // Worker 0 runs on the calling thread, which alone reports progress.
    const auto work = [&](int worker, int) {
        KirlianVisits &own = visits[size_t(worker)];
        const bool reports = worker == 0;
        int reported = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (MP_UI_GetAbort() != 0) {
                stop.store(true, std::memory_order_relaxed);
                break;
            }
            const bool added = addOneBand();
            if (!added && !traceOne(own)) {
                if (passesAdded.load(std::memory_order_acquire) == passes)
                    break;
                std::this_thread::yield();
            }
            if (reports) {
                const int done = passesAdded.load(std::memory_order_acquire);
                if (done > reported) {
                    reported = done;
                    MP_ReportEngineProgress(progressWindow.stepId, float(std::min(height, done * kKirlianPassRows)) /
                                                                           float(height) * progressWindow.scale +
                                                                       progressWindow.offset);
                }
            }
        }
    };
    MP_RunWorkers(threads, work);
    if (outOfMemory)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // The smoothed picture under the glow, built over the smoothed picture itself: each
    // pixel reads only its own values.
    const float original = kirlianSlider(params, kKirlianOriginalRow);
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, smoothed,
            [smoothed, glow, original, width](int x, int y, const uint16_t *) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                return MP_Color{std::min(1.0f, float(smoothed[at]) / 65535.0f * original + glow[at]),
                                std::min(1.0f, float(smoothed[at + 1]) / 65535.0f * original + glow[at + 1]),
                                std::min(1.0f, float(smoothed[at + 2]) / 65535.0f * original + glow[at + 2])};
            },
            0);
    } else {
        MP_RunEffectRows(
            frame,
            [smoothed, glow, original, width](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * size_t(width) * 3, end = size_t(endRow) * size_t(width) * 3; i < end;
                     ++i)
                    smoothed[i] =
                        uint16_t(int(std::min(1.0f, float(smoothed[i]) / 65535.0f * original + glow[i]) * 65535.0f));
            },
            0);
    }
    return MP_CopyBuiltResult(destination, smoothed, pixels);
}
