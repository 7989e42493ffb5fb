#include "operators/effects/kaleidoscope.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"
#include "operators/tone/weighed_bw_point.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace
{

constexpr int kKaleidoscopeCornersRow = 0, kKaleidoscopeTwistRow = 1, kKaleidoscopeZoomRow = 2,
              kKaleidoscopeContrastRow = 3, kKaleidoscopeCentreRow = 4, kKaleidoscopeLayerRow = 5,
              kKaleidoscopeGeometryRow = 6;
constexpr int kPointilizeBrushRow = 0, kPointilizeSmoothingRow = 1, kPointilizeLayerRow = 2, kPointilizeGeometryRow = 3;

// A slider held to 0..1: a preset's value beyond it would ask for more stages or
// iterations than the slider offers; not a number counts as 0.
float kaleidoscopeSlider(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

bool kaleidoscopeAborted()
{
    return MP_UI_GetAbort() != 0;
}

// The end both operators share: the effect image mixed with the source by the layer row
// and the geometry sets of `geometryRow`, in the effect image itself (the mix reads only
// the pixel it writes), then copied into the destination unless an abort left bands
// unwritten.
int32_t kaleidoscopeFinish(int width, int height, const uint16_t *source, uint16_t *effect, uint16_t *destination,
                           MP_Params *params, int layerRow, int geometryRow)
{
    MP_PrepareGeometrySets(width, height, geometryRow, params);
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, layerRow, &mode, &opacity);
    if (MP_FinalMixNeeded(mode, opacity, params))
        MP_MT_EffectBlend(width, height, source, effect, effect, mode, opacity, params);
    const int32_t code = MP_CopyBuiltResult(destination, effect, size_t(width) * size_t(height));
    if (code == MP_SUCCESS)
        MP_ReportOperatorDone();
    return code;
}

// ---- Kaleidoskop

struct KaleidoscopeStage {
    int width = 0, height = 0;
    float cx = 0.0f, cy = 0.0f;
    float angle = 0.0f; // A, radians
    float twist = 0.0f; // radians per pixel of the shrunk radius
    float zoom = 1.0f;
    const float *sine = nullptr; // 65536 entries, one period
};

// The table index of an angle: trunc(phi x 65536 / 2 pi) taken modulo 65536. The clamp
// only keeps the conversion defined; no angle of a picture of sensible size reaches it.
inline int kaleidoscopeAngleIndex(float phi)
{
    return int(std::clamp(phi * 10430.378f, -2.0e9f, 2.0e9f)) & 0xFFFF;
}

// Where every pixel samples the previous stage: the same point in every stage, so its
// sampler taps are found once a run. Per pixel the index of the upper left tap and a
// word of the two 14-bit weights (x low, y high), bit 15 of each half set where that tap
// lies in the last column (row) and its neighbour wraps to column (row) 0.
struct KaleidoscopeTap {
    uint32_t pixel;
    uint32_t weights;
};
constexpr uint32_t kKaleidoscopeWrapBit = 0x8000u, kKaleidoscopeWeightMask = 0x3FFFu;

// The taps of rows firstRow..endRow-1: the pixel's point turned back about the centre.
void kaleidoscopeTapRows(const KaleidoscopeStage &s, KaleidoscopeTap *taps, int firstRow, int endRow)
{
    const int width = s.width, height = s.height;
    const float *const sine = s.sine;
    for (int y = firstRow; y < endRow; ++y) {
        const float dy = float(y) - s.cy;
        KaleidoscopeTap *row = taps + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const float dx = float(x) - s.cx;
            const float radius = std::sqrt(dx * dx + dy * dy) * 0.9995f / s.zoom;
            const float phi = std::atan2(dy, dx) + s.angle + radius * s.twist;
            const int i = kaleidoscopeAngleIndex(phi);
            const float sx = s.cx - radius * sine[i];
            const float sy = s.cy + radius * sine[(i + 16384) & 0xFFFF];
            const mp_sampler::Taps t = mp_sampler::wrapTaps(sx, sy, width, height);
            const uint32_t wrapX = t.o10 != t.o00 + 3 ? kKaleidoscopeWrapBit : 0u;
            const uint32_t wrapY = t.o01 != t.o00 + 3 * width ? kKaleidoscopeWrapBit : 0u;
            row[x].pixel = uint32_t(t.o00 / 3);
            row[x].weights = (uint32_t(t.wx) | wrapX) | ((uint32_t(t.wy) | wrapY) << 16);
        }
    }
}

// One stage over rows firstRow..endRow-1: every pixel keeps, per channel, the brighter of
// itself and the bilinear sample of `from` at its taps. The rows go in square tiles: the
// points of a tile lie in one turned square of the picture, whose rows stay in the cache,
// where the points of a whole row would cross the picture on a slant, each on other rows.
constexpr int kKaleidoscopeTile = 32;

void kaleidoscopeRows(const KaleidoscopeTap *taps, int width, int height, const uint16_t *from, uint16_t *to,
                      int firstRow, int endRow)
{
    const int right = 3, wrapRight = -3 * (width - 1);
    const int down = 3 * width, wrapDown = -3 * width * (height - 1);
    for (int tileRow = firstRow; tileRow < endRow; tileRow += kKaleidoscopeTile) {
        const int tileRowEnd = std::min(endRow, tileRow + kKaleidoscopeTile);
        for (int tileColumn = 0; tileColumn < width; tileColumn += kKaleidoscopeTile) {
            const int tileColumnEnd = std::min(width, tileColumn + kKaleidoscopeTile);
            for (int y = tileRow; y < tileRowEnd; ++y)
                for (size_t p = size_t(y) * size_t(width) + size_t(tileColumn),
                            end = size_t(y) * size_t(width) + size_t(tileColumnEnd);
                     p < end; ++p) {
                    const KaleidoscopeTap tap = taps[p];
                    const uint32_t lowHalf = tap.weights & 0xFFFFu, highHalf = tap.weights >> 16;
                    mp_sampler::Taps t;
                    t.o00 = int(tap.pixel) * 3;
                    const int across = lowHalf & kKaleidoscopeWrapBit ? wrapRight : right;
                    const int below = highHalf & kKaleidoscopeWrapBit ? wrapDown : down;
                    t.o01 = t.o00 + below;
                    t.o10 = t.o00 + across;
                    t.o11 = t.o00 + across + below;
                    t.wx = int(lowHalf & kKaleidoscopeWeightMask);
                    t.wy = int(highHalf & kKaleidoscopeWeightMask);
                    const uint16_t *own = from + 3 * p;
                    uint16_t *out = to + 3 * p;
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint16_t(std::max(int(own[c]), mp_sampler::blend16(from, t, c)));
                }
        }
    }
}

} // namespace

int32_t MP_calcPixelKaleidoskop(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const int stages = int(kaleidoscopeSlider(params->p[kKaleidoscopeCornersRow][0]) * 13.0f + 3.05f + 0.001f);
    const float psf = params->previewscalingfactor;
    // A preview scale of 0 (or none at all) would twist without end.
    const float previewScale = std::isfinite(psf) && psf > 0.0f ? std::max(psf, 0.001f) : 1.0f;
    const float centreX = params->p[kKaleidoscopeCentreRow][0], centreY = params->p[kKaleidoscopeCentreRow][1];

    KaleidoscopeStage stage;
    stage.width = width;
    stage.height = height;
    stage.cx = float(width) * (std::isnan(centreX) ? 0.5f : kaleidoscopeSlider(centreX));
    stage.cy = float(height) * (std::isnan(centreY) ? 0.5f : kaleidoscopeSlider(centreY));
    stage.twist = (1.0f - kaleidoscopeSlider(params->p[kKaleidoscopeTwistRow][0]) - 0.5f) * 0.0007f / previewScale;
    stage.zoom = std::pow(kaleidoscopeSlider(params->p[kKaleidoscopeZoomRow][0]), 1.8f) + 1.0f;
    // The pattern turns by 0.37 radians per second of video; after hours of video the
    // angle is taken modulo a turn so that it stays a precise float.
    constexpr float kTurn = 6.2831855f;
    stage.angle = (-0.25f - 1.0f / float(stages)) * kTurn + 0.37f * MP_UI_GetVideoPosInSeconds();
    if (!(std::fabs(stage.angle) <= 1024.0f))
        stage.angle = std::isfinite(stage.angle) ? std::fmod(stage.angle, kTurn) : 0.0f;
    const float spread = kaleidoscopeSlider(params->p[kKaleidoscopeContrastRow][0]) * 0.99f + 0.01f;

    // Two images and the taps (two 32-bit words a pixel) in one block. The sampler's
    // offsets are ints: a picture of more values than an int holds is refused.
    const size_t pixels = size_t(width) * size_t(height), values = pixels * 3;
    const MP_WorkBuffer block =
        values <= size_t(INT32_MAX) ? MP_GetWorkBuffer<uint16_t>(values * 2 + pixels * 4) : MP_WorkBuffer();
    MP_EffectTable sine;
    std::unique_ptr<MP_Params> contrastRecord(block ? new (std::nothrow) MP_Params(*params) : nullptr);
    if (!block || !contrastRecord || !sine.allocate())
        return MP_OUTOFMEMORY;
    uint16_t *const first = block.as<uint16_t>();
    uint16_t *const second = first + values;
    auto *const taps = reinterpret_cast<KaleidoscopeTap *>(second + values);

    MP_MT_RunEffectTable(MP_calcSineTableTask, sine.data(), 1.0f, MP_UI_GetThreadCount());
    stage.sine = sine.data();
    MP_RunEffectPasses(height, 0,
                       [&](int firstRow, int endRow) { kaleidoscopeTapRows(stage, taps, firstRow, endRow); });
    if (kaleidoscopeAborted())
        return MP_ABORTED;

    // Stage 0 reads the source and writes the second image; then odd stages write the
    // first, even ones the second.
    for (int k = 0; k < stages; ++k) {
        const uint16_t *from = k == 0 ? source : (k % 2 == 1 ? second : first);
        uint16_t *to = k % 2 == 1 ? first : second;
        MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
            kaleidoscopeRows(taps, width, height, from, to, firstRow, endRow);
        });
        if (kaleidoscopeAborted())
            return MP_ABORTED;
        MP_ReportOperatorProgress(float(k + 1) * 0.8f / float(stages));
    }

    // The contrast spread of the last stage's image into the first, over the whole picture.
    uint16_t *const folded = stages % 2 == 0 ? first : second;
    MP_Params &record = *contrastRecord;
    record.p[0][0] = spread;
    record.p[1][0] = 0.0f;
    record.p[1][1] = 100.0f;
    std::fill(std::begin(record.p[2]), std::end(record.p[2]), 0.0f);
    record.geometry_needed = 0;
    int32_t contrast = MP_SUCCESS;
    {
        // Its reports fill 0.8 .. 0.9 of this operator's range.
        const MP_ProgressWindowScope progress;
        const MP_ProgressWindow whole = progress.saved();
        MP_SetProgressWindow({whole.stepId, whole.offset + whole.scale * 0.8f, whole.scale * 0.1f});
        contrast = MP_calcPixelWeighedBW(width, height, folded, first, 6, 6, &record);
    }
    // Without its result the first image may not hold the folded picture at all.
    if (contrast != MP_SUCCESS)
        return contrast;
    if (kaleidoscopeAborted())
        return MP_ABORTED;
    MP_ReportOperatorProgress(0.9f);

    return kaleidoscopeFinish(width, height, source, first, destination, params, kKaleidoscopeLayerRow,
                              kKaleidoscopeGeometryRow);
}

// ---- Abstrakte Malerei

namespace
{

// The neighbour a pixel takes its colour from, as an index into PointilizeJob::offsets:
// 0 the pixel itself, 1..8 the neighbours in reading order.
using PointilizeChoice = uint8_t;
// Every value a choice can hold has an offset: the ones beyond 8 (a choice a cut-short
// pass left unwritten) name the pixel itself, never a place outside the picture.
constexpr int kPointilizeOffsetCount = 256;

struct PointilizeJob {
    int width = 0, height = 0;
    int own = 0;                                    // own colour's weight of 256
    ptrdiff_t offsets[kPointilizeOffsetCount] = {}; // of the choices, in pixels
};

// The brightness plane: half the spread of the channels plus half the luminance in 14-bit
// weights, held to 16 bits (weights that add up to more than 1 would otherwise wrap).
void pointilizePlaneRows(const uint16_t *source, uint16_t *plane, int width, const MP_Params &params, int firstRow,
                         int endRow)
{
    const int64_t wr = int64_t(params.lumr * 16384.0f), wg = int64_t(params.lumg * 16384.0f),
                  wb = int64_t(params.lumb * 16384.0f);
    for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i) {
        const uint16_t *px = source + 3 * i;
        const int spread = (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]})) >> 1;
        const int64_t luminance = (wr * px[0] + wg * px[1] + wb * px[2]) >> 15;
        plane[i] = uint16_t(std::clamp<int64_t>(spread + luminance, 0, 65535));
    }
}

// Each pixel's choice on the plane, which stays the same through all iterations: the
// first neighbour in reading order strictly brighter than every one before it and than
// the pixel itself. The outermost ring chooses itself.
void pointilizeChoiceRows(const uint16_t *plane, PointilizeChoice *choices, const PointilizeJob &job, int firstRow,
                          int endRow)
{
    const int width = job.width, height = job.height;
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        PointilizeChoice *row = choices + rowStart;
        if (y == 0 || y == height - 1 || width < 3) {
            std::fill(row, row + width, PointilizeChoice(0));
            continue;
        }
        row[0] = 0;
        row[width - 1] = 0;
        for (int x = 1; x < width - 1; ++x) {
            const uint16_t *at = plane + rowStart + size_t(x);
            int best = *at;
            PointilizeChoice choice = 0;
            for (PointilizeChoice k = 1; k <= 8; ++k) {
                const int value = at[job.offsets[k]];
                if (value > best) {
                    best = value;
                    choice = k;
                }
            }
            row[x] = choice;
        }
    }
}

// One iteration over rows firstRow..endRow-1: (own x c + chosen x (256 - c)) >> 8.
void pointilizeRows(const uint16_t *from, uint16_t *to, const PointilizeChoice *choices, const PointilizeJob &job,
                    int firstRow, int endRow)
{
    const int own = job.own, other = 256 - own;
    ptrdiff_t offsets[kPointilizeOffsetCount];
    for (int k = 0; k < kPointilizeOffsetCount; ++k)
        offsets[k] = job.offsets[k] * 3;
    const size_t first = size_t(firstRow) * size_t(job.width), end = size_t(endRow) * size_t(job.width);
    if (own == 0) {
        for (size_t i = first; i < end; ++i) {
            const uint16_t *q = from + 3 * i + offsets[choices[i]];
            uint16_t *d = to + 3 * i;
            d[0] = q[0], d[1] = q[1], d[2] = q[2];
        }
        return;
    }
    for (size_t i = first; i < end; ++i) {
        const uint16_t *o = from + 3 * i;
        const uint16_t *q = o + offsets[choices[i]];
        uint16_t *d = to + 3 * i;
        for (int c = 0; c < 3; ++c)
            d[c] = uint16_t((int(o[c]) * own + int(q[c]) * other) >> 8);
    }
}

// All N iterations at once where the own colour has no weight: each iteration copies the
// chosen neighbour's colour, and the choices never change, so after N iterations a pixel
// holds the source colour at the end of its chain of N choices (shorter where a chain
// reaches a pixel that chooses itself).
void pointilizeChainRows(const uint16_t *source, uint16_t *to, const PointilizeChoice *choices,
                         const PointilizeJob &job, int iterations, int firstRow, int endRow)
{
    for (size_t p = size_t(firstRow) * size_t(job.width), end = size_t(endRow) * size_t(job.width); p < end; ++p) {
        size_t q = p;
        for (int n = 0; n < iterations; ++n) {
            const ptrdiff_t step = job.offsets[choices[q]];
            if (step == 0)
                break;
            q = size_t(ptrdiff_t(q) + step);
        }
        const uint16_t *from = source + 3 * q;
        uint16_t *d = to + 3 * p;
        d[0] = from[0], d[1] = from[1], d[2] = from[2];
    }
}

} // namespace

int32_t MP_calcPixelPointilize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const float previewScale = kaleidoscopeSlider(params->previewscalingfactor);
    const int iterations =
        int(previewScale * previewScale * (kaleidoscopeSlider(params->p[kPointilizeBrushRow][0]) * 49.0f) + 1.0f);
    PointilizeJob job;
    job.width = width;
    job.height = height;
    job.own = int(std::pow(kaleidoscopeSlider(params->p[kPointilizeSmoothingRow][0]), 0.9f) * 0.98f * 256.0f);
    const ptrdiff_t w = width;
    const ptrdiff_t offsets[9] = {0, -w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    std::copy(std::begin(offsets), std::end(offsets), job.offsets);

    // The images, the plane and the choices in one block; without an own colour's weight
    // the iterations are one pass into one image.
    const size_t images = job.own == 0 ? 1 : 2;
    const size_t pixels = size_t(width) * size_t(height), values = pixels * 3;
    const MP_WorkBuffer block = MP_GetWorkBuffer<uint16_t>(values * images + pixels + (pixels + 1) / 2);
    if (!block)
        return MP_OUTOFMEMORY;
    uint16_t *const first = block.as<uint16_t>();
    uint16_t *const second = first + values; // with two images
    uint16_t *const plane = first + values * images;
    auto *const choices = reinterpret_cast<PointilizeChoice *>(plane + pixels);

    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        pointilizePlaneRows(source, plane, width, *params, firstRow, endRow);
    });
    if (MP_MT_BlurUnsignedShortBufferKernelSize(2, 2, width, height, plane, plane, 0, 2) != MP_SUCCESS)
        return MP_OUTOFMEMORY;
    if (kaleidoscopeAborted())
        return MP_ABORTED;
    MP_RunSinglePass(height,
                     [&](int firstRow, int endRow) { pointilizeChoiceRows(plane, choices, job, firstRow, endRow); });
    if (kaleidoscopeAborted())
        return MP_ABORTED;

    if (job.own == 0) {
        MP_RunQueuedPass(height, [&](int firstRow, int endRow) {
            pointilizeChainRows(source, first, choices, job, iterations, firstRow, endRow);
        });
        if (kaleidoscopeAborted())
            return MP_ABORTED;
        MP_ReportOperatorProgress(0.9f);
        return kaleidoscopeFinish(width, height, source, first, destination, params, kPointilizeLayerRow,
                                  kPointilizeGeometryRow);
    }

    // Iteration 0 reads the source and writes the second image; then odd iterations write
    // the first, even ones the second.
    for (int i = 0; i < iterations; ++i) {
        const uint16_t *from = i == 0 ? source : (i % 2 == 1 ? second : first);
        uint16_t *to = i % 2 == 1 ? first : second;
        MP_RunQueuedPass(height,
                         [&](int firstRow, int endRow) { pointilizeRows(from, to, choices, job, firstRow, endRow); });
        // An abort leaves bands unwritten that the next iteration would read.
        if (kaleidoscopeAborted())
            return MP_ABORTED;
        if (i % 8 == 0 || i == iterations - 1)
            MP_ReportOperatorProgress(float(i + 1) * 0.9f / float(iterations));
    }

    return kaleidoscopeFinish(width, height, source, iterations % 2 == 1 ? second : first, destination, params,
                              kPointilizeLayerRow, kPointilizeGeometryRow);
}
