/*
 * Runs two image labels, one working in floating point and one in integers, through the same cases
 * and compares their border, image and pixmap rectangles and relative positions. The labels are
 * sized directly and never shown. The last test covers the style colour helpers, first without a
 * main window and then with a fake one, so the order of its steps matters.
 */
#include "foundation/GUI/image_labels.h"

#include "../fake_main_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace image_labels_test {

TEST(GuiImageLabel, BorderWidthAndImageRectangle)
{
    GUI::CBaseLabel label;
    GUI::iCBaseLabel ilabel;
    // Negative widths become 0 in both labels. A fraction such as 2.5 is kept by the floating
    // point one.
    label.SetBorderWidth(-3);
    ilabel.SetBorderWidth(-3);
    EXPECT_EQ(label.GetBorderWidth(), 0.0f);
    EXPECT_EQ(ilabel.GetBorderWidth(), 0);
    label.SetBorderWidth(2.5f);
    EXPECT_EQ(label.GetBorderWidth(), 2.5f);

    struct Case {
        int width, height, border;
        QRect expectedInt; // null when the border leaves no room
    };
    // The border is taken off both sides. Width 10 with border 5 leaves 10 - 2 * 5 = 0 and so no
    // rectangle, while width 11 leaves one column: x 5, width 1, height 20 - 10 = 10.
    for (const Case &c : {Case{10, 20, 5, QRect()}, Case{11, 20, 5, QRect(5, 5, 1, 10)},
                          Case{40, 30, 0, QRect(0, 0, 40, 30)}, Case{0, 0, 0, QRect()}}) {
        label.resize(c.width, c.height);
        ilabel.resize(c.width, c.height);
        label.SetBorderWidth(float(c.border));
        ilabel.SetBorderWidth(c.border);
        EXPECT_EQ(ilabel.GetImageRect(), c.expectedInt) << c.width;
        EXPECT_EQ(label.GetImageRect(), c.expectedInt.isNull() ? QRectF(0, 0, 0, 0) : QRectF(c.expectedInt))
            << c.width;
    }
}

TEST(GuiImageLabel, PixmapRectangleCountsOnlyARealPixmap)
{
    GUI::CBaseLabel label;
    GUI::iCBaseLabel ilabel;
    EXPECT_EQ(label.GetPixmapRectF(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(ilabel.GetPixmapRect().isNull());
    // Setting a null pixmap counts the same as never having set one.
    label.setPixmap(QPixmap());
    ilabel.setPixmap(QPixmap());
    EXPECT_EQ(label.GetPixmapRectF(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(ilabel.GetPixmapRect().isNull());
    // The rectangle starts at the origin and has the pixmap's own size, whatever the size of the
    // label.
    label.setPixmap(QPixmap(7, 3));
    ilabel.setPixmap(QPixmap(7, 3));
    EXPECT_EQ(label.GetPixmapRectF(), QRectF(0, 0, 7, 3));
    EXPECT_EQ(ilabel.GetPixmapRect(), QRect(0, 0, 7, 3));
}

TEST(GuiImageLabel, RelativePositionsAreClampedAndKeepTheFrameOffset)
{
    GUI::CBaseLabel label;
    GUI::iCBaseLabel ilabel;
    // A frame of 2 px: contents 96 x 46 starting at (2, 2).
    for (QLabel *l : {static_cast<QLabel *>(&label), static_cast<QLabel *>(&ilabel)}) {
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setLineWidth(2);
        l->resize(100, 50);
    }
    // The expected fractions below divide by this size, so the test stops here if the frame takes
    // up a different amount.
    ASSERT_EQ(label.contentsRect(), QRect(2, 2, 96, 46));
    struct Case {
        QPoint position;
        QPointF expected;
    };
    // The position is divided by the contents size without first subtracting the frame: (2, 2)
    // gives 2/96 and 2/46, not 0, and (48, 23) gives exactly one half. Results outside 0 to 1 are
    // clamped, so 200/96 and 47/46 both become 1.
    for (const Case &c : {Case{QPoint(2, 2), QPointF(2.0 / 96, 2.0 / 46)}, Case{QPoint(-5, -1), QPointF(0, 0)},
                          Case{QPoint(200, 47), QPointF(1, 1)}, Case{QPoint(48, 23), QPointF(0.5, 0.5)}}) {
        const QPointF fromFloat = label.ToRelativePos(c.position);
        EXPECT_DOUBLE_EQ(fromFloat.x(), c.expected.x()) << c.position.x();
        EXPECT_DOUBLE_EQ(fromFloat.y(), c.expected.y()) << c.position.y();
        const QPointF fromInt = ilabel.ToRelativePos(c.position);
        // The integer label calculates in float. 2/96 has no exact binary form, so the expected
        // value must lose the same precision before it is compared.
        EXPECT_DOUBLE_EQ(fromInt.x(), double(float(c.expected.x()))) << c.position.x();
        EXPECT_DOUBLE_EQ(fromInt.y(), double(float(c.expected.y()))) << c.position.y();
    }
    // An empty label has no size to divide by, and the answer is then the origin.
    label.resize(0, 0);
    EXPECT_EQ(label.ToRelativePos(QPointF(5, 5)), QPointF(0, 0));
}

TEST(GuiImageLabel, StyleColoursAndBorder)
{
    // Without a main window there is no style: black, and no border drawn.
    EXPECT_EQ(GUI::GetStyleBackgroundColor(), QColor(Qt::black));
    QWidget widget;
    widget.resize(6, 5);
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        GUI::DrawStyleBorder(&widget, &painter);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));

    // Creating the window is enough to switch the helpers from their fallback to the style;
    // nothing is passed to them.
    qm_test::FakeMainWindow mainWindow;
    const QColor background = GUI::GetStyleBackgroundColor();
    EXPECT_EQ(background.name(), mainWindow.ReplaceStyleTags(QStringLiteral("#STYLE_BACKGROUND")));
    EXPECT_EQ(GUI::GetStyleBackgroundColorPlus2().name(),
              mainWindow.ReplaceStyleTags(QStringLiteral("#STYLE_BACKGROUND+2")));
    // Equal to black would mean that the fallback was still in use.
    EXPECT_NE(background, QColor(Qt::black));

    const QColor border(mainWindow.ReplaceStyleTags(QStringLiteral("#STYLE_BORDERCOLOR")));
    {
        QPainter painter(&image);
        painter.setPen(Qt::green);
        GUI::DrawStyleBorder(&widget, &painter);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::green)); // state restored
    }
    // The border lies inside the widget: with 6 x 5 pixels the last column is 5 and the last row
    // 4. The pixel at (2, 2) inside it must stay white.
    for (const QPoint &p : {QPoint(0, 0), QPoint(5, 0), QPoint(0, 4), QPoint(5, 4), QPoint(3, 0), QPoint(0, 2)})
        EXPECT_EQ(image.pixelColor(p), border) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

} // namespace image_labels_test
