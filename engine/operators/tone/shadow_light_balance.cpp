#include "operators/tone/shadow_light_balance.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

enum class Variant { Luminance, PerChannel };

struct Amounts {
    float shadow[3]; // per channel, 0..2
    float light[3];
    float cutShadow; // the amounts that steer the cuts
    float cutLight;
    int layerRow;
    int geometryRow;
};

Amounts readAmounts(Variant variant, const MP_Params *params)
{
    Amounts a{};
    if (variant == Variant::Luminance) {
        const float s = 2.0f * params->p[0][0];
        const float l = 2.0f * params->p[1][0];
        for (int c = 0; c < 3; ++c) {
            a.shadow[c] = s;
            a.light[c] = l;
        }
        a.cutShadow = s;
        a.cutLight = l;
        a.layerRow = 2;
        a.geometryRow = 3;
    } else {
        for (int c = 0; c < 3; ++c) {
            a.shadow[c] = 2.0f * params->p[2 * c][0];
            a.light[c] = 2.0f * params->p[2 * c + 1][0];
        }
        a.cutShadow = MP_MaxF(MP_MaxF(a.shadow[0], a.shadow[1]), a.shadow[2]);
        a.cutLight = MP_MaxF(MP_MaxF(a.light[0], a.light[1]), a.light[2]);
        a.layerRow = 6;
        a.geometryRow = 7;
    }
    return a;
}

// Every q-th row and column, q growing with the shorter side so that large images are
// sampled at about the density of a 500-pixel one.
int shadowLightBalanceSampleStep(int width, int height)
{
    const int shorter = MP_Min(width, height);
    if (shorter <= 500)
        return 1;
    if (shorter <= 1000)
        return 2;
    if (shorter <= 1500)
        return 3;
    return 4;
}

struct Averages {
    float dark[3];
    float light[3];
};

// The sample grid's rows y = j x q for j in 0..sampleRowCount(height, q)-1, with columns
// x = 0, q, 2q, ... of each.
int sampleRowCount(int height, int q)
{
    return (height + q - 1) / q;
}

// The histogram of the sample means over grid rows firstRow..endRow-1, added to
// `histogram`.
void addSampleHistogram(int width, int q, const uint16_t *source, int firstRow, int endRow, uint32_t *histogram)
{
    for (int j = firstRow; j < endRow; ++j) {
        const uint16_t *row = source + size_t(j) * size_t(q) * size_t(width) * 3;
        for (int x = 0; x < width; x += q) {
            const uint16_t *px = row + size_t(x) * 3;
            const int bin = int(float(px[0] + px[1] + px[2]) * 0.33333f);
            ++histogram[MP_Min(bin, 65535)];
        }
    }
}

struct SampleSums {
    // In double: a 24-megapixel image has 1.5 million samples, too many for a float sum to
    // keep the average of even a flat image.
    double dark[3] = {}, light[3] = {};
    int64_t darkCount = 0, lightCount = 0;
};

// The colours of the samples at or beyond the points over grid rows firstRow..endRow-1,
// summed in grid order into `sums`.
void addSampleSums(int width, int q, const uint16_t *source, int firstRow, int endRow, float shadowPoint,
                   float lightPoint, SampleSums &sums)
{
    for (int j = firstRow; j < endRow; ++j) {
        const uint16_t *row = source + size_t(j) * size_t(q) * size_t(width) * 3;
        for (int x = 0; x < width; x += q) {
            const uint16_t *px = row + size_t(x) * 3;
            const float c[3] = {float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K};
            const float mean = (c[0] + c[1] + c[2]) * 0.33333f;
            // A sample may be both dark and light.
            if (mean <= shadowPoint) {
                for (int ch = 0; ch < 3; ++ch)
                    sums.dark[ch] += c[ch];
                ++sums.darkCount;
            }
            if (mean >= lightPoint) {
                for (int ch = 0; ch < 3; ++ch)
                    sums.light[ch] += c[ch];
                ++sums.lightCount;
            }
        }
    }
}

// Whether sums of the channels that stay below 2^14 - 1 are exact. Every channel value is
// 0 or at least k (about 2^-16), so a multiple of 2^-39, and a double holds every multiple
// of 2^-39 below 2^14 exactly: while a sum of such values stays there, no step of it
// rounds, in whatever order it is taken. Summed in parts, the parts and their total are
// then the very sum the grid order gives.
bool sumsAreExact(const double (&sums)[3])
{
    constexpr double kExactBelow = 16383.0;
    return sums[0] < kExactBelow && sums[1] < kExactBelow && sums[2] < kExactBelow;
}

// The dark and the light point from the histogram of the sample means, then the colour
// averages of the samples at or beyond them. Each of the engine's threads takes a share of
// the grid's rows; both steps keep the result of one pass over the grid in its order.
Averages sampleAverages(int width, int height, const uint16_t *source, float cutShadow, float cutLight)
{
    const int q = shadowLightBalanceSampleStep(width, height);
    const int gridRows = sampleRowCount(height, q);
    const int workers = MP_Max(1, MP_Min(MP_UI_GetThreadCount(), gridRows));
    const auto shareEnd = [gridRows, workers](int worker) { return int(int64_t(gridRows) * worker / workers); };

    // Counts add up alike in any order: one histogram per share, added up where read.
    std::vector<uint32_t> shares(size_t(workers) * MP_TONE_TABLE_SIZE, 0);
    MP_RunWorkers(workers, [&](int worker, int) {
        addSampleHistogram(width, q, source, shareEnd(worker), shareEnd(worker + 1),
                           shares.data() + size_t(worker) * MP_TONE_TABLE_SIZE);
    });
    const auto histogram = [&](int bin) {
        int64_t count = 0;
        for (int worker = 0; worker < workers; ++worker)
            count += shares[size_t(worker) * MP_TONE_TABLE_SIZE + size_t(bin)];
        return count;
    };
    const int64_t samples = width > 0 && height > 0 ? int64_t(gridRows) * int64_t((width + q - 1) / q) : 0;

    const float u = float(samples);
    const int64_t shadowCut = int64_t(cutShadow * 0.0025f * u);
    const int64_t lightCut = int64_t((1.0f - cutLight * 0.0025f) * u);
    int shadowBin = 65535;
    int64_t below = 0;
    for (int i = 0; i < MP_TONE_TABLE_SIZE; ++i) {
        below += histogram(i);
        if (below >= shadowCut) {
            shadowBin = i;
            break;
        }
    }
    int lightBin = 0;
    int64_t above = 0;
    for (int i = MP_TONE_TABLE_SIZE - 1; i >= 0; --i) {
        above += histogram(i);
        if (samples - above <= lightCut) {
            lightBin = i;
            break;
        }
    }
    const float shadowPoint = float(shadowBin) / 65535.0f;
    const float lightPoint = float(lightBin) / 65535.0f;

    std::vector<SampleSums> partSums(static_cast<size_t>(workers));
    MP_RunWorkers(workers, [&](int worker, int) {
        addSampleSums(width, q, source, shareEnd(worker), shareEnd(worker + 1), shadowPoint, lightPoint,
                      partSums[size_t(worker)]);
    });
    SampleSums sums;
    for (const SampleSums &part : partSums) {
        for (int ch = 0; ch < 3; ++ch) {
            sums.dark[ch] += part.dark[ch];
            sums.light[ch] += part.light[ch];
        }
        sums.darkCount += part.darkCount;
        sums.lightCount += part.lightCount;
    }
    // Sums that may have rounded are taken again in the grid's order, on this thread.
    if (!sumsAreExact(sums.dark) || !sumsAreExact(sums.light)) {
        SampleSums ordered;
        addSampleSums(width, q, source, 0, gridRows, shadowPoint, lightPoint, ordered);
        sums = ordered;
    }

    Averages avg{};
    for (int ch = 0; ch < 3; ++ch) {
        avg.dark[ch] = sums.darkCount > 0 ? float(sums.dark[ch] / double(sums.darkCount)) : 0.0f;
        avg.light[ch] = sums.lightCount > 0 ? float(sums.light[ch] / double(sums.lightCount)) : 1.0f;
    }
    return avg;
}

// "Normalisieren" moves the points toward the ends: the darker the darkest channel
// average, the less the shadows are stretched, and likewise for the lights.
void softenAverages(Averages &avg)
{
    const float darkest = MP_ClampF(MP_MaxF(MP_MaxF(avg.dark[0], avg.dark[1]), avg.dark[2]), 0.001f, 0.999f);
    const float lightest = MP_ClampF(MP_MinF(MP_MinF(avg.light[0], avg.light[1]), avg.light[2]), 0.001f, 0.999f);
    for (int ch = 0; ch < 3; ++ch) {
        avg.dark[ch] = 1.0f - std::pow(1.0f - avg.dark[ch], 1.0f - darkest);
        avg.light[ch] = std::pow(avg.light[ch], lightest);
    }
}

struct ChannelMap {
    float low;   // becomes 0
    float scale; // 1 / (high - low)
};

int32_t shadowLightBalanceRun(Variant variant, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              MP_Params *params)
{
    const Amounts amounts = readAmounts(variant, params);
    Averages avg = sampleAverages(width, height, source, amounts.cutShadow, amounts.cutLight);
    if (variant == Variant::Luminance)
        softenAverages(avg);

    ChannelMap map[3];
    for (int ch = 0; ch < 3; ++ch) {
        const float shadowWeight = MP_MinF(1.0f, amounts.shadow[ch]);
        const float lightWeight = MP_MinF(1.0f, amounts.light[ch]);
        const float low = shadowWeight * avg.dark[ch];
        float high = lightWeight * avg.light[ch] + (1.0f - lightWeight);
        if (low >= high)
            high = low + 0.001f;
        map[ch] = {low, 1.0f / (high - low)};
    }

    // Both paths read a pixel's own samples alone, so their passes need not wait for each
    // other.
    MP_OperatorFrame frame(width, height, source, destination, params, amounts.layerRow, amounts.geometryRow);
    const ChannelMap red = map[0], green = map[1], blue = map[2];
    if (frame.mixNeeded()) {
        frame.runMixed<true>(
            [red, green, blue](int, int, const uint16_t *px) {
                return MP_Color{(float(px[0]) * MP_CURVE_K - red.low) * red.scale,
                                (float(px[1]) * MP_CURVE_K - green.low) * green.scale,
                                (float(px[2]) * MP_CURVE_K - blue.low) * blue.scale};
            },
            8);
    } else {
        // The stretch computed per sample, clamped and truncated: a few operations that
        // vectorise, where a table per channel is read one sample at a time.
        const auto stretched = [](float sample, const ChannelMap &m) {
            return MP_ClampF((sample * MP_CURVE_K - m.low) * m.scale, 0.0f, 1.0f);
        };
        frame.runSampleChunks<true>(
            [red, green, blue, stretched](float r, float g, float b) {
                return MP_Color{stretched(r, red), stretched(g, green), stretched(b, blue)};
            },
            [](float x) { return uint16_t(int(x * 65535.0f)); }, 8);
    }
    return 0;
}

} // namespace

int32_t MP_calcPixelBalanceShadowLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                       int32_t, MP_Params *params)
{
    return shadowLightBalanceRun(Variant::Luminance, width, height, source, destination, params);
}

int32_t MP_calcPixelBalanceRGBShadowLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t, int32_t, MP_Params *params)
{
    return shadowLightBalanceRun(Variant::PerChannel, width, height, source, destination, params);
}
