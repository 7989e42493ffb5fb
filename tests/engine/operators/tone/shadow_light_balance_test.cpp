#include "operators/tone/shadow_light_balance.h"

#include "tone_fixtures.h"

#include <cstdio>

namespace shadow_light_balance_test {

using namespace tone_test;

class ShadowLightBalance : public ToneOperatorTest
{
};

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// Sliders 0..1 (amount = 2 x slider); `amounts` holds one pair for the luminance operator
// and three pairs (red, green, blue) for the per-channel one.
Image runBalance(Entry entry, const std::vector<float> &amounts, int width, int height, const Image &source,
                 float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    for (size_t row = 0; row < amounts.size(); ++row)
        params->p[row][0] = amounts[row];
    setLayer(*params, int(amounts.size()), mode, opacity);
    Image out(source.size(), 0);
    Image input = source;
    EXPECT_EQ(entry(width, height, input.data(), out.data(), 6, 6, params.get()), 0);
    EXPECT_EQ(input, source);
    return out;
}

const Pixel kBackground{20000, 30000, 40000};
const Pixel kDarkGrey{600, 900, 1200};
const Pixel kBright{60000, 61000, 62000};

// 40 x 35 = 1400 samples (every pixel, the shorter side is below 500). At amount 1 the
// cuts are 3 samples from the bottom and 4 from the top. The three darkest means lie in
// bins 0, 899 and 2999; only samples strictly below the bin of the cut (2999) have a mean
// at or below the shadow point, so black and dark grey are the dark samples: dark averages
// (300, 450, 600). The four brightest all reach the light point (bin 58999): light
// averages (61883.75, 62383.75, 62883.75). Everything else is background.
Image balanceFixture()
{
    Image image;
    for (int i = 0; i < 40 * 35; ++i)
        image.insert(image.end(), kBackground.begin(), kBackground.end());
    const std::vector<Pixel> special{{0, 0, 0},
                                     kDarkGrey,
                                     {3000, 3000, 3000},
                                     {65535, 65535, 65535},
                                     {64000, 64000, 64000},
                                     kBright,
                                     {58000, 59000, 60000}};
    for (size_t i = 0; i < special.size(); ++i)
        std::copy(special[i].begin(), special[i].end(), image.begin() + long(i * 97 * 3));
    return image;
}

TEST_F(ShadowLightBalance, HandWorkedPointsOnBothPaths)
{
    struct Case {
        Entry entry;
        std::vector<float> amounts;
        std::array<double, 3> background, darkGrey, bright;
        const char *what;
    };
    const Case cases[] = {
        // Each channel maps its dark average to 0 and its light average to 1.
        {MP_calcPixelBalanceRGBShadowLight,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {20963.96, 31268.24, 41456.7},
         {319.25, 476.17, 631.32},
         {63530.39, 64070.79, 64605.12},
         "per channel, defaults"},
        // Half the red shadow amount: red's low point is 150, the cut is unchanged.
        {MP_calcPixelBalanceRGBShadowLight,
         {0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {21072.26, 31268.24, 41456.7},
         {477.71, 476.17, 631.32},
         {63535.26, 64070.79, 64605.12},
         "per channel, half red shadows"},
        // Softened points: d -> 1 - (1 - d)^(1 - 600/65535), h -> h^(61883.75/65535).
        {MP_calcPixelBalanceShadowLight,
         {0.5f, 0.5f},
         {20898.77, 31184.16, 41362.63},
         {321.12, 479.15, 635.54},
         {63326.91, 63893.95, 64455.31},
         "luminance, defaults"},
    };
    const Image source = balanceFixture();
    for (const Case &c : cases) {
        for (float mode : {0.0f, 48.0f}) {
            const Image out = runBalance(c.entry, c.amounts, 40, 35, source, mode);
            expectNear(pixelAt(out, 10), c.background, 1.0, c.what);
            expectNear(pixelAt(out, 97), c.darkGrey, 1.0, c.what);
            expectNear(pixelAt(out, 5 * 97), c.bright, 1.0, c.what);
            EXPECT_EQ(pixelAt(out, 0), (Pixel{0, 0, 0})) << c.what;
            EXPECT_EQ(pixelAt(out, 3 * 97), (Pixel{65535, 65535, 65535})) << c.what;
        }
    }
}

TEST_F(ShadowLightBalance, FlatRedAndNeutralImages)
{
    const auto uniform = [](const Pixel &p, int count) { return imageOf(std::vector<Pixel>(size_t(count), p)); };
    // Flat mid-grey: every sample is light and none dark. The luminance operator softens
    // h = 0.50000763 to h^h, so grey becomes h^(1 - h) of full scale; per channel it
    // becomes white.
    const Image grey = uniform({32768, 32768, 32768}, 64);
    expectNear(pixelAt(runBalance(MP_calcPixelBalanceShadowLight, {0.5f, 0.5f}, 8, 8, grey), 5),
               {46340.84, 46340.84, 46340.84}, 1.0, "luminance, flat grey");
    EXPECT_EQ(pixelAt(runBalance(MP_calcPixelBalanceRGBShadowLight, std::vector<float>(6, 0.5f), 8, 8, grey), 5),
              (Pixel{65535, 65535, 65535}));

    // Pure red: green and blue have no range (low = high = 0) and stay 0.
    const Image red = uniform({65535, 0, 0}, 64);
    EXPECT_EQ(runBalance(MP_calcPixelBalanceRGBShadowLight, std::vector<float>(6, 0.5f), 8, 8, red), red);
    EXPECT_EQ(runBalance(MP_calcPixelBalanceShadowLight, {1.0f, 1.0f}, 8, 8, red), red);

    // Amounts 0 keep the points at 0 and 1: only the store's truncation remains.
    const Image source = balanceFixture();
    for (const auto &[entry, amounts] : {std::pair<Entry, std::vector<float>>{MP_calcPixelBalanceShadowLight, {0, 0}},
                                         {MP_calcPixelBalanceRGBShadowLight, std::vector<float>(6, 0.0f)}}) {
        const Image out = runBalance(entry, amounts, 40, 35, source);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], converted(source[i])) << "value " << i;
    }
}

TEST_F(ShadowLightBalance, LargeImagesAreSampledOnACoarserGrid)
{
    // White on every odd row and column, grey elsewhere. With every sample (shorter side
    // 500) a quarter of the samples are white, and grey keeps its value; from 501 on only
    // even rows and columns are sampled, the image looks flat, and grey becomes white.
    for (const auto &[side, expected] : {std::pair<int, uint16_t>{500, converted(30000)}, {600, 65535}}) {
        Image image(size_t(side) * size_t(side) * 3, 30000);
        for (int y = 1; y < side; y += 2)
            for (int x = 1; x < side; x += 2)
                std::fill_n(image.begin() + (long(y) * side + x) * 3, 3, uint16_t(65535));
        const Image out = runBalance(MP_calcPixelBalanceRGBShadowLight, std::vector<float>(6, 0.5f), side, side, image);
        // Grey times the reciprocal of itself may land one below white.
        EXPECT_NEAR(out[0], expected, 1.0) << "side " << side;
        EXPECT_EQ(out[(size_t(side) + 1) * 3], 65535) << "side " << side;
    }
}

TEST_F(ShadowLightBalance, ToneMapperCallInPlaceWithOpacity)
{
    // The tone mapper's record: amounts, mode 0, an opacity, no geometry, in place.
    const Image source = balanceFixture();
    const Image full = runBalance(MP_calcPixelBalanceShadowLight, {0.5f, 0.5f}, 40, 35, source);
    auto params = makeParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    setLayer(*params, 2, 0.0f, 60.0f);
    Image image = source;
    EXPECT_EQ(MP_calcPixelBalanceShadowLight(40, 35, image.data(), image.data(), 6, 6, params.get()), 0);
    // The mix takes the stretched colour before it is clamped, so only values that the
    // stretch keeps inside the range mix to the plain blend.
    for (size_t i = 0; i < image.size(); ++i) {
        if (full[i] > 0 && full[i] < 65535) {
            ASSERT_NEAR(image[i], 0.4 * source[i] + 0.6 * full[i], 1.0) << "value " << i;
        }
    }
    // Red 64000 lies beyond red's light point: 0.4 x 0.977 + 0.6 x 1.031 passes 1 and
    // clamps, where a blend of the clamped stretch would give 64921.
    EXPECT_EQ(pixelAt(image, 4 * 97)[0], 65535);

    for (float opacity : {100.0f, 70.0f}) {
        auto luminance = makeParams();
        luminance->p[0][0] = 0.7f;
        luminance->p[1][0] = 0.9f;
        setLayer(*luminance, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelBalanceShadowLight", *luminance);
        auto perChannel = makeParams();
        for (int row = 0; row < 6; ++row)
            perChannel->p[row][0] = 0.3f + 0.1f * float(row);
        setLayer(*perChannel, 6, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelBalanceRGBShadowLight", *perChannel);
    }
}

// The sampled points are taken on every band's share of the sample grid; the averages
// must come out to the bit whatever the thread count, also where their sums grow large
// enough to round (a flat, bright picture makes every sample light). The hashes were
// recorded from the sampling on one thread.
TEST_F(ShadowLightBalance, SampledPointsKeepEveryBitAtEveryThreadCount)
{
    const auto fnv1a = [](const Image &image) {
        uint64_t h = 1469598103934665603ull;
        for (uint16_t v : image) {
            h = (h ^ (v & 0xffu)) * 1099511628211ull;
            h = (h ^ (v >> 8)) * 1099511628211ull;
        }
        return h;
    };
    // Noise over the whole range on the coarser grid (every second row and column), and a
    // picture whose every sample has the same mean, so that all of them are light: red
    // then sums values of 1..5 into a total past 2^14, where a double rounds them.
    const auto noise = [](int width, int height) {
        Image image(size_t(width) * size_t(height) * 3);
        uint32_t state = 0x2545F491u;
        for (uint16_t &v : image) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            v = uint16_t(state >> 16);
        }
        return image;
    };
    const auto levels = [](int width, int height) {
        Image image;
        for (int i = 0; i < width * height; ++i) {
            const uint16_t k = uint16_t(i / 2 % 5);
            if (i % 2 == 0)
                image.insert(image.end(), {uint16_t(1 + k), 32767, uint16_t(65535 - k)});
            else
                image.insert(image.end(), {32767, 32767, 32769});
        }
        return image;
    };
    struct Case {
        Entry entry;
        std::vector<float> amounts;
        int width, height;
        Image (*picture)(int, int);
        float mode;
        uint64_t hash;
    };
    const Case cases[] = {
        {MP_calcPixelBalanceShadowLight, {0.9f, 0.8f}, 1100, 520, +noise, 0.0f, 0x93c07ae9584977ecull},
        {MP_calcPixelBalanceRGBShadowLight,
         {0.9f, 0.4f, 0.3f, 0.8f, 0.7f, 0.95f},
         1100,
         520,
         +noise,
         48.0f,
         0x237114361c48c28eull},
        {MP_calcPixelBalanceShadowLight, {0.5f, 0.5f}, 350, 200, +levels, 0.0f, 0xa0eb6d79ac4cee83ull},
        {MP_calcPixelBalanceRGBShadowLight, std::vector<float>(6, 0.5f), 350, 200, +levels, 0.0f,
         0x3ff2aaa8137507f3ull},
        {MP_calcPixelBalanceShadowLight, {0.3f, 0.4f}, 350, 200, +levels, 48.0f, 0xdbb9ea6f143ca503ull},
    };
    const bool print = std::getenv("QM_PRINT_BALANCE_HASHES") != nullptr;
    for (const int threads : {1, 3, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            const uint64_t hash =
                fnv1a(runBalance(c.entry, c.amounts, c.width, c.height, c.picture(c.width, c.height), c.mode));
            if (print) {
                if (threads == 1)
                    std::printf("0x%016llxull\n", static_cast<unsigned long long>(hash));
                continue;
            }
            EXPECT_EQ(hash, c.hash) << c.width << " x " << c.height << ", " << threads << " threads";
        }
    }
    MP_UI_Init("", 4, 1920, 1080);
}

} // namespace shadow_light_balance_test
