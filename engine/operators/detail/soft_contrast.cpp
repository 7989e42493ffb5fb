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
#include <new>

namespace
{

constexpr int kSmoothingRow = 0;
constexpr int kStrengthRow = 1;
constexpr int kMaskRow = 2;
constexpr int kLayerRow = 3;
constexpr int kGeometryRow = 4;
// The luminance plane holds 0..32767 for luminance 0..1.
constexpr float kPlaneUnit = 1.0f / 32767.0f;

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

// The detail factor of luminance L against the blurred plane value P: grows with the
// square root of their ratio; s keeps its sign.
inline float detailFactor(float L, float P, float s)
{
    return (1.0f - s) + s * std::sqrt(L / (P + 0.001f));
}

enum class SoftKind { Contrast, Detail };

// How a run differs between the entry and the variants with caller buffers.
struct SoftSchedule {
    bool cappedLuminancePass; // the entry's small-image band count for the luminance phase
    int curveSlices;          // slices of the masking-curve table
    int passProgress;         // progress after every pass whose index is a multiple (0: none)
};

// The common body: masking curve, luminance plane, blur, then the mixing or the direct
// worker from source into destination. plane and work hold width x height values each.
void runSoft(SoftKind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
             MP_Params *params, int16_t *plane, int16_t *work, float *maskCurve, const SoftSchedule &schedule)
{
    const bool detail = kind == SoftKind::Detail;
    const float s = detail ? params->p[kStrengthRow][0] * 2.0f - 1.0f : params->p[kStrengthRow][0] * 8.0f - 4.0f;
    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kMaskRow], maskCurve, schedule.curveSlices);
    const MP_Table16<float> &maskOf = MP_AsTable16(maskCurve);
    const bool invert = !detail && s < 0.0f;
    const auto luminance = [&](int firstRow, int endRow) {
        luminanceRows(source, plane, width, firstRow, endRow, params, invert);
    };
    if (schedule.cappedLuminancePass)
        MP_RunCappedPass(width, height, luminance);
    else
        MP_RunRowPasses(height, 0, luminance);
    const float reach = detail ? params->p[kSmoothingRow][0] * 0.25f + 0.01f : params->p[kSmoothingRow][0] * 0.25f;
    const int k = int(MP_MaxF(float(width), float(height)) * reach * 0.5f);
    blurPlane(k, width, height, plane, work);

    // The gain of a pixel against its blurred plane value, both 0..1.
    const auto gain = [&](float L, float P) { return detail ? detailFactor(L, P, s) : softLightGain(L, P, s); };
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float L = params->lumr * c.r + params->lumg * c.g + params->lumb * c.b;
                const float M = maskOf[MP_ToneIndex(L)];
                const float A = gain(L, float(plane[size_t(y) * rowLength + size_t(x)]) * kPlaneUnit);
                // Soft contrast caps the gained colour at 1, soft detail also at 0.
                const auto apply = [&](float v) {
                    return detail ? std::clamp(A * v, 0.0f, 1.0f) : std::min(1.0f, A * v);
                };
                return MP_Color{(1.0f - M) * c.r + M * apply(c.r), (1.0f - M) * c.g + M * apply(c.g),
                                (1.0f - M) * c.b + M * apply(c.b)};
            },
            schedule.passProgress);
        return;
    }
    frame.runRows(
        [&](int firstRow, int endRow) {
            for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                const uint16_t *px = source + 3 * p;
                const float sum =
                    params->lumr * float(px[0]) + params->lumg * float(px[1]) + params->lumb * float(px[2]);
                const float L = sum * MP_INV_65535;
                // Soft detail indexes its mask by the 16-bit luminance, before the scaling.
                const float M = maskOf[detail ? int(uint16_t(int(sum))) : MP_ToneIndex(L)];
                const float F = (1.0f - M) + M * gain(L, float(plane[p]) * kPlaneUnit);
                uint16_t *out = destination + 3 * p;
                for (int c = 0; c < 3; ++c)
                    out[c] = uint16_t(int(detail ? std::clamp(F * float(px[c]), 0.0f, 65535.0f)
                                                 : std::min(65535.0f, F * float(px[c]))));
            }
        },
        schedule.passProgress);
}

// The masking curve of one run.
std::unique_ptr<float[]> softMaskTable()
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
}

} // namespace

int32_t MP_calcPixelSoftContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    const auto mask = softMaskTable();
    if (!plane || !mask) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    runSoft(SoftKind::Contrast, width, height, source, destination, params, plane, plane + pixels, mask.get(),
            {true, std::min(16, MP_UI_GetThreadCount()), 8});
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelSoftDetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    const auto mask = softMaskTable();
    if (!plane || !mask) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    runSoft(SoftKind::Detail, width, height, source, destination, params, plane, plane + pixels, mask.get(),
            {false, std::min(16, MP_UI_GetThreadCount()), 8});
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelSoftContrastTmp(int32_t width, int32_t height, uint16_t *, uint16_t *image, int32_t, int32_t,
                                    MP_Params *params, uint16_t *plane, uint16_t *map, uint16_t *work)
{
    const auto mask = plane && map ? softMaskTable() : nullptr;
    if (!mask)
        return MP_OUTOFMEMORY;
    runSoft(SoftKind::Contrast, width, height, image, image, params, reinterpret_cast<int16_t *>(plane),
            reinterpret_cast<int16_t *>(work), mask.get(), {false, MP_UI_GetThreadCount(), 8});
    return MP_SUCCESS;
}

int32_t MP_calcPixelSoftDetailTmp(int32_t width, int32_t height, uint16_t *, uint16_t *image, int32_t, int32_t,
                                  MP_Params *params, uint16_t *plane, uint16_t *map, uint16_t *work)
{
    const auto mask = plane && map && work ? softMaskTable() : nullptr;
    if (!mask) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    runSoft(SoftKind::Detail, width, height, image, image, params, reinterpret_cast<int16_t *>(plane),
            reinterpret_cast<int16_t *>(work), mask.get(), {false, std::min(16, MP_UI_GetThreadCount()), 0});
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
