#include "operators/tonemapping/gradient_compression.h"

#include "operators/tonemapping/tone_mapping_frame.h"

#include <cmath>

namespace
{

struct GradientCompression : MP_TMMapper {
    static constexpr bool centreFromColour = true;

    // (1 - s) + s (m / s)^(a - 0.95): neighbourhoods darker than s are lifted, brighter ones
    // lowered, the less the larger their mean difference a.
    MP_Color gain(const MP_TMPixel &p) const
    {
        return MP_TMScaled(p.c0b, p.m > 0.0f ? (1.0f - s) + s * (s / p.m) * std::pow(p.m / s, p.a + 0.05f) : 1.0f - s);
    }
};

} // namespace

int32_t MP_calcPixelTMfattal(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    MP_TMChoices choices;
    choices.strength = params->p[1][0] + 0.001f;
    choices.colmapInScratch = true;
    return MP_TMRun(choices, GradientCompression{{choices.strength}}, width, height, source, destination,
                    sourceBytesPerPixel, destinationBytesPerPixel, params);
}
