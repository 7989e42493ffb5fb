#include "operators/tone/shadow_light_balance.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>
#include <cstdint>

namespace
{

// Output value per input value of red, green and blue (16-bit values in the low half),
// refilled completely by every call before its output pass.
MP_CalcLocal<int32_t[3][MP_TONE_TABLE_SIZE]> g_balanceChannelTables;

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

// The dark and the light point from the histogram of the sample means, then the colour
// averages of the samples at or beyond them.
Averages sampleAverages(int width, int height, const uint16_t *source, float cutShadow, float cutLight)
{
    const int q = shadowLightBalanceSampleStep(width, height);
    // 256 KB on the calling thread's stack: nothing here can fail to allocate.
    uint32_t histogram[MP_TONE_TABLE_SIZE] = {};
    int64_t samples = 0;
    for (int y = 0; y < height; y += q) {
        const uint16_t *row = source + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; x += q) {
            const uint16_t *px = row + size_t(x) * 3;
            const int bin = int(float(px[0] + px[1] + px[2]) * 0.33333f);
            ++histogram[MP_Min(bin, 65535)];
            ++samples;
        }
    }

    const float u = float(samples);
    const int64_t shadowCut = int64_t(cutShadow * 0.0025f * u);
    const int64_t lightCut = int64_t((1.0f - cutLight * 0.0025f) * u);
    int shadowBin = 65535;
    int64_t below = 0;
    for (int i = 0; i < MP_TONE_TABLE_SIZE; ++i) {
        below += histogram[i];
        if (below >= shadowCut) {
            shadowBin = i;
            break;
        }
    }
    int lightBin = 0;
    int64_t above = 0;
    for (int i = MP_TONE_TABLE_SIZE - 1; i >= 0; --i) {
        above += histogram[i];
        if (samples - above <= lightCut) {
            lightBin = i;
            break;
        }
    }
    const float shadowPoint = float(shadowBin) / 65535.0f;
    const float lightPoint = float(lightBin) / 65535.0f;

    // Sums in double: a 24-megapixel image has 1.5 million samples, too many for a float
    // sum to keep the average of even a flat image.
    double darkSum[3] = {}, lightSum[3] = {};
    int64_t darkCount = 0, lightCount = 0;
    for (int y = 0; y < height; y += q) {
        const uint16_t *row = source + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; x += q) {
            const uint16_t *px = row + size_t(x) * 3;
            const float c[3] = {float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K};
            const float mean = (c[0] + c[1] + c[2]) * 0.33333f;
            // A sample may be both dark and light.
            if (mean <= shadowPoint) {
                for (int ch = 0; ch < 3; ++ch)
                    darkSum[ch] += c[ch];
                ++darkCount;
            }
            if (mean >= lightPoint) {
                for (int ch = 0; ch < 3; ++ch)
                    lightSum[ch] += c[ch];
                ++lightCount;
            }
        }
    }
    Averages avg{};
    for (int ch = 0; ch < 3; ++ch) {
        avg.dark[ch] = darkCount > 0 ? float(darkSum[ch] / double(darkCount)) : 0.0f;
        avg.light[ch] = lightCount > 0 ? float(lightSum[ch] / double(lightCount)) : 1.0f;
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

    int32_t(*const channelTables)[MP_TONE_TABLE_SIZE] = g_balanceChannelTables.get();
    MP_RunTableSlices(MP_ToneTableSlices(), [&map, channelTables](int first, int end) {
        for (int ch = 0; ch < 3; ++ch) {
            const ChannelMap m = map[ch];
            for (int i = first; i < end; ++i) {
                const float x = MP_ClampF((float(i) * MP_CURVE_K - m.low) * m.scale, 0.0f, 1.0f);
                channelTables[ch][i] = uint16_t(int(x * 65535.0f));
            }
        }
    });

    MP_OperatorFrame frame(width, height, source, destination, params, amounts.layerRow, amounts.geometryRow);
    if (frame.mixNeeded()) {
        const ChannelMap red = map[0], green = map[1], blue = map[2];
        frame.runMixed(
            [red, green, blue](int, int, const uint16_t *px) {
                return MP_Color{(float(px[0]) * MP_CURVE_K - red.low) * red.scale,
                                (float(px[1]) * MP_CURVE_K - green.low) * green.scale,
                                (float(px[2]) * MP_CURVE_K - blue.low) * blue.scale};
            },
            8);
    } else {
        frame.runRows(
            [=](int firstRow, int endRow) {
                const size_t first = size_t(firstRow) * size_t(width) * 3;
                const size_t end = size_t(endRow) * size_t(width) * 3;
                for (size_t i = first; i < end; i += 3) {
                    destination[i] = uint16_t(channelTables[0][source[i]]);
                    destination[i + 1] = uint16_t(channelTables[1][source[i + 1]]);
                    destination[i + 2] = uint16_t(channelTables[2][source[i + 2]]);
                }
            },
            8);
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
