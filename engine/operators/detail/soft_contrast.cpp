#include "operators/detail/soft_contrast.h"

#include "core/blend_modes.h"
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
#include <vector>

namespace
{

constexpr int kSmoothingRow = 0;
constexpr int kSoftContrastStrengthRow = 1;
constexpr int kSoftContrastMaskRow = 2;
constexpr int kSoftContrastLayerRow = 3;
constexpr int kSoftContrastGeometryRow = 4;
// The luminance plane holds 0..32767 for luminance 0..1.
constexpr float kSoftContrastPlaneUnit = 1.0f / 32767.0f;

// The plane of rows firstRow..endRow-1: 15-bit luminance, inverted for a negative strength.
void softContrastLuminanceRows(const uint16_t *source, int16_t *plane, int width, int firstRow, int endRow,
                               const MP_Params *params, bool invert)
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
void softContrastBlurPlane(int k, int width, int height, int16_t *plane, int16_t *work)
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
    // Sliders held to 0..1, as the soft-light operators below hold theirs.
    const float strength = MP_Clamp01(params->p[kSoftContrastStrengthRow][0]);
    const float smoothing = MP_Clamp01(params->p[kSmoothingRow][0]);
    const float s = detail ? strength * 2.0f - 1.0f : strength * 8.0f - 4.0f;
    MP_OperatorFrame frame(width, height, source, destination, params, kSoftContrastLayerRow, kSoftContrastGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kSoftContrastMaskRow], maskCurve, schedule.curveSlices);
    const MP_Table16<float> &maskOf = MP_AsTable16(maskCurve);
    const bool invert = !detail && s < 0.0f;
    const auto luminance = [&](int firstRow, int endRow) {
        softContrastLuminanceRows(source, plane, width, firstRow, endRow, params, invert);
    };
    if (schedule.cappedLuminancePass)
        MP_RunCappedPass(width, height, luminance);
    else
        MP_RunRowPasses(height, 0, luminance);
    const float reach = detail ? smoothing * 0.25f + 0.01f : smoothing * 0.25f;
    const int k = int(MP_MaxF(float(width), float(height)) * reach * 0.5f);
    softContrastBlurPlane(k, width, height, plane, work);

    // The gain of a pixel against its blurred plane value, both 0..1.
    const auto gain = [&](float L, float P) { return detail ? detailFactor(L, P, s) : softLightGain(L, P, s); };
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float L = params->lumr * c.r + params->lumg * c.g + params->lumb * c.b;
                const float M = maskOf[MP_ToneIndex(L)];
                const float A = gain(L, float(plane[size_t(y) * rowLength + size_t(x)]) * kSoftContrastPlaneUnit);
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
                const float F = (1.0f - M) + M * gain(L, float(plane[p]) * kSoftContrastPlaneUnit);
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

// ---- Clarity and the soft-light operators against other partner planes. Each run keeps
// its masking curve and planes to itself; slider values from a preset are held to 0..1,
// as the powers and the blur reach are not defined outside it.

namespace
{

// The end of a run whose bands may have been skipped by an abort: the image then holds a
// mixture of old and new rows, which is no result.
int32_t softRunResult()
{
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// Blur reach of the partner planes: max(width, height) x factor x 0.5, truncated.
int softReach(int32_t width, int32_t height, float factor)
{
    return int(MP_MaxF(float(width), float(height)) * factor * 0.5f);
}

// The mixing path of soft contour and border light: the soft-light gain of the plane,
// shared out by the masking curve at the luminance each operator weighs its own way.
template <class Luminance>
void runSoftLightMixed(MP_OperatorFrame &frame, const MP_Table16<float> &maskOf, const int16_t *plane, size_t rowLength,
                       float s, Luminance luminance)
{
    frame.runMixed(
        [&](int x, int y, const uint16_t *px) {
            const MP_Color c = MP_ColorFromRGB16(px);
            const float L = luminance(c.r, c.g, c.b);
            const float M = maskOf[MP_ToneIndex(L)];
            const float A =
                softLightGain(L, float(plane[size_t(y) * rowLength + size_t(x)]) * kSoftContrastPlaneUnit, s);
            const auto apply = [&](float v) { return (1.0f - M) * v + M * std::min(1.0f, A * v); };
            return MP_Color{apply(c.r), apply(c.g), apply(c.b)};
        },
        8);
}

} // namespace

int32_t MP_calcPixelSoftAstroDetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0) {
        MP_ReportOperatorDone();
        return MP_SUCCESS;
    }
    constexpr int kClarityStrengthRow = 0, kClaritySmoothingRow = 1, kClarityLayerRow = 2, kClarityGeometryRow = 3;
    const float p0 = MP_Clamp01(params->p[kClarityStrengthRow][0]);
    const float s = p0 * 3.0f - 6.0f;
    const float b = std::pow(p0, 0.75f);
    const float g = std::pow(MP_Clamp01(params->p[kClaritySmoothingRow][0]), 1.7f);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    if (!plane) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    MP_OperatorFrame frame(width, height, source, destination, params, kClarityLayerRow, kClarityGeometryRow);
    // s is always negative: the plane holds the inverted luminance.
    MP_RunCappedPass(width, height, [&](int firstRow, int endRow) {
        softContrastLuminanceRows(source, plane, width, firstRow, endRow, params, true);
    });
    softContrastBlurPlane(softReach(width, height, (g * 0.95f + 0.05f) * 0.6f), width, height, plane, plane + pixels);

    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float L = params->lumr * c.r + params->lumg * c.g + params->lumb * c.b;
                const float A =
                    softLightGain(L, float(plane[size_t(y) * rowLength + size_t(x)]) * kSoftContrastPlaneUnit, s);
                const auto apply = [&](float v) { return (1.0f - b) * v + b * v * std::min(1.0f, A * v); };
                return MP_Color{apply(c.r), apply(c.g), apply(c.b)};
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
                    const float A = softLightGain(L, float(plane[p]) * kSoftContrastPlaneUnit, s);
                    uint16_t *out = destination + 3 * p;
                    for (int c = 0; c < 3; ++c) {
                        const float v = float(px[c]);
                        out[c] = uint16_t(int((1.0f - b) * v + b * v * std::min(65535.0f, A * v) / 65535.0f));
                    }
                }
            },
            8);
    }
    MP_ReportOperatorDone();
    return softRunResult();
}

int32_t MP_calcPixelSoftContour(int32_t width, int32_t height, uint16_t *, uint16_t *image, int32_t, int32_t,
                                MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS; // nothing to write, and no edge to hang the planes on
    constexpr int kContourSmoothingRow = 0, kContourStrengthRow = 1, kContourMaskRow = 2, kContourLayerRow = 3,
                  kContourGeometryRow = 4;
    const float s = MP_Clamp01(params->p[kContourStrengthRow][0]) * 6.0f - 3.0f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // The contour plane and the blur's work plane, in the engine's grow-only buffer: a
    // fresh block of this size would cost its page faults on every run.
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 4));
    const auto mask = softMaskTable();
    if (!plane || !mask)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, image, image, params, kContourLayerRow, kContourGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kContourMaskRow], mask.get(), MP_UI_GetThreadCount());
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());

    // The sign of each pixel's mean brightness difference to its 7 x 7 window (cut at the
    // edges, never wrapped), from column sums of the window's rows summed along the row.
    const int16_t lighter = s >= 0.0f ? 32767 : 0, flat = s >= 0.0f ? 16384 : 16383, darker = s >= 0.0f ? 1 : 32766;
    const size_t rowLength = size_t(std::max(width, 0));
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        // The window's column sums, slid down the band a row at a time.
        std::vector<int32_t> columns(rowLength, 0), prefix(rowLength + 1, 0);
        const auto addRow = [&](int r, int32_t sign) {
            const uint16_t *px = image + size_t(r) * rowLength * 3;
            for (size_t x = 0; x < rowLength; ++x)
                columns[x] += sign * ((int32_t(px[3 * x]) + 2 * int32_t(px[3 * x + 1]) + int32_t(px[3 * x + 2])) >> 2);
        };
        for (int r = std::max(0, firstRow - 4); r < std::min(firstRow + 3, height); ++r)
            addRow(r, 1);
        for (int y = firstRow; y < endRow; ++y) {
            if (y + 3 < height)
                addRow(y + 3, 1);
            if (y - 4 >= 0)
                addRow(y - 4, -1);
            const int32_t rows = std::min(y + 3, height - 1) - std::max(0, y - 3) + 1;
            // Prefix sums of the columns: every window sum is one difference, so the
            // classification of the row does not wait on a running sum.
            prefix[0] = 0;
            for (size_t x = 0; x < rowLength; ++x)
                prefix[x + 1] = prefix[x] + columns[x];
            const uint16_t *line = image + size_t(y) * rowLength * 3;
            int16_t *out = plane + size_t(y) * rowLength;
            // The mean over the neighbours, truncated toward zero, is non-zero only where
            // the summed difference reaches their count.
            const auto classify = [&](int x, int first, int last) {
                const int32_t count = rows * (last - first + 1);
                const uint16_t *px = line + 3 * size_t(x);
                const int32_t centre = (int32_t(px[0]) + 2 * int32_t(px[1]) + int32_t(px[2])) >> 2;
                const int32_t difference = count * centre - (prefix[size_t(last) + 1] - prefix[size_t(first)]);
                const int32_t neighbours = count - 1;
                return neighbours > 0 && difference >= neighbours    ? lighter
                       : neighbours > 0 && difference <= -neighbours ? darker
                                                                     : flat;
            };
            const int innerEnd = std::max(3, width - 3);
            for (int x = 0; x < std::min(3, width); ++x)
                out[x] = classify(x, 0, std::min(x + 3, width - 1));
            for (int x = 3; x < innerEnd; ++x)
                out[x] = classify(x, x - 3, x + 3);
            for (int x = innerEnd; x < width; ++x)
                out[x] = classify(x, std::max(0, x - 3), width - 1);
        }
    });
    softContrastBlurPlane(softReach(width, height, MP_Clamp01(params->p[kContourSmoothingRow][0]) * 0.05f + 0.05f),
                          width, height, plane, plane + pixels);

    if (frame.mixNeeded()) {
        runSoftLightMixed(frame, maskOf, plane, rowLength, s,
                          [](float r, float g, float b) { return (r + 2.0f * g + b) * 0.25f; });
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    uint16_t *px = image + 3 * p;
                    const MP_Color c = MP_ColorFromRGB16(px);
                    const float L = (c.r + 2.0f * c.g + c.b) * 0.25f;
                    const float M = maskOf[MP_ToneIndex(L)];
                    const float A = softLightGain(L, float(plane[p]) * kSoftContrastPlaneUnit, s);
                    const float channels[3] = {c.r, c.g, c.b};
                    for (int k = 0; k < 3; ++k)
                        px[k] =
                            uint16_t(int(((1.0f - M) * channels[k] + M * std::min(1.0f, A * channels[k])) * 65535.0f));
                }
            },
            8);
    }
    return softRunResult();
}

int32_t MP_calcPixelSoftRGBContrast(int32_t width, int32_t height, uint16_t *, uint16_t *image, int32_t, int32_t,
                                    MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS; // nothing to write, and no edge to hang the planes on
    constexpr int kGlowSmoothingRow = 0, kGlowStrengthRow = 1, kGlowMaskRow = 2, kGlowLayerRow = 3,
                  kGlowGeometryRow = 4;
    const float s = MP_Clamp01(params->p[kGlowStrengthRow][0]) * 2.0f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Red, green and blue planes and the blur's work plane.
    auto *planes = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 8));
    const auto mask = softMaskTable();
    if (!planes || !mask)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, image, image, params, kGlowLayerRow, kGlowGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kGlowMaskRow], mask.get(), MP_ToneTableSlices());
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());
    const bool invert = s < 0.0f;
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        for (size_t p = size_t(firstRow) * size_t(width); p < size_t(endRow) * size_t(width); ++p)
            for (size_t k = 0; k < 3; ++k) {
                const int half = image[3 * p + k] >> 1;
                planes[k * pixels + p] = int16_t(invert ? 32767 - half : half);
            }
    });
    const int reach = softReach(width, height, MP_Clamp01(params->p[kGlowSmoothingRow][0]) * 0.025f + 0.005f);
    for (size_t k = 0; k < 3; ++k)
        softContrastBlurPlane(reach, width, height, planes + k * pixels, planes + 3 * pixels);

    // The glowing colour of pixel p from its colour c.
    const auto glow = [&](size_t p, const MP_Color &c) {
        const float M = maskOf[MP_ToneIndex((c.r + c.g + c.b) * 0.3333f)];
        const auto apply = [&](float v, size_t k) {
            const float A = softLightGain(v, float(planes[k * pixels + p]) * kSoftContrastPlaneUnit, s);
            return (1.0f - M) * v + M * std::min(1.0f, A * v);
        };
        return MP_Color{apply(c.r, 0), apply(c.g, 1), apply(c.b, 2)};
    };
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                return glow(size_t(y) * rowLength + size_t(x), MP_ColorFromRGB16(px));
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    uint16_t *px = image + 3 * p;
                    const MP_Color e = glow(p, MP_ColorFromRGB16(px));
                    px[0] = uint16_t(int(e.r * 65535.0f));
                    px[1] = uint16_t(int(e.g * 65535.0f));
                    px[2] = uint16_t(int(e.b * 65535.0f));
                }
            },
            8);
    }
    return softRunResult();
}

int32_t MP_calcPixelSoftBorderlight(int32_t width, int32_t height, uint16_t *, uint16_t *image, int32_t, int32_t,
                                    MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS; // nothing to write, and no edge to hang the planes on
    constexpr int kBorderSmoothingRow = 0, kBorderStrengthRow = 1, kBorderLeftRow = 2, kBorderMaskRow = 6,
                  kBorderLayerRow = 7, kBorderGeometryRow = 8;
    const float s = MP_Clamp01(params->p[kBorderStrengthRow][0]) * 8.0f - 4.0f;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // The border plane and the blur's work plane.
    auto *plane = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 8));
    const auto mask = softMaskTable();
    if (!plane || !mask)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, image, image, params, kBorderLayerRow, kBorderGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kBorderMaskRow], mask.get(), MP_ToneTableSlices());
    const MP_Table16<float> &maskOf = MP_AsTable16(mask.get());

    // Left, right, top and bottom edge values, mirrored for a negative strength.
    int16_t edge[4];
    for (int i = 0; i < 4; ++i) {
        const int v = int((1.0f - MP_Clamp01(params->p[kBorderLeftRow + i][0])) * 32767.0f);
        edge[i] = int16_t(s < 0.0f ? 32767 - v : v);
    }
    const size_t rowLength = size_t(std::max(width, 0));
    MP_RunBandPass(height, 1, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            int16_t *row = plane + size_t(y) * rowLength;
            if (y == 0 || y == height - 1) {
                std::fill(row, row + rowLength, y == 0 ? edge[2] : edge[3]);
                continue;
            }
            std::fill(row, row + rowLength, int16_t(16384));
            row[0] = edge[0];
            row[rowLength - 1] = edge[1];
        }
    });
    // Outside and inside panorama mode alike, the frame's edges repeat.
    const int reach = softReach(width, height, MP_Clamp01(params->p[kBorderSmoothingRow][0]) * 0.25f + 0.05f);
    if (reach > 0)
        MP_MT_BlurShortBufferKernelSizeTmp(2 * reach, 2, width, height, plane, plane, 2, 2, plane + pixels);

    const auto luminance = [](float r, float g, float b) { return (r + g + b) * 0.33333f; };
    if (frame.mixNeeded()) {
        runSoftLightMixed(frame, maskOf, plane, rowLength, s, luminance);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                    uint16_t *px = image + 3 * p;
                    const MP_Color c = MP_ColorFromRGB16(px);
                    const float L = luminance(c.r, c.g, c.b);
                    const float M = maskOf[MP_ToneIndex(L)];
                    const float F = (1.0f - M) + M * softLightGain(L, float(plane[p]) * kSoftContrastPlaneUnit, s);
                    for (int k = 0; k < 3; ++k)
                        px[k] = uint16_t(int(std::min(65535.0f, F * float(px[k]))));
                }
            },
            8);
    }
    return softRunResult();
}
