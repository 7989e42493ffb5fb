/*
 * Runs RunCropCaptionScale over plain grey and gradient pictures and compares the staged pixels
 * with a direct copy, a direct resampling or known blend values. The stage takes a crop record and
 * interleaved 16-bit RGB, cuts out the selection and, where the record asks for it, burns in a
 * caption or scales. What it returns may point into the caller's picture, so that picture must
 * outlive it, and pixelsOf joins the rows by following their stride. The engine has to be
 * initialised first, which SetUp does for each test; the last test does it again to compare one
 * thread with four.
 */
#include "files/crop_caption_stage.h"

#include "app/files/crop_caption_support.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/resample.h"
#include "file_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace crop_caption_stage_test
{

using namespace qm_test;

// Lies between shadow and text, so a channel tells what was painted: below 30000 is shadow, and
// text is (30000 * 76 + 65535 * 180) >> 8 = 54985.
constexpr uint16_t kGrey = 30000;
// A text pixel over kGrey: full intensity at 180/256 over the picture at 76/256.
constexpr uint16_t kTextOverGrey = uint16_t((kGrey * 76 + 65535 * 180) >> 8);

// Edges are fractions of the picture in the order left, top, right, bottom; SCropRect is filled as
// left, right, top, bottom.
SCropData selection(float left, float top, float right, float bottom)
{
    SCropData crop;
    crop.SetCrop(left, top, right, bottom);
    return crop;
}

// Right and bottom are exclusive, and the rows are joined without gaps, so the result compares
// directly with that of pixelsOf.
std::vector<uint16_t> region(const std::vector<uint16_t> &image, int width, const SCropRect &r)
{
    std::vector<uint16_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        out.insert(out.end(), image.begin() + (size_t(y) * width + r.left) * 3,
                   image.begin() + (size_t(y) * width + r.right) * 3);
    return out;
}

std::vector<uint16_t> pixelsOf(const SStagedImage &staged)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < staged.height; ++y)
        out.insert(out.end(), staged.Row(y), staged.Row(y) + size_t(staged.width) * 3);
    return out;
}

class CropCaptionStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

TEST_F(CropCaptionStage, CropAndScaleWithoutCaption)
{
    const std::vector<uint16_t> image = gradientImage(60, 40);
    const SCropRect quarter{15, 45, 10, 30};
    std::vector<uint16_t> scaled(15 * 10 * 3);
    const std::vector<uint16_t> middle = region(image, 60, quarter);
    // The expected pixels come from the resampler run on the cut region alone, so the stage must
    // not let pixels outside the crop into the result.
    MP_MT_ResampleRGB16(15, 10, 15, 30, 20, 0, 0, 30, 20, middle.data(), scaled.data());

    struct Case {
        const char *name;
        SCropData crop;
        int width, height;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"crop", selection(0.25f, 0.25f, 0.75f, 0.75f), 30, 20, middle},
        {"empty caption", selection(0.25f, 0.25f, 0.75f, 0.75f), 30, 20, middle},
        {"caption of size class 3", selection(0.25f, 0.25f, 0.75f, 0.75f), 30, 20, middle},
        {"target of the crop's size", selection(0.25f, 0.25f, 0.75f, 0.75f), 30, 20, middle},
        {"target width 0", selection(0.25f, 0.25f, 0.75f, 0.75f), 30, 20, middle},
        {"scaled", selection(0.25f, 0.25f, 0.75f, 0.75f), 15, 10, scaled},
        {"crossed selection: the whole picture", selection(0.8f, 0, 0.2f, 1), 60, 40, image},
    };
    // An empty text and a size class of 3 draw nothing, and a target of the crop's own size or of
    // width 0 is not scaled, so these four must match the plain crop.
    cases[1].crop.strText = QString();
    cases[2].crop.strText = QStringLiteral("Hafen");
    cases[2].crop.iTextSize = 3;
    cases[3].crop.iTargetWidth = 30, cases[3].crop.iTargetHeight = 20;
    cases[4].crop.iTargetWidth = 0, cases[4].crop.iTargetHeight = 10;
    cases[5].crop.iTargetWidth = 15, cases[5].crop.iTargetHeight = 10;
    for (const Case &c : cases) {
        const SStagedImage staged = RunCropCaptionScale(c.crop, image.data(), 60, 40);
        EXPECT_EQ(std::make_pair(staged.width, staged.height), std::make_pair(c.width, c.height)) << c.name;
        EXPECT_EQ(pixelsOf(staged), c.expected) << c.name;
    }
}

TEST_F(CropCaptionStage, CaptionIsBurntInWithAShadowOnItsSide)
{
    const std::vector<uint16_t> grey(300 * 200 * 3, kGrey);
    struct Case {
        const char *name;
        bool bottom;
    } cases[] = {{"at the bottom", true}, {"at the top", false}};
    for (const Case &c : cases) {
        const SStagedImage staged =
            RunCropCaptionScale(qm_test::CaptionData("Hafen", 2, c.bottom, false), grey.data(), 300, 200);
        ASSERT_EQ(staged.width, 300);
        int text = 0, shadow = 0, textInOwnHalf = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const uint16_t *p = staged.pixels + (size_t(y) * 300 + x) * 3;
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
                // A pixel is either the full text blend or no brighter than the picture: a
                // softened text edge, anywhere from 30001 to 54984, would fail here.
                ASSERT_TRUE(p[0] == kTextOverGrey || p[0] <= kGrey) << x << "," << y;
                text += p[0] == kTextOverGrey;
                shadow += p[0] < kGrey;
                textInOwnHalf += p[0] == kTextOverGrey && (y >= 100) == c.bottom;
            }
        EXPECT_GT(text, 50) << c.name;
        EXPECT_EQ(textInOwnHalf, text) << c.name;
        EXPECT_GT(shadow, 50) << c.name;
        EXPECT_EQ(staged.pixels[0], kGrey) << c.name; // far from the text
    }

    // The background box darkens around the text on top of the shadow.
    const SStagedImage plain =
        RunCropCaptionScale(qm_test::CaptionData("Hafen", 2, true, false), grey.data(), 300, 200);
    // Differs from plain in the background flag alone, so a lower value comes from the box.
    const SStagedImage boxed = RunCropCaptionScale(qm_test::CaptionData("Hafen", 2, true, true), grey.data(), 300, 200);
    int darker = 0;
    for (size_t i = 0; i < size_t(300) * 200 * 3; ++i) {
        ASSERT_LE(boxed.pixels[i], plain.pixels[i]) << i;
        darker += boxed.pixels[i] < plain.pixels[i];
    }
    EXPECT_GT(darker, 100);
}

TEST_F(CropCaptionStage, CaptionOfAVeryWideCropIsPaintedAtHalfSize)
{
    // 40000 pixels exceed a picture's side: the caption is painted at 20000 x 60 and
    // sampled back, so text comes in blocks of 2 x 2 crop pixels.
    const int width = 40000, height = 120;
    const std::vector<uint16_t> grey(size_t(width) * height * 3, kGrey);
    const SStagedImage staged =
        RunCropCaptionScale(qm_test::CaptionData("MMMM", 2, true, false), grey.data(), width, height);
    ASSERT_EQ(staged.width, width);
    auto isText = [&](int x, int y) { return staged.pixels[(size_t(y) * width + x) * 3] == kTextOverGrey; };
    int text = 0;
    // Steps over whole blocks; both sides are even, so x + 1 and y + 1 stay inside the picture.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            const bool t = isText(x, y);
            text += t;
            ASSERT_EQ(isText(x + 1, y), t) << x << "," << y;
            ASSERT_EQ(isText(x, y + 1), t) << x << "," << y;
        }
    EXPECT_GT(text, 0);
}

TEST_F(CropCaptionStage, APlainCropIsAWindowIntoThePictureAndPacksOnRequest)
{
    const std::vector<uint16_t> image = gradientImage(60, 40);
    SStagedImage staged = RunCropCaptionScale(selection(0.25f, 0.25f, 0.75f, 0.75f), image.data(), 60, 40);
    // Row 10, column 15 of a picture 60 wide is value (10 * 60 + 15) * 3 = 1845. The stride stays
    // 60 until PackStagedImage copies the 30 x 20 window into storage of its own.
    EXPECT_EQ(staged.pixels, image.data() + (size_t(10) * 60 + 15) * 3) << "no copy";
    EXPECT_EQ(staged.RowPixels(), 60);
    ASSERT_TRUE(PackStagedImage(staged));
    EXPECT_EQ(staged.RowPixels(), 30);
    EXPECT_EQ(staged.pixels, staged.storage.get());
    EXPECT_EQ(std::vector<uint16_t>(staged.pixels, staged.pixels + 30 * 20 * 3),
              region(image, 60, SCropRect{15, 45, 10, 30}));
}

TEST_F(CropCaptionStage, BandsOnSeveralThreadsGiveTheSameBytesAsOne)
{
    // A textured picture, so that the shadow and the box change many different values;
    // the wide crop is painted at a reduction.
    struct Case {
        const char *name;
        int width, height;
        SCropData crop;
    } cases[] = {
        {"boxed caption of a crop", 320, 210, qm_test::CaptionData("Hafen am Abend", 2, true, true)},
        {"caption at the top", 257, 131, qm_test::CaptionData("MMMM", 1, false, false)},
        {"reduced caption", 33000, 40, qm_test::CaptionData("Hafen", 2, true, true)},
    };
    cases[0].crop.SetCrop(0.1f, 0.05f, 0.93f, 0.9f);
    for (Case &c : cases) {
        const std::vector<uint16_t> image = gradientImage(c.width, c.height);
        MP_UI_Init("", 1, 1920, 1080);
        MP_UI_SetLogOutput(0);
        // pixelsOf copies the result before the engine is initialised again with four threads.
        const std::vector<uint16_t> one = pixelsOf(RunCropCaptionScale(c.crop, image.data(), c.width, c.height));
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        const std::vector<uint16_t> four = pixelsOf(RunCropCaptionScale(c.crop, image.data(), c.width, c.height));
        // Two empty results would be equal as well, and two results without a caption would agree
        // trivially, hence this check and the last one.
        ASSERT_FALSE(one.empty()) << c.name;
        EXPECT_TRUE(one == four) << c.name;
        EXPECT_NE(one, region(image, c.width, CalcCropRect(c.crop, c.width, c.height))) << c.name << ": a caption";
    }
}

} // namespace crop_caption_stage_test
