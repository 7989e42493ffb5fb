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

// windows[k] for the samples kFirst .. kEnd - 1: the column sums of the 2q + 1 columns
// around sample k (same channel; columnSums[k + 3j] is column j - q of sample k). The column
// sums are whole numbers, so their sums in double precision are exact in any grouping: the
// columns are taken once in double precision and added in neighbouring pairs, each window
// then being q pairs and one column.
void localKernelPatchSums(const float *__restrict columnSums, double *__restrict columns, double *__restrict pairs,
                          double *__restrict windows, size_t kFirst, size_t kEnd, int q)
{
    const size_t reach = 6 * size_t(q);
    for (size_t m = kFirst; m < kEnd + reach; ++m)
        columns[m] = double(columnSums[m]);
    for (size_t m = kFirst; m + 3 < kEnd + reach; ++m)
        pairs[m] = columns[m] + columns[m + 3];
    for (size_t k = kFirst; k < kEnd; ++k)
        windows[k] = columns[k + reach];
    for (size_t i = 0; i < size_t(q); ++i) {
        const double *pair = pairs + 6 * i;
        for (size_t k = kFirst; k < kEnd; ++k)
            windows[k] += pair[k];
    }
}

// Pixels of one strip of a row pair: the strip's work rows and the source rows its
// offsets read stay in the first cache levels. Even, so that no 2 x 2 block is cut.
constexpr int kLocalKernelStrip = 192;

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

    // Work rows of one band task, for one strip (the column sums reach `patch` columns
    // past it on either side).
    struct Rows {
        std::vector<float> columnSums;      // per sample: squared differences down the patch
        std::vector<double> columns, pairs; // per column sample: the sums exact, and two neighbours' together
        std::vector<double> windows;        // per sample: columnSums summed over the patch's columns
        std::vector<float> spread;          // per sample: the weight of the pixel's block
        std::vector<float> conv, weightSum; // two rows of the strip
        std::vector<float> noise;           // per sample of a row: its pixel's noise weight
        std::vector<float> opacity;         // two whole rows
    };

    // The block kernels are built offset by offset for a strip of blocks rather than block
    // by block: the squared differences of one offset are summed down the patch rows once
    // per column (in single precision), and each block's patch sum is the sum of its
    // columns (in double precision, which loses nothing). Each pixel then gathers its
    // neighbours in the order of the offsets, dy outer and dx inner, as a walk of its
    // block's kernel would. Strips change no sum: every pixel's sums run over the same
    // offsets in the same order, whichever strip holds it.
    void pairStrip(int y, int rowCount, int x0, int x1, Rows &rows) const
    {
        const int r = radius, q = patch;
        const size_t samples = size_t(width) * 3;
        const size_t stripSamples = size_t(x1 - x0) * 3;
        // Column u's sums sit at (u - columnBase) x 3, spread and sums of pixel u at (u - x0) x 3.
        const int columnBase = x0 - q;
        std::fill_n(rows.conv.begin(), 2 * stripSamples, 0.0f);
        std::fill_n(rows.weightSum.begin(), 2 * stripSamples, 0.0f);
        float *columnSums = rows.columnSums.data();
        double *windows = rows.windows.data();
        float *spread = rows.spread.data();
        for (int dy = -r; dy <= r; ++dy) {
            const int ny = y + dy;
            // Offsets whose neighbour of the top-left pixel lies outside weigh 0.
            if (ny < 0 || ny >= height)
                continue;
            const int jLo = std::max({-q, -y, -ny}), jHi = std::min({q, height - 1 - y, height - 1 - ny});
            const int patchRows = jHi - jLo + 1;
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
                float *sums = columnSums + size_t(cLo - columnBase) * 3;
                const size_t count = size_t(cHi - cLo + 1) * 3;
                // The first patch row's squares are stored as they are: 0 + d^2 is d^2.
                for (int j = jLo; j <= jHi; ++j) {
                    const uint16_t *a = source + size_t(y + j) * samples + size_t(cLo) * 3;
                    const uint16_t *b = source + size_t(ny + j) * samples + std::ptrdiff_t(cLo + dx) * 3;
                    if (j == jLo) {
                        for (size_t k = 0; k < count; ++k) {
                            const float d = float(a[k]) - float(b[k]);
                            sums[k] = d * d;
                        }
                        continue;
                    }
                    for (size_t k = 0; k < count; ++k) {
                        const float d = float(a[k]) - float(b[k]);
                        sums[k] += d * d;
                    }
                }
                // The weights of every column's patch, those of the blocks' top-left
                // pixels then passed to their right-hand pixels. The column sums are whole
                // numbers (each square rounds to one, and so does each sum of them), so
                // their sums in double precision are exact in any order: each patch sums
                // its own columns, the inner ones as one loop without cuts.
                const auto column = [&](int u, int c) { return columnSums[size_t(u - columnBase) * 3 + size_t(c)]; };
                const auto weightOf = [&](int u, int c) {
                    const int lo = std::max(u - q, uLo), hi = std::min(u + q, uHi);
                    const float n = float(std::max(1, (hi - lo + 1) * patchRows));
                    double sum = 0.0;
                    for (int v = lo; v <= hi; ++v)
                        sum += double(column(v, c));
                    return localKernelPow16(1.0f - float(sum) * 2.3283775e-10f / n);
                };
                const int innerLo = std::min(std::max(pLo, uLo + q), pHi + 1);
                const int innerHi = std::max(std::min(pHi, uHi - q), innerLo - 1);
                for (int u = pLo; u < innerLo; ++u)
                    for (int c = 0; c < 3; ++c)
                        spread[size_t(u - x0) * 3 + size_t(c)] = weightOf(u, c);
                if (innerHi >= innerLo) {
                    const float n = float((2 * q + 1) * patchRows);
                    const size_t first = size_t(innerLo - x0) * 3, end = size_t(innerHi + 1 - x0) * 3;
                    // Sample k of the strip reads the column sums of its patch from sample k on.
                    localKernelPatchSums(columnSums, rows.columns.data(), rows.pairs.data(), windows, first, end, q);
                    for (size_t k = first; k < end; ++k)
                        spread[k] = localKernelPow16(1.0f - float(windows[k]) * 2.3283775e-10f / n);
                }
                for (int u = std::max(innerHi + 1, innerLo); u <= pHi; ++u)
                    for (int c = 0; c < 3; ++c)
                        spread[size_t(u - x0) * 3 + size_t(c)] = weightOf(u, c);
                // An odd first column is a right-hand pixel whose block's left one lies outside.
                int firstRight = pLo | 1;
                if (pLo & 1) {
                    std::fill_n(spread + size_t(pLo - x0) * 3, 3, 0.0f);
                    firstRight += 2;
                }
                for (int u = firstRight; u <= pHi; u += 2) {
                    float *right = spread + size_t(u - x0) * 3;
                    right[0] = right[-3];
                    right[1] = right[-2];
                    right[2] = right[-1];
                }
                // Every pixel whose own neighbour lies inside: columns pLo .. pHi again.
                const size_t kLo = size_t(pLo - x0) * 3, kEnd = size_t(pHi + 1 - x0) * 3;
                for (int oy = 0; oy < rowCount; ++oy) {
                    const int py = y + oy + dy;
                    if (py < 0 || py >= height)
                        continue;
                    const uint16_t *neighbours = source + size_t(py) * samples + std::ptrdiff_t(x0 + dx) * 3;
                    float *conv = rows.conv.data() + size_t(oy) * stripSamples;
                    float *weightSum = rows.weightSum.data() + size_t(oy) * stripSamples;
                    for (size_t k = kLo; k < kEnd; ++k) {
                        conv[k] += spread[k] * float(neighbours[k]);
                        weightSum[k] += spread[k];
                    }
                }
            }
        }

        const bool geometry = params->geometry_needed != 0;
        for (int oy = 0; oy < rowCount; ++oy) {
            const size_t at = size_t(y + oy) * size_t(width) + size_t(x0);
            float *noise = rows.noise.data();
            for (int i = 0; i < x1 - x0; ++i)
                noise[3 * i] = noise[3 * i + 1] = noise[3 * i + 2] = noiseWeight[mask[at + size_t(i)]];
            sharpenSamples(source + 3 * at, destination + 3 * at, rows.conv.data() + size_t(oy) * stripSamples,
                           rows.weightSum.data() + size_t(oy) * stripSamples, noise, stripSamples);
            // Pixels outside the shapes keep the source (which the destination held).
            if (geometry) {
                const float *opacity = rows.opacity.data() + size_t(oy) * size_t(width);
                for (int x = x0; x < x1; ++x)
                    if (!(opacity[x] > 0.0f))
                        std::copy_n(source + 3 * (at + size_t(x - x0)), 3, destination + 3 * (at + size_t(x - x0)));
            }
        }
    }

    // The samples of a row from their kernel sums and noise weights, side by side without
    // branches; a sample without weight keeps its value.
    void sharpenSamples(const uint16_t *src, uint16_t *dst, const float *conv, const float *weightSum,
                        const float *noise, size_t count) const
    {
        for (size_t k = 0; k < count; ++k) {
            const float value = float(src[k]);
            const float ratio = conv[k] / (value * weightSum[k] + 1.0f);
            const float gain = 1.0f - noise[k] * strength * (ratio - 1.0f);
            const float u = std::fabs((gain - 1.0f) * value / 65535.0f);
            const float keep = (1.0f - artefacts) + artefacts * localKernelPow16(1.0f - u);
            const float out = (gain * keep + 1.0f - keep) * value;
            const uint16_t pushed = uint16_t(int(out > 0.0f ? std::min(out, 65535.0f) : 0.0f));
            // No neighbour weighs anything: the mean has no value, the channel stays.
            dst[k] = weightSum[k] > 0.0f ? pushed : src[k];
        }
    }

    // Rows 2 firstPair .. 2 endPair - 1 (cut at the height): every 2 x 2 block whole.
    void pairRows(int firstPair, int endPair) const
    {
        const size_t stripSamples = size_t(kLocalKernelStrip) * 3;
        Rows rows;
        rows.columnSums.resize(size_t(kLocalKernelStrip + 2 * patch) * 3);
        rows.windows.resize(stripSamples);
        rows.columns.resize(rows.columnSums.size());
        rows.pairs.resize(rows.columnSums.size());
        rows.spread.resize(stripSamples);
        rows.noise.resize(stripSamples);
        rows.conv.resize(2 * stripSamples);
        rows.weightSum.resize(2 * stripSamples);
        const bool geometry = params->geometry_needed != 0;
        rows.opacity.resize(geometry ? 2 * size_t(width) : 0);
        // Compiled for AVX-512's registers as well, where the processor has them.
        MP_RunSimdWide(
            [&](int) {
                for (int pair = firstPair; pair < endPair; ++pair) {
                    const int y = 2 * pair, rowCount = std::min(2, height - y);
                    if (geometry)
                        for (int oy = 0; oy < rowCount; ++oy)
                            MP_calcGeometryRowOpacity(y + oy, 0, width, params,
                                                      rows.opacity.data() + size_t(oy) * size_t(width));
                    for (int x0 = 0; x0 < width; x0 += kLocalKernelStrip)
                        pairStrip(y, rowCount, x0, std::min(width, x0 + kLocalKernelStrip), rows);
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
