#include "masks/selection_masks.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "masks/grey16_masks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Row bands of one pass over the image; `rows` does the rows firstRow..endRow-1.
struct RowJob : MP_JobBlock {
    void (*rows)(const void *context, int firstRow, int endRow) = nullptr;
    const void *context = nullptr;
};

void rowTask(TaskFuncParams task)
{
    const auto *job = static_cast<const RowJob *>(task.job);
    job->rows(job->context, task.firstRow, task.endRow);
}

template <class Rows> void forRowBands(int width, int height, const Rows &rows)
{
    RowJob job;
    job.width = width;
    job.height = height;
    job.context = &rows;
    job.rows = [](const void *context, int firstRow, int endRow) {
        (*static_cast<const Rows *>(context))(firstRow, endRow);
    };
    TaskFuncParams task{};
    task.job = &job;
    const int threads = std::clamp(MP_UI_GetThreadCount(), 1, MP_TASK_LISTS);
    MP_MT_RunRowBands(rowTask, &task, height, MP_SmallImageBandCount(int64_t(width) * height, threads));
}

template <class PerValue> void forEachValue(uint16_t *plane, int width, int height, const PerValue &perValue)
{
    forRowBands(width, height, [&](int firstRow, int endRow) {
        uint16_t *end = plane + size_t(endRow) * size_t(width);
        for (uint16_t *v = plane + size_t(firstRow) * size_t(width); v != end; ++v)
            *v = perValue(*v);
    });
}

struct Selection {
    uint16_t *mask = nullptr; // the selection, narrowed by each operator
    uint16_t *work = nullptr; // the operator's own mask
    bool exists() const { return mask != nullptr && work != nullptr; }
};

Selection selectionBuffers()
{
    return {MP_UI_GetMaskBuffer(), MP_UI_GetMaskWorkBuffer()};
}

bool invertFlag(float row)
{
    return int(row + 0.4f) != 0;
}
int displayStrength(float row)
{
    return int(16384.0f * row);
}
float smoothingRadius(float row, const MP_Params *params)
{
    return row * 50.0f * params->previewscalingfactor;
}

// "Luminanz addieren": the slider's distance from its neutral middle, squared, with its sign.
float emphasisCoefficient(float row)
{
    const float d = row - 0.5f;
    const float a = (2.0f * std::fabs(d)) * (2.0f * std::fabs(d));
    return d < 0.0f ? -a : a;
}

// The bright (a > 0) or dark (a < 0) half of the luminance, scaled by a; never negative.
int selectionMasksEmphasisTerm(float a, int luminance)
{
    if (a > 0.0f)
        return int(a * float(2 * std::max(0, luminance - 32768)));
    if (a < 0.0f)
        return int(a * float(2 * std::min(32767, luminance) - 65534));
    return 0;
}

// The shape curve of the row-0 slider: a larger value widens the selection.
struct ShapeCurve {
    float exponent;
    float floor;
    explicit ShapeCurve(float s0)
    {
        const float t = (s0 >= 0.5f ? s0 - 0.5f : 0.5f - s0) * 1.999f;
        exponent = s0 >= 0.5f ? 1.0f - t * t : 1.0f + 4.0f * t * t;
        floor = ((1.0f - s0) * 0.99f + 0.01f) * 0.0001f;
    }
    float operator()(float weight) const { return std::pow((1.0f - floor) * weight + floor, exponent); }
};

uint16_t composedValue(float d, float a, int luminance)
{
    return uint16_t(std::min(65535, int(65535.0f * d) + selectionMasksEmphasisTerm(a, luminance)));
}

// The last steps every mask operator shares: invert, lift, minimum, stretch, display.
void combine(const Selection &buffers, int width, int height, uint16_t *image, bool invert, float floor,
             bool normalizeSelection, int strength, MP_Params *params)
{
    if (invert)
        MP_MT_InvertGrey16(buffers.work, width, height);
    MP_MT_LiftGrey16(buffers.work, width, height, floor);
    MP_MT_MinGrey16(buffers.work, buffers.mask, width, height);
    if (normalizeSelection)
        MP_MT_NormalizeGrey16(buffers.mask, width, height, params);
    MP_MT_ShowGrey16OnRGB16(buffers.mask, image, width, height, strength);
}

enum class LuminanceKind { Detail, Saturation, Gradation };

int32_t luminanceMask(LuminanceKind kind, int width, int height, const uint16_t *src, uint16_t *dst, MP_Params *params,
                      float floor)
{
    const Selection buffers = selectionBuffers();
    if (!buffers.exists())
        return MP_ZEROPOINTER;
    const bool gradation = kind == LuminanceKind::Gradation;
    const float s0 = params->p[0][0];
    const float radius = smoothingRadius(params->p[gradation ? 0 : 1][0], params);
    const float a = emphasisCoefficient(params->p[gradation ? 1 : 2][0]);
    const bool invert = invertFlag(params->p[gradation ? 2 : 3][0]);
    const int strength = displayStrength(params->p[gradation ? 3 : 4][0]);

    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint16_t[]> luminance(new (std::nothrow) uint16_t[count]);
    if (!luminance)
        return MP_OUTOFMEMORY;
    MP_MT_CalcGrey16Luminance(src, nullptr, luminance.get(), width, height, params);

    if (kind == LuminanceKind::Detail) {
        MP_MT_CalcGrey16DetailMask(s0, a, 1.0f, 0, MP_UI_GetThreadCount(), width, height, luminance.get(), buffers.work,
                                   params);
    } else if (kind == LuminanceKind::Saturation) {
        const ShapeCurve shape(s0);
        forRowBands(width, height, [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i) {
                const float r = src[3 * i] / 65535.0f, g = src[3 * i + 1] / 65535.0f, b = src[3 * i + 2] / 65535.0f;
                const float mx = std::max({r, g, b});
                float d = mx - std::min({r, g, b});
                if (d <= 0.0f)
                    d = 0.001f;
                const float w = mx == 0.0f ? 0.0f : std::clamp(d / mx, 0.0f, 1.0f);
                buffers.work[i] = composedValue(shape(w), a, luminance[i]);
            }
        });
    } else {
        std::vector<float> curve(MP_CURVE_TABLE_SIZE);
        MP_MT_CurveRowToLUT(params->p[4], curve.data());
        forRowBands(width, height, [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
                buffers.work[i] = composedValue(curve[luminance[i]], a, luminance[i]);
        });
    }

    if (radius >= 1.0f) {
        MP_MT_NormalizeGrey16(buffers.work, width, height, params);
        MP_SmoothGrey16MaskTmp(buffers.work, width, height, radius, luminance.get());
    }
    MP_MT_NormalizeGrey16(buffers.work, width, height, params);
    combine(buffers, width, height, dst, invert, floor, floor >= 1.0f, strength, params);
    return MP_SUCCESS;
}

enum class ColourClass { ProtectSkin, Sky, Grass };

int32_t colourClassMask(ColourClass kind, int width, int height, const uint16_t *src, uint16_t *dst, MP_Params *params)
{
    const Selection buffers = selectionBuffers();
    if (!buffers.exists())
        return MP_ZEROPOINTER;
    const float x = std::pow(std::max(0.0f, params->p[0][0]), 0.75f);
    const float horizon = std::max(0.001f, params->p[4][1]);
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            float skyFactor = 1.0f;
            if (kind == ColourClass::Sky) {
                const float Y = float(y) / float(height);
                const float q = Y / horizon;
                skyFactor = Y < horizon ? 1.0f - q * q * q * q : 0.0f;
            }
            const size_t rowStart = size_t(y) * size_t(width);
            for (size_t i = rowStart; i < rowStart + size_t(width); ++i) {
                float h, s, v;
                MP_RGBtoHSV(src[3 * i] / 65535.0f, src[3 * i + 1] / 65535.0f, src[3 * i + 2] / 65535.0f, &h, &s, &v);
                float weight;
                switch (kind) {
                case ColourClass::Sky:
                    weight = MP_SkyColorWeight(h, s, v, x) * skyFactor;
                    break;
                case ColourClass::Grass:
                    weight = MP_GrassColorWeight(h, s, v, x);
                    break;
                default:
                    weight = MP_SkinToneWeight(h, s, v, x);
                    break;
                }
                const int value = std::clamp(int(65535.0f * weight), 0, 65535);
                // Protection leaves skin tones black and everything else white.
                buffers.work[i] = uint16_t(kind == ColourClass::ProtectSkin ? 65535 - value : value);
            }
        }
    });
    MP_MT_CalcSPGrey16Median(buffers.work, width, height);
    MP_SmoothGrey16Mask(buffers.work, width, height, smoothingRadius(params->p[1][0], params));
    combine(buffers, width, height, dst, invertFlag(params->p[2][0]), 1.0f, false, displayStrength(params->p[3][0]),
            params);
    return MP_SUCCESS;
}

// Round (exponent 2) or squarer vignette around (cx, cy), white in the middle.
void vignetteValues(uint16_t *work, int width, int height, float radius, float exponent, float cx, float cy)
{
    const float d = std::sqrt(2.0f) * radius + 0.01f;
    // The column term is the same in every row.
    std::vector<float> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::pow(std::fabs((float(x) / float(width) - cx) / d), exponent);
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const float fy = std::pow(std::fabs((float(y) / float(height) - cy) / d), exponent);
            uint16_t *row = work + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                row[x] = uint16_t(int(65535.0f * (1.0f - std::sqrt(std::min(columns[size_t(x)] + fy, 1.0f)))));
        }
    });
}

int32_t expVignetteMask(int width, int height, uint16_t *dst, MP_Params *params, float floor)
{
    const Selection buffers = selectionBuffers();
    if (!buffers.exists())
        return MP_ZEROPOINTER;
    const float e = params->p[1][0] + 1.0f;
    vignetteValues(buffers.work, width, height, params->p[0][0], e * e, params->p[4][0], params->p[4][1]);
    combine(buffers, width, height, dst, invertFlag(params->p[2][0]), floor, false, displayStrength(params->p[3][0]),
            params);
    return MP_SUCCESS;
}

// The median of nine values by a fixed exchange network (19 exchanges, no branches).
uint16_t medianOf9(uint16_t *v)
{
    const auto order = [v](int a, int b) {
        const uint16_t low = std::min(v[a], v[b]);
        v[b] = std::max(v[a], v[b]);
        v[a] = low;
    };
    order(1, 2), order(4, 5), order(7, 8), order(0, 1), order(3, 4), order(6, 7), order(1, 2), order(4, 5);
    order(7, 8), order(0, 3), order(5, 8), order(4, 7), order(3, 6), order(1, 4), order(2, 5), order(4, 7);
    order(4, 2), order(6, 4), order(4, 2);
    return v[4];
}

} // namespace

void MP_MT_InvertGrey16(uint16_t *mask, int width, int height)
{
    if (mask && width > 0 && height > 0)
        forEachValue(mask, width, height, [](uint16_t v) { return uint16_t(65535 - v); });
}

void MP_MT_MinGrey16(const uint16_t *mask, uint16_t *selection, int width, int height)
{
    if (!mask || !selection || width <= 0 || height <= 0)
        return;
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
            selection[i] = std::min(selection[i], mask[i]);
    });
}

void MP_MT_LiftGrey16(uint16_t *mask, int width, int height, float floor)
{
    if (!mask || width <= 0 || height <= 0 || floor >= 1.0f)
        return;
    const float lift = (1.0f - floor) * 65535.0f;
    forEachValue(mask, width, height, [=](uint16_t v) { return uint16_t(int(float(v) * floor + lift)); });
}

void MP_MT_ShowGrey16OnRGB16(const uint16_t *mask, uint16_t *image, int width, int height, int strength)
{
    if (!mask || !image || width <= 0 || height <= 0 || strength < 3)
        return;
    const uint32_t c = uint32_t(std::min(strength, 16384));
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i) {
            const uint32_t grey = c * mask[i];
            for (int k = 0; k < 3; ++k)
                image[3 * i + k] = uint16_t((image[3 * i + k] * (16384u - c) + grey) >> 14);
        }
    });
}

bool MP_MT_CalcSPGrey16Median(uint16_t *mask, int width, int height)
{
    if (!mask || width <= 0 || height <= 0)
        return true;
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint16_t[]> copy(new (std::nothrow) uint16_t[count]);
    if (!copy)
        return false;
    std::copy(mask, mask + count, copy.get());
    const uint16_t *in = copy.get();
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *rows[3] = {in + size_t(std::max(0, y - 1)) * size_t(width), in + size_t(y) * size_t(width),
                                       in + size_t(std::min(height - 1, y + 1)) * size_t(width)};
            for (int x = 0; x < width; ++x) {
                const int columns[3] = {std::max(0, x - 1), x, std::min(width - 1, x + 1)};
                uint16_t v[9];
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        v[3 * r + c] = rows[r][columns[c]];
                mask[size_t(y) * size_t(width) + size_t(x)] = medianOf9(v);
            }
        }
    });
    return true;
}

int32_t MP_calcPixelMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params)
{
    return luminanceMask(LuminanceKind::Detail, width, height, src, dst, params, 1.0f);
}

int32_t MP_calcPixelMaskSaturation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                   MP_Params *params)
{
    return luminanceMask(LuminanceKind::Saturation, width, height, src, dst, params, 1.0f);
}

int32_t MP_calcPixelMaskGradation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params)
{
    return luminanceMask(LuminanceKind::Gradation, width, height, src, dst, params, 1.0f);
}

int32_t MP_MaskDetailWithFloor(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params)
{
    return luminanceMask(LuminanceKind::Detail, width, height, src, dst, params, params->p[5][0]);
}

int32_t MP_calcPixelMaskProtectSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params)
{
    return colourClassMask(ColourClass::ProtectSkin, width, height, src, dst, params);
}

int32_t MP_calcPixelMaskSky(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                            MP_Params *params)
{
    return colourClassMask(ColourClass::Sky, width, height, src, dst, params);
}

int32_t MP_calcPixelMaskGrass(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                              MP_Params *params)
{
    return colourClassMask(ColourClass::Grass, width, height, src, dst, params);
}

int32_t MP_calcPixelMaskVignette(int32_t width, int32_t height, uint16_t *, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params)
{
    const Selection buffers = selectionBuffers();
    if (!buffers.exists())
        return MP_ZEROPOINTER;
    vignetteValues(buffers.work, width, height, params->p[0][0], 2.0f, params->p[3][0], params->p[3][1]);
    combine(buffers, width, height, dst, invertFlag(params->p[1][0]), 1.0f, false, displayStrength(params->p[2][0]),
            params);
    return MP_SUCCESS;
}

int32_t MP_calcPixelMaskGradient(int32_t width, int32_t height, uint16_t *, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params)
{
    const Selection buffers = selectionBuffers();
    if (!buffers.exists())
        return MP_ZEROPOINTER;
    const float *line = params->p[3];
    const float x1 = line[0], y1 = line[1], dx = line[2] - x1, dy = line[3] - y1;
    float length2 = dx * dx + dy * dy;
    if (length2 <= 0.0f)
        length2 = 0.001f;
    const float d = params->p[0][0];
    const float g = 0.99f - 0.99f * d;
    const float p = 0.75f * d + 0.25f;
    const float step = 1.0f / float(width);
    forRowBands(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const float Y = float(y) / float(height);
            uint16_t *row = buffers.work + size_t(y) * size_t(width);
            float X = 0.0f;
            for (int x = 0; x < width; ++x, X += step) {
                const float u = ((X - x1) * dx + (Y - y1) * dy) / length2;
                const float ey = Y - y1 - u * dy, ex = X - x1 - u * dx;
                const float q = ey * ey + ex * ex;
                // Far from the line the power is 1 or more anyway.
                const float v = q >= 1.0f ? 1.0f : std::min(std::pow(q, p), 1.0f);
                row[x] = uint16_t(int(65535.0f * std::max(0.0f, 1.0f - v - g) / (1.0f - g)));
            }
        }
    });
    combine(buffers, width, height, dst, invertFlag(params->p[1][0]), 1.0f, false, displayStrength(params->p[2][0]),
            params);
    return MP_SUCCESS;
}

int32_t MP_calcPixelMaskExpVignette(int32_t width, int32_t height, uint16_t *, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params)
{
    return expVignetteMask(width, height, dst, params, 1.0f);
}

int32_t MP_MaskExpVignetteWithFloor(int32_t width, int32_t height, uint16_t *, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params)
{
    return expVignetteMask(width, height, dst, params, params->p[5][0]);
}
