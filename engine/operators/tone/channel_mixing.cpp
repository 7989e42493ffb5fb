/*
 * Both operators compute a pixel from its own three samples and let the frame drive the loop. When
 * a mix is needed they return 0..1 colours for the frame to blend; otherwise they store 16-bit
 * samples directly. No state passes between pixels.
 */
#include "operators/tone/channel_mixing.h"

#include "core/params.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

#include <algorithm>

namespace
{

constexpr int kNegativeLayerRow = 0, kNegativeGeometryRow = 1;
constexpr int kExchangeLayerRow = 3, kExchangeGeometryRow = 4;

} // namespace

int32_t MP_calcPixelNegative(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    MP_OperatorFrame frame(width, height, source, destination, params, kNegativeLayerRow, kNegativeGeometryRow);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return MP_Color{1.0f - c.r, 1.0f - c.g, 1.0f - c.b};
            },
            8);
    } else {
        frame.runPixels(
            [&](size_t i) {
                // The index addresses a pixel's first sample, with the other two behind it. The
                // difference stays in 0..65535, so the cast loses nothing.
                destination[i] = uint16_t(65535 - source[i]);
                destination[i + 1] = uint16_t(65535 - source[i + 1]);
                destination[i + 2] = uint16_t(65535 - source[i + 2]);
            },
            8);
    }
    return MP_SUCCESS;
}

int32_t MP_calcPixelColorExchange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const float d = params->p[0][0], e = params->p[1][0], f = params->p[2][0];
    // The same mixes on 0..1 colours and on the 16-bit samples as floats.
    const auto exchanged = [=](float r, float g, float b) {
        // Each pair is computed from the values before its own mix, so amount 1 is a true swap.
        // With d = e = 1 and f = 0, (0.2, 0.4, 0.6) becomes (0.4, 0.2, 0.6), then (0.6, 0.2, 0.4).
        const float r1 = (1.0f - d) * r + d * g;
        const float g1 = (1.0f - d) * g + d * r;
        const float r2 = (1.0f - e) * r1 + e * b;
        const float b2 = (1.0f - e) * b + e * r1;
        const float g3 = (1.0f - f) * g1 + f * b2;
        const float b3 = (1.0f - f) * b2 + f * g1;
        return MP_Color{r2, g3, b3};
    };

    MP_OperatorFrame frame(width, height, source, destination, params, kExchangeLayerRow, kExchangeGeometryRow);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return exchanged(c.r, c.g, c.b);
            },
            8);
    } else {
        frame.runPixels(
            [&](size_t i) {
                // The mixes are weighted sums without constants, so they work at any scale.
                // Amounts in 0..1 keep results between the smallest and largest input sample.
                const MP_Color c = exchanged(float(source[i]), float(source[i + 1]), float(source[i + 2]));
                destination[i] = MP_SampleFromFloat(c.r);
                destination[i + 1] = MP_SampleFromFloat(c.g);
                destination[i + 2] = MP_SampleFromFloat(c.b);
            },
            8);
    }
    return MP_SUCCESS;
}
