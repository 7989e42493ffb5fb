#include "operators/detail/sharpen.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kSharpenStrengthRow = 0;
constexpr int kSharpenMaskRow = 1;
constexpr int kSharpenLayerRow = 2;
constexpr int kSharpenGeometryRow = 3;
constexpr int kSubSharpenStrengthRow = 0;
constexpr int kSubSharpenExtremeRow = 1;
constexpr int kSubSharpenGeometryRow = 2;

// The 16-bit luminance plane of the source, one band per thread.
void sharpenLuminancePlane(const uint16_t *source, uint16_t *plane, int width, int height, MP_Params *params)
{
    MP_FillLuminancePlane(width, height, source, plane, params, MP_UI_GetThreadCount());
}

// The smallest and largest plane value of the 3 x 3 window of (x, y). Rows beyond the
// image are left out; columns wrap in panorama mode and are left out otherwise (a value
// taken twice does not change the extremes, so clamping the index does the same).
struct SharpenWindow {
    const uint16_t *plane;
    int width, height;
    bool wrap;

    void extremes(int x, int y, int &lo, int &hi) const
    {
        const size_t w = size_t(width);
        const uint16_t *rows[3] = {plane + size_t(std::max(y - 1, 0)) * w, plane + size_t(y) * w,
                                   plane + size_t(std::min(y + 1, height - 1)) * w};
        const int left = x > 0 ? x - 1 : (wrap ? width - 1 : 0);
        const int right = x + 1 < width ? x + 1 : (wrap ? 0 : width - 1);
        lo = hi = rows[1][x];
        for (const uint16_t *r : rows)
            for (const int c : {left, x, right}) {
                lo = std::min(lo, int(r[c]));
                hi = std::max(hi, int(r[c]));
            }
    }
};

// The gain of a pixel of plane luminance A in a window from N to M, at strength s.
inline float sharpenGain(int A, int N, int M, float s)
{
    if (M - N <= 0)
        return 1.0f;
    const float q = std::min(1.0f, float(M - N) * (20.0f / 65535.0f));
    // A centre of 0 forms no quotient by A.
    const float v =
        A == 0 ? 0.0f : float(A - (N >> 1)) / (float(((M >> 1) - (N >> 1)) + 32768) * (float(A) * MP_INV_65535));
    return ((1.0f - q) + q * v) * s + (1.0f - s);
}

} // namespace

int32_t MP_calcPixelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    const float s = params->p[kSharpenStrengthRow][0];
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    if (!plane || !mask)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kSharpenLayerRow, kSharpenGeometryRow);
    sharpenLuminancePlane(source, plane, width, height, params);
    MP_MT_CurveRowToLUT(params->p[kSharpenMaskRow], mask.get(), std::min(16, MP_UI_GetThreadCount()));

    const SharpenWindow window{plane, width, height, MP_UI_GetPanoramaMode() != 0};
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());
    // The masked sharpened colour of pixel (x, y), 0..1 units, unclamped.
    const auto sharpened = [&](int x, int y, const uint16_t *px) {
        const int A = plane[size_t(y) * size_t(width) + size_t(x)];
        int N, M;
        window.extremes(x, y, N, M);
        const float F = sharpenGain(A, N, M, s);
        const float w = maskOf[A];
        const MP_Color c = MP_ColorFromRGB16(px);
        return MP_Color{w * (c.r * F) + (1.0f - w) * c.r, w * (c.g * F) + (1.0f - w) * c.g,
                        w * (c.b * F) + (1.0f - w) * c.b};
    };
    if (frame.mixNeeded()) {
        frame.runMixed(sharpened, 8);
        return MP_SUCCESS;
    }
    frame.runRows(
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                    const MP_Color e = sharpened(x, y, source + i);
                    destination[i] = MP_StoreUnit(e.r);
                    destination[i + 1] = MP_StoreUnit(e.g);
                    destination[i + 2] = MP_StoreUnit(e.b);
                }
        },
        8);
    return MP_SUCCESS;
}

int32_t MP_calcPixelSubSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const float c = params->p[kSubSharpenStrengthRow][0];
    const int64_t extremeWeight = int64_t(params->p[kSubSharpenExtremeRow][0] * 16384.0f);
    MP_OperatorFrame frame(width, height, source, destination, params, -1, kSubSharpenGeometryRow);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    sharpenLuminancePlane(source, plane, width, height, params);

    const SharpenWindow window{plane, width, height, MP_UI_GetPanoramaMode() != 0};
    const bool geometry = params->geometry_needed != 0;
    constexpr float kHalfUnit = 1.0f / (32768.0f * 65535.0f);
    frame.runRows(
        [&](int firstRow, int endRow) {
            std::vector<float> opacity(geometry ? size_t(width) : 0);
            for (int y = firstRow; y < endRow; ++y) {
                if (geometry)
                    MP_calcGeometryRowOpacity(y, 0, width, params, opacity.data());
                for (int x = 0; x < width; ++x) {
                    const size_t p = size_t(y) * size_t(width) + size_t(x);
                    const uint16_t *px = source + 3 * p;
                    uint16_t *out = destination + 3 * p;
                    const float o = geometry ? opacity[size_t(x)] : 1.0f;
                    if (o <= 0.0f) {
                        out[0] = px[0], out[1] = px[1], out[2] = px[2];
                        continue;
                    }
                    // The plane value of the pixel: the same 14-bit sum of its own channels.
                    const int64_t U = plane[p];
                    int lo, hi;
                    window.extremes(x, y, lo, hi);
                    // Wide sums: a strength row from a preset outside 0..1 must not overflow.
                    const float Lo = float(extremeWeight * lo + (16384 - extremeWeight) * U) * kHalfUnit;
                    const float Hi = float(extremeWeight * hi + (16384 - extremeWeight) * U) * kHalfUnit + 0.5f;
                    const float l = float(U) * MP_INV_65535;
                    float F = (1.0f - c) + c * (l - Lo) / ((Hi - Lo) * (l + 0.001f));
                    // An extreme weight below 0 from a preset can close the window's span:
                    // such a pixel keeps its colour.
                    if (!std::isfinite(F))
                        F = 1.0f;
                    for (int ch = 0; ch < 3; ++ch) {
                        const float V = float(px[ch]);
                        // Capped at both ends: a strength above 1 could make the gain negative.
                        const float sharpened = std::clamp(V * F, 0.0f, 65535.0f);
                        out[ch] = uint16_t(int(o < 1.0f ? o * sharpened + (1.0f - o) * V : sharpened));
                    }
                }
            }
        },
        8);
    return MP_SUCCESS;
}
