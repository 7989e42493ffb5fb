#include "operators/detail/sharpen.h"

#include "core/engine_state.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace sharpen_test
{

using namespace tone_test;

// Grey pixels under weights 1/4, 1/2, 1/4: the plane value is the grey value itself.
std::unique_ptr<MP_Params> greyParams()
{
    auto params = makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    return params;
}

class Sharpen : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    static std::unique_ptr<MP_Params> sharpenParams(float strength, float mask, float opacity = 100.0f)
    {
        auto params = greyParams();
        params->p[0][0] = strength;
        setFlatCurve(*params, 1, mask);
        setLayer(*params, 2, 0.0f, opacity);
        return params;
    }
};

// Each pixel of a 3 x 1 row: v = (A - N/2) / ((M/2 - N/2 + 32768) A / 65535), q = 1 for these
// contrasts, F = v s + 1 - s, mixed by the mask w. Edge columns repeat (or wrap).
TEST_F(Sharpen, WorkedPixelsOfBothPathsAndTheEdges)
{
    struct Case {
        std::vector<uint16_t> row;
        float strength, mask, opacity;
        bool panorama;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{20000, 30000, 40000}, 1.0f, 1.0f, 100.0f, false, {17351.99, 30646.75, 43379.98}},
        {{20000, 30000, 40000}, 0.5f, 1.0f, 100.0f, false, {18676.0, 30323.37, 41689.99}},
        {{20000, 30000, 40000}, 1.0f, 0.5f, 100.0f, false, {18676.0, 30323.37, 41689.99}},
        // Mixing path: half opacity halves the change as well.
        {{20000, 30000, 40000}, 1.0f, 1.0f, 50.0f, false, {18676.0, 30323.37, 41689.99}},
        {{20000, 30000, 40000}, 1.0f, 1.0f, 100.0f, true, {15323.37, 30646.75, 45970.12}},
        // A window from 0 to 65535 gives v = 1; a flat window, strength 0 or mask 0 change nothing.
        {{0, 30000, 65535}, 1.0f, 1.0f, 100.0f, false, {0, 30000, 65535}},
        {{25000, 25000, 25000}, 1.0f, 1.0f, 100.0f, false, {25000, 25000, 25000}},
        {{20000, 30000, 40000}, 0.0f, 1.0f, 100.0f, false, {20000, 30000, 40000}},
        {{20000, 30000, 40000}, 1.0f, 0.0f, 60.0f, false, {20000, 30000, 40000}},
        // Small contrasts fade the effect in (q = 300 x 20 / 65535).
        {{1000, 1001, 1300}, 1.0f, 1.0f, 100.0f, false, {1000, 1000.67, 1326.71}},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto params = sharpenParams(c.strength, c.mask, c.opacity);
        const Image result = runInPlace(MP_calcPixelSharpen, *params, greyRow(c.row), int(c.row.size()), 1);
        for (size_t x = 0; x < c.row.size(); ++x)
            expectNear(pixelAt(result, x), {c.expected[x], c.expected[x], c.expected[x]}, 1.0, "sharpen");
    }
}

// The gain scales all channels alike; the dispatcher runs the entry in place and between
// buffers alike, and the mix with a meaningless mode agrees with the direct rows.
TEST_F(Sharpen, KeepsChannelRatiosAndRunsByName)
{
    auto params = sharpenParams(1.0f, 1.0f);
    params->lumr = 0.299f, params->lumg = 0.587f, params->lumb = 0.114f;
    const Image result =
        runInPlace(MP_calcPixelSharpen, *params, imageOf({{10000, 20000, 30000}, {30000, 40000, 50000}}), 2, 1);
    const Pixel brighter = pixelAt(result, 1);
    EXPECT_GT(brighter[0], 30000);
    EXPECT_NEAR(double(brighter[2]) / brighter[0], 5.0 / 3.0, 1e-3);
    expectInPlaceMatchesSeparate("MP_calcPixelSharpen", *params);
    expectDirectMatchesMixed("MP_calcPixelSharpen", *params, 2, 1);
}

// Extreme sizes read nothing outside the image.
TEST_F(Sharpen, TinyImages)
{
    auto params = sharpenParams(1.0f, 1.0f);
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}}) {
        for (int panorama : {0, 1}) {
            MP_UI_SetPanoramaMode(panorama);
            const Image source = patternImage(width, height);
            EXPECT_EQ(runInPlace(MP_calcPixelSharpen, *params, source, width, height).size(), source.size());
            EXPECT_EQ(runInPlace(MP_calcPixelSubSharpen, *params, source, width, height).size(), source.size());
        }
    }
}

// Sub-sharpen, in 16-bit units: Lo and Hi mix the window's extremes with the pixel's own
// luminance by J, F = (1 - c) + c (l - Lo) / ((Hi - Lo)(l + 0.001)), the product cut at 65535.
TEST_F(Sharpen, SubSharpenWorkedPixels)
{
    struct Case {
        std::vector<uint16_t> row;
        float strength, extremes;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{20000, 30000, 40000}, 1.0f, 1.0f, {17295.55, 30580.3, 43309.59}},
        {{20000, 30000, 40000}, 0.5f, 1.0f, {18647.77, 30290.15, 41654.8}},
        // J = 0: no sharpening, dark pixels a little darker.
        {{20000, 30000, 40000}, 1.0f, 0.0f, {19934.68, 29934.61, 39934.57}},
        // Luminance 0 gives F = 1 - c; the brightest value is cut.
        {{0, 30000, 65535}, 1.0f, 1.0f, {0, 29934.61, 65469.53}},
        {{64000, 30000, 65535}, 1.0f, 1.0f, {64458.33, 19409.96, 65469.53}},
    };
    for (const Case &c : cases) {
        auto params = greyParams();
        params->p[0][0] = c.strength;
        params->p[1][0] = c.extremes;
        const Image result = runInPlace(MP_calcPixelSubSharpen, *params, greyRow(c.row), int(c.row.size()), 1);
        for (size_t x = 0; x < c.row.size(); ++x)
            expectNear(pixelAt(result, x), {c.expected[x], c.expected[x], c.expected[x]}, 1.0, "sub-sharpen");
    }
}

// A strength row outside 0..1 (a preset) neither wraps a sample nor leaves one unwritten.
TEST_F(Sharpen, SubSharpenOutOfRangeRowsStayInRange)
{
    auto params = greyParams();
    params->p[0][0] = 3.0f;
    params->p[1][0] = -1.0f;
    const Image result = runInPlace(MP_calcPixelSubSharpen, *params, greyRow({100, 60000, 30000}), 3, 1);
    // The centre's gain turns negative: 0, not a wrapped value.
    EXPECT_EQ(pixelAt(result, 1), (Pixel{0, 0, 0}));
    EXPECT_GT(pixelAt(result, 0)[0], 100);
}

// A soft additive ellipse limits both: outside it a pixel keeps its source (sharpen through
// the mix's conversion, sub-sharpen exactly), inside it the pixels change.
TEST_F(Sharpen, GeometryLimitsBoth)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    const float ellipse[8] = {1, 0.35f, 0.4f, 0.2f, 0.5f, 1.0f, 0.45f, 0.5f};
    struct Case {
        OperatorEntry entry;
        int geometryRow;
        bool exactOutside;
    };
    for (const Case &c : {Case{MP_calcPixelSharpen, 3, false}, Case{MP_calcPixelSubSharpen, 2, true}}) {
        auto params = sharpenParams(1.0f, 1.0f);
        params->p[1][0] = 1.0f; // sub-sharpen's extreme weight (sharpen reads a curve there)
        if (c.entry == MP_calcPixelSubSharpen)
            std::fill(std::begin(params->p[2]), std::end(params->p[2]), 0.0f);
        const Image everywhere = runInPlace(c.entry, *params, source, width, height);
        std::copy(std::begin(ellipse), std::end(ellipse), params->p[c.geometryRow]);
        const Image limited = runInPlace(c.entry, *params, source, width, height);
        int kept = 0, changed = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            const uint16_t original = c.exactOutside ? source[i] : converted(source[i]);
            kept += limited[i] == original && everywhere[i] != original;
            changed += limited[i] != original;
        }
        EXPECT_GT(kept, 0);
        EXPECT_GT(changed, 0);
    }
}

// Pinned outputs on a random picture of odd size (flat patches, black pixels, clipped
// channels) at several strengths and masks, both layer paths and panorama mode, at one,
// three and eight threads and on every instruction set: speed work on the gain must not
// change one bit.
TEST_F(Sharpen, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 157, height = 31;
    const Image source = detail_test::randomPicture(width, height, 0x5A4Fu);
    struct Case {
        float strength, mask, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 100.0f, false, 0x237b170f840c40f0ull},
        {1.0f, 0.6f, 100.0f, false, 0x5bd355f986e3cc45ull},
        {0.2f, 1.0f, 100.0f, true, 0xf8e0fe9a4214ad30ull},
        {0.8f, 0.9f, 70.0f, false, 0x48ec0f86f3aacfe5ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = sharpenParams(c.strength, c.mask, c.opacity);
            params->lumr = 0.299f;
            params->lumg = 0.587f;
            params->lumb = 0.114f;
            const float mask[12] = {0.0f, 0.3f, 0.2f, 0.9f, 0.4f, 1.0f, 0.6f, 0.8f, 0.8f, 0.6f, 1.0f, c.mask};
            std::copy(std::begin(mask), std::end(mask), params->p[1]);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelSharpen, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "strength " + std::to_string(c.strength) + " mask " +
                                                std::to_string(c.mask) + " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace sharpen_test
