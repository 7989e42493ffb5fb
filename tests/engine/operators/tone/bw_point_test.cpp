#include "operators/tone/bw_point.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

#include <algorithm>

namespace bw_point_test {

using namespace tone_test;

class BWPoint : public ToneOperatorTest
{
protected:
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

// The stretch of one value in double precision, clipped, as a 16-bit value before the
// truncation; tests allow one unit for the single-precision path.
double stretched(uint16_t v, double black, double white)
{
    return std::clamp((v / 65535.0 - black) / (white - black), 0.0, 1.0) * 65535.0;
}

// Every 16-bit value once in each channel, rotated so the channels differ: 65536 pixels.
Image everyValue()
{
    Image image(size_t(65536) * 3);
    for (size_t i = 0; i < 65536; ++i) {
        image[3 * i] = uint16_t(i);
        image[3 * i + 1] = uint16_t(i + 21845);
        image[3 * i + 2] = uint16_t(i + 43690);
    }
    return image;
}

std::unique_ptr<MP_Params> manualParams(float black, float white, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = black;
    params->p[1][0] = white;
    setLayer(*params, 2, mode, opacity);
    return params;
}

std::unique_ptr<MP_Params> automaticParams(float lummin, float lummax, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->lummin = lummin;
    params->lummax = lummax;
    setLayer(*params, 0, mode, opacity);
    return params;
}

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
    // A flat image measures lummin = lummax: every stretch without a mix returns it as it
    // stands; a mixing task goes through the store conversion.
    const Image source = everyValue();
    for (float range : {0.0f, -0.2f}) {
        for (const char *name : {"MP_calcPixelbwpoint", "MP_calcPixelautomaticbwpoint"}) {
            auto params = automaticParams(0.5f, 0.5f + range);
            Image out(source.size());
            Image in = source;
            EXPECT_EQ(MP_CalcPixelByName(name, 256, 256, in.data(), out.data(), 6, 6, params.get(), -1, 0, 0), 0);
            EXPECT_EQ(out, source) << name << " range " << range;
        }
        auto params = automaticParams(0.5f, 0.5f + range);
        Image image = source;
        EXPECT_EQ(MP_CalcHalfBWPoint(256, 256, image.data(), image.data(), 6, 6, params.get()), 0);
        EXPECT_EQ(image, source) << "half stretch, range " << range;

        // Mode 48 has no meaning: it only forces the mixing task.
        auto mixed = automaticParams(0.5f, 0.5f + range, 48.0f);
        image = source;
        EXPECT_EQ(MP_calcPixelautomaticbwpoint(256, 256, image.data(), image.data(), 6, 6, mixed.get()), 0);
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i], converted(source[i])) << "mixing task, value " << i;
    }
}

TEST_F(BWPoint, ManualPointsComeFromTheSliders)
{
    struct Case {
        float black, white;
        double b, w; // 0.499 x black, 0.499 x white + 0.501
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.2495, 1.0},
        {0.0f, 0.5f, 0.0, 0.7505},
        {1.0f, 0.0f, 0.499, 0.501}, // the narrowest range the sliders allow
    };
    const std::vector<Pixel> pixels{{0, 16351, 16352}, {32767, 32768, 32900}, {49184, 60000, 65535}};
    for (const Case &c : cases) {
        auto params = manualParams(c.black, c.white);
        Image image = imageOf(pixels);
        EXPECT_EQ(MP_calcPixelmanualbwpoint(3, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        EXPECT_NEAR(params->lummin, c.b, 1e-6) << "black " << c.black;
        EXPECT_NEAR(params->lummax, c.w, 1e-6) << "white " << c.white;
        const Image source = imageOf(pixels);
        for (size_t i = 0; i < image.size(); ++i)
            EXPECT_NEAR(image[i], stretched(source[i], c.b, c.w), 1.0) << "black " << c.black << " value " << i;
        EXPECT_EQ(image[0], 0);
        EXPECT_EQ(image[8], 65535);
    }
}

TEST_F(BWPoint, ManualDefaultsOnlyConvert)
{
    // b = 0 and w = 1: each value comes back as (int)(v x k x 65535), which is v itself for
    // all but 512 values; those lose one.
    auto params = manualParams(0.0f, 1.0f);
    const Image source = everyValue();
    Image image = source;
    EXPECT_EQ(MP_calcPixelmanualbwpoint(256, 256, image.data(), image.data(), 6, 6, params.get()), 0);
    int lowered = 0;
    for (size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(image[i], converted(source[i])) << "value " << i;
        lowered += image[i] != source[i];
    }
    EXPECT_EQ(lowered, 3 * 512);
}

TEST_F(BWPoint, RGBPointStretchesEachChannelByItsOwnPair)
{
    auto params = makeParams();
    const float sliders[6] = {0.5f, 1.0f, 0.0f, 0.5f, 0.2f, 0.8f};
    for (int row = 0; row < 6; ++row)
        params->p[row][0] = sliders[row];
    setLayer(*params, 6);
    const double black[3] = {0.2495, 0.0, 0.0998};
    const double white[3] = {1.0, 0.7505, 0.9002};
    const std::vector<Pixel> pixels{{10000, 10000, 10000}, {40000, 40000, 40000}, {65535, 60000, 5000}};
    const Image source = imageOf(pixels);
    Image image = source;
    EXPECT_EQ(MP_calcPixelManualRGBpoint(3, 1, image.data(), image.data(), 6, 6, params.get()), 0);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(image[i], stretched(source[i], black[i % 3], white[i % 3]), 1.0) << "value " << i;
    EXPECT_EQ(pixelAt(image, 0)[0], 0);     // below red's black point
    EXPECT_EQ(pixelAt(image, 2)[1], 65535); // above green's white point
    // The record keeps the blue pair.
    EXPECT_NEAR(params->lummin, black[2], 1e-6);
    EXPECT_NEAR(params->lummax, white[2], 1e-6);
}

TEST_F(BWPoint, HalfStretchIsTheIntegerMeanOfValueAndStretch)
{
    // lummin 0.25, lummax 0.75: 10000 stretches to 0, 60000 to 65535, middle grey stays
    // within a unit of itself.
    auto params = automaticParams(0.25f, 0.75f);
    Image image{10000, 60000, 32768, 65535, 0, 16384};
    EXPECT_EQ(MP_CalcHalfBWPoint(2, 1, image.data(), image.data(), 6, 6, params.get()), 0);
    EXPECT_EQ(image, (Image{5000, 62767, 32768, 65535, 0, 8192}));
}

TEST_F(BWPoint, FinalMixOfTheCatalogueOperators)
{
    const std::vector<Pixel> pixels{{10000, 30000, 60000}, {0, 32768, 65535}, {20000, 45000, 50000}};
    const Image source = imageOf(pixels);
    auto runAutomatic = [&](float mode, float opacity) {
        auto params = automaticParams(0.25f, 0.75f, mode, opacity);
        Image image = source;
        EXPECT_EQ(MP_calcPixelautomaticbwpoint(3, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        return image;
    };
    const Image full = runAutomatic(0.0f, 100.0f);
    // Opacity 0 gives the converted source, half opacity lies half way.
    const Image none = runAutomatic(0.0f, 0.0f);
    const Image half = runAutomatic(0.0f, 50.0f);
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(none[i], converted(source[i])) << "value " << i;
        EXPECT_NEAR(half[i], (double(source[i]) + full[i]) / 2, 1.0) << "value " << i;
    }
    // Mode 1 keeps the lighter of source and stretch: the darks keep their source, the
    // lights take the stretch. The mixing task agrees with the fast one where it takes it.
    const Image lighter = runAutomatic(1.0f, 100.0f);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(lighter[i], std::max(double(source[i]), double(full[i])), 1.0) << "value " << i;

    // A soft disc in the middle of a 9 x 9 image limits the manual point: the corners keep
    // their source, the centre takes the stretch by its geometry opacity.
    constexpr int size = 9;
    Image image;
    for (int i = 0; i < size * size; ++i)
        image.insert(image.end(), {40000, 40000, 40000});
    auto params = manualParams(0.5f, 0.5f);
    const float disc[8] = {1.0f, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(disc, disc + 8, params->p[3]);
    EXPECT_EQ(MP_calcPixelmanualbwpoint(size, size, image.data(), image.data(), 6, 6, params.get()), 0);
    EXPECT_EQ(pixelAt(image, 0), (Pixel{converted(40000), converted(40000), converted(40000)}));
    const float g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 3, params.get());
    ASSERT_GT(g, 0.5f);
    const double centre = (1.0 - g) * 40000 + g * stretched(40000, 0.2495, 0.7505);
    EXPECT_NEAR(pixelAt(image, size * size / 2)[0], centre, 1.0);
}

TEST_F(BWPoint, CatalogueOperatorsWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto manual = manualParams(0.3f, 0.6f, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelmanualbwpoint", *manual);
        auto automatic = automaticParams(0.1f, 0.8f, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelautomaticbwpoint", *automatic);
        auto rgb = makeParams();
        const float sliders[6] = {0.3f, 0.9f, 0.1f, 0.4f, 0.6f, 0.7f};
        for (int row = 0; row < 6; ++row)
            rgb->p[row][0] = sliders[row];
        setLayer(*rgb, 6, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelManualRGBpoint", *rgb);
    }
}

} // namespace bw_point_test
