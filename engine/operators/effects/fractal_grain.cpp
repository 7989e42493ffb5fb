#include "operators/effects/fractal_grain.h"

#include "operators/effects/film_grain.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/random.h"
#include "core/resample.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{

constexpr int kFractalIsoRow = 0;
constexpr int kFractalRandomRow = 1;
constexpr int kFractalLevelsRow = 2;
constexpr int kFractalMaskRow = 3;
constexpr int kFractalLayerRow = 4;
constexpr int kFractalGeometryRow = 5;

constexpr int32_t kFractalBaseSeed = 305419896;
constexpr int kFractalDiscardedDraws = 17351;
// Neutral grey of the level planes: every byte 0x7F.
constexpr int32_t kFractalNeutral = 32639;
// A level whose grid is narrower or lower than this gets no noise.
constexpr int kFractalSmallestGrid = 16;
// "Zufall" reaches 1000 steps at its top; the pipeline's later passes add 13 per pass.
// Beyond this a value from a preset would only keep the entry mixing its streams.
constexpr float kFractalMostMixingSteps = 1000000.0f;

enum class FractalSpace { Rgb, Hsv, Hsl };

// The generator's step, state x 214013 + 2531011, taken `count` times at once: the stream
// of a band can then be entered at any row, and a row drawn in interleaved lanes.
struct FractalJump {
    uint32_t mul = 1;
    uint32_t add = 0;
};

constexpr FractalJump fractalJumpOf(uint64_t count)
{
    FractalJump total;
    uint32_t mul = 214013u, add = 2531011u;
    while (count != 0) {
        if ((count & 1u) != 0) {
            total.add = total.add * mul + add;
            total.mul = total.mul * mul;
        }
        add = add * mul + add;
        mul = mul * mul;
        count >>= 1;
    }
    return total;
}

constexpr int kFractalLanes = 16;
constexpr FractalJump kFractalLaneJump = fractalJumpOf(kFractalLanes);

// Adds the noise of one grid row to the level values, drawing from `state` (the stream's
// state before the row's first value): value by value, s = next(s), h = bits 16..30 of s,
// noise = ((h x a) >> 14) - a, level = level + noise held to 0..65535.
void fractalAddRowNoise(uint16_t *row, int count, uint32_t state, int32_t amplitude)
{
    uint32_t lanes[kFractalLanes];
    for (uint32_t &lane : lanes) {
        state = state * 214013u + 2531011u;
        lane = state;
    }
    const auto add = [amplitude](uint16_t &value, uint32_t s) {
        const int32_t h = int32_t((s >> 16) & 0x7FFFu);
        const int32_t noise = ((h * amplitude) >> 14) - amplitude;
        value = uint16_t(std::clamp(int32_t(value) + noise, 0, 65535));
    };
    int x = 0;
    for (; x + kFractalLanes <= count; x += kFractalLanes)
        for (int j = 0; j < kFractalLanes; ++j) {
            add(row[x + j], lanes[j]);
            lanes[j] = lanes[j] * kFractalLaneJump.mul + kFractalLaneJump.add;
        }
    for (int j = 0; x < count; ++x, ++j)
        add(row[x], lanes[j]);
}

// One level's noise on its t x v grid (packed, t values a row). Stream l serves the rows
// from (int)(l x 0.125 x v) to (int)((l + 1) x 0.125 x v) and starts there from its state
// anew on every level; each row enters its band's stream by a jump, so the rows run in
// any bands on any threads with the same values as eight tasks drawing row after row.
void fractalAddLevelNoise(uint16_t *level, int t, int v, int32_t amplitude,
                          const uint32_t (&streams)[MP_RANDOM_STREAMS])
{
    int bandStart[MP_RANDOM_STREAMS + 1];
    for (int l = 0; l <= MP_RANDOM_STREAMS; ++l)
        bandStart[l] = std::clamp(int(float(l) * 0.125f * float(v)), 0, v);
    MP_RunRowPasses(v, 0, [&, level, t, amplitude](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            int l = MP_RANDOM_STREAMS - 1;
            while (l > 0 && bandStart[l] > y)
                --l;
            const FractalJump jump = fractalJumpOf(uint64_t(y - bandStart[l]) * uint64_t(t));
            fractalAddRowNoise(level + size_t(y) * size_t(t), t, streams[l] * jump.mul + jump.add, amplitude);
        }
    });
}

// The run's noise source: the generator reseeded and advanced by the video frame, then
// the eight streams seeded from it and mixed `mixingSteps` times. Returns the streams'
// states, which the level noise copies and never advances.
void fractalSeedStreams(int mixingSteps, uint32_t (&streams)[MP_RANDOM_STREAMS])
{
    MP_SetRandomSeed(kFractalBaseSeed);
    for (int i = 0; i < kFractalDiscardedDraws; ++i)
        MP_Random();
    const float frames = MP_UI_GetVideoFrameRate() * MP_UI_GetVideoPosInSeconds();
    // A position that is no number or negative counts as the first frame.
    const int advances = frames > 0.0f ? int(std::min(frames, 2147483520.0f)) : 0;
    for (int i = 0; i < advances; ++i) {
        const int32_t hi = MP_Random() & 0x7FFF;
        const int32_t lo = MP_Random() & 0x7FFF;
        MP_SetRandomSeed((hi << 16) + lo);
    }
    for (int i = 0; i < MP_RANDOM_STREAMS; ++i) {
        const int32_t hi = MP_Random() & 0x7FFF;
        const int32_t lo = MP_Random() & 0x7FFF;
        int32_t state = (hi << 16) + lo;
        MP_SetRandomSeedIndexed(i, state);
        for (int step = 0; step < mixingSteps; ++step) {
            const int32_t a = MP_RandomIndexed(i) & 0x7FFF;
            const int32_t b = MP_RandomIndexed(i) & 0x7FFF;
            state = (a << 16) + b;
            MP_SetRandomSeedIndexed(i, state);
        }
        streams[i] = uint32_t(state);
    }
}

// A plane of the level stack and how many of its first values have been written. A
// resampling band that cannot get its column table leaves its rows as they were: covered
// first, they then hold the grain of an earlier level or grey, never memory no run wrote.
struct FractalPlane {
    uint16_t *values = nullptr;
    size_t written = 0;

    // Sets the values from `written` up to `count` to neutral grey.
    void cover(size_t count)
    {
        if (count <= written)
            return;
        constexpr size_t kChunk = size_t(1) << 16;
        uint16_t *first = values + written;
        const size_t total = count - written;
        MP_RunSinglePass(int((total + kChunk - 1) / kChunk), [first, total](int firstChunk, int endChunk) {
            const size_t from = size_t(firstChunk) * kChunk;
            std::memset(first + from, 0x7F, (std::min(total, size_t(endChunk) * kChunk) - from) * sizeof(uint16_t));
        });
        written = count;
    }
};

// MP_RGBtoHSV with its two swaps as selects, which the pixel loops vectorise: the same
// operations on the same values, so the same bits.
inline void fractalRgbToHsv(const MP_Color &c, float &h, float &s, float &v)
{
    const bool blueAbove = c.g < c.b;
    const float g1 = blueAbove ? c.b : c.g;
    const float b1 = blueAbove ? c.g : c.b;
    const float k1 = blueAbove ? -1.0f : 0.0f;
    const bool redBelow = c.r < g1;
    const float r2 = redBelow ? g1 : c.r;
    const float g2 = redBelow ? c.r : g1;
    const float k2 = redBelow ? -0.33333334f - k1 : k1;
    const float chroma = r2 - (g2 < b1 ? g2 : b1);
    h = std::fabs(k2 + (g2 - b1) / (6.0f * chroma + 1e-20f));
    s = chroma / (r2 + 1e-20f);
    v = r2;
}

// MP_HSVtoRGB for the hues MP_RGBtoHSV gives (0..1), the sector chosen by selects
// rather than a switch so that the pixel loops vectorise: the same products, the same
// sector (a hue of exactly 1 is red again), so the same bits. A saturation of 0 gives v in
// every channel here too, as p, q and t are then v x 1.
inline MP_Color fractalHsvToRgb(float h, float s, float v)
{
    const float h6 = h * 6.0f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // Sectors by comparisons of the floored value itself (6 counting as 0), combined
    // without short cuts: no branch is left in the loop.
    const bool s0 = (i == 0.0f) | (i == 6.0f), s1 = i == 1.0f, s2 = i == 2.0f;
    const bool s3 = i == 3.0f, s4 = i == 4.0f, s5 = i == 5.0f;
    // One two-way select after the other: nested ones leave a join the vectoriser gives
    // up on.
    MP_Color c{p, p, p};
    c.r = s4 ? t : c.r;
    c.r = s1 ? q : c.r;
    c.r = (s0 | s5) ? v : c.r;
    c.g = s3 ? q : c.g;
    c.g = s0 ? t : c.g;
    c.g = (s1 | s2) ? v : c.g;
    c.b = s5 ? q : c.b;
    c.b = s2 ? t : c.b;
    c.b = (s3 | s4) ? v : c.b;
    return c;
}

// The grained colour of the HSV and HSL variants: V (or L) moved by the grain, at most
// about 0.5 either way. `shade` receives the source's V (L), the mask's index.
template <FractalSpace Space> inline MP_Color fractalGrainedColour(const MP_Color &o, int32_t grain, float &shade)
{
    float h = 0.0f, s = 0.0f;
    if constexpr (Space == FractalSpace::Hsv)
        fractalRgbToHsv(o, h, s, shade);
    else
        MP_RGBtoHSL(o.r, o.g, o.b, &h, &s, &shade);
    const float moved = MP_ClampF(float(grain) * 0.5f * (1.0f / 32767.0f) + shade, 0.0f, 1.0f);
    if constexpr (Space == FractalSpace::Hsv)
        return fractalHsvToRgb(h, s, moved);
    MP_Color q{};
    MP_HSLtoRGB(h, s, moved, &q.r, &q.g, &q.b);
    return q;
}

// The final pass: the grain N = level - 32639 of each pixel through the variant's colour
// space and the mask, mixed or written directly.
template <FractalSpace Space>
void fractalFinalPass(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, const uint16_t *level,
                      const MP_GrainMaskTables &mask)
{
    const size_t rowLength = size_t(frame.width());
    const MP_GrainLuminance luminance(frame.params());
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const int32_t grain = int32_t(level[size_t(y) * rowLength + size_t(x)]) - kFractalNeutral;
                if constexpr (Space == FractalSpace::Rgb) {
                    const float m = mask.weight[luminance.indexOf(px)];
                    const auto grained = [&](uint16_t c) {
                        return float(std::clamp(int32_t(c) + grain, 0, 65535)) * m * MP_INV_65535 +
                               (1.0f - m) * (float(c) * MP_INV_65535);
                    };
                    return MP_Color{grained(px[0]), grained(px[1]), grained(px[2])};
                } else {
                    const MP_Color o = MP_ColorFromRGB16(px);
                    float shade = 0.0f;
                    const MP_Color q = fractalGrainedColour<Space>(o, grain, shade);
                    const float m = mask.weight[MP_ToneIndex(shade)];
                    return MP_Color{(1.0f - m) * o.r + m * q.r, (1.0f - m) * o.g + m * q.g, (1.0f - m) * o.b + m * q.b};
                }
            },
            8);
        return;
    }
    if constexpr (Space == FractalSpace::Rgb) {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    const uint16_t *px = source + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    const int32_t grain = int32_t(level[p]) - kFractalNeutral;
                    // All three samples are read before the first is written: in place
                    // they are the same memory.
                    const int32_t c[3] = {px[0], px[1], px[2]};
                    const int32_t w = mask.weight14[luminance.indexOf(px)];
                    for (int i = 0; i < 3; ++i)
                        out[i] = uint16_t((std::clamp(c[i] + grain, 0, 65535) * w + (16384 - w) * c[i]) >> 14);
                }
            },
            8);
        return;
    }
    // The colour conversions in chunks of channel arrays, where they vectorise; the 14-bit
    // mix of a sample is an integer below 65536 and passes through its float exactly.
    const int32_t *weight14 = mask.weight14;
    frame.runSampleBlocks(
        [level, rowLength, weight14](int x0, int y, const float(&in)[3][MP_MixChunk::kSize],
                                     float(&out)[3][MP_MixChunk::kSize], int count) {
            const uint16_t *grains = level + size_t(y) * rowLength + size_t(x0);
            MP_CHUNK_LOOP_INDEPENDENT
            for (int i = 0; i < count; ++i) {
                const MP_Color o{in[0][i] * MP_INV_65535, in[1][i] * MP_INV_65535, in[2][i] * MP_INV_65535};
                float shade = 0.0f;
                const MP_Color q = fractalGrainedColour<Space>(o, int32_t(grains[i]) - kFractalNeutral, shade);
                const int32_t w = MP_AsTable16(weight14)[MP_ToneIndex(shade)];
                const int32_t g[3] = {int32_t(MP_Clamp01(q.r) * 65535.0f), int32_t(MP_Clamp01(q.g) * 65535.0f),
                                      int32_t(MP_Clamp01(q.b) * 65535.0f)};
                for (int c = 0; c < 3; ++c)
                    out[c][i] = float(((16384 - w) * int32_t(in[c][i]) + w * g[c]) >> 14);
            }
        },
        [](float x) { return uint16_t(int(x)); }, 8);
}

template <FractalSpace Space>
int32_t fractalGrainEntry(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params)
{
    // Slider values as a preset may hold them, NaN among them: ISO and the levels within
    // their sliders; the mixing steps above 1 as the pipeline's later passes ask, but
    // bounded.
    const int32_t baseAmplitude =
        std::min(32767, int(MP_Pow(MP_Clamp01(params->p[kFractalIsoRow][0]), 0.75f) * 32766.0f + 1.0f));
    const float mixing = params->p[kFractalRandomRow][0] * 1000.0f;
    const int mixingSteps = mixing > 0.0f ? int(std::min(mixing, kFractalMostMixingSteps)) : 0;
    const int iterations = int(MP_Clamp01(params->p[kFractalLevelsRow][0]) * 50.0f);

    uint32_t streams[MP_RANDOM_STREAMS];
    fractalSeedStreams(mixingSteps, streams);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // The growing grain and the plane each level is resampled into, swapped per level.
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer planes[2] = {MP_GetWorkBuffer<uint16_t>(pixels), MP_GetWorkBuffer<uint16_t>(pixels)};
    const std::unique_ptr<MP_GrainMaskTables> tables = MP_GrainMaskFromRow(params->p[kFractalMaskRow]);
    if (!planes[0] || !planes[1] || !tables)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kFractalLayerRow, kFractalGeometryRow);
    const MP_GrainMaskTables &mask = *tables;

    FractalPlane level{planes[0].as<uint16_t>()};
    FractalPlane resampled{planes[1].as<uint16_t>()};
    const int32_t amplitude = int(float(baseAmplitude) / (MP_Pow(float(iterations), 0.5f) + 1.0f));
    for (int k = 0; k <= iterations && MP_UI_GetAbort() == 0; ++k) {
        const int coarseness = iterations - k;
        const int t = width / MP_Max(1, coarseness + 1);
        const int v = height / MP_Max(1, coarseness + 1);
        const int u = width / MP_Max(1, coarseness);
        const int w = height / MP_Max(1, coarseness);
        // The grids grow level by level: only the coarsest ones are ever too small, and
        // the first level that runs starts from the uniform grey.
        if (std::min({t, v, u, w}) < kFractalSmallestGrid)
            continue;
        level.cover(size_t(t) * size_t(v));
        fractalAddLevelNoise(level.values, t, v, amplitude, streams);
        if (k < iterations) {
            resampled.cover(size_t(u) * size_t(w));
            MP_MT_ResampleMono16(float(u), float(w), float(u), float(t), float(v), 0.0f, 0.0f, float(t), float(v),
                                 level.values, resampled.values);
            std::swap(level, resampled);
        }
    }
    // Without a level the grain is 0 everywhere.
    level.cover(pixels);
    frame.reportDone();
    // An abort skipped bands, the grey ones among them.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    fractalFinalPass<Space>(frame, source, destination, level.values, mask);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelFractalGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return fractalGrainEntry<FractalSpace::Rgb>(width, height, source, destination, params);
}

int32_t MP_calcPixelFractalHSVGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    return fractalGrainEntry<FractalSpace::Hsv>(width, height, source, destination, params);
}

int32_t MP_calcPixelFractalHSLGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    return fractalGrainEntry<FractalSpace::Hsl>(width, height, source, destination, params);
}
