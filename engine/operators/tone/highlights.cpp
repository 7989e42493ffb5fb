#include "operators/tone/highlights.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr float kHighlightsUnit = MP_INV_65535;
constexpr int kHighlightsLayerRow = 3;
constexpr int kHighlightsGeometryRow = 4;
constexpr int kRecoveryIterations = 4;

// ---- Highlight recovery

// The contrast curve that turns the luminance into the recovery amount, and the square
// curve each channel is pulled toward; both 16-bit values.
struct RecoveryCurves {
    int32_t contrast[MP_TONE_TABLE_SIZE];
    int32_t square[MP_TONE_TABLE_SIZE];
};
MP_CalcLocal<RecoveryCurves> g_recoveryCurves;

void fillRecoveryCurves(RecoveryCurves &curves, int first, int end, float exponent)
{
    for (int i = first; i < end; ++i) {
        const float x = float(i) * kHighlightsUnit;
        curves.contrast[i] = int32_t(std::pow(x, exponent) * 65535.0f);
        curves.square[i] = int32_t(x * x * 65535.0f);
    }
}

// The blurred luminance each iteration is driven by, before blurring: the contrast curve
// at the pixel's 16-bit luminance, from the colour map's per-pixel weights (15 bits) or
// the record's fixed weights (14 bits).
void highlightsLuminanceRows(const RecoveryCurves &curves, int firstRow, int endRow, int width, const uint16_t *image,
                             const uint16_t *colourMap, const int32_t weights[3], uint16_t *plane)
{
    const size_t first = size_t(firstRow) * size_t(width);
    const size_t end = size_t(endRow) * size_t(width);
    for (size_t i = first; i < end; ++i) {
        const uint16_t *px = image + 3 * i;
        uint64_t index;
        if (colourMap) {
            const uint16_t *w = colourMap + 3 * i;
            index = (uint64_t(px[0]) * w[0] + uint64_t(px[1]) * w[1] + uint64_t(px[2]) * w[2]) >> 15;
        } else {
            index = (uint64_t(px[0]) * uint64_t(weights[0]) + uint64_t(px[1]) * uint64_t(weights[1]) +
                     uint64_t(px[2]) * uint64_t(weights[2])) >>
                    14;
        }
        // Weights summing to more than one unit must not read past the curve.
        plane[i] = uint16_t(curves.contrast[std::min<uint64_t>(index, 65535)]);
    }
}

// One recovery iteration over rows firstRow..endRow-1, from `in` to `out` (which may be
// the same image: each pixel reads only itself).
void recoveryRows(const RecoveryCurves &curves, int firstRow, int endRow, int width, const uint16_t *in, uint16_t *out,
                  const uint16_t *plane, int32_t strength14)
{
    const size_t first = size_t(firstRow) * size_t(width);
    const size_t end = size_t(endRow) * size_t(width);
    for (size_t i = first; i < end; ++i) {
        const int32_t x[3] = {in[3 * i], in[3 * i + 1], in[3 * i + 2]};
        const int32_t d = (int32_t(plane[i]) * strength14) >> 16;
        const int32_t w = int32_t(MP_SqrtTable[(x[0] + 2 * x[1] + x[2]) >> 2] * 16384.0f);
        int32_t n[3];
        for (int c = 0; c < 3; ++c) {
            const int32_t m = (curves.square[x[c]] * d + (16384 - d) * x[c]) >> 14;
            n[c] = (m * w + (16384 - w) * x[c]) >> 14;
        }
        const int32_t lo = std::min(std::min(n[0], n[1]), n[2]);
        const int32_t hi = std::max(std::max(n[0], n[1]), n[2]);
        const float h = std::sqrt(float(hi - lo) / float(std::max(1, hi)));
        // Weakly coloured results (small h) take the input's channel ratios at the new
        // mean brightness; strongly coloured ones keep their own channels.
        const float mean = float(n[0] + n[1] + n[2]) * 0.3333f;
        const float inputMean = std::max(0.001f, float(x[0] + x[1] + x[2]) * 0.3333f);
        const float ratio = 1.0f / inputMean;
        for (int c = 0; c < 3; ++c) {
            const float v = float(x[c]) * ratio * (1.0f - h) * mean + float(n[c]) * h;
            out[3 * i + size_t(c)] = uint16_t(int(std::min(65535.0f, v)));
        }
    }
}

// Box blur of the luminance plane in place, two passes, wrapping around horizontally for
// 360-degree panoramas.
void highlightsBlurPlane(int kernelSize, int width, int height, uint16_t *plane)
{
    if (MP_UI_GetPanoramaMode() != 0) {
        std::unique_ptr<MP_Params> blur(new (std::nothrow) MP_Params{});
        if (blur) {
            blur->p[0][0] = float(kernelSize);
            blur->p[1][0] = 2.0f;
            MP_BlurUnsignedShortBufferSplit(width, height, plane, plane, 2, 2, blur.get());
            return;
        }
    }
    MP_MT_BlurUnsignedShortBufferKernelSize(kernelSize, 2, width, height, plane, plane, 2, 2);
}

// ---- Highlight protection

// Branch-free (every step computed, the colour kept by one select at the end), so that
// the pixel loop vectorises; the kept colours and the results are those of the plain
// early returns. t holds the protection curve at the channels' own levels.
inline MP_Color protectedColor(const MP_Color &o, const MP_Color &t, float amount, float lumr, float lumg, float lumb)
{
    const float lum = o.g * lumg + o.r * lumr + o.b * lumb;
    const float sigma = (1.0f - o.g) + (1.0f - o.r) + (1.0f - o.b);
    // Black, white, and white under luminance weights that sum to less than one (nothing
    // to weigh by) stay as they are.
    const bool keep = !(lum > 0.0f) || lum >= 1.0f || !(sigma > 0.0f);
    const float weight = amount * lum * lum * lum;
    const float weightedMean = (1.0f - o.g) / sigma * o.g + (1.0f - o.r) / sigma * o.r + (1.0f - o.b) / sigma * o.b;
    const float factor = weightedMean * weight / lum + (1.0f - weight);
    const float curveSum = t.g + t.r + t.b;
    const float scale = curveSum > 0.0f ? (o.g + o.r + o.b) / curveSum : 1.0f;
    const float l3 = lum * lum * lum;
    const MP_Color protectedColour{(1.0f - l3) * factor * o.r + std::min(1.0f, t.r * scale) * l3,
                                   (1.0f - l3) * factor * o.g + std::min(1.0f, t.g * scale) * l3,
                                   (1.0f - l3) * factor * o.b + std::min(1.0f, t.b * scale) * l3};
    return {keep ? o.r : protectedColour.r, keep ? o.g : protectedColour.g, keep ? o.b : protectedColour.b};
}

} // namespace

int32_t MP_calcPixelHighlightRecover(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // Sliders held to 0..1: the blur size and the curves are made for it.
    const float strength = MP_Clamp01(params->p[0][0]);
    const float smoothing = MP_Clamp01(params->p[1][0]);
    const float exponent = MP_Clamp01(params->p[2][0]) + 1.0f;
    const int kernelSize = 2 * int(float(std::max(width, height)) * (0.15f * smoothing * smoothing + 0.001f) * 0.5f);

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    auto *processed = plane ? static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6)) : nullptr;
    if (!processed)
        return MP_OUTOFMEMORY;

    // The recovery works on the destination image; with a separate source that image is
    // the source's copy, so both ways give the in-place result.
    if (source != destination)
        std::memcpy(destination, source, pixels * 6);

    int32_t weights[3] = {int32_t(params->lumr * 16384.0f), int32_t(params->lumg * 16384.0f),
                          int32_t(params->lumb * 16384.0f)};
    const int optionBits = MP_UI_GetOptionBits();
    MP_WorkBuffer colourMap;
    if (optionBits > 0) {
        colourMap = MP_GetWorkBuffer<uint16_t>(pixels * 3);
        // Option bits without a ratio bit leave the map as it is handed over, so it starts
        // as the fixed weights on the map's 15-bit scale: the luminance is then the one
        // of the fixed weights and always a valid curve index.
        if (colourMap) {
            uint16_t *map = colourMap.as<uint16_t>();
            const uint16_t fixed[3] = {uint16_t(std::clamp(2 * weights[0], 0, 65535)),
                                       uint16_t(std::clamp(2 * weights[1], 0, 65535)),
                                       uint16_t(std::clamp(2 * weights[2], 0, 65535))};
            MP_RunSinglePass(height, [&](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
                    std::memcpy(map + 3 * i, fixed, sizeof(fixed));
            });
        }
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kHighlightsLayerRow, kHighlightsGeometryRow);
    RecoveryCurves &curves = g_recoveryCurves.ref();
    MP_RunTableSlices(MP_ToneTableSlices(),
                      [=, &curves](int first, int end) { fillRecoveryCurves(curves, first, end, exponent); });

    const int32_t strength14 = std::clamp(int32_t(strength * 16384.0f), 0, 16384);
    const uint16_t *in = destination;
    for (int j = 0; j < kRecoveryIterations; ++j) {
        if (j == 0) {
            // Built once: every iteration is driven by the smoothed luminance of the
            // unprocessed image.
            if (colourMap)
                MP_TMcalcColmap(strength, destination, colourMap.as<uint16_t>(), width, height, 6, 6);
            uint16_t *lum = plane.as<uint16_t>();
            const uint16_t *map = colourMap.as<uint16_t>();
            MP_RunSinglePass(height, [&](int firstRow, int endRow) {
                highlightsLuminanceRows(curves, firstRow, endRow, width, destination, map, weights, lum);
            });
            highlightsBlurPlane(kernelSize, width, height, lum);
        }
        uint16_t *out = (j == kRecoveryIterations - 1 && !frame.mixNeeded()) ? destination : processed;
        const uint16_t *lum = plane.as<uint16_t>();
        MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
            recoveryRows(curves, firstRow, endRow, width, in, out, lum, strength14);
        });
        in = processed;
        MP_ReportOperatorProgress(float(j + 1) * 0.25f);
    }
    if (frame.mixNeeded())
        frame.finish(processed);
    return MP_SUCCESS;
}

float MP_HighlightProtectExponent(int passes, float strength)
{
    const float c = std::sqrt(float(20 - passes) / 20.0f);
    float q = c * 0.45f * strength + 0.25f;
    if (q < 0.5f)
        q = q * 0.25f;
    if (q >= 0.5f)
        q = q - 0.375f;
    return q * 10.0f;
}

int32_t MP_calcPixelHighlightProtect(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    // The pass count of the 0..1 slider; a stored value outside it neither runs the
    // operator without end nor takes the square root of a negative number.
    const float count = params->p[0][0] * 9.0f + 1.0f;
    const int passes = count >= 10.0f ? 10 : (count >= 1.0f ? int(count) : 1);
    const float amount = params->p[1][0];
    const float exponent = MP_HighlightProtectExponent(passes, params->p[2][0]);

    MP_OperatorFrame frame(width, height, source, destination, params, kHighlightsLayerRow, kHighlightsGeometryRow);
    const float norm = 1.0f / std::pow(std::log(2.0f), exponent);
    float *const protectCurve = MP_ToneTableA;
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            protectCurve[i] = std::pow(std::log(float(i) * kHighlightsUnit + 1.0f), exponent) * norm;
    });
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // Every pass works on the previous pass's result; a separate source is the first
    // pass's input only.
    // The curve's look-ups of a chunk in a loop of their own, the arithmetic in another:
    // together they hold more values than there are vector registers.
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    constexpr int kSize = MP_MixChunk::kSize;
    frame.runMixedPasses(passes, [=](int, int, const float(&in)[3][kSize], float(&out)[3][kSize], int count) {
        const auto &protect = MP_AsTable16(protectCurve);
        alignas(64) float curve[3][kSize];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < count; ++i)
                curve[c][i] = protect[int(in[c][i] * 65535.0f)];
        for (int i = 0; i < count; ++i) {
            const MP_Color c = protectedColor({in[0][i], in[1][i], in[2][i]}, {curve[0][i], curve[1][i], curve[2][i]},
                                              amount, lumr, lumg, lumb);
            out[0][i] = c.r;
            out[1][i] = c.g;
            out[2][i] = c.b;
        }
    });
    return MP_SUCCESS;
}
