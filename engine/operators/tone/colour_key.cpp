#include "operators/tone/colour_key.h"

#include "core/guarded_pow.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kGreyCurveRow = 0, kKeyRow = 1, kColourKeyLayerRow = 2, kColourKeyGeometryRow = 3;

// Tone table A holds the grey curve over the luminance index, B the channel tone curve
// over a channel's own level.
constexpr int kGreyCurveTable = 0, kChannelToneTable = 1;

constexpr float kToneExponent = 3.0f;
// 1 / (ln 2)^3, so that the channel tone curve ends at 1.
const float kToneFactor = float(1.0 / std::pow(std::log(2.0), 3.0));

enum class Key { Colour, Grey };

constexpr int kColourKeyChunk = MP_MixChunk::kSize;

// The new colours of a chunk of pixels from their colours c (0..1). In three loops, each
// of which vectorises; the power, powf's bit for bit, calls the library only for the few
// weights whose power lies next to a tie between two floats.
template <Key keep>
void keyColours(const MP_ToneTableSet &tones, const float (&key)[3], float lumr, float lumg, float lumb,
                const float (&c)[3][kColourKeyChunk], float (&out)[3][kColourKeyChunk], int count)
{
    alignas(64) float weight[kColourKeyChunk];
    for (int i = 0; i < count; ++i) {
        // The direction of the colour, off black by 0.001 per channel, so never of length 0.
        const float d[3] = {c[0][i] + 0.001f, c[1][i] + 0.001f, c[2][i] + 0.001f};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float dr = d[0] / length, dg = d[1] / length, db = d[2] / length;
        const float dist = (std::fabs(key[0] - dr) + std::fabs(key[1] - dg) + std::fabs(key[2] - db)) * 0.333333f;
        weight[i] = keep == Key::Colour ? 1.0f - dist : 1.0f - std::max(0.0f, 1.2f * dist - 0.2f);
    }
    // The colour part's weight, or the grey part's.
    MP_WholePowRow<keep == Key::Colour ? 8 : 4>(weight, count);
    MP_CHUNK_LOOP_INDEPENDENT
    for (int i = 0; i < count; ++i) {
        const float r = c[0][i], g = c[1][i], b = c[2][i];
        // The colour part keeps the channel sum; a black pixel has none.
        const auto &tone = tones[kChannelToneTable];
        const float tr = tone[MP_ToneIndex(r)], tg = tone[MP_ToneIndex(g)], tb = tone[MP_ToneIndex(b)];
        const float toneSum = tr + tg + tb;
        const float e = toneSum > 0.0f ? (r + g + b) / toneSum : 1.0f;
        const float grey = tones[kGreyCurveTable][MP_ToneIndex(lumr * r + lumg * g + lumb * b)];
        const float colourWeight = keep == Key::Colour ? weight[i] : 1.0f - weight[i];
        const float greyWeight = keep == Key::Colour ? 1.0f - weight[i] : weight[i];
        out[0][i] = colourWeight * std::min(1.0f, tr * e) + greyWeight * grey;
        out[1][i] = colourWeight * std::min(1.0f, tg * e) + greyWeight * grey;
        out[2][i] = colourWeight * std::min(1.0f, tb * e) + greyWeight * grey;
    }
}

template <Key keep>
int32_t colourKeyRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params)
{
    float keyVector[3] = {params->p[kKeyRow][2] + 0.001f, params->p[kKeyRow][3] + 0.001f,
                          params->p[kKeyRow][4] + 0.001f};
    MP_Normalize3(keyVector, keyVector);
    MP_OperatorFrame frame(width, height, source, destination, params, kColourKeyLayerRow, kColourKeyGeometryRow);

    const float *curve = params->p[kGreyCurveRow];
    MP_ToneTableSet &tones = MP_CalcToneTables();
    const MP_ToneTableSet *toneSet = &tones;
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        MP_cubicSplineToLUT(first, end, tones[kGreyCurveTable], curve[0], curve[2], curve[4], curve[6], curve[8],
                            curve[10], curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        for (int i = first; i < end; ++i)
            tones[kChannelToneTable][i] = std::pow(std::log(1.0f + float(i) * MP_CURVE_K), kToneExponent) * kToneFactor;
    });

    // Values, not references, in the blocks: plainly the same for the whole loop.
    const float key[3] = {keyVector[0], keyVector[1], keyVector[2]};
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (frame.mixNeeded()) {
        // Unwaited passes on both paths: a block reads only its own pixels.
        frame.runMixedBlocksUnwaited(
            [=](int, int, const float(&in)[3][kColourKeyChunk], float(&out)[3][kColourKeyChunk], int count) {
                keyColours<keep>(*toneSet, key, lumr, lumg, lumb, in, out, count);
            },
            8);
        return MP_SUCCESS;
    }
    frame.runSampleBlocks<true>(
        [=](int, int, const float(&in)[3][kColourKeyChunk], float(&out)[3][kColourKeyChunk], int count) {
            alignas(64) float c[3][kColourKeyChunk];
            for (int i = 0; i < count; ++i) {
                c[0][i] = in[0][i] * MP_INV_65535;
                c[1][i] = in[1][i] * MP_INV_65535;
                c[2][i] = in[2][i] * MP_INV_65535;
            }
            keyColours<keep>(*toneSet, key, lumr, lumg, lumb, c, out, count);
        },
        MP_StoreUnit, 8);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return colourKeyRun<Key::Colour>(width, height, source, destination, params);
}

int32_t MP_calcPixelInvSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    return colourKeyRun<Key::Grey>(width, height, source, destination, params);
}
