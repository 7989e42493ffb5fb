/*
 * Checks the setters for the alignment presets, the bitmap levels and the zoom lookup table, which
 * write engine-wide state. A test calls a setter and reads the outcome back from the globals or
 * the getter, so a value lasts into later tests unless TearDown puts it back.
 */
#include "hdr/align_settings.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace align_settings_test {

class AlignSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void TearDown() override
    {
        MP_UI_SetAlignQuality(1);
        MP_UI_SetAlignMTBSize(4);
        MP_UI_CalcZoomTable(1);
    }
};

TEST_F(AlignSettingsTest, PresetsOutsideTheRangeCountAsPresetOne)
{
    for (int preset : {-1, 5}) {
        // Preset 4 goes in first, so the preset 1 values below must come from the fallback and not
        // from what was set before.
        MP_UI_SetAlignQuality(4);
        MP_UI_SetAlignQuality(preset);
        EXPECT_FLOAT_EQ(MP_align_scroll_radius, 0.10f) << preset;
        EXPECT_EQ(MP_align_zoom_steps, 20) << preset;
        EXPECT_EQ(MP_align_rotate_anglesteps, 10) << preset;
        EXPECT_EQ(MP_align_max_passes, 5) << preset;
    }
    MP_UI_SetAlignQuality(4);
    EXPECT_EQ(MP_align_zoom_steps, 360);
    EXPECT_EQ(MP_align_rotate_anglesteps, 325);
}

TEST_F(AlignSettingsTest, BitmapLevelsAreTwoFourOrSix)
{
    const int cases[][2] = {{2, 2}, {6, 6}, {4, 4}, {3, 4}, {0, 4}};
    for (const auto &c : cases) {
        MP_UI_SetAlignMTBSize(c[0]);
        EXPECT_EQ(MP_UI_GetAlignMTBSize(), c[1]) << c[0];
    }
}

TEST_F(AlignSettingsTest, ZoomTableCurves)
{
    MP_UI_CalcZoomTable(1);
    EXPECT_EQ(MP_ZoomTable[0], 0);
    // On a straight line: 16384 x 128 / 255 = 8224.3, cut to 8224.
    EXPECT_EQ(MP_ZoomTable[128], 8224);
    EXPECT_EQ(MP_ZoomTable[255], 16384);
    for (int curve = 2; curve <= 6; ++curve) {
        MP_UI_CalcZoomTable(curve);
        EXPECT_EQ(MP_ZoomTable[0], 0) << curve;
        EXPECT_EQ(MP_ZoomTable[255], 16384) << curve;
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(MP_ZoomTable[i], MP_ZoomTable[i - 1]) << curve << " " << i;
    }
    MP_UI_CalcZoomTable(2);
    EXPECT_EQ(MP_ZoomTable[1], 32);
    for (int curve : {0, 7}) {
        MP_UI_CalcZoomTable(curve);
        // The table still holds curve 2 before the first of these calls: an unknown curve clears
        // it.
        EXPECT_EQ(*std::max_element(MP_ZoomTable, MP_ZoomTable + 256), 0) << curve;
    }
}

} // namespace align_settings_test
