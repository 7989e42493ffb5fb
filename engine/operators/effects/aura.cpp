/*
 * Adds a blurred glow to a 16-bit RGB image. The source is blurred into a side image, its channels
 * are darkened through a power table, and the two are screened together into the destination. The
 * result's luminance range is then measured and a black/white point stretch runs over it in place.
 * Both entry points end in the same routine and differ in who supplies the two work images. That
 * routine clears the caller's parameter rows for the stretch, so they must be filled again before
 * another run.
 */
#include "operators/effects/aura.h"

#include "core/blur.h"
#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/bw_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace
{

constexpr int kAuraRadiusRow = 0;
constexpr int kAuraIntensityRow = 1;
constexpr int kAuraDarkenRow = 2;
constexpr int kAuraLayerRow = 3;
constexpr int kAuraGeometryRow = 4;

// The glow of one channel: the darkened value t screened with the blurred value b and
// mixed by the intensity, clamped to 0..1.
inline float auraChannel(float t, uint16_t blurredValue, float intensity)
{
    const float b = float(blurredValue) * MP_INV_65535;
    // With t = 0.4 and b = 0.5 the screen is 1 - 0.5 x 0.6 = 0.7; an intensity of 0.5 then gives
    // 0.55. For inputs in 0..1 the screen never falls below t, so the glow only brightens.
    const float screen = 1.0f - (1.0f - b) * (1.0f - t);
    return MP_Clamp01((screen - t) * intensity + t);
}

// `blurred` and `work` must each hold width x height x 3 samples, and `passes` must be at least 1.
int32_t runAura(int32_t passes, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params, uint16_t *blurred,
                uint16_t *work)
{
    // The reach follows the shorter side: 1000 x 800 pixels at radius 0.5 give 800 x 0.406 x 0.48,
    // cut to 155.
    const int kernel =
        MP_TruncToInt(MP_MinF(float(width), float(height)) * std::pow(params->p[kAuraRadiusRow][0], 1.3f) * 0.48f, 0,
                      std::numeric_limits<int>::max());
    const float intensity = params->p[kAuraIntensityRow][0];
    // A setting of 0 leaves the values linear; 1 gives the fourth power, so 0.5 becomes 0.0625.
    // Black and white stay put.
    const float exponent = 1.0f + 3.0f * params->p[kAuraDarkenRow][0];
    std::unique_ptr<float[]> power(new (std::nothrow) float[MP_TONE_TABLE_SIZE]);
    auto geometry = std::make_unique<float[]>(MP_MAX_PARAMETERSETS);
    if (!power)
        return MP_OUTOFMEMORY;
    // Saved here because the parameter rows are zeroed before the stretch needs the geometry.
    std::memcpy(geometry.get(), params->p[kAuraGeometryRow], sizeof(float) * MP_MAX_PARAMETERSETS);

    MP_OperatorFrame frame(width, height, source, destination, params, kAuraLayerRow, kAuraGeometryRow);
    float *powerTable = power.get();
    MP_RunTableSlices(std::min(16, MP_UI_GetThreadCount()), [&](int first, int end) {
        for (int i = first; i < end; ++i)
            powerTable[i] = std::pow(float(i) * MP_INV_65535, exponent);
    });
    // The blur finishes before any destination pixel is written; afterwards a pixel needs only its
    // own source value, so both may be one buffer.
    MP_MT_BlurRGB16BufferKernelSizeTmp(kernel, passes, width, height, source, blurred, 6, 6, work);

    const MP_Table16<float> &powerOf = MP_AsTable16(powerTable);
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const uint16_t *b = blurred + (size_t(y) * rowLength + size_t(x)) * 3;
                return MP_Color{auraChannel(powerOf[px[0]], b[0], intensity),
                                auraChannel(powerOf[px[1]], b[1], intensity),
                                auraChannel(powerOf[px[2]], b[2], intensity)};
            },
            4);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                const size_t end = size_t(endRow) * rowLength * 3;
                for (size_t i = size_t(firstRow) * rowLength * 3; i < end; ++i)
                    destination[i] = uint16_t(int(auraChannel(powerOf[source[i]], blurred[i], intensity) * 65535.0f));
            },
            4);
    }

    // The stretch reads its own rows: layer effect in row 0, the saved geometry in row 1.
    for (auto &row : params->p)
        std::fill(std::begin(row), std::end(row), 0.0f);
    // Has to follow the clearing loop, which would wipe it.
    params->p[0][1] = 100.0f;
    std::memcpy(params->p[1], geometry.get(), sizeof(float) * MP_MAX_PARAMETERSETS);
    // Measured on the glowed image, since darkening and screening have shifted the source's range.
    MP_MT_GetLuminanceMinMax(width, height, destination, &params->lummin, &params->lummax);
    MP_ChainedStep(MP_calcPixelautomaticbwpoint(width, height, destination, destination, sourceBytesPerPixel,
                                                destinationBytesPerPixel, params));
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelGaussAura(int32_t passes, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Twelve bytes a pixel hold two images of three 16-bit samples; the second starts pixels x 3
    // samples in.
    auto *images = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 12));
    if (!images)
        return MP_OUTOFMEMORY;
    // A pass count below 1 would divide the blur's kernel by zero.
    return runAura(std::max(passes, 1), width, height, source, destination, sourceBytesPerPixel,
                   destinationBytesPerPixel, params, images, images + pixels * 3);
}

int32_t MP_calcPixelGaussAuraTmp(int32_t passes, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                 uint16_t *blurred, uint16_t *work)
{
    // Without a work image the blur would leave `blurred` as the caller handed it.
    if (!blurred || !work)
        return MP_OUTOFMEMORY;
    return runAura(std::max(passes, 1), width, height, source, destination, sourceBytesPerPixel,
                   destinationBytesPerPixel, params, blurred, work);
}
