/*
 * Supplies two tone mappers as gain functors for the shared MP_TMRun driver. Each reduces a
 * pixel's values to one factor for its colour, and s moves that factor from 1 towards the full
 * effect. Sigmoid evaluates its curve directly, while MeanGradient looks up a power curve, so its
 * entry point hands over a table filler before the run.
 */
#include "operators/tonemapping/sigmoid_mean_gradient.h"

#include "core/engine_init.h"
#include "operators/tonemapping/tone_mapping_frame.h"

#include <cmath>

namespace
{

struct Sigmoid : MP_TMMapper {
    static constexpr unsigned sums = MP_TM_SUM_SIGNED;

    // (1 - s) c + s l0 / sigma x (c / |c| + c) / 2 with the logistic
    // sigma = 1 / (1 + e^(16 g) e^(-4 (2 log2(1 + l0) - 1))).
    MP_Color gain(const MP_TMPixel &p) const
    {
        const MP_Color &c = p.c0b;
        // The 0.001 keeps n above zero, so 1 / n stays finite for black.
        const float n = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + 0.001f);
        // f is the exponential in the logistic's denominator, so 1 + f replaces a division by
        // sigma. With g = 0 and a table value of 0.5, f is 1 and the factor doubles.
        const float f = std::exp(16.0f * p.g - (8.0f * MP_Log2Table[p.yc] - 4.0f));
        return MP_TMScaled(c, (1.0f - s) + s * 0.5f * (1.0f / n + 1.0f) * (1.0f + f) * p.l0);
    }
};

struct MeanGradient : MP_TMMapper {
    static constexpr unsigned sums = MP_TM_SUM_SIGNED;

    MP_Color gain(const MP_TMPixel &p) const
    {
        const float *gains = p.gains;
        const auto slope = [gains](float g) {
            // Anything at or above full scale uses the last entry.
            const float scaled = g * 65535.0f;
            return gains[scaled < 65535.0f ? int(scaled) : 65535];
        };
        const float base = 1.0f / (p.m + 0.01f);
        // The table covers magnitudes only, so the sign is applied here. With m = 0.24, base is 4;
        // at strength 1, g = 0.25 gives about 4.5 and g = -0.25 about 3.5.
        const float h = p.g >= 0.0f ? base + slope(p.g) : base - slope(-p.g);
        return MP_TMScaled(p.c0b, s * h + 1.0f - s);
    }
};

} // namespace

void MP_TMlummeangradTableRows(int first, int end, float strength)
{
    const float exponent = 1.0f - 0.5f * strength;
    float *gains = MP_TMCalcTables().gain;
    for (int i = first; i < end; ++i)
        gains[i] = std::pow(float(i) * MP_INV_65535, exponent);
}

int32_t MP_calcPixelTMsigmoid(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = MP_TMInPlaceChoices(params);
    return MP_TMRun(choices, Sigmoid{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMlummeangrad(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    MP_TMChoices choices = MP_TMInPlaceChoices(params);
    choices.gainTable = MP_TMlummeangradTableRows;
    return MP_TMRun(choices, MeanGradient{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}
