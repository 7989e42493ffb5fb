/*
 * Evens out the tones by steering a gradation curve with the image's own luminance distribution. A
 * coarse sample of the source fills a histogram, its running sum gives the share of pixels below
 * four fixed levels, and these shares bend the inner curve points. The curve then replaces the
 * strength in the caller's record, and the gradation operator does the pixel work with that
 * record.
 */
#include "operators/tone/histogram_equalize.h"

#include "core/chained_steps.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/tone/gradation_curves.h"

#include <array>
#include <limits>

namespace
{

constexpr int kHistogramEqualizeBins = 16384;
constexpr int kFirstBin = 10, kLastBin = 16374;
constexpr int kHistogramEqualizeGridStep = 7;
constexpr int kCurveRow = 0, kHistogramEqualizeLayerRow = 1;

} // namespace

int32_t MP_calcPixelHistogramEqualize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float strength = params->p[kCurveRow][0];
    // 14-bit weights times 16-bit channels, shifted right by 16, give a 14-bit bin.
    const int64_t wr = int64_t(params->lumr * 16383.0f), wg = int64_t(params->lumg * 16383.0f),
                  wb = int64_t(params->lumb * 16383.0f);
    std::array<int32_t, kHistogramEqualizeBins> histogram{};
    // Samples one pixel in 49, enough for shares.
    for (int y = 0; y < height; y += kHistogramEqualizeGridStep) {
        const uint16_t *row = source + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; x += kHistogramEqualizeGridStep) {
            const uint16_t *px = row + size_t(x) * 3;
            // Weights that sum above 1 could reach past the last bin.
            histogram[size_t(MP_Min(int((wr * px[0] + wg * px[1] + wb * px[2]) >> 16), kHistogramEqualizeBins - 1))]++;
        }
    }
    // Ascending order matters: entry i becomes the count of bins 10..i. Near-black and near-white
    // samples outside 10..16374 stay out of the total.
    for (int i = kFirstBin + 1; i <= kLastBin; ++i)
        histogram[size_t(i)] += histogram[size_t(i - 1)];
    const float inverseTotal = 1.0f / MP_MaxF(0.001f, float(histogram[kLastBin]));
    const auto F = [&](int bin) { return float(histogram[size_t(bin)]) * inverseTotal; };

    // Strength 0 leaves the point on the diagonal. At strength 1, F(6553) = 0.6 lifts y2 to 0.4 +
    // 0.2 * 0.7 = 0.54.
    const float y1 = MP_ClampF(0.2f - (0.2f - F(3276)) * 0.35f * strength, 0.01f, 0.99f);
    const float y2 = MP_ClampF(0.4f - (0.4f - F(6553)) * 0.7f * strength, 0.01f, 0.99f);
    const float y3 = MP_ClampF(0.6f - (0.6f - F(9830)) * 0.7f * strength, 0.01f, 0.99f);
    const float y4 = MP_ClampF(0.8f - (0.8f - F(13107)) * 0.35f * strength, 0.01f, 0.99f);
    const float curve[12] = {0.0f, 0.0f, 0.2f, y1, 0.4f, y2, 0.6f, y3, 0.8f, y4, 1.0f, 1.0f};
    // Overwrites the strength with 0, so a second run needs a fresh record.
    for (int i = 0; i < 12; ++i)
        params->p[kCurveRow][i] = curve[i];
    // The layer row as the curve operator reads it: the mode as a whole number, the
    // opacity in percent.
    params->p[kHistogramEqualizeLayerRow][0] = float(MP_TruncToInt(
        params->p[kHistogramEqualizeLayerRow][0], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

    MP_ChainedStep(MP_calcPixelGradationLagrange(width, height, source, destination, sourceBytesPerPixel,
                                                 destinationBytesPerPixel, params));
    return MP_SUCCESS;
}
