/*
 * Checks three tone mappers against gains rewritten here in double precision as functions of the
 * pixel statistics and the strength; expectWorkedValues compares each operator with its model.
 */
#include "operators/tonemapping/gradient_luminance.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"

namespace gradient_luminance_test {

using namespace tm_test;

Colour intense(const Stats &p, double s)
{
    // At s = 1 a channel equal to p.l0 becomes 0.75 before the exponent, whatever its level. Zero
    // p.l0 gives q = 0 instead of a division by zero.
    const double q = p.l0 > 0 ? (0.4 * s + 0.1) * 1.5 / p.l0 : 0.0;
    Colour ce;
    for (int i = 0; i < 3; ++i)
        ce[i] = std::pow(q * p.c0b[i], 1.5 - p.l0);
    return ce;
}

Colour gradientLuminance(const Stats &p, double s)
{
    const double v = p.m * p.a / (p.l0 + 0.01);
    const double t = 0.99 * s;
    return scaled(p.c0b, v / norm(p.c0b) + (1.0 - t + 0.75 * t / (p.l0 + 0.01)) * (1.0 - v));
}

Colour constGradientLuminance(const Stats &p, double s)
{
    // The root shares the gain between 1 and 0.75 / (p.m + 0.01): p.a = 1 gives gain 1 at any
    // strength.
    const double root = std::sqrt(std::sqrt(p.a));
    return scaled(p.c0b, (1.0 - s) + s * (root + 0.75 * (1.0 - root) / (p.m + 0.01)));
}

TEST_F(ToneMappingTest, IntenseAndGradientLuminanceMappersFollowTheirGain)
{
    const Mapper mappers[] = {
        {"TMintense", MP_calcPixelTMintense, 1.0, 0.001, Weights::Flat, false, intense},
        {"TMgradlum", MP_calcPixelTMgradlum, 1.0, 0.001, Weights::Flat, false, gradientLuminance},
        {"TMconstgradlum", MP_calcPixelTMconstgradlum, 1.0, 0.001, Weights::Flat, false, constGradientLuminance},
    };
    for (const Mapper &mapper : mappers)
        expectWorkedValues(mapper);
}

} // namespace gradient_luminance_test
