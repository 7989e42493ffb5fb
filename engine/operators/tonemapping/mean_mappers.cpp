/*
 * Defines four tone mappers that set a pixel against the mean of its neighbourhood, and the
 * operators that run them through MP_TMRun. MeanLog takes its gain from a table built beforehand,
 * so its strength acts there; the others compute the gain per pixel from s.
 */
#include "operators/tonemapping/mean_mappers.h"

#include "core/engine_init.h"
#include "operators/tonemapping/tone_mapping_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

struct MeanDiff : MP_TMMapper {
    static constexpr unsigned sums = MP_TM_SUM_COLOUR;

    MP_Color gain(const MP_TMPixel &p) const
    {
        const MP_Color &a = p.mean;
        // The mean colour normalised by the fourth root of its channel product.
        const float n = 1.0f / std::sqrt(std::sqrt(a.r * a.g * a.b + 0.001f));
        // Scales the mean colour by l0 / m, so that the pixel's own luminance still counts. The
        // 0.001 terms keep the divisors above 0 in black surroundings.
        const float f = s * (p.l0 + 0.001f) / (p.m + 0.001f) * n;
        const float keep = 1.0f - s;
        return {keep * p.c0b.r + f * a.r, keep * p.c0b.g + f * a.g, keep * p.c0b.b + f * a.b};
    }
};

struct MeanLog : MP_TMMapper {
    // The cast keeps the index within 0..65535.
    MP_Color gain(const MP_TMPixel &p) const { return MP_TMScaled(p.c0b, p.gains[uint16_t(int(p.meanY))]); }
};

struct MeanLin : MP_TMMapper {
    static constexpr unsigned sums = MP_TM_SUM_SQRT;

    MP_Color gain(const MP_TMPixel &p) const
    {
        const MP_Color &c = p.c0b;
        // The clamp holds the divisor mm + 1 between 1 and 2.
        const float mm = std::clamp(p.m - p.t, 0.0f, 1.0f);
        const float n = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + 0.001f);
        // Dividing by n brings the colour to about unit length: with s = 1 and mm = l0 only its
        // direction remains.
        return MP_TMScaled(c, (p.l0 + 1.0f) * s / (n * (mm + 1.0f)) + (1.0f - s));
    }
};

struct MeanExp : MP_TMMapper {

    MP_Color gain(const MP_TMPixel &p) const
    {
        const float v = s * 0.999f;
        // With v near 0.5 and l0 = 0.3, a mean of 0.6 gives gain 1 and a mean of 0.3 about 1.68.
        // Strength 0 makes the exponent 0 and the gain 1; a mean of 0 skips the division.
        return MP_TMScaled(p.c0b, p.m > 0.0f ? std::pow((v + p.l0) * 0.75f / p.m, 1.5f * v) : 1.0f);
    }
};

// The in-place members weigh their neighbours with a Gaussian of the distance.
MP_TMChoices inPlaceChoices(const MP_Params *params)
{
    MP_TMChoices choices = MP_TMInPlaceChoices(params);
    choices.gaussianWeights = true;
    return choices;
}

} // namespace

// Both powers use v, so the entry at v x 65535 becomes b / b = 1. Strength 0 turns every power,
// and with it the whole table, into 1.
void MP_TMmeanlogTableRows(int first, int end, float strength)
{
    const float v = strength * 0.999f;
    const float b = std::pow(MP_Log2Table[uint16_t(int(v * 65535.0f))], v);
    float *gains = MP_TMCalcTables().gain;
    for (int i = first; i < end; ++i)
        gains[i] = b / std::pow(MP_Log2Table[i], v);
}

int32_t MP_calcPixelTMmeandiff(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    MP_TMChoices choices;
    // Maps the slider's 0..1 to 0.01..1, so some of the mean colour is mixed in even at the left
    // end.
    choices.strength = params->p[1][0] * 0.99f + 0.01f;
    choices.colourPlanes = true;
    return MP_TMRun(choices, MeanDiff{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMmeanlog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    MP_TMChoices choices = inPlaceChoices(params);
    // The table function must match the mapper: MeanLog reads whatever gains it has written.
    choices.gainTable = MP_TMmeanlogTableRows;
    return MP_TMRun(choices, MeanLog{}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMmeanlin(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = inPlaceChoices(params);
    return MP_TMRun(choices, MeanLin{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}

int32_t MP_calcPixelTMmeanexp(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const MP_TMChoices choices = inPlaceChoices(params);
    return MP_TMRun(choices, MeanExp{{choices.strength}}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}
