#include "operators/detail/denoise_average.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace denoise_average_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kSofteningRow = 0, kMaskRow = 1, kLayerRow = 2, kGeometryRow = 3;
constexpr int kSubShareRow = 0, kSubBalanceRow = 1, kSubGeometryRow = 2;

class DeNoiseAverage : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> averageParams(float softening)
    {
        auto params = makeParams();
        params->lumr = 0.299f;
        params->lumg = 0.587f;
        params->lumb = 0.114f;
        params->p[kSofteningRow][0] = softening;
        setFlatCurve(*params, kMaskRow, 1.0f);
        setLayer(*params, kLayerRow);
        return params;
    }

    // Weights of 4095, 8191 and 4095 in 14 bits: a grey value v has the luminance
    // (16381 v) >> 14.
    static std::unique_ptr<MP_Params> subParams(float share, float balance)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kSubShareRow][0] = share;
        params->p[kSubBalanceRow][0] = balance;
        return params;
    }

    // A grey field of `around` with one pixel of `centre` at (x, y).
    static Image spot(int width, int height, int x, int y, uint16_t centre, uint16_t around)
    {
        std::vector<Pixel> pixels(size_t(width) * size_t(height), Pixel{around, around, around});
        pixels[size_t(y) * size_t(width) + size_t(x)] = {centre, centre, centre};
        return imageOf(pixels);
    }
};

// Grey pixels with the weights 0.299, 0.587, 0.114: m is the sum of the eight weights
// (|L0 - Ln| / 65535)^(p + 0.005) over 9, and f = (1 - m) mean + m centre. The direct
// path and, at half opacity, the mixing path halfway between the source and f.
TEST_F(DeNoiseAverage, WorkedPixels)
{
    struct Case {
        const char *what;
        int width, height, x, y;
        uint16_t centre, around;
        float softening;
        int probeX, probeY;
        double expected;
    };
    const Case cases[] = {
        {"a lone white pixel keeps 8/9 of itself", 5, 5, 2, 2, 65535, 0, 1.0f, 2, 2, 59062},
        {"and spreads a ninth to each neighbour", 5, 5, 2, 2, 65535, 0, 1.0f, 1, 1, 6472},
        {"a corner neighbour the same", 5, 5, 2, 2, 65535, 0, 1.0f, 3, 3, 6472},
        {"a small difference averages away when soft", 3, 3, 1, 1, 34079, 32768, 1.0f, 1, 1, 32934},
        {"and stays when sharp", 3, 3, 1, 1, 34079, 32768, 0.0f, 1, 1, 33929},
    };
    for (const Case &c : cases) {
        auto params = averageParams(c.softening);
        const Image source = spot(c.width, c.height, c.x, c.y, c.centre, c.around);
        const size_t probe = size_t(c.probeY) * size_t(c.width) + size_t(c.probeX);
        const Image direct = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, c.width, c.height);
        expectNear(pixelAt(direct, probe), {c.expected, c.expected, c.expected}, 1.0, c.what);
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Image half = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, c.width, c.height);
        const double halfway = 0.5 * double(pixelAt(source, probe)[0]) + 0.5 * c.expected;
        expectNear(pixelAt(half, probe), {halfway, halfway, halfway}, 1.5, c.what);
    }
}

TEST_F(DeNoiseAverage, MaskingCurveAtZeroKeepsTheImage)
{
    constexpr int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    auto params = averageParams(0.5f);
    setFlatCurve(*params, kMaskRow, 0.0f);
    const Image result = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(result[i], converted(source[i])) << i;
}

TEST_F(DeNoiseAverage, PanoramaModeWrapsTheColumnsOnly)
{
    constexpr int width = 6, height = 4;
    // A bright first column: the last column sees it only when the columns wrap.
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? Pixel{40000, 40000, 40000} : Pixel{20000, 20000, 20000});
    const Image source = imageOf(pixels);
    auto params = averageParams(1.0f);
    const Image plain = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    for (int y = 0; y < height; ++y) {
        const size_t last = size_t(y) * width + width - 1;
        EXPECT_LE(pixelAt(plain, last)[0], 20000) << y;
        EXPECT_GT(pixelAt(wrapped, last)[0], 21000) << y;
        EXPECT_EQ(pixelAt(wrapped, last - 2), pixelAt(plain, last - 2)) << "the middle is the same, row " << y;
    }
}

TEST_F(DeNoiseAverage, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = averageParams(0.6f);
    expectDirectMatchesMixed("MP_calcPixelDeNoiseAverage", *params, kLayerRow, 0, source, width, height);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseAverage", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseAverage", *params, source, width, height);
    setLayer(*params, kLayerRow);
    expectGeometryGates(MP_calcPixelDeNoiseAverage, *params, kGeometryRow, converted);
}

// The worked pixels of the pipeline's variant on a 3 x 3 grey field of 20000 with a
// centre of 30000: the centre averages over nine pixels, a corner over six (its border
// row counted twice without panorama, the wrapped columns with it).
TEST_F(DeNoiseAverage, SubStepWorkedPixels)
{
    struct Case {
        float share, balance;
        bool panorama;
        size_t probe;
        double expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, false, 4, 21527.8}, // n = 9, Lc 29994, Lm 21107, D 27649
        {0.5f, 0.5f, false, 4, 27880.1}, // Lmix halfway: D 27156
        {1.0f, 1.0f, false, 0, 21597.2}, // n = 6, Lc 19996, Lm 21662
        {1.0f, 1.0f, true, 0, 21597.2},  // n = 6 through the wrapped columns
        {0.0f, 1.0f, false, 4, 30000},   // no share: unchanged
        {0.0f, 0.3f, true, 0, 20000},
    };
    const Image source = spot(3, 3, 1, 1, 30000, 20000);
    for (const Case &c : cases) {
        auto params = subParams(c.share, c.balance);
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        const Image result = runInPlace(MP_calcPixelSubDeNoiseAverage, *params, source, 3, 3);
        MP_UI_SetPanoramaMode(0);
        expectNear(pixelAt(result, c.probe), {c.expected, c.expected, c.expected}, 1.0, "sub-step");
    }
}

TEST_F(DeNoiseAverage, SubStepInPlaceAndGeometryGates)
{
    auto params = subParams(0.8f, 0.6f);
    expectInPlaceMatchesSeparate("MP_calcPixelSubDeNoiseAverage", *params, gentleImage(37, 29), 37, 29);
    // Outside the shapes the samples stay as they are, without a float round trip.
    expectGeometryGates(MP_calcPixelSubDeNoiseAverage, *params, kSubGeometryRow, [](uint16_t v) { return v; });
}

// Tiny and thin images read only their own pixels (the sanitizer build watches the
// reads), and an aborted run reports so and leaves the destination alone.
TEST_F(DeNoiseAverage, TinyImagesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 2}}) {
        const Image source = gentleImage(size.width, size.height);
        for (int panorama : {0, 1}) {
            MP_UI_SetPanoramaMode(panorama);
            const Image average =
                runInPlace(MP_calcPixelDeNoiseAverage, *averageParams(1.0f), source, size.width, size.height);
            const Image sub =
                runInPlace(MP_calcPixelSubDeNoiseAverage, *subParams(1.0f, 1.0f), source, size.width, size.height);
            MP_UI_SetPanoramaMode(0);
            if (size.width * size.height == 1) {
                EXPECT_EQ(pixelAt(average, 0),
                          (Pixel{converted(source[0]), converted(source[1]), converted(source[2])}));
                expectNear(pixelAt(sub, 0), {double(source[0]), double(source[1]), double(source[2])}, 1.0, "1x1");
            }
        }
    }

    const Image source = gentleImage(16, 8);
    for (const char *name : {"MP_calcPixelDeNoiseAverage", "MP_calcPixelSubDeNoiseAverage"}) {
        Image input = source, destination(source.size(), 7);
        auto params = averageParams(0.5f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(name, 16, 8, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << name;
    }
}

// Pinned outputs on a random picture of odd size at several softenings and masks, both
// layer paths and panorama mode, at one, three and eight threads and on every
// instruction set: speed work on the averages must not change one bit.
TEST_F(DeNoiseAverage, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 157, height = 31;
    const Image source = detail_test::randomPicture(width, height, 0xD0A7u);
    struct Case {
        float softening, mask, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 100.0f, false, 0xe5cb05ac591ebc21ull},
        {1.0f, 0.6f, 100.0f, false, 0x846d8bc59e300e1aull},
        {0.2f, 1.0f, 100.0f, true, 0x827486061aa4ef5full},
        {0.8f, 0.9f, 70.0f, false, 0x33c8ed78b1252a06ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = averageParams(c.softening);
            const float mask[12] = {0.0f, 0.3f, 0.2f, 0.9f, 0.4f, 1.0f, 0.6f, 0.8f, 0.8f, 0.6f, 1.0f, c.mask};
            std::copy(std::begin(mask), std::end(mask), params->p[kMaskRow]);
            setLayer(*params, kLayerRow, 0.0f, c.opacity);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelDeNoiseAverage, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "softening " + std::to_string(c.softening) + " mask " +
                                                std::to_string(c.mask) + " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace denoise_average_test
