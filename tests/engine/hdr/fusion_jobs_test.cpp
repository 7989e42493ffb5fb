#include "hdr/fusion_jobs.h"

#include "hdr/deghost_table.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace fusion_jobs_test {

using Image = std::vector<uint16_t>;
using Plane = std::vector<uint16_t>;
using Corrections = std::vector<int16_t>;

constexpr uint16_t kGuard = 0xBEEF;

class FusionJobsTest : public ::testing::Test
{
protected:
    void SetUp() override { std::memset(MP_DeGhostTable, 0, sizeof(MP_DeGhostTable)); }
    void TearDown() override { std::memset(MP_DeGhostTable, 0, sizeof(MP_DeGhostTable)); }

    // A record of w x h over the given exposures (image, weight plane, corrections).
    struct Series {
        std::vector<Image> images;
        std::vector<Plane> weights;
        std::vector<Corrections> corrections;
        Image output;
        Plane outputPlane;
        HDRFusionParams record;

        Series(int w, int h, std::vector<Image> imagesIn, std::vector<Plane> weightsIn, std::vector<Corrections> corr)
            : images(std::move(imagesIn)), weights(std::move(weightsIn)), corrections(std::move(corr)),
              output(size_t(w) * h * 3, kGuard), outputPlane(size_t(w) * h, kGuard)
        {
            record.width = w;
            record.height = h;
            for (size_t k = 0; k < images.size(); ++k) {
                HDRFusionExposure entry;
                entry.image = images[k].data();
                entry.weightPlane = weights[k].data();
                entry.deGhostPlane = corrections[k].data();
                record.exposures.push_back(entry);
            }
            record.outputImage = output.data();
            record.outputPlane = outputPlane.data();
        }
    };
};

TEST_F(FusionJobsTest, FusionWeighsTheExposuresByTheirPlanes)
{
    // Weights 1000 and 3000: 2^31 / 4000 = 536870 per unit, so 10000 and 20000 fuse to
    // (10000 x 536870000 + 20000 x 1610610000) >> 31 = 17499 (the scaling truncates).
    Series two(1, 1, {{10000, 10000, 10000}, {20000, 20000, 20000}}, {{1000}, {3000}}, {{0}, {0}});
    MP_CalcHDRFusionRows(&two.record, 0, 1);
    EXPECT_EQ(two.output, (Image{17499, 17499, 17499}));

    // One exposure comes back within two units, whatever its weights: the weight times its
    // truncated scale 2^31 / weight falls short of 2^31 by up to weight - 1, which costs a
    // bright channel almost 2 units before the final shift truncates.
    const int w = 17, h = 9;
    const Image image = qm_test::patternImage(w, h);
    Plane weights(size_t(w) * h);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = uint16_t(1 + (i * 4099) % 65535);
    Series one(w, h, {image}, {weights}, {Corrections(weights.size(), 0)});
    MP_CalcHDRFusionRows(&one.record, 0, h);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_NEAR(one.output[i], image[i], 2) << i;
}

TEST_F(FusionJobsTest, FusionCountsEveryExposureWithAtLeastTheLeastWeight)
{
    // A correction that takes the weight below 0 leaves it 32, as much as the other's 32.
    MP_DeGhostTable[32768 - 500] = -1000;
    Series series(1, 1, {{10000, 10000, 10000}, {30000, 30000, 30000}}, {{1}, {32}}, {{-500}, {0}});
    MP_CalcHDRFusionRows(&series.record, 0, 1);
    EXPECT_EQ(series.output, (Image{20000, 20000, 20000}));
}

TEST_F(FusionJobsTest, BandsWriteOnlyTheirRowsAndNothingWithoutInputs)
{
    const int w = 5, h = 6;
    const Image image = qm_test::patternImage(w, h);
    Series series(w, h, {image}, {Plane(size_t(w) * h, 100)}, {Corrections(size_t(w) * h, 0)});
    MP_CalcHDRFusionRows(&series.record, 2, 4);
    MP_CalcLuminanceFalseColorMap(&series.record, 4, 4); // an empty band
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * 3; ++i) {
            const size_t at = size_t(y) * w * 3 + size_t(i);
            if (y == 2 || y == 3)
                EXPECT_NEAR(series.output[at], image[at], 2);
            else
                EXPECT_EQ(series.output[at], kGuard) << y;
        }
    }
    // An incomplete entry does not count; with none left, and without an output image,
    // nothing is written.
    Series incomplete(w, h, {image}, {Plane(size_t(w) * h, 100)}, {Corrections(size_t(w) * h, 0)});
    incomplete.record.exposures[0].deGhostPlane = nullptr;
    MP_CalcHDRFusionRows(&incomplete.record, 0, h);
    MP_CalcHDRPlaneRows(&incomplete.record, 0, h, 0);
    incomplete.record.exposures[0].image = nullptr;
    MP_CalcLuminanceFalseColorMap(&incomplete.record, 0, h);
    EXPECT_EQ(incomplete.output, Image(size_t(w) * h * 3, kGuard));
    EXPECT_EQ(incomplete.outputPlane, Plane(size_t(w) * h, kGuard));
    series.record.outputImage = nullptr;
    MP_CalcLuminanceFalseColorMap(&series.record, 0, h);
    MP_CalcHDRFusionRows(&series.record, 0, h);
}

TEST_F(FusionJobsTest, FalseColoursFollowTheMeanBrightness)
{
    struct Case {
        std::vector<Image> pixels;
        Image colour;
    };
    const Case cases[] = {
        {{{0, 0, 0}}, {65535, 0, 65535}},                                   // magenta for black
        {{{65535, 65535, 65535}}, {65535, 1279, 0}},                        // entry 255 near red
        {{{32768, 32768, 32768}}, {0, 65535, 32767}},                       // entry 128
        {{{65535, 65535, 65535}, {65535, 65535, 65535}}, {65535, 1279, 0}}, // the mean of two
        {{{13107, 13107, 13107}}, {255, 0, 65535}},                         // entry 51
        {{{0, 0, 0}, {26624, 26624, 26624}}, {0, 1023, 65535}},             // entry 52 = (104 x 32768) >> 16
    };
    for (const Case &c : cases) {
        std::vector<Plane> weights(c.pixels.size(), Plane{1000});
        std::vector<Corrections> corrections(c.pixels.size(), Corrections{0});
        Series series(1, 1, c.pixels, weights, corrections);
        MP_CalcLuminanceFalseColorMap(&series.record, 0, 1);
        EXPECT_EQ(series.output, c.colour) << c.pixels[0][0] << " with " << c.pixels.size() << " images";
    }
}

TEST_F(FusionJobsTest, PlaneRowsHoldTheFirstExposuresWeight)
{
    Series series(2, 1, {{0, 0, 0, 0, 0, 0}}, {{1000, 60000}}, {{-100, 4000}});
    MP_CalcHDRPlaneRows(&series.record, 0, 1, 0);
    EXPECT_EQ(series.outputPlane, (Plane{800, 65535}));
    MP_CalcHDRPlaneRows(&series.record, 0, 1, 1);
    EXPECT_EQ(series.outputPlane, (Plane{64735, 0}));
}

TEST_F(FusionJobsTest, BoxAverageHalvesAndClipsAtTheEdges)
{
    // v(x, y) = 10 x - 100 y on 4 x 4, halved: factor 2, boxes of 3 x 3 around every second
    // value, clipped at the top and left.
    std::vector<int16_t> source(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source[size_t(y) * 4 + x] = int16_t(10 * x - 100 * y);
    std::vector<int16_t> half(2 * 3, 777); // stride 3: the third value of a row stays
    MP_ResampleShort16BoxAverage(2, 2, 3, 4, 4, 0, 0, 4, 4, source.data(), half.data());
    // (0, 0): x 0..1, y 0..1 -> 5 - 50; (1, 0): x 1..3 -> 20 - 50; (0, 1): y 1..3 -> 5 - 200.
    EXPECT_EQ(half, (std::vector<int16_t>{-45, -30, 777, -195, -180, 777}));

    // A rectangle beyond the source: empty boxes give 0; null planes and empty sizes do nothing.
    std::vector<int16_t> outside(4, 777);
    MP_ResampleShort16BoxAverage(2, 2, 2, 4, 4, 10, 10, 14, 14, source.data(), outside.data());
    EXPECT_EQ(outside, std::vector<int16_t>(4, 0));
    std::vector<int16_t> untouched(4, 777);
    MP_ResampleShort16BoxAverage(0, 2, 2, 4, 4, 0, 0, 4, 4, source.data(), untouched.data());
    MP_ResampleShort16BoxAverage(2, 2, 2, 4, 4, 0, 0, 4, 4, nullptr, untouched.data());
    MP_ResampleShort16BoxAverage(2, 2, 2, 4, 4, 0, 0, 4, 4, source.data(), nullptr);
    EXPECT_EQ(untouched, std::vector<int16_t>(4, 777));
}

} // namespace fusion_jobs_test
