#include "operators/effects/relief_light.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/light_response.h"
#include "operators/effects/sine_table.h"
#include "operators/effects/slope_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kReliefRadiusRow = 0, kReliefSharpnessRow = 1, kReliefSmoothingRow = 2, kReliefTintStrengthRow = 3,
              kReliefLightRow = 4, kReliefTintRow = 5, kReliefLayerRow = 6, kReliefGeometryRow = 7;
constexpr int kReflectorPositionRow = 0, kReflectorColourRow = 1, kReflectorLayerRow = 2, kReflectorGeometryRow = 3;

// A position row's point, or the default where it holds no finite number.
float positionValue(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// A cancelled run left bands unwritten: it must not count as done.
int32_t reliefLightResult()
{
    MP_ReportOperatorDone();
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// ---- Soft relief

struct ReliefLook {
    float light[4]; // x, y, z and the length
    float tint[3];
    float strength; // t
    float lumr, lumg, lumb;
    const float *response; // 65536 entries

    // One tint step of colour s: the direction u of s + tint and the factor k that gives
    // u the luminance of s.
    void tintDirection(const float (&s)[3], float (&u)[3], float &k) const
    {
        const float v[3] = {s[0] + tint[0], s[1] + tint[1], s[2] + tint[2]};
        const float length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const float length = std::sqrt(length2);
        for (int c = 0; c < 3; ++c)
            u[c] = length2 == 0.0f ? 0.57734996f : v[c] / length;
        k = (lumr * s[0] + lumg * s[1] + lumb * s[2]) / ((lumr * u[0] + lumg * u[1] + lumb * u[2]) + 0.001f) * strength;
    }

    // The lit and tinted colours (0..1, clamped) of the chunk's pixels, in[c][i] x unit
    // their colours. Each step runs over the whole chunk, so that all but the look-up of
    // the light response vectorise.
    void chunk(const MP_SlopeSums *sums, const float (&in)[3][MP_SLOPE_CHUNK], float unit,
               float (&out)[3][MP_SLOPE_CHUNK], int count) const
    {
        alignas(64) int index[MP_SLOPE_CHUNK];
        for (int i = 0; i < count; ++i) {
            // A face turned away from the light is lit as one turned towards it; a cosine
            // that is no number (luminance weights that are none) takes the full response.
            const float magnitude = std::fabs(MP_SlopeCosine(sums[i], 40.0f, 1.0f, 1.0f, light));
            index[i] = magnitude < 1.0f ? int(magnitude * 65535.0f) : 65535;
        }
        alignas(64) float shade[MP_SLOPE_CHUNK];
        for (int i = 0; i < count; ++i)
            shade[i] = response[index[i]];
        for (int i = 0; i < count; ++i) {
            const float shaded[3] = {shade[i] * (in[0][i] * unit), shade[i] * (in[1][i] * unit),
                                     shade[i] * (in[2][i] * unit)};
            float u[3], k;
            tintDirection(shaded, u, k);
            const float first[3] = {k * u[0] + (1.0f - strength) * shaded[0], k * u[1] + (1.0f - strength) * shaded[1],
                                    k * u[2] + (1.0f - strength) * shaded[2]};
            tintDirection(first, u, k);
            for (int ch = 0; ch < 3; ++ch)
                out[ch][i] = MP_Clamp01(k * u[ch] + (1.0f - strength) * shaded[ch]);
        }
    }
};

// ---- Photo reflector

struct ReflectorLook {
    float light[4];       // x, y, z and the length
    float exponent, gain; // x and x / 2 + 1
    float colour[3];      // the reflector colour over its largest channel (+ 0.001)

    // The lit colours of the chunk's pixels (0..1 units; held to 0..1 when `clamp`),
    // in[c][i] x unit their colours and e[i] their luminance.
    void chunk(const MP_SlopeSums *sums, const float *e, const float (&in)[3][MP_SLOPE_CHUNK], float unit, bool clamp,
               float (&out)[3][MP_SLOPE_CHUNK], int count) const
    {
        alignas(64) float amount[MP_SLOPE_CHUNK];
        for (int i = 0; i < count; ++i)
            amount[i] = std::fabs(MP_SlopeCosine(sums[i], 1.0f, 0.125f, 0.015625f, light));
        for (int i = 0; i < count; ++i)
            amount[i] = std::pow(amount[i], exponent);
        for (int i = 0; i < count; ++i) {
            const float a = amount[i] * gain * (e[i] * 0.95f) * light[3];
            for (int ch = 0; ch < 3; ++ch) {
                const float lit = in[ch][i] * unit + colour[ch] * a;
                out[ch][i] = clamp ? MP_Clamp01(lit) : lit;
            }
        }
    }
};

} // namespace

int32_t MP_calcPixelSoftRelief(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    const int reach = std::max(1, MP_SliderReach(params, kReliefRadiusRow, 50.0f, float(MP_SLOPE_REACH)));
    const float exponent = MP_Clamp01(params->p[kReliefSharpnessRow][0]) * 1.5f + 0.001f;
    const float smoothing = MP_Clamp01(params->p[kReliefSmoothingRow][0]) * 0.05f + 0.001f;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer heightBuffer = MP_GetWorkBuffer<float>(pixels);
    MP_SlopeTables tables;
    if (!planeBuffer || !heightBuffer || !tables.allocate(height)) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kReliefLayerRow, kReliefGeometryRow);
    const int threads = MP_UI_GetThreadCount();

    // The 15-bit luminance: the 14-bit plane halved, (weights x channels) >> 15.
    uint16_t *luminance = planeBuffer.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, luminance, params, threads);
    auto *plane = reinterpret_cast<int16_t *>(luminance);
    MP_RunBandPass(height, threads, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
            plane[i] = int16_t(luminance[i] >> 1);
    });

    // Smoothed by two box passes of the blur radius that wrap at every edge, in every mode:
    // the relief is a texture of the whole picture. Without its working memory the blur
    // leaves the plane as it is, and the relief follows the unsmoothed luminance.
    const int blurRadius = int(MP_MaxF(float(width), float(height)) * smoothing * 0.5f);
    if (blurRadius > 0) {
        auto record = std::make_unique<MP_Params>();
        std::memset(record.get(), 0, sizeof(MP_Params));
        record->p[0][0] = float(2 * blurRadius);
        record->p[1][0] = 2.0f;
        MP_BlurUnsignedShortBuffer(width, height, plane, plane, 2, 2, record.get());
    }
    // The height field the walk reads, 0..1 (exact: a 15-bit value over 2^15).
    float *heights = heightBuffer.as<float>();
    MP_RunBandPass(height, threads, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
            heights[i] = float(plane[i]) * (1.0f / 32768.0f);
    });

    {
        MP_LightResponseJob responseJob;
        responseJob.exponent = exponent;
        TaskFuncParams task{};
        task.job = &responseJob;
        MP_MT_RunTableSlices(MP_LightResponseTableTask, &task, std::min(16, threads));
    }
    const float *response = MP_CalcCurveLUT();

    MP_SlopeWalk walk{
        heights, width, height,  reach,  MP_UI_GetPanoramaMode() != 0, params->lx + MP_MAX_KERNEL_HEIGHT, nullptr,
        nullptr, 0,     nullptr, nullptr};
    const float reachValue = float(reach);
    tables.complete(walk, [reachValue](int k) { return MP_Sign(float(k)) * reachValue / float(std::abs(k) + 1); });

    ReliefLook look{};
    look.light[0] = (positionValue(params->p[kReliefLightRow][0], 0.4f) - 0.5f) * 0.95f;
    look.light[1] = (positionValue(params->p[kReliefLightRow][1], 0.4f) - 0.5f) * 0.95f;
    look.light[2] = 0.1f;
    look.light[3] =
        std::sqrt(look.light[0] * look.light[0] + look.light[1] * look.light[1] + look.light[2] * look.light[2]);
    for (int c = 0; c < 3; ++c)
        look.tint[c] = MP_Clamp01(params->p[kReliefTintRow][2 + c]);
    look.strength = MP_Clamp01(params->p[kReliefTintStrengthRow][0]);
    look.lumr = params->lumr;
    look.lumg = params->lumg;
    look.lumb = params->lumb;
    look.response = response;

    // The relief of pixels x0 .. x0 + count - 1 of row y from their channels in[c][i]
    // times `unit` (0..1).
    const auto reliefBlock = [&walk, &look](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK],
                                            float(&out)[3][MP_SLOPE_CHUNK], int count, float unit) {
        alignas(64) float centre[MP_SLOPE_CHUNK];
        for (int i = 0; i < count; ++i)
            centre[i] = look.lumr * (in[0][i] * unit) + look.lumg * (in[1][i] * unit) + look.lumb * (in[2][i] * unit);
        MP_SlopeSums sums[MP_SLOPE_CHUNK];
        walk.chunkSums(x0, y, count, centre, sums);
        look.chunk(sums, in, unit, out, count);
    };
    if (frame.mixNeeded()) {
        frame.runMixedBlocks([&](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK], float(&out)[3][MP_SLOPE_CHUNK],
                                 int count) { reliefBlock(x0, y, in, out, count, 1.0f); },
                             1);
    } else {
        frame.runSampleBlocks([&](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK], float(&out)[3][MP_SLOPE_CHUNK],
                                  int count) { reliefBlock(x0, y, in, out, count, MP_INV_65535); },
                              MP_StoreUnit, 1);
    }
    return reliefLightResult();
}

int32_t MP_calcPixelAddReflector(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    // Half the light operators' largest kernel, 50.
    const float wanted = params->previewscalingfactor * 25.0f * params->unit_kernel_multiplier;
    const int reach = wanted > 1.0f ? int(std::min(wanted, float(MP_SLOPE_REACH))) : 1;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer levelBuffer = MP_GetWorkBuffer<float>(pixels);
    MP_SlopeTables tables;
    if (!planeBuffer || !levelBuffer || !tables.allocate(height)) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kReflectorLayerRow, kReflectorGeometryRow);
    const int threads = MP_UI_GetThreadCount();
    uint16_t *luminance = planeBuffer.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, luminance, params, threads);
    // The luminance 0..1 the walk reads.
    float *plane = levelBuffer.as<float>();
    MP_RunBandPass(height, threads, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
            plane[i] = float(luminance[i]) * (1.0f / 65535.0f);
    });

    MP_SlopeWalk walk{
        plane,   width, height,  reach,  MP_UI_GetPanoramaMode() != 0, params->lx + MP_MAX_KERNEL_HEIGHT, nullptr,
        nullptr, 0,     nullptr, nullptr};
    const float r2 = float(reach) * float(reach);
    const float area = 3.1415927f * r2;
    tables.complete(walk, [r2, area](int k) {
        const float kf = float(k);
        return MP_Exp(-(kf * kf) / r2) * MP_Sign(kf) / area;
    });

    ReflectorLook look{};
    look.light[0] = (positionValue(params->p[kReflectorPositionRow][0], 0.25f) - 0.5f) * 0.5f;
    look.light[1] = (positionValue(params->p[kReflectorPositionRow][1], 0.25f) - 0.5f) * 0.5f;
    look.light[2] = 0.15f;
    look.light[3] =
        std::sqrt(look.light[0] * look.light[0] + look.light[1] * look.light[1] + look.light[2] * look.light[2]);
    look.exponent = 4.001f;
    look.gain = look.exponent * 0.5f + 1.0f;
    const float colour[3] = {MP_Clamp01(params->p[kReflectorColourRow][2]),
                             MP_Clamp01(params->p[kReflectorColourRow][3]),
                             MP_Clamp01(params->p[kReflectorColourRow][4])};
    const float largest = std::max({colour[0], colour[1], colour[2]}) + 0.001f;
    for (int c = 0; c < 3; ++c)
        look.colour[c] = colour[c] / largest;

    const auto reflectorBlock = [&walk, &look, plane, width](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK],
                                                             float(&out)[3][MP_SLOPE_CHUNK], int count, float unit,
                                                             bool clamp) {
        alignas(64) float centre[MP_SLOPE_CHUNK];
        const float *row = plane + size_t(y) * size_t(width) + size_t(x0);
        for (int i = 0; i < count; ++i)
            centre[i] = row[i];
        MP_SlopeSums sums[MP_SLOPE_CHUNK];
        walk.chunkSums(x0, y, count, centre, sums);
        look.chunk(sums, centre, in, unit, clamp, out, count);
    };
    if (frame.mixNeeded()) {
        frame.runMixedBlocks([&](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK], float(&out)[3][MP_SLOPE_CHUNK],
                                 int count) { reflectorBlock(x0, y, in, out, count, 1.0f, false); },
                             1);
    } else {
        frame.runSampleBlocks([&](int x0, int y, const float(&in)[3][MP_SLOPE_CHUNK], float(&out)[3][MP_SLOPE_CHUNK],
                                  int count) { reflectorBlock(x0, y, in, out, count, MP_INV_65535, true); },
                              MP_StoreUnit, 1);
    }
    return reliefLightResult();
}
