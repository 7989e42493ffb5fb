#include "operators/tone/auto_rgb_transform.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/channel_curves.h"
#include "operators/tone/composite_passes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kAutoRgbTransformBrightnessRow = 0, kIterationsRow = 1, kAutoRgbTransformLayerRow = 2,
              kAutoRgbTransformGeometryRow = 3;
// Rows of "RGB Transformation": black point, gamma and white point per channel, then the
// layer effect and the geometry.
constexpr int kTransformLayerRow = 9, kTransformGeometryRow = 10;

using Histograms = std::unique_ptr<int32_t, MP_FreeDeleter>;

// Counts the samples of channel c of the pixels in every `step`-th row and column into
// histogram c, and makes each histogram cumulative. Returns the number of pixels counted.
int64_t cumulativeHistograms(int32_t *const (&histograms)[3], const uint16_t *image, int width, int height, int step)
{
    for (int32_t *h : histograms)
        std::memset(h, 0, sizeof(int32_t) * MP_HISTOGRAM_BINS);
    int64_t counted = 0;
    for (int y = 0; y < height; y += step) {
        const uint16_t *row = image + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; x += step) {
            const uint16_t *px = row + size_t(x) * 3;
            ++histograms[0][px[0]];
            ++histograms[1][px[1]];
            ++histograms[2][px[2]];
            ++counted;
        }
    }
    for (int32_t *h : histograms)
        for (int i = 1; i < MP_HISTOGRAM_BINS; ++i)
            h[i] += h[i - 1];
    return counted;
}

// The first level whose cumulative count reaches `count` (the top level when none does).
int firstLevelReaching(const int32_t *cumulative, int64_t count)
{
    for (int i = 0; i < MP_HISTOGRAM_BINS; ++i)
        if (cumulative[i] >= count)
            return i;
    return MP_HISTOGRAM_BINS - 1;
}

} // namespace

int32_t MP_calcPixelAutoRGBTransform(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Both sliders held to 0..1, as their controls give them: a record from elsewhere
    // would otherwise ask for millions of steps or a level beyond every integer.
    const int steps = 5 - int(-6.0f * MP_Clamp01(params->p[kIterationsRow][0]));
    const int target = int(MP_Clamp01(params->p[kAutoRgbTransformBrightnessRow][0]) * 65536.0f);

    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    Histograms red(static_cast<int32_t *>(std::malloc(sizeof(int32_t) * MP_HISTOGRAM_BINS)));
    Histograms green(static_cast<int32_t *>(std::malloc(sizeof(int32_t) * MP_HISTOGRAM_BINS)));
    Histograms blue(static_cast<int32_t *>(std::malloc(sizeof(int32_t) * MP_HISTOGRAM_BINS)));
    if (!work || !red || !green || !blue)
        return MP_OUTOFMEMORY;
    int32_t *const histograms[3] = {red.get(), green.get(), blue.get()};
    uint16_t *image = work.get();
    MP_CompositeRecord copy(*params);

    cumulativeHistograms(histograms, source, width, height, 1);
    const float w = float(width), h = float(height);
    const int64_t blackCount = int64_t(w * 0.0025f * h);
    const int64_t whiteCount = int64_t(w * 0.99999f * h);
    int black[3], white[3];
    float gamma[3], gammaStep[3];
    for (int c = 0; c < 3; ++c) {
        black[c] = firstLevelReaching(histograms[c], blackCount);
        white[c] = firstLevelReaching(histograms[c], whiteCount);
        gamma[c] = 0.5f;
        gammaStep[c] = 0.25f;
    }

    MP_ProgressScale /= float(steps);
    for (int step = 0; step < steps; ++step) {
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        MP_Params *record = copy.get();
        for (int c = 0; c < 3; ++c) {
            record->p[3 * c][0] = float(black[c]) / 65535.0f;
            record->p[3 * c + 1][0] = gamma[c];
            record->p[3 * c + 2][0] = float(white[c]) / 65535.0f;
        }
        copy.setPlainEnd(kTransformLayerRow, kTransformGeometryRow);
        MP_ChainedStep(MP_calcPixelRGBTransform(width, height, source, image, sourceBytesPerPixel,
                                                destinationBytesPerPixel, record));

        // A channel whose median lies above the target gets darker, else brighter.
        const int64_t sampled = cumulativeHistograms(histograms, image, width, height, 2);
        for (int c = 0; c < 3; ++c) {
            const int median = firstLevelReaching(histograms[c], int64_t(float(sampled) * 0.5f));
            gamma[c] += median > target ? -gammaStep[c] : gammaStep[c];
            gammaStep[c] *= 0.5f;
        }
        MP_ProgressOffset += MP_ProgressScale;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kAutoRgbTransformLayerRow,
                           kAutoRgbTransformGeometryRow);
    frame.finish(image);
    return MP_SUCCESS;
}
