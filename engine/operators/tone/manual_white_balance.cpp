/*
 * Derives three channel gains from the picked colour once, then multiplies them into the pixels
 * through the shared colour pixel runner.
 */
#include "operators/tone/manual_white_balance.h"

#include "core/params.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

namespace
{

constexpr int kColourRow = 0, kManualWhiteBalanceLayerRow = 1, kManualWhiteBalanceGeometryRow = 2;

} // namespace

int32_t MP_calcPixelWhitebalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const float r = params->p[kColourRow][2], g = params->p[kColourRow][3], b = params->p[kColourRow][4];
    const float m = (r + g + b) / 3.0f + 1.0f;
    // A reddish pick of (0.6, 0.5, 0.4) has m = 1.5 and gives gains of 0.81, 1 and 1.21: red
    // falls, blue rises.
    const float kR = (m - r) * (m - r), kG = (m - g) * (m - g), kB = (m - b) * (m - b);

    MP_OperatorFrame frame(width, height, source, destination, params, kManualWhiteBalanceLayerRow,
                           kManualWhiteBalanceGeometryRow);
    MP_RunColourPixels(
        frame, source, destination,
        [=](const uint16_t *px, size_t) {
            const MP_Color c = MP_ColorFromRGB16(px);
            // Gains above 1 can push a channel past 1; the product is handed on unclamped.
            return MP_Color{c.r * kR, c.g * kG, c.b * kB};
        },
        8);
    return MP_SUCCESS;
}
