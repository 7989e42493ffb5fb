#include "operators/tone/composite_passes.h"

#include "core/task_queue.h"
#include "tone_fixtures.h"

#include <numeric>

namespace composite_passes_test {

using namespace tone_test;

class CompositePasses : public ToneOperatorTest
{
};

// Runs `worker` over all rows of the job in `bands` single-pass bands.
void runBands(MP_TaskFunc worker, MP_CompositeJob &job, int bands)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, job.height, bands);
}

MP_CompositeJob jobFor(int width, int height, const uint16_t *source, uint16_t *destination)
{
    MP_CompositeJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    return job;
}

TEST_F(CompositePasses, PastelLiftsValueAndPullsDownSaturation)
{
    // Expected colours worked out from the hue-saturation-value round trip in double
    // precision: V' = V^(1 - 0.9 p), S' = S (1 - 0.7125 p), at least 0.001.
    struct Case {
        Pixel in;
        float amount;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {{65535, 0, 0}, 1.0f, {65535, 46693.7, 46693.7}, "red, sector 0, S' = 0.2875"},
        {{32768, 32768, 32768}, 1.0f, {61146.4, 61085.3, 61085.3}, "grey lifted to 0.5^0.1, S' = 0.001"},
        {{10000, 30000, 50000}, 0.5f, {27389.8, 41931.7, 56473.7}, "blue, sector 3"},
        {{60000, 20000, 40000}, 0.25f, {61203.1, 27668.9, 44436.0}, "magenta, sector 5"},
        {{0, 0, 0}, 1.0f, {0, 0, 0}, "black stays black"},
    };
    for (const Case &c : cases) {
        Image image = imageOf({c.in});
        MP_CompositeJob job = jobFor(1, 1, image.data(), image.data());
        job.pastelAmount = c.amount;
        runBands(MP_CalcPastelRows, job, 1);
        expectNear(pixelAt(image, 0), c.expected, 1.0, c.what);
    }
}

TEST_F(CompositePasses, PastelAtZeroGivesTheColourBack)
{
    constexpr int width = 23, height = 17;
    const Image source = patternImage(width, height);
    Image destination(source.size());
    MP_CompositeJob job = jobFor(width, height, source.data(), destination.data());
    job.pastelAmount = 0.0f;
    runBands(MP_CalcPastelRows, job, 4);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(destination[i], source[i], 1.0) << "value " << i;
}

TEST_F(CompositePasses, OpacityBlendInFourteenBits)
{
    struct Case {
        float opacity;
        uint16_t source, processed, expected;
    };
    const Case cases[] = {
        {1.0f, 1000, 50000, 50000},
        {0.0f, 1000, 50000, 1000},
        {0.5f, 1000, 50000, 25500},
        {0.3f, 1000, 50000, 15699}, // w14 = 4915
        {0.5f, 65535, 65535, 65535},
        // Outside 0..1 the weight is held at its ends instead of wrapping past 16 bits.
        {1.5f, 1000, 50000, 50000},
        {-0.5f, 1000, 50000, 1000},
    };
    for (const Case &c : cases) {
        const Image source(3, c.source);
        const Image processed(3, c.processed);
        Image destination(3, 7);
        MP_CompositeJob job = jobFor(1, 1, source.data(), destination.data());
        job.processed = processed.data();
        job.opacity = c.opacity;
        runBands(MP_CalcOpacityBlendRows, job, 1);
        EXPECT_EQ(destination, Image(3, c.expected)) << "opacity " << c.opacity;
    }
}

TEST_F(CompositePasses, HistogramCountsEveryChannelPerSlice)
{
    // Three rows, one band (slice) each; the slices start out full of stale counts.
    const Image source =
        imageOf({{0, 0, 0}, {5, 6, 7}, {65535, 65535, 5}, {7, 7, 7}, {100, 200, 300}, {100, 5, 65535}});
    std::vector<uint32_t> histogram(3 * MP_HISTOGRAM_BINS, 9);
    MP_CompositeJob job = jobFor(2, 3, source.data(), nullptr);
    job.histogram = histogram.data();
    runBands(MP_CalcRGBHistogramRows, job, 3);

    auto count = [&](int slice, int value) { return histogram[size_t(slice) * MP_HISTOGRAM_BINS + size_t(value)]; };
    EXPECT_EQ(count(0, 0), 3u);
    EXPECT_EQ(count(0, 5), 1u);
    EXPECT_EQ(count(0, 7), 1u);
    EXPECT_EQ(count(1, 65535), 2u);
    EXPECT_EQ(count(1, 5), 1u);
    EXPECT_EQ(count(1, 7), 3u);
    EXPECT_EQ(count(2, 100), 2u);
    EXPECT_EQ(count(2, 65535), 1u);
    for (int slice = 0; slice < 3; ++slice) {
        const auto first = histogram.begin() + slice * MP_HISTOGRAM_BINS;
        EXPECT_EQ(std::accumulate(first, first + MP_HISTOGRAM_BINS, uint64_t(0)), 6u) << "slice " << slice;
    }
}

struct Planes {
    std::vector<uint16_t> flatness, grey;
};

Planes flatnessOf(const Image &source, int width, int height, int bands)
{
    Planes planes{std::vector<uint16_t>(size_t(width) * height, 1), std::vector<uint16_t>(size_t(width) * height, 1)};
    MP_CompositeJob job = jobFor(width, height, source.data(), planes.flatness.data());
    job.greyPlane = planes.grey.data();
    runBands(MP_CalcFlatnessMapRows, job, bands);
    return planes;
}

TEST_F(CompositePasses, FlatnessFromTheSevenBySevenNeighbourhood)
{
    // A flat field: flatness 1 everywhere, the grey plane the channel mean.
    const Planes flat = flatnessOf(Image(8 * 6 * 3, 20000), 8, 6, 2);
    EXPECT_EQ(flat.flatness, std::vector<uint16_t>(48, 65535));
    EXPECT_EQ(flat.grey, std::vector<uint16_t>(48, 20000));

    // One bright corner pixel in a black 8 x 8 image. At the corner only the 4 x 4 pixels
    // inside the image count: 15 differences of 13440 give (201600 / 3) / 16 = 4200, so
    // dev = 0.06409, v = 0.04009 and flatness = 1 - 2 sqrt(v) = 0.59955.
    Image corner(8 * 8 * 3, 0);
    corner[0] = 4000;
    corner[1] = 4480;
    corner[2] = 4960;
    const Planes c = flatnessOf(corner, 8, 8, 3);
    EXPECT_NEAR(c.flatness[0], 39291, 1);
    EXPECT_EQ(c.grey[0], 4480);
    EXPECT_EQ(c.flatness[1 * 8 + 1], 65535) << "a 5 x 5 neighbourhood with one difference stays flat";
    EXPECT_EQ(c.grey[1], 0);

    // A vertical edge, left half 20000: an inner pixel next to it sees 21 of 49 neighbours
    // 60000 away, so dev = 0.13079 and flatness 0.34120.
    Image edge(10 * 10 * 3, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            for (int ch = 0; ch < 3; ++ch)
                edge[size_t(y * 10 + x) * 3 + size_t(ch)] = 20000;
    const Planes e = flatnessOf(edge, 10, 10, 1);
    EXPECT_NEAR(e.flatness[5 * 10 + 4], 22360, 2);
    EXPECT_EQ(e.flatness[5 * 10 + 0], 65535) << "four columns from the edge";
}

TEST_F(CompositePasses, FlatnessIsTheSameForAnyBandSplit)
{
    // Bands read three rows beyond their ends; a split must not change a single value.
    constexpr int width = 31, height = 23;
    Image source = patternImage(width, height);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t(source[i] / 4 + 20000); // textured, from flat to busy
    const Planes whole = flatnessOf(source, width, height, 1);
    for (int bands : {2, 5, 23}) {
        const Planes split = flatnessOf(source, width, height, bands);
        EXPECT_EQ(split.flatness, whole.flatness) << bands << " bands";
        EXPECT_EQ(split.grey, whole.grey) << bands << " bands";
    }
    const auto flatCount = std::count(whole.flatness.begin(), whole.flatness.end(), 65535);
    EXPECT_LT(flatCount, width * height) << "the pattern should not be flat everywhere";
}

TEST_F(CompositePasses, FlattenWeightsPeakAtTheTargetLuminance)
{
    struct Case {
        float target, strength, width;
        int index;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.0f, 32768, 16382}, // next to the target
        {0.5f, 1.0f, 0.0f, 26000, 0},     // beyond 0.1 away: outside the band
        {0.5f, 1.0f, 0.0f, 0, 0},         {0.5f, 1.0f, 0.0f, 65535, 0},
        {0.05f, 1.0f, 0.0f, 0, 11584},    // half the band: sqrt(0.5)
        {0.05f, 0.5f, 0.0f, 0, 5792},     // strength halves the weight
        {0.25f, 1.0f, 1.0f, 0, 0},        // width 1: the band reaches 0.25
        {0.25f, 1.0f, 1.0f, 8192, 11584}, // and is half-way at 0.125
        {0.5f, 0.0f, 0.5f, 32768, 0},     // strength 0: no weight anywhere
    };
    for (const Case &c : cases) {
        MP_FillFlattenWeightTable(c.target, c.strength, c.width);
        EXPECT_NEAR(MP_FlattenWeightTable[c.index], c.expected, 1)
            << "target " << c.target << " strength " << c.strength << " width " << c.width << " at " << c.index;
    }
}

TEST_F(CompositePasses, FlattenBlendMovesFlatTargetPixelsToThePoweredImage)
{
    // Pixel 0: flat and at the target grey, so e = m = 16383 and gamma 2 turns 50000 into
    // 38147; inner = 38145, result = 38143. Pixel 1: no flatness, so it takes the source.
    // Pixel 2: flat but far from the target, so it takes the source too.
    const Image source = imageOf({{10000, 10000, 10000}, {10000, 20000, 30000}, {5000, 5000, 5000}});
    Image processed = imageOf({{50000, 50000, 50000}, {60000, 60000, 60000}, {40000, 40000, 40000}});
    const std::vector<uint16_t> flatness{65535, 0, 65535};
    std::vector<uint16_t> grey{30000, 30000, 60000};
    MP_FillFlattenWeightTable(30000.0f / 65535.0f, 1.0f, 0.0f);
    ASSERT_EQ(MP_FlattenWeightTable[30000], 16383);
    MP_CompositeJob job = jobFor(3, 1, source.data(), processed.data());
    job.processed = flatness.data();
    job.greyPlane = grey.data();
    job.curveExponent = 2.0f;
    runBands(MP_CalcFlattenBlendRows, job, 1);
    EXPECT_EQ(processed, imageOf({{38143, 38143, 38143}, {10000, 20000, 30000}, {5000, 5000, 5000}}));

    // Strength 0: the weight table is empty and the blend returns the source everywhere.
    Image again = imageOf({{50000, 50000, 50000}, {60000, 60000, 60000}, {40000, 40000, 40000}});
    MP_FillFlattenWeightTable(30000.0f / 65535.0f, 0.0f, 0.0f);
    job.destination = again.data();
    runBands(MP_CalcFlattenBlendRows, job, 1);
    EXPECT_EQ(again, source);
}

} // namespace composite_passes_test
