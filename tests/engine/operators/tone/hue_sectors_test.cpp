#include "operators/tone/hue_sectors.h"

#include "core/engine_state.h"
#include "tone_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace hue_sectors_test {

using namespace tone_test;

enum { Red, Yellow, Green, Cyan, Blue, Violet };

using Sliders = std::array<float, 6>;

// Sector settings with one sector set, the others neutral (0).
Sliders only(int sector, float value)
{
    Sliders s{};
    s[size_t(sector)] = value;
    return s;
}

class HueSectors : public ToneOperatorTest
{
};

// Angles in degrees for the shift, amounts in -1..1 for the exposure; the sliders
// deliver (angle + 180) / 360 and (amount + 1) / 2.
Image run(bool shift, const Sliders &settings, const std::vector<Pixel> &pixels, float mode = 0.0f,
          float opacity = 100.0f)
{
    auto params = makeParams();
    for (int i = 0; i < 6; ++i)
        params->p[i][0] = shift ? (settings[size_t(i)] + 180.0f) / 360.0f : (settings[size_t(i)] + 1.0f) / 2.0f;
    setLayer(*params, 6, mode, opacity);
    Image image = imageOf(pixels);
    const auto entry = shift ? MP_calcPixelHueShift : MP_calcPixelHueExpose;
    EXPECT_EQ(entry(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

struct Case {
    Sliders settings;
    Pixel in;
    std::array<double, 3> expected;
    const char *what;
};

TEST_F(HueSectors, ShiftTurnsEachSectorByItsAngle)
{
    // The sector comes from the hue of the squared channels; the weight falls from 1 at
    // the sector's centre to 0 at its borders (linear for red and yellow, t^0.8 green,
    // t^0.6 cyan and violet, sqrt(t) blue) and is multiplied by saturation^0.1.
    const Case cases[] = {
        {{}, {32768, 32768, 32768}, {32768, 32730.2, 32730.2}, "neutral: grey takes a faint red cast"},
        {only(Red, 180), {65535, 0, 0}, {0, 65535, 65535}, "red half a turn is cyan"},
        {{0, 180, 180, 180, 180, 180}, {65535, 0, 0}, {65535, 0, 0}, "red follows only its own slider"},
        {only(Yellow, 60), {65535, 65535, 0}, {0, 65535, 0}, "yellow to green"},
        {only(Red, -60), {40000, 20000, 10000}, {40000, 14038.6, 25532.7}, "hue 12: red sector, weight 0.6"},
        {only(Green, 90), {20000, 60000, 30000}, {20000, 44423.4, 51969.7}, "green, weight 0.741 = t^0.8"},
        {only(Cyan, -90), {10000, 50000, 60000}, {19569.8, 55504.3, 32478.5}, "cyan, weight t^0.6"},
        {only(Blue, 180), {0, 32768, 65535}, {46339.5, 49728.9, 19195.5}, "hue 225: blue, weight sqrt(0.5)"},
        {only(Violet, 120), {50000, 5000, 60000}, {55632.7, 30347.0, 29020.4}, "violet, weight t^0.6"},
        // Violet to the eye, but its squared hue (255) lies in the blue sector.
        {only(Violet, 120), {30000, 5000, 60000}, {30000, 5000, 60000}, "squared hue decides"},
        // Squared hues just under and over 30: next to no weight in either sector.
        {{180, 180, 0, 0, 0, 0}, {65535, 46340, 0}, {65534.3, 46340, 0.7}, "border, red side"},
        {{180, 180, 0, 0, 0, 0}, {65535, 46342, 0}, {65530.0, 46342, 5.0}, "border, yellow side"},
    };
    for (const Case &c : cases) {
        // Fast and mixing path (a mode without meaning) alike. The way back from squared
        // space goes through a square-root table indexed by the truncated 16-bit value,
        // which costs dark channels a few units (5000 comes back as 4997).
        expectNear(pixelAt(run(true, c.settings, {c.in}), 0), c.expected, 4.0, c.what);
        expectNear(pixelAt(run(true, c.settings, {c.in}, 48.0f), 0), c.expected, 4.0, c.what);
    }
}

TEST_F(HueSectors, ExposeScalesByWeightSaturationAndAmount)
{
    // Gain (sqrt(t) S A + 1) L / (L + 0.001), the same for all three channels.
    const Case cases[] = {
        {only(Yellow, 1), {26214, 26214, 0}, {52281.1, 52281.1, 0}, "yellow at the centre, +100 %"},
        {only(Yellow, -1), {26214, 26214, 0}, {0, 0, 0}, "yellow at the centre, -100 %"},
        {only(Red, 1), {26214, 26214, 0}, {26140.6, 26140.6, 0}, "another sector: only L / (L + 0.001)"},
        {only(Red, 1), {26214, 13107, 0}, {44562.9, 22281.4, 0}, "orange: squared hue 15, red, t = 0.5"},
        {only(Green, -0.5f), {20000, 60000, 30000}, {12611.2, 37833.7, 18916.8}, "green, linear weight"},
        {only(Violet, 1), {50000, 5000, 60000}, {65535, 8057.8, 65535}, "violet, clipped at full scale"},
        {only(Red, 1), {30000, 30000, 30000}, {30077.5, 30077.5, 30077.5}, "grey: saturation 0.001 / V"},
        {{}, {655, 655, 655}, {595.4, 595.4, 595.4}, "neutral darkens dark pixels by about 9 %"},
        {only(Red, 1), {0, 0, 0}, {0, 0, 0}, "black stays black"},
    };
    for (const Case &c : cases) {
        expectNear(pixelAt(run(false, c.settings, {c.in}), 0), c.expected, 1.0, c.what);
        expectNear(pixelAt(run(false, c.settings, {c.in}, 48.0f), 0), c.expected, 1.0, c.what);
    }
}

TEST_F(HueSectors, FastAndMixingPathsAgreeOnEveryHue)
{
    // The hue shift's fast task indexes its power tables by the hue distance and may
    // differ from the mixing task in the weight's last bit; over a pattern with every
    // hue that stays within one unit. The exposure's two tasks compute alike.
    const Image pattern = patternImage(64, 64);
    std::vector<Pixel> pixels;
    for (size_t i = 0; i < pattern.size() / 3; ++i)
        pixels.push_back(pixelAt(pattern, i));
    const Sliders angles{170, -120, 90, -60, 150, -175};
    const Sliders amounts{0.9f, -0.7f, 0.5f, -1, 1, 0.3f};
    for (bool shift : {true, false}) {
        const Sliders &settings = shift ? angles : amounts;
        const Image fast = run(shift, settings, pixels);
        const Image mixed = run(shift, settings, pixels, 48.0f);
        int worst = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            worst = std::max(worst, std::abs(int(fast[i]) - int(mixed[i])));
        EXPECT_LE(worst, shift ? 1 : 0) << (shift ? "shift" : "expose");
    }
}

TEST_F(HueSectors, UnusableSliderValuesStayInsideTheTables)
{
    // A preset may carry values that are no number; the hue shift indexes its tables
    // with the shifted colour, which must not leave them.
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float value : bad) {
        for (float mode : {0.0f, 48.0f}) {
            auto params = makeParams();
            for (int i = 0; i < 6; ++i)
                params->p[i][0] = value;
            setLayer(*params, 6, mode);
            Image image = patternImage(16, 16);
            EXPECT_EQ(MP_calcPixelHueShift(16, 16, image.data(), image.data(), 6, 6, params.get()), 0);
        }
    }
}

TEST_F(HueSectors, BothWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto params = makeParams();
        const float sliders[6] = {0.9f, 0.2f, 0.7f, 0.1f, 0.6f, 0.35f};
        for (int i = 0; i < 6; ++i)
            params->p[i][0] = sliders[i];
        setLayer(*params, 6, 0, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelHueShift", *params);
        expectInPlaceMatchesSeparate("MP_calcPixelHueExpose", *params);
    }
}

TEST_F(HueSectors, ShiftWorksAfterAFirstRunDuringAnAbort)
{
    // The shift's power tables are built on its first run in a process. A first run while
    // the engine aborts (no tasks are queued then) must not leave them empty for the runs
    // after it: with empty tables no pixel would move. A process of its own makes sure
    // that run is the first.
    const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MP_UI_SetAbort(1);
            run(true, only(Red, 180), {{65535, 0, 0}});
            MP_UI_SetAbort(0);
            const Image out = run(true, only(Red, 180), {{65535, 0, 0}});
            // Red half a turn is cyan (as in the table of cases above).
            std::exit(out[0] < 100 && out[1] > 65400 && out[2] > 65400 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, savedStyle);
}

} // namespace hue_sectors_test
