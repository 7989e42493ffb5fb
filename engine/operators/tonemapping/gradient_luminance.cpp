/*
 * Supplies the gain formulas of three local tone mappers and the operators that start them. Each
 * operator derives its choices from the record, builds its mapper with the same strength s and
 * hands both to MP_TMRun, which does the image work. The mappers hold no state besides s.
 */
#include "operators/tonemapping/gradient_luminance.h"

#include "operators/tonemapping/tone_mapping_frame.h"

#include <cmath>

namespace
{

struct Intense : MP_TMMapper {

    MP_Color gain(const MP_TMPixel &p) const
    {
        // Black gets q = 0 instead of a division by zero, and 0 to the power 1.5 stays 0. With s =
        // 1 and l0 = 0.5, q is 1.5 and the exponent 1, so a channel of 0.5 becomes 0.75.
        const float q = p.l0 > 0.0f ? (0.4f * s + 0.1f) * 1.5f / p.l0 : 0.0f;
        const float exponent = 1.5f - p.l0;
        return {std::pow(q * p.c0b.r, exponent), std::pow(q * p.c0b.g, exponent), std::pow(q * p.c0b.b, exponent)};
    }
};

struct GradientLuminance : MP_TMMapper {

    MP_Color gain(const MP_TMPixel &p) const
    {
        const MP_Color &c = p.c0b;
        const float v = p.m * p.a / (p.l0 + 0.01f);
        const float t = 0.99f * s;
        const float n = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + 0.001f);
        // v / n gives the colour the length v. The rest is weighted by 1 - v; its bracket is 1 at
        // l0 = 0.74 for every s and larger below that.
        return MP_TMScaled(c, v / n + (1.0f - t + 0.75f * t / (p.l0 + 0.01f)) * (1.0f - v));
    }
};

struct ConstGradientLuminance : MP_TMMapper {

    MP_Color gain(const MP_TMPixel &p) const
    {
        const float root = std::sqrt(std::sqrt(p.a));
        // With a = 0.0625 the root is 0.5; m = 0.24 then gives 0.5 + 0.375 / 0.25 = 2 at full
        // strength.
        return MP_TMScaled(p.c0b, (1.0f - s) + s * (root + 0.75f * (1.0f - root) / (p.m + 0.01f)));
    }
};

} // namespace

int32_t MP_calcPixelTMintense(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = MP_TMInPlaceChoices(params);
    return MP_TMRun(choices, Intense{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMgradlum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = MP_TMInPlaceChoices(params);
    return MP_TMRun(choices, GradientLuminance{{choices.strength}}, width, height, source, destination,
                    sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMconstgradlum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = MP_TMInPlaceChoices(params);
    return MP_TMRun(choices, ConstGradientLuminance{{choices.strength}}, width, height, source, destination,
                    sourceBytesPerPixel, destinationBytesPerPixel, params);
}
