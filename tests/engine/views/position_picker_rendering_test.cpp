// The position picker's picture and its drawing helpers, on small work pictures whose
// pixels are worked out by hand.

#include "views/position_picker_rendering.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace position_picker_rendering_test {

// The helpers that draw markers, grids and lines are tested on 16-bit RGB pictures held in Work,
// while the modes of the whole picker go through render(), which returns the finished 32-bit
// pixels. Most checks look at single pixels at computed positions; contains() is used where only a
// tone's presence matters. Lines starting far outside the picture are compared with a plain
// step-by-step walk. The picker's marker radius is engine state, so it is set to 3 before each
// test, and the expected marker edges in the mode tests depend on it.
class PositionPickerRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override { MP_UI_SetPickerRadius(3); }
};

struct Work {
    int width, height;
    std::vector<uint16_t> values;
    Work(int w, int h, uint16_t v = 0) : width(w), height(h), values(size_t(w) * size_t(h) * 3, v) {}
    // Reads the red value only and checks no bounds, so the other channels have to be looked up in
    // values directly.
    uint16_t at(int x, int y) const { return values[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    uint16_t *data() { return values.data(); }
};

TEST_F(PositionPickerRendering, SquareMarkerStaysInsideAndLeavesOutItsCorners)
{
    Work work(10, 10, 0x1000);
    MP_UI_DrawPickerSquare(0, 0, 10, 10, 10, 2, work.data()); // the centre moves to (1, 1)
    EXPECT_EQ(work.at(1, 1), 0xFFFF);
    EXPECT_EQ(work.at(0, 0), 0xFFFF);
    // The edge lies radius 2 from the moved centre, 1 + 2 = 3. Column 0 is one pixel from the
    // centre and so belongs to the white inside.
    EXPECT_EQ(work.at(3, 1), 0x3FFF); // edge
    EXPECT_EQ(work.at(1, 3), 0x3FFF);
    EXPECT_EQ(work.at(3, 3), 0x1000); // corner
    EXPECT_EQ(work.at(4, 1), 0x1000);

    Work blended(10, 10, 0x1000);
    MP_UI_BlendPickerSquare(5, 5, 10, 10, 10, 2, blended.data(), 0.5f);
    // Opacity 0.5 is the weight 128 of 256, and the shift truncates: 34815 here and 10239 on the
    // edge.
    EXPECT_EQ(blended.at(5, 5), (128 * 0xFFFF + 128 * 0x1000) >> 8);
    EXPECT_EQ(blended.at(7, 5), (128 * 0x3FFF + 128 * 0x1000) >> 8);
    EXPECT_EQ(blended.at(7, 7), 0x1000);
}

TEST_F(PositionPickerRendering, GridMarksEverySecondPixelOfItsLines)
{
    Work work(9, 9);
    MP_UI_DrawPickerGrid(work.data(), 9, 9, 9, 2); // lines at 0, 4 and 8
    EXPECT_EQ(work.at(2, 0), 0xBFFF);
    EXPECT_EQ(work.at(1, 0), 0);
    EXPECT_EQ(work.at(8, 6), 0xBFFF);
    // Half of 0xBFFF = 49151 on black is 24575. At the crossing the second line goes halfway from
    // there: (24575 + 49151) >> 1 = 36863.
    EXPECT_EQ(work.at(2, 4), 24575); // an inner line brightens halfway
    EXPECT_EQ(work.at(3, 4), 0);
    EXPECT_EQ(work.at(4, 4), 36863); // where the inner lines cross: twice
    EXPECT_EQ(work.at(2, 2), 0);
}

TEST_F(PositionPickerRendering, LinesTakeOneStepPerUnitOfLength)
{
    Work work(6, 6);
    // Length 4 gives four steps, sampled at 0.5, 1.5, 2.5 and 3.5, so the end column 4 stays
    // unpainted.
    EXPECT_EQ(MP_UI_DrawLineRGB48(work.data(), 6, 6, 0, 0, 4, 0, 100, 200, 300), 0);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(work.at(x, 0), x < 4 ? 100 : 0) << x;
    EXPECT_EQ(work.values[2], 300);

    Work thick(6, 6);
    // Each of the two steps paints a 3 x 3 block, which together cover columns 1..3 and rows 1..4.
    MP_UI_DrawThickLineRGB48(thick.data(), 6, 6, 2, 2, 2, 4, 7, 7, 7); // pixels (2, 2) and (2, 3)
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(thick.at(x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 4) ? 7 : 0) << x << "," << y;

    Work blend(6, 6, 1000);
    MP_UI_BlendLineRGB48(blend.data(), 6, 6, -10, 1, 20, 1, 3000, 3000, 3000, 0.25f); // clipped
    EXPECT_EQ(blend.at(1, 1), 1500);
    // Blended twice at 0.25: 1000 + 2000 / 4 = 1500, then 1500 + 1500 / 4 = 1875.
    EXPECT_EQ(blend.at(0, 1), 1875); // positions -0.5 and 0.5 both truncate to column 0
    EXPECT_EQ(blend.at(5, 1), 1500);
    EXPECT_EQ(blend.at(5, 2), 1000);
    EXPECT_EQ(MP_UI_DrawLineRGB48(nullptr, 6, 6, 0, 0, 1, 1, 0, 0, 0), -2);
}

TEST_F(PositionPickerRendering, LinesFromFarOutsideDrawWhatTheWholeWalkWouldDraw)
{
    // Every step of a walk over the whole length, one per unit, plotted where it lands.
    const auto wholeWalk = [](Work &work, float x0, float y0, float x1, float y1) {
        const float dx = x1 - x0, dy = y1 - y0;
        // The minimum of 1 avoids a division by zero and gives a line of no length one step.
        const float length = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
        for (int64_t k = 0; k < int64_t(length); ++k) {
            // Truncation goes towards zero, so positions between -1 and 0 land in column or row 0.
            // Reordering the float operations could move a position over a pixel border and break
            // the exact comparison.
            const int x = int(x0 + (float(k) + 0.5f) * dx / length), y = int(y0 + (float(k) + 0.5f) * dy / length);
            if (x >= 0 && y >= 0 && x < work.width && y < work.height)
                work.values[(size_t(y) * size_t(work.width) + size_t(x)) * 3] = 9;
        }
    };
    // The cases include ends far out on one or both sides, a short diagonal across the picture,
    // and a last line that misses it entirely, where nothing may be drawn.
    const struct {
        float x0, y0, x1, y1;
    } lines[] = {
        {-20000.0f, 3.3f, 30000.0f, 17.9f}, {-5000.5f, -7000.25f, 4000.0f, 9000.0f},
        {31.0f, -90000.0f, 2.5f, 90000.0f}, {10.0f, 10.0f, 250000.0f, 250000.0f},
        {-3.0f, 40.0f, 70.0f, -1.0f},       {500.0f, 500.0f, 600.0f, 900.0f},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(testing::Message() << l.x0 << "," << l.y0 << " - " << l.x1 << "," << l.y1);
        Work drawn(64, 48), expected(64, 48);
        MP_UI_DrawLineRGB48(drawn.data(), 64, 48, l.x0, l.y0, l.x1, l.y1, 9, 9, 9);
        wholeWalk(expected, l.x0, l.y0, l.x1, l.y1);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(drawn.at(x, y), expected.at(x, y)) << x << "," << y;
    }

    // A line point as far out as a preset can hold still draws its line through the
    // picture; a point that is no number draws none.
    std::vector<uint32_t> picture(64 * 48, 0u);
    // Both points have the height 0.5, so the line must fill row 24, also left of its first point
    // at column 16.
    const std::vector<float> far = {0.25f, 0.5f, 4294967.295f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(MP_UI_RenderPositionPicker(0, 0, nullptr, 64, 48, picture.data(), far.data(), 0x2E00, 0x2E00, 0x2E00, 1,
                                         0, 0, 1, 0, 0, 0, 0, 0, 0),
              0);
    EXPECT_EQ(picture[24 * 64 + 0], 0xFFCBCBCBu);
    EXPECT_EQ(picture[24 * 64 + 40], 0xFFCBCBCBu);
    Work none(8, 8);
    // A NaN end gives no usable length or step count, so nothing may be plotted.
    MP_UI_DrawLineRGB48(none.data(), 8, 8, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, 9, 9, 9);
    EXPECT_EQ(std::count(none.values.begin(), none.values.end(), 9), 0);
}

enum Mode { ePoint, eLine, eTriangle, eCurve, eColour };

std::vector<uint32_t> render(Mode mode, const std::vector<float> &points, int pointStyle = 0, int kind = 0, int w = 64,
                             int h = 48)
{
    // The points are handed on without a count, so callers supply twelve values even for modes
    // that use fewer.
    std::vector<uint32_t> dst(size_t(w) * size_t(h), 0u);
    const int result = MP_UI_RenderPositionPicker(0, 0, nullptr, w, h, dst.data(), points.data(), 0x2E00, 0x2E00,
                                                  0x2E00, 1, 0, mode == ePoint, mode == eLine, mode == eTriangle,
                                                  mode == eCurve, mode == eColour, pointStyle, kind, 0);
    // This can't be an ASSERT, which needs a function returning void.
    EXPECT_EQ(result, 0);
    return dst;
}

bool contains(const std::vector<uint32_t> &picture, uint32_t colour)
{
    return std::find(picture.begin(), picture.end(), colour) != picture.end();
}

// The 16-bit edge value 0x3FFF cut to its high byte; kFill is likewise the 0x2E00 that render()
// passes.
constexpr uint32_t kFrame = 0xFF3F3F3Fu; // marker edge
constexpr uint32_t kPlain = 0xFFCBCBCBu; // 52000
constexpr uint32_t kFill = 0xFF2E2E2Eu;

TEST_F(PositionPickerRendering, PointStylesDrawTheirMarks)
{
    std::vector<float> points(12, 0.5f);
    auto plain = render(ePoint, points);
    EXPECT_EQ(plain[24 * 64 + 32], 0xFFFFFFFFu); // square at (32, 24)
    EXPECT_EQ(plain[24 * 64 + 35], kFrame);
    // Seven columns from the centre, well outside the square of radius 3, so this pixel can only
    // come from the crosshair.
    EXPECT_EQ(plain[24 * 64 + 39], 0xFFFFFFFFu); // crosshair arm
    EXPECT_EQ(plain[5 * 64 + 5], kFill);

    const auto spokes = render(ePoint, points, 1);
    EXPECT_FALSE(contains(spokes, kFrame)) << "no square marker";
    EXPECT_FALSE(contains(spokes, 0xFFFFFFFFu)) << "no crosshair";
    EXPECT_TRUE(contains(spokes, 0xFFFFFF00u));
    // The spokes at 90 degrees start 9 pixels out, the yellow one drawn last; between
    // yellow spokes the black ones show.
    EXPECT_EQ(spokes[24 * 64 + 40], 0xFFFFFF00u);
    EXPECT_EQ(spokes[24 * 64 + 41], kFill);
    EXPECT_TRUE(contains(spokes, 0xFF000000u));

    const auto line = render(ePoint, points, 3);
    // Height 0.5 x 48 = 24 is exactly the border between rows 23 and 24, so a tiny tilt puts the
    // two ends in different rows.
    EXPECT_EQ(line[24 * 64 + 0], kPlain);
    EXPECT_EQ(line[23 * 64 + 63], kPlain);

    std::fill(points.begin(), points.end(), 0.0f);
    plain = render(ePoint, points);
    EXPECT_EQ(plain[1 * 64 + 1], 0xFFFFFFFFu); // the square's centre moves to (1, 1)
    EXPECT_EQ(plain[1 * 64 + 4], kFrame);
}

TEST_F(PositionPickerRendering, LineModeDrawsThroughBothPointsToTheEdges)
{
    // Two equal points give no direction, so the line is left out while the markers remain.
    const auto same = render(eLine, {0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(contains(same, kPlain));
    EXPECT_TRUE(contains(same, kFrame));

    const auto line = render(eLine, {0.25f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(line[24 * 64 + 0], kPlain);
    EXPECT_EQ(line[24 * 64 + 63], kPlain);
    // White instead of the line's tone shows that the markers are drawn over the line.
    EXPECT_EQ(line[24 * 64 + 16], 0xFFFFFFFFu); // square centres
    EXPECT_EQ(line[24 * 64 + 32], 0xFFFFFFFFu);
}

TEST_F(PositionPickerRendering, ColourModeShowsTheWheelAndThePickedColour)
{
    // Point at the left quarter, middle height; picked colour (1, 0, 0.5).
    const auto picture = render(eColour, {0.25f, 0.5f, 1.0f, 0.0f, 0.5f, 0, 0, 0, 0, 0, 0, 0});
    const uint32_t centre = picture[24 * 64 + 32];
    EXPECT_NE(centre, kFill);
    EXPECT_GE(centre & 0xFF, 0xE0u); // the wheel's white middle
    // Outside the wheel the picture is filled with the picked colour, values 2 to 4 of the points;
    // 0.5 becomes 0x7F, cut rather than rounded.
    EXPECT_EQ(picture[0], 0xFFFF007Fu);
    EXPECT_EQ(picture[47 * 64 + 63], 0xFFFF007Fu);
    EXPECT_EQ(picture[24 * 64 + 16], 0xFFFFFFFFu);
}

TEST_F(PositionPickerRendering, CurveLeavingTheRangeChangesItsTone)
{
    // Six x, y pairs; only the third leaves the range 0..1, upwards here and downwards in the next
    // list.
    const std::vector<float> above = {0, 0.5f, 0.2f, 0.5f, 0.4f, 1.4f, 0.6f, 0.5f, 0.8f, 0.5f, 1, 0.5f};
    const std::vector<float> below = {0, 0.5f, 0.2f, 0.5f, 0.4f, -0.4f, 0.6f, 0.5f, 0.8f, 0.5f, 1, 0.5f};
    const uint32_t orange = 0xFF000000u | (52000u >> 8) << 16 | (22000u >> 8) << 8 | (16000u >> 8);
    const uint32_t blue = 0xFF000000u | (16000u >> 8) << 16 | (16000u >> 8) << 8 | (52000u >> 8);
    struct Case {
        const std::vector<float> *points;
        int kind;
        // A channel kind keeps its own channel of the tone and halves the other two: for red,
        // orange's 22000 and 16000 become 11000 and 8000; for green, blue's 16000 and 52000 become
        // 8000 and 26000.
        uint32_t tone;
    } cases[] = {
        {&above, 0, orange},
        {&below, 0, blue},
        {&above, 1, 0xFF000000u | (52000u >> 8) << 16 | (11000u >> 8) << 8 | (8000u >> 8)}, // red channel
        {&below, 6, 0xFF000000u | (8000u >> 8) << 16 | (16000u >> 8) << 8 | (26000u >> 8)}, // green channel
    };
    for (const Case &c : cases) {
        const auto picture = render(eCurve, *c.points, 0, c.kind);
        EXPECT_TRUE(contains(picture, c.tone)) << c.kind;
    }
    // The bottom rows are the channel ramp: its first row grey (77823 - o) >> 1, with
    // o = trunc(1 / 64 x 65535) in column 1.
    const auto picture = render(eCurve, above);
    // (77823 - 1023) >> 1 = 38400, whose high byte is 150, so the pixel is 0xFF969696. Row 36 of
    // 48 is where the ramp begins.
    EXPECT_EQ(picture[36 * 64 + 1], 0xFF000000u | (((77823 - 1023) >> 1) >> 8) * 0x010101u);
}

TEST_F(PositionPickerRendering, MissingPicturesAreRefused)
{
    // The points are valid, so the refusals below come from the missing picture alone.
    std::vector<float> points(12, 0.5f);
    EXPECT_EQ(
        MP_UI_RenderPositionPicker(0, 0, nullptr, 8, 8, nullptr, points.data(), 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0),
        -2);
    EXPECT_EQ(MP_UI_DrawThickLineRGB48(nullptr, 8, 8, 0, 0, 1, 1, 0, 0, 0), -2);
    EXPECT_EQ(MP_UI_RenderPickerCurve(nullptr, 8, 8, 8, points.data(), 0), -2);
}

} // namespace position_picker_rendering_test
