/*
 * Tests one pass of the iterative tone mapping, whose caller has to supply the luminance and
 * colour planes. A wrapper that allocates them gives the pass the common operator signature, so
 * the shared fixtures can run it against a model of its gain. The gain table, the refusal of null
 * planes and the mix under a flat curve are tested by direct calls.
 */
#include "operators/tonemapping/iterative_pass.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"
#include "operators/tonemapping/tone_mapping_frame.h"

namespace iterative_pass_test {

using namespace tm_test;

// The pass with planes of its own, in the common operator form.
int32_t iterativePass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytes,
                      int32_t destinationBytes, MP_Params *params)
{
    // One value per pixel for luminance, three for colmap; both are new in each call, so no run
    // sees planes left by an earlier one.
    std::vector<uint16_t> luminance(size_t(width) * height), colmap(size_t(width) * height * 3);
    return MP_TMcalcIterPass(width, height, source, destination, sourceBytes, destinationBytes, params,
                             luminance.data(), colmap.data());
}

Colour iterationGain(const Stats &p, double s)
{
    // The gain is looked up by a whole index, so the model truncates as well; the small addition
    // keeps a mean that rounding left just under an integer from falling to the entry below.
    const int index = p.small ? int(p.meanY + 1e-3) : int(p.m * 65535.0 + 1e-6);
    const double x = index * kUnit;
    // At x = s the second term equals s and the gain is 1. For s = 0.5 and x = 1 it is 0.5 + 1.044
    // x 0.25 = 0.761. Index 0 would divide by zero and takes 1 - s.
    return scaled(p.c0b, index == 0 ? 1.0 - s : (1.0 - s) + std::pow(x / s, 0.0625) * s * s / x);
}

const Mapper kIterative = {"iterative pass", iterativePass, 0.999, 0.001, Weights::Fixed, true, iterationGain};

TEST_F(ToneMappingTest, IterativePassFollowsTheIterationGain)
{
    expectWorkedValues(kIterative);
}

TEST_F(ToneMappingTest, IterationGainTableIsOneAtTheStrength)
{
    struct Case {
        float s;
        double x;
        double want;
    };
    const Case cases[] = {
        {1.0f, 0.1, 8.66}, {1.0f, 0.5, 1.92},  {1.0f, 1.0, 1.0},     {0.5f, 0.01, 20.1},
        {0.5f, 0.5, 1.0},  {0.5f, 1.0, 0.761}, {0.001f, 0.1, 0.999}, {0.001f, 1.0, 0.999},
    };
    for (const Case &c : cases) {
        const int entry = int(c.x * 65535.0 + 0.5);
        // The table is global, so each strength overwrites the entry and it must be read before
        // the next fill.
        MP_TMiterTableRows(entry, entry + 1, c.s);
        EXPECT_NEAR(MP_TMGainTable[entry], c.want, 0.005 * c.want) << c.s << " at " << c.x; // figures of 3 places
    }
    MP_TMiterTableRows(0, 1, 0.25f);
    EXPECT_FLOAT_EQ(MP_TMGainTable[0], 0.75f);
}

TEST_F(ToneMappingTest, IterativePassRefusesMissingPlanesAndLeavesTheImage)
{
    const Image source = tone_test::patternImage(8, 6);
    Image destination(source.size(), 7);
    // Both planes have the full size for 8 x 6 pixels, so the null pointer is the only reason to
    // refuse.
    std::vector<uint16_t> luminance(48), colmap(48 * 3);
    auto params = settings(0.01f);
    EXPECT_EQ(MP_TMcalcIterPass(8, 6, const_cast<uint16_t *>(source.data()), destination.data(), 6, 6, params.get(),
                                nullptr, colmap.data()),
              -1);
    EXPECT_EQ(MP_TMcalcIterPass(8, 6, const_cast<uint16_t *>(source.data()), destination.data(), 6, 6, params.get(),
                                luminance.data(), nullptr),
              -1);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

// The iterative mappers pass a flat mask curve at C: every pixel leaves as
// C x mapped + (1 - C) x source, and in place as between two buffers.
TEST_F(ToneMappingTest, IterativePassWithAFlatCurveMixesMappedAndSourceAndMayRunInPlace)
{
    constexpr int width = 37, height = 29;
    const Image source = tone_test::patternImage(width, height);
    const Image mapped = tone_test::runInPlace(iterativePass, *settings(0.01f), source, width, height);
    auto quarter = settings(0.01f);
    tone_test::setFlatCurve(*quarter, 5, 0.25f);
    const Image mixed = tone_test::runInPlace(iterativePass, *quarter, source, width, height);

    Image input = source, separate(source.size());
    auto params = settings(0.01f);
    tone_test::setFlatCurve(*params, 5, 0.25f);
    std::vector<uint16_t> luminance(size_t(width) * height), colmap(size_t(width) * height * 3);
    ASSERT_EQ(MP_TMcalcIterPass(width, height, input.data(), separate.data(), 6, 6, params.get(), luminance.data(),
                                colmap.data()),
              0);
    EXPECT_EQ(separate, mixed);
    EXPECT_EQ(input, source);
    for (size_t i = 0; i < source.size(); ++i) {
        // Values clamped by the mapper lose what lay beyond 0..1.
        if (mapped[i] == 0 || mapped[i] == 65535)
            continue;
        // Source 40000 and mapped 60000 give 45000. The tolerance covers the fractions lost when
        // mapped and mixed were stored as integers.
        ASSERT_NEAR(mixed[i], 0.25 * mapped[i] + 0.75 * source[i], 2.0) << "value " << i;
    }
}

} // namespace iterative_pass_test
