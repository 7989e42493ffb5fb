#include "operators/tone/bw_point.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BWPoint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
};

TEST_F(BWPoint, StretchesTheRangeAndClipsOutsideInPlace)
{
    // Three rows so that the bands split the image.
    std::vector<uint16_t> image = {0, 10000, 16384, 16383, 32768, 40000, 49151, 49152, 65535};
    MP_Params p{};
    p.lummin = 0.25f;
    p.lummax = 0.75f;
    ASSERT_EQ(MP_calcPixelbwpoint(1, 3, image.data(), image.data(), 6, 6, &p), 0);
    const float k = 1.5259022e-5f;
    const std::vector<uint16_t> source = {0, 10000, 16384, 16383, 32768, 40000, 49151, 49152, 65535};
    for (size_t i = 0; i < image.size(); ++i) {
        float v = (float(source[i]) * k - 0.25f) * (1.0f / 0.5f);
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        EXPECT_EQ(image[i], uint16_t(int(v * 65535.0f))) << i;
    }
    EXPECT_EQ(image[1], 0);     // below the black point
    EXPECT_EQ(image[8], 65535); // above the white point
}

TEST_F(BWPoint, EmptyRangeIsExactlyTheIdentity)
{
    std::vector<uint16_t> image(3 * 64);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(i * 1021 + 7);
    const std::vector<uint16_t> source = image;
    for (float range : {0.0f, -0.2f}) {
        MP_Params p{};
        p.lummin = 0.5f;
        p.lummax = 0.5f + range;
        std::vector<uint16_t> out(image.size());
        EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelbwpoint", 8, 8, image.data(), out.data(), 6, 6, &p, -1, 0, 0), 0);
        EXPECT_EQ(out, source);
    }
}

} // namespace
