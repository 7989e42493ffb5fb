#include "operators/detail/local_kernel_sharpen.h"

#include "core/blend_modes.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/grey16_masks.h"
#include "operators/detail/camera_shake.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace
{

constexpr int kLocalKernelRadiusRow = 0, kLocalKernelStrengthRow = 1, kLocalKernelArtefactRow = 2,
              kLocalKernelNoiseRow = 3, kLocalKernelLayerRow = 4, kLocalKernelGeometryRow = 5;
// The block kernel holds radii up to 16: what the slider reaches at full size.
constexpr int kLocalKernelMaxRadius = 16;

// The float radius of a record: 15 x radius x preview scale + 1.05, the fractions held to
// 0..1 (NaN to 0) so that no preset value reaches past the block kernel.
float localKernelReach(const MP_Params *params)
{
    return std::min(127.0f,
                    15.0f * MP_Clamp01(params->p[kLocalKernelRadiusRow][0]) * MP_Clamp01(params->previewscalingfactor) +
                        1.0f + 0.05f);
}

// x^16 by squaring, capped so that a far-off value leaves a number rather than infinity.
float localKernelPow16(float x)
{
    const float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    return std::min(x8 * x8, 1.0e30f);
}

// The column sums of one offset for the N row pairs of a block, in single precision and
// rows in ascending order: the source rows the pairs' patches read are listed once (from[j]
// and its shifted row to[j]), in runs of rows that go to the same pairs, and each square
// is added to every pair of its run. A register's worth of samples keeps its sums in
// registers down all the rows and stores them once. Sums start at 0: 0 + d^2 is d^2.
struct LocalKernelRowRun {
    int rowsBegin, rowsEnd; // rows j of the run
    int first, end;         // pairs (counted from the block's first) that take them
};

// Lanes samples in one value: sixteen where the band runs with AVX-512's registers, eight
// with AVX2's, four otherwise, so that a value is one register; 1 is a single float. (Spelt
// out per width: the compiler drops the attribute from an alias of a dependent width.)
template <int Lanes> struct LocalKernelVector;
template <> struct LocalKernelVector<1> {
    typedef float type;
};
template <> struct LocalKernelVector<4> {
    typedef float type __attribute__((vector_size(16)));
};
template <> struct LocalKernelVector<8> {
    typedef float type __attribute__((vector_size(32)));
};
template <> struct LocalKernelVector<16> {
    typedef float type __attribute__((vector_size(64)));
};
template <int Lanes> using LocalKernelLanes = typename LocalKernelVector<Lanes>::type;

// The lane count of the level the bands run with.
int localKernelLanesInUse()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::avx512())
        return 16;
    if (mp_simd::level() == mp_simd::Level::Avx2)
        return 8;
#endif
    return 4;
}

// By reference: a by-value vector wider than the instruction set's registers would change
// the calling convention between the sets the engine is built for.
template <class T> inline void localKernelLoad(T &value, const float *at)
{
    std::memcpy(&value, at, sizeof value);
}

template <class T> inline void localKernelStore(float *at, const T &value)
{
    std::memcpy(at, &value, sizeof value);
}

template <int First, int End, class T>
inline void localKernelAddRun(const float *const *from, const float *const *to, const LocalKernelRowRun &run, size_t k,
                              T &sum0, T &sum1, T &sum2, T &sum3)
{
    for (int j = run.rowsBegin; j < run.rowsEnd; ++j) {
        T d, shifted;
        localKernelLoad(d, from[j] + k);
        localKernelLoad(shifted, to[j] + k);
        d -= shifted;
        const T square = d * d;
        if constexpr (First <= 0 && 0 < End)
            sum0 += square;
        if constexpr (First <= 1 && 1 < End)
            sum1 += square;
        if constexpr (First <= 2 && 2 < End)
            sum2 += square;
        if constexpr (First <= 3 && 3 < End)
            sum3 += square;
    }
}

template <int N, int Lanes>
inline void localKernelColumnSumsAt(size_t k, const float *const *from, const float *const *to,
                                    const LocalKernelRowRun *runs, int runCount, float *const *sums)
{
    typedef LocalKernelLanes<Lanes> T;
    T sum0 = T{}, sum1 = T{}, sum2 = T{}, sum3 = T{};
    for (int i = 0; i < runCount; ++i) {
        const LocalKernelRowRun &run = runs[i];
        // The runs of pairs first..end-1 that a block's rows can feed (0 <= first < end <= 4),
        // keyed first * 8 + end, each with its own additions written out.
        const int key = run.first * 8 + run.end;
        [&]<int... Key>(std::integer_sequence<int, Key...>)
        {
            (void)((key == Key &&
                    (localKernelAddRun<Key / 8, Key % 8>(from, to, run, k, sum0, sum1, sum2, sum3), true)) ||
                   ...);
        }
        (std::integer_sequence<int, 1, 2, 3, 4, 10, 11, 12, 19, 20, 28>{});
    }
    localKernelStore(sums[0] + k, sum0);
    if constexpr (N > 1)
        localKernelStore(sums[1] + k, sum1);
    if constexpr (N > 2)
        localKernelStore(sums[2] + k, sum2);
    if constexpr (N > 3)
        localKernelStore(sums[3] + k, sum3);
}

template <int N, int Lanes>
void localKernelColumnSumsIn(const float *const *from, const float *const *to, const LocalKernelRowRun *runs,
                             int runCount, float *const *sums, size_t first, size_t end)
{
    size_t k = first;
    for (; k + Lanes <= end; k += Lanes)
        localKernelColumnSumsAt<N, Lanes>(k, from, to, runs, runCount, sums);
    for (; k < end; ++k)
        localKernelColumnSumsAt<N, 1>(k, from, to, runs, runCount, sums);
}

template <int N>
void localKernelColumnSums(int lanes, const float *const *from, const float *const *to, const LocalKernelRowRun *runs,
                           int runCount, float *const *sums, size_t first, size_t end)
{
    if (lanes == 16)
        localKernelColumnSumsIn<N, 16>(from, to, runs, runCount, sums, first, end);
    else if (lanes == 8)
        localKernelColumnSumsIn<N, 8>(from, to, runs, runCount, sums, first, end);
    else
        localKernelColumnSumsIn<N, 4>(from, to, runs, runCount, sums, first, end);
}

// The same for four pairs whose patches reach Q rows up and down, none cut by the picture:
// pair p takes rows 2p .. 2p + 2Q, written out row by row.
template <int Q, int Lanes, int Vectors>
inline void localKernelColumnSumsOfFourAt(size_t k, const float *const *from, const float *const *to,
                                          float *const *sums)
{
    // Vectors runs of Lanes samples side by side, k on.
    typedef LocalKernelLanes<Lanes> T;
    T sum[4][Vectors] = {};
    const auto addRow = [&]<int J>(std::integral_constant<int, J>) {
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v) {
            T d, shifted;
            localKernelLoad(d, from[J] + k + size_t(v * Lanes));
            localKernelLoad(shifted, to[J] + k + size_t(v * Lanes));
            d -= shifted;
            const T square = d * d;
            if constexpr (J <= 2 * Q)
                sum[0][v] += square;
            if constexpr (J >= 2 && J <= 2 + 2 * Q)
                sum[1][v] += square;
            if constexpr (J >= 4 && J <= 4 + 2 * Q)
                sum[2][v] += square;
            if constexpr (J >= 6)
                sum[3][v] += square;
        }
    };
    const auto addRows = [&]<int... J>(std::integer_sequence<int, J...>)
    {
        (addRow(std::integral_constant<int, J>{}), ...);
    };
    addRows(std::make_integer_sequence<int, 7 + 2 * Q>{});
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p)
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelStore(sums[p] + k + size_t(v * Lanes), sum[p][v]);
}

template <int Q, int Lanes>
void localKernelColumnSumsOfFourIn(const float *const *from, const float *const *to, float *const *sums, size_t first,
                                   size_t end)
{
    size_t k = first;
    for (; k + 2 * Lanes <= end; k += 2 * Lanes)
        localKernelColumnSumsOfFourAt<Q, Lanes, 2>(k, from, to, sums);
    for (; k + Lanes <= end; k += Lanes)
        localKernelColumnSumsOfFourAt<Q, Lanes, 1>(k, from, to, sums);
    for (; k < end; ++k)
        localKernelColumnSumsOfFourAt<Q, 1, 1>(k, from, to, sums);
}

template <int Q>
void localKernelColumnSumsOfFour(int lanes, const float *const *from, const float *const *to, float *const *sums,
                                 size_t first, size_t end)
{
    if (lanes == 16)
        localKernelColumnSumsOfFourIn<Q, 16>(from, to, sums, first, end);
    else if (lanes == 8)
        localKernelColumnSumsOfFourIn<Q, 8>(from, to, sums, first, end);
    else
        localKernelColumnSumsOfFourIn<Q, 4>(from, to, sums, first, end);
}

// The weights of the even pixels first .. end - 1 of a strip from their patches' column
// sums, for a patch Q columns either side: Q neighbouring pairs (left[k - back + 3i] and
// right[k - back + 3i]) and one column (last[k]). The column sums are whole numbers, so
// their sum in double precision is exact in any grouping.
template <int Q>
void localKernelPatchWeights(const float *__restrict left, const float *__restrict right, const float *__restrict last,
                             float *__restrict spread, std::ptrdiff_t back, size_t first, size_t end, float n)
{
    for (size_t k = first; k < end; ++k) {
        double window = double(last[k]);
        for (int i = 0; i < Q; ++i) {
            const size_t at = size_t(std::ptrdiff_t(k) - back) + 3 * size_t(i);
            window += double(left[at]) + double(right[at]);
        }
        spread[k] = localKernelPow16(1.0f - float(window) * 2.3283775e-10f / n);
    }
}

// The same with each neighbouring pair's sum taken once (pairs[k]) for the Q windows that
// hold it.
template <int Q>
void localKernelPatchWeightsOfPairs(const float *__restrict left, const float *__restrict right,
                                    const float *__restrict last, double *__restrict pairs, float *__restrict spread,
                                    std::ptrdiff_t back, size_t first, size_t end, float n)
{
    const size_t pairLo = size_t(std::ptrdiff_t(first) - back);
    const size_t pairEnd = size_t(std::ptrdiff_t(end) - back) + 3 * size_t(Q - 1);
    for (size_t k = pairLo; k < pairEnd; ++k)
        pairs[k] = double(left[k]) + double(right[k]);
    for (size_t k = first; k < end; ++k) {
        double window = double(last[k]);
        for (int i = 0; i < Q; ++i)
            window += pairs[size_t(std::ptrdiff_t(k) - back) + 3 * size_t(i)];
        spread[k] = localKernelPow16(1.0f - float(window) * 2.3283775e-10f / n);
    }
}

// conv[i][k] += spread[k] x neighbours[i][k] and weightSum[i][k] += spread[k] for the N
// pixel rows and planes that take the weights of the same blocks (their pointers as
// arguments, which the compiler may take as not overlapping).
template <int N>
void localKernelGatherRows(const float *__restrict spread, size_t first, size_t end, const float *__restrict n0,
                           float *__restrict c0, float *__restrict w0, const float *__restrict n1, float *__restrict c1,
                           float *__restrict w1, const float *__restrict n2, float *__restrict c2, float *__restrict w2,
                           const float *__restrict n3, float *__restrict c3, float *__restrict w3)
{
    for (size_t k = first; k < end; ++k) {
        const float weight = spread[k];
        c0[k] += weight * n0[k];
        w0[k] += weight;
        if constexpr (N > 1) {
            c1[k] += weight * n1[k];
            w1[k] += weight;
        }
        if constexpr (N > 2) {
            c2[k] += weight * n2[k];
            w2[k] += weight;
        }
        if constexpr (N > 3) {
            c3[k] += weight * n3[k];
            w3[k] += weight;
        }
    }
}

template <int N>
void localKernelGather(const float *spread, const float *const *neighbours, float *const *conv, float *const *weightSum,
                       size_t first, size_t end)
{
    // Rows past N stay unused: no pointer.
    const auto at = [](auto *const *pointers, int i) { return i < N ? pointers[i] : nullptr; };
    localKernelGatherRows<N>(spread, first, end, at(neighbours, 0), at(conv, 0), at(weightSum, 0), at(neighbours, 1),
                             at(conv, 1), at(weightSum, 1), at(neighbours, 2), at(conv, 2), at(weightSum, 2),
                             at(neighbours, 3), at(conv, 3), at(weightSum, 3));
}

// The offsets of one row of the search window for a run of samples: conv[t][k] +=
// spread_i[k] x neighbours[t][i][k] for the offsets i in order (all but `skip`), and
// weightSum[t][k] += spread_i[k] for the first WeightTargets targets, the sums held in
// registers for all the offsets.
constexpr int kLocalKernelMaxOffsets = 2 * kLocalKernelMaxRadius + 1;

template <int Targets, int WeightTargets, int Lanes, int Vectors>
inline void localKernelGatherOffsetsAt(size_t k, const float *spreads, size_t spreadStride, int offsets, int skip,
                                       const float *const (*neighbours)[kLocalKernelMaxOffsets], float *const *conv,
                                       float *const *weightSum)
{
    // Vectors runs of Lanes samples side by side, k on.
    typedef LocalKernelLanes<Lanes> T;
    T sums[Targets][Vectors], weights[WeightTargets][Vectors];
#pragma GCC unroll 4
    for (int t = 0; t < Targets; ++t)
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelLoad(sums[t][v], conv[t] + k + size_t(v * Lanes));
#pragma GCC unroll 4
    for (int t = 0; t < WeightTargets; ++t)
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelLoad(weights[t][v], weightSum[t] + k + size_t(v * Lanes));
    for (int i = 0; i < offsets; ++i) {
        if (i == skip)
            continue;
        T weight[Vectors];
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelLoad(weight[v], spreads + size_t(i) * spreadStride + k + size_t(v * Lanes));
#pragma GCC unroll 4
        for (int t = 0; t < Targets; ++t) {
            const float *neighbour = neighbours[t][i] + k;
#pragma GCC unroll 2
            for (int v = 0; v < Vectors; ++v) {
                T value;
                localKernelLoad(value, neighbour + size_t(v * Lanes));
                sums[t][v] += weight[v] * value;
            }
        }
#pragma GCC unroll 4
        for (int t = 0; t < WeightTargets; ++t)
#pragma GCC unroll 2
            for (int v = 0; v < Vectors; ++v)
                weights[t][v] += weight[v];
    }
#pragma GCC unroll 4
    for (int t = 0; t < Targets; ++t)
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelStore(conv[t] + k + size_t(v * Lanes), sums[t][v]);
#pragma GCC unroll 4
    for (int t = 0; t < WeightTargets; ++t)
#pragma GCC unroll 2
        for (int v = 0; v < Vectors; ++v)
            localKernelStore(weightSum[t] + k + size_t(v * Lanes), weights[t][v]);
}

template <int Targets, int WeightTargets, int Lanes>
void localKernelGatherOffsetsIn(const float *spreads, size_t spreadStride, int offsets, int skip,
                                const float *const (*neighbours)[kLocalKernelMaxOffsets], float *const *conv,
                                float *const *weightSum, size_t first, size_t end)
{
    size_t k = first;
    for (; k + 2 * Lanes <= end; k += 2 * Lanes)
        localKernelGatherOffsetsAt<Targets, WeightTargets, Lanes, 2>(k, spreads, spreadStride, offsets, skip,
                                                                     neighbours, conv, weightSum);
    for (; k + Lanes <= end; k += Lanes)
        localKernelGatherOffsetsAt<Targets, WeightTargets, Lanes, 1>(k, spreads, spreadStride, offsets, skip,
                                                                     neighbours, conv, weightSum);
    for (; k < end; ++k)
        localKernelGatherOffsetsAt<Targets, WeightTargets, 1, 1>(k, spreads, spreadStride, offsets, skip, neighbours,
                                                                 conv, weightSum);
}

template <int Targets, int WeightTargets>
void localKernelGatherOffsets(int lanes, const float *spreads, size_t spreadStride, int offsets, int skip,
                              const float *const (*neighbours)[kLocalKernelMaxOffsets], float *const *conv,
                              float *const *weightSum, size_t first, size_t end)
{
    if (lanes == 16)
        localKernelGatherOffsetsIn<Targets, WeightTargets, 16>(spreads, spreadStride, offsets, skip, neighbours, conv,
                                                               weightSum, first, end);
    else if (lanes == 8)
        localKernelGatherOffsetsIn<Targets, WeightTargets, 8>(spreads, spreadStride, offsets, skip, neighbours, conv,
                                                              weightSum, first, end);
    else
        localKernelGatherOffsetsIn<Targets, WeightTargets, 4>(spreads, spreadStride, offsets, skip, neighbours, conv,
                                                              weightSum, first, end);
}

// Pixels of one strip of a block of rows: the strip's work rows and the source rows its
// offsets read stay in the first cache levels. Even, so that no 2 x 2 block is cut.
constexpr int kLocalKernelStrip = 192;
// Row pairs whose kernels are built together: the squared differences of one offset on
// one source row serve every pair whose patches hold that row.
constexpr int kLocalKernelBlockPairs = 4;
// Source rows the patches of a block's pairs read.
constexpr int kLocalKernelMaxRows = 2 * kLocalKernelBlockPairs + 2 * kLocalKernelMaxRadius;

// What the band tasks of one run read.
struct LocalKernelJob {
    const uint16_t *source; // the picture as it was
    uint16_t *destination;  // holds the source where nothing is written
    const uint16_t *mask;   // stretched detail mask
    const float *noiseWeight;
    int width, height;
    int radius, patch;
    float strength, artefacts;
    const MP_Params *params;

    // Work rows of one band task. Within a strip, pixels are numbered locally from
    // `margin` columns left of it (an even count, so that local and picture columns have the
    // same parity), and a row of pixels is kept as two planes: the even pixels' samples,
    // then the odd pixels'. Every 2 x 2 block's weights then sit at its even pixel, side by
    // side with the next block's, and a shift by any offset stays a shift of whole planes.
    struct Rows {
        std::vector<float> source;          // whole source rows as float planes, a ring
        int convertedEnd = 0;               // rows before it are in the ring
        std::vector<float> columnSums;      // per pair, both planes: squares summed down the patch
        std::vector<double> pairs, windows; // even plane, patches past 4 columns: pairs of column sums, patch sums
        std::vector<float> spread;          // even plane: the weight of the pixel's block
        std::vector<float> spreads;         // the same per pair and offset of a row of the search window
        std::vector<float> conv, weightSum; // per output row, both planes
        std::vector<float> noise;           // per output row, both planes: the pixel's noise weight
        std::vector<uint16_t> result;       // one output row, both planes
        std::vector<float> opacity;         // the block's whole rows
    };

    int margin() const { return (radius + patch + 3) & ~1; }
    // Local pixels of each plane of a strip (the widest one), or of a whole row.
    int planePixels(int stripWidth) const { return (stripWidth + 1) / 2 + margin(); }
    // Rows of the ring: a block's and those its patches and neighbours reach.
    int ringRows() const { return 2 * kLocalKernelBlockPairs + 2 * (radius + patch); }

    // Source rows from the ring's end on up to `rowHi` as floats (exact), 0 outside the
    // picture (never weighed); whole rows, numbered locally from `margin` left of column 0.
    void convertRows(int rowHi, Rows &rows) const
    {
        const int halfPixels = planePixels(width), m = margin();
        const size_t half = size_t(halfPixels) * 3;
        for (int a = rows.convertedEnd; a <= rowHi; ++a) {
            float *even = rows.source.data() + size_t(a % ringRows()) * 2 * half, *odd = even + half;
            const uint16_t *line = source + size_t(a) * size_t(width) * 3;
            // Local pixel i is column i - m: m even, so pair j holds columns 2j - m, 2j - m + 1.
            const int pairs = width / 2;
            const uint16_t *pixelPair = line;
            float *evenAt = even + size_t(m / 2) * 3, *oddAt = odd + size_t(m / 2) * 3;
            for (int j = 0; j < pairs; ++j, pixelPair += 6, evenAt += 3, oddAt += 3) {
                evenAt[0] = float(pixelPair[0]);
                evenAt[1] = float(pixelPair[1]);
                evenAt[2] = float(pixelPair[2]);
                oddAt[0] = float(pixelPair[3]);
                oddAt[1] = float(pixelPair[4]);
                oddAt[2] = float(pixelPair[5]);
            }
            if (width & 1)
                for (int c = 0; c < 3; ++c)
                    evenAt[c] = float(pixelPair[c]);
        }
        rows.convertedEnd = std::max(rows.convertedEnd, rowHi + 1);
    }

    // The block kernels are built offset by offset for a strip of blocks rather than block
    // by block: the squared differences of one offset are summed down the patch rows once
    // per column (in single precision, rows in ascending order), and each block's patch sum
    // is the sum of its columns (in double precision, which loses nothing: the column sums
    // are whole numbers). Each pixel then gathers its neighbours in the order of the
    // offsets, dy outer and dx inner, as a walk of its block's kernel would. Strips and
    // blocks of row pairs change no sum: every pixel's sums run over the same offsets in
    // the same order, whichever strip and block hold it.
    void blockStrip(int y0, int pairCount, int x0, int x1, Rows &rows) const
    {
        const int r = radius, q = patch;
        const int yEnd = std::min(height, y0 + 2 * pairCount);
        const int base = x0 - margin();
        const int halfPixels = planePixels(x1 - x0);
        const size_t half = size_t(halfPixels) * 3, rowStride = 2 * half;
        // The ring's rows seen from the strip: its local sample k at k.
        const size_t ringHalf = size_t(planePixels(width)) * 3;
        // The rows the block's patches and neighbours reach, looked up rather than found by a
        // division for every offset.
        const int ringFirst = std::max(0, y0 - r - q), ringEnd = std::min(height, yEnd + r + q);
        float *ringRow[kLocalKernelMaxRows + 2 * kLocalKernelMaxRadius];
        for (int a = ringFirst; a < ringEnd; ++a)
            ringRow[a - ringFirst] = rows.source.data() + size_t(a % ringRows()) * 2 * ringHalf + size_t(x0 / 2) * 3;
        const auto plane = [&](int a, int parity) { return ringRow[a - ringFirst] + (parity ? ringHalf : 0); };
        std::fill_n(rows.conv.begin(), size_t(2 * pairCount) * rowStride, 0.0f);
        std::fill_n(rows.weightSum.begin(), size_t(2 * pairCount) * rowStride, 0.0f);
        const auto sumsOf = [&](int p, int parity) {
            return rows.columnSums.data() + size_t(p) * rowStride + (parity ? half : 0);
        };
        // Strips clear of the right-hand border (x1 even, every column's neighbours inside on
        // that side) gather a whole row of offsets at once, from the weights of every pair
        // and offset: spreadOf(p, dx), 0 for the pixels whose neighbour lies left of the
        // picture (a sum that adds 0 keeps its value). The four pixels of a block then also
        // take the same weights at the same offsets where the block's lower row sees all its
        // neighbours' rows, and share the top-left pixel's weight sum.
        const bool wholeRows = x1 + r <= width;
        const int lanes = localKernelLanesInUse();
        const bool sharedWeights = wholeRows && yEnd == y0 + 2 * pairCount && yEnd - 1 + r < height;
        const size_t stripFirst = size_t(margin() / 2) * 3, stripEnd = size_t((x1 - base) / 2) * 3;
        const auto spreadOf = [&](int p, int dx) {
            return rows.spreads.data() + (size_t(p) * size_t(2 * r + 1) + size_t(dx + r)) * half;
        };
        double *pairs = rows.pairs.data(), *windows = rows.windows.data();

        for (int dy = -r; dy <= r; ++dy) {
            // Patch rows of each pair whose neighbour of the top-left pixel lies inside
            // (others weigh 0): absolute rows aLo .. aHi, both rising with the pair.
            int aLo[kLocalKernelBlockPairs], aHi[kLocalKernelBlockPairs];
            int firstPair = pairCount, endPair = 0;
            for (int p = 0; p < pairCount; ++p) {
                const int y = y0 + 2 * p, ny = y + dy;
                if (ny < 0 || ny >= height)
                    continue;
                firstPair = std::min(firstPair, p);
                endPair = p + 1;
                aLo[p] = y + std::max({-q, -y, -ny});
                aHi[p] = y + std::min({q, height - 1 - y, height - 1 - ny});
            }
            if (firstPair >= endPair)
                continue;
            // The patch rows of the block's pairs, rowFirst + j for j below rowCount, in runs
            // that go to the same pairs (the pairs' first and last rows rise with them).
            const int rowFirst = aLo[firstPair], rowCount = aHi[endPair - 1] - rowFirst + 1;
            LocalKernelRowRun runs[2 * kLocalKernelBlockPairs + 1];
            // Four pairs, none of whose patches the picture cuts.
            static_assert(kLocalKernelBlockPairs == 4);
            bool uncut = firstPair == 0 && endPair == kLocalKernelBlockPairs;
            for (int p = firstPair; p < endPair; ++p)
                uncut = uncut && aLo[p] == y0 + 2 * p - q && aHi[p] == y0 + 2 * p + q;
            int runCount = 0;
            for (int j = 0, active = firstPair, activeEnd = firstPair; j < rowCount; ++j) {
                while (activeEnd < endPair && aLo[activeEnd] <= rowFirst + j)
                    ++activeEnd;
                while (active < activeEnd && aHi[active] < rowFirst + j)
                    ++active;
                if (runCount > 0 && runs[runCount - 1].first == active - firstPair &&
                    runs[runCount - 1].end == activeEnd - firstPair)
                    runs[runCount - 1].rowsEnd = j + 1;
                else
                    runs[runCount++] = {j, j + 1, active - firstPair, activeEnd - firstPair};
            }
            for (int dx = -r; dx <= r; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                // Columns u whose shifted column u + dx lies inside too; of them the
                // strip's, and the columns their patches read.
                const int uLo = std::max(0, -dx), uHi = std::min(width - 1, width - 1 - dx);
                const int pLo = std::max(x0, uLo), pHi = std::min(x1 - 1, uHi);
                if (pLo > pHi)
                    continue;
                const int cLo = std::max(pLo - q, uLo), cHi = std::min(pHi + q, uHi);
                const size_t sLo = size_t((cLo - base) >> 1) * 3, sEnd = size_t(((cHi - base) >> 1) + 1) * 3;
                // Plane of the shifted pixel and the shift in samples, for even and odd pixels.
                const int shiftParity[2] = {dx & 1, (dx & 1) ^ 1};
                const std::ptrdiff_t shift[2] = {3 * std::ptrdiff_t(dx >> 1), 3 * std::ptrdiff_t((dx + 1) >> 1)};

                // Each pair's sums take its patch rows in ascending order.
                for (int parity = 0; parity < 2; ++parity) {
                    const float *from[kLocalKernelMaxRows], *to[kLocalKernelMaxRows];
                    for (int j = 0; j < rowCount; ++j) {
                        from[j] = plane(rowFirst + j, parity);
                        to[j] = plane(rowFirst + j + dy, shiftParity[parity]) + shift[parity];
                    }
                    float *sums[kLocalKernelBlockPairs];
                    for (int p = firstPair; p < endPair; ++p)
                        sums[p - firstPair] = sumsOf(p, parity);
                    switch (uncut ? q : 0) {
                    case 1:
                        localKernelColumnSumsOfFour<1>(lanes, from, to, sums, sLo, sEnd);
                        continue;
                    case 2:
                        localKernelColumnSumsOfFour<2>(lanes, from, to, sums, sLo, sEnd);
                        continue;
                    case 3:
                        localKernelColumnSumsOfFour<3>(lanes, from, to, sums, sLo, sEnd);
                        continue;
                    case 4:
                        localKernelColumnSumsOfFour<4>(lanes, from, to, sums, sLo, sEnd);
                        continue;
                    default:
                        break;
                    }
                    switch (endPair - firstPair) {
                    case 1:
                        localKernelColumnSums<1>(lanes, from, to, runs, runCount, sums, sLo, sEnd);
                        break;
                    case 2:
                        localKernelColumnSums<2>(lanes, from, to, runs, runCount, sums, sLo, sEnd);
                        break;
                    case 3:
                        localKernelColumnSums<3>(lanes, from, to, runs, runCount, sums, sLo, sEnd);
                        break;
                    default:
                        localKernelColumnSums<4>(lanes, from, to, runs, runCount, sums, sLo, sEnd);
                        break;
                    }
                }

                for (int p = firstPair; p < endPair; ++p) {
                    const int patchRows = aHi[p] - aLo[p] + 1;
                    float *spread = wholeRows ? spreadOf(p, dx) : rows.spread.data();
                    const float *evenSums = rows.columnSums.data() + size_t(p) * rowStride;
                    const float *oddSums = evenSums + half;
                    // Local pixel i's column sums: plane i & 1, sample (i >> 1) x 3.
                    const auto column = [&](int u, int c) {
                        const int i = u - base;
                        return (i & 1 ? oddSums : evenSums)[size_t(i >> 1) * 3 + size_t(c)];
                    };
                    const auto weightOf = [&](int u, int c) {
                        const int lo = std::max(u - q, uLo), hi = std::min(u + q, uHi);
                        const float n = float(std::max(1, (hi - lo + 1) * patchRows));
                        double sum = 0.0;
                        for (int v = lo; v <= hi; ++v)
                            sum += double(column(v, c));
                        return localKernelPow16(1.0f - float(sum) * 2.3283775e-10f / n);
                    };
                    // The blocks' top-left pixels: even u in pLo .. pHi; a block whose
                    // top-left neighbour lies outside weighs 0 for its right-hand pixel.
                    const int evenLo = (pLo + 1) & ~1;
                    if (pLo & 1)
                        std::fill_n(spread + size_t((pLo - 1 - base) >> 1) * 3, 3, 0.0f);
                    const int innerLo = std::max(evenLo, (uLo + q + 1) & ~1);
                    const int innerHi = std::min(pHi, uHi - q);
                    for (int u = evenLo; u <= pHi && u < innerLo; u += 2)
                        for (int c = 0; c < 3; ++c)
                            spread[size_t((u - base) >> 1) * 3 + size_t(c)] = weightOf(u, c);
                    if (innerLo <= innerHi) {
                        // The patch of even pixel u: columns u - q .. u + q, that is q
                        // neighbouring pairs from u - q on and the column u + q. With q even
                        // the pairs start at even columns, with q odd at odd ones.
                        const float n = float((2 * q + 1) * patchRows);
                        const size_t first = size_t((innerLo - base) >> 1) * 3;
                        const size_t end = size_t(((innerHi - base) >> 1) + 1) * 3;
                        const std::ptrdiff_t back = 3 * std::ptrdiff_t((q + 1) / 2);
                        const float *left = q & 1 ? oddSums : evenSums;
                        const float *right = q & 1 ? evenSums + 3 : oddSums;
                        const float *last = (q & 1 ? oddSums : evenSums) + 3 * size_t(q / 2);
                        switch (q) {
                        case 1:
                            localKernelPatchWeights<1>(left, right, last, spread, back, first, end, n);
                            break;
                        case 2:
                            localKernelPatchWeightsOfPairs<2>(left, right, last, pairs, spread, back, first, end, n);
                            break;
                        case 3:
                            localKernelPatchWeightsOfPairs<3>(left, right, last, pairs, spread, back, first, end, n);
                            break;
                        case 4:
                            localKernelPatchWeightsOfPairs<4>(left, right, last, pairs, spread, back, first, end, n);
                            break;
                        default: {
                            // Wider patches: the pairs once, then each window as their sum.
                            const size_t pairLo = size_t(std::ptrdiff_t(first) - back);
                            const size_t pairEnd = size_t(std::ptrdiff_t(end) - back) + 3 * size_t(q - 1);
                            for (size_t k = pairLo; k < pairEnd; ++k)
                                pairs[k] = double(left[k]) + double(right[k]);
                            for (size_t k = first; k < end; ++k)
                                windows[k] = double(last[k]);
                            for (int i = 0; i < q; ++i) {
                                const double *pair = pairs - back + 3 * std::ptrdiff_t(i);
                                for (size_t k = first; k < end; ++k)
                                    windows[k] += pair[k];
                            }
                            for (size_t k = first; k < end; ++k)
                                spread[k] = localKernelPow16(1.0f - float(windows[k]) * 2.3283775e-10f / n);
                            break;
                        }
                        }
                    }
                    for (int u = std::max(innerLo, (innerHi + 2) & ~1); u <= pHi; u += 2)
                        for (int c = 0; c < 3; ++c)
                            spread[size_t((u - base) >> 1) * 3 + size_t(c)] = weightOf(u, c);
                    if (wholeRows) {
                        std::fill(spread + stripFirst, spread + size_t((evenLo - base) >> 1) * 3, 0.0f);
                        continue;
                    }

                    // Every pixel whose own neighbour lies inside: columns pLo .. pHi, the
                    // even ones with their own block weight, the odd ones with their left
                    // neighbour's.
                    const size_t evenFirst = size_t((evenLo - base) >> 1) * 3;
                    const size_t evenEnd = size_t(((pHi - base) >> 1) + 1) * 3;
                    const size_t oddFirst = size_t((pLo - base) >> 1) * 3;
                    const size_t oddEnd = size_t((pHi + 1 - base) >> 1) * 3;
                    // Both rows' even and odd pixels together where their ranges meet;
                    // the pixel at either end that only one plane has on its own.
                    const float *neighbours[4];
                    float *conv[4], *weightSum[4];
                    size_t firsts[4], ends[4];
                    int targets = 0;
                    for (int oy = 0; oy < 2; ++oy) {
                        const int y = y0 + 2 * p + oy, py = y + dy;
                        if (y >= yEnd || py < 0 || py >= height)
                            continue;
                        for (int parity = 0; parity < 2; ++parity) {
                            const size_t row = size_t(2 * p + oy) * rowStride + (parity ? half : 0);
                            neighbours[targets] = plane(py, shiftParity[parity]) + shift[parity];
                            conv[targets] = rows.conv.data() + row;
                            weightSum[targets] = rows.weightSum.data() + row;
                            firsts[targets] = parity ? oddFirst : evenFirst;
                            ends[targets] = parity ? oddEnd : evenEnd;
                            ++targets;
                        }
                    }
                    const size_t common = std::max(evenFirst, oddFirst);
                    const size_t commonEnd = std::max(common, std::min(evenEnd, oddEnd));
                    for (int t = 0; t < targets; ++t) {
                        localKernelGather<1>(spread, neighbours + t, conv + t, weightSum + t, firsts[t],
                                             std::min(ends[t], common));
                        localKernelGather<1>(spread, neighbours + t, conv + t, weightSum + t,
                                             std::max(firsts[t], commonEnd), ends[t]);
                    }
                    if (targets == 4)
                        localKernelGather<4>(spread, neighbours, conv, weightSum, common, commonEnd);
                    else if (targets == 2)
                        localKernelGather<2>(spread, neighbours, conv, weightSum, common, commonEnd);
                }
            }
            if (!wholeRows)
                continue;
            for (int p = firstPair; p < endPair; ++p) {
                // The rows of the pair whose neighbours' row lies inside (the top one always).
                const float *neighbours[4][kLocalKernelMaxOffsets];
                float *conv[4], *weightSum[4];
                int targets = 0;
                for (int oy = 0; oy < 2; ++oy) {
                    const int y = y0 + 2 * p + oy, py = y + dy;
                    if (y >= yEnd || py < 0 || py >= height)
                        continue;
                    for (int parity = 0; parity < 2; ++parity) {
                        const size_t row = size_t(2 * p + oy) * rowStride + (parity ? half : 0);
                        for (int dx = -r; dx <= r; ++dx)
                            neighbours[targets][dx + r] =
                                plane(py, (dx & 1) ^ parity) + 3 * std::ptrdiff_t((dx + parity) >> 1);
                        conv[targets] = rows.conv.data() + row;
                        weightSum[targets] = rows.weightSum.data() + row;
                        ++targets;
                    }
                }
                const float *spreads = spreadOf(p, -r);
                const int offsets = 2 * r + 1, skip = dy == 0 ? r : -1;
                if (sharedWeights)
                    localKernelGatherOffsets<4, 1>(lanes, spreads, half, offsets, skip, neighbours, conv, weightSum,
                                                   stripFirst, stripEnd);
                else if (targets == 4)
                    localKernelGatherOffsets<4, 4>(lanes, spreads, half, offsets, skip, neighbours, conv, weightSum,
                                                   stripFirst, stripEnd);
                else
                    localKernelGatherOffsets<2, 2>(lanes, spreads, half, offsets, skip, neighbours, conv, weightSum,
                                                   stripFirst, stripEnd);
            }
        }

        const bool geometry = params->geometry_needed != 0;
        const int stripWidth = x1 - x0;
        // The strip's pixels: local m .. m + stripWidth - 1, the even ones from
        // evenFirst on, the odd ones from oddFirst on, as many as the strip holds.
        const int m = margin();
        const size_t evenFirst = size_t(m / 2) * 3, evenEnd = evenFirst + size_t((stripWidth + 1) / 2) * 3;
        const size_t oddEnd = evenFirst + size_t(stripWidth / 2) * 3;
        float *noiseEven = rows.noise.data(), *noiseOdd = noiseEven + half;
        uint16_t *resultEven = rows.result.data(), *resultOdd = resultEven + half;
        for (int y = y0; y < yEnd; ++y) {
            const size_t at = size_t(y) * size_t(width) + size_t(x0);
            // Pixel pairs: the even pixel's samples to the even plane, the odd one's to the odd.
            const size_t pixelPairs = size_t(stripWidth / 2);
            for (size_t j = 0; j < pixelPairs; ++j) {
                const float even = noiseWeight[mask[at + 2 * j]], odd = noiseWeight[mask[at + 2 * j + 1]];
                for (size_t c = 0; c < 3; ++c) {
                    noiseEven[evenFirst + 3 * j + c] = even;
                    noiseOdd[evenFirst + 3 * j + c] = odd;
                }
            }
            if (stripWidth & 1)
                for (size_t c = 0; c < 3; ++c)
                    noiseEven[evenFirst + 3 * pixelPairs + c] = noiseWeight[mask[at + 2 * pixelPairs]];
            const float *conv = rows.conv.data() + size_t(y - y0) * rowStride;
            const float *weightSum = rows.weightSum.data() + size_t(y - y0) * rowStride;
            // Shared: the block's top-left pixel's sums.
            const float *weightSumEven = sharedWeights ? weightSum - size_t((y - y0) & 1) * rowStride : weightSum;
            const float *weightSumOdd = sharedWeights ? weightSumEven : weightSum + half;
            sharpenSamples(plane(y, 0), resultEven, conv, weightSumEven, noiseEven, evenFirst, evenEnd);
            sharpenSamples(plane(y, 1), resultOdd, conv + half, weightSumOdd, noiseOdd, evenFirst, oddEnd);
            uint16_t *out = destination + 3 * at;
            if (!geometry) {
                for (size_t j = 0; j < pixelPairs; ++j)
                    for (size_t c = 0; c < 3; ++c) {
                        out[6 * j + c] = resultEven[evenFirst + 3 * j + c];
                        out[6 * j + 3 + c] = resultOdd[evenFirst + 3 * j + c];
                    }
                if (stripWidth & 1)
                    for (size_t c = 0; c < 3; ++c)
                        out[6 * pixelPairs + c] = resultEven[evenFirst + 3 * pixelPairs + c];
                continue;
            }
            const float *opacity = rows.opacity.data() + size_t(y - y0) * size_t(width);
            for (int i = 0; i < stripWidth; ++i) {
                // Pixels outside the shapes keep the source (which the destination held).
                if (!(opacity[x0 + i] > 0.0f))
                    continue;
                const uint16_t *from = (i & 1 ? resultOdd : resultEven) + evenFirst + size_t(i >> 1) * 3;
                out[3 * i] = from[0];
                out[3 * i + 1] = from[1];
                out[3 * i + 2] = from[2];
            }
        }
    }

    // The samples of a row from their kernel sums and noise weights, side by side without
    // branches; a sample without weight keeps its value.
    void sharpenSamples(const float *values, uint16_t *dst, const float *conv, const float *weightSum,
                        const float *noise, size_t first, size_t end) const
    {
        for (size_t k = first; k < end; ++k) {
            const float value = values[k];
            const float ratio = conv[k] / (value * weightSum[k] + 1.0f);
            const float gain = 1.0f - noise[k] * strength * (ratio - 1.0f);
            const float u = std::fabs((gain - 1.0f) * value / 65535.0f);
            const float keep = (1.0f - artefacts) + artefacts * localKernelPow16(1.0f - u);
            const float out = (gain * keep + 1.0f - keep) * value;
            const uint16_t pushed = uint16_t(int(out > 0.0f ? std::min(out, 65535.0f) : 0.0f));
            // No neighbour weighs anything: the mean has no value, the channel stays.
            dst[k] = weightSum[k] > 0.0f ? pushed : uint16_t(int(value));
        }
    }

    // Rows 2 firstPair .. 2 endPair - 1 (cut at the height): every 2 x 2 block whole.
    // Never inlined: the band pass that calls it is itself compiled once per instruction
    // set, and each of those copies took in the rows' own copies for every set it could
    // hold, which doubled this file's compile time for code that never ran. The rows
    // choose their instruction set themselves.
    [[gnu::noinline]] void pairRows(int firstPair, int endPair) const
    {
        const int stripPixels = std::min(width, kLocalKernelStrip);
        const size_t half = size_t(planePixels(stripPixels)) * 3, rowStride = 2 * half;
        const int blockRows = 2 * kLocalKernelBlockPairs;
        Rows rows;
        rows.source.resize(size_t(ringRows()) * 2 * size_t(planePixels(width)) * 3);
        rows.convertedEnd = std::max(0, 2 * firstPair - radius - patch);
        rows.columnSums.resize(size_t(kLocalKernelBlockPairs) * rowStride);
        rows.pairs.resize(half);
        rows.windows.resize(half);
        rows.spread.resize(half);
        rows.spreads.resize(size_t(kLocalKernelBlockPairs) * size_t(2 * radius + 1) * half);
        rows.conv.resize(size_t(blockRows) * rowStride);
        rows.weightSum.resize(size_t(blockRows) * rowStride);
        rows.noise.resize(rowStride);
        rows.result.resize(rowStride);
        const bool geometry = params->geometry_needed != 0;
        rows.opacity.resize(geometry ? size_t(blockRows) * size_t(width) : 0);
        // Compiled for AVX-512's registers as well, where the processor has them.
        MP_RunSimdWide(
            [&](int) {
                for (int pair = firstPair; pair < endPair; pair += kLocalKernelBlockPairs) {
                    const int pairCount = std::min(kLocalKernelBlockPairs, endPair - pair);
                    const int y0 = 2 * pair, yEnd = std::min(height, y0 + 2 * pairCount);
                    if (geometry)
                        for (int y = y0; y < yEnd; ++y)
                            MP_calcGeometryRowOpacity(y, 0, width, params,
                                                      rows.opacity.data() + size_t(y - y0) * size_t(width));
                    convertRows(std::min(height - 1, yEnd - 1 + radius + patch), rows);
                    for (int x0 = 0; x0 < width; x0 += kLocalKernelStrip)
                        blockStrip(y0, pairCount, x0, std::min(width, x0 + kLocalKernelStrip), rows);
                }
            },
            0);
    }
};

} // namespace

MP_LocalKernelPlan MP_LocalKernelPlanOf(const MP_Params *params, int height)
{
    const float reach = localKernelReach(params);
    MP_LocalKernelPlan plan;
    plan.radius = std::clamp(int(reach), 1, kLocalKernelMaxRadius);
    // The slice count grows with the area of the search window, radius 1 .. 10.
    int area = 441;
    for (int r = 1; r <= 10; ++r)
        if (reach <= float(r) + 0.1f) {
            area = (2 * r + 1) * (2 * r + 1);
            break;
        }
    const float b = float(std::max(height, 0)) * 0.00012207031f;
    plan.slices = std::max(1, int(b * float(area) / 9.0f));
    return plan;
}

int32_t MP_calcPixelLocalKernelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                       int32_t, MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_OUTOFMEMORY;
    const MP_LocalKernelPlan plan = MP_LocalKernelPlanOf(params, height);
    const float strength = MP_Clamp01(params->p[kLocalKernelStrengthRow][0]);
    const float artefacts = MP_Clamp01(params->p[kLocalKernelArtefactRow][0]);

    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer planes = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 2);
    const bool inPlace = source == destination;
    const MP_WorkBuffer original = MP_GetWorkBuffer<uint16_t>(inPlace ? pixels * 3 : 0);
    std::vector<float> noiseWeight;
    try {
        noiseWeight.resize(65536);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!planes || (inPlace && pixels > 0 && !original))
        return MP_OUTOFMEMORY;
    if (pixels == 0)
        return MP_SUCCESS;

    const uint16_t *unprocessed = inPlace ? original.as<uint16_t>() : source;
    if (inPlace)
        std::memcpy(original.as<uint16_t>(), source, pixels * 3 * sizeof(uint16_t));
    else
        std::memcpy(destination, source, pixels * 3 * sizeof(uint16_t));
    MP_OperatorFrame frame(width, height, unprocessed, destination, params, kLocalKernelLayerRow,
                           kLocalKernelGeometryRow);
    MP_FillShakeNoiseWeights(params->p[kLocalKernelNoiseRow][0], noiseWeight.data());
    const int threads = MP_UI_GetThreadCount();
    uint16_t *grey = planes.as<uint16_t>();
    uint16_t *mask = grey + pixels;
    MP_FillLuminancePlane(width, height, unprocessed, grey, params, threads);
    MP_MT_CalcGrey16DetailMask(0.5f, 0.0f, 1.0f, 0, threads, width, height, grey, mask, params);
    MP_MT_NormalizeGrey16(mask, width, height, params);

    const LocalKernelJob job{unprocessed, destination, mask,     noiseWeight.data(), width, height,
                             plan.radius, plan.radius, strength, artefacts,          params};
    // Slices of whole row pairs, so that every 2 x 2 block belongs to one band.
    const int pairs = (height + 1) / 2;
    const int slices = std::min(plan.slices, pairs);
    int first = 0;
    for (int j = 0; j < slices; ++j) {
        const int end = j + 1 == slices ? pairs : std::min(pairs, int(float(j + 1) / float(slices) * float(pairs)));
        if (end > first) {
            const int sliceFirst = first;
            MP_RunQueuedPass(end - first, [&](int firstPair, int endPair) {
                job.pairRows(sliceFirst + firstPair, sliceFirst + endPair);
            });
            first = end;
        }
        MP_ReportOperatorProgress(float(j + 1) / float(slices));
    }

    frame.finish(destination);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
