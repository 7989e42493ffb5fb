/*
 * Builds a blurred, half-scale luminance plane from the source and uses it to work out a gain for
 * each pixel. Control runs in a fixed order: memory, optional colour map, the two tone tables, the
 * plane, its blur, and finally the pass that writes the destination. The plane must be filled and
 * blurred before that last pass, because source and destination may share a buffer. Mixed and
 * plain output both go through the same colour function and differ in how the result is stored.
 */
#include "operators/tone/luminance_contrast.h"

#include "core/blur.h"
#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/basic_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

constexpr int kLuminanceContrastStrengthRow = 0;
constexpr int kDetailRow = 1;
constexpr int kLuminanceContrastBrightnessRow = 2;
constexpr int kLuminanceContrastLayerRow = 4;
constexpr int kLuminanceContrastGeometryRow = 5;
constexpr int kBlurPasses = 3;
constexpr float kLuminanceContrastUnit = 1.0f / 65535.0f;
// The luminance plane holds half-scale values 0..32767.
constexpr float kLuminanceContrastPlaneUnit = 1.0f / 32767.0f;

// The colour map comes from calloc, so it has to go back through free and not through delete.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

struct Settings {
    float d; // sqrt(strength): weight of the screened result
    float a; // 2 x strength: weight of the overlay gain
    float lumr, lumg, lumb;
    const MP_ToneTableSet *tones; // the run's: A the gamma curve, B the mask curve
};

// The processed colour of one source pixel with blurred surroundings `plane` (0..32767).
inline MP_Color luminanceContrastProcessedColor(const uint16_t *px, int16_t plane, const uint16_t *weights,
                                                const Settings &s)
{
    const float c[3] = {float(px[0]) * kLuminanceContrastUnit, float(px[1]) * kLuminanceContrastUnit,
                        float(px[2]) * kLuminanceContrastUnit};
    // Must use the same weighting as the plane (colour map or fixed factors), or pixel and
    // surroundings would not be comparable.
    float luminance;
    if (weights)
        luminance = float(weights[1]) * kLuminanceContrastPlaneUnit * c[1] +
                    float(weights[0]) * kLuminanceContrastPlaneUnit * c[0] +
                    float(weights[2]) * kLuminanceContrastPlaneUnit * c[2];
    else
        luminance = c[1] * s.lumg + c[0] * s.lumr + c[2] * s.lumb;
    const float surround = float(plane) * kLuminanceContrastPlaneUnit;
    const float overlay =
        luminance < 0.5f ? 2.0f * luminance * surround : 1.0f - 2.0f * (1.0f - luminance) * (1.0f - surround);
    // A surround of 0.5 leaves dark pixels nearly unchanged, since overlay / luminance is then
    // about 1. With luminance 0.25, surround 0.75 and a = 0.5 the overlay is 0.375 and the gain
    // 0.5 + 0.375 / 0.251 x 0.5, about 1.25. The 0.001 keeps black from dividing by zero.
    float gain = 1.0f - s.a + overlay / (luminance + 0.001f) * s.a;
    // With a above 1 the gain can fall below zero: a = 2 over a surround of 0 gives -1 for a dark
    // pixel.
    if (gain < 0.0f)
        gain = 0.0f;
    const MP_ToneTableSet &tones = *s.tones;
    const float mask = tones[1][MP_ToneIndex(luminance)];
    float out[3];
    for (int i = 0; i < 3; ++i) {
        const float lifted = MP_Clamp01(gain * c[i]);
        // The mask picks between the channel itself and its lifted, gamma-shaped value. A mask of
        // 0 still does not keep the pixel, because the screen below follows: c = 0.5 with d = 0.5
        // becomes 0.75 x 0.5 + 0.25 = 0.625.
        const float shaped = (1.0f - mask) * c[i] + mask * tones[0][MP_ToneIndex(lifted)];
        // Screen the shaped value over the channel, weighted by sqrt(strength).
        out[i] = (1.0f - (1.0f - shaped) * (1.0f - c[i])) * s.d + (1.0f - s.d) * c[i];
    }
    // Not clamped here; the plain row path clamps before it stores.
    return {out[0], out[1], out[2]};
}

// Blurs the plane in place; a 360-degree panorama wraps around its edges.
int luminanceContrastBlurPlane(int kernelSize, int width, int height, int16_t *plane)
{
    if (MP_UI_GetPanoramaMode()) {
        auto record = std::make_unique<MP_Params>();
        record->p[0][0] = float(kernelSize);
        record->p[1][0] = float(kBlurPasses);
        return MP_BlurUnsignedShortBuffer(width, height, plane, plane, 2, 2, record.get());
    }
    return MP_MT_BlurShortBufferKernelSize(kernelSize, kBlurPasses, width, height, plane, plane, 2, 2);
}

} // namespace

int32_t MP_calcPixelLuminanceContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                      int32_t, MP_Params *params)
{
    const float strength = params->p[kLuminanceContrastStrengthRow][0];
    // Above 0 strength the plane is inverted, so the overlay lifts dark surroundings.
    const float signedStrength = (1.0f - strength) * 2.0f - 2.0f;
    // Doubling after truncation keeps the size even, and the halved limits keep the doubling
    // within int. A detail of 1 on a 4000-pixel side gives 500.5, cut to 500, so a kernel of 1000;
    // small images at detail 0 get 0.
    const int kernelSize =
        2 * MP_TruncToInt((params->p[kDetailRow][0] + 0.001f) * 0.25f * float(std::max(width, height)) * 0.5f,
                          std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2);
    // Both branches meet at gamma 1 for a brightness of 0.5, so the slider has no jump in the
    // middle.
    const float u = (1.0f - params->p[kLuminanceContrastBrightnessRow][0]) * 2.0f;
    const float gamma = u <= 1.0f ? u * 0.9f + 0.1f : u * u * u;
    // An empty image counts as done and leaves before memory is requested.
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    const size_t pixels = size_t(width) * size_t(height);
    // The plane lives in the shared scratch buffer, so that a run does not fault in a
    // fresh allocation; the colour map is only needed with the option bits set.
    auto *planeData = static_cast<int16_t *>(MP_GetScratchBuffer(pixels * sizeof(int16_t)));
    const bool colourWeights = MP_UI_GetOptionBits() > 0;
    std::unique_ptr<uint16_t, FreeDeleter> colourMap;
    if (colourWeights)
        colourMap.reset(static_cast<uint16_t *>(std::calloc(pixels * 3, sizeof(uint16_t))));
    if (!planeData || (colourWeights && !colourMap))
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kLuminanceContrastLayerRow,
                           kLuminanceContrastGeometryRow);
    if (colourWeights)
        MP_TMcalcColmap(strength, source, colourMap.get(), width, height, 6, 6);

    const int slices = MP_UI_GetThreadCount();
    MP_ToneTableSet &tones = MP_CalcToneTables();
    // Table A is indexed by the 16-bit value, so the power is taken once per entry and not per
    // pixel and channel.
    MP_RunTableSlices(slices, [gamma, &tones](int first, int end) {
        for (int i = first; i < end; ++i)
            tones[0][i] = std::pow(float(i) * kLuminanceContrastUnit, gamma);
    });
    {
        TaskFuncParams task{};
        task.params = params;
        MP_JobBlock job;
        task.job = &job;
        MP_MT_RunTableSlices(MP_CalcMaskCurveLUT, &task, slices);
    }

    // Scaled by 16384 and shifted down by 15 further on, which yields the half scale: a weight of
    // 1 turns 65535 into 32767, the top of int16_t.
    const int lr = int(params->lumr * 16384.0f);
    const int lg = int(params->lumg * 16384.0f);
    const int lb = int(params->lumb * 16384.0f);
    const uint16_t *weights = colourMap.get();
    const bool invert = signedStrength < 0.0f;
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (size_t p = size_t(firstRow) * width; p < size_t(endRow) * width; ++p) {
            const uint16_t *px = source + p * 3;
            int64_t value;
            if (weights) {
                const uint16_t *w = weights + p * 3;
                value =
                    ((int64_t(px[1]) * w[1]) >> 1) + ((int64_t(px[2]) * w[2]) >> 1) + ((int64_t(px[0]) * w[0]) >> 1);
                // Together with the halving of the products this divides by 65536, so full-scale
                // weights of 32767 also land in the half-scale range.
                value >>= 15;
            } else {
                value = (int64_t(px[1]) * lg + int64_t(px[2]) * lb + int64_t(px[0]) * lr) >> 15;
            }
            planeData[p] = int16_t(invert ? 32767 - value : value);
        }
    });
    // The blur needs the complete plane, as it reads neighbours across row shares. Leaving here
    // comes before the pass that writes pixels.
    if (luminanceContrastBlurPlane(kernelSize, width, height, planeData) == MP_OUTOFMEMORY)
        return MP_OUTOFMEMORY;

    Settings settings;
    settings.tones = &tones;
    // signedStrength is -2 x strength, so a strength of 0.25 gives d = 0.5 and a = 0.5. At
    // strength 0 both are 0 and the colour function returns the source channels.
    settings.d = std::pow(signedStrength * -0.5f, 0.5f);
    settings.a = std::fabs(signedStrength);
    settings.lumr = params->lumr;
    settings.lumg = params->lumg;
    settings.lumb = params->lumb;

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                // Plane and colour map cover the whole image, so the index comes from the pixel's
                // position, widened before multiplying.
                const size_t p = size_t(y) * size_t(width) + size_t(x);
                return luminanceContrastProcessedColor(px, planeData[p], weights ? weights + p * 3 : nullptr, settings);
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (size_t p = size_t(firstRow) * width; p < size_t(endRow) * width; ++p) {
                    const MP_Color out = luminanceContrastProcessedColor(source + p * 3, planeData[p],
                                                                         weights ? weights + p * 3 : nullptr, settings);
                    // A mask curve overshooting 1 must not wrap round in the 16-bit store.
                    MP_StoreRGB16({MP_Clamp01(out.r), MP_Clamp01(out.g), MP_Clamp01(out.b)}, destination + p * 3);
                }
            },
            8);
    }
    return MP_SUCCESS;
}
