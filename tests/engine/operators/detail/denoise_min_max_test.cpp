#include "operators/detail/denoise_min_max.h"

#include "core/engine_state.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace denoise_min_max_test
{

using namespace tone_test;

constexpr int kStrengthRow = 0, kMaskRow = 1, kLayerRow = 2;

class DeNoiseMinMax : public ToneOperatorTest
{
protected:
    // Weights that add up to exactly 16384 in 14 bits, so a grey pixel's luminance is its
    // value.
    static std::unique_ptr<MP_Params> minMaxParams(float strength, float mask)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kStrengthRow][0] = strength;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }

    // A 3 x 3 grey image: the centre at `centre`, its eight neighbours at `around`.
    static Image ring(uint16_t centre, uint16_t around)
    {
        std::vector<Pixel> pixels(9, Pixel{around, around, around});
        pixels[4] = {centre, centre, centre};
        return imageOf(pixels);
    }
};

// The centre of a 3 x 3 ring: with k = 0.99 p^0.25, k1 = k^4, k2 = k^0.25, the range
// y = min(1, |N - C| / 65535 x ((1 - k1) x 10 + 1)), the ratio (8 N + C) x 0.111111 /
// (C + 0.001) and v = 1 - k2 + k2 (ratio (1 - y) + y), the gain q v + (1 - q) under the
// mask q scales the centre: directly on the 16-bit value, and at 50 % opacity halfway
// between the source and the gained colour.
TEST_F(DeNoiseMinMax, WorkedCentres)
{
    struct Case {
        uint16_t centre, around;
        float strength, mask;
        double direct, halfOpacity;
    };
    const Case cases[] = {
        {20000, 21000, 0.5f, 1.0f, 20768.8, 20384.4}, // darker than its neighbours: brightened
        {20000, 21000, 1.0f, 1.0f, 20867.8, 20433.9}, // more at full strength
        {22000, 21000, 0.5f, 1.0f, 21231.2, 21615.6}, // brighter: darkened
        {20000, 21000, 0.5f, 0.5f, 20384.4, 20192.2}, // half the mask, half the gain
        {1000, 1500, 1.0f, 1.0f, 1438.6, 1219.3},     // dark pixels move by their ratio
        {20000, 40000, 0.5f, 1.0f, 20000, 20000},     // a wide range is an edge: kept
        {20000, 21000, 0.0f, 1.0f, 20000, 20000},     // "Schärfe" 0 changes nothing
        {0, 5000, 0.5f, 1.0f, 0, 0},                  // a black centre stays black
        {30000, 30000, 1.0f, 1.0f, 30000, 30000},     // a flat area stays
    };
    for (const Case &c : cases) {
        auto params = minMaxParams(c.strength, c.mask);
        const Image source = ring(c.centre, c.around);
        const double direct = pixelAt(runInPlace(MP_calcPixelDeNoiseMinMax, *params, source, 3, 3), 4)[1];
        EXPECT_NEAR(direct, c.direct, 1.0) << c.centre << " in " << c.around << " at " << c.strength;
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const double half = pixelAt(runInPlace(MP_calcPixelDeNoiseMinMax, *params, source, 3, 3), 4)[1];
        EXPECT_NEAR(half, c.halfOpacity, 1.0) << c.centre << " in " << c.around << " at half opacity";
    }
}

// A bright left column and a dark rest: the right column sees the left one only in
// panorama mode, where the columns wrap; rows never wrap.
TEST_F(DeNoiseMinMax, PanoramaModeWrapsTheColumns)
{
    constexpr int width = 5, height = 3;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? Pixel{22000, 22000, 22000} : Pixel{20000, 20000, 20000});
    const Image source = imageOf(pixels);
    auto params = minMaxParams(0.5f, 1.0f);
    const Image plain = runInPlace(MP_calcPixelDeNoiseMinMax, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelDeNoiseMinMax, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    EXPECT_EQ(pixelAt(plain, width - 1), (Pixel{20000, 20000, 20000}));
    EXPECT_GT(pixelAt(wrapped, width - 1)[0], 20000) << "the wrapped neighbours lift the right edge";
    EXPECT_EQ(pixelAt(wrapped, 2), pixelAt(plain, 2)) << "the middle is the same in both modes";
}

TEST_F(DeNoiseMinMax, InPlaceMatchesSeparateAndBothPathsAgree)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = minMaxParams(0.8f, 0.7f);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseMinMax", *params, source, width, height);
    expectDirectMatchesMixed("MP_calcPixelDeNoiseMinMax", *params, kLayerRow, 1, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseMinMax", *params, source, width, height);
}

// Pinned outputs on a random picture of odd size (flat patches, black pixels, clipped
// channels) at several strengths and masks, both layer paths and panorama mode, at one,
// three and eight threads and on every instruction set: speed work on the gain must not
// change one bit.
TEST_F(DeNoiseMinMax, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 157, height = 31;
    const Image source = detail_test::randomPicture(width, height, 0x313A7u);
    struct Case {
        float strength, mask, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 100.0f, false, 0x447e3fe33edb3df9ull},
        {1.0f, 0.6f, 100.0f, false, 0x0d6fdb6e40acc8f0ull},
        {0.2f, 1.0f, 100.0f, true, 0x9f487a946f8978d0ull},
        {0.8f, 0.9f, 70.0f, false, 0xc26382556cb2f107ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = minMaxParams(c.strength, c.mask);
            params->lumr = 0.299f;
            params->lumg = 0.587f;
            params->lumb = 0.114f;
            setLayer(*params, kLayerRow, 0.0f, c.opacity);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelDeNoiseMinMax, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "strength " + std::to_string(c.strength) + " mask " +
                                                std::to_string(c.mask) + " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace denoise_min_max_test
