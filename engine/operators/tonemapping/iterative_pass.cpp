/*
 * Runs one tone-mapping pass with a tabulated gain. The strength reaches the pixels only through
 * the table built by MP_TMiterTableRows, which is why the mapper is created without one.
 */
#include "operators/tonemapping/iterative_pass.h"

#include "operators/tonemapping/tone_mapping_frame.h"

#include <cmath>

namespace
{

struct IterationGain : MP_TMMapper {
    static constexpr bool centreFromColour = true;

    MP_Color gain(const MP_TMPixel &p) const
    {
        // The 3 x 3 worker reads the mean in 16-bit units, the others the normalised mean.
        const int index = p.small ? int(p.meanY) : int(p.m * 65535.0f);
        return MP_TMScaled(p.c0b, p.gains[index < 0 ? 0 : (index > 65535 ? 65535 : index)]);
    }
};

} // namespace

void MP_TMiterTableRows(int first, int end, float s)
{
    float *gains = MP_TMCalcTables().gain;
    for (int i = first; i < end; ++i) {
        // Entry 0 is set apart because the formula divides by x.
        if (i == 0) {
            gains[0] = 1.0f - s;
            continue;
        }
        const float x = float(i) * MP_INV_65535;
        // At x = s the power is 1 and the gain (1 - s) + s = 1; s = 0.5 and x = 0.25 give about
        // 1.46.
        gains[i] = (1.0f - s) + std::pow(x / s, 0.0625f) * (s * s / x);
    }
}

int32_t MP_TMcalcIterPass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                          uint16_t *luminance, uint16_t *colmap)
{
    MP_TMChoices choices;
    // The offset keeps s above 0 for the division x / s.
    choices.strength = params->p[1][0] * 0.999f + 0.001f;
    choices.gainTable = MP_TMiterTableRows;
    choices.iterativePass = true;
    choices.callerLuminance = luminance;
    choices.callerColmap = colmap;
    return MP_TMRun(choices, IterationGain{}, width, height, source, destination, sourceBytesPerPixel,
                    destinationBytesPerPixel, params);
}
