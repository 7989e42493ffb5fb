#include "operators/detail/soft_contrast.h"

#include "core/blur.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

constexpr int kSmoothingRow = 0;
constexpr int kStrengthRow = 1;
constexpr int kMaskRow = 2;
constexpr int kLayerRow = 3;
constexpr int kGeometryRow = 4;
// The luminance plane holds 0..32767 for luminance 0..1.
constexpr float kPlaneUnit = 1.0f / 32767.0f;

alignas(64) float g_maskCurve[MP_CURVE_TABLE_SIZE];

// The plane of rows firstRow..endRow-1: 15-bit luminance, inverted for a negative strength.
void luminanceRows(const uint16_t *source, int16_t *plane, int width, int firstRow, int endRow, const MP_Params *params,
                   bool invert)
{
    const int64_t wr = int64_t(params->lumr * 16384.0f);
    const int64_t wg = int64_t(params->lumg * 16384.0f);
    const int64_t wb = int64_t(params->lumb * 16384.0f);
    for (size_t p = size_t(firstRow) * size_t(width); p < size_t(endRow) * size_t(width); ++p) {
        const uint16_t *px = source + 3 * p;
        const int32_t q = int32_t((wr * px[0] + wg * px[1] + wb * px[2]) >> 15);
        plane[p] = int16_t(invert ? 32767 - q : q);
    }
}

// Box blur of radius k in two passes, in place; wraps around all edges in panorama mode.
void blurPlane(int k, int width, int height, int16_t *plane, int16_t *work)
{
    if (k <= 0)
        return;
    if (MP_UI_GetPanoramaMode() != 0) {
        auto record = std::make_unique<MP_Params>();
        std::memset(record.get(), 0, sizeof(MP_Params));
        record->p[0][0] = float(2 * k);
        record->p[1][0] = 2.0f;
        MP_BlurUnsignedShortBuffer(width, height, plane, plane, 2, 2, record.get());
        return;
    }
    MP_MT_BlurShortBufferKernelSizeTmp(2 * k, 2, width, height, plane, plane, 2, 2, work);
}

// The soft-light gain A of luminance L against the blurred plane value P (both 0..1).
inline float softLightGain(float L, float P, float s)
{
    const float overlay = L < 0.5f ? 2.0f * L * P : 1.0f - 2.0f * (1.0f - L) * (1.0f - P);
    const float a = std::fabs(s);
    const float gain = (1.0f - a) + a * overlay / (L + 0.001f);
    return gain < 0.0f ? 0.0f : gain;
}

} // namespace

int32_t MP_calcPixelSoftContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const float s = params->p[kStrengthRow][0] * 8.0f - 4.0f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    if (!plane) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    int16_t *work = plane + pixels;

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kMaskRow], g_maskCurve);
    const bool invert = s < 0.0f;
    MP_RunCappedPass(width, height, [&](int firstRow, int endRow) {
        luminanceRows(source, plane, width, firstRow, endRow, params, invert);
    });
    const int k = int(MP_MaxF(float(width), float(height)) * (params->p[kSmoothingRow][0] * 0.25f) * 0.5f);
    blurPlane(k, width, height, plane, work);

    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float L = params->lumr * c.r + params->lumg * c.g + params->lumb * c.b;
                const float M = g_maskCurve[MP_ToneIndex(L)];
                const float A = softLightGain(L, float(plane[size_t(y) * rowLength + size_t(x)]) * kPlaneUnit, s);
                return MP_Color{(1.0f - M) * c.r + M * std::min(1.0f, A * c.r),
                                (1.0f - M) * c.g + M * std::min(1.0f, A * c.g),
                                (1.0f - M) * c.b + M * std::min(1.0f, A * c.b)};
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    const uint16_t *px = source + 3 * p;
                    const float L =
                        (params->lumr * float(px[0]) + params->lumg * float(px[1]) + params->lumb * float(px[2])) *
                        MP_INV_65535;
                    const float M = g_maskCurve[MP_ToneIndex(L)];
                    const float F = (1.0f - M) + M * softLightGain(L, float(plane[p]) * kPlaneUnit, s);
                    uint16_t *out = destination + 3 * p;
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint16_t(int(std::min(65535.0f, F * float(px[c]))));
                }
            },
            8);
    }
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
