#include "operators/artwork/daylight.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"
#include "operators/tone/color_mix.h"
#include "operators/tone/colour_palette.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/light_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int kDaytimeHourRow = 0, kDaytimeMaskRow = 1, kDaytimeLayerRow = 2, kDaytimeGeometryRow = 3;
constexpr int kDaytimeProgressInterval = 8;

// Per hour 0..24: how bright the day is (0 night, 1 noon; the morning and the afternoon
// differ, and 11 o'clock is a little above noon) and the colour temperature as a
// fraction of 1000..16500 K (warmest light at 6 and at 17 o'clock).
constexpr float kDaytimeBrightness[25] = {0.0f,  0.08f, 0.15f, 0.30f, 0.55f, 0.70f, 0.80f, 0.86f, 0.92f,
                                          0.95f, 0.98f, 1.01f, 1.0f,  0.98f, 0.95f, 0.91f, 0.86f, 0.80f,
                                          0.70f, 0.55f, 0.30f, 0.15f, 0.08f, 0.0f,  0.0f};
constexpr float kDaytimeTemperature[25] = {0.25f, 0.25f, 0.26f,   0.28f,   0.32f, 0.38f, 0.43f, 0.42f, 0.41f,
                                           0.38f, 0.36f, 0.3538f, 0.3538f, 0.36f, 0.38f, 0.41f, 0.43f, 0.45f,
                                           0.35f, 0.31f, 0.28f,   0.26f,   0.25f, 0.25f, 0.25f};

// The run's three tables of 65536 entries, side by side in one block.
constexpr size_t kDaytimeTableSize = 65536;

struct DaytimeLook {
    // 16-bit entries: the three tables stay small enough for the processor's cache.
    const uint16_t *luminance; // trunc((i / 65535)^e x 65535)
    const uint16_t *darkening; // trunc((i / 65535)^g x 65535)
    const uint16_t *mask;      // the mask curve at i / 65535, 0..32767
    int32_t gain[3];           // 1 + mean gain - own gain, 14-bit fixed point
    int32_t weight[3];         // the luminance weights, 14-bit fixed point

    void colour(const uint16_t *px, int32_t *out) const
    {
        const int32_t l0 = luminance[px[0]], l1 = luminance[px[1]], l2 = luminance[px[2]];
        // 64-bit: weights from a record that add up to more than 1 must not overflow; the
        // index is held to the table either way.
        const int64_t sum = (int64_t(weight[0]) * l0 + int64_t(weight[1]) * l1 + int64_t(weight[2]) * l2) >> 14;
        const int32_t m = mask[std::clamp<int64_t>(sum, 0, 65535)];
        const int32_t l[3] = {l0, l1, l2};
        for (int c = 0; c < 3; ++c) {
            const int32_t d = std::clamp((l[c] * gain[c]) >> 14, 0, 65535);
            out[c] = (m * darkening[d] + (32767 - m) * l[c]) >> 15;
        }
    }
};

// The table value at hour + fraction (0 <= fraction < 1), linear between the whole hours.
float daytimeAtHour(const float (&table)[25], int hour, float fraction)
{
    return fraction * table[hour + 1] + (1.0f - fraction) * table[hour];
}

// ---- The season.

constexpr int kYeartimeDayRow = 0, kYeartimeLayerRow = 1, kYeartimeGeometryRow = 2;

// Ten series of five points over the year (start, spring, summer, autumn, end = start):
// the eight colour palette weights, the colour temperature and the light adjustment.
constexpr int kYeartimeSeries = 10;
constexpr float kYeartimeSeasons[kYeartimeSeries][5] = {
    {0.25f, 0.50f, 0.50f, 0.95f, 0.25f}, // palette red
    {0.28f, 0.55f, 0.57f, 0.92f, 0.28f}, // orange
    {0.30f, 0.80f, 0.62f, 0.80f, 0.30f}, // yellow
    {0.40f, 0.85f, 0.58f, 0.65f, 0.40f}, // green
    {0.50f, 0.55f, 0.50f, 0.43f, 0.50f}, // sky blue
    {0.50f, 0.50f, 0.50f, 0.42f, 0.50f}, // royal blue
    {0.46f, 0.50f, 0.50f, 0.47f, 0.46f}, // purple
    {0.40f, 0.50f, 0.50f, 0.50f, 0.40f}, // magenta
    {0.28f, 0.40f, 0.50f, 0.39f, 0.28f}, // temperature
    {0.10f, 0.45f, 0.50f, 0.25f, 0.10f}, // light adjustment
};
constexpr int kYeartimeTemperatureSeries = 8, kYeartimeLightSeries = 9;

// The rows of the chained operators.
namespace daylight_palette_rows
{
constexpr int kLayer = 8, kGeometry = 9;
}
namespace daylight_temperature_rows
{
constexpr int kTemperature = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace daylight_light_shadow_rows
{
constexpr int kLightClip = 0, kShadowClip = 1, kLightAdjust = 2, kShadowAdjust = 3, kLayer = 4, kGeometry = 5;
}

// The temperature acts on every luminance.
constexpr float kYeartimeFullMask[12] = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};

} // namespace

int32_t MP_calcPixelDaytime(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // A preset's hour outside the day (or no number) is held to it: the tables have 25
    // entries.
    const float hour = MP_Clamp01(params->p[kDaytimeHourRow][0]) * 24.0f * 0.9999f;
    const int whole = std::min(int(hour), 23);
    const float fraction = hour - float(whole);
    const float brightness = daytimeAtHour(kDaytimeBrightness, whole, fraction);
    float darkening = (1.0f - brightness * 0.5f) * 1.99f + 0.005f;
    if (darkening >= 1.0f)
        darkening *= darkening;
    const float kelvin = daytimeAtHour(kDaytimeTemperature, whole, fraction) * 15500.0f + 1000.0f;
    float gains[3];
    MP_KelvinToRGB(kelvin, &gains[0], &gains[1], &gains[2]);

    const MP_WorkBuffer tables = MP_GetWorkBuffer<uint16_t>(3 * kDaytimeTableSize);
    if (!tables)
        return MP_OUTOFMEMORY;
    uint16_t *luminance = tables.as<uint16_t>();
    uint16_t *darkened = luminance + kDaytimeTableSize;
    uint16_t *mask = darkened + kDaytimeTableSize;

    MP_OperatorFrame frame(width, height, source, destination, params, kDaytimeLayerRow, kDaytimeGeometryRow);
    // A dark picture is brightened, a bright one darkened.
    const float exponent = (MP_UI_GetAverageLuminance(width, height, source) - 0.5f) * 1.7f + 1.0f;
    const float *curve = params->p[kDaytimeMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_CURVE_K;
            // Held to 0..1 once more: a curve from a preset that is no number gives none.
            const float m = MP_Clamp01(MP_cubicSpline(x, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                                                      curve[1], curve[3], curve[5], curve[7], curve[9], curve[11], 1));
            mask[i] = uint16_t(int32_t(m * 32767.0f));
            darkened[i] = uint16_t(int32_t(std::pow(x, darkening) * 65535.0f));
            luminance[i] = uint16_t(int32_t(std::pow(x, exponent) * 65535.0f));
        }
    });

    DaytimeLook look{luminance, darkened, mask, {}, {}};
    const int32_t mean = int32_t((gains[0] + gains[1] + gains[2]) / 3.0f * 16384.0f);
    for (int c = 0; c < 3; ++c)
        look.gain[c] = mean - int32_t(gains[c] * 16384.0f) + 16384;
    look.weight[0] = int32_t(params->lumr * 16384.0f);
    look.weight[1] = int32_t(params->lumg * 16384.0f);
    look.weight[2] = int32_t(params->lumb * 16384.0f);

    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&look](int, int, const uint16_t *px) {
                int32_t out[3];
                look.colour(px, out);
                return MP_Color{float(out[0]) / 65535.0f, float(out[1]) / 65535.0f, float(out[2]) / 65535.0f};
            },
            kDaytimeProgressInterval);
    } else {
        const size_t rowValues = size_t(width) * 3;
        MP_RunEffectRows(
            frame,
            [&look, source, destination, rowValues](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                    int32_t out[3];
                    look.colour(source + i, out);
                    destination[i] = uint16_t(out[0]);
                    destination[i + 1] = uint16_t(out[1]);
                    destination[i + 2] = uint16_t(out[2]);
                }
            },
            kDaytimeProgressInterval);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelYeartime(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // Held to the year: the season table has five points.
    const float season = MP_Clamp01(params->p[kYeartimeDayRow][0]) * 4.0f * 0.9999f;
    const int point = std::min(int(season), 3);
    const float fraction = season - float(point);
    float value[kYeartimeSeries];
    for (int j = 0; j < kYeartimeSeries; ++j)
        value[j] = fraction * kYeartimeSeasons[j][point + 1] + (1.0f - fraction) * kYeartimeSeasons[j][point];

    // Not the engine's shared buffers: the chained operators take those themselves.
    const MP_WorkBuffer effectBuffer = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
    if (!effectBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *effect = effectBuffer.as<uint16_t>();

    // Every chained operator gets the user's geometry as the caller wrote it (each one
    // prepares its own row in place), at layer mode 0 and opacity 100.
    MP_CompositeRecord copy(*params);
    MP_Params *record = copy.get();
    const float *geometry = params->p[kYeartimeGeometryRow];
    const auto plainEnd = [record, geometry](int layerRow, int geometryRow) {
        record->p[layerRow][0] = 0.0f;
        record->p[layerRow][1] = 100.0f;
        std::copy(geometry, geometry + MP_MAX_PARAMETERSETS, record->p[geometryRow]);
    };

    {
        const MP_SubProgress stage(0, 3);
        for (int row = 0; row < 8; ++row)
            record->p[row][0] = value[row];
        plainEnd(daylight_palette_rows::kLayer, daylight_palette_rows::kGeometry);
        MP_ChainedStep(MP_calcPixelColorPalette(width, height, source, effect, sourceBytesPerPixel,
                                                destinationBytesPerPixel, record));
    }
    {
        const MP_SubProgress stage(1, 3);
        record->p[daylight_temperature_rows::kTemperature][0] = value[kYeartimeTemperatureSeries];
        std::copy(kYeartimeFullMask, kYeartimeFullMask + 12, record->p[daylight_temperature_rows::kMask]);
        plainEnd(daylight_temperature_rows::kLayer, daylight_temperature_rows::kGeometry);
        MP_ChainedStep(MP_calcPixelColorTemperature(width, height, effect, effect, sourceBytesPerPixel,
                                                    destinationBytesPerPixel, record));
    }
    {
        const MP_SubProgress stage(2, 3);
        // The earlier stages' other values in these rows stay as they are.
        record->p[daylight_light_shadow_rows::kLightClip][0] = 1.0f;
        record->p[daylight_light_shadow_rows::kShadowClip][0] = 0.0f;
        record->p[daylight_light_shadow_rows::kLightAdjust][0] = value[kYeartimeLightSeries];
        record->p[daylight_light_shadow_rows::kShadowAdjust][0] = 0.5f;
        plainEnd(daylight_light_shadow_rows::kLayer, daylight_light_shadow_rows::kGeometry);
        MP_ChainedStep(MP_calcPixelLightShadow(width, height, effect, effect, sourceBytesPerPixel,
                                               destinationBytesPerPixel, record));
    }
    // A stage cut short by the abort flag left rows of the work image unwritten: none of
    // it may reach the destination.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // Prepared only now, after the chained operators' own preparations, so that the mix
    // reads the sets of the operator's own row.
    MP_OperatorFrame frame(width, height, source, destination, params, kYeartimeLayerRow, kYeartimeGeometryRow);
    frame.finish(effect);
    frame.reportDone();
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
