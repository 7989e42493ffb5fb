#include "operators/tone/color_tables.h"

#include "core/simd_dispatch.h"
#include "tone_fixtures.h"

#include <cmath>
#include <functional>

namespace color_tables_test {

using namespace tone_test;

using Table = std::vector<float>;
using Rgb = std::array<float, 3>;

class ColorTables : public ToneOperatorTest
{
};

Table tableOf(int n, const std::function<Rgb(float, float, float)> &entry)
{
    Table table(size_t(n) * n * n * 3);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const Rgb c = entry(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
                std::copy(c.begin(), c.end(), table.begin() + ptrdiff_t((r + g * n + b * n * n) * 3));
            }
    return table;
}

Table identity(int n)
{
    return tableOf(n, [](float r, float g, float b) { return Rgb{r, g, b}; });
}

Rgb entryAt(const Table &table, int n, int r, int g, int b)
{
    const size_t at = size_t(r + g * n + b * n * n) * 3;
    return {table[at], table[at + 1], table[at + 2]};
}

void expectEntry(const Rgb &actual, const Rgb &expected, float tolerance, const std::string &what)
{
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
}

TEST_F(ColorTables, MappingInterpolatesTrilinearlyWithRedInnermost)
{
    // Through the identity table every value comes back within the interpolation's
    // rounding; the ends of the range hit the first and last entries exactly.
    const Table id = identity(17);
    Image image =
        imageOf({{0, 0, 0}, {65535, 65535, 65535}, {1, 32768, 65534}, {4095, 4096, 61440}, {12345, 54321, 777}});
    const Image original = image;
    MP_calcLUTtoImage(int(image.size() / 3), 1, 17, id.data(), 0, image.data());
    EXPECT_EQ(pixelAt(image, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 1), (Pixel{65535, 65535, 65535}));
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(image[i], original[i], 1.0) << "value " << i;

    // A multilinear table is reproduced exactly by trilinear interpolation, so a 2-grid
    // shows which axis is which: out = (0.2 + 0.6 r g, b, 1 - r).
    const Table skew = tableOf(2, [](float r, float g, float b) { return Rgb{0.2f + 0.6f * r * g, b, 1.0f - r}; });
    Image pixels = imageOf({{32768, 16384, 65535}, {65535, 0, 0}, {0, 65535, 20000}});
    const Image in = pixels;
    MP_calcLUTtoImage(3, 1, 2, skew.data(), 0, pixels.data());
    for (size_t p = 0; p < 3; ++p) {
        const double r = in[3 * p] / 65535.0, g = in[3 * p + 1] / 65535.0, b = in[3 * p + 2] / 65535.0;
        expectNear(pixelAt(pixels, p), {(0.2 + 0.6 * r * g) * 65535, b * 65535, (1 - r) * 65535}, 1.0, "skew");
    }
}

// The mapping of one sample in the plain per-channel form: the grid cell per channel
// (the upper index held at the last entry), then red, green and blue interpolation, then
// the clamped, truncated store.
Pixel plainMapping(const Table &table, int n, const uint16_t *px)
{
    const int last = n - 1;
    int lower[3], upper[3];
    float f[3];
    for (int c = 0; c < 3; ++c) {
        const float x = float(n - 1) * (float(px[c]) * (1.0f / 65535.0f));
        const int whole = int(x);
        lower[c] = std::min(last, whole);
        upper[c] = std::min(last, lower[c] + 1);
        f[c] = x - float(whole);
    }
    const auto at = [&](int r, int g, int b, int c) { return table[size_t(r + g * n + b * n * n) * 3 + size_t(c)]; };
    Pixel out;
    for (int c = 0; c < 3; ++c) {
        const auto alongRed = [&](int g, int b) {
            return at(lower[0], g, b, c) * (1.0f - f[0]) + at(upper[0], g, b, c) * f[0];
        };
        const float lowB = alongRed(lower[1], lower[2]) * (1.0f - f[1]) + alongRed(upper[1], lower[2]) * f[1];
        const float highB = alongRed(lower[1], upper[2]) * (1.0f - f[1]) + alongRed(upper[1], upper[2]) * f[1];
        float y = lowB * (1.0f - f[2]) + highB * f[2];
        y = y > 0.0f ? y : 0.0f;
        y = y < 1.0f ? y : 1.0f;
        out[size_t(c)] = uint16_t(int(y * 65535.0f));
    }
    return out;
}

TEST_F(ColorTables, MappingEqualsThePlainFormBitForBitOnEveryInstructionSet)
{
    // Uneven entries, some beyond 0..1, so that every corner and both clamps count; samples
    // at both ends, next to them and on grid points, and a spread between; an odd count, so
    // that no chunk is full.
    const auto wobble = [](float r, float g, float b) {
        return Rgb{std::sin(7.1f * r + 3.3f * g * b) * 0.7f + 0.4f, r * r - 0.6f * g + b * 0.9f,
                   1.2f - std::cos(5.0f * b * r + g)};
    };
    std::vector<Pixel> samples = {{0, 0, 0}, {65535, 65535, 65535}, {1, 65534, 0}, {65534, 1, 65535}};
    uint32_t state = 0x12345u;
    for (int i = 0; i < 297; ++i) {
        state = state * 1664525u + 1013904223u;
        samples.push_back({uint16_t(state >> 16), uint16_t(state >> 3), uint16_t((state >> 9) * 7)});
    }
    const mp_simd::Level saved = mp_simd::level();
    for (const int n : {2, 3, 17, 33}) {
        const Table table = tableOf(n, wobble);
        std::vector<Pixel> cases = samples;
        for (int k = 0; k < n; ++k) {
            const auto onGrid = uint16_t(std::lround(65535.0 * k / (n - 1)));
            cases.push_back({onGrid, uint16_t(65535 - onGrid), onGrid});
        }
        const Image input = imageOf(cases);
        for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::supportedLevel()}) {
            mp_simd::setLevel(level);
            Image inPlace = input;
            MP_calcLUTtoImage(int(cases.size()), 1, n, table.data(), 0, inPlace.data());
            Image apart(input.size());
            MP_calcLUTtoImageFrom(int(cases.size()), 1, n, table.data(), 0, input.data(), apart.data());
            for (size_t p = 0; p < cases.size(); ++p) {
                const Pixel expected = plainMapping(table, n, input.data() + 3 * p);
                ASSERT_EQ(pixelAt(inPlace, p), expected) << "n " << n << ", pixel " << p << ", level " << int(level);
                ASSERT_EQ(pixelAt(apart, p), expected) << "n " << n << ", pixel " << p << ", level " << int(level);
            }
        }
    }
    mp_simd::setLevel(saved);
}

TEST_F(ColorTables, MappingSplitsRowsOverTheThreads)
{
    // 37 rows in several bands must all be mapped: a constant table turns every pixel to it.
    const Table flat = tableOf(5, [](float, float, float) { return Rgb{0.25f, 0.5f, 0.75f}; });
    Image image = patternImage(11, 37);
    MP_calcLUTtoImage(11, 37, 5, flat.data(), 0, image.data());
    for (size_t p = 0; p < image.size() / 3; ++p)
        expectNear(pixelAt(image, p), {16383.75, 32767.5, 49151.25}, 1.0, "flat table");
}

TEST_F(ColorTables, SettingsActOnTheGridColours)
{
    constexpr int n = 17;
    const Table id = identity(n);
    const auto constant = [](Rgb c) { return tableOf(n, [c](float, float, float) { return c; }); };
    struct Case {
        const char *what;
        Table source;
        MP_ColorTableSettings settings;
        int r, g, b; // the entry looked at
        Rgb expected;
    };
    auto settings = [](float intensity, float brightness, float contrast, float color, float skin = 0.0f,
                       float sky = 0.0f) {
        MP_ColorTableSettings s;
        s.intensity = intensity;
        s.brightness = brightness;
        s.contrast = contrast;
        s.colorStrength = color;
        s.skinProtection = skin;
        s.skyProtection = sky;
        return s;
    };
    const Case cases[] = {
        // Intensity 0 leaves the identity grid whatever the rest says.
        {"intensity 0",
         constant({0.9f, 0.1f, 0.3f}),
         settings(0.0f, 0.9f, 0.1f, 1.0f, 1.0f, 1.0f),
         16,
         8,
         2,
         {1.0f, 0.5f, 0.125f}},
        // Neutral steps: Q + (S - Q) s^2 with s^2 = intensity; within 0.001 counts as neutral.
        {"neutral",
         constant({0.9f, 0.1f, 0.3f}),
         settings(0.64f, 0.5005f, 0.4995f, 0.5f),
         4,
         8,
         12,
         {0.25f + 0.65f * 0.64f, 0.5f - 0.4f * 0.64f, 0.75f - 0.45f * 0.64f}},
        // Colour strength 0.25: factor 0.5 halves each distance from the mean 0.5.
        {"colour 0.25", constant({0.8f, 0.4f, 0.3f}), settings(1.0f, 0.5f, 0.5f, 0.25f), 3, 3, 3, {0.65f, 0.45f, 0.4f}},
        // Colour strength 1: factor 2^2.5 = 5.657.
        {"colour 1",
         constant({0.55f, 0.5f, 0.45f}),
         settings(1.0f, 0.5f, 0.5f, 1.0f),
         0,
         0,
         0,
         {0.5f + 0.05f * 5.656854f, 0.5f, 0.5f - 0.05f * 5.656854f}},
        // Brightness 1 at a grid colour of value 1: t = 0.75, x (1 - t) + t.
        {"brighter", constant({0.2f, 0.4f, 0.6f}), settings(1.0f, 1.0f, 0.5f, 0.5f), 16, 8, 0, {0.8f, 0.85f, 0.9f}},
        // Brightness 0 at a grid colour of value 0.5: t = V^2 = 0.25.
        {"darker", constant({0.2f, 0.4f, 0.6f}), settings(1.0f, 0.0f, 0.5f, 0.5f), 8, 0, 4, {0.05f, 0.1f, 0.15f}},
        // Contrast 1 at value 0.5: (x - 0.5) + x, clamped.
        {"contrast", constant({0.2f, 0.4f, 0.6f}), settings(1.0f, 0.5f, 1.0f, 0.5f), 8, 8, 8, {0.0f, 0.3f, 0.7f}},
        // Contrast at black has no weight: the entry stays the source colour.
        {"contrast at black",
         constant({0.2f, 0.4f, 0.6f}),
         settings(1.0f, 0.5f, 1.0f, 0.5f),
         0,
         0,
         0,
         {0.2f, 0.4f, 0.6f}},
        // Full sky protection at grid (0, 6/16, 1): hue 0.604167, u = sqrt(1 - 0.005167 / 0.119) = 0.97805.
        {"sky",
         constant({1.0f, 1.0f, 1.0f}),
         settings(1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f),
         0,
         6,
         16,
         {0.02195f, 0.02195f + 0.97805f * 0.375f, 1.0f}},
        // Red is outside the sky band and outside the skin band.
        {"sky, red",
         constant({0.3f, 0.3f, 0.3f}),
         settings(1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f),
         16,
         0,
         0,
         {0.3f, 0.3f, 0.3f}},
        {"skin, blue",
         constant({0.3f, 0.3f, 0.3f}),
         settings(1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f),
         0,
         0,
         16,
         {0.3f, 0.3f, 0.3f}},
    };
    for (const Case &c : cases) {
        Table destination(c.source.size(), -1.0f);
        MP_calcLUTtoLUTCalc(n, c.source.data(), destination.data(), c.settings);
        expectEntry(entryAt(destination, n, c.r, c.g, c.b), c.expected, 1e-4f, c.what);
    }

    // Intensity 0 gives the identity grid in every entry, bit for bit.
    Table destination(id.size());
    MP_calcLUTtoLUTCalc(n, constant({0.9f, 0.1f, 0.3f}).data(), destination.data(),
                        settings(0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(destination, id);

    // Skin protection pulls a skin-coloured grid entry (orange-brown) toward its grid colour.
    const Table grey = constant({0.3f, 0.3f, 0.3f});
    MP_calcLUTtoLUTCalc(n, grey.data(), destination.data(), settings(1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f));
    const Rgb skin = entryAt(destination, n, 13, 9, 6);
    // Grid colour (0.8125, 0.5625, 0.375), source grey 0.3.
    EXPECT_GT(skin[0], 0.7f);
    EXPECT_GT(skin[0] - skin[2], 0.3f);
}

TEST_F(ColorTables, LongFormTakesTheNamedSlots)
{
    // Intensity, brightness, contrast, colour strength and the two protections sit at
    // values 1 to 4, 54 and 55 of the record; the rest are passed at their neutral values.
    constexpr int n = 5;
    const Table source = tableOf(n, [](float, float, float) { return Rgb{0.8f, 0.4f, 0.3f}; });
    Table longForm(source.size()), shortForm(source.size());
    MP_calcLUTtoLUTCalc(n, source.data(), longForm.data(), 0.81f, 0.7f, 0.6f, 0.3f, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f,
                        0.5f, 0.35385185f, 0.5f, 0.5f, 0.5f, 0.5f, 0.35385185f, 0.5f, 0.5f, 0.5f, 0.5f, 0.35385185f,
                        0.5f, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                        0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.4f, 0.9f, 0);
    MP_ColorTableSettings s;
    s.intensity = 0.81f;
    s.brightness = 0.7f;
    s.contrast = 0.6f;
    s.colorStrength = 0.3f;
    s.skinProtection = 0.4f;
    s.skyProtection = 0.9f;
    MP_calcLUTtoLUTCalc(n, source.data(), shortForm.data(), s);
    EXPECT_EQ(longForm, shortForm);
}

// A 256 x 256 sample in which every channel holds each 16-bit value exactly once, the
// three channels in different orders: its quantiles are the identity curve.
Image identitySample()
{
    Image sample(65536 * 3);
    for (uint32_t i = 0; i < 65536; ++i) {
        sample[i * 3] = uint16_t(i);
        sample[i * 3 + 1] = uint16_t(i * 7919u);
        sample[i * 3 + 2] = uint16_t(65535u - i);
    }
    return sample;
}

TEST_F(ColorTables, SampleTableFollowsTheSampleDistribution)
{
    constexpr int n = 17;
    Table table(size_t(n) * n * n * 3, -1.0f);

    // Every value once: quantile k is 4096 k below the middle and 4096 k - 1 from it on, the
    // median gives an exponent of 1 + 1.1 / 65536, so the table is the identity grid.
    const Image spread = identitySample();
    ASSERT_EQ(MP_calcImagetoLUT(spread.data(), 256, 256, table.data(), n, 0), 0);
    const Table id = identity(n);
    for (size_t i = 0; i < table.size(); ++i)
        ASSERT_NEAR(table[i], id[i], 2e-4f) << "entry value " << i;
    // An image mapped through it comes back within a few units.
    Image image = patternImage(16, 8);
    const Image original = image;
    MP_calcLUTtoImage(16, 8, n, table.data(), 0, image.data());
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_NEAR(image[i], original[i], 2.0) << "value " << i;

    // A uniform mid-grey sample: every quantile is 32768 and the exponent 1, so each
    // channel runs 0.2 + 0.6 x over its own index.
    const Image grey(3 * 50 * 50, 32768);
    ASSERT_EQ(MP_calcImagetoLUT(grey.data(), 50, 50, table.data(), n, 0), 0);
    expectEntry(entryAt(table, n, 0, 8, 16), {0.2f, 0.5f, 0.8f}, 1e-6f, "grey sample");
    expectEntry(entryAt(table, n, 4, 12, 2), {0.35f, 0.65f, 0.275f}, 1e-6f, "grey sample");

    // With hue weighting, a sample without saturation turns every entry to its luminance.
    ASSERT_EQ(MP_calcImagetoLUT(grey.data(), 50, 50, table.data(), n, 2), 0);
    const float l = 0.299f * 0.35f + 0.587f * 0.65f + 0.114f * 0.275f;
    expectEntry(entryAt(table, n, 4, 12, 2), {l, l, l}, 1e-6f, "grey sample, hue weights");

    // A darker median bends the curves: all values 16384 give the exponent 1.275.
    const Image dark(3 * 4, 16384);
    ASSERT_EQ(MP_calcImagetoLUT(dark.data(), 2, 2, table.data(), n, 0), 0);
    const float x = 0.1f + 0.6f * 0.5f;
    expectEntry(entryAt(table, n, 8, 8, 8), {std::pow(x, 1.275f), std::pow(x, 1.275f), std::pow(x, 1.275f)}, 1e-6f,
                "dark sample");
}

TEST_F(ColorTables, SampleTableOfASaturatedSampleKeepsItsHues)
{
    // A pure red sample: its hue weight is 1 around red, 0 far from it. Red entries keep
    // their channels apart, cyan ones collapse to their luminance.
    constexpr int n = 17;
    Table table(size_t(n) * n * n * 3);
    const Image red = imageOf(std::vector<Pixel>(100, Pixel{60000, 0, 0}));
    ASSERT_EQ(MP_calcImagetoLUT(red.data(), 10, 10, table.data(), n, 2), 0);
    const Rgb redEntry = entryAt(table, n, 16, 0, 0);
    EXPECT_GT(redEntry[0] - redEntry[1], 0.5f);
    const Rgb cyanEntry = entryAt(table, n, 0, 16, 16);
    EXPECT_FLOAT_EQ(cyanEntry[0], cyanEntry[1]);
    EXPECT_FLOAT_EQ(cyanEntry[1], cyanEntry[2]);
}

TEST_F(ColorTables, MissingSampleWritesNothing)
{
    Table table(17 * 17 * 17 * 3, -1.0f);
    const Image one(3, 1000);
    EXPECT_EQ(MP_calcImagetoLUT(nullptr, 50, 50, table.data(), 17, 2), -1);
    EXPECT_EQ(MP_calcImagetoLUT(one.data(), 0, 1, table.data(), 17, 2), -1);
    for (float v : table)
        ASSERT_EQ(v, -1.0f);
}

} // namespace color_tables_test
