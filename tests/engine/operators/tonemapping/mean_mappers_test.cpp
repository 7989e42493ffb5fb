/*
 * Checks four tone mappers driven by neighbourhood means against double-precision models of their
 * results, one table row pairing each operator with its model.
 */
#include "operators/tonemapping/mean_mappers.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"

namespace mean_mappers_test {

using namespace tm_test;

Colour meanDiff(const Stats &p, double s)
{
    const Colour &a = p.mean;
    const double n = 1.0 / std::sqrt(std::sqrt(a[0] * a[1] * a[2] + 0.001));
    // The result is built on the mean colour, not the pixel's own: for grey 0.5 with p.m = p.l0
    // and s = 1, n = 1.678 gives 0.839.
    const double f = s * (p.l0 + 0.001) / (p.m + 0.001) * n;
    Colour ce;
    for (int i = 0; i < 3; ++i)
        ce[i] = (1.0 - s) * p.c0b[i] + f * a[i];
    return ce;
}

Colour meanLog(const Stats &p, double s)
{
    // Single precision on purpose: v also picks a truncated table index, 65469 at s = 1.
    const double v = double(float(s) * 0.999f);
    const double b = std::pow(log2Entry(int(v * 65535.0)), v);
    return scaled(p.c0b, b / std::pow(log2Entry(int(p.meanY + 1e-3)), v));
}

Colour meanLin(const Stats &p, double s)
{
    // The clamp keeps mm + 1 within 1..2.
    const double mm = std::clamp(p.m - p.t, 0.0, 1.0);
    return scaled(p.c0b, (p.l0 + 1.0) * s / (norm(p.c0b) * (mm + 1.0)) + (1.0 - s));
}

Colour meanExp(const Stats &p, double s)
{
    const double v = s * 0.999;
    // The exponent shrinks with v, so a weak strength brings the gain near 1.
    return scaled(p.c0b, p.m > 0 ? std::pow((v + p.l0) * 0.75 / p.m, 1.5 * v) : 1.0);
}

const Mapper kMappers[] = {
    {"TMmeandiff", MP_calcPixelTMmeandiff, 0.99, 0.01, Weights::Flat, false, meanDiff},
    {"TMmeanlog", MP_calcPixelTMmeanlog, 1.0, 0.001, Weights::Gaussian, false, meanLog},
    {"TMmeanlin", MP_calcPixelTMmeanlin, 1.0, 0.001, Weights::Gaussian, false, meanLin},
    {"TMmeanexp", MP_calcPixelTMmeanexp, 1.0, 0.001, Weights::Gaussian, false, meanExp},
};

TEST_F(ToneMappingTest, MeanMappersFollowTheirGainOnConstantAndTwoPixelImages)
{
    for (const Mapper &mapper : kMappers)
        expectWorkedValues(mapper);
}

} // namespace mean_mappers_test
