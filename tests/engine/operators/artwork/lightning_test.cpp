#include "operators/artwork/lightning.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lightning_test
{

using namespace tone_test;

constexpr int kLineRow = 6, kColourRow = 7, kLayerRow = 8, kGeometryRow = 9;

class Lightning : public ToneOperatorTest
{
protected:
    // Catalogue defaults at full size, a bolt down the middle of the picture.
    static std::unique_ptr<MP_Params> flashParams()
    {
        auto params = makeParams();
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        const float sliders[] = {0.25f, 0.75f, 0.20f, 0.5f, 0.5f, 0.0f};
        for (int r = 0; r < 6; ++r)
            params->p[r][0] = sliders[r];
        const float line[] = {0.5f, 0.10f, 0.5f, 0.80f};
        std::copy(std::begin(line), std::end(line), params->p[kLineRow]);
        params->p[kColourRow][2] = 0.31f;
        params->p[kColourRow][3] = 0.31f;
        params->p[kColourRow][4] = 0.35f;
        setLayer(*params, kLayerRow);
        return params;
    }

    // The operator by kernel name in place on a copy of `source`, its timing lines kept
    // out of the test's output.
    static Image run(const MP_Params &settings, const Image &source, int width, int height, int *result = nullptr)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        testing::internal::CaptureStdout();
        const int code = MP_CalcPixelByName("MP_calcPixelFlash", width, height, image.data(), image.data(), 6, 6,
                                            params.get(), -1, 0, 0);
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0);
        return image;
    }

    static Image flat(int width, int height, uint16_t value)
    {
        return Image(size_t(width) * size_t(height) * 3, value);
    }
};

// A straight bolt worked out from its definition: no jitter and no branches, so the walk
// runs along the line's row one 1/sqrt 2 pixel step at a time, fading in over the first
// 5 % of its energy; on so small a picture the aura has no blur and adds the streaks
// again at 16 x "Aura".
TEST_F(Lightning, StraightBoltMatchesItsDefinition)
{
    constexpr int width = 24, height = 9;
    auto params = flashParams();
    params->p[0][0] = 0.1f;  // radius 2.5
    params->p[1][0] = 0.5f;  // energy
    params->p[2][0] = 0.0f;  // no branches
    params->p[3][0] = 0.01f; // aura strength 0.16, size 0
    params->p[4][0] = 0.0f;  // no jitter
    const float line[] = {0.1f, 0.5f, 0.9f, 0.5f};
    std::copy(std::begin(line), std::end(line), params->p[kLineRow]);
    params->p[kColourRow][2] = 0.5f;
    params->p[kColourRow][3] = 0.25f;
    params->p[kColourRow][4] = 0.1f;
    const Image source = flat(width, height, 1000);
    const Image result = run(*params, source, width, height);

    std::vector<double> streaks(size_t(width) * height, 0.0);
    const double x1 = 0.1 * 1.04 - 0.02, x2 = 0.9 * 1.04 - 0.02, y1 = 0.5 * 1.04 - 0.02;
    const double length = (x2 - x1) * width;
    double X = width * x1, dX = length / std::sqrt(2.0) / length, E = 0.5;
    const double Es = E, decrement = 0.5 / length, radius = 2.5;
    const int py = int(height * y1);
    while (true) {
        const int px = int(X);
        const double I = E > Es * 0.95 ? (Es - E) * E / (Es * 0.05) : E;
        for (int y = std::max(0, py - 2); y <= std::min(height - 1, py + 2); ++y)
            for (int x = std::max(0, px - 2); x <= std::min(width - 1, px + 2); ++x) {
                const double q = (double(x - px) * (x - px) + double(y - py) * (y - py)) / (radius * radius);
                if (q < 1.0)
                    streaks[size_t(y) * width + size_t(x)] += I * std::pow(1.0 - q, 4.0);
            }
        X += dX;
        E -= decrement;
        if (E < 0.001)
            break;
    }
    const double colour[] = {0.5, 0.25, 0.1};
    int lit = 0;
    for (size_t i = 0; i < streaks.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double st = streaks[i] * colour[c];
            const int image = int(std::min(1.0, 1000.0 / 65535.0 + st) * 65535.0);
            const int expected = int(std::min(1.0, image / 65535.0 + 0.16 * st) * 65535.0);
            EXPECT_NEAR(result[3 * i + size_t(c)], expected, 2.0) << "pixel " << i << " channel " << c;
            lit += expected > 1000 ? 1 : 0;
        }
    EXPECT_GT(lit, 60);
}

// No energy, or a line of no length, draws nothing: every pixel is its source through
// the float round trip, the aura notwithstanding.
TEST_F(Lightning, NoEnergyOrNoLineLeavesTheSource)
{
    constexpr int width = 20, height = 14;
    const Image source = gentleImage(width, height);
    Image expected = source;
    for (uint16_t &v : expected)
        v = converted(v);
    auto noEnergy = flashParams();
    noEnergy->p[1][0] = 0.0f;
    EXPECT_EQ(run(*noEnergy, source, width, height), expected);
    auto noLine = flashParams();
    noLine->p[kLineRow][2] = noLine->p[kLineRow][0];
    noLine->p[kLineRow][3] = noLine->p[kLineRow][1];
    EXPECT_EQ(run(*noLine, source, width, height), expected);
}

// The bolt depends on the settings alone: equal on every run and for any thread count,
// another one for each "Variation", and the same whether the destination is the source.
TEST_F(Lightning, BoltIsReproducibleAndVariationReseeds)
{
    constexpr int width = 64, height = 48;
    const Image source = gentleImage(width, height);
    auto params = flashParams();
    params->p[2][0] = 1.0f; // many branches
    const Image first = run(*params, source, width, height);
    EXPECT_NE(first, source);
    EXPECT_EQ(run(*params, source, width, height), first);
    MP_UI_Init("", 1, 1920, 1080);
    const Image oneThread = run(*params, source, width, height);
    MP_UI_Init("", 4, 1920, 1080);
    EXPECT_EQ(oneThread, first);

    auto varied = std::make_unique<MP_Params>(*params);
    varied->p[5][0] = 0.001f; // one reseeding round
    const Image other = run(*varied, source, width, height);
    EXPECT_NE(other, first);
    EXPECT_EQ(run(*varied, source, width, height), other);

    Image separate(source.size(), 0);
    Image input = source;
    auto copy = std::make_unique<MP_Params>(*params);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MP_calcPixelFlash(width, height, input.data(), separate.data(), 6, 6, copy.get()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(input, source);
    EXPECT_EQ(separate, first);
}

// Opacity mixes the finished bolt with the source; geometry sets only thin the bolt (it
// never gets brighter anywhere) and are not applied a second time.
TEST_F(Lightning, OpacityMixesAndGeometryThins)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    auto params = flashParams();
    const Image full = run(*params, source, width, height);

    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = run(*half, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(mixed[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << i;

    auto shaped = std::make_unique<MP_Params>(*params);
    detail_test::setShapes(*shaped, kGeometryRow);
    const Image thinned = run(*shaped, source, width, height);
    EXPECT_NE(thinned, full);
    // Within a level: the mixing path stores its result through one round trip more.
    int darker = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_LE(thinned[i], full[i] + 1) << i;
        EXPECT_GE(thinned[i] + 1, converted(source[i])) << i;
        darker += thinned[i] < full[i] ? 1 : 0;
    }
    EXPECT_GT(darker, 0);
}

// Tiny and one-pixel-wide pictures, every slider at its end, and preset values outside
// every range (held to them) finish and write every pixel; a wrong pixel size is refused.
TEST_F(Lightning, ExtremeSettingsAndSizes)
{
    struct Case {
        int width, height;
        float slider, line, colour;
    };
    const Case cases[] = {
        {1, 1, 1.0f, 0.1f, 1.0f},   {1, 40, 1.0f, 0.1f, 1.0f},    {40, 1, 1.0f, 0.1f, 1.0f},
        {30, 20, 1.0f, 0.0f, 1.0f}, {30, 20, 0.0f, 1.0f, 0.0f},   {30, 20, 1.0e9f, -1.0e9f, 1.0e9f},
        {30, 20, NAN, NAN, NAN},    {30, 20, -3.0f, 7.0f, -1.0f},
    };
    for (const Case &c : cases) {
        auto params = flashParams();
        for (int r = 0; r < 6; ++r)
            params->p[r][0] = c.slider;
        params->p[kLineRow][1] = c.line;
        params->p[kLineRow][3] = 1.0f - (std::isfinite(c.line) ? c.line : 0.0f);
        for (int k = 2; k < 5; ++k)
            params->p[kColourRow][k] = c.colour;
        const Image source = flat(c.width, c.height, 30000);
        int code = -5;
        const Image result = run(*params, source, c.width, c.height, &code);
        EXPECT_EQ(code, 0) << c.width << "x" << c.height << " slider " << c.slider;
        // A level below the source at most: the aura blur's running sums may leave a
        // streak value a hair below 0.
        for (uint16_t v : result)
            EXPECT_GE(v + 1, converted(30000)) << c.width << "x" << c.height << " slider " << c.slider;
    }
    auto params = flashParams();
    Image image = flat(4, 4, 100);
    EXPECT_EQ(MP_calcPixelFlash(4, 4, image.data(), image.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(image, flat(4, 4, 100));
}

// An abort before the run leaves the destination as it was and says so.
TEST_F(Lightning, AbortLeavesTheDestination)
{
    constexpr int width = 16, height = 12;
    const Image source = gentleImage(width, height);
    auto params = flashParams();
    Image destination(source.size(), 7);
    Image input = source;
    MP_UI_SetAbort(1);
    testing::internal::CaptureStdout();
    const int code = MP_calcPixelFlash(width, height, input.data(), destination.data(), 6, 6, params.get());
    testing::internal::GetCapturedStdout();
    MP_UI_SetAbort(0);
    EXPECT_EQ(code, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

// Five timing lines per call, each whole: two calculations at once print ten lines, none
// broken into another.
TEST_F(Lightning, TimingLinesStayWholeWhenCalculationsOverlap)
{
    constexpr int width = 64, height = 48;
    const Image source = gentleImage(width, height);
    auto params = flashParams();
    params->p[2][0] = 1.0f;
    testing::internal::CaptureStdout();
    std::vector<std::thread> calculations;
    int codes[2] = {-5, -5};
    for (int t = 0; t < 2; ++t)
        calculations.emplace_back([&, t] {
            MP_CalculationScope scope(MP_UI_GetCalcModes());
            Image image = source;
            auto own = std::make_unique<MP_Params>(*params);
            codes[t] = MP_calcPixelFlash(width, height, image.data(), image.data(), 6, 6, own.get());
        });
    for (std::thread &t : calculations)
        t.join();
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    const std::regex line(
        R"( *[0-9]+\.[0-9]{2} ms (Clear Buffer|Calc Streaks|Add Streaks to Image|gauss-soften Aura|Add Aura to Image)\r)");
    std::istringstream lines(output);
    std::string text;
    int count = 0;
    while (std::getline(lines, text)) {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        ++count;
    }
    EXPECT_EQ(count, 10);
}

} // namespace lightning_test
