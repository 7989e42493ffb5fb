#include "operators/effects/analog_grain.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/random.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/effects/film_grain.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kAnalogTypeRow = 0;
constexpr int kAnalogIsoRow = 1;
constexpr int kAnalogSizeRow = 2;
constexpr int kAnalogRandomRow = 3;
constexpr int kAnalogMaskRow = 4;
constexpr int kAnalogColourRow = 5;
constexpr int kAnalogLayerRow = 6;
constexpr int kAnalogGeometryRow = 7;

constexpr int kAnalogLayers = 7;
// A layer value without grain; the seven of a pixel sum to kAnalogNeutralSum.
constexpr uint16_t kAnalogNeutral = 32639;
constexpr int32_t kAnalogNeutralSum = kAnalogLayers * 32639;
// Columns of a stamp's tables. A stamp of half-size f spans at most 2f + 2 columns, so
// half-sizes up to 31 fit; the sliders give at most 11, and a record with a larger
// preview scale is held there.
constexpr int kAnalogStampColumns = 64;
constexpr float kAnalogLargestHalfSize = 31.0f;
// "Zufall" counts stream steps; the pipeline's passes reach a few ten thousand, and a
// preset's value beyond this bound would only keep the run busy.
constexpr float kAnalogMostMixingSteps = 131072.0f;

enum class AnalogSpace { Rgb, Hsv, Hsl };

// A layer's stamp grid: its half-size and the grid points of its columns and rows, as
// the float additions of the stamping reach them.
struct AnalogLayerGrid {
    float f = 1.0f;
    std::vector<float> columns, rows;
};

// What the stamp tasks of one run share; a task stamps a band of one layer's grid rows.
struct AnalogStampJob {
    int width = 0, height = 0;
    const uint16_t *texture = nullptr; // texW x texH green values
    int texW = 0, texH = 0;
    // Seven planes of width x height values, layer k at k x plane: a plane a layer, so
    // that tasks stamping different layers never share a cache line.
    uint16_t *layers = nullptr;
    size_t plane = 0;
    float amplitudeScale = 0.0f;       // (c / 7) x (1 / 65535) x 32639
    int32_t streams[kAnalogLayers] = {};
    AnalogLayerGrid grids[kAnalogLayers];
    int bands = 1;                     // grid-row bands per layer
};

// The grain texture of a slot: null when the slot holds no texture of three 16-bit
// samples a pixel (an empty slot or one reduced to 8 bits).
const MP_TextureSlot *analogTextureSlot(int slot)
{
    const MP_TextureSlot *texture = MP_UI_GetTextureSlot(slot);
    if (!texture || !texture->pixels || texture->width < 1 || texture->height < 1 ||
        texture->channels != int(3 * sizeof(uint16_t)))
        return nullptr;
    return texture;
}

inline int analogWrap(int v, int size)
{
    const int r = v % size;
    return r < 0 ? r + size : r;
}

// Grid points from -f while below `end`, each 2f further than the last. A grid far
// beyond float's integer range would stop advancing, so the walk ends there too.
std::vector<float> analogGridPoints(float f, float end)
{
    std::vector<float> points;
    for (float g = -f; g < end;) {
        points.push_back(g);
        const float next = g + 2.0f * f;
        if (next == g)
            break;
        g = next;
    }
    return points;
}

// The stream state after n further steps of the generator's linear step: the step
// composed with itself by squaring, so a band of grid rows starts where the draws of the
// rows before it would have left the stream.
uint32_t analogStreamAfter(uint32_t state, uint64_t n)
{
    uint32_t multiplier = 214013u, increment = 2531011u;
    uint32_t totalMultiplier = 1u, totalIncrement = 0u;
    for (; n != 0; n >>= 1) {
        if (n & 1u) {
            totalMultiplier *= multiplier;
            totalIncrement = totalIncrement * multiplier + increment;
        }
        increment = (multiplier + 1u) * increment;
        multiplier *= multiplier;
    }
    return totalMultiplier * state + totalIncrement;
}

// Stamps grid rows [firstRow, endRow) of layer k: every stamp adds (texture x a) >> 14 to
// the layer values it covers, wrapping in 16 bits as the layers are stored.
void analogStampRows(const AnalogStampJob &job, int k, int firstRow, int endRow)
{
    uint16_t *layer = job.layers + size_t(k) * job.plane;
    const AnalogLayerGrid &grid = job.grids[k];
    const float f = grid.f;
    uint32_t s = analogStreamAfter(uint32_t(job.streams[k]), 3u * uint64_t(grid.columns.size()) * uint64_t(firstRow));
    const auto draw = [&s]() {
        s = s * 214013u + 2531011u;
        return int((s >> 16) & 0x7FFFu) - 16383;
    };
    const float jitter = f / 16384.0f;
    const float ku = (1.0f / f) * (float(job.texW) * 0.5f);
    const float kv = (1.0f / f) * (float(job.texH) * 0.5f);
    const int width = job.width, height = job.height;

    int targetColumn[kAnalogStampColumns];
    int textureColumn[kAnalogStampColumns];
    for (int j = firstRow; j < endRow; ++j) {
        const float gy = grid.rows[size_t(j)];
        for (const float gx : grid.columns) {
            const int r1 = draw(), r2 = draw(), r3 = draw();
            const float jx = float(r1) * jitter + gx;
            const float jy = float(r2) * jitter + gy;
            const int a = int(float(r3) * job.amplitudeScale);
            const int x0 = int(jx - f), x1 = int(jx + f);
            const int y0 = int(jy - f), y1 = int(jy + f);
            const int columns = std::min(x1 - x0 + 1, kAnalogStampColumns);
            float u = (jx - float(x0)) * ku + float(job.texW) * 0.5f;
            for (int i = 0; i < columns; ++i) {
                textureColumn[i] = std::clamp(int(u), 0, job.texW - 1);
                u += -ku;
            }
            // Most stamps lie inside the rows: their columns follow one another.
            const bool inside = x0 >= 0 && x0 + columns <= width;
            if (!inside)
                for (int i = 0; i < columns; ++i)
                    targetColumn[i] = analogWrap(x0 + i, width);
            float v = (jy - float(y0)) * kv + float(job.texH) * 0.5f;
            for (int y = y0; y <= y1; ++y) {
                const int targetRow = y >= 0 && y < height ? y : analogWrap(y, height);
                uint16_t *row = layer + size_t(targetRow) * size_t(width);
                const uint16_t *texels = job.texture + size_t(std::clamp(int(v), 0, job.texH - 1)) * size_t(job.texW);
                if (inside) {
                    uint16_t *target = row + x0;
                    for (int i = 0; i < columns; ++i)
                        target[i] = uint16_t(target[i] + ((int32_t(texels[textureColumn[i]]) * a) >> 14));
                } else {
                    for (int i = 0; i < columns; ++i)
                        row[targetColumn[i]] =
                            uint16_t(row[targetColumn[i]] + ((int32_t(texels[textureColumn[i]]) * a) >> 14));
                }
                v += -kv;
            }
        }
    }
}

// The grid-row bands of a layer. A stamp's rows lie within 2f + 1 of its grid row
// (jitter up to f, half-size f, one for the truncation), so stamps of grid rows three
// steps of 2f apart never meet. Bands of at least four grid rows, an even number of them,
// run in two phases, the even bands and then the odd ones: between two bands of a phase
// lie at least four grid rows of the other, three across the wrap from the bottom edge to
// the top (the last grid row lies up to one step beyond the first one's wrapped place).
int analogStampBands(int gridRows, int threads)
{
    const int most = gridRows / 4;
    if (most < 2)
        return 1;
    const int wanted = std::max(2, 2 * threads);
    return std::min(wanted, most) & ~1;
}

// The grained and tinted colour of the HSV and HSL forms, t, from the source colour o and
// the grain n; `maskIndex` gets the source's value (lightness) as a table index.
inline MP_Color analogToneGrained(AnalogSpace space, const MP_Color &o, int32_t n, const float (&tint)[3],
                                  int &maskIndex)
{
    float h, s, v;
    if (space == AnalogSpace::Hsv)
        MP_RGBtoHSV(o.r, o.g, o.b, &h, &s, &v);
    else
        MP_RGBtoHSL(o.r, o.g, o.b, &h, &s, &v);
    maskIndex = int(v * 65535.0f) & 0xFFFF;
    const float moved = MP_ClampF((v + 1.0f) * 0.5f * 4.0f * float(n) / 7.0f * (1.0f / 32767.0f) + v, 0.0f, 1.0f);
    float q[3];
    if (space == AnalogSpace::Hsv)
        MP_HSVtoRGB(h, s, moved, &q[0], &q[1], &q[2]);
    else
        MP_HSLtoRGB(h, s, moved, &q[0], &q[1], &q[2]);
    return {(1.0f - tint[0]) * o.r + q[0] * tint[0], (1.0f - tint[1]) * o.g + q[1] * tint[1],
            (1.0f - tint[2]) * o.b + q[2] * tint[2]};
}

// The stamp job of a run with each layer's grid and band count; null when its memory
// cannot be had.
std::unique_ptr<AnalogStampJob> analogStampJob(int width, int height, int texW, int texH, float baseHalfSize,
                                               float amplitudeScale)
{
    try {
        auto job = std::make_unique<AnalogStampJob>();
        job->width = width;
        job->height = height;
        job->texW = texW;
        job->texH = texH;
        job->plane = size_t(width) * size_t(height);
        job->amplitudeScale = amplitudeScale;
        float f = baseHalfSize;
        for (AnalogLayerGrid &grid : job->grids) {
            f = f * 0.9f + 0.1f;
            grid.f = f;
            grid.columns = analogGridPoints(f, float(width) + f);
            grid.rows = analogGridPoints(f, float(height) + f);
        }
        // Layer 0 has the largest stamps and so the fewest grid rows.
        job->bands = analogStampBands(int(job->grids[0].rows.size()), MP_UI_GetThreadCount());
        return job;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int32_t analogGrainRun(AnalogSpace space, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                       MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const int slot = MP_AnalogGrainSlot(params->p[kAnalogTypeRow][0]);
    const float c = std::pow(MP_Clamp01(params->p[kAnalogIsoRow][0]), 0.5f);
    const float size = MP_Clamp01(params->p[kAnalogSizeRow][0]);
    float baseHalfSize = std::pow(size, 1.5f) * 10.0f * params->previewscalingfactor + 1.0f;
    // A preview scale that is negative or no number would give stamps of no size.
    if (!(baseHalfSize >= 1.0f))
        baseHalfSize = 1.0f;
    baseHalfSize = std::min(baseHalfSize, kAnalogLargestHalfSize);
    const float random = params->p[kAnalogRandomRow][0] * 1000.0f;
    const float heldRandom = random > 0.0f ? std::min(random, kAnalogMostMixingSteps) : 0.0f;
    const int mixingSteps = int(heldRandom) + int(253.0f * c);

    // The colour with its largest component at 1; black (or nothing positive) means white.
    float tint[3] = {MP_Clamp01(params->p[kAnalogColourRow][2]), MP_Clamp01(params->p[kAnalogColourRow][3]),
                     MP_Clamp01(params->p[kAnalogColourRow][4])};
    const float largest = std::max({tint[0], tint[1], tint[2]});
    for (float &t : tint)
        t = largest > 0.0f ? t / largest : 1.0f;

    const MP_TextureSlot *texture = analogTextureSlot(slot);
    if (!texture)
        return MP_OUTOFMEMORY;
    const int texW = texture->width, texH = texture->height;
    const size_t texels = size_t(texW) * size_t(texH);
    std::unique_ptr<uint16_t, MP_FreeDeleter> texturePlane(static_cast<uint16_t *>(std::malloc(texels * 2)));
    const size_t plane = size_t(width) * size_t(height);
    auto *layers = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(plane) * kAnalogLayers * 2));
    const std::unique_ptr<MP_GrainMaskTables> tables = MP_GrainMaskFromRow(params->p[kAnalogMaskRow]);
    std::unique_ptr<AnalogStampJob> job =
        analogStampJob(width, height, texW, texH, baseHalfSize, (c / 7.0f) * (1.0f / 65535.0f) * 32639.0f);
    if (!texturePlane || !layers || !tables || !job)
        return MP_OUTOFMEMORY;
    job->texture = texturePlane.get();
    job->layers = layers;

    MP_OperatorFrame frame(width, height, source, destination, params, kAnalogLayerRow, kAnalogGeometryRow);
    const MP_GrainMaskTables &mask = *tables;

    const auto *texturePixels = reinterpret_cast<const uint16_t *>(texture->pixels);
    for (size_t i = 0; i < texels; ++i)
        texturePlane.get()[i] = texturePixels[3 * i + 1];

    MP_GrainSeedOfFrame();
    for (int i = 0; i < kAnalogLayers; ++i) {
        const int32_t hi = MP_Random() & 0x7FFF;
        const int32_t lo = MP_Random() & 0x7FFF;
        MP_SetRandomSeedIndexed(i, (hi << 16) + lo);
        int32_t state = (hi << 16) + lo;
        for (int m = 0; m < mixingSteps; ++m) {
            const int32_t a = MP_RandomIndexed(i) & 0x7FFF;
            const int32_t b = MP_RandomIndexed(i) & 0x7FFF;
            state = (a << 16) + b;
            MP_SetRandomSeedIndexed(i, state);
        }
        job->streams[i] = state;
    }

    MP_RunQueuedPass(height, [layers, width, plane](int firstRow, int endRow) {
        for (int k = 0; k < kAnalogLayers; ++k) {
            uint16_t *layer = layers + size_t(k) * plane;
            std::fill(layer + size_t(firstRow) * size_t(width), layer + size_t(endRow) * size_t(width), kAnalogNeutral);
        }
    });
    // Each layer's bands of grid rows, the even ones and then the odd ones.
    const AnalogStampJob &stamps = *job;
    const int bands = stamps.bands;
    const int phaseTasks = kAnalogLayers * ((bands + 1) / 2);
    for (int phase = 0; phase < (bands > 1 ? 2 : 1); ++phase) {
        MP_RunBandPass(phaseTasks, phaseTasks, [&stamps, bands, phase](int first, int end) {
            for (int t = first; t < end; ++t) {
                const int k = t % kAnalogLayers;
                const int band = 2 * (t / kAnalogLayers) + phase;
                const int rows = int(stamps.grids[k].rows.size());
                analogStampRows(stamps, k, int(int64_t(band) * rows / bands), int(int64_t(band + 1) * rows / bands));
            }
        });
    }

    const uint16_t *planes[kAnalogLayers];
    for (int k = 0; k < kAnalogLayers; ++k)
        planes[k] = layers + size_t(k) * plane;
    const auto grainAt = [&planes](size_t p) {
        int32_t sum = 0;
        for (int k = 0; k < kAnalogLayers; ++k)
            sum += planes[k][p];
        return sum - kAnalogNeutralSum;
    };
    const size_t rowLength = size_t(width);

    if (space == AnalogSpace::Rgb) {
        // 14-bit channel strengths; the products with the grain are taken wide, as a grain
        // of seven wrapped layers can pass what 32 bits hold.
        const int64_t strength[3] = {int64_t(tint[0] * 16384.0f), int64_t(tint[1] * 16384.0f),
                                     int64_t(tint[2] * 16384.0f)};
        const MP_GrainLuminance luminance(params);
        const auto grained = [&strength](int32_t value, int32_t n, int channel) {
            return int32_t(std::clamp<int64_t>(value + ((n * strength[channel]) >> 14), 0, 65535));
        };
        if (frame.mixNeeded()) {
            frame.runMixed(
                [&](int x, int y, const uint16_t *px) {
                    const int32_t n = grainAt(size_t(y) * rowLength + size_t(x));
                    const float m = mask.weight[luminance.indexOf(px)];
                    const auto effect = [&](int channel) {
                        return float(grained(px[channel], n, channel)) * m * MP_INV_65535 +
                               (1.0f - m) * (float(px[channel]) * MP_INV_65535);
                    };
                    return MP_Color{effect(0), effect(1), effect(2)};
                },
                8);
        } else {
            frame.runRows(
                [&](int firstRow, int endRow) {
                    for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                        const uint16_t *px = source + 3 * p;
                        uint16_t *out = destination + 3 * p;
                        const int32_t n = grainAt(p);
                        const int32_t w = mask.weight14[luminance.indexOf(px)];
                        const int32_t in[3] = {px[0], px[1], px[2]};
                        for (int ch = 0; ch < 3; ++ch)
                            out[ch] = uint16_t((grained(in[ch], n, ch) * w + (16384 - w) * in[ch]) >> 14);
                    }
                },
                8);
        }
    } else if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color o = MP_ColorFromRGB16(px);
                int maskIndex = 0;
                const MP_Color t = analogToneGrained(space, o, grainAt(size_t(y) * rowLength + size_t(x)), tint,
                                                     maskIndex);
                const float m = mask.weight[maskIndex];
                return MP_Color{(1.0f - m) * o.r + m * t.r, (1.0f - m) * o.g + m * t.g, (1.0f - m) * o.b + m * t.b};
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    const uint16_t *px = source + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    const int32_t in[3] = {px[0], px[1], px[2]};
                    int maskIndex = 0;
                    const MP_Color t = analogToneGrained(space, MP_ColorFromRGB16(px), grainAt(p), tint, maskIndex);
                    const int32_t w = mask.weight14[maskIndex];
                    const int32_t tinted[3] = {int32_t(t.r * 65535.0f), int32_t(t.g * 65535.0f),
                                               int32_t(t.b * 65535.0f)};
                    for (int ch = 0; ch < 3; ++ch)
                        out[ch] = uint16_t(((16384 - w) * in[ch] + w * tinted[ch]) >> 14);
                }
            },
            8);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int MP_AnalogGrainSlot(float p)
{
    return int(MP_Clamp01(p) * 17.0f + 0.05f) + MP_GRAIN_TEXTURE_FIRST_SLOT;
}

int32_t MP_calcPixelAnalogGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return analogGrainRun(AnalogSpace::Rgb, width, height, source, destination, params);
}

int32_t MP_calcPixelAnalogHSVGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return analogGrainRun(AnalogSpace::Hsv, width, height, source, destination, params);
}

int32_t MP_calcPixelAnalogHSLGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return analogGrainRun(AnalogSpace::Hsl, width, height, source, destination, params);
}
