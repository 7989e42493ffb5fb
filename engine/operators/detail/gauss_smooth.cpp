/*
 * Blurs the picture once and derives each output pixel from the blurred picture, either as it is
 * or with its hue and part of its saturation put onto the source's lightness. Both entry points
 * share one routine and differ by a flag. When the plain blur needs no mixing, it goes straight
 * into the destination; otherwise it fills a work buffer, and the operator frame walks the rows
 * and combines that buffer with the source. A failed blur or allocation returns before the frame
 * has run any rows.
 */
#include "operators/detail/gauss_smooth.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kGaussRadiusRow = 0, kGaussLayerRow = 1, kGaussGeometryRow = 2;
constexpr int kGaussPasses = 4;

// Hue of the blurred colour, geometric mean of both saturations, lightness of the source.
inline MP_Color gaussSaturationColour(const MP_Color &source, const MP_Color &blurred)
{
    float hu, su, lu, hs, ss, ls;
    MP_RGBtoHSL(blurred.r, blurred.g, blurred.b, &hu, &su, &lu);
    MP_RGBtoHSL(source.r, source.g, source.b, &hs, &ss, &ls);
    MP_Color out;
    // The square root pulls the saturation toward the blurred value without taking it over: source
    // 0.64 and blurred 0.25 give 0.4. If either colour is grey the product is 0 and the result is
    // grey, so the hue no longer matters.
    MP_HSLtoRGB(hu, std::sqrt(ss * su), ls, &out.r, &out.g, &out.b);
    return out;
}

int32_t runGaussSmooth(bool saturation, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                       MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // A negative or NaN radius fails the comparison and becomes 0, which keeps the base of the
    // power below non-negative.
    const float radius = params->p[kGaussRadiusRow][0] > 0.0f ? std::min(params->p[kGaussRadiusRow][0], 1.0f) : 0.0f;
    // A 4000 x 3000 picture at radius 0.5 gives 3000 x 0.406 x 0.48, cut to 584.
    const int size = int(std::min(float(width), float(height)) * std::pow(radius, 1.3f) * 0.48f);

    MP_OperatorFrame frame(width, height, source, destination, params, kGaussLayerRow, kGaussGeometryRow);
    // The saturation variant cannot take this path, because each of its pixels needs the source
    // and the blurred colour together.
    if (!saturation && !frame.mixNeeded()) {
        // The blurred picture is the result: blurred straight into the destination.
        const int blurred =
            MP_MT_BlurRGB16BufferKernelSize(size, kGaussPasses, width, height, source, destination, 6, 6);
        if (blurred != MP_SUCCESS)
            return blurred;
        // The abort flag is asked before completion is reported, so a cancelled run does not show
        // as done.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        frame.reportDone();
        return MP_SUCCESS;
    }

    // Widened before multiplying: 40000 x 20000 x 3 would already overflow a 32-bit int.
    const size_t values = size_t(width) * size_t(height) * 3;
    const MP_WorkBuffer blurredImage = MP_GetWorkBuffer<uint16_t>(values);
    if (!blurredImage)
        return MP_OUTOFMEMORY;
    const uint16_t *blurred = blurredImage.as<uint16_t>();
    // A blur that could not run would leave the buffer's old contents as the picture.
    const int blurResult =
        MP_MT_BlurRGB16BufferKernelSize(size, kGaussPasses, width, height, source, blurredImage.as<uint16_t>(), 6, 6);
    if (blurResult != MP_SUCCESS)
        return blurResult;

    const size_t rowLength = size_t(width);
    // Captures the plain pointer by value, so blurredImage must stay alive until the frame's run
    // has ended.
    const auto blurredAt = [=](int x, int y) {
        return MP_ColorFromRGB16(blurred + 3 * (size_t(y) * rowLength + size_t(x)));
    };
    if (frame.mixNeeded()) {
        if (saturation)
            frame.runMixed(
                [=](int x, int y, const uint16_t *px) {
                    return gaussSaturationColour(MP_ColorFromRGB16(px), blurredAt(x, y));
                },
                1);
        else
            frame.runMixed([=](int x, int y, const uint16_t *) { return blurredAt(x, y); }, 1);
    } else {
        frame.runRows(
            [=](int firstRow, int endRow) {
                // Rows lie back to back, so a band is one run of pixels: rows 2 and 3 at width 100
                // are pixels 200 to 399.
                for (size_t i = size_t(firstRow) * rowLength, end = size_t(endRow) * rowLength; i < end; ++i) {
                    const MP_Color c =
                        gaussSaturationColour(MP_ColorFromRGB16(source + 3 * i), MP_ColorFromRGB16(blurred + 3 * i));
                    uint16_t *px = destination + 3 * i;
                    px[0] = MP_StoreUnit(c.r);
                    px[1] = MP_StoreUnit(c.g);
                    px[2] = MP_StoreUnit(c.b);
                }
            },
            1);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

// The two bytes-per-pixel arguments are ignored; pixels are taken as packed RGB16, six bytes each.
int32_t MP_calcPixelGaussSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return runGaussSmooth(false, width, height, source, destination, params);
}

int32_t MP_calcPixelGaussSaturationSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                          int32_t, int32_t, MP_Params *params)
{
    return runGaussSmooth(true, width, height, source, destination, params);
}
