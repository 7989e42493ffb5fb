#include "operators/artwork/oil_painting.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oil_painting_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kLayerRow = 1, kGeometryRow = 2;

class OilPainting : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Reach `reach` at full size with its kernel rows, loop step `loopstep` that does not
    // grow with the reach.
    static std::unique_ptr<MP_Params> paintParams(int reach, int loopstep = 1)
    {
        auto params = detail_test::neighbourhoodParams(loopstep);
        params->p[kRadiusRow][0] = (float(reach) + 0.5f) / 500.0f;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(reach, params.get());
        return params;
    }
};

// The rule written out plainly: rows and columns on the grid of the step from -K, cut at
// the picture's edges or, in panorama mode, rows from the top row and columns wrapped.
Image paintReference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
{
    const int k0 = int(params.p[kRadiusRow][0] * 500.0f);
    const int step = std::max(1, params.loopstep + k0 / int(params.cpu_loopstep_mulitplier));
    const int reach = std::max(1, k0 - k0 % step);
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t *c = source.data() + (size_t(y) * width + x) * 3;
            const int c0 = c[0] + c[1] + c[2];
            int64_t sum[3] = {0, 0, 0};
            int n = 0, darker = 0;
            int first = -reach;
            if (!panorama)
                while (y + first < 0)
                    first += step;
            else if (y - reach < 0)
                first = -y;
            const int last = y + reach >= height - 1 ? height - 1 - y : reach;
            for (int ky = first; ky <= last; ky += step) {
                const int g = params.lx[500 + ky];
                int kx = -g;
                if (!panorama)
                    while (x + kx < 0)
                        kx += step;
                const int end = !panorama && x + g >= width - 1 ? width - 1 - x : g;
                for (; kx <= end; kx += step) {
                    const int column = ((x + kx) % width + width) % width;
                    const uint16_t *s = source.data() + (size_t(y + ky) * width + column) * 3;
                    for (int i = 0; i < 3; ++i)
                        sum[i] += s[i];
                    darker += s[0] + s[1] + s[2] < c0;
                    ++n;
                }
            }
            const bool keep = n == 0 || (darker < (3 * n) >> 2 && (n >> 2) < darker);
            for (int i = 0; i < 3; ++i)
                out[(size_t(y) * width + x) * 3 + i] = keep ? c[i] : uint16_t(int(float(sum[i]) * (1.0f / float(n))));
        }
    return out;
}

// Three pixels in one row, reach 1: each sees itself and its neighbours.
TEST_F(OilPainting, MajorityRuleOnWorkedPixels)
{
    auto params = paintParams(1);
    ASSERT_EQ(params->lx[500], 1);
    struct Case {
        std::vector<uint16_t> row, expected;
    };
    const Case cases[] = {
        // Edge pixels see two samples, none darker: the mean. The middle one has one darker
        // of three (between n >> 2 = 0 and 3n >> 2 = 2): it keeps its colour.
        {{1000, 30000, 60000}, {15500, 30000, 45000}},
        // A lone bright pixel: two darker of three, the mean 62000 / 3 replaces it.
        {{1000, 60000, 1000}, {30500, 20666, 30500}},
        // A flat row takes its own mean.
        {{7000, 7000, 7000}, {7000, 7000, 7000}},
    };
    for (const Case &c : cases) {
        const Image result = runInPlace(MP_calcPixelOilpaint, *params, greyRow(c.row), 3, 1);
        EXPECT_EQ(result, greyRow(c.expected));
    }
    // The mixing path: at 50 % opacity halfway between the source and the painting.
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelOilpaint, *params, greyRow({1000, 60000, 1000}), 3, 1);
    const float painted[3] = {30500.0f, 62000.0f / 3.0f, 30500.0f};
    const float original[3] = {1000.0f, 60000.0f, 1000.0f};
    for (int x = 0; x < 3; ++x)
        EXPECT_NEAR(mixed[3 * x], 0.5f * (painted[x] + original[x]), 1.0f) << x;
}

// Larger reaches, a coarser step and panorama mode against the plain rule, on a picture
// with edges and texture.
TEST_F(OilPainting, MatchesThePlainRule)
{
    constexpr int width = 31, height = 23;
    const Image source = patternImage(width, height);
    struct Case {
        int reach, loopstep;
        bool panorama;
    };
    for (const Case c : {Case{4, 1, false}, Case{9, 2, false}, Case{9, 3, true}, Case{0, 1, false}, Case{6, 1, true}}) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto params = paintParams(c.reach, c.loopstep);
        const Image result = runInPlace(MP_calcPixelOilpaint, *params, source, width, height);
        EXPECT_EQ(result, paintReference(source, width, height, *params, c.panorama))
            << c.reach << " " << c.loopstep << " " << c.panorama;
        EXPECT_NE(result, source);
    }
}

// Pinned outputs on a random picture of odd size: reach 4 at every offset, reach 9 on
// every other one, a 70 % mix gated by shapes and panorama mode; one, three and eight
// threads, on every instruction set.
TEST_F(OilPainting, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 83, height = 37;
    const Image source = detail_test::randomPicture(width, height, 0x0E1u);
    struct Case {
        int reach, loopstep;
        bool mixed, panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {4, 1, false, false, 0xff5086dc4b52c2c6ull},
        {9, 2, false, false, 0x37794b59c9962494ull},
        {6, 1, true, false, 0x5544dc54a655070full},
        {6, 1, false, true, 0xf6cf920194be230bull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = paintParams(c.reach, c.loopstep);
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelOilpaint, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "reach " + std::to_string(c.reach) + (c.mixed ? " mixed" : "") +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

// Tiny pictures at the largest radius, with and without panorama: the walk stays inside
// the picture and the kernel rows (the sanitizer build checks). A lone pixel is its own
// mean.
TEST_F(OilPainting, ExtremeSizesAndRadii)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 40}}) {
            for (int loopstep : {1, 7}) {
                auto params = paintParams(500, loopstep);
                params->p[kRadiusRow][0] = 1.0f;
                const Image source = patternImage(size.width, size.height);
                Image result = source;
                ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelOilpaint", size.width, size.height, result.data(),
                                             result.data(), 6, 6, params.get(), -1, 0, 0),
                          MP_SUCCESS);
                EXPECT_EQ(result, paintReference(source, size.width, size.height, *params, panorama != 0))
                    << size.width << "x" << size.height << " step " << loopstep << " panorama " << panorama;
                if (size.width * size.height == 1) {
                    EXPECT_EQ(result, source);
                }
            }
        }
    }
}

TEST_F(OilPainting, InPlaceMixAndGeometry)
{
    auto params = paintParams(5);
    expectInPlaceMatchesSeparate("MP_calcPixelOilpaint", *params);
    expectDirectMatchesMixed("MP_calcPixelOilpaint", *params, kLayerRow, 1);
    detail_test::expectGeometryGates(MP_calcPixelOilpaint, *params, kGeometryRow, converted);
}

// Refused calls write nothing: a pixel that is not RGB16, a missing buffer; an aborted run
// leaves the destination as it was and says so.
TEST_F(OilPainting, RefusedAndAbortedRuns)
{
    auto params = paintParams(2);
    const Image source = patternImage(6, 4);
    for (const auto &[sourceBytes, destinationBytes] : {std::pair{8, 6}, std::pair{6, 8}, std::pair{3, 3}}) {
        Image input = source, output(source.size(), 7);
        EXPECT_EQ(MP_calcPixelOilpaint(6, 4, input.data(), output.data(), sourceBytes, destinationBytes, params.get()),
                  MP_BADSIZE);
        EXPECT_EQ(output, Image(source.size(), 7));
    }
    Image output(source.size(), 7);
    EXPECT_EQ(MP_calcPixelOilpaint(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    Image input = source;
    EXPECT_EQ(MP_calcPixelOilpaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(output, Image(source.size(), 7));
}

} // namespace oil_painting_test
