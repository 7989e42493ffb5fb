#include "operators/tone/synthetic_exposure.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{

// Both operators fill their tables in one slice per engine thread and run their pixels
// in one pass of one band per thread.
int tableSlices()
{
    return MP_UI_GetThreadCount();
}

} // namespace

int32_t MP_calcPixelSyntheticExposePicture(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                           int32_t, int32_t, MP_Params *params)
{
    const float v = params->p[0][0];
    const bool brighten = v > 0.5f;
    // At exactly 0.5 the darkening branch runs with strength 0: gain 1, no offset.
    const float strength = brighten ? (v - 0.5f) * 2.0f : (0.5f - v) * 2.0f;
    const float exponent = brighten ? 1.0f / (1.0f + 2.0f * strength) : 1.0f + 2.0f * strength;
    const float offset = brighten ? 0.5f * strength : -0.125f * strength;

    // Gain by luminance: (L)^(e - 1), so that gain x channel is the channel raised by the
    // curve L^e measured on the pixel's luminance.
    float *const gains = MP_ToneTableA;
    MP_RunTableSlices(tableSlices(), [exponent, gains](int first, int end) {
        for (int i = first; i < end; ++i)
            gains[i] = std::pow(float(i) * MP_CURVE_K, exponent - 1.0f);
    });

    const float lumr = params->lumr;
    const float lumg = params->lumg;
    const float lumb = params->lumb;
    const auto exposed = [=](float r, float g, float b) {
        const float c[3] = {r * MP_CURVE_K, g * MP_CURVE_K, b * MP_CURVE_K};
        // The 0.001 keeps black pixels off entry 0, where a brightening gain is infinite.
        const float luminance = c[0] * lumr + c[1] * lumg + c[2] * lumb + 0.001f;
        int n = int(luminance * 65535.0f);
        n = n > 65535 ? 65535 : (n < 0 ? 0 : n);
        const float gain = MP_AsTable16(gains)[n];
        // The store clamps: one bound per branch suffices for sane weights; both keep odd
        // ones (and NaN) out of the 16-bit store.
        return MP_Color{gain * c[0] + offset, gain * c[1] + offset, gain * c[2] + offset};
    };
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        MP_SampleChunkRows(source, destination, width, firstRow, endRow, exposed, MP_StoreUnit);
    });
    return 0;
}

float MP_ReExposeExponent(float a, float b)
{
    const float ga = std::pow(1.0f - a + 0.5f, 1.3f);
    const float gb = std::pow(1.0f - b + 0.5f, 1.3f);
    return gb * (1.0f / ga);
}

int32_t MP_calcPixelReExposePicture(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    const float exponent = MP_ReExposeExponent(params->p[0][0], params->p[1][0]);

    // Allocated before anything is written, so that a failure leaves the destination as it was.
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[MP_TONE_TABLE_SIZE]);
    if (!table)
        return -1;
    uint16_t *values = table.get();

    MP_RunTableSlices(tableSlices(), [exponent, values](int first, int end) {
        for (int i = first; i < end; ++i) {
            // Values outside 0..1 (the formula needs a and b below 1.5) would make the
            // power NaN; clamping keeps the store defined and changes nothing in range.
            const float x = MP_Clamp01(std::pow(float(i) * MP_CURVE_K, exponent));
            values[i] = uint16_t(int(x * 65535.0f));
        }
    });

    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width) * 3;
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t i = first; i < end; ++i)
            destination[i] = values[source[i]];
    });
    return 0;
}
