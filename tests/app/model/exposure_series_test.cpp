// The size rules of a series: rescaling freshly loaded images and the small preview size.

#include "model/exposure_series.h"
#include "model_test_support.h"

#include "foundation/program_state.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

using namespace qm_test;

namespace
{

class SeriesSizeRules : public ::testing::Test
{
protected:
    void SetUp() override { MP_UI_Init("", 4, 1920, 1080); }
    NeutralRawSettings m_Settings;
};

TEST_F(SeriesSizeRules, LoadedImagesAreRescaledWithinTheBounds)
{
    struct Case {
        double percent;
        bool plugin;
        float factor;
        int targetWidth, targetHeight;
        unsigned width, height;
        unsigned newWidth, newHeight; // 0: the same handle back
        const char *what;
    } cases[] = {
        {100, false, -1, -1, -1, 4000, 3000, 0, 0, "nothing to do"},
        {400, false, -1, -1, -1, 1000, 800, 2000, 1600, "four times the pixels, twice the sides"},
        {100, false, -1, -1, -1, 320, 240, 667, 500, "small images grow to a side of 500.25"},
        {400, true, -1, -1, -1, 320, 240, 667, 500, "plug-in mode ignores the scale, not the bounds"},
        {100, false, 0.5f, -1, -1, 2000, 1000, 1000, 500, "a factor scales the sides"},
        {100, false, -1, 300, 200, 320, 240, 300, 200, "a fixed size wins over the bounds"},
        {100, false, -1, 320, 240, 320, 240, 0, 0, "a fixed size that is already there"},
        {100, false, -1, -1, -1, 3, 400, 500, 66700, "a narrow strip grows in proportion"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_Settings.m_fScalePercent = c.percent;
        CProgramState::Instance()->m_bFilterPluginMode = c.plugin;
        FIBITMAP *bitmap = FreeImage_Allocate(int(c.width), int(c.height), 8);
        setText(bitmap, FIMD_COMMENTS, "Comment", "kept");
        testing::internal::CaptureStdout();
        FIBITMAP *result = CExposureSeries::RescaleImage(bitmap, c.factor, c.targetWidth, c.targetHeight);
        const std::string printed = testing::internal::GetCapturedStdout();
        const Bitmap owned(result);
        if (c.newWidth == 0) {
            EXPECT_EQ(result, bitmap);
            EXPECT_TRUE(printed.empty());
            continue;
        }
        EXPECT_EQ(FreeImage_GetWidth(result), c.newWidth);
        EXPECT_NEAR(FreeImage_GetHeight(result), c.newHeight, 1.0);
        EXPECT_LE(double(FreeImage_GetWidth(result)) * FreeImage_GetHeight(result), 715827881.0);
        EXPECT_EQ(tagText(result, FIMD_COMMENTS, "Comment"), "kept");
        EXPECT_NE(printed.find("ReScaling Image: "), std::string::npos);
    }
    CProgramState::Instance()->m_bFilterPluginMode = false;
    EXPECT_EQ(CExposureSeries::RescaleImage(nullptr, -1.0f, -1, -1), nullptr);
}

TEST_F(SeriesSizeRules, SmallPreviewKeepsSidesAbove160By120)
{
    struct Case {
        int width, height, newWidth, newHeight;
    } cases[] = {
        {1600, 1200, 160, 120}, {4000, 3000, 160, 120}, {3000, 1000, 360, 120},
        {1000, 1000, 160, 160}, {160, 500, 160, 500},   {500, 120, 500, 120},
    };
    for (const Case &c : cases) {
        int width = 0, height = 0;
        const float h = CExposureSeries::CalcSmallPreviewSize(c.width, c.height, &width, &height);
        EXPECT_EQ(width, c.newWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.newHeight) << c.width << " x " << c.height;
        EXPECT_EQ(int(h), height);
    }
    EXPECT_EQ(int(CExposureSeries::CalcSmallPreviewSize(800, 600, nullptr, nullptr)), 120);
}

} // namespace
