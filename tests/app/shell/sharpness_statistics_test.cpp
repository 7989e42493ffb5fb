// The statistics of the sharpness check: the limits found for known sets of frames and
// which frames reach them.

#include "shell/sharpness_statistics.h"

#include <gtest/gtest.h>

namespace sharpness_statistics_test
{

TEST(SharpnessStatistics, LimitsOfKnownSets)
{
    // Frames of one sharpness: no deviation, the Sigma limit is their value and keeps all.
    for (const std::vector<float> &same : {std::vector<float>{1.0f}, std::vector<float>(4, 1.0f)}) {
        const SSharpnessStatistics s = CalcSharpnessStatistics(same);
        EXPECT_FLOAT_EQ(s.average, 1.0f);
        EXPECT_FLOAT_EQ(s.sigma, 0.0f);
        EXPECT_FLOAT_EQ(s.sigmaLimit, 1.0f);
        EXPECT_EQ(s.kSigma, int(same.size()));
    }

    // 0.1 ... 1.0: each limit is a frame's own value, with the share of the frames below
    // it: one frame below "90%", five below "50%", nine below "10%".
    const SSharpnessStatistics s =
        CalcSharpnessStatistics({0.3f, 0.1f, 0.2f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f, 0.9f});
    EXPECT_NEAR(s.average, 0.55f, 1e-6f);
    EXPECT_NEAR(s.sigma, 0.28722813f, 1e-6f);
    EXPECT_NEAR(s.sigmaLimit, 0.55f - 2.0f * 0.28722813f, 1e-6f);
    EXPECT_FLOAT_EQ(s.t90, 0.2f);
    EXPECT_FLOAT_EQ(s.t50, 0.6f);
    EXPECT_FLOAT_EQ(s.t10, 1.0f);
    EXPECT_FLOAT_EQ(s.minimum, 0.1f);
    EXPECT_FLOAT_EQ(s.maximum, 1.0f);
    EXPECT_EQ(s.kSigma, 10);
    EXPECT_EQ(s.k90, 9);
    EXPECT_EQ(s.k50, 5);
    EXPECT_EQ(s.k10, 1);
}

TEST(SharpnessStatistics, NearlyEqualFramesKeepTheirShareUnderEveryLimit)
{
    // Frames a hundredth of a per cent apart: a limit stepped by a tenth of a per cent
    // jumps over all of them. Taken from their order, "50%" keeps the sharper half and
    // "10%" the sharpest; equal frames all reach any limit.
    const struct {
        const char *name;
        std::vector<float> norms;
        int k90, k50, k10;
    } cases[] = {
        {"near-equal", {0.9998f, 1.0f, 0.9996f, 0.9999f, 0.9997f}, 5, 3, 1},
        {"equal", std::vector<float>(5, 1.0f), 5, 5, 5},
        {"one frame", {1.0f}, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SSharpnessStatistics s = CalcSharpnessStatistics(c.norms);
        EXPECT_EQ(s.k90, c.k90);
        EXPECT_EQ(s.k50, c.k50);
        EXPECT_EQ(s.k10, c.k10);
        for (const float limit : {s.t90, s.t50, s.t10})
            EXPECT_LE(limit, s.maximum) << "a limit above every frame would remove them all";
    }
}

TEST(SharpnessStatistics, NormsAreScaledToTheSharpestAndChoicesPickTheirLimit)
{
    std::vector<float> norms{SharpnessNorm(2.0f, 0.5f), SharpnessNorm(1.0f, 0.5f), SharpnessNorm(0.0f, 0.2f)};
    NormaliseToLargest(norms);
    EXPECT_FLOAT_EQ(norms[0], 1.0f);
    EXPECT_FLOAT_EQ(norms[1], 0.5f);
    EXPECT_FLOAT_EQ(norms[2], 0.0f);
    std::vector<float> zeros{0.0f, 0.0f};
    NormaliseToLargest(zeros);
    EXPECT_EQ(zeros, (std::vector<float>{0.0f, 0.0f})) << "no division by zero";

    const SSharpnessStatistics s = CalcSharpnessStatistics(norms);
    EXPECT_EQ(SharpnessLimit(s, eSharpnessSigma), s.sigmaLimit);
    EXPECT_EQ(SharpnessLimit(s, eSharpnessT90), s.t90);
    EXPECT_EQ(SharpnessLimit(s, eSharpnessT50), s.t50);
    EXPECT_EQ(SharpnessLimit(s, eSharpnessT10), s.t10);
    EXPECT_EQ(SharpnessLimit(s, 7), s.average) << "any other choice takes the average";
}

} // namespace sharpness_statistics_test
