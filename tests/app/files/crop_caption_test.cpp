// The caption drawn into a rectangle: where the text lands, the preview's band, and the
// sizes that draw nothing.

#include "files/crop_caption.h"

#include "app/files/crop_caption_support.h"
#include "files/crop_data.h"
#include "tools/crop_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace crop_caption_test
{

Helper::CBoundedRect cropCaptionTarget(int left, int top, int right, int bottom)
{
    Helper::CBoundedRect target;
    target.SetHorizontalRange(0, 10000);
    target.SetVerticalRange(0, 10000);
    target.SetValues(left, top, right, bottom);
    return target;
}

// The rows and columns that hold a pixel other than black: left, top, right, bottom
// (inclusive), or all -1.
std::vector<int> cropCaptionInk(const QImage &image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0x00FFFFFFu) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? std::vector<int>{-1, -1, -1, -1} : std::vector<int>{left, top, right, bottom};
}

QImage cropCaptionDrawn(const SCropData &crop, const Helper::CBoundedRect &target, bool preview, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    QPainter painter(&image);
    DrawCropCaption(&painter, target, crop, preview);
    return image;
}

TEST(CropCaption, TextSitsInsideTheMarginsAtItsSide)
{
    const QSize size(300, 200);
    for (const bool bottom : {true, false}) {
        const std::vector<int> ink = cropCaptionInk(cropCaptionDrawn(qm_test::CaptionData("Hafen", 2, bottom, false),
                                                                     cropCaptionTarget(0, 0, 300, 200), false, size));
        ASSERT_NE(ink[0], -1) << bottom;
        // Margin 200 / 20 = 10 pixels at top and bottom; the text in its own half, centred.
        EXPECT_GE(ink[1], 10) << bottom;
        EXPECT_LE(ink[3], 189) << bottom;
        EXPECT_EQ(ink[1] >= 100, bottom);
        EXPECT_NEAR((ink[0] + ink[2]) / 2.0, 150.0, 6.0) << bottom;
    }
    // Larger sizes give larger text.
    int previous = 0;
    for (int textSize = 0; textSize < 3; ++textSize) {
        const std::vector<int> ink = cropCaptionInk(cropCaptionDrawn(
            qm_test::CaptionData("Hafen", textSize, true, false), cropCaptionTarget(0, 0, 300, 200), false, size));
        EXPECT_GT(ink[2] - ink[0], previous) << textSize;
        previous = ink[2] - ink[0];
    }
}

TEST(CropCaption, NothingForSizesOutsideTheThreeOrAnEmptyTarget)
{
    const struct {
        const char *name;
        SCropData crop;
        Helper::CBoundedRect target;
    } cases[] = {
        {"size 3", qm_test::CaptionData("Hafen", 3, true, true), cropCaptionTarget(0, 0, 300, 200)},
        {"size -1", qm_test::CaptionData("Hafen", -1, true, true), cropCaptionTarget(0, 0, 300, 200)},
        {"no width", qm_test::CaptionData("Hafen", 1, true, true), cropCaptionTarget(50, 0, 50, 200)},
        {"no text, no band", qm_test::CaptionData("", 1, true, true), cropCaptionTarget(0, 0, 300, 200)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cropCaptionInk(cropCaptionDrawn(c.crop, c.target, true, QSize(300, 200))),
                  std::vector<int>({-1, -1, -1, -1}))
            << c.name;
}

TEST(CropCaption, PreviewBandStaysInsideTheTarget)
{
    // A large caption in a small target: the widened band is cut at the target's edges.
    const SCropData crop = qm_test::CaptionData("WWWWWWWWWWWW", 2, true, true);
    const QImage preview = cropCaptionDrawn(crop, cropCaptionTarget(20, 10, 120, 70), true, QSize(200, 100));
    const std::vector<int> ink = cropCaptionInk(preview);
    ASSERT_NE(ink[0], -1);
    EXPECT_GE(ink[0], 20);
    EXPECT_GE(ink[1], 10);
    EXPECT_LE(ink[2], 119);
    EXPECT_LE(ink[3], 69);
    // The band is the translucent dark grey over black.
    int band = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            band += preview.pixel(x, y) == qRgb(32, 32, 32);
    EXPECT_GT(band, 20);
    // The writer's form: the text alone (no band) over the whole device.
    QImage written(200, 100, QImage::Format_RGB32);
    written.fill(0xFF000000u);
    {
        QPainter painter(&written);
        CCropWindow::PaintText(&painter, &crop);
    }
    EXPECT_EQ(written, cropCaptionDrawn(crop, cropCaptionTarget(0, 0, 200, 100), false, QSize(200, 100)));
    EXPECT_NE(written, cropCaptionDrawn(crop, cropCaptionTarget(0, 0, 200, 100), true, QSize(200, 100)));
}

} // namespace crop_caption_test
