/*
 * Paints with the drawing helpers into a small image in memory and reads the pixels back, so no
 * window is needed. Each test draws through the painter of a Canvas, calls done() to finish
 * painting, and then looks at single pixels, at the bounds of what was painted or at the count of
 * one colour. Checks on the painter's own state have to come before done(), since ending a painter
 * drops that state.
 */
#include "foundation/GUI/drawing_helpers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace drawing_helpers_test {

// Must equal the canvas fill, as painted means different from this value. White strokes therefore
// count as unpainted.
const QRgb kBlank = 0xFFFFFFFF;
// The shadow's exact colour. Comparing for equality works because nothing is blended at the edges.
const QRgb kShadow = 0xFF2E2E2E;

// A white canvas painted without antialiasing, so every pixel is either set or not.
struct Canvas {
    // Declared before the painter and so destroyed after it; a painter must not outlive the image
    // it paints on.
    QImage image{32, 32, QImage::Format_ARGB32};
    QPainter painter;
    explicit Canvas(QColor pen = Qt::red)
    {
        image.fill(kBlank);
        painter.begin(&image);
        painter.setPen(QPen(pen, 1));
    }
    // Call it once, after the last drawing. The reference points into the canvas, so the canvas
    // has to stay alive while the image is read.
    QImage &done()
    {
        painter.end();
        return image;
    }
};

// Unites one-pixel rectangles. Uniting with a null rectangle gives the other one, so a blank image
// returns a null rectangle.
QRect PaintedBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBlank)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int CountColour(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

TEST(DrawingHelpers, IntegerCircleCoversTwoRadiiPlusOne)
{
    Canvas none;
    // Radius 0 and a negative radius must draw nothing, with or without a shadow. All three calls
    // share a canvas, so one stray pixel is enough to fail.
    GUI::DrawCircle(none.painter, QPoint(10, 10), 0);
    GUI::DrawArc(none.painter, QPoint(10, 10), 0, 0, 360);
    GUI::DrawShadowedCircle(none.painter, QPoint(10, 10), -2, 1);
    EXPECT_TRUE(PaintedBounds(none.done()).isNull());

    // Filled without a pen, so the one-pixel stroke's overhang does not blur the extent.
    Canvas circle;
    circle.painter.setPen(Qt::NoPen);
    circle.painter.setBrush(Qt::red);
    GUI::DrawCircle(circle.painter, QPoint(10, 10), 3);
    // Centre 10 and radius 3 fill columns 7 to 13, which is 2 * 3 + 1 = 7 columns.
    const QRect bounds = PaintedBounds(circle.done());
    EXPECT_EQ(bounds.left(), 7);
    EXPECT_EQ(bounds.right(), 13);
}

TEST(DrawingHelpers, RectOutlineMarksExactlyTheBorderPixels)
{
    Canvas canvas;
    GUI::DrawRectOutline(canvas.painter, QRect(QPoint(0, 0), QPoint(9, 9)), Qt::blue);
    // The right edge lies left of the left edge, giving a width of 15 - 20 + 1 = -4. Such a
    // rectangle must leave no mark, and the loop below allows blue on the first rectangle's border
    // alone.
    GUI::DrawRectOutline(canvas.painter, QRect(QPoint(20, 20), QPoint(15, 25)), Qt::blue);
    const QImage &image = canvas.done();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A QRect built from two points includes both corners, so the border runs through 0
            // and 9 rather than 10.
            const bool border = x <= 9 && y <= 9 && (x == 0 || y == 0 || x == 9 || y == 9);
            EXPECT_EQ(image.pixel(x, y) == QColor(Qt::blue).rgb(), border) << x << "," << y;
        }
}

TEST(DrawingHelpers, BevelFrameDrawsTopLeftOverBottomRight)
{
    Canvas canvas;
    GUI::DrawBevelFrame(canvas.painter, QRect(QPoint(2, 2), QPoint(8, 6)), Qt::white, Qt::black);
    const QImage &image = canvas.done();
    const QRgb light = QColor(Qt::white).rgb(), dark = QColor(Qt::black).rgb();
    // White on white shows as blank; the dark edges must stop where the light ones begin.
    EXPECT_EQ(image.pixel(8, 4), dark);
    EXPECT_EQ(image.pixel(5, 6), dark);
    EXPECT_EQ(image.pixel(8, 6), dark);
    EXPECT_EQ(image.pixel(8, 2), light);
    EXPECT_EQ(image.pixel(2, 6), light);
    // The dark right edge covers rows 3 to 6, four pixels, and the bottom edge columns 3 to 8, six
    // pixels. They share the corner (8, 6), hence minus one: 9.
    EXPECT_EQ(CountColour(image, dark), 4 + 6 - 1);
}

TEST(DrawingHelpers, MarkersCentreOnTheNearestPixel)
{
    Canvas x;
    // The centre is rounded per coordinate: 10.5 goes up to 11 and 3.4 down to 3.
    GUI::DrawXMarker(x.painter, QPointF(10.5, 3.4), 6.0f);
    EXPECT_EQ(PaintedBounds(x.done()).center(), QPoint(11, 3));

    Canvas cross;
    GUI::DrawCrossMarker(cross.painter, QPointF(20.5, 20.5), 8.0f);
    const QImage &image = cross.done();
    EXPECT_EQ(PaintedBounds(image).center(), QPoint(21, 21));
    // Size 8 is the full length, so an arm reaches 4 pixels from the centre: 21 - 4 = 17. The
    // blank pixel beside it shows that the arm is one pixel wide.
    EXPECT_NE(image.pixel(21, 17), kBlank);
    EXPECT_EQ(image.pixel(20, 17), kBlank);
}

TEST(DrawingHelpers, ShadowSitsOneDownRightAndTakesOnlyTheGivenWidth)
{
    // The line lies in row 10 and its shadow is centred on row 11. Width 0 paints row 11 alone.
    // Width 3 paints rows 10 to 12, but the line covers row 10, which leaves two.
    const struct {
        int penWidth;
        int shadowPixelsInColumn; // the shadow left visible below a horizontal line, in one column
    } cases[] = {{0, 1}, {3, 2}};
    for (const auto &c : cases) {
        Canvas canvas;
        const QPen before = canvas.painter.pen();
        const QTransform transform = canvas.painter.transform();
        GUI::DrawShadowedLine(canvas.painter, QLine(4, 10, 20, 10), c.penWidth);
        // Pen and transform are compared while the painter is still active, so this must stay
        // above done().
        EXPECT_EQ(canvas.painter.pen(), before);
        EXPECT_EQ(canvas.painter.transform(), transform);
        const QImage &image = canvas.done();
        // The line keeps the caller's one-pixel red pen, drawn over its shadow.
        EXPECT_EQ(image.pixel(12, 10), QColor(Qt::red).rgb());
        EXPECT_EQ(image.pixel(12, 12), c.penWidth == 3 ? kShadow : kBlank);
        int shadow = 0;
        for (int y = 0; y < 32; ++y)
            shadow += image.pixel(12, y) == kShadow;
        EXPECT_EQ(shadow, c.shadowPixelsInColumn) << "pen width " << c.penWidth;
        // The line ends at column 20, so its shifted shadow reaches column 21 in row 11.
        EXPECT_EQ(image.pixel(21, 11), kShadow) << "shadow ends one pixel right";
    }
}

TEST(DrawingHelpers, ShadowedShapesRestoreThePainter)
{
    Canvas canvas;
    // Brush and translation differ from a new painter's defaults, so a helper that reset the state
    // instead of restoring it would be caught.
    canvas.painter.setBrush(Qt::green);
    canvas.painter.translate(1, 1);
    const QPen pen = canvas.painter.pen();
    const QBrush brush = canvas.painter.brush();
    const QTransform transform = canvas.painter.transform();
    GUI::DrawShadowedCircle(canvas.painter, QPoint(10, 10), 4, 2);
    GUI::DrawShadowedArc(canvas.painter, QPoint(10, 10), 4, 0, 90, 2);
    GUI::DrawShadowedArc(canvas.painter, QRect(2, 2, 8, 8), 0, 180, 2);
    GUI::DrawShadowedXMarker(canvas.painter, QPointF(5, 5), 4, 2);
    GUI::DrawShadowedCrossMarker(canvas.painter, QPointF(5, 5), 4, 2);
    const QPoint triangle[] = {{1, 1}, {8, 1}, {4, 6}};
    GUI::DrawPolygon(canvas.painter, triangle, 3);
    EXPECT_EQ(canvas.painter.pen(), pen);
    EXPECT_EQ(canvas.painter.brush(), brush);
    EXPECT_EQ(canvas.painter.transform(), transform);
    // Proves that the shadowed calls painted something, since untouched state alone would also
    // pass if they did nothing.
    EXPECT_GT(CountColour(canvas.done(), kShadow), 0);
}

} // namespace drawing_helpers_test
