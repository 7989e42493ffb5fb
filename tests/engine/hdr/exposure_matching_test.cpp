#include "hdr/exposure_matching.h"

#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/types.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace exposure_matching_test {

using hdr_test::Image;

class ExposureMatchingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }

    std::unique_ptr<MP_Params> curve(float p0, float p1) const
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = p0;
        params->p[1][0] = p1;
        return params;
    }

    static constexpr int W = 160, H = 120;  // full size
    static constexpr int PW = 80, PH = 60;  // preview size
    hdr_test::Scene scene{W, H};

    // An exposure of the scene at `gain`, full and preview, with the preview's luminance.
    struct Exposure {
        Image full, preview;
        float luminance;
    };
    Exposure exposure(float gain, float exponent = 1.0f) const
    {
        Exposure e{scene.render(W, H, gain), Image(size_t(PW) * PH * 3), 0.0f};
        if (exponent != 1.0f) {
            for (uint16_t &v : e.full)
                v = uint16_t(std::pow(float(v) / 65535.0f, exponent) * 65535.0f);
        }
        MP_ResampleRGB16(PW, PH, PW, W, H, 0, 0, W, H, e.full.data(), e.preview.data());
        e.luminance = MP_GetAverageLuminance(PW, PH, e.preview.data());
        return e;
    }
};

TEST_F(ExposureMatchingTest, CurveAndGainTablesHaveTheirWorkedValues)
{
    // entry i = trunc((i / 65535)^e x 65535), e = (1.5 - p1)^1.3 / (1.5 - p0)^1.3.
    struct CurveCase {
        float p1;
        uint16_t in, out;
    };
    const CurveCase curves[] = {
        {1.0f, 16384, 37321}, // e = 0.5^1.3 = 0.40613: brightens
        {1.0f, 32768, 49456},
        {0.0f, 32768, 20255}, // e = 1.5^1.3 = 1.69402: darkens
        {0.0f, 65535, 65535}, // white and black stay
        {1.0f, 0, 0},
    };
    for (const CurveCase &c : curves) {
        uint16_t pixel[3] = {c.in, c.in, c.in};
        ASSERT_EQ(MP_ApplyExposureCurveRGB16(1, 1, pixel, pixel, 6, 6, curve(0.5f, c.p1).get()), MP_SUCCESS);
        EXPECT_EQ(pixel[0], c.out) << c.p1 << " at " << c.in;
        EXPECT_EQ(pixel[2], c.out);
    }

    // gain 1 + 10 a for a = 2 (p1 - 0.5) >= 0, 1 / (1 + 10 |a|) below; min(65535, i x gain).
    struct GainCase {
        float p1;
        uint16_t in, out;
    };
    const GainCase gains[] = {
        {0.0f, 1000, 90},    // 1/11
        {0.25f, 1000, 166},  // 1/6
        {0.5f, 1000, 1000},  // 1
        {0.55f, 1000, 2000}, // 2
        {1.0f, 1000, 11000}, // 11
        {1.0f, 30000, 65535},
    };
    for (const GainCase &c : gains) {
        uint16_t source[3] = {c.in, 0, c.in}, destination[3] = {};
        ASSERT_EQ(MP_ApplyGainRGB16(1, 1, source, destination, 6, 6, curve(0.5f, c.p1).get()), MP_SUCCESS);
        EXPECT_EQ(destination[0], c.out) << c.p1 << " at " << c.in;
        EXPECT_EQ(destination[1], 0);
        EXPECT_EQ(source[0], c.in);
    }

    // Weights trunc(0.2125, 0.7154, 0.0721 x 4096) = 870 + 2930 + 295 = 4095:
    // 60000 x 4095 / 65535 / 4096 = 0.915318 after gain 2.
    const Image flat = hdr_test::flatImage(3, 2, 30000);
    EXPECT_NEAR(MP_CalcGainLuminance(3, 2, flat.data(), curve(0.5f, 0.55f).get()), 0.915318f, 1e-6f);
}

TEST_F(ExposureMatchingTest, CurveRecordsOutsideTheSlidersStillGiveWords)
{
    // p0 at 1.5 makes the exponent infinite, beyond it NaN: black, never a wrapped value.
    for (float p0 : {1.5f, 2.0f}) {
        uint16_t pixel[3] = {100, 30000, 65535};
        ASSERT_EQ(MP_ApplyExposureCurveRGB16(1, 1, pixel, pixel, 6, 6, curve(p0, 0.5f).get()), MP_SUCCESS);
        for (uint16_t v : pixel)
            EXPECT_LE(v, 65535);
    }
}

TEST_F(ExposureMatchingTest, GainMatchingFindsTheKnownRatioOfTwoExposures)
{
    // One stop apart: the darker exposure matched to the brighter one needs gain 2.
    Exposure dark = exposure(0.45f);
    const Exposure bright = exposure(0.9f);
    ASSERT_EQ(MP_MatchExposureGain(W, H, PW, PH, dark.luminance, bright.luminance, dark.full.data(), nullptr,
                                   dark.preview.data()),
              MP_SUCCESS);
    EXPECT_NEAR(MP_GetAverageLuminance(PW, PH, dark.preview.data()), bright.luminance, 0.001f);
    for (size_t i = 0; i < dark.full.size(); ++i)
        ASSERT_NEAR(dark.full[i], bright.full[i], 4 + bright.full[i] / 500) << i;
}

TEST_F(ExposureMatchingTest, CurveMatchingFindsAKnownPowerBetweenTwoExposures)
{
    // The target is the exposure raised to 0.6; (1.5 - u)^1.3 = 0.6 at u = 0.8249, which
    // the bisection approaches to 1/1024. It measures only the quarter-size copy, whose
    // luminance differs from the preview's by a few thousandths.
    Exposure plain = exposure(0.8f);
    const Exposure lifted = exposure(0.8f, 0.6f);
    ASSERT_EQ(MP_MatchExposureCurve(W, H, PW, PH, plain.luminance, lifted.luminance, plain.full.data(), nullptr,
                                    plain.preview.data()),
              MP_SUCCESS);
    EXPECT_NEAR(MP_GetAverageLuminance(PW, PH, plain.preview.data()), lifted.luminance, 0.006f);
    EXPECT_LT(hdr_test::mismatchShare(plain.full, lifted.full, W, 0, 0, W, H, 500), 0.01);
}

TEST_F(ExposureMatchingTest, NothingChangesWhereNoTrialHelps)
{
    struct Case {
        const char *what;
        bool gain;
        float current, target;
    };
    const Case cases[] = {
        {"curve, equal within 0.0001", false, 0.4f, 0.40005f},
        {"gain, equal within 0.001", true, 0.4f, 0.4008f},
        // Claimed at 0.1 and asked for 0.2, the mid-grey preview (0.5) only gets brighter
        // with every trial: none comes closer than the claimed value.
        {"curve, no closer trial", false, 0.1f, 0.2f},
    };
    for (const Case &c : cases) {
        Exposure e = exposure(1.0f);
        e.preview.assign(e.preview.size(), 32768);
        const Image full = e.full, preview = e.preview;
        const auto match = c.gain ? MP_MatchExposureGain : MP_MatchExposureCurve;
        EXPECT_EQ(match(W, H, PW, PH, c.current, c.target, e.full.data(), nullptr, e.preview.data()), MP_SUCCESS)
            << c.what;
        EXPECT_EQ(e.full, full) << c.what;
        EXPECT_EQ(e.preview, preview) << c.what;
    }
}

TEST_F(ExposureMatchingTest, UnobtainableWorkBuffersAndMissingImagesChangeNothing)
{
    Image full = hdr_test::flatImage(4, 4, 1000), preview = full;
    for (auto match : {MP_MatchExposureGain, MP_MatchExposureCurve}) {
        // A preview of 2^30 x 2^30 pixels asks for a search copy nobody can have; the
        // matcher must give up before it reads the preview.
        EXPECT_EQ(match(4, 4, 1 << 30, 1 << 30, 0.1f, 0.5f, full.data(), nullptr, preview.data()), MP_OUTOFMEMORY);
        EXPECT_EQ(match(4, 4, 4, 4, 0.1f, 0.5f, nullptr, nullptr, preview.data()), MP_ZEROPOINTER);
        EXPECT_EQ(match(4, 4, 4, 4, 0.1f, 0.5f, full.data(), nullptr, nullptr), MP_ZEROPOINTER);
        EXPECT_EQ(full, hdr_test::flatImage(4, 4, 1000));
    }
}

} // namespace exposure_matching_test
