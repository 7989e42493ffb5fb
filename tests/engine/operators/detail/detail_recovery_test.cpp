#include "operators/detail/detail_recovery.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace detail_recovery_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kIntensityRow = 1, kMaskRow = 2, kLayerRow = 3;

class DetailRecovery : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Luminance weights that give a grey pixel its own value in the plane, and a square
    // kernel of half-width `reach` (columns -reach, -reach + 4, .. on the grid).
    static std::unique_ptr<MP_Params> recoverParams(float radius, int reach, float intensity, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 2.0f;
        for (int dy = -std::min(reach, MP_MAX_KERNEL_HEIGHT); dy <= std::min(reach, MP_MAX_KERNEL_HEIGHT); ++dy)
            params->lx[MP_MAX_KERNEL_HEIGHT + dy] = int16_t(reach);
        params->lx_max = reach;
        params->p[kRadiusRow][0] = radius;
        params->p[kIntensityRow][0] = intensity;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }

    // Runs the operator by name with `reference` as source and a copy of `working` as
    // destination, and checks that the reference stays as it was.
    static Image recovered(const MP_Params &settings, Image reference, Image working, int width, int height)
    {
        const Image before = reference;
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelDeNoiseRecover", width, height, reference.data(), working.data(), 6,
                                     6, params.get(), -1, 0, 0),
                  0);
        EXPECT_EQ(reference, before) << "the reference was written";
        return working;
    }
};

// Reach 4 on a 9 x 1 grey row, 10000 with 40000 at x = 4, against a reference of 20000:
// x = 4 sees x = 0, 4, 8 (weights exp(-1/2), 1, exp(-1/2)), a mean deviation of 16444,
// full weight M = I; x = 0 sees x = 0 and 4 (M = 0.691 I); x = 2 sees two equal pixels
// and keeps its value. Each channel c moves to (1 - M c) c + M c (c q), q = 20000 / c.
TEST_F(DetailRecovery, WorkedGreyRow)
{
    struct Case {
        float intensity, opacity;
        std::array<double, 3> expected; // x = 0, 4, 2
    };
    const Case cases[] = {
        {0.5f, 100.0f, {10527.4, 33896.4, 10000}},
        {1.0f, 100.0f, {11054.9, 27792.8, 10000}},
        {0.5f, 50.0f, {10263.7, 36948.2, 10000}}, // the mixing path
        {0.0f, 100.0f, {10000, 40000, 10000}},
    };
    std::vector<uint16_t> row(9, 10000);
    row[4] = 40000;
    for (const Case &c : cases) {
        auto params = recoverParams(0.081f, 4, c.intensity);
        setLayer(*params, kLayerRow, 0.0f, c.opacity);
        const Image result = recovered(*params, greyRow(std::vector<uint16_t>(9, 20000)), greyRow(row), 9, 1);
        const size_t at[3] = {0, 4, 2};
        for (int i = 0; i < 3; ++i)
            expectNear(pixelAt(result, at[i]), {c.expected[i], c.expected[i], c.expected[i]}, 2.0, "grey row");
    }
}

// One buffer as reference and working image, a flat working image, a mask of 0 and an
// intensity of 0 each leave the image as it was; values from a preset outside 0..1 count
// as the nearest end.
TEST_F(DetailRecovery, CasesThatKeepThePicture)
{
    constexpr int width = 13, height = 11;
    const Image working = gentleImage(width, height);
    const Image reference = patternImage(width, height);
    Image kept(working.size());
    std::transform(working.begin(), working.end(), kept.begin(), converted);

    // In place q = 1, and (1 - M c) c + M c c differs from c by float rounding alone.
    const Image inPlace = runInPlace(MP_calcPixelDeNoiseRecover, *recoverParams(0.2f, 8, 1.0f), working, width, height);
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_NEAR(inPlace[i], kept[i], 1) << i;
    const Image flat(working.size(), 30000);
    EXPECT_EQ(recovered(*recoverParams(0.2f, 8, 1.0f), reference, flat, width, height), flat);
    EXPECT_EQ(recovered(*recoverParams(0.2f, 8, 1.0f, 0.0f), reference, working, width, height), kept);
    EXPECT_EQ(
        recovered(*recoverParams(0.2f, 8, std::numeric_limits<float>::quiet_NaN()), reference, working, width, height),
        kept);
    EXPECT_EQ(recovered(*recoverParams(0.2f, 8, -3.0f), reference, working, width, height), kept);
    EXPECT_EQ(recovered(*recoverParams(0.2f, 8, 7.0f), reference, working, width, height),
              recovered(*recoverParams(0.2f, 8, 1.0f), reference, working, width, height));
}

// The mixing path with a mode that has no meaning equals the direct rows; panorama mode
// lets the left edge see the right one.
TEST_F(DetailRecovery, DirectRowsEqualTheMixAndPanoramaWraps)
{
    constexpr int width = 37, height = 29;
    const Image reference = gentleImage(width, height);
    const Image working = patternImage(width, height);
    auto params = recoverParams(0.2f, 8, 0.8f);
    const Image direct = recovered(*params, reference, working, width, height);
    EXPECT_NE(direct, working);
    setLayer(*params, kLayerRow, 48.0f);
    EXPECT_EQ(recovered(*params, reference, working, width, height), direct);

    std::vector<uint16_t> row(9, 10000);
    row[5] = 40000;
    auto wide = recoverParams(0.081f, 4, 1.0f);
    const Image plain = recovered(*wide, greyRow(std::vector<uint16_t>(9, 20000)), greyRow(row), 9, 1);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = recovered(*wide, greyRow(std::vector<uint16_t>(9, 20000)), greyRow(row), 9, 1);
    const uint16_t keptValue = converted(10000);
    EXPECT_EQ(pixelAt(plain, 0), (Pixel{keptValue, keptValue, keptValue}));
    EXPECT_GT(pixelAt(wrapped, 0)[0], 10100) << "offset -4 of x = 0 wraps to x = 5";
}

// The largest reach and reach 1 (whose grid keeps only the row above: the top row has no
// sample and keeps its colour) on tiny pictures neither crash nor read outside them; an
// aborted run reports the abort.
TEST_F(DetailRecovery, ExtremeReachesOnTinyPictures)
{
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}}) {
            const Image reference = gentleImage(width, height);
            const Image working = patternImage(width, height);
            EXPECT_EQ(recovered(*recoverParams(1.0f, 50, 1.0f), reference, working, width, height).size(),
                      working.size());
            auto widest = recoverParams(1.0f, 500, 1.0f);
            widest->unit_kernel_multiplier = 40.0f; // far beyond the 500 rows of the kernel
            MP_CalcKernelLx(2000, widest.get());    // the runner's record for such a reach
            setLayer(*widest, kLayerRow, 0.0f, 70.0f);
            EXPECT_EQ(recovered(*widest, reference, working, width, height).size(), working.size());
        }
    }
    MP_UI_SetPanoramaMode(0);
    Image reference = gentleImage(8, 6), aborted = patternImage(8, 6);
    auto params = recoverParams(0.2f, 8, 1.0f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelDeNoiseRecover(8, 6, reference.data(), aborted.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(aborted, patternImage(8, 6)) << "an aborted run left the working image as it was";

    const Image working = patternImage(5, 4);
    const Image result = recovered(*recoverParams(0.02f, 1, 1.0f), gentleImage(5, 4), working, 5, 4);
    for (size_t x = 0; x < 5; ++x) {
        const Pixel before = pixelAt(working, x);
        EXPECT_EQ(pixelAt(result, x), (Pixel{converted(before[0]), converted(before[1]), converted(before[2])}));
    }
}

} // namespace detail_recovery_test
