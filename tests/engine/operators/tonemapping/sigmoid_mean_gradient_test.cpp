/*
 * Models the gain step of two tone mappers, where strength s moves each away from the unchanged
 * compressed colour c0b, and hands both formulas to expectWorkedValues for comparison with the
 * engine.
 */
#include "operators/tonemapping/sigmoid_mean_gradient.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"

namespace sigmoid_mean_gradient_test {

using namespace tm_test;

Colour sigmoid(const Stats &p, double s)
{
    const double f = std::exp(16.0 * p.g - (8.0 * log2Entry(p.yc) - 4.0));
    return scaled(p.c0b, (1.0 - s) + s * 0.5 * (1.0 / norm(p.c0b) + 1.0) * (1.0 + f) * p.l0);
}

Colour meanGradient(const Stats &p, double s)
{
    // The gradient's size is cut to a whole 16-bit step before the power and its sign returns
    // afterwards; constant images have g = 0, which leaves h = 1 / (m + 0.01).
    const double slope = std::pow(double(int(std::abs(p.g) * 65535.0)) * kUnit, 1.0 - 0.5 * s);
    const double h = 1.0 / (p.m + 0.01) + (p.g >= 0 ? slope : -slope);
    return scaled(p.c0b, s * h + 1.0 - s);
}

TEST_F(ToneMappingTest, SigmoidAndMeanGradientMappersFollowTheirGain)
{
    const Mapper mappers[] = {
        {"TMsigmoid", MP_calcPixelTMsigmoid, 1.0, 0.001, Weights::Flat, false, sigmoid},
        {"TMlummeangrad", MP_calcPixelTMlummeangrad, 1.0, 0.001, Weights::Flat, false, meanGradient},
    };
    for (const Mapper &mapper : mappers)
        expectWorkedValues(mapper);
}

} // namespace sigmoid_mean_gradient_test
