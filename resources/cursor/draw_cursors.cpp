// Draws the application's cursor pictures (32 x 32 PNG, light grey with dark outlines on
// a transparent background) into the current folder. Not part of the build; run it
// again after changing a shape:
//   g++ -std=c++20 -fPIC draw_cursors.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_cursors
//   QT_QPA_PLATFORM=offscreen /tmp/draw_cursors
// Hot spots are fixed in the program, so keep tips and centres where they are.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace
{

const QColor kFill(0xDC, 0xDC, 0xDC);
const QColor kOutline(0x1E, 0x1E, 0x1E);
const QColor kBlue(0x2A, 0x6C, 0xD6);

void Save(const char *name, const std::function<void(QPainter &)> &draw)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kFill);
    draw(painter);
    painter.end();
    image.save(QString::fromLatin1(name));
}

void Poly(QPainter &p, std::initializer_list<QPointF> points)
{
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A small rubber stamp in the lower right corner.
void Stamp(QPainter &p)
{
    p.drawEllipse(QRectF(24.5, 19.5, 5, 4));
    p.drawRect(QRectF(26, 23.5, 2, 3));
    p.drawRoundedRect(QRectF(21.5, 26.5, 9, 4), 1, 1);
}

// Slim brush lying on the diagonal, tip at (2, 2).
void SlimBrush(QPainter &p)
{
    p.save();
    p.translate(2, 2);
    p.rotate(-45);
    QPainterPath tip;
    tip.moveTo(0, 0);
    tip.cubicTo(3, 1.5, 3, 4, 2.5, 8);
    tip.lineTo(-2.5, 8);
    tip.cubicTo(-3, 4, -3, 1.5, 0, 0);
    p.drawPath(tip);
    p.drawRect(QRectF(-2.5, 8, 5, 4));        // ferrule
    p.drawRoundedRect(QRectF(-1.8, 12, 3.6, 14), 1.5, 1.5); // handle
    p.restore();
}

// Flat broad brush, bristles up, left corner of the bristles at (6, 3).
void FlatBrush(QPainter &p)
{
    QPainterPath bristles;
    bristles.moveTo(6, 3);
    bristles.lineTo(18, 3);
    bristles.lineTo(17, 11);
    bristles.lineTo(7, 11);
    bristles.closeSubpath();
    p.drawPath(bristles);
    p.drawLine(QPointF(10, 4), QPointF(10, 10));
    p.drawLine(QPointF(14, 4), QPointF(14, 10));
    p.drawRect(QRectF(7, 11, 10, 4));
    p.drawRoundedRect(QRectF(10, 15, 4, 13), 1.5, 1.5);
}

// Paint roller, roller's left end at (6, 5).
void Roller(QPainter &p)
{
    p.drawRoundedRect(QRectF(6, 3, 18, 6), 2, 2);
    QPainterPath frame;
    frame.moveTo(24, 6);
    frame.lineTo(27, 6);
    frame.lineTo(27, 12);
    frame.lineTo(15, 12);
    frame.lineTo(15, 16);
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setBrush(kFill);
    p.drawRoundedRect(QRectF(13, 16, 4, 12), 1.5, 1.5);
}

// Arrow head pointing along +x with its tip at the origin.
void ArrowHead(QPainter &p, qreal length, qreal halfWidth)
{
    Poly(p, {{0, 0}, {-length, -halfWidth}, {-length, halfWidth}});
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    Save("Cursor_Arrow.png", [](QPainter &p) {
        Poly(p, {{1, 0}, {1, 22}, {6, 17.5}, {10, 26}, {13.5, 24.5}, {9.5, 16}, {16, 16}});
    });

    Save("Cursor_Pipette.png", [](QPainter &p) {
        // Tube from the tip at the lower left up to the bulb at the upper right.
        p.save();
        p.translate(0.5, 28.5);
        p.rotate(-45);
        Poly(p, {{0, 0}, {4, -1.6}, {18, -1.6}, {18, 1.6}, {4, 1.6}});
        p.drawRect(QRectF(18, -3, 4, 6));
        p.drawEllipse(QRectF(22, -4.5, 11, 9));
        p.restore();
    });

    Save("Cursor_OpenHand.png", [](QPainter &p) {
        QPainterPath hand;
        hand.setFillRule(Qt::WindingFill);
        hand.addRoundedRect(QRectF(5, 12, 15, 14), 5, 5);
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            hand.addRoundedRect(QRectF(x - 0.5, x == 6.0 || x == 18.0 ? 4 : 2, 4, 12), 2, 2);
        hand.addRoundedRect(QRectF(0.5, 14, 9, 4), 2, 2); // thumb
        p.drawPath(hand.simplified());
    });

    Save("Cursor_ClosedHand.png", [](QPainter &p) {
        QPainterPath fist;
        fist.setFillRule(Qt::WindingFill);
        fist.addRoundedRect(QRectF(5, 10, 15, 14), 5, 5);
        for (qreal x : {6.0, 10.0, 14.0})
            fist.addRoundedRect(QRectF(x, 7, 4, 6), 2, 2);
        fist.addRoundedRect(QRectF(2, 13, 7, 4), 2, 2);
        p.drawPath(fist.simplified());
    });

    Save("Cursor_Cross.png", [](QPainter &p) {
        // Four bars around an open centre at (16, 15).
        p.drawRect(QRectF(14.5, 2, 3, 9));
        p.drawRect(QRectF(14.5, 19, 3, 9));
        p.drawRect(QRectF(3, 13.5, 9, 3));
        p.drawRect(QRectF(20, 13.5, 9, 3));
    });

    Save("Cursor_Paint.png", [](QPainter &p) { SlimBrush(p); });
    Save("Cursor_PaintStamp.png", [](QPainter &p) {
        SlimBrush(p);
        Stamp(p);
    });
    Save("Cursor_Smooth.png", [](QPainter &p) { FlatBrush(p); });
    Save("Cursor_SmoothStamp.png", [](QPainter &p) {
        FlatBrush(p);
        Stamp(p);
    });

    Save("Cursor_DeGhost.png", [](QPainter &p) {
        p.save();
        p.translate(3, 3);
        p.rotate(45);
        p.drawRoundedRect(QRectF(0, -4, 22, 8), 3.5, 3.5);
        p.drawLine(QPointF(7, -4), QPointF(7, 4));
        p.restore();
    });

    Save("Cursor_Clear.png", [](QPainter &p) { Roller(p); });
    Save("Cursor_ClearStamp.png", [](QPainter &p) {
        Roller(p);
        Stamp(p);
    });

    Save("Cursor_DragDirection.png", [](QPainter &p) {
        p.drawRect(QRectF(4, 11, 16, 2));
        p.drawRect(QRectF(11, 4, 2, 16));
        for (int turn = 0; turn < 4; ++turn) {
            p.save();
            p.translate(12, 12);
            p.rotate(90 * turn);
            p.translate(11, 0);
            ArrowHead(p, 5, 4);
            p.restore();
        }
    });

    Save("Cursor_Fill.png", [](QPainter &p) {
        // Bucket tipped to the left, pouring over its lip at (10, 21).
        p.save();
        p.translate(10, 21);
        p.rotate(-40);
        QPainterPath bucket;
        bucket.moveTo(0, 0);
        bucket.lineTo(14, 0);
        bucket.lineTo(12.5, -13);
        bucket.lineTo(1.5, -13);
        bucket.closeSubpath();
        p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(bucket);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(1, -19, 12, 10), 0, 180 * 16); // handle
        p.restore();
        p.setPen(QPen(kOutline, 1.0));
        p.setBrush(kBlue);
        QPainterPath drop;
        drop.moveTo(10, 21);
        drop.cubicTo(8, 25, 6, 27, 8, 29.5);
        drop.cubicTo(10, 31, 12.5, 29, 11, 26);
        drop.closeSubpath();
        p.drawPath(drop);
    });
    return 0;
}
