#include "operators/detail/bilateral_variance.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace bilateral_variance_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kSharpnessRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

struct Smoother {
    const char *name;
    OperatorEntry entry;
    float maximum; // the radius fraction times this is the reach at full size
};
const Smoother kVariance{"MP_calcPixelDeNoiseVariance", MP_calcPixelDeNoiseVariance, 50.0f};
const Smoother kImageSmooth{"MP_calcPixelImageSmooth", MP_calcPixelImageSmooth, 500.0f};

class BilateralVariance : public ToneOperatorTest
{
protected:
    // Reach `reach` at full size and loop step 1, the kernel rows of that reach, grey
    // pixels with their value as luminance, the masking curve at `mask`.
    static std::unique_ptr<MP_Params> smoothParams(const Smoother &op, int reach, float sharpness, float mask)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kRadiusRow][0] = float(reach) / op.maximum;
        params->p[kSharpnessRow][0] = sharpness;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(reach, 1), params.get());
        return params;
    }

    static Image spot(uint16_t centre, uint16_t around)
    {
        std::vector<Pixel> pixels(9, Pixel{around, around, around});
        pixels[4] = {centre, centre, centre};
        return imageOf(pixels);
    }
};

// The centre of a 3 x 3 grey spot at reach 1: its own weight R(0) = 20 against the
// neighbours' G x 1 / (0.1526 + 0.05), the mean pulled back by the mean of
// (|d| / 65535)^s: "Schärfe" 1 smooths most, 0 least. Directly and at half opacity.
TEST_F(BilateralVariance, WorkedCentres)
{
    struct Case {
        const Smoother *op;
        float sharpness;
        uint16_t centre, around;
        double expected;
    };
    const Case cases[] = {
        {&kVariance, 1.0f, 30000, 20000, 25463.8},    {&kVariance, 0.0f, 30000, 20000, 27496.4},
        {&kVariance, 1.0f, 20000, 21000, 20740.6},    {&kImageSmooth, 0.5f, 30000, 20000, 25463.1},
        {&kImageSmooth, 0.5f, 30000, 30000, 29999.5}, // flat: the pixel, up to the last step
    };
    for (const Case &c : cases) {
        auto params = smoothParams(*c.op, 1, c.sharpness, 1.0f);
        const Image source = spot(c.centre, c.around);
        const Pixel direct = pixelAt(runInPlace(c.op->entry, *params, source, 3, 3), 4);
        expectNear(direct, {c.expected, c.expected, c.expected}, 1.0, c.op->name);
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(c.op->entry, *params, source, 3, 3), 4);
        const double halfway = 0.5 * c.centre + 0.5 * c.expected;
        expectNear(half, {halfway, halfway, halfway}, 1.5, c.op->name);
    }
}

// A single colour comes back at its value or one step lower; a masking curve at 0 keeps
// the picture.
TEST_F(BilateralVariance, FlatPicturesAndAZeroMaskStay)
{
    constexpr int width = 12, height = 10;
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{12345, 40000, 777}));
    const Image picture = gentleImage(width, height);
    for (const Smoother *op : {&kVariance, &kImageSmooth}) {
        const Image result = runInPlace(op->entry, *smoothParams(*op, 3, 0.7f, 1.0f), flat, width, height);
        for (size_t i = 0; i < flat.size(); ++i)
            ASSERT_TRUE(result[i] == flat[i] || result[i] + 1 == flat[i]) << op->name << " value " << i;
        EXPECT_EQ(runInPlace(op->entry, *smoothParams(*op, 3, 0.7f, 0.0f), picture, width, height), picture)
            << op->name;
    }
}

TEST_F(BilateralVariance, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    for (const Smoother *op : {&kVariance, &kImageSmooth}) {
        auto params = smoothParams(*op, 3, 0.8f, 0.9f);
        expectDirectMatchesMixed(op->name, *params, kLayerRow, 1, source, width, height);
        expectInPlaceMatchesSeparate(op->name, *params, source, width, height);
        MP_UI_SetPanoramaMode(1);
        expectInPlaceMatchesSeparate(op->name, *params, source, width, height);
        MP_UI_SetPanoramaMode(0);
    }
    // Geometry once for both: they share the run.
    auto params = smoothParams(kVariance, 3, 0.8f, 0.9f);
    expectGeometryGates(MP_calcPixelDeNoiseVariance, *params, kGeometryRow, converted);
}

// Panorama mode: the right edge takes in the left one, rows never wrap.
TEST_F(BilateralVariance, PanoramaWrapsTheColumns)
{
    constexpr int width = 8, height = 5;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? Pixel{24000, 24000, 24000} : Pixel{20000, 20000, 20000});
    const Image source = imageOf(pixels);
    auto params = smoothParams(kVariance, 1, 1.0f, 1.0f);
    const Image plain = runInPlace(MP_calcPixelDeNoiseVariance, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelDeNoiseVariance, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    EXPECT_GE(pixelAt(plain, width - 1)[0], 19999) << "a flat neighbourhood: the value or one step lower";
    EXPECT_LE(pixelAt(plain, width - 1)[0], 20000);
    EXPECT_GT(pixelAt(wrapped, width - 1)[0], 20000);
    EXPECT_EQ(pixelAt(wrapped, width / 2), pixelAt(plain, width / 2));
}

// The smallest and largest radii (the reach-500 kernel's centre row is 501 wide, past the
// weight table) on tiny and thin pictures in both modes; an aborted run reports it and
// leaves the destination alone.
TEST_F(BilateralVariance, ExtremeReachesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Smoother *op : {&kVariance, &kImageSmooth})
        for (const int reach : {0, int(op->maximum)})
            for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
                for (int panorama : {0, 1}) {
                    auto params = smoothParams(*op, reach, 0.6f, 1.0f);
                    MP_UI_SetPanoramaMode(panorama);
                    const Image source = gentleImage(size.width, size.height);
                    const Image result = runInPlace(op->entry, *params, source, size.width, size.height);
                    MP_UI_SetPanoramaMode(0);
                    if (size.width * size.height == 1) {
                        expectNear(pixelAt(result, 0), {double(source[0]), double(source[1]), double(source[2])}, 1.0,
                                   op->name);
                    }
                }

    const Image source = gentleImage(8, 6);
    for (const Smoother *op : {&kVariance, &kImageSmooth}) {
        Image input = source, destination(source.size(), 7);
        auto params = smoothParams(*op, 2, 0.5f, 1.0f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(op->name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << op->name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << op->name;
    }
}

// Pinned outputs of both operators on a random picture of odd size, with reaches whose
// walk has interior pixels and pixels at every side, loop steps 1 and above, panorama
// mode, both layer paths and geometry sets, at one, three and eight threads and on every
// instruction set: speed work on the walk must not change one bit.
TEST_F(BilateralVariance, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 301, height = 37;
    const Image source = detail_test::randomPicture(width, height, 0xB1A7u);
    struct Case {
        const Smoother *op;
        int reach;
        float divisor, opacity;
        bool panorama, shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {&kImageSmooth, 11, 1000.0f, 100.0f, false, false, 0x59aad0e6311cfabaull},
        {&kImageSmooth, 29, 8.0f, 60.0f, false, false, 0x327d122b7b8943ddull},
        {&kImageSmooth, 23, 9.0f, 50.0f, true, false, 0x6798c7ac40ba5ac9ull},
        {&kImageSmooth, 19, 7.0f, 80.0f, false, true, 0x060557b094f41aeaull},
        {&kVariance, 6, 1000.0f, 70.0f, false, false, 0x2f02f1bb2240946aull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = smoothParams(*c.op, c.reach, 0.6f, 1.0f);
            params->p[kRadiusRow][0] = (float(c.reach) + 0.01f) / c.op->maximum;
            params->cpu_loopstep_mulitplier = c.divisor;
            params->lumr = 0.299f;
            params->lumg = 0.587f;
            params->lumb = 0.114f;
            const float mask[12] = {0.0f, 0.3f, 0.2f, 0.9f, 0.4f, 1.0f, 0.6f, 0.8f, 0.8f, 0.6f, 1.0f, 0.2f};
            std::copy(std::begin(mask), std::end(mask), params->p[kMaskRow]);
            setLayer(*params, kLayerRow, 0.0f, c.opacity);
            if (c.shapes)
                detail_test::setShapes(*params, kGeometryRow);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(c.op->entry, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.op->name) + " reach " + std::to_string(c.reach) +
                                                " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + (c.shapes ? " shapes" : "") +
                                                setting);
        }
    });
}

} // namespace bilateral_variance_test
