#include "operators/detail/edge_enhancers.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace edge_enhancers_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

struct Family {
    const char *name;
    OperatorEntry entry;
    int layerRow, geometryRow;
};
const Family kEnhance{"MP_calcPixelEnhance", MP_calcPixelEnhance, 4, 5};
const Family kColour{"MP_calcPixelColorEnhance", MP_calcPixelColorEnhance, 4, 5};
const Family kArtwork{"MP_calcPixelArtworkEnhance", MP_calcPixelArtworkEnhance, 2, 3};

class EdgeEnhancers : public ToneOperatorTest
{
protected:
    // Reach 1 at loop step 1 (the radius fraction x 500 at full size), a full 3 x 3 walk,
    // grey pixels with their value as luminance, a white target colour and a flat
    // masking curve at 1.
    static std::unique_ptr<MP_Params> edgeParams(const Family &family, float radius, float detail1, float detail2)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->loopstep = 1;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 4.0f;
        params->p[0][0] = radius;
        params->p[1][0] = detail1;
        if (family.entry != MP_calcPixelArtworkEnhance)
            params->p[2][0] = detail2;
        if (family.entry == MP_calcPixelEnhance)
            setFlatCurve(*params, 3, 1.0f);
        if (family.entry == MP_calcPixelColorEnhance)
            params->p[3][2] = params->p[3][3] = params->p[3][4] = 1.0f;
        setLayer(*params, family.layerRow);
        MP_CalcKernelLx(int(radius * 500.0f), params.get());
        return params;
    }

    static Image spot(uint16_t centre, uint16_t around)
    {
        std::vector<Pixel> pixels(9, Pixel{around, around, around});
        pixels[4] = {centre, centre, centre};
        return imageOf(pixels);
    }

    static Image convertedImage(Image image)
    {
        for (uint16_t &v : image)
            v = converted(v);
        return image;
    }
};

// The centre of a 3 x 3 grey spot at reach 1, where the centre's own range weight
// 1 / 0.001 outweighs its eight neighbours: Enhance with Makrodetail 1 pushes it away from
// them by 1.3 L (Mikrodetail 0) or 5 L / |c| (Mikrodetail 1); ColorEnhance (exponent 1,
// hue weight t of about 0.98 for grey under a white target) by L or 5 L / |c|. Directly
// and, at half opacity, halfway from the source.
TEST_F(EdgeEnhancers, WorkedCentres)
{
    struct Case {
        const Family *family;
        float detail1, detail2;
        uint16_t centre, around;
        double expected;
    };
    const Case cases[] = {
        {&kEnhance, 1.0f, 0.0f, 30000, 20000, 30377.0},
        {&kEnhance, 1.0f, 1.0f, 30000, 20000, 31826.6},
        {&kEnhance, 1.0f, 0.0f, 20000, 30000, 19748.6},
        {&kEnhance, 1.0f, 1.0f, 20000, 30000, 18174.5},
        {&kColour, 0.0f, 0.0f, 30000, 20000, 30111.1},
        {&kColour, 0.0f, 1.0f, 30000, 20000, 30699.7},
        {&kColour, 0.0f, 0.0f, 20000, 30000, 19926.7},
        {&kColour, 0.0f, 1.0f, 20000, 30000, 19307.5},
        {&kEnhance, 0.0f, 1.0f, 30000, 20000, 29999.5}, // Makrodetail 0: no change
        // The artistic one against the mean 29504 (20495) that its first walk finds:
        // the centre, above that mean, draws the sum below 1 with its own large weight.
        {&kArtwork, 0.5f, 0.0f, 30000, 20000, 29910.4},
        {&kArtwork, 0.5f, 0.0f, 20000, 30000, 20065.1},
        {&kArtwork, 0.0f, 0.0f, 30000, 20000, 31875.2},
    };
    for (const Case &c : cases) {
        auto params = edgeParams(*c.family, 0.002f, c.detail1, c.detail2);
        const Image source = spot(c.centre, c.around);
        const Pixel direct = pixelAt(runInPlace(c.family->entry, *params, source, 3, 3), 4);
        expectNear(direct, {c.expected, c.expected, c.expected}, 2.0, c.family->name);
        setLayer(*params, c.family->layerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(c.family->entry, *params, source, 3, 3), 4);
        const double halfway = 0.5 * c.centre + 0.5 * c.expected;
        expectNear(half, {halfway, halfway, halfway}, 2.0, c.family->name);
    }
}

// Settings and pictures that leave every pixel as it was, through the float conversion.
// (Not a flat picture for the artistic one: its mean is truncated, so a flat centre sits
// one step above it.)
TEST_F(EdgeEnhancers, NeutralSettingsKeepThePicture)
{
    constexpr int width = 11, height = 9;
    const Image flat(size_t(width) * height * 3, 31000);
    for (const Family *family : {&kEnhance, &kColour}) {
        auto params = edgeParams(*family, 0.006f, 0.5f, 0.5f);
        EXPECT_EQ(runInPlace(family->entry, *params, flat, width, height), convertedImage(flat)) << family->name;
    }
    const Image picture = gentleImage(width, height);
    auto noMacro = edgeParams(kEnhance, 0.006f, 0.0f, 0.7f);
    EXPECT_EQ(runInPlace(MP_calcPixelEnhance, *noMacro, picture, width, height), convertedImage(picture));
    auto noMask = edgeParams(kEnhance, 0.006f, 0.8f, 0.7f);
    setFlatCurve(*noMask, 3, 0.0f);
    EXPECT_EQ(runInPlace(MP_calcPixelEnhance, *noMask, picture, width, height), convertedImage(picture));
    // A pure red target is far from the picture's hues: the hue weight stays at or below 0.
    auto red = edgeParams(kColour, 0.006f, 0.5f, 0.7f);
    red->p[3][2] = 1.0f;
    red->p[3][3] = red->p[3][4] = 0.0f;
    const Image grey = spot(30000, 20000);
    EXPECT_EQ(runInPlace(MP_calcPixelColorEnhance, *red, grey, 3, 3), convertedImage(grey));
}

// A loop step of 3 at reach 1: the top row's walk starts on the grid of -1, at row 2,
// below its last row, so it visits nothing and the row keeps its colour.
TEST_F(EdgeEnhancers, AnEmptyWalkKeepsThePixel)
{
    constexpr int width = 5, height = 4;
    const Image source = gentleImage(width, height);
    auto params = edgeParams(kEnhance, 0.002f, 1.0f, 1.0f);
    params->loopstep = 3;
    const Image result = runInPlace(MP_calcPixelEnhance, *params, source, width, height);
    const Image kept = convertedImage(source);
    EXPECT_TRUE(std::equal(result.begin(), result.begin() + 3 * width, kept.begin()));
    EXPECT_NE(result, kept);
}

TEST_F(EdgeEnhancers, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    for (const Family *family : {&kEnhance, &kColour, &kArtwork}) {
        auto params = edgeParams(*family, 0.006f, 0.8f, 0.6f);
        expectDirectMatchesMixed(family->name, *params, family->layerRow, 0, source, width, height);
        expectInPlaceMatchesSeparate(family->name, *params, source, width, height);
        MP_UI_SetPanoramaMode(1);
        expectInPlaceMatchesSeparate(family->name, *params, source, width, height);
        MP_UI_SetPanoramaMode(0);
    }
    // Geometry once for the family: the three share the mixing frame.
    expectGeometryGates(MP_calcPixelEnhance, *edgeParams(kEnhance, 0.006f, 0.8f, 0.6f), 5, converted);
}

// The largest radius on tiny and thin pictures, with and without wrapped columns: the
// centre row of a reach-500 kernel is 501 wide, one column past the weight table, and
// the walk must stay inside the table and the picture (the sanitizer build watches).
// A loop-step divisor of 1 cuts the reach to 1 under rows 500 wide: the spatial weights of
// the outer columns then lie far past the weight table. An aborted run reports the abort.
TEST_F(EdgeEnhancers, ExtremeReachesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Family *family : {&kEnhance, &kColour, &kArtwork})
        for (const float radius : {0.0f, 1.0f})
            for (const float divisor : {100.0f, 1.0f})
                for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
                    for (int panorama : {0, 1}) {
                        auto params = edgeParams(*family, radius, 0.7f, 0.5f);
                        params->cpu_loopstep_mulitplier = divisor;
                        if (radius == 0.0f)
                            MP_CalcKernelLx(1, params.get());
                        MP_UI_SetPanoramaMode(panorama);
                        const Image source = gentleImage(size.width, size.height);
                        Image separate(source.size(), 7), input = source;
                        EXPECT_EQ(MP_CalcPixelByName(family->name, size.width, size.height, input.data(),
                                                     separate.data(), 6, 6, params.get(), -1, 0, 0),
                                  MP_SUCCESS);
                        EXPECT_EQ(runInPlace(family->entry, *params, source, size.width, size.height), separate)
                            << family->name << " divisor " << divisor;
                        MP_UI_SetPanoramaMode(0);
                    }

    const Image source = gentleImage(8, 6);
    for (const Family *family : {&kEnhance, &kColour, &kArtwork}) {
        Image input = source, destination(source.size(), 7);
        auto params = edgeParams(*family, 0.004f, 0.5f, 0.5f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(family->name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << family->name;
    }
}

// Pinned outputs of the three operators on a random picture of odd size, with reaches
// whose walk has interior pixels and pixels at every side, loop steps 1 and above,
// panorama mode and both layer paths, at one, three and eight threads and on every
// instruction set: speed work on the walks must not change one bit.
TEST_F(EdgeEnhancers, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 163, height = 47;
    const Image source = detail_test::randomPicture(width, height, 0xED6Eu);
    struct Case {
        const Family *family;
        int reach;
        float divisor, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {&kEnhance, 9, 1000.0f, 100.0f, false, 0xa534f8a1174ac989ull},
        {&kEnhance, 31, 8.0f, 100.0f, false, 0xec7f0f85b2ba2f81ull},
        {&kEnhance, 22, 10.0f, 100.0f, true, 0x0551a9b1223e311aull},
        {&kEnhance, 17, 9.0f, 60.0f, false, 0x8ce1c9c69786a5e2ull},
        {&kColour, 14, 7.0f, 100.0f, false, 0x45415277e940757bull},
        {&kArtwork, 13, 7.0f, 100.0f, false, 0x5148567f62967676ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = edgeParams(*c.family, float(c.reach) / 500.0f + 0.0001f, 0.7f, 0.4f);
            params->cpu_loopstep_mulitplier = c.divisor;
            params->lumr = 0.299f;
            params->lumg = 0.587f;
            params->lumb = 0.114f;
            if (c.family == &kEnhance) {
                const float mask[12] = {0.0f, 0.2f, 0.2f, 0.9f, 0.4f, 1.0f, 0.6f, 0.8f, 0.8f, 0.5f, 1.0f, 0.1f};
                std::copy(std::begin(mask), std::end(mask), params->p[3]);
            }
            if (c.family == &kColour) {
                params->p[3][2] = 0.9f;
                params->p[3][3] = 0.5f;
                params->p[3][4] = 0.2f;
            }
            setLayer(*params, c.family->layerRow, 0.0f, c.opacity);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(c.family->entry, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.family->name) + " reach " + std::to_string(c.reach) +
                                                " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace edge_enhancers_test
