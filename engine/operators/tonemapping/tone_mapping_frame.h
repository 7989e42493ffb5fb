#pragma once
// The frame of the local tone mappers. Every mapper compares each pixel's luminance with
// a weighted neighbourhood of up to 500 pixels' radius, in which a neighbour weighs
//   w = R[|Yc - Y|] x W[ky][kx],  R[d] = 1 / (d x k + 0.001),
// W the engine's kernel weight table, and derives a new colour from the neighbourhood's
// statistics: the local mean m, the mean difference a and, for some mappers, the signed
// mean difference, a weighted neighbour colour or a signed square-root sum. A mapper file
// holds only its frame choices, its gain step and its own table; the frame owns the rest:
//
//   1. radius r = trunc(p[0][0] x 500 x preview scale x kernel multiplier), loop step
//      s = loopstep + r / trunc(cpu_loopstep_mulitplier), r cut to a multiple of s, at least 1;
//   2. geometry sets of row 7, layer mode and opacity of row 6 (the operator frame);
//   3. the 16-bit luminance plane, the optional colour map (engine option bits > 0);
//   4. the kernel weight rows -r..r, the tables R and S (mask curve of row 5), the light
//      compression table P and the edge-protection table D;
//   5. row passes of about 64 rows per thread with progress after each pass: the 3 x 3
//      worker for r = 1, the general worker otherwise, the mixing worker whenever a layer
//      mode, an opacity below 100 % or a geometry set is in force.
//
// The per-pixel steps after the mapper's gain: brightness damping and mid-tone protection,
// edge protection (only when tmedgeprotectmul >= 0.001), the mask curve, and the store or
// the final mix.
//
// The general and mixing workers evaluate eight neighbouring pixels of a row together:
// they share every sample offset, so a sample is one contiguous load of eight luminance
// values, and each pixel still adds its samples in the same order as a single walk would.
// A walk is limited to the cut radius (the kernel shape comes from the uncut one), and a
// pixel whose walk meets no sample keeps its source colour.
//
// Each calculation has its own tables, which the workers reach through the run's context.

#include "core/color_math.h"
#include "core/params.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

// ---- Tables of the family, rebuilt by the mapper that runs.

constexpr int MP_TM_TABLE_SIZE = 65536;

struct MP_TMTables {
    // The luminance-difference weight R over the signed difference: entry 65536 + d holds
    // R[|d|] for d in -65535..65535 (reciprocalOf reads it by the signed difference).
    float reciprocal[2 * MP_TM_TABLE_SIZE];
    // The mask curve S of parameter row 5 over the centre luminance.
    float spline[MP_TM_TABLE_SIZE];
    // The running mapper's own table (a gain over the local mean, or a slope).
    float gain[MP_TM_TABLE_SIZE];

    float *reciprocalOf() { return reciprocal + MP_TM_TABLE_SIZE; }
};

// The calling calculation's tables.
MP_TMTables &MP_TMCalcTables();

// The tables under their single names, each use a look-up of the calculation's set.
inline float *MP_TMReciprocalCentre()
{
    return MP_TMCalcTables().reciprocalOf();
}
inline float *MP_TMSplineEntries()
{
    return MP_TMCalcTables().spline;
}
inline float *MP_TMGainEntries()
{
    return MP_TMCalcTables().gain;
}
inline constexpr MP_CalcTableName<float, &MP_TMReciprocalCentre> MP_TMReciprocal{};
inline constexpr MP_CalcTableName<float, &MP_TMSplineEntries> MP_TMSplineTable{};
inline constexpr MP_CalcTableName<float, &MP_TMGainEntries> MP_TMGainTable{};

// R[d] for a difference d (0..65535) given as a float; the tables hold exactly these values.
inline float MP_TMReciprocalWeight(float d)
{
    return 1.0f / (d * MP_INV_65535 + 0.001f);
}

// The square-root weight Q[d] = sqrt(d x k) of a difference d given as a float; computed
// where it is read (a correctly rounded square root costs less than a lookup per lane).
inline float MP_TMRoot(float d)
{
    return std::sqrt(d * MP_INV_65535);
}

// Table workers over the entries [first, end) of the calling calculation's tables: R; S
// from row 5 of params; R then S.
void MP_TMReciprocalRows(int first, int end);
void MP_TMSplineRows(int first, int end, const MP_Params *params);
void MP_TMTableRows(int first, int end, const MP_Params *params);

// Fills the luminance plane (width x height) from the RGB16 source: the 14-bit luminance
// weights of params, or, when colmap is given, each pixel's own weights in units of
// 1/32767. Rows in thread-count bands.
void MP_TMCalcLuminance(int width, int height, const uint16_t *source, uint16_t *luminance, const uint16_t *colmap,
                        const MP_Params *params);

// Fills rows and columns -r..r of the engine's kernel weight table with
// E[min(65535, trunc((kx^2 + ky^2) x f))]: one band below r = 5, else min(16, threads).
void MP_TMCalcKernelWeights(int r, float f);

// The radius and loop step of a run: r = trunc(p[0][0] x 500 x previewscalingfactor x
// unit_kernel_multiplier), limited to 0..500, then cut to a multiple of the step and
// raised to at least 1. Returns r; *step receives the loop step (at least 1).
int MP_TMRadius(const MP_Params *params, int *step);

// ---- What a mapper chooses of the frame.

// Extra sums a mapper's gain needs besides sum w, sum w Y and sum w d.
enum : unsigned {
    MP_TM_SUM_COLOUR = 1, // weighted neighbour colours (needs colourPlanes)
    MP_TM_SUM_SIGNED = 2, // sum w (Yc - Y)
    MP_TM_SUM_SQRT = 4,   // sum of +-w MP_TMRoot(d), + where the centre is at least the sample
};

struct MP_TMChoices {
    float strength = 0.0f;           // strength', also the scale of the edge protection
    bool gaussianWeights = false;    // distance factor 65535 / (2 r^2); else 1 / r^2 (flat)
    bool luminanceInScratch = false; // luminance plane from the scratch buffer, else the heap
    bool colmapInScratch = false;    // colour map from the scratch buffer, else the heap
    // Neighbour colours are read from a planar copy of the source in the scratch buffer
    // (three planes of width x height), so the destination can be written in place.
    bool colourPlanes = false;
    // The mapper's own table, filled over [first, end) in the table pass after R and S.
    void (*gainTable)(int first, int end, float strength) = nullptr;
    // The pass of the iterative mapper: the caller's planes, no progress reports, and the
    // 3 x 3 worker's spatial weights as fixed values instead of table entries.
    bool iterativePass = false;
    uint16_t *callerLuminance = nullptr;
    uint16_t *callerColmap = nullptr;
};

// The choices most mappers share: strength' = p[1][0] + 0.001, flat spatial weights, the
// luminance plane from the scratch buffer and the destination written directly (they read
// only the centre's own colour, and every neighbour from the luminance plane).
MP_TMChoices MP_TMInPlaceChoices(const MP_Params *params);

// The statistics a gain step reads.
struct MP_TMPixel {
    MP_Color c0b;  // the centre colour after the light compression, 0..1
    float l0;      // centre luminance, 0..1
    int yc;        // centre luminance in 16-bit units
    float meanY;   // sum w Y / sum w, 16-bit units
    float m;       // local mean, 0..1
    float a;       // mean difference, 0..1
    float g;       // signed mean difference, -1..1 (MP_TM_SUM_SIGNED)
    float t;       // sum +-w MP_TMRoot(d) / sum w (MP_TM_SUM_SQRT)
    MP_Color mean; // weighted neighbour colour, 0..1 (MP_TM_SUM_COLOUR)
    bool small;    // from the 3 x 3 worker
    const float *gains; // the mapper's own table of the run
};

// A mapper is a type with
//   static constexpr unsigned sums;             // MP_TM_SUM_... it needs
//   static constexpr bool centreFromColour;     // general and mixing workers take the centre
//                                               // luminance from the pixel's own colour
//   MP_Color gain(const MP_TMPixel &) const;    // the tone-mapped colour ce
// and runs with MP_TMRun (below). Most derive from MP_TMMapper, which needs no extra sum,
// reads the centre from the luminance plane and holds the strength'.
struct MP_TMMapper {
    static constexpr unsigned sums = 0;
    static constexpr bool centreFromColour = false;
    float s = 0.0f;
};

inline MP_Color MP_TMScaled(MP_Color c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}

namespace mp_tm
{

// Parameter rows of the layer effect and the geometry sets.
constexpr int kLayerRow = 6;
constexpr int kGeometryRow = 7;

// Everything the workers read, fixed for one run.
struct Context {
    const MP_Params *params = nullptr;
    const uint16_t *source = nullptr;
    const uint16_t *luminance = nullptr;
    const uint16_t *colmap = nullptr; // per-pixel weights, only while the option bits ask for them
    const uint16_t *planes = nullptr; // planar source copy: red, green, blue planes
    uint16_t *output = nullptr;
    int width = 0, height = 0, radius = 1, step = 1;
    bool panorama = false;
    bool edgeProtect = false;
    float strength = 0.0f;
    float compression = 0.01f;                                         // p[2][0] x 0.99 + 0.01
    float centreWeight = 1.0f, sideWeight = 1.0f, cornerWeight = 1.0f; // 3 x 3 spatial weights
    // The calculation's tables, fetched once for the run.
    const float *reciprocal = nullptr;    // R by the signed difference
    const float *spline = nullptr;        // S
    const float *gains = nullptr;         // the mapper's own
    const float *power = nullptr;         // P
    const float *damp = nullptr;          // D
    const float *kernelWeights = nullptr; // W: the kernel weight table

    const float *kernelRow(int ky) const { return MP_KernelWeightRowIn(kernelWeights, ky); }
};

struct Sums {
    float w = 0.0f, wy = 0.0f, wd = 0.0f, ws = 0.0f, wq = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// Eight pixels of a row, one lane each.
constexpr int kLanes = 8;
typedef float Lanes __attribute__((vector_size(4 * kLanes)));
typedef int32_t LaneInts __attribute__((vector_size(4 * kLanes)));
typedef uint16_t LaneWords __attribute__((vector_size(2 * kLanes)));
// A value in every lane: v - Lanes{} (subtracting +0 changes no value, so it costs nothing).

struct LaneSums {
    Lanes w{}, wy{}, wd{}, ws{}, wq{}, r{}, g{}, b{};
};

inline void loadWords(const uint16_t *p, LaneInts &out)
{
    LaneWords words;
    std::memcpy(&words, p, sizeof words);
    out = __builtin_convertvector(words, LaneInts);
}

// MP_TMRoot of every lane.
inline void rootLanes(const Lanes &d, Lanes &out)
{
    const Lanes x = d * MP_INV_65535;
#if defined(__SSE2__)
    __m128 half[2];
    std::memcpy(half, &x, sizeof half);
    half[0] = _mm_sqrt_ps(half[0]);
    half[1] = _mm_sqrt_ps(half[1]);
    std::memcpy(&out, half, sizeof half);
#else
    for (int l = 0; l < kLanes; ++l)
        out[l] = std::sqrt(x[l]);
#endif
}

// Adds one sample to every lane: ys the samples' luminance, spatial their W entry (0 for
// lanes without a sample: a weight of exactly 0 leaves every sum as it was).
template <unsigned SumSet, class ColourFn>
inline void accumulate(LaneSums &acc, const LaneInts &yc, const LaneInts &ys, const Lanes &spatial,
                       const ColourFn &colour)
{
    const LaneInts diff = yc - ys;
    const LaneInts d = diff < 0 ? -diff : diff;
    const Lanes df = __builtin_convertvector(d, Lanes);
    const Lanes w = 1.0f / (df * MP_INV_65535 + 0.001f) * spatial;
    acc.w += w;
    acc.wy += w * __builtin_convertvector(ys, Lanes);
    acc.wd += w * df;
    if constexpr ((SumSet & MP_TM_SUM_SIGNED) != 0)
        acc.ws += w * __builtin_convertvector(diff, Lanes);
    if constexpr ((SumSet & MP_TM_SUM_SQRT) != 0) {
        Lanes q;
        rootLanes(df, q);
        // +1 where the centre is at least the sample, else -1 (a select would be branched per lane).
        const Lanes sign = __builtin_convertvector((diff >> 31) | 1, Lanes);
        acc.wq += w * sign * q;
    }
    if constexpr ((SumSet & MP_TM_SUM_COLOUR) != 0) {
        Lanes c[3];
        colour(c);
        acc.r += w * c[0];
        acc.g += w * c[1];
        acc.b += w * c[2];
    }
}

// The rows of the walk around row y: ky from *first to *last in steps of the loop step.
void walkRows(const Context &c, int y, int *first, int *last);

// The columns of row ky limited to the cut radius: kx from *lowest to *highest.
inline void walkColumns(const Context &c, int ky, int *lowest, int *highest)
{
    const int r = c.radius, s = c.step;
    const int h = c.params->lx[MP_MAX_KERNEL_HEIGHT + ky] > 0 ? c.params->lx[MP_MAX_KERNEL_HEIGHT + ky] : 0;
    *lowest = h > r ? -h + (h - r + s - 1) / s * s : -h;
    *highest = h < r ? h : r;
}

// The neighbourhood sums of the pixels x0 .. x0 + lanes - 1 of row y, yc their centres.
template <unsigned SumSet>
void walkBlock(const Context &c, int x0, int lanes, int y, const LaneInts &yc, LaneSums &sums)
{
    // Local sums: the caller's could alias the tables read here, and would be stored and
    // reloaded at every sample.
    LaneSums acc = sums;
    const int width = c.width;
    const int s = c.step;
    const bool interior = lanes == kLanes && x0 - c.radius >= 0 && x0 + kLanes - 1 + c.radius <= width - 1;
    int firstRow, lastRow;
    walkRows(c, y, &firstRow, &lastRow);
    for (int ky = firstRow; ky <= lastRow; ky += s) {
        int lowest, highest;
        walkColumns(c, ky, &lowest, &highest);
        const float *spatial = c.kernelRow(ky);
        const size_t rowStart = size_t(y + ky) * size_t(width);
        const uint16_t *lumRow = c.luminance + rowStart;
        const size_t plane = size_t(width) * size_t(c.height);
        // Red; green and blue one plane on. Walks that sum no colour have no planes.
        const uint16_t *colourRow = c.planes != nullptr ? c.planes + rowStart : nullptr;
        if (interior) {
            for (int kx = lowest; kx <= highest; kx += s) {
                const int column = x0 + kx;
                LaneInts ys;
                loadWords(lumRow + column, ys);
                accumulate<SumSet>(acc, yc, ys, spatial[kx] - Lanes{}, [&](Lanes *out) {
                    for (int ch = 0; ch < 3; ++ch) {
                        LaneInts v;
                        loadWords(colourRow + ch * plane + column, v);
                        out[ch] = __builtin_convertvector(v, Lanes);
                    }
                });
            }
            continue;
        }
        // Near the left and right border each lane decides on its own: outside the image a
        // sample is skipped, or wrapped in panorama mode.
        for (int kx = lowest; kx <= highest; kx += s) {
            LaneInts ys{};
            Lanes weight{};
            int columns[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                int column = x0 + l + kx;
                bool valid = l < lanes;
                if (c.panorama)
                    column = ((column % width) + width) % width;
                else if (column < 0 || column >= width)
                    valid = false;
                if (!valid)
                    column = x0;
                columns[l] = column;
                ys[l] = lumRow[column];
                weight[l] = valid ? spatial[kx] : 0.0f;
            }
            accumulate<SumSet>(acc, yc, ys, weight, [&](Lanes *out) {
                // Lane by lane into a vector that starts set: a lane written into `out` alone
                // reads the rest of it first, which the compiler takes for unset.
                for (int ch = 0; ch < 3; ++ch) {
                    Lanes v{};
                    for (int l = 0; l < kLanes; ++l)
                        v[l] = float(colourRow[ch * plane + size_t(columns[l])]);
                    out[ch] = v;
                }
            });
        }
    }
    sums = acc;
}

// Light compression: channels of pixels brighter than 1 - v move towards P[c].
MP_Color compress(const Context &c, MP_Color colour, float l0);

// The steps after the gain: damping and mid-tone protection, edge protection, mask curve.
MP_Color finish(const Context &c, MP_Color c0, MP_Color c0b, MP_Color ce, float l0, int yc, float a);

// Centre luminance of a pixel from its own colour (mappers with centreFromColour).
float centreLuminance(const Context &c, MP_Color c0, size_t pixel);

inline int lumIndex(float l0)
{
    const float scaled = l0 * 65535.0f;
    return scaled > 0.0f ? (scaled < 65535.0f ? int(scaled) : 65535) : 0;
}

// The processed colour (unclamped) of a pixel from its sums; the source colour when the
// walk met no sample.
template <class Mapper>
MP_Color pixelFromSums(const Mapper &mapper, const Context &c, MP_Color c0, float l0, int yc, const Sums &s, bool small)
{
    if (!(s.w > 0.0f))
        return c0;
    MP_TMPixel p;
    p.l0 = l0;
    p.yc = yc;
    p.small = small;
    p.gains = c.gains;
    p.meanY = s.wy / s.w;
    p.m = p.meanY * MP_INV_65535;
    p.a = (s.wd / s.w) * MP_INV_65535;
    p.g = (s.ws / s.w) * MP_INV_65535;
    p.t = s.wq / s.w;
    p.mean = {(s.r / s.w) * MP_INV_65535, (s.g / s.w) * MP_INV_65535, (s.b / s.w) * MP_INV_65535};
    p.c0b = compress(c, c0, l0);
    return finish(c, c0, p.c0b, mapper.gain(p), l0, yc, p.a);
}

// The processed colours of the pixels x0 .. x0 + lanes - 1 of row y.
template <class Mapper> void block(const Mapper &mapper, const Context &c, int x0, int lanes, int y, MP_Color *out)
{
    MP_Color c0[kLanes];
    float l0[kLanes];
    LaneInts yc{};
    const size_t rowStart = size_t(y) * size_t(c.width);
    for (int l = 0; l < lanes; ++l) {
        const size_t pixel = rowStart + size_t(x0 + l);
        c0[l] = MP_ColorFromRGB16(c.source + 3 * pixel);
        if constexpr (Mapper::centreFromColour) {
            l0[l] = centreLuminance(c, c0[l], pixel);
            yc[l] = lumIndex(l0[l]);
        } else {
            yc[l] = c.luminance[pixel];
            l0[l] = float(yc[l]) * MP_INV_65535;
        }
    }
    LaneSums acc;
    if constexpr ((Mapper::sums & MP_TM_SUM_COLOUR) != 0)
        acc.r = acc.g = acc.b = 0.01f - Lanes{};
    walkBlock<Mapper::sums>(c, x0, lanes, y, yc, acc);
    for (int l = 0; l < lanes; ++l) {
        const Sums s{acc.w[l], acc.wy[l], acc.wd[l], acc.ws[l], acc.wq[l], acc.r[l], acc.g[l], acc.b[l]};
        out[l] = pixelFromSums(mapper, c, c0[l], l0[l], yc[l], s, false);
    }
}

// The 3 x 3 worker's processed colour of pixel (x, y): the pixel and its eight neighbours,
// rows clamped into the image, columns clamped (or wrapped in panorama mode).
template <class Mapper> MP_Color small(const Mapper &mapper, const Context &c, int x, int y)
{
    const int width = c.width;
    const size_t pixel = size_t(y) * size_t(width) + size_t(x);
    const int yc = c.luminance[pixel];
    const float l0 = float(yc) * MP_INV_65535;
    const int rows[3] = {y > 0 ? y - 1 : 0, y, y < c.height - 1 ? y + 1 : c.height - 1};
    const int left = x > 0 ? x - 1 : (c.panorama ? width - 1 : 0);
    const int right = x < width - 1 ? x + 1 : (c.panorama ? 0 : width - 1);
    const int columns[3] = {left, x, right};
    Sums s;
    for (int i = 0; i < 3; ++i) {
        const size_t rowStart = size_t(rows[i]) * size_t(width);
        for (int j = 0; j < 3; ++j) {
            const size_t at = rowStart + size_t(columns[j]);
            const int ys = c.luminance[at];
            const int diff = yc - ys;
            const int d = diff < 0 ? -diff : diff;
            const float spatial =
                i == 1 ? (j == 1 ? c.centreWeight : c.sideWeight) : (j == 1 ? c.sideWeight : c.cornerWeight);
            const float w = c.reciprocal[d] * spatial;
            s.w += w;
            s.wy += w * float(ys);
            s.wd += w * float(d);
            if constexpr ((Mapper::sums & MP_TM_SUM_SIGNED) != 0)
                s.ws += w * float(diff);
            if constexpr ((Mapper::sums & MP_TM_SUM_SQRT) != 0)
                s.wq += (diff >= 0 ? w : -w) * MP_TMRoot(float(d));
            if constexpr ((Mapper::sums & MP_TM_SUM_COLOUR) != 0) {
                const size_t plane = size_t(width) * size_t(c.height);
                s.r += w * float(c.planes[at]);
                s.g += w * float(c.planes[plane + at]);
                s.b += w * float(c.planes[2 * plane + at]);
            }
        }
    }
    return pixelFromSums(mapper, c, MP_ColorFromRGB16(c.source + 3 * pixel), l0, yc, s, true);
}

// Everything one run holds between its steps; the planes not in the scratch buffer are
// work buffers, given back to the engine's pool with it.
struct Run {
    Context context;
    bool reportProgress = true;
    MP_WorkBuffer heapLuminance;
    MP_WorkBuffer heapColmap;
};

// The frame's steps before the row passes: radius and loop step, planes and buffers,
// colour map, luminance, kernel weights and tables. Returns MP_SUCCESS, or
// MP_OUTOFMEMORY / MP_ZEROPOINTER with nothing written.
int prepare(const MP_TMChoices &choices, int width, int height, uint16_t *source, uint16_t *destination,
            int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, Run &run);

// Identifies a run, so that a worker thread's cached block of a previous run is not reused.
unsigned nextRunId();

} // namespace mp_tm

// Runs a tone mapper through the whole frame. Returns MP_SUCCESS, MP_OUTOFMEMORY when a
// plane or buffer cannot be had or a caller's plane is missing (the destination
// untouched), or MP_ZEROPOINTER for a missing image.
template <class Mapper>
int MP_TMRun(const MP_TMChoices &choices, const Mapper &mapper, int32_t width, int32_t height, uint16_t *source,
             uint16_t *destination, int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    using namespace mp_tm;
    Run run;
    const int prepared = prepare(choices, width, height, source, destination, sourceBytesPerPixel,
                                 destinationBytesPerPixel, params, run);
    if (prepared != MP_SUCCESS || width <= 0 || height <= 0)
        return prepared;
    const Context &c = run.context;
    const int progress = run.reportProgress ? 1 : 0;
    MP_OperatorFrame frame(width, height, source, c.output, params, kLayerRow, kGeometryRow);

    if (frame.mixNeeded()) {
        // The frame mixes pixel by pixel; a worker computes the eight pixels from the one
        // asked for on and serves the next seven from its cache.
        const unsigned runId = nextRunId();
        frame.runMixed(
            [&](int x, int y, const uint16_t *) {
                thread_local struct {
                    unsigned run = 0;
                    int y = -1, x0 = 0, lanes = 0;
                    MP_Color colours[kLanes];
                } cache;
                if (cache.run != runId || cache.y != y || x < cache.x0 || x >= cache.x0 + cache.lanes) {
                    cache.run = runId;
                    cache.y = y;
                    cache.x0 = x;
                    cache.lanes = c.width - x < kLanes ? c.width - x : kLanes;
                    block(mapper, c, x, cache.lanes, y, cache.colours);
                }
                return cache.colours[x - cache.x0];
            },
            progress);
    } else {
        const bool smallKernel = c.radius == 1;
        MP_RunRowPasses(c.height, progress, [&](int firstRow, int endRow) {
            MP_Color colours[kLanes];
            for (int y = firstRow; y < endRow; ++y) {
                uint16_t *out = c.output + 3 * size_t(y) * size_t(c.width);
                for (int x0 = 0; x0 < c.width; x0 += kLanes) {
                    const int lanes = c.width - x0 < kLanes ? c.width - x0 : kLanes;
                    if (smallKernel) {
                        for (int l = 0; l < lanes; ++l)
                            colours[l] = small(mapper, c, x0 + l, y);
                    } else {
                        block(mapper, c, x0, lanes, y, colours);
                    }
                    for (int l = 0; l < lanes; ++l) {
                        const MP_Color p = colours[l];
                        MP_StoreRGB16({MP_Clamp01(p.r), MP_Clamp01(p.g), MP_Clamp01(p.b)}, out + 3 * (x0 + l));
                    }
                }
            }
        });
    }
    return MP_SUCCESS;
}
