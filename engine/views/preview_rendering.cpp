#include "views/preview_rendering.h"

#include "core/curve_tables.h"
#include "core/engine_state.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

inline uint32_t opaque(int red, int green, int blue)
{
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// Calls pixel(sourceIndex) for every destination pixel and stores what it returns.
template <class PixelFn>
void sampleRectangle(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float x0, float y0,
                     float x1, float y1, uint32_t *dst, PixelFn pixel)
{
    const int width = int(dstWidth);
    const int height = int(dstHeight);
    const float xs = (x1 - x0) / dstWidth;
    const float ys = (y1 - y0) / dstHeight;
    const int32_t firstColumn = int32_t(x0 * 16384.0f);
    const int32_t columnStep = int32_t(xs * 16384.0f);
    const size_t sourceRow = size_t(int(srcRowLength));
    for (int i = 0; i < height; ++i) {
        const size_t rowStart = size_t(int(y0 + float(i) * ys)) * sourceRow;
        uint32_t *out = dst + size_t(i) * size_t(int(dstRowLength));
        int32_t column = firstColumn;
        for (int j = 0; j < width; ++j, column += columnStep)
            out[j] = pixel(rowStart + size_t(column >> 14));
    }
}

} // namespace

void MP_UI_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float, float x0,
                               float y0, float x1, float y1, const uint16_t *src, uint32_t *dst, int applyGamma)
{
    if (!src || !dst || !(dstWidth >= 1.0f) || !(dstHeight >= 1.0f))
        return;
    if (MP_UI_GetShowLimits() != 0) {
        sampleRectangle(dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst, [src](size_t p) {
            const uint16_t *px = src + 3 * p;
            const int L = (int(px[0]) + 2 * int(px[1]) + int(px[2])) >> 2;
            if (L >= 57344)
                return opaque(255, 255 - ((L - 57344) >> 5), 0);
            if (L < 8192)
                return opaque(L >> 5, 0, 255);
            return opaque(L >> 8, L >> 8, L >> 8);
        });
        return;
    }
    if (applyGamma != 0) {
        std::unique_ptr<int32_t[]> gamma(new (std::nothrow) int32_t[MP_CURVE_TABLE_SIZE]);
        if (gamma) {
            const float g = MP_UI_GetGamma();
            for (int i = 0; i < MP_CURVE_TABLE_SIZE; ++i)
                gamma[i] = int32_t(std::pow(float(i) / 65535.0f, g) * 65535.0f);
            const int32_t *d = gamma.get();
            sampleRectangle(dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst, [src, d](size_t p) {
                const uint16_t *px = src + 3 * p;
                return opaque(d[px[0]] >> 8, d[px[1]] >> 8, d[px[2]] >> 8);
            });
            return;
        }
    }
    sampleRectangle(dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst, [src](size_t p) {
        const uint16_t *px = src + 3 * p;
        return opaque(px[0] >> 8, px[1] >> 8, px[2] >> 8);
    });
}

void MP_UI_RenderExposureGreyPreview(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float,
                                     float x0, float y0, float x1, float y1, const uint16_t *weight,
                                     const int16_t *correction, uint32_t *dst)
{
    if (!weight || !correction || !dst || !(dstWidth >= 1.0f) || !(dstHeight >= 1.0f))
        return;
    sampleRectangle(
        dstWidth, dstHeight, dstRowLength, srcRowLength, x0, y0, x1, y1, dst, [weight, correction](size_t p) {
            const int v =
                std::clamp((int(weight[p]) + 2 * int(MP_SignedGainLUT[int(correction[p]) + 32768])) >> 8, 0, 255);
            return opaque(v, v, v);
        });
}
