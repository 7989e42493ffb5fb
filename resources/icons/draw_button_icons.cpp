// Draws the program's own pictures of buttons that have no match in the Silk set into the
// current folder, each at 16 and 32 pixels (files "16_<name>.png" and "32_<name>.png"):
// - the compare dock's split modes: a light and a dark part on either side of the split
//   line (vertical, horizontal, the two diagonals), swapped in the "Flipped" forms, and
//   its three luminance modes: a grey ramp with the marked tones in orange (near the two
//   thresholds, between them, outside them);
// - the grey conversion's colour spaces: red, green and blue bars for RGB, and a hue ramp
//   that runs to black (HSV), to black and white (HSL) or to its own luma (HSY);
// - the colour filters: a disc of the filter's colour.
// Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_button_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_button_icons
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_button_icons

#include <QColor>
#include "icon_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace
{

using namespace icon_drawing;

// A framed square of light and dark parts; light holds the corners of the light part.
Painting Split(const QPolygonF &light, bool flipped)
{
    return [light, flipped](QPainter &p, double side) {
        const QRectF box(1, 1, side - 2, side - 2);
        p.fillRect(box, flipped ? kLight : kDark);
        QPolygonF scaled;
        for (const QPointF &corner : light)
            scaled << QPointF(1 + corner.x() * (side - 2), 1 + corner.y() * (side - 2));
        p.setPen(Qt::NoPen);
        p.setBrush(flipped ? kDark : kLight);
        p.drawPolygon(scaled);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kFrame, 1));
        p.drawRect(box.adjusted(-0.5, -0.5, 0.5, 0.5));
    };
}

QColor Hue(double fraction)
{
    return QColor::fromHsvF(float(std::min(fraction, 0.999)), 1.0f, 1.0f);
}

// A hue ramp from left to right, each column running from its hue at the top to
// bottom(colour) at the bottom; top(colour) above the hue when given.
Painting HueRamp(const std::function<QColor(const QColor &)> &bottom, const std::function<QColor(const QColor &)> &top)
{
    return [bottom, top](QPainter &p, double side) {
        const int n = int(side) - 2;
        for (int x = 0; x < n; ++x) {
            const QColor hue = Hue(double(x) / n);
            QLinearGradient ramp(0, 1, 0, side - 1);
            if (top) {
                ramp.setColorAt(0, top(hue));
                ramp.setColorAt(0.5, hue);
            } else {
                ramp.setColorAt(0, hue);
            }
            ramp.setColorAt(1, bottom(hue));
            p.fillRect(QRectF(1 + x, 1, 1, side - 2), ramp);
        }
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

// A grey ramp with the marked tones (fractions of the width) in the mark colour below it.
Painting LuminanceMode(const std::vector<std::pair<double, double>> &marked)
{
    return [marked](QPainter &p, double side) {
        QLinearGradient ramp(1, 0, side - 1, 0);
        ramp.setColorAt(0, Qt::black);
        ramp.setColorAt(1, Qt::white);
        const double rampBottom = side * 0.6;
        p.fillRect(QRectF(1, 1, side - 2, rampBottom - 1), ramp);
        for (const auto &[from, to] : marked)
            p.fillRect(QRectF(1 + from * (side - 2), rampBottom, (to - from) * (side - 2), side - 1 - rampBottom),
                       kMark);
        // The two thresholds.
        p.setPen(QPen(kFrame, side / 16.0));
        for (double threshold : {1.0 / 3.0, 2.0 / 3.0})
            p.drawLine(QPointF(1 + threshold * (side - 2), 1), QPointF(1 + threshold * (side - 2), side - 1));
        p.setPen(QPen(kFrame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

Painting Disc(const QColor &colour)
{
    return [colour](QPainter &p, double side) {
        p.setPen(QPen(kFrame, side / 16.0));
        p.setBrush(colour);
        p.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
    };
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);

    const struct {
        const char *name;
        QPolygonF light;
    } splits[] = {
        {"CompareVertikal", QPolygonF{{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}},
        {"CompareHorizontal", QPolygonF{{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}}},
        // The line from top right to bottom left, then from top left to bottom right.
        {"CompareDiagonal1", QPolygonF{{0, 0}, {1, 0}, {0, 1}}},
        {"CompareDiagonal2", QPolygonF{{0, 0}, {1, 1}, {0, 1}}},
    };
    for (const auto &split : splits) {
        Save(QLatin1String(split.name), Split(split.light, false));
        Save(QLatin1String(split.name) + QStringLiteral("Flipped"), Split(split.light, true));
    }

    // Wider than the 1/22 the renderer marks, so that the bands show at 16 pixels.
    const double near = 0.09;
    Save(QStringLiteral("CompareLuminanceSelect1"),
         LuminanceMode({{1.0 / 3.0 - near, 1.0 / 3.0 + near}, {2.0 / 3.0 - near, 2.0 / 3.0 + near}}));
    Save(QStringLiteral("CompareLuminanceSelect2"), LuminanceMode({{1.0 / 3.0, 2.0 / 3.0}}));
    Save(QStringLiteral("CompareLuminanceSelect3"), LuminanceMode({{0.0, 1.0 / 3.0}, {2.0 / 3.0, 1.0}}));

    Save(QStringLiteral("Grey_Colorspace1_rgb"), [](QPainter &p, double side) {
        const double bar = (side - 2) / 3.0;
        const QColor colours[3] = {QColor(220, 40, 40), QColor(40, 180, 40), QColor(50, 80, 230)};
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(1 + i * bar, 1, bar, side - 2), colours[i]);
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    });
    Save(QStringLiteral("Grey_Colorspace2_hsv"), HueRamp([](const QColor &) { return QColor(Qt::black); }, nullptr));
    Save(QStringLiteral("Grey_Colorspace3_hsl"),
         HueRamp([](const QColor &) { return QColor(Qt::black); }, [](const QColor &) { return QColor(Qt::white); }));
    Save(QStringLiteral("Grey_Colorspace4_hsy"),
         HueRamp(
             [](const QColor &hue) {
                 const int luma = qRound(0.3 * hue.red() + 0.59 * hue.green() + 0.11 * hue.blue());
                 return QColor(luma, luma, luma);
             },
             nullptr));

    const struct {
        const char *name;
        QColor colour;
    } filters[] = {
        {"Farbfilter_rot", QColor(220, 40, 40)},      {"Farbfilter_orange", QColor(245, 140, 30)},
        {"Farbfilter_gelb", QColor(245, 220, 40)},    {"Farbfilter_grun", QColor(50, 180, 50)},
        {"Farbfilter_cyan", QColor(40, 200, 220)},    {"Farbfilter_blau", QColor(50, 80, 230)},
        {"Farbfilter_violett", QColor(150, 60, 200)}, {"Farbfilter_weiss", QColor(245, 245, 245)},
    };
    for (const auto &filter : filters)
        Save(QLatin1String(filter.name), Disc(filter.colour));
    return 0;
}
