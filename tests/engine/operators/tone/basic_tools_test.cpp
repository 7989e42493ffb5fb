/*
 * Checks the basic tone operator against its own arithmetic, on one small set of 24 channel
 * values. Each test builds a parameter record, runs the operator on a copy of those values and
 * compares the result with a formula, a limit or the untouched source. The mask curve is held
 * flat, so one known weight applies to every pixel and the expected value needs no curve lookup.
 * The suite setup initialises the engine once before the first test, and the tests share that
 * state.
 */
#include "operators/tone/basic_tools.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/geometry_sets.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace basic_tools_test {

constexpr float k = 1.5259022e-5f;

class BasicTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

// Eight pixels across the range, dark to bright, grey and coloured.
std::vector<uint16_t> fixture()
{
    return {0,     0,     0,     65535, 65535, 65535, 1000,  2000,  3000,  40000, 20000, 10000,
            32767, 32768, 32769, 60000, 65000, 100,   12345, 54321, 33333, 257,   30000, 65534};
}

// Zero-initialising the record leaves every row not written here at 0. Row 3 holds the mask curve
// as x, y pairs with x at 0, 0.2 up to 1, so maskY supplies only the heights. Row 4 holds the
// opacity as a percentage.
MP_Params params(float brightness, float contrast, float gamma, const float maskY[6], float opacity = 100.0f)
{
    MP_Params p{};
    p.lumr = 0.2125f;
    p.lumg = 0.7154f;
    p.lumb = 0.0721f;
    p.p[0][0] = brightness;
    p.p[1][0] = contrast;
    p.p[2][0] = gamma;
    for (int i = 0; i < 6; ++i) {
        p.p[3][2 * i] = 0.2f * float(i);
        p.p[3][2 * i + 1] = maskY[i];
    }
    p.p[4][0] = 0.0f;
    p.p[4][1] = opacity;
    return p;
}

// The operator's per-channel formula, written out with a power per value.
uint16_t expected(uint16_t v, float t, const MP_Params &p)
{
    // The sliders run 0 to 1 with neutral in the middle: 0.5 gives an offset of 0 and a contrast
    // factor of 1.
    const float b = (p.p[0][0] - 0.5f) * 2.0f;
    const float c = p.p[1][0] * 2.0f;
    // Slider 0.5 gives q = 0.995 + 0.005 = 1, so the exponent is 1. The left end gives 1.995,
    // squared to about 3.98, which darkens; the right end gives 0.005, which lifts strongly.
    const float q = (1.0f - p.p[2][0]) * 1.99f + 0.005f;
    const float gamma = q >= 1.0f ? q * q : q;
    const float x = float(v) * k;
    float y = ((t * b + x - 0.5f) * c + 0.5f) * t + (1.0f - t) * x;
    // The inner fmax turns a NaN into 0, and the clamp keeps the integer conversion below within 0
    // to 65535.
    y = std::fmin(1.0f, std::fmax(0.0f, y));
    // The power is taken of a value already truncated to a 16-bit level, not of y itself. Exact
    // comparisons depend on this step and on single precision throughout.
    const float z = t * std::pow(float(int(y * 65535.0f)) * k, gamma) + (1.0f - t) * x;
    return uint16_t(int(z * 65535.0f));
}

const float kFlat[6] = {1, 1, 1, 1, 1, 1};
const float kZero[6] = {0, 0, 0, 0, 0, 0};

TEST_F(BasicTools, FollowsTheFormulaInPlace)
{
    struct Case {
        const char *what;
        float brightness, contrast, gamma;
    };
    const Case cases[] = {
        {"defaults", 0.5f, 0.5f, 0.5f},       {"brighter", 0.8f, 0.5f, 0.5f},
        {"darker, more contrast", 0.2f, 0.9f, 0.5f}, {"no contrast", 0.5f, 0.0f, 0.5f},
        {"gamma left end", 0.5f, 0.5f, 0.0f}, {"gamma right end", 0.5f, 0.5f, 1.0f},
        {"everything", 0.65f, 0.7f, 0.3f},
    };
    for (const Case &c : cases) {
        MP_Params p = params(c.brightness, c.contrast, c.gamma, kFlat);
        std::vector<uint16_t> image = fixture();
        // The run overwrites its input, so the expected values need a copy taken beforehand.
        const std::vector<uint16_t> source = image;
        EXPECT_EQ(MP_calcPixelBasicTools(4, 2, image.data(), image.data(), 6, 6, &p), 0);
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i], expected(source[i], 1.0f, p)) << c.what << ", value " << i;
    }
}

TEST_F(BasicTools, NeutralSettingsOnlyTruncate)
{
    MP_Params p = params(0.5f, 0.5f, 0.5f, kFlat);
    std::vector<uint16_t> image = fixture();
    const std::vector<uint16_t> source = image;
    MP_calcPixelBasicTools(4, 2, image.data(), image.data(), 6, 6, &p);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_LE(int(source[i]) - int(image[i]), 1) << i;
    EXPECT_EQ(image[3], 65535); // white stays white
}

TEST_F(BasicTools, MaskWeightZeroLeavesPixelsAlone)
{
    // The sliders are far from neutral, so an effect leaking past the zero weight would show. Only
    // the conversion to float and back remains.
    MP_Params p = params(0.9f, 0.1f, 0.2f, kZero);
    std::vector<uint16_t> image = fixture();
    const std::vector<uint16_t> source = image;
    MP_calcPixelBasicTools(4, 2, image.data(), image.data(), 6, 6, &p);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(image[i], uint16_t(int(float(source[i]) * k * 65535.0f))) << i;
}

TEST_F(BasicTools, NoContrastMakesFlatGreyAndGammaRightEndLiftsAllButBlack)
{
    std::vector<uint16_t> image = fixture();
    // A contrast factor of 0 cancels both the pixel and the brightness, leaving y = 0.5, or level
    // 32767 after truncation.
    MP_Params flatGrey = params(0.5f, 0.0f, 0.5f, kFlat);
    MP_calcPixelBasicTools(4, 2, image.data(), image.data(), 6, 6, &flatGrey);
    for (uint16_t v : image)
        EXPECT_NEAR(v, 32767, 1);

    image = fixture();
    MP_Params lift = params(0.5f, 0.5f, 1.0f, kFlat);
    MP_calcPixelBasicTools(4, 2, image.data(), image.data(), 6, 6, &lift);
    EXPECT_EQ(image[0], 0);
    EXPECT_GT(image[15], 62000); // 257 lifts to about 0.95 of full scale
}

TEST_F(BasicTools, PartialOpacityMixesWithTheSourceAndSeparateBuffersAgree)
{
    MP_Params full = params(0.8f, 0.7f, 0.4f, kFlat);
    MP_Params half = params(0.8f, 0.7f, 0.4f, kFlat, 50.0f);
    const std::vector<uint16_t> source = fixture();
    std::vector<uint16_t> processed(source.size());
    std::vector<uint16_t> mixed = source;
    // The cast only satisfies the parameter type: source is a const object and is read again
    // below, so this run must write to processed alone.
    MP_calcPixelBasicTools(4, 2, const_cast<uint16_t *>(source.data()), processed.data(), 6, 6, &full);
    MP_calcPixelBasicTools(4, 2, mixed.data(), mixed.data(), 6, 6, &half);
    for (size_t i = 0; i < source.size(); ++i) {
        const float o = float(source[i]) * k;
        // The mixing path mixes the unstored processed value: 0.5 o + 0.5 z.
        EXPECT_NEAR(mixed[i], int((0.5f * o + 0.5f * float(processed[i]) * k) * 65535.0f), 1) << i;
    }
}

TEST_F(BasicTools, RunsThroughTheDispatcher)
{
    MP_Params p = params(0.8f, 0.5f, 0.5f, kFlat);
    std::vector<uint16_t> image = fixture();
    const std::vector<uint16_t> source = image;
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelBasicTools", 4, 2, image.data(), image.data(), 6, 6, &p, -1, 0, 0), 0);
    // Value 6 is 1000: brightness 0.8 adds 0.6 of full scale, giving about 40321.
    EXPECT_EQ(image[6], expected(source[6], 1.0f, p));
}

// A damaged preset can hold a slider that is no number. The brightness-contrast step then
// has no value; it used to become a table index two billion entries before the gamma
// table. It now reads entry 0 like any value below 0, on both paths: with the mask at 1
// everywhere every channel is gamma(0) = 0.
TEST_F(BasicTools, ASliderThatIsNoNumberReadsTheFirstGammaEntry)
{
    const float fullMask[6] = {1, 1, 1, 1, 1, 1};
    for (const float opacity : {100.0f, 50.0f}) {
        MP_Params p = params(std::nanf(""), 0.5f, 0.5f, fullMask, opacity);
        std::vector<uint16_t> image = fixture();
        const std::vector<uint16_t> source = image;
        ASSERT_EQ(MP_calcPixelBasicTools(8, 1, image.data(), image.data(), 6, 6, &p), 0);
        for (size_t i = 0; i < image.size(); ++i) {
            // The mix keeps the share (1 - opacity) of the source.
            const float kept = (1.0f - opacity * 0.01f) * (float(source[i]) * k);
            EXPECT_EQ(image[i], uint16_t(int(kept * 65535.0f))) << "value " << i << ", opacity " << opacity;
        }
    }
}

} // namespace basic_tools_test
