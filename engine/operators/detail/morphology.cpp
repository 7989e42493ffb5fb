#include "operators/detail/morphology.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kMorphSizeRow = 0;
constexpr int kMorphSharpnessRow = 1;
constexpr int kMorphMaskRow = 2;
constexpr int kMorphLayerRow = 3;
constexpr int kMorphGeometryRow = 4;
// The Doppler window's reach is held to the 41 x 41 offsets its weights are made for.
constexpr int kDopplerMaxReach = 20;

enum class MorphKind { Erode, Dilate };

// The band function of a window pass, with the band's slot among those that can run at once.
template <class RowFn> struct MorphRangeJob : MP_JobBlock {
    RowFn *fn = nullptr;
};

template <class RowFn> void morphRunRange(TaskFuncParams task)
{
    MP_RunSimd(*static_cast<MorphRangeJob<RowFn> *>(task.job)->fn, task.firstRow, task.endRow, task.sliceIndex);
}

// The bands of one window pass, which is also the number of bands that run at once.
int morphBandsPerPass()
{
    return std::max(1, MP_BandsPerThread * MP_UI_GetThreadCount());
}

// The window passes of these operators: `passes` passes of morphBandsPerPass() bands, a
// quarter of the rows per pass of the common split (about 16 rows a band), each pass
// awaited; rows(first, end, slot) with slot < morphBandsPerPass(), and afterPass(pass,
// endRow) after each pass.
template <class RowFn, class AfterFn> void morphRunPasses(int height, int passes, RowFn &rows, const AfterFn &afterPass)
{
    MorphRangeJob<RowFn> job;
    job.height = height;
    job.fn = &rows;
    TaskFuncParams task{};
    task.job = &job;
    const int bands = morphBandsPerPass();
    int start = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (int band = 1; band <= bands; ++band) {
            const int end = MP_MultiPassBandEnd(band, pass, height, bands, passes);
            if (end <= start)
                continue;
            task.firstRow = start;
            task.endRow = end;
            task.sliceIndex = band - 1;
            task.sliceCount = bands;
            MP_MT_AddTask(&morphRunRange<RowFn>, &task);
            start = end;
        }
        MP_MT_WaitForTasks();
        afterPass(pass, start);
    }
}

int morphPassCount(int height)
{
    return std::max(1, height / (MP_UI_GetThreadCount() * 16));
}

// A luminance sum truncated to an int, as the mask index wants it; held far inside int
// first, as luminance weights from a damaged record could carry it past what an int holds.
inline float morphTruncatedLuminance(float sum)
{
    return float(int(MP_ClampF(sum, -16777216.0f, 16777216.0f)));
}

// What one band works in, a slot of the run's work buffer: the 2 reach + 1 rows around
// the band's current row as planar floats (the three channels of an RGB16 image and its
// luminance plane), row yy in ring place yy mod (2 reach + 1), and per pixel of the
// current row its window sums, the centre's key value and its geometry opacity. Planar
// rows let the window loops run along a row with unit strides.
struct MorphBandSpace {
    float *ring = nullptr;
    float *weight = nullptr;
    float *channelSum[3] = {};
    float *key = nullptr;
    float *gate = nullptr;
    size_t width = 0;
    int side = 1;

    // Floats of one slot for rows of `width` pixels and windows of reach `reach`.
    static size_t floatsFor(size_t width, int reach) { return (size_t(2 * reach + 1) * 4 + 6) * width; }

    MorphBandSpace(float *slot, size_t rowWidth, int reach) : width(rowWidth), side(2 * reach + 1)
    {
        ring = slot;
        float *rest = slot + size_t(side) * 4 * width;
        weight = rest;
        for (int c = 0; c < 3; ++c)
            channelSum[c] = rest + size_t(c + 1) * width;
        key = rest + 4 * width;
        gate = rest + 5 * width;
    }
    // Plane p (0..2 the channels, 3 the luminance) of ring row yy.
    const float *row(int yy, int p) const { return ring + (size_t(yy % side) * 4 + size_t(p)) * width; }

    void load(const uint16_t *image, const uint16_t *plane, int yy)
    {
        float *r = ring + size_t(yy % side) * 4 * width;
        float *g = r + width, *b = g + width, *l = b + width;
        const uint16_t *px = image + size_t(yy) * width * 3;
        const uint16_t *lum = plane + size_t(yy) * width;
        for (size_t i = 0; i < width; ++i) {
            r[i] = float(px[3 * i]);
            g[i] = float(px[3 * i + 1]);
            b[i] = float(px[3 * i + 2]);
            l[i] = float(lum[i]);
        }
    }
};

// The run's work buffer: one band slot per band that can run at once.
struct MorphBandSlots {
    MP_WorkBuffer buffer;
    size_t slotFloats = 0;

    bool allocate(int width, int reach)
    {
        slotFloats = MorphBandSpace::floatsFor(size_t(width), reach);
        buffer = MP_GetWorkBuffer<float>(slotFloats * size_t(morphBandsPerPass()));
        return bool(buffer);
    }
    MorphBandSpace slot(int index, int width, int reach) const
    {
        return MorphBandSpace(buffer.as<float>() + size_t(index) * slotFloats, size_t(width), reach);
    }
};

// The neighbours at one offset of the pixels lo..hi-1 of a row, their planes already
// shifted by the offset: the sums grow along the row, a vector of pixels at a time.
template <class WeighFn>
inline void morphAddOffset(float *__restrict weightSum, float *__restrict sumR, float *__restrict sumG,
                           float *__restrict sumB, const float *__restrict P, const float *__restrict R,
                           const float *__restrict G, const float *__restrict B, const float *__restrict key, float k,
                           int lo, int hi, const WeighFn &weigh)
{
    MP_CHUNK_LOOP_INDEPENDENT
    for (int x = lo; x < hi; ++x) {
        const float w = weigh(P[x], key[x], k);
        weightSum[x] += w;
        sumR[x] += w * R[x];
        sumG[x] += w * G[x];
        sumB[x] += w * B[x];
    }
}

// Adds the window of reach `reach` around every pixel of row y to the band's sums, first
// loading the ring rows up to y + reach (rows before `loaded`, the next row to load, are
// there). The offsets are visited row by row, left to right, and each is added along the
// whole row, so every pixel's sums grow in the order of a walk over its own window.
// weigh(P, key, k) is a neighbour's weight from its plane luminance P, the centre's key
// value and the offset's spatial weight k (offsetWeights, (2 reach + 1)^2 entries); a
// weight of 0 adds nothing. Windows are cut at the picture's edges; with `wrap` their
// columns wrap instead.
template <class WeighFn>
inline void morphWindowSums(MorphBandSpace &space, const uint16_t *image, const uint16_t *plane, int &loaded, int y,
                            int height, int reach, bool wrap, const float *offsetWeights, const WeighFn &weigh)
{
    for (; loaded < std::min(height, y + reach + 1); ++loaded)
        space.load(image, plane, loaded);
    const int width = int(space.width);
    const int side = 2 * reach + 1;
    float *__restrict weightSum = space.weight;
    float *__restrict sumR = space.channelSum[0];
    float *__restrict sumG = space.channelSum[1];
    float *__restrict sumB = space.channelSum[2];
    const float *__restrict key = space.key;
    std::fill(weightSum, weightSum + width, 0.0f);
    for (float *sum : {sumR, sumG, sumB})
        std::fill(sum, sum + width, 0.0f);
    const auto wrapped = [width](int column) { return ((column % width) + width) % width; };
    for (int dy = -reach; dy <= reach; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= height)
            continue;
        const float *__restrict R = space.row(yy, 0);
        const float *__restrict G = space.row(yy, 1);
        const float *__restrict B = space.row(yy, 2);
        const float *__restrict P = space.row(yy, 3);
        for (int dx = -reach; dx <= reach; ++dx) {
            const float k = offsetWeights[(dy + reach) * side + dx + reach];
            // The pixels whose neighbour at dx lies inside the row.
            const int lo = std::clamp(-dx, 0, width);
            const int hi = std::clamp(width - dx, lo, width);
            morphAddOffset(weightSum, sumR, sumG, sumB, P + dx, R + dx, G + dx, B + dx, key, k, lo, hi, weigh);
            if (!wrap)
                continue;
            const auto edge = [&](int x) {
                const int c = wrapped(x + dx);
                const float w = weigh(P[c], key[x], k);
                weightSum[x] += w;
                sumR[x] += w * R[c];
                sumG[x] += w * G[c];
                sumB[x] += w * B[c];
            };
            for (int x = 0; x < lo; ++x)
                edge(x);
            for (int x = hi; x < width; ++x)
                edge(x);
        }
    }
}

int32_t morphErodeDilate(MorphKind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                         MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float size = MP_Clamp01(params->p[kMorphSizeRow][0]);
    const float falloff = 0.5f * (1.0f + 2.0f * 0.98f * MP_Clamp01(params->p[kMorphSharpnessRow][0]));
    float weights[9];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            weights[(dy + 1) * 3 + dx + 1] = std::exp(-falloff * float(dx * dx + dy * dy));
    const int iterations = int(10.0f * size);

    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    MP_WorkBuffer workBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    auto *effect = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    MorphBandSlots slots;
    if (!planeBuffer || !workBuffer || !effect || !mask || !slots.allocate(width, 1))
        return MP_OUTOFMEMORY;
    uint16_t *plane = planeBuffer.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, destination, params, kMorphLayerRow, kMorphGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kMorphMaskRow], mask.get(), MP_UI_GetThreadCount());
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());
    const bool wrap = MP_UI_GetPanoramaMode() != 0;
    const int bands = std::max(1, MP_BandsPerThread * MP_UI_GetThreadCount());
    const int passes = morphPassCount(height);
    const bool erode = kind == MorphKind::Erode;
    const float lumR = params->lumr, lumG = params->lumg, lumB = params->lumb;

    // Each iteration reads the last one's result (the source at first) and writes the
    // other of two images, so no iteration copies its result back.
    uint16_t *images[2] = {effect, workBuffer.as<uint16_t>()};
    const uint16_t *current = source;
    int next = 0;
    for (int k = 0; k <= iterations; ++k) {
        const float strength = MP_ClampF(10.0f * size - float(k), 0.0f, 1.0f);
        // An iteration of strength 0 writes every pixel as it was.
        if (strength > 0.0f) {
            MP_FillLuminancePlane(width, height, current, plane, params, bands);
            const uint16_t *in = current;
            uint16_t *into = images[next];
            const auto rows = [&, in, into, strength](int first, int end, int slot) {
                MorphBandSpace space = slots.slot(slot, width, 1);
                float *centre = space.key;
                int loaded = std::max(0, first - 1);
                for (int y = first; y < end; ++y) {
                    const uint16_t *row = in + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x) {
                        const uint16_t *px = row + 3 * size_t(x);
                        centre[x] =
                            morphTruncatedLuminance(lumR * float(px[0]) + lumG * float(px[1]) + lumB * float(px[2]));
                    }
                    if (erode)
                        morphWindowSums(space, in, plane, loaded, y, height, 1, wrap, weights,
                                        [](float P, float L, float w) { return P < L ? w : 0.0f; });
                    else
                        morphWindowSums(space, in, plane, loaded, y, height, 1, wrap, weights,
                                        [](float P, float L, float w) { return P > L ? w : 0.0f; });
                    uint16_t *out = into + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x) {
                        const uint16_t *px = row + 3 * size_t(x);
                        uint16_t *o = out + 3 * size_t(x);
                        const float total = space.weight[x];
                        if (total == 0.0f) {
                            o[0] = px[0], o[1] = px[1], o[2] = px[2];
                            continue;
                        }
                        const float m = maskOf[int(centre[x]) & 0xFFFF];
                        for (int c = 0; c < 3; ++c) {
                            const float v = float(px[c]);
                            const float mean = space.channelSum[c][x] / total;
                            // Between v and the mean: no clamp needed.
                            o[c] = uint16_t(int(((1.0f - m) * v + m * mean) * strength + (1.0f - strength) * v));
                        }
                    }
                }
            };
            morphRunPasses(height, passes, rows, [](int, int) {});
            current = into;
            next ^= 1;
        }
        MP_ReportOperatorProgress(float(k + 1) / float(iterations + 1));
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    frame.finish(current);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelErode(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                          MP_Params *params)
{
    return morphErodeDilate(MorphKind::Erode, width, height, source, destination, params);
}

int32_t MP_calcPixelDilate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                           MP_Params *params)
{
    return morphErodeDilate(MorphKind::Dilate, width, height, source, destination, params);
}

int32_t MP_calcPixelDoppler(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const int quality = int(MP_Clamp01(params->p[kMorphSizeRow][0]) * 9.0f + 1.01f);
    const int reach = std::clamp(quality, 0, kDopplerMaxReach);
    const float sharpness = MP_Clamp01(params->p[kMorphSharpnessRow][0]);
    const float z = (0.5f + 0.5f * sharpness) * float(quality);
    const float share = std::pow(sharpness, 0.75f);
    const int side = 2 * reach + 1;
    std::vector<float> weights(size_t(side) * size_t(side));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            weights[size_t((dy + reach) * side + dx + reach)] =
                1.0f - share + share * std::exp(-float(dx * dx + dy * dy) / (z * z));

    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    auto *effect = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    MorphBandSlots slots;
    if (!planeBuffer || !effect || !mask || !slots.allocate(width, reach))
        return MP_OUTOFMEMORY;
    uint16_t *plane = planeBuffer.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, destination, params, kMorphLayerRow, kMorphGeometryRow);
    const int threads = MP_UI_GetThreadCount();
    MP_FillLuminancePlane(width, height, source, plane, params, std::max(1, MP_BandsPerThread * threads));
    MP_MT_CurveRowToLUT(params->p[kMorphMaskRow], mask.get(), threads);
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());
    const bool wrap = MP_UI_GetPanoramaMode() != 0;
    const bool mix = frame.mixNeeded();
    const bool geometry = params->geometry_needed != 0;
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();
    const float lumR = params->lumr, lumG = params->lumg, lumB = params->lumb;
    const float *offsetWeights = weights.data();

    const auto rows = [&](int first, int end, int slot) {
        MorphBandSpace space = slots.slot(slot, width, reach);
        float *centre = space.key;
        int loaded = std::max(0, first - reach);
        for (int y = first; y < end; ++y) {
            const uint16_t *row = source + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                const MP_Color c = MP_ColorFromRGB16(row + 3 * size_t(x));
                centre[x] = morphTruncatedLuminance((lumR * c.r + lumG * c.g + lumB * c.b) * 65535.0f);
            }
            // Neighbours of the centre's own luminance weigh 0.
            morphWindowSums(space, source, plane, loaded, y, height, reach, wrap, offsetWeights,
                            [](float P, float J, float k) { return std::fabs(P - J) * k; });
            if (geometry)
                MP_calcGeometryRowOpacity(y, 0, width, params, space.gate);
            uint16_t *out = effect + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                const MP_Color c = MP_ColorFromRGB16(row + 3 * size_t(x));
                const float total = space.weight[x];
                MP_Color mean = c;
                if (total > 0.0f)
                    mean = {space.channelSum[0][x] / total / 65535.0f, space.channelSum[1][x] / total / 65535.0f,
                            space.channelSum[2][x] / total / 65535.0f};
                const float m = maskOf[int(centre[x]) & 0xFFFF];
                const MP_Color e{(1.0f - m) * c.r + m * mean.r, (1.0f - m) * c.g + m * mean.g,
                                 (1.0f - m) * c.b + m * mean.b};
                uint16_t *o = out + 3 * size_t(x);
                if (mix) {
                    MP_StoreRGB16(MP_FinalMixColor(c, e, geometry ? space.gate[x] : 1.0f, mode, opacity), o);
                } else {
                    o[0] = MP_StoreUnit(e.r);
                    o[1] = MP_StoreUnit(e.g);
                    o[2] = MP_StoreUnit(e.b);
                }
            }
        }
    };
    const int progressEvery = quality > 4 ? 4 : 8;
    morphRunPasses(height, morphPassCount(height), rows, [&](int pass, int endRow) {
        if (pass % progressEvery == 0)
            MP_ReportOperatorProgress(float(endRow) / float(height));
    });
    return MP_CopyBuiltResult(destination, effect, pixels);
}
