/*
 * Builds four six-point tone curves around a picked colour and applies them in two chained passes
 * on a work image. The channel curves go first, from the source into the work image; the luminance
 * curve then runs in place on that result, so it sees the already corrected colours. The optional
 * display is drawn over this, and the operator frame mixes the image into the destination last.
 * Source and destination stay unwritten until that mix, which lets them share one buffer.
 */
#include "operators/tone/tone_calibration.h"

#include "core/chained_steps.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// The first four rows must stay consecutive in the order red, green, blue, luminance, because the
// curve loop addresses them as red row + t.
constexpr int kToneCalibrationRedRow = 0, kToneCalibrationLuminanceRow = 3, kToneCalibrationSpreadRow = 4,
              kToneCalibrationDisplayRow = 5, kToneCalibrationColourRow = 6, kToneCalibrationLayerRow = 7,
              kToneCalibrationGeometryRow = 8;
constexpr int kToneCalibrationChannelLayerRow = 3, kToneCalibrationChannelGeometryRow = 4;
constexpr int kToneCalibrationLumaLayerRow = 1, kToneCalibrationLumaGeometryRow = 2;

// The curve tables of the display: red, green, blue, luminance.
constexpr int kDisplayTables = 4;

// Writes `value` into the channels `first`..`last` of pixel (px, py) and its four
// neighbours.
void plotMark(uint16_t *image, int width, int px, int py, int first, int last, uint16_t value)
{
    // Nothing is checked against the image bounds here: the centre must lie at least one pixel
    // inside each edge.
    const int offsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto &o : offsets) {
        uint16_t *pixel = image + 3 * (size_t(py + o[1]) * size_t(width) + size_t(px + o[0]));
        for (int c = first; c <= last; ++c)
            pixel[c] = value;
    }
}

// Draws the four curves of `curves` (rows of 12 values) into the image, x across its
// width, the curve's value up its height.
void drawCurves(uint16_t *image, int width, int height, const float (&curves)[kDisplayTables][12], float *tables)
{
    for (int t = 0; t < kDisplayTables; ++t) {
        const float *r = curves[t];
        MP_cubicSplineToLUT(0, MP_CURVE_TABLE_SIZE, tables + size_t(t) * MP_CURVE_TABLE_SIZE, r[0], r[2], r[4], r[6],
                            r[8], r[10], r[1], r[3], r[5], r[7], r[9], r[11]);
    }
    // The marks reach one pixel to every side of their centre.
    if (width < 3 || height < 3)
        return;
    // For a side of 100 the centre is held to 1..98, which also catches a spline that overshoots
    // 0..1.
    const auto inside = [](int v, int size) { return std::min(std::max(v, 1), size - 2); };
    for (int i = 0; i < MP_CURVE_TABLE_SIZE; ++i) {
        const float x = float(i) / 65536.0f;
        // Marks brighten from left to right, from 32767 at x = 0 to 49151 at x = 0.5, so even the
        // darkest stay visible.
        const uint16_t value = uint16_t(int((0.5f * x + 0.5f) * 65535.0f));
        const int px = inside(int(float(width) * x), width);
        for (int t = 0; t < kDisplayTables; ++t) {
            const float y = tables[size_t(t) * MP_CURVE_TABLE_SIZE + size_t(i)];
            // Row 0 is the top, hence the flip: height 100 and y = 0.25 give row 74.
            const int py = inside(height - int(float(height) * y) - 1, height);
            // The luminance curve is drawn grey, the channel curves into their channel.
            const bool luminance = t == kDisplayTables - 1;
            plotMark(image, width, px, py, luminance ? 0 : t, luminance ? 2 : t, value);
        }
    }
}

} // namespace

void MP_ToneCalibrationCurve(float c, float v, float w, float (&points)[12])
{
    // For c strictly between 0 and 1 the abscissae rise strictly; at c = 0 the first two would
    // fall onto the end point at 0.
    const float x[4] = {0.54f * c, 0.9f * c, c + 0.1f * (1.0f - c), c + 0.46f * (1.0f - c)};
    float k = 1.0f;
    if (c != 0.5f && v != 0.0f)
        k = v > 0.0f ? c : 1.0f - c;
    // Example: c = 0.25, v = 1, w = 0.3 give k = 0.25, inner 0.125 and outer 0.0375, so the point
    // at x = 0.225 rises to about 0.322.
    const float inner = 0.5f * v * k;
    const float outer = 0.5f * w * v * k;
    const float amounts[4] = {outer, inner, inner, outer};
    points[0] = 0.0f;
    points[1] = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float u = amounts[i];
        points[2 + 2 * i] = x[i];
        points[3 + 2 * i] = v >= 0.0f ? (1.0f - u) * x[i] + u : (1.0f - std::fabs(u)) * x[i];
    }
    points[10] = 1.0f;
    points[11] = 1.0f;
}

int32_t MP_calcPixelToneCalibrate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float spread = 0.4f * params->p[kToneCalibrationSpreadRow][0] + 0.1f;
    const bool display = params->p[kToneCalibrationDisplayRow][0] >= 0.5f;
    float picked[4];
    // The clamp keeps the curve's points apart from the fixed ends at 0 and 1.
    for (int c = 0; c < 3; ++c)
        picked[c] = std::clamp(params->p[kToneCalibrationColourRow][2 + c], 0.01f, 0.99f);
    picked[3] = (picked[0] + picked[1] + picked[2]) / 3.0f;

    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    std::unique_ptr<float, MP_FreeDeleter> tables(
        static_cast<float *>(std::malloc(sizeof(float) * MP_CURVE_TABLE_SIZE * kDisplayTables)));
    if (!work || !tables) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    uint16_t *image = work.get();
    MP_CompositeRecord copy(*params);

    float curves[kDisplayTables][12];
    // A slider at 0.5 gives v = 0, which leaves the points on the diagonal.
    for (int t = 0; t < kDisplayTables; ++t)
        MP_ToneCalibrationCurve(picked[t], 2.0f * params->p[kToneCalibrationRedRow + t][0] - 1.0f, spread, curves[t]);

    copy.clearRows();
    for (int c = 0; c < 3; ++c)
        std::copy(std::begin(curves[c]), std::end(curves[c]), copy.get()->p[c]);
    copy.setPlainEnd(kToneCalibrationChannelLayerRow, kToneCalibrationChannelGeometryRow);
    // The next step reads the work image, so it needs a picture in it even when this one fails.
    MP_ChainFromSourceOnFailure(MP_calcPixelColorGradation(width, height, source, image, sourceBytesPerPixel,
                                                           destinationBytesPerPixel, copy.get()),
                                source, image, width, height);

    // Rows 1 and 2 held the green and blue curves and now serve as layer and geometry rows, so
    // they must be reset.
    copy.clearRows();
    copy.setCurve(0, curves[kToneCalibrationLuminanceRow]);
    copy.setPlainEnd(kToneCalibrationLumaLayerRow, kToneCalibrationLumaGeometryRow);
    MP_ChainedStep(MP_calcPixelGradationLagrange(width, height, image, image, sourceBytesPerPixel,
                                                 destinationBytesPerPixel, copy.get()));

    // Drawn before the final mix, so layer effect and geometry act on the marks too.
    if (display)
        drawCurves(image, width, height, curves, tables.get());
    MP_ReportOperatorProgress(0.9f);

    // The frame takes the caller's params, not the copy, whose layer and geometry rows were set
    // for the chained steps.
    MP_OperatorFrame frame(width, height, source, destination, params, kToneCalibrationLayerRow,
                           kToneCalibrationGeometryRow);
    frame.finish(image);
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
