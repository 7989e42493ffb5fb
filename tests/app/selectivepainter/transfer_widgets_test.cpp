// An element of the transfer dialog offscreen: its pictures, its hover page and a refused
// picture. The dialog itself, on the painter's masks: transfer_dialog_test.cpp.

#include "selectivepainter/transfer_widgets.h"

#include "../foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <vector>

namespace transfer_widgets_test {

using SelectivePainterTransfer::CElement;

// The engine is started once, before the first test of the suite, with a screen width of 1920. The
// tests share it and each builds its own elements.
class TransferElement : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // Returns width x height pixels of one colour as interleaved 16-bit red, green and blue, row
    // after row without padding, so 4 x 3 gives 36 values. Callers pass on just the data pointer,
    // which carries no length, so the QSize beside it has to describe the buffer.
    static std::vector<uint16_t> Plain(int width, int height, uint16_t r, uint16_t g, uint16_t b)
    {
        std::vector<uint16_t> picture;
        for (int i = 0; i < width * height; ++i)
            picture.insert(picture.end(), {r, g, b});
        return picture;
    }
};

TEST_F(TransferElement, PictureIsFittedAndCentredOnADarkGround)
{
    CElement element(nullptr, 0, 0, true, true);
    const std::vector<uint16_t> red = Plain(40, 10, 65535, 0, 0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(element.SetContent(red.data(), nullptr, QSize(40, 10), 2, false));
    element.show();
    testing::internal::GetCapturedStdout();
    // The smaller of the two scales wins: 320 / 40 = 8 against 240 / 10 = 24, so 40 x 10 becomes
    // 320 x 80.
    EXPECT_EQ(element.PictureSize(), QSize(320, 80));
    const QImage page = element.findChild<QWidget *>(QStringLiteral("transferPage0"))->grab().toImage();
    ASSERT_EQ(page.size(), QSize(320, 240));
    // Centring leaves (240 - 80) / 2 = 80 dark rows above and below, so red covers rows 80 to 159.
    // The points sit on both sides of each edge, and x = 0 and x = 319 show that the full width is
    // used.
    const struct {
        QPoint at;
        QRgb expected;
    } cases[] = {{{160, 79}, qRgb(0, 0, 0)},   {{160, 80}, qRgb(255, 0, 0)},  {{0, 120}, qRgb(255, 0, 0)},
                 {{319, 159}, qRgb(255, 0, 0)}, {{160, 160}, qRgb(0, 0, 0)}, {{5, 230}, qRgb(0, 0, 0)}};
    // The mask drops the alpha byte, so the colour alone decides.
    for (const auto &c : cases)
        EXPECT_EQ(page.pixel(c.at) & 0xFFFFFF, c.expected & 0xFFFFFF) << c.at.x() << "," << c.at.y();
}

TEST_F(TransferElement, RefusedPictureKeepsThePagesAndButtons)
{
    CElement element(nullptr, 0, 0, true, true);
    const std::vector<uint16_t> grey = Plain(4, 3, 30000, 30000, 30000);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(element.SetContent(grey.data(), nullptr, QSize(4, 3), 2, true));
    element.show();
    // Taken once the accepted picture is on show, as the reference for the pixel comparison at the
    // end.
    const QImage before = element.grab().toImage();
    // A strip so thin that it fits the page in less than one row.
    const std::vector<uint16_t> strip = Plain(2000, 1, 30000, 30000, 30000);
    // A null first picture, an empty width, a negative height, and a strip scaled by 320 / 2000 =
    // 0.16, which leaves 0.16 of a row.
    const struct {
        const uint16_t *first;
        QSize size;
    } refused[] = {{nullptr, QSize(4, 3)}, {grey.data(), QSize(0, 3)}, {grey.data(), QSize(4, -3)},
                   {strip.data(), QSize(2000, 1)}};
    // These calls pass kind 1 and false where the accepted one passed 2 and true, so a refusal
    // that still stored some of its arguments would show in the checks below.
    for (const auto &c : refused)
        EXPECT_FALSE(element.SetContent(c.first, grey.data(), c.size, 1, false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(element.Kind(), 2);
    EXPECT_EQ(element.PictureSize(), QSize(320, 240));
    EXPECT_TRUE(element.findChild<QPushButton *>(QStringLiteral("transferPasteMax"))->isVisible());
    EXPECT_TRUE(element.findChild<QPushButton *>(QStringLiteral("transferOpen"))->isVisible());
    EXPECT_EQ(element.grab().toImage(), before);
}

TEST_F(TransferElement, HoverShowsTheSecondPictureWhereThereIsOne)
{
    // Two different colours let a single pixel tell which page was painted, independently of the
    // index the stack reports.
    const std::vector<uint16_t> first = Plain(4, 3, 65535, 0, 0);
    const std::vector<uint16_t> second = Plain(4, 3, 0, 0, 65535);
    const struct {
        const uint16_t *second;
        int hovered;     // the page shown while the pointer is over the pictures
        bool available;
    } cases[] = {{second.data(), 1, true}, {nullptr, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.available);
        // A new element for each case, so the second picture of the first case cannot linger in
        // the case without one.
        CElement element(nullptr, 0, 0, true, true);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(element.SetContent(first.data(), c.second, QSize(4, 3), 2, false));
        element.show();
        auto *stack = element.findChild<QStackedWidget *>(QStringLiteral("transferStack"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers before it returns, so the page can be read at once, without moving
        // the real pointer.
        QCoreApplication::sendEvent(stack, &enter);
        // Index and pixel must be read before the leave event, which brings page 0 back. The 4 x 3
        // picture fills the 320 x 240 page, so its centre is sure to lie inside the picture.
        const int hovered = stack->currentIndex();
        const QRgb hoveredPixel = stack->grab().toImage().pixel(160, 120);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(stack, &leave);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(hovered, c.hovered);
        EXPECT_EQ(hoveredPixel & 0xFFFFFF, c.available ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(stack->currentIndex(), 0);
        // The message has to appear without a second picture and has to be absent with one.
        EXPECT_EQ(log.find("SelectivePainterTransfer::CElement::ShowImage() -> Image 1 not available.") !=
                      std::string::npos,
                  !c.available)
            << log;
    }
}

} // namespace transfer_widgets_test
