#include "operators/artwork/comic.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int kComicRadiusRow = 0, kComicLineRow = 1, kComicSolarizeRow = 2, kComicStepsRow = 3, kComicColourRow = 4,
              kComicLayerRow = 5, kComicGeometryRow = 6;
// The kernel rows lx cover offsets -500..500; a row's half width is at most 501.
constexpr int kComicMaxReach = 500;
constexpr int kComicMaxHalfWidth = 501;

// The four tables of one run, each over the 65536 luminance levels.
struct ComicTables {
    const float *difference; // x^(e + 0.001)
    const float *logarithm;  // log2(1 + x)
    const float *solarize;   // fmod(x s, 2), folded back above 1
    const float *posterize;  // max(0.001, x - fmod(x, q)) / max(0.001, x)
};

void comicFillTables(int first, int end, float *tables, float exponent, float strength, float step)
{
    float *difference = tables;
    float *logarithm = tables + MP_EFFECT_TABLE_SIZE;
    float *solarize = tables + 2 * MP_EFFECT_TABLE_SIZE;
    float *posterize = tables + 3 * MP_EFFECT_TABLE_SIZE;
    const float ln2 = std::log(2.0f);
    for (int i = first; i < end; ++i) {
        const float x = float(i) * MP_INV_65535;
        difference[i] = std::pow(x, exponent + 0.001f);
        logarithm[i] = std::log(1.0f + x) / ln2;
        float s = std::fmod(x * strength, 2.0f);
        if (s > 1.0f)
            s = 1.0f - (s - 1.0f);
        solarize[i] = s;
        posterize[i] = std::max(0.001f, x - std::fmod(x, step)) / std::max(0.001f, x);
    }
}

// The neighbourhood of every pixel and what it turns into.
struct ComicLook {
    const uint16_t *source;
    const uint16_t *luminance;
    const int16_t *lx; // centre entry 500
    ComicTables tables;
    int width, height, reach;
    bool panorama;
    float outline[3];

    // The effect colour of pixel (x, y) whose own level is c0 (0..65535); `lit` says
    // whether the pixel's luminance is above 0.
    MP_Color colour(int x, int y, int c0, bool lit) const
    {
        int64_t sumR = 0, sumG = 0, sumB = 0;
        int count = 0;
        float differences = 0.0f;
        const float *difference = tables.difference;
        const int firstRow = std::max(-reach, -y);
        const int lastRow = std::min(reach, height - 1 - y);
        for (int ky = firstRow; ky <= lastRow; ky += 2) {
            const size_t rowStart = size_t(y + ky) * size_t(width);
            const uint16_t *row = source + rowStart * 3;
            const uint16_t *levels = luminance + rowStart;
            const int half = std::clamp(int(lx[500 + ky]), 0, kComicMaxHalfWidth);
            if (panorama) {
                // A true remainder: a window wider than the picture wraps more than once.
                for (int kx = -half; kx <= half; kx += 2) {
                    int column = (x + kx) % width;
                    if (column < 0)
                        column += width;
                    const uint16_t *px = row + size_t(column) * 3;
                    sumR += px[0];
                    sumG += px[1];
                    sumB += px[2];
                    differences += difference[std::abs(int(levels[column]) - c0)];
                }
                count += half + 1; // -half, -half + 2 ... half
            } else {
                const int first = x + std::max(-half, -x);
                const int last = x + std::min(half, width - 1 - x);
                for (int column = first; column <= last; column += 2) {
                    const uint16_t *px = row + size_t(column) * 3;
                    sumR += px[0];
                    sumG += px[1];
                    sumB += px[2];
                    differences += difference[std::abs(int(levels[column]) - c0)];
                }
                count += (last - first) / 2 + 1;
            }
        }
        // Every window holds the pixel's own row and column offset 0, so count >= 1.
        const float n = float(count);
        float a[3] = {float(sumR) / n * MP_INV_65535, float(sumG) / n * MP_INV_65535, float(sumB) / n * MP_INV_65535};
        const float m = differences / n;

        const float v = tables.solarize[c0];
        if (v > 0.0f && lit) {
            float unit[3];
            MP_Normalize3(unit, a);
            const float largest = std::max(a[0], std::max(a[1], a[2]));
            for (float &channel : a)
                channel = channel / largest * v;
        }

        const float t = (m - 0.5f) * 2.0f;
        const float g = t < 0.0f ? 0.0f : std::sqrt(std::sqrt(t));
        const float w = (1.0f - g) * (1.0f - g);
        const float p = tables.posterize[c0];
        MP_Color out;
        float *channels[3] = {&out.r, &out.g, &out.b};
        for (int c = 0; c < 3; ++c) {
            // a stays within 0..1 but for rounding; a NaN from a broken record reads 0.
            const int index = a[c] > 0.0f ? std::min(int(a[c] * 65535.0f), 65535) : 0;
            *channels[c] = (w * tables.logarithm[index] + (1.0f - w) * outline[c]) * p;
        }
        return out;
    }
};

} // namespace

int32_t MP_calcPixelComicPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_ZEROPOINTER;
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    const int reach =
        std::max(1, MP_SliderReach(params, kComicRadiusRow, float(MP_MAX_PA_KERNELSIZE), float(kComicMaxReach)));
    // A preset may hold anything: outside 0..1 (or NaN) the sliders are held to their
    // range, so that the posterize step never reaches 0.
    const float exponent = 1.0f - (MP_Clamp01(params->p[kComicLineRow][0]) * 0.08f + 0.82f);
    const float strength = MP_Clamp01(params->p[kComicSolarizeRow][0]) * 2.0f + 1.0f;
    const float step = (0.3f - MP_Clamp01(params->p[kComicStepsRow][0]) * 0.3f) * 0.99f + 0.005f;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer tableBuffer = MP_GetWorkBuffer<float>(size_t(4) * MP_EFFECT_TABLE_SIZE);
    const MP_WorkBuffer built = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!plane || !tableBuffer || !built)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kComicLayerRow, kComicGeometryRow);
    const int threads = MP_UI_GetThreadCount();
    uint16_t *levels = plane.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, levels, params, MP_BandsPerThread * threads);
    float *tables = tableBuffer.as<float>();
    MP_RunTableSlices(threads, [tables, exponent, strength, step](int first, int end) {
        comicFillTables(first, end, tables, exponent, strength, step);
    });

    const float *colour = params->p[kComicColourRow];
    const ComicLook look{
        source,
        levels,
        params->lx,
        {tables, tables + MP_EFFECT_TABLE_SIZE, tables + 2 * MP_EFFECT_TABLE_SIZE, tables + 3 * MP_EFFECT_TABLE_SIZE},
        width,
        height,
        reach,
        MP_UI_GetPanoramaMode() != 0,
        {colour[2], colour[3], colour[4]}};
    uint16_t *result = built.as<uint16_t>();
    if (frame.mixNeeded()) {
        const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
        MP_RunEffectMixed(
            frame, source, result,
            [&look, lumr, lumg, lumb](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float lum = c.r * lumr + c.g * lumg + c.b * lumb;
                // Weights that add up to more than 1 could pass the last level.
                const int c0 = lum > 0.0f ? std::min(int(lum * 65535.0f), 65535) : 0;
                return look.colour(x, y, c0, lum > 0.0f);
            },
            1);
    } else {
        MP_RunEffectRows(
            frame,
            [&look, levels, result, width](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width);
                    uint16_t *out = result + rowStart * 3;
                    for (int x = 0; x < width; ++x, out += 3) {
                        const int c0 = levels[rowStart + size_t(x)];
                        const MP_Color c = look.colour(x, y, c0, c0 > 0);
                        out[0] = MP_StoreUnit(c.r);
                        out[1] = MP_StoreUnit(c.g);
                        out[2] = MP_StoreUnit(c.b);
                    }
                }
            },
            1);
    }
    const int32_t status = MP_CopyBuiltResult(destination, result, pixels);
    frame.reportDone();
    return status;
}
