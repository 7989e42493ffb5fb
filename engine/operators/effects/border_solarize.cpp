#include "operators/effects/border_solarize.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kBorderRoundingRow = 0, kBorderWidthRow = 1, kBorderColourRow = 2, kBorderLayerRow = 3,
              kBorderGeometryRow = 4;
constexpr int kSolarizeStrengthRow = 0, kSolarizeLayerRow = 1, kSolarizeGeometryRow = 2;
constexpr int kBorderSolarizeProgressInterval = 8;

// Marks a row or column that lies in the frame itself.
constexpr float kBorderInFrame = -1.0f;

// The frame's shape over one run: the inner-edge distance of a row or column, normalised
// to the picture's side and less the margin, raised to q; kBorderInFrame where the
// distance is negative (in the margin).
struct BorderLook {
    const float *rowTerm;    // per row
    const float *columnTerm; // per column, from the run's power table
    float colour[3];         // 0..1
    float colourSamples[3];  // the same on the 0..65535 scale
    bool hard;               // "Rundung" at 0: the inside keeps its colours

    // The share of the source colour at column x of a row with term ry: kBorderInFrame
    // for the frame colour, else 0..1. Selects rather than branches, so that chunk loops
    // vectorise.
    float weight(float ry, int x) const
    {
        const float cx = columnTerm[x];
        float s = std::min(std::max(ry + cx, 0.0f), 1.0f);
        s *= s;
        s *= s;
        s *= s;
        const float inside = hard ? 1.0f : s;
        return ry < 0.0f || cx < 0.0f ? kBorderInFrame : inside;
    }

    // A frame pixel (w < 0) takes the frame colour whole: 0 x source + 1 x colour.
    MP_Color effect(float w, const MP_Color &source) const
    {
        const float keep = w < 0.0f ? 0.0f : w;
        return {keep * source.r + (1.0f - keep) * colour[0], keep * source.g + (1.0f - keep) * colour[1],
                keep * source.b + (1.0f - keep) * colour[2]};
    }
};

// The solarised colour of c (0..1): lum x k folded back by 2 at most twice, turned into a
// triangle wave, and the colour scaled so that its largest channel equals the wave.
inline MP_Color solarizeColour(const MP_Color &c, float k, float lumr, float lumg, float lumb)
{
    // Without branches, so that the chunk loops vectorise; the selects give what the
    // steps with branches give.
    const float lum = lumr * c.r + lumg * c.g + lumb * c.b;
    float t = lum * k;
    t = t >= 2.0f ? t - 2.0f : t;
    t = t >= 2.0f ? t - 2.0f : t;
    const float wave = t > 1.0f ? 2.0f - t : t;
    const float length = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + 0.001f);
    const float nr = c.r / length, ng = c.g / length, nb = c.b / length;
    const float largest = std::max(nr, std::max(ng, nb));
    // Only luminance weights of a damaged record could leave a lit pixel without a
    // positive channel.
    const bool solarized = t > 0.0f && lum > 0.0f && largest > 0.0f;
    const float divisor = solarized ? largest : 1.0f;
    const MP_Color wave3{nr * wave / divisor, ng * wave / divisor, nb * wave / divisor};
    return {solarized ? wave3.r : c.r, solarized ? wave3.g : c.g, solarized ? wave3.b : c.b};
}

} // namespace

int32_t MP_calcPixelBorder(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    MP_EffectTable power;
    const MP_WorkBuffer columns = MP_GetWorkBuffer<float>(size_t(width));
    const MP_WorkBuffer rows = MP_GetWorkBuffer<float>(size_t(height));
    if (!power.allocate() || !columns || !rows)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kBorderLayerRow, kBorderGeometryRow);
    const float q = MP_Clamp01(params->p[kBorderRoundingRow][0]) * 0.25f + 0.1f;
    const float f = MP_Clamp01(params->p[kBorderWidthRow][0]) * 0.32f + 0.001f;
    MP_MT_RunEffectTable(MP_calcPowerTableTask, power.data(), q, MP_ToneTableSlices());

    // Both margins come to f x max(width, height) pixels.
    const float shorter = float(std::min(width, height));
    float *columnTerm = columns.as<float>();
    const float *table = power.data();
    const float columnMargin = float(height) * f / shorter;
    for (int x = 0; x < width; ++x) {
        const float dx = 0.5f - std::fabs(float(width - 1 - x) / float(width) - 0.5f) - columnMargin;
        columnTerm[x] = dx >= 0.0f && dx <= 1.0f ? table[int(dx * 65535.0f)] : kBorderInFrame;
    }

    // One powf per row.
    float *rowTerm = rows.as<float>();
    const float rowMargin = float(width) * f / shorter;
    for (int y = 0; y < height; ++y) {
        const float dy = 0.5f - std::fabs(float(height - 1 - y) / float(height) - 0.5f) - rowMargin;
        rowTerm[y] = dy >= 0.0f && dy <= 1.0f ? std::pow(dy, q) : kBorderInFrame;
    }

    BorderLook look{};
    look.rowTerm = rowTerm;
    look.columnTerm = columnTerm;
    for (int c = 0; c < 3; ++c) {
        look.colour[c] = MP_Clamp01(params->p[kBorderColourRow][2 + c]);
        look.colourSamples[c] = look.colour[c] * 65535.0f;
    }
    look.hard = q <= 0.1f;

    using BorderChunk = float[3][MP_MixChunk::kSize];
    if (frame.layerMode() > 0 || params->geometry_needed != 0) {
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [&look](int x0, int y, const BorderChunk &in, BorderChunk &out, int count) {
                const float ry = look.rowTerm[y];
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const MP_Color e = look.effect(look.weight(ry, x0 + i), {in[0][i], in[1][i], in[2][i]});
                    out[0][i] = e.r;
                    out[1][i] = e.g;
                    out[2][i] = e.b;
                }
            },
            kBorderSolarizeProgressInterval);
    } else if (frame.mixNeeded()) {
        // Opacity alone: the effect mixed with the source by it, without a layer mode.
        const float a = frame.opacity();
        MP_RunEffectRows(
            frame,
            [&look, source, destination, width, a](int firstRow, int endRow) {
                MP_SampleBlockRows(
                    source, destination, width, firstRow, endRow,
                    [look, a](int x0, int y, const BorderChunk &in, BorderChunk &out, int count) {
                        const float ry = look.rowTerm[y];
                        MP_CHUNK_LOOP_INDEPENDENT
                        for (int i = 0; i < count; ++i) {
                            const MP_Color s{in[0][i] * MP_INV_65535, in[1][i] * MP_INV_65535, in[2][i] * MP_INV_65535};
                            const MP_Color e = look.effect(look.weight(ry, x0 + i), s);
                            out[0][i] = (1.0f - a) * s.r + a * e.r;
                            out[1][i] = (1.0f - a) * s.g + a * e.g;
                            out[2][i] = (1.0f - a) * s.b + a * e.b;
                        }
                    },
                    MP_StoreUnit);
            },
            kBorderSolarizeProgressInterval);
    } else {
        // On the sample scale: a pixel the frame leaves alone keeps its samples exactly.
        // Those lie in one span of each row (the column term rises towards the middle and
        // falls again), which is copied, or left as it is in place.
        MP_RunEffectRows(
            frame,
            [&look, source, destination, width](int firstRow, int endRow) {
                const auto store = [&look](float w, const uint16_t *in, uint16_t *out) {
                    for (int c = 0; c < 3; ++c) {
                        const float value =
                            w < 0.0f ? look.colourSamples[c] : w * float(in[c]) + (1.0f - w) * look.colourSamples[c];
                        out[c] = uint16_t(std::min(int(value), 65535));
                    }
                };
                for (int y = firstRow; y < endRow; ++y) {
                    const float ry = look.rowTerm[y];
                    const size_t rowStart = size_t(y) * size_t(width) * 3;
                    const uint16_t *in = source + rowStart;
                    uint16_t *out = destination + rowStart;
                    int first = 0;
                    for (float w; first < width && (w = look.weight(ry, first)) != 1.0f; ++first)
                        store(w, in + size_t(first) * 3, out + size_t(first) * 3);
                    int end = width;
                    for (float w; end > first && (w = look.weight(ry, end - 1)) != 1.0f; --end)
                        store(w, in + size_t(end - 1) * 3, out + size_t(end - 1) * 3);
                    if (end > first && in != out)
                        std::memcpy(out + size_t(first) * 3, in + size_t(first) * 3,
                                    size_t(end - first) * 3 * sizeof(uint16_t));
                }
            },
            kBorderSolarizeProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelColorSolarize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    MP_OperatorFrame frame(width, height, source, destination, params, kSolarizeLayerRow, kSolarizeGeometryRow);
    const float k = MP_Clamp01(params->p[kSolarizeStrengthRow][0]) * 5.0f + 0.999f;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    using SolarizeChunk = float[3][MP_MixChunk::kSize];
    if (frame.mixNeeded()) {
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [k, lumr, lumg, lumb](int, int, const SolarizeChunk &in, SolarizeChunk &out, int count) {
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = solarizeColour({in[0][i], in[1][i], in[2][i]}, k, lumr, lumg, lumb);
                    out[0][i] = c.r;
                    out[1][i] = c.g;
                    out[2][i] = c.b;
                }
            },
            kBorderSolarizeProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [source, destination, width, k, lumr, lumg, lumb](int firstRow, int endRow) {
                MP_SampleChunkRows(
                    source, destination, width, firstRow, endRow,
                    [k, lumr, lumg, lumb](float r, float g, float b) {
                        return solarizeColour({r * MP_INV_65535, g * MP_INV_65535, b * MP_INV_65535}, k, lumr, lumg,
                                              lumb);
                    },
                    MP_StoreUnit);
            },
            kBorderSolarizeProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
