#include "operators/artwork/kirlian_flow.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kirlian_flow_test
{

using namespace tone_test;

constexpr int kLayerRow = 3, kGeometryRow = 4;
constexpr const char *kSoft = "MP_calcPixelSoftKirlian";
constexpr const char *kFluid = "MP_calcPixelFluidKirlian";

class KirlianFlow : public ToneOperatorTest
{
protected:
    // Catalogue defaults of either operator at preview scale `scale`, with the kernel rows
    // of the reach of 25 x scale.
    static std::unique_ptr<MP_Params> flowParams(const char *kernel, float scale = 1.0f)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        const bool soft = std::string(kernel) == kSoft;
        params->p[0][0] = soft ? 0.40f : 0.35f;
        params->p[1][0] = soft ? 0.495f : 0.748f;
        params->p[2][0] = soft ? 0.25f : 0.95f;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(1, int(scale * 25.0f)), params.get());
        return params;
    }

    static Image run(const char *kernel, const MP_Params &settings, const Image &source, int width, int height,
                     int *result = nullptr)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        const int code =
            MP_CalcPixelByName(kernel, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0);
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0) << kernel;
        return image;
    }

    // Blocks, a diagonal ramp and a bright spot: gradients in both directions.
    static Image structured(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    int v = 6000 + 500 * (x + y) + 3000 * c;
                    if ((x / 6 + y / 5) % 2 == 0)
                        v += 20000;
                    if (std::abs(x - width / 3) + std::abs(y - height / 2) < 4)
                        v = 64000;
                    image[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = uint16_t(std::min(v, 65535));
                }
        return image;
    }
};

// Worked lines. With "Kohäsion" at its middle the map does not steer: the soft lines stay
// on their start pixel, so the picture comes back as the mix stores it; and so does any
// line of one step ("Länge" at its bottom with a preview scale below 1), however hard
// the map steers. The fluid lines then only rise, 0.15 pixel per step faster each step:
// ten steps from row y read rows y, y, y, y-1, y-1, y-2, y-3, y-4, y-5, y-7, and a line
// ends at the top border, averaging the rows it read.
TEST_F(KirlianFlow, WorkedLines)
{
    constexpr int width = 9, height = 14;
    const Image source = structured(width, height);
    Image expectedSame(source.size());
    std::transform(source.begin(), source.end(), expectedSame.begin(), converted);
    struct Case {
        const char *kernel;
        float length, cohesion, scale;
    };
    for (const Case &c : {Case{kSoft, 0.495f, 0.5f, 1.0f}, Case{kSoft, 1.0f, 0.5f, 1.0f},
                          Case{kSoft, 0.0f, 1.0f, 0.25f}, Case{kSoft, 0.0f, 0.0f, 0.01f}}) {
        auto params = flowParams(c.kernel, c.scale);
        params->p[1][0] = c.length;
        params->p[2][0] = c.cohesion;
        EXPECT_EQ(run(c.kernel, *params, source, width, height), expectedSame)
            << "length " << c.length << " cohesion " << c.cohesion << " scale " << c.scale;
    }

    auto params = flowParams(kFluid);
    params->p[1][0] = 0.1f; // ten steps
    params->p[2][0] = 0.5f;
    const Image result = run(kFluid, *params, source, width, height);
    const int rise[] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 7};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0.0;
                int steps = 0;
                for (int r : rise) {
                    if (y - r < 0)
                        break;
                    sum += source[(size_t(y - r) * width + size_t(x)) * 3 + size_t(ch)];
                    ++steps;
                }
                EXPECT_NEAR(result[(size_t(y) * width + size_t(x)) * 3 + size_t(ch)], sum / steps, 1.0)
                    << x << "," << y;
            }
}

// Each pixel's mean comes from its own line alone: the same picture for one thread or
// four and in place or into a second buffer; and the defaults do smear the picture.
TEST_F(KirlianFlow, SameResultForAnyThreadCountAndInPlace)
{
    constexpr int width = 61, height = 37;
    const Image source = structured(width, height);
    for (const char *kernel : {kSoft, kFluid}) {
        auto params = flowParams(kernel);
        const Image first = run(kernel, *params, source, width, height);
        EXPECT_NE(first, source) << kernel;
        MP_UI_Init("", 1, 1920, 1080);
        const Image oneThread = run(kernel, *params, source, width, height);
        MP_UI_Init("", 4, 1920, 1080);
        EXPECT_EQ(oneThread, first) << kernel;
        expectInPlaceMatchesSeparate(kernel, *params, source, width, height);
    }
}

// Pinned outputs of both operators on a smooth picture and a random one of odd sizes: the
// defaults, long lines steered hard and a 70 % mix gated by shapes; one, three and eight
// threads, on every instruction set. Speed work on the lines must not change one bit.
TEST_F(KirlianFlow, OutputsMatchTheRecordedHashes)
{
    struct Case {
        const char *kernel;
        float length, cohesion, scale;
        bool random, shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {kSoft, 0.495f, 0.25f, 1.0f, false, false, 0x3b99f24b8d5bd97bull},
        {kFluid, 0.748f, 0.95f, 1.0f, false, false, 0xc1b64f1772c40635ull},
        {kSoft, 1.0f, 0.9f, 0.6f, true, true, 0x6856c014ca19da50ull},
        {kFluid, 1.0f, 0.1f, 1.0f, true, true, 0x2f4d215d8b1f54f8ull},
        {kFluid, 0.6f, 1.0f, 1.0f, false, false, 0x6f9c4d938ee697c9ull},
    };
    constexpr int width = 83, height = 51;
    const Image smooth = structured(width, height);
    const Image random = detail_test::randomPicture(width, height, 0x5EEDu);
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = flowParams(c.kernel, c.scale);
            params->p[1][0] = c.length;
            params->p[2][0] = c.cohesion;
            if (c.shapes) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            const Image result = run(c.kernel, *params, c.random ? random : smooth, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.kernel) + " length " + std::to_string(c.length) +
                                                " cohesion " + std::to_string(c.cohesion) + setting);
        }
    });
}

// Opacity mixes the result with the source. A pixel outside every geometry set keeps a
// line of one step, so its own colour, in both operators; inside, the sets change the
// picture.
TEST_F(KirlianFlow, OpacityAndGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = structured(width, height);
    for (const char *kernel : {kSoft, kFluid}) {
        auto params = flowParams(kernel);
        const Image full = run(kernel, *params, source, width, height);
        auto half = std::make_unique<MP_Params>(*params);
        setLayer(*half, kLayerRow, 0.0f, 50.0f);
        const Image mixed = run(kernel, *half, source, width, height);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(mixed[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << kernel << " " << i;

        auto shaped = std::make_unique<MP_Params>(*params);
        detail_test::setShapes(*shaped, kGeometryRow);
        const Image gated = run(kernel, *shaped, source, width, height);
        EXPECT_NE(gated, full) << kernel;
        auto probe = std::make_unique<MP_Params>(*shaped);
        MP_PrepareGeometrySets(width, height, kGeometryRow, probe.get());
        int outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (MP_calcGeometryMethodOpacity(x, y, width, height, kGeometryRow, probe.get()) > 0.0f)
                    continue;
                ++outside;
                for (int c = 0; c < 3; ++c) {
                    const size_t at = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                    EXPECT_NEAR(gated[at], source[at], 1.0) << kernel << " " << x << "," << y;
                }
            }
        EXPECT_GT(outside, 0);
    }
}

// Tiny and one-pixel-wide pictures, sliders at their ends and preset values outside every
// range (a huge "Länge" would otherwise trace for ever) finish without reading outside
// the picture. A wrong pixel size is refused, and an abort leaves the destination as it
// was and the source as passed, as does memory that cannot be had.
TEST_F(KirlianFlow, ExtremeSettingsSizesAndAbort)
{
    struct Case {
        int width, height;
        float slider, scale;
    };
    const Case cases[] = {{1, 1, 0.5f, 1.0f},   {1, 30, 1.0f, 1.0f},   {30, 1, 1.0f, 1.0f},
                          {24, 16, 0.0f, 1.0f}, {24, 16, 1.0f, 0.01f}, {24, 16, 1.0e9f, 1.0f},
                          {24, 16, NAN, NAN},   {24, 16, -4.0f, 0.0f}, {24, 16, 1.0f, 1.0e9f}};
    for (const char *kernel : {kSoft, kFluid})
        for (const Case &c : cases) {
            auto params = flowParams(kernel, std::isfinite(c.scale) && c.scale > 0.0f ? std::min(c.scale, 1.0f) : 1.0f);
            params->previewscalingfactor = c.scale;
            for (int r = 0; r < 3; ++r)
                params->p[r][0] = c.slider;
            const Image source = structured(c.width, c.height);
            int code = -5;
            const Image result = run(kernel, *params, source, c.width, c.height, &code);
            EXPECT_EQ(code, 0) << kernel << " " << c.width << "x" << c.height << " slider " << c.slider;
            if (c.width == 1 && c.height == 1) {
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(result[i], source[i], 1.0) << kernel;
            }
        }

    for (const char *kernel : {kSoft, kFluid}) {
        auto params = flowParams(kernel);
        Image image(4 * 4 * 3, 100);
        EXPECT_EQ(MP_CalcPixelByName(kernel, 4, 4, image.data(), image.data(), 6, 8, params.get(), -1, 0, 0),
                  MP_BADSIZE);
        EXPECT_EQ(image, Image(4 * 4 * 3, 100));
        // A picture whose work images cannot be had: refused before anything is read.
        EXPECT_EQ(
            MP_CalcPixelByName(kernel, 1 << 30, 1 << 30, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0),
            MP_OUTOFMEMORY);
        EXPECT_EQ(image, Image(4 * 4 * 3, 100));

        constexpr int width = 20, height = 14;
        const Image source = structured(width, height);
        Image input = source, destination(source.size(), 7);
        MP_UI_SetAbort(1);
        const int code =
            MP_CalcPixelByName(kernel, width, height, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(code, MP_ABORTED) << kernel;
        EXPECT_EQ(destination, Image(source.size(), 7)) << kernel;
        EXPECT_EQ(input, source) << kernel;
    }
}

} // namespace kirlian_flow_test
