#include "operators/artwork/pencil.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int kPencilLineRow = 0, kPencilHardnessRow = 1, kPencilMaskRow = 2, kPencilLayerRow = 3,
              kPencilGeometryRow = 4;
// The kernel rows lx cover offsets -500..500; their half-widths may pass the reach by one.
constexpr int kPencilMaxReach = 500;
constexpr int kPencilMaxHalfWidth = 501;
// The difference table covers d = -65535 .. 65535.
constexpr int kPencilDifferenceSize = 2 * 65535 + 1;
// Partial sums of a disc, added in a fixed order: the sum does not depend on how the
// compiler vectorises the sample loop.
constexpr int kPencilLanes = 8;

// The run's three tables, in one block: the difference table Td (entry d at
// difference[d]), the stroke table Ts and the mask curve, 65536 entries each.
struct PencilTables {
    MP_WorkBuffer block;
    float *difference = nullptr;
    float *stroke = nullptr;
    float *share = nullptr;

    bool allocate()
    {
        block = MP_GetWorkBuffer<float>(size_t(kPencilDifferenceSize) + 2 * size_t(MP_TONE_TABLE_SIZE));
        if (!block)
            return false;
        float *base = block.as<float>();
        difference = base + 65535;
        stroke = base + kPencilDifferenceSize;
        share = stroke + MP_TONE_TABLE_SIZE;
        return true;
    }
};

inline void pencilAddSamples(const float *centred, const uint16_t *samples, int count, float (&lanes)[kPencilLanes])
{
    int i = 0;
    for (; i + kPencilLanes <= count; i += kPencilLanes)
        for (int j = 0; j < kPencilLanes; ++j)
            lanes[j] += centred[samples[i + j]];
    for (int j = 0; i + j < count; ++j)
        lanes[j] += centred[samples[i + j]];
}

struct PencilWalk {
    const uint16_t *luminance;
    const int16_t *halfWidths; // lx + 500
    const float *difference;
    const float *stroke;
    int width, height, reach;
    bool panorama;

    // The stroke value f of pixel (x, y) whose luminance is c.
    float strokeAt(int x, int y, int c) const
    {
        float lanes[kPencilLanes] = {};
        int count = 0;
        const float *centred = difference - c; // centred[g] = Td[g - c]
        const int firstRow = std::max(-reach, -y);
        const int lastRow = y + reach >= height - 1 ? height - 1 - y : reach;
        for (int ky = firstRow; ky <= lastRow; ++ky) {
            const int half = std::clamp(int(halfWidths[ky]), 0, kPencilMaxHalfWidth);
            const uint16_t *row = luminance + size_t(y + ky) * size_t(width);
            if (!panorama) {
                const int first = std::max(-half, -x);
                const int last = x + half >= width - 1 ? width - 1 - x : half;
                pencilAddSamples(centred, row + x + first, last - first + 1, lanes);
                count += last - first + 1;
            } else {
                // A half-width wider than the picture wraps more than once.
                int remaining = 2 * half + 1;
                int column = (x - half) % width;
                if (column < 0)
                    column += width;
                count += remaining;
                while (remaining > 0) {
                    const int run = std::min(remaining, width - column);
                    pencilAddSamples(centred, row + column, run, lanes);
                    remaining -= run;
                    column = 0;
                }
            }
        }
        const float total = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
                            ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
        const float a = (total / float(count) - 0.4f) * 1.66666f;
        if (!(a >= 0.0f))
            return 0.0f;
        // a stays below 1 as Td does; the bound holds whatever the record.
        return stroke[std::min(int(a * 65535.0f), 65535)];
    }
};

enum class PencilKind { Grey, Colour };

int32_t pencilRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params, PencilKind kind)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    PencilTables tables;
    if (!plane || !tables.allocate())
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kPencilLayerRow, kPencilGeometryRow);
    uint16_t *luminance = plane.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, luminance, params, MP_BandsPerThread * MP_UI_GetThreadCount());

    // A reduced preview keeps a disc of at least 2; no record reaches past the kernel rows.
    const float wanted = params->previewscalingfactor * 25.0f * params->unit_kernel_multiplier;
    const int reach = wanted >= 2.0f ? int(std::min(wanted, float(kPencilMaxReach))) : 2;

    const float differenceExponent = 1.0f - (0.16f * MP_Clamp01(params->p[kPencilLineRow][0]) + 0.74f) + 0.001f;
    const float strokeExponent = (1.0f - MP_Clamp01(params->p[kPencilHardnessRow][0])) * 0.5f + 0.4f;
    const float *curve = params->p[kPencilMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&tables, curve, differenceExponent, strokeExponent](int first, int end) {
        float *difference = tables.difference;
        for (int i = first; i < end; ++i) {
            const float value = std::pow(float(i) * MP_CURVE_K, differenceExponent);
            difference[i] = value;
            difference[-i] = value;
            tables.stroke[i] = std::pow(float(i) * MP_CURVE_K, strokeExponent);
        }
        MP_cubicSplineToLUT(first, end, tables.share, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    const PencilWalk walk{luminance,         params->lx + MP_MAX_KERNEL_HEIGHT, tables.difference, tables.stroke, width,
                          height,            reach,                             MP_UI_GetPanoramaMode() != 0};
    const float *share = tables.share;
    constexpr int kPencilProgressInterval = 1;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&walk, luminance, share, width, kind](int x, int y, const uint16_t *px) {
                const int c = luminance[size_t(y) * size_t(width) + size_t(x)];
                const float f = walk.strokeAt(x, y, c);
                const float e = share[c];
                const MP_Color s = MP_ColorFromRGB16(px);
                if (kind == PencilKind::Grey) {
                    const float line = (1.0f - f) * e;
                    return MP_Color{line + (1.0f - e) * s.r, line + (1.0f - e) * s.g, line + (1.0f - e) * s.b};
                }
                return MP_Color{(s.r * f + (1.0f - f)) * e + (1.0f - e) * s.r,
                                (s.g * f + (1.0f - f)) * e + (1.0f - e) * s.g,
                                (s.b * f + (1.0f - f)) * e + (1.0f - e) * s.b};
            },
            kPencilProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&walk, luminance, share, source, destination, width, kind](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width);
                    const uint16_t *in = source + rowStart * 3;
                    uint16_t *out = destination + rowStart * 3;
                    for (int x = 0; x < width; ++x, in += 3, out += 3) {
                        const int c = luminance[rowStart + size_t(x)];
                        const float f = walk.strokeAt(x, y, c);
                        const float e = share[c];
                        if (kind == PencilKind::Grey) {
                            const float line = (1.0f - f) * 65535.0f * e;
                            for (int ch = 0; ch < 3; ++ch)
                                out[ch] = uint16_t(std::clamp(int(float(in[ch]) * (1.0f - e) + line), 0, 65535));
                        } else {
                            const MP_Color s = MP_ColorFromRGB16(in);
                            out[0] = MP_StoreUnit((s.r * f + (1.0f - f)) * e + (1.0f - e) * s.r);
                            out[1] = MP_StoreUnit((s.g * f + (1.0f - f)) * e + (1.0f - e) * s.g);
                            out[2] = MP_StoreUnit((s.b * f + (1.0f - f)) * e + (1.0f - e) * s.b);
                        }
                    }
                }
            },
            kPencilProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return pencilRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                     PencilKind::Grey);
}

int32_t MP_calcPixelColorPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return pencilRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                     PencilKind::Colour);
}
