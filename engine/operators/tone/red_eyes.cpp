#include "operators/tone/red_eyes.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <algorithm>

namespace
{

// The corrected red of a pixel; the ratio test does not depend on the channel scale, so
// the same formula serves 0..1 and 16-bit values.
inline float correctedRed(float r, float g, float b, float threshold)
{
    float mean = (g + b) * 0.5f;
    if (!(mean > 0.0f))
        mean = 0.001f;
    const float ratio = r / mean;
    if (!(ratio > threshold))
        return r;
    const float t = std::min(1.0f, (ratio - threshold) * 0.75f);
    return (1.0f - t) * r + t * (g + b) * 0.5f;
}

} // namespace

int32_t MP_calcPixelRedEyes(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    // Red must exceed this multiple of the green-blue mean: 5 at the weak end, 0 at the strong.
    const float threshold = (1.0f - params->p[0][0]) * 5.0f;
    MP_OperatorFrame frame(width, height, source, destination, params, 1, 2);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [threshold](int, int, const uint16_t *px) {
                const float r = float(px[0]) * MP_CURVE_K;
                const float g = float(px[1]) * MP_CURVE_K;
                const float b = float(px[2]) * MP_CURVE_K;
                return MP_Color{correctedRed(r, g, b, threshold), g, b};
            },
            8);
        return 0;
    }
    const size_t rowValues = size_t(width) * 3;
    frame.runRows(
        [=](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                const float red = correctedRed(float(source[i]), float(source[i + 1]), float(source[i + 2]), threshold);
                destination[i] = uint16_t(int(red));
                destination[i + 1] = source[i + 1];
                destination[i + 2] = source[i + 2];
            }
        },
        8);
    return 0;
}
