// The crop description record, the aspect table and the selection in pixels, including
// descriptions that make no sense.

#include "files/crop_data.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

namespace crop_data_test
{

// Builds crop records by hand and checks what the record, CAspectRatio and CalcCropRect make of
// them. SetCrop stores the edges as fractions of the picture, SetRatio or Set chooses a pair of
// ratio terms, fAspect takes their quotient, and CalcCropRect turns edges and aspect into pixel
// edges for a given picture size. cropDataSelection leaves the aspect at -1, which means free,
// unless one is given. cropDataEdges lists the result as left, right, top, bottom, unlike the
// argument order of SetCrop. Right and bottom are exclusive, so 0 to 600 is a full width of 600.
SCropData cropDataSelection(float left, float top, float right, float bottom, float aspect = -1.0f)
{
    SCropData crop;
    crop.SetCrop(left, top, right, bottom);
    crop.fAspect = aspect;
    return crop;
}

std::vector<int> cropDataEdges(const SCropRect &r)
{
    return {r.left, r.right, r.top, r.bottom};
}

TEST(CropData, ResetKeepsOnlyTheImagesOwnRatio)
{
    SCropData crop;
    EXPECT_FALSE(crop.bCropUsed);
    EXPECT_EQ(
        std::vector<float>({crop.rectCrop.Left(), crop.rectCrop.Top(), crop.rectCrop.Right(), crop.rectCrop.Bottom()}),
        std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(crop.rectCrop.BottomRight().X().Max(), 1.0f);
    EXPECT_EQ(crop.fAspect, -1.0f);
    EXPECT_EQ(crop.aspectRatio.eRatio, CAspectRatio::eFREE);
    EXPECT_EQ(crop.aspectRatio.fA, 1.0f);
    EXPECT_EQ(crop.aspectRatio.fB, 1.0f);
    EXPECT_TRUE(crop.bTextBottom);
    EXPECT_EQ(crop.iTextSize, 1);
    EXPECT_EQ(crop.strFont, QStringLiteral("Arial"));
    EXPECT_EQ(crop.iTargetWidth, -1);

    // From here the fields checked after Reset get values other than their defaults, so that a
    // reset field can be told from an untouched one.
    crop.bCropUsed = true;
    crop.SetCrop(0.1f, 0.2f, 0.3f, 0.4f);
    crop.strText = QStringLiteral("Hafen");
    crop.iTextSize = 2;
    crop.bScaleUsed = true;
    crop.iTargetWidth = 100;
    crop.aspectRatio.fUserA = 1.5f;
    crop.aspectRatio.SetRatio(CAspectRatio::eDIN_A4_UPRIGHT);
    crop.fAspect = 21.0f / 29.7f;
    SCropData copy = crop;
    crop.Reset();
    EXPECT_FALSE(crop.bCropUsed);
    EXPECT_EQ(crop.rectCrop.Right(), 1.0f);
    EXPECT_TRUE(crop.strText.isEmpty());
    EXPECT_EQ(crop.iTextSize, 1);
    EXPECT_FALSE(crop.bScaleUsed);
    EXPECT_EQ(crop.iTargetWidth, -1);
    EXPECT_EQ(crop.aspectRatio.eRatio, CAspectRatio::eFREE);
    EXPECT_EQ(crop.aspectRatio.fUserA, 1.5f) << "the image's own ratio stays";
    EXPECT_EQ(copy.strText, QStringLiteral("Hafen")) << "copies are independent";
    EXPECT_EQ(copy.rectCrop.Left(), 0.1f);

    const SCropWindowResult result;
    EXPECT_TRUE(result.bCancelled);
}

TEST(CropData, AspectTableGivesEveryEntryItsRatio)
{
    CAspectRatio aspect;
    aspect.fUserA = 1.5f;
    aspect.fUserB = 1.0f;
    const struct {
        int id;
        float a, b;
    } cases[] = {{CAspectRatio::eFREE, 1, 1},
                 {CAspectRatio::eFREE_AB_FIXED, 1.5f, 1},
                 {CAspectRatio::eFREE_AB, 1, 1},
                 {3, 10, 7},
                 {39, 21, 29.7f},
                 {47, 10, 16.18f},
                 {52, 15.24f, 10.16f},
                 {71, 16, 25}};
    // One object runs through the table in order, so nothing may linger: eFREE_AB has to set 1
    // itself after the entry before left fA at 1.5.
    for (const auto &c : cases) {
        aspect.SetRatio(c.id);
        EXPECT_EQ(aspect.eRatio, c.id);
        EXPECT_EQ(aspect.fA, c.a) << c.id;
        EXPECT_EQ(aspect.fB, c.b) << c.id;
    }
    // Outside the table: no ratio, the id stays.
    aspect.SetRatio(72);
    // 71 is left from the last table entry. The sign of the terms tells the failure; their
    // quotient would not, as -1 / -1 is 1, a square.
    EXPECT_EQ(aspect.eRatio, 71);
    EXPECT_EQ(aspect.fA, -1.0f);
    EXPECT_EQ(aspect.fB, -1.0f);

    for (int id = 2; id < CAspectRatio::eRATIO_COUNT; ++id) {
        aspect.SetRatio(id);
        EXPECT_TRUE(aspect.fA >= 1.0f && aspect.fA <= 999.99f && aspect.fB >= 1.0f && aspect.fB <= 999.99f) << id;
    }

    // Terms are held to 1..999.99 (a term that is no number goes to the low end).
    const struct {
        float in, stored;
    } terms[] = {{0.5f, 1.0f}, {1200.0f, 999.99f}, {7.25f, 7.25f}, {std::nanf(""), 1.0f}};
    for (const auto &t : terms) {
        aspect.Set(t.in, t.in, CAspectRatio::eFREE_AB);
        EXPECT_EQ(aspect.fA, t.stored) << t.in;
        EXPECT_EQ(aspect.fB, t.stored) << t.in;
    }
}

TEST(CropData, AspectLabelsSeparatorsAndItemData)
{
    EXPECT_EQ(CAspectRatio::Label(39), QStringLiteral("ItemDesc_Aspect_Din_A4___SPACE___(hoch)"));
    EXPECT_EQ(CAspectRatio::Label(57), QStringLiteral("ItemDesc_Aspect_Monitor___SPACE___2:3___SPACE___(hoch)"));
    EXPECT_EQ(CAspectRatio::Label(0), QStringLiteral("ItemDesc_Aspect_Free"));
    EXPECT_TRUE(CAspectRatio::Label(72).isEmpty());
    std::vector<int> separators;
    for (int id = 0; id < CAspectRatio::eRATIO_COUNT; ++id)
        if (CAspectRatio::HasSeparatorBefore(id))
            separators.push_back(id);
    EXPECT_EQ(separators, std::vector<int>({3, 19, 26, 32, 38, 46, 48, 56}));

    // Created for its construction alone: QMetaType::fromName finds a type only once it is
    // registered, so the record has to exist before the lookup below.
    const SCropData registers;
    EXPECT_EQ(QMetaType::fromName("CAspectRatio::ERatios"), QMetaType::fromType<CAspectRatio::ERatios>());
    EXPECT_EQ(CAspectRatio::IdFromVariant(QVariant::fromValue(CAspectRatio::eDIN_B4)), 40);
    EXPECT_EQ(CAspectRatio::IdFromVariant(QVariant(40)), 0) << "no id in the data";
    EXPECT_EQ(CAspectRatio::IdFromVariant(QVariant()), 0);
}

TEST(CropData, PixelRectangleKeepsTheAspectAboutTheCentre)
{
    // The aspect narrows one side about the selection's centre. Square on 600 x 400: the width
    // shrinks to 400 about 300, giving 100 to 500. Square on the columns 240 to 360: the height
    // shrinks to 120 about 200, giving 140 to 260. Aspect 0.998 asks for 400 * 0.998 = 399.2
    // columns, cut to 399, so 100 to 499, while 0.9995 is near enough to 1 to be taken as square.
    const struct {
        const char *name;
        SCropData crop;
        std::vector<int> expected; // left, right, top, bottom
    } cases[] = {
        {"whole picture", cropDataSelection(0, 0, 1, 1), {0, 600, 0, 400}},
        {"free selection", cropDataSelection(0.25f, 0.1f, 0.75f, 0.9f), {150, 450, 40, 360}},
        {"square on a wide picture keeps the height", cropDataSelection(0, 0, 1, 1, 1.0f), {100, 500, 0, 400}},
        {"square on a tall selection keeps the width", cropDataSelection(0.4f, 0, 0.6f, 1, 1.0f), {240, 360, 140, 260}},
        {"wider aspect narrows the height", cropDataSelection(0, 0, 1, 1, 2.0f), {0, 600, 50, 350}},
        {"narrower aspect narrows the width", cropDataSelection(0, 0, 1, 1, 0.5f), {200, 400, 0, 400}},
        {"0.9995 counts as square", cropDataSelection(0, 0, 1, 1, 0.9995f), {100, 500, 0, 400}},
        {"0.998 does not", cropDataSelection(0, 0, 1, 1, 0.998f), {100, 499, 0, 400}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cropDataEdges(CalcCropRect(c.crop, 600, 400)), c.expected) << c.name;
}

// The image's own ratio, as the crop window takes it from the picture on show (rounded at
// preview size, or a portrait's 1 : h/w), cuts a picture at its own shape at every size:
// the whole stays whole, and a part is narrowed to the picture's ratio.
TEST(CropData, TheImagesOwnRatioIsThatOfThePictureBeingCut)
{
    // The order matters: SetRatio copies the user terms into fA and fB, so they are set before it,
    // and fAspect is their quotient after it.
    const auto own = [](float left, float top, float right, float bottom, float shownA, float shownB) {
        SCropData crop = cropDataSelection(left, top, right, bottom);
        crop.aspectRatio.fUserA = shownA;
        crop.aspectRatio.fUserB = shownB;
        crop.aspectRatio.SetRatio(CAspectRatio::eFREE_AB_FIXED);
        crop.fAspect = crop.aspectRatio.fA / crop.aspectRatio.fB;
        return crop;
    };
    // Taken literally, 1154 / 866 would cut 2400 x 1800 to about 2398.6 columns; the picture's own
    // 4 : 3 keeps all 2400. For the left half, 1200 * 3 / 4 = 900 rows about the centre 900 give
    // 450 to 1350.
    const struct {
        const char *name;
        SCropData crop;
        int width, height;
        std::vector<int> expected;
    } cases[] = {
        {"shown at 1154 x 866", own(0, 0, 1, 1, 1154.0f / 866.0f, 1), 2400, 1800, {0, 2400, 0, 1800}},
        {"shown at 1154 x 865", own(0, 0, 1, 1, 1154.0f / 865.0f, 1), 4000, 3000, {0, 4000, 0, 3000}},
        {"saved at the size shown", own(0, 0, 1, 1, 2400.0f / 1800.0f, 1), 1154, 866, {0, 1154, 0, 866}},
        {"upright", own(0, 0, 1, 1, 1, 1999.0f / 1333.0f), 1333, 1999, {0, 1333, 0, 1999}},
        {"nearly square", own(0, 0, 1, 1, 2001.0f / 2000.0f, 1), 2001, 2000, {0, 2001, 0, 2000}},
        {"a part narrowed to 4 : 3", own(0, 0, 0.5f, 1, 1154.0f / 866.0f, 1), 2400, 1800, {0, 1200, 450, 1350}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cropDataEdges(CalcCropRect(c.crop, c.width, c.height)), c.expected) << c.name;
}

// Descriptions from elsewhere: whatever they hold, the rectangle lies inside the image
// and has area; one that leaves nothing after clamping stands for the whole image.
TEST(CropData, DescriptionsThatMakeNoSenseMeanTheWholeImage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<int> whole{0, 600, 0, 400};
    // A NaN edge acts as 0: on the left the crop starts at 0, on the right it falls before 0.25
    // and crosses the selection. 0.5 to 0.5001 is 300 to 300.06, no whole pixel, so the whole
    // image stands. An aspect of 1e-6 would leave 0.0004 columns and is held to one, 299 to 300;
    // 1e6 on a strip one pixel wide leaves the height at 400.
    const struct {
        const char *name;
        SCropData crop;
        std::vector<int> expected;
    } cases[] = {
        {"crossed horizontally", cropDataSelection(0.8f, 0, 0.2f, 1), whole},
        {"crossed vertically", cropDataSelection(0, 0.9f, 1, 0.1f), whole},
        {"no width", cropDataSelection(0.5f, 0, 0.5f, 1), whole},
        {"no height", cropDataSelection(0, 0.3f, 1, 0.3f), whole},
        {"less than a pixel", cropDataSelection(0.5f, 0, 0.5001f, 1), whole},
        {"all outside on the left", cropDataSelection(-3, 0, -1, 1), whole},
        {"all outside on the right", cropDataSelection(1.5f, 0, 2, 1), whole},
        {"edges that are no numbers", cropDataSelection(nan, nan, nan, nan), whole},
        {"right edge no number", cropDataSelection(0.25f, 0, nan, 1), whole},
        {"left edge no number: from the left", cropDataSelection(nan, 0, 0.5f, 1), {0, 300, 0, 400}},
        {"infinite edges held to the image", cropDataSelection(-inf, -inf, inf, inf), whole},
        {"fractions outside the picture are limited", cropDataSelection(-0.5f, -1, 2, 3), whole},
        {"aspect that is no number is free", cropDataSelection(0, 0, 1, 1, nan), whole},
        {"infinite aspect is free", cropDataSelection(0, 0, 1, 1, inf), whole},
        {"a very narrow aspect keeps a pixel", cropDataSelection(0, 0, 1, 1, 1e-6f), {299, 300, 0, 400}},
        {"aspect on a thin strip: unnarrowed", cropDataSelection(0.5f, 0, 0.502f, 1, 1e6f), {300, 301, 0, 400}},
    };
    for (const auto &c : cases) {
        const SCropRect r = CalcCropRect(c.crop, 600, 400);
        EXPECT_EQ(cropDataEdges(r), c.expected) << c.name;
        // Holds whatever the expected edges are: at least one pixel each way, and right and bottom
        // may equal the picture's size because they are exclusive.
        EXPECT_TRUE(r.Width() >= 1 && r.Height() >= 1 && r.left >= 0 && r.right <= 600 && r.top >= 0 && r.bottom <= 400)
            << c.name;
    }
    // A picture without width has no pixel to fall back on, so all four edges are 0 despite the
    // height of 400, and a caller has to expect this empty rectangle.
    EXPECT_EQ(cropDataEdges(CalcCropRect(cropDataSelection(0, 0, 1, 1), 0, 400)), std::vector<int>({0, 0, 0, 0}));
}

TEST(CropData, TheSaveHandsOverARecordWithWorkOnly)
{
    SCropData crop;
    EXPECT_FALSE(CropDataHasWork(crop));
    crop.bCropUsed = true;
    EXPECT_TRUE(CropDataHasWork(crop));
    // Clears the flag set before, which would otherwise make the next check pass by itself. Crop,
    // text and scaling are each enough alone.
    crop.Reset();
    crop.strText = QStringLiteral("x");
    EXPECT_TRUE(CropDataHasWork(crop));
    crop.Reset();
    crop.bScaleUsed = true;
    EXPECT_TRUE(CropDataHasWork(crop));
}

} // namespace crop_data_test
