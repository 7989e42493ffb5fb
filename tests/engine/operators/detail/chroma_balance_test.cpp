#include "operators/detail/chroma_balance.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chroma_balance_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kStrengthRow = 0, kIterationsRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;
constexpr const char *kName = "MP_calcPixelBalanceChroma";

class BalanceChroma : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> balanceParams(float strength, float iterations, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kStrengthRow][0] = strength;
        params->p[kIterationsRow][0] = iterations;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }
};

// Worked from the rounds and the curve (ln(1 + x) / ln 2)^gamma: strength 0 with one round
// is the curve alone (gamma 1.25: red over green from 2 to 2.11); the default removes
// chroma; a pure primary loses a little and lifts the others; grey and black stay; a dark
// pixel is spared in part.
TEST_F(BalanceChroma, WorkedPixels)
{
    struct Case {
        Pixel source;
        float strength, iterations;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {{32768, 16384, 16384}, 0.0f, 0.0f, {33642.3, 15946.8, 15946.8}},
        {{32768, 16384, 16384}, 0.5f, 0.49f, {28398.1, 17475.3, 17475.3}},
        {{50000, 20000, 10000}, 1.0f, 1.0f, {30759.8, 25532.3, 18418.7}},
        {{65535, 0, 0}, 1.0f, 0.0f, {65438.4, 12.6, 12.6}},
        {{20000, 20000, 20000}, 1.0f, 1.0f, {20000, 20000, 20000}},
        {{0, 0, 0}, 1.0f, 1.0f, {0, 0, 0}},
        {{2000, 1000, 500}, 1.0f, 1.0f, {1131.5, 1123.3, 1120.6}},
    };
    for (const Case &c : cases) {
        const Image source = imageOf({c.source});
        auto params = balanceParams(c.strength, c.iterations);
        expectNear(pixelAt(runInPlace(MP_calcPixelBalanceChroma, *params, source, 1, 1), 0), c.expected, 3.0, "direct");
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(MP_calcPixelBalanceChroma, *params, source, 1, 1), 0);
        expectNear(half,
                   {0.5 * c.source[0] + 0.5 * c.expected[0], 0.5 * c.source[1] + 0.5 * c.expected[1],
                    0.5 * c.source[2] + 0.5 * c.expected[2]},
                   3.0, "half opacity");
    }
}

TEST_F(BalanceChroma, MaskPathsInPlaceAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    const Image kept = runInPlace(MP_calcPixelBalanceChroma, *balanceParams(1.0f, 1.0f, 0.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << "a masking curve at 0 keeps the picture, value " << i;
    auto params = balanceParams(0.7f, 0.5f);
    expectDirectMatchesMixed(kName, *params, kLayerRow, 1, source, width, height);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    expectGeometryGates(MP_calcPixelBalanceChroma, *params, kGeometryRow, converted);
}

// Pinned outputs on a random picture of odd size (rows that end inside a chunk): the
// default, every round with a masking curve below 1, weights adding up to more than 1,
// and a 70 % mix gated by shapes; one, three and eight threads, on every instruction set.
TEST_F(BalanceChroma, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 151, height = 23;
    const Image source = detail_test::randomPicture(width, height, 0xBA1A4Cu);
    struct Case {
        float strength, iterations, mask, weight;
        bool mixed;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 0.49f, 1.0f, 0.0f, false, 0xef0cced0b7b42dfaull},
        {1.0f, 1.0f, 0.7f, 0.0f, false, 0x19e6b29f395a5190ull},
        {0.8f, 0.3f, 1.0f, 0.6f, false, 0x6eb1a5ff753b1526ull},
        {0.6f, 0.7f, 0.9f, 0.0f, true, 0x8b699cb75767f406ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = balanceParams(c.strength, c.iterations, c.mask);
            if (c.weight > 0.0f)
                params->lumr = params->lumg = params->lumb = c.weight;
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            const Image result = runInPlace(MP_calcPixelBalanceChroma, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "strength " + std::to_string(c.strength) + " iterations " +
                                                std::to_string(c.iterations) + setting);
        }
    });
}

// Luminance weights a damaged record may hold (none at all, or adding up to 3) and slider
// values beyond their ends stay inside the tables and give finite colours.
TEST_F(BalanceChroma, OddWeightsAndValuesStayInside)
{
    const Image source = imageOf({{65535, 65535, 65535}, {65535, 0, 30000}, {100, 200, 300}, {0, 0, 0}});
    for (const float weight : {0.0f, 1.0f})
        for (const float extreme : {1.0e9f, -2.0f, std::nanf("")}) {
            auto params = balanceParams(extreme, extreme);
            params->lumr = params->lumg = params->lumb = weight;
            runInPlace(MP_calcPixelBalanceChroma, *params, source, 4, 1);
        }
    EXPECT_EQ(runInPlace(MP_calcPixelBalanceChroma, *balanceParams(1.0e9f, 1.0e9f), source, 4, 1),
              runInPlace(MP_calcPixelBalanceChroma, *balanceParams(1.0f, 1.0f), source, 4, 1));
}

} // namespace chroma_balance_test
