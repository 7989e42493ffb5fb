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
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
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

// A slider's fraction held to 0..1 (NaN to 0).
float patchFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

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
// inside the image (|dx| + |dy| <= L, the pixel itself always among them).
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
    const int rowFirst = y + std::max(0, y + ky0 - l) - (y + ky0);
    const int rowLast = y + std::min(height - 1, y + ky1 + l) - (y + ky1);
    for (int yc = rowFirst; yc <= rowLast; ++yc) {
        const int r = l - std::abs(yc - y);
        const int xFirst = x - std::min(r, x + kx0);
        const int xLast = x + std::min(r, width - 1 - x - kx1);
        for (int xc = xFirst; xc <= xLast; ++xc) {
            const size_t candidate = size_t(yc) * size_t(width) + size_t(xc);
            for (int c = 0; c < compared; ++c) {
                const float *plane = run.plane[chroma ? c : 3];
                float distance = 0.0f;
                for (int p = 0; p < pointCount; ++p) {
                    const float d = plane[ptrdiff_t(candidate) + points[p].offset] - centre[c][p];
                    distance += points[p].weight * (d * d);
                }
                const float s = run.similarity[patchIndex(distance)];
                if (chroma) {
                    result.sums[c] += s * run.plane[c][candidate];
                    result.norms[c] += s;
                } else {
                    result.sums[0] += s * run.plane[0][candidate];
                    result.sums[1] += s * run.plane[1][candidate];
                    result.sums[2] += s * run.plane[2][candidate];
                    result.norms[0] += s;
                }
            }
        }
    }
    return result;
}

// The candidates' sums of `count` pixels of row y from column x0 on, each with its whole
// patch (`points`) and window inside the image, into sums[c][i] and norms[c][i].
inline void patchInteriorSums(const PatchRun &run, const PatchPoint *points, int pointCount, int x0, int y, int count,
                              float (&sums)[3][kPatchChunk], float (&norms)[3][kPatchChunk])
{
    const int l = run.search;
    const bool chroma = run.family == PatchFamily::Chroma;
    const float *similarity = run.similarity;
    const size_t base = size_t(y) * size_t(run.width) + size_t(x0);
    alignas(64) float dist[kPatchChunk];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            sums[c][i] = norms[c][i] = 0.0f;
    for (int oy = -l; oy <= l; ++oy) {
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
    float v[3];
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

// A task: rows firstRow..endRow-1, columns firstColumn..endColumn-1.
void patchFilterRows(TaskFuncParams task)
{
    MP_RunSimd(
        [&task](int) {
            const PatchRun &run = *static_cast<const PatchRun *>(task.job);
            const MP_Params *params = task.params;
            const int width = run.width, height = run.height;
            const int k = run.patch, l = run.search;

            // Patch weights exp(-(dx^2 + dy^2) / a^2), for the task's own patches.
            const int stride = 2 * k + 1;
            float weights[(2 * kPatchMaxK + 1) * (2 * kPatchMaxK + 1)];
            for (int dy = -k; dy <= k; ++dy)
                for (int dx = -k; dx <= k; ++dx)
                    weights[(dy + k) * stride + dx + k] = std::exp(-float(dx * dx + dy * dy) / (kPatchA * kPatchA));
            PatchPoint whole[kPatchMaxPoints];
            const int wholeCount = patchPoints(-k, k, -k, k, k, weights, width, whole);

            const bool geometry = run.mixing && params->geometry_needed != 0;
            alignas(64) float sums[3][kPatchChunk], norms[3][kPatchChunk], opacity[kPatchChunk];
            // Columns whose windows stay inside the image on rows whose windows do.
            const int insideFirst = l + k, insideEnd = width - l - k;
            for (int y = task.firstRow; y < task.endRow; ++y) {
                const bool insideRow = y - l - k >= 0 && y + k + l < height;
                int x = task.firstColumn;
                while (x < task.endColumn) {
                    if (insideRow && x >= insideFirst && x < insideEnd) {
                        const int count = std::min({kPatchChunk, task.endColumn - x, insideEnd - x});
                        if (geometry)
                            MP_calcGeometryRowOpacity(y, x, x + count, params, opacity);
                        patchInteriorSums(run, whole, wholeCount, x, y, count, sums, norms);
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
            }
        },
        0);
}

int32_t runPatchFilter(const PatchOperator &op, int32_t width, int32_t height, const uint16_t *source,
                       uint16_t *destination, MP_Params *params)
{
    const bool chroma = op.family == PatchFamily::Chroma;
    const float strength = patchFraction(params->p[0][0]);
    // The engine keeps the factor in 0..1; held there, so that a larger one cannot take
    // the square root of a negative number below.
    const float scaling = patchFraction(params->previewscalingfactor);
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
    const float inverseSquare = 1.0f / (h * h);
    float *similarity = tables.data();
    float *curve = similarity + MP_TONE_TABLE_SIZE;
    const float *curveRow = params->p[op.curveRow];
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int j = first; j < end; ++j) {
            const float t = float(j) * MP_INV_65535;
            similarity[j] = std::exp(-t * t * inverseSquare);
        }
        MP_cubicSplineToLUT(first, end, curve, curveRow[0], curveRow[2], curveRow[4], curveRow[6], curveRow[8],
                            curveRow[10], curveRow[1], curveRow[3], curveRow[5], curveRow[7], curveRow[9],
                            curveRow[11]);
    });
    run.similarity = similarity;
    run.curve = curve;

    float *planes = image.as<float>();
    for (int c = 0; c < planeCount; ++c)
        run.plane[c] = planes + size_t(c) * pixels;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        float *red = planes, *green = planes + pixels, *blue = planes + 2 * pixels;
        float *luminance = chroma ? nullptr : planes + 3 * pixels;
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            const float r = float(source[3 * i]) * MP_INV_65535;
            const float g = float(source[3 * i + 1]) * MP_INV_65535;
            const float b = float(source[3 * i + 2]) * MP_INV_65535;
            red[i] = r;
            green[i] = g;
            blue[i] = b;
            if (luminance)
                luminance[i] = lumr * r + lumg * g + lumb * b;
        }
    });

    const int threads = MP_UI_GetThreadCount();
    const int bands = std::max(1, MP_BandsPerThread * threads);
    TaskFuncParams task{};
    task.params = params;
    task.job = &run;
    if (chroma) {
        // Row bands of every column, in slices 4, 6 or 8 times as fine as the common split.
        const int slices = MP_PatchChromaSliceCount(op.grade, height, threads);
        // The quality index q of HD and UHD is L - 1 and L - 11.
        const int measure = op.grade == MP_PATCH_U2HD ? l : (op.grade == MP_PATCH_UHD ? l - 11 : l - 1);
        const bool everySlice = measure > 4;
        task.firstColumn = 0;
        task.endColumn = width;
        int start = 0;
        for (int j = 0; j < slices; ++j) {
            int end = start;
            for (int band = 1; band <= bands; ++band) {
                end = MP_MultiPassBandEnd(band, j, height, bands, slices);
                if (end <= start)
                    continue;
                task.firstRow = start;
                task.endRow = end;
                task.sliceIndex = band - 1;
                MP_MT_AddTask(patchFilterRows, &task);
                start = end;
            }
            MP_MT_WaitForTasks();
            if (everySlice || j % 4 == 0)
                MP_ReportOperatorProgress(float(end) / float(height));
        }
    } else {
        // Slices by the picture's area; the tasks of a slice share its rows and split its
        // columns.
        const int slices = MP_PatchLumSliceCount(op.grade, l, width, height, threads);
        const int columnBands = std::min(bands, width);
        for (int j = 0; j < slices; ++j) {
            const int first = std::max(0, int(float(j) / float(slices) * float(height)));
            const int end = std::min(height, int(float(j + 1) / float(slices) * float(height)));
            if (end > first) {
                for (int band = 0; band < columnBands; ++band) {
                    task.firstColumn = int(int64_t(width) * band / columnBands);
                    task.endColumn = int(int64_t(width) * (band + 1) / columnBands);
                    task.firstRow = first;
                    task.endRow = end;
                    task.sliceIndex = band;
                    task.sliceCount = columnBands;
                    MP_MT_AddTask(patchFilterRows, &task);
                }
                MP_MT_WaitForTasks();
            }
            MP_ReportOperatorProgress(float(j + 1) / float(slices));
        }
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
    const float fraction = patchFraction(quality);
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
