// Draws the program's own pictures of buttons that have no match in the Silk set into the
// current folder, each at 16 and 32 pixels (files "16_<name>.png" and "32_<name>.png"):
// - the compare dock's split modes: a light and a dark part on either side of the split
//   line (vertical, horizontal, the two diagonals), swapped in the "Flipped" forms, and
//   its three luminance modes: a grey ramp with the marked tones in orange (near the two
//   thresholds, between them, outside them);
// - the grey conversion's colour spaces: red, green and blue bars for RGB, and a hue ramp
//   that runs to black (HSV), to black and white (HSL) or to its own luma (HSY);
// - the colour filters: a disc of the filter's colour;
// - the eight colour tonings: a grey ramp from the shadows (left) to the lights (right),
//   tinted where the toning acts, in its preset's colour (and the opposite colour for the
//   two-colour tonings), with the weights of the pipeline's toning curves;
// - the six analog grain forms: the grain particle the form stamps, the green channel of
//   the first texture of its kind ("gr_grain01.dat", "gr_grain04.dat", ...), read from
//   ../../textures.
// Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_button_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_button_icons
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_button_icons

#include "icon_drawing.h"
#include <QColor>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <cstdio>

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

// The toning colour at h (0..1) on the six-colour circle of the dock's toning, each
// component between 0.1 and 1.
QColor ToneColour(double h)
{
    static const double corners[6][3] = {{1, 0.1, 0.1}, {1, 1, 0.1},   {0.1, 1, 0.1},
                                         {0.1, 1, 1},   {0.1, 0.1, 1}, {1, 0.1, 1}};
    const double x = h * 6.0;
    const int i = int(x);
    const double t = x - std::floor(x);
    const double *a = corners[i % 6];
    const double *b = corners[(i + 1) % 6];
    return QColor::fromRgbF(float(a[0] + t * (b[0] - a[0])), float(a[1] + t * (b[1] - a[1])),
                            float(a[2] + t * (b[2] - a[2])));
}

struct ToneRun {
    QColor colour;
    std::array<double, 6> weights; // at the tones 0, 0.2, ..., 1
};

// A grey ramp, each column tinted by the runs in their order with the weight of its tone.
Painting Toning(const std::vector<ToneRun> &runs)
{
    return [runs](QPainter &p, double side) {
        const int n = int(side) - 2;
        for (int x = 0; x < n; ++x) {
            const double tone = double(x) / double(n - 1);
            const double grey = 0.1 + 0.85 * tone;
            double rgb[3] = {grey, grey, grey};
            for (const ToneRun &run : runs) {
                const double at = tone * 5.0;
                const int k = std::min(int(at), 4);
                const double w = run.weights[k] + (at - k) * (run.weights[k + 1] - run.weights[k]);
                const double c[3] = {run.colour.redF(), run.colour.greenF(), run.colour.blueF()};
                const double lum = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
                for (int j = 0; j < 3; ++j) {
                    const double tinted = std::min(1.0, c[j] * grey / lum);
                    rgb[j] += 0.9 * w * (tinted - rgb[j]);
                }
            }
            p.fillRect(QRectF(1 + x, 1, 1, side - 2), QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2])));
        }
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

// The green channel of a 64 x 64 grain texture (16-bit RGB, least significant byte first)
// as a grey picture; a null picture when the file cannot be read.
QImage GrainParticle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    constexpr int kSide = 64;
    if (bytes.size() != kSide * kSide * 6)
        return QImage();
    QImage particle(kSide, kSide, QImage::Format_Grayscale8);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const unsigned char *green = data + (size_t(y) * kSide + x) * 6 + 2;
            particle.scanLine(y)[x] = uchar((green[0] | (green[1] << 8)) >> 8);
        }
    return particle;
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

    // The toning presets' hues, and the weights of the pipeline's toning curves; the
    // two-colour tonings tint with the opposite hue first.
    const double toneHues[8] = {24, 222, 90, 180, 144, 270, 57, 10};
    const std::array<double, 6> toneWeights[8][2] = {
        {{1, 1, 1, 1, 1, 1}},
        {{1, 0.9, 0.7, 0.3, 0.1, 0}},
        {{0, 0.1, 0.3, 0.7, 0.9, 1}},
        {{0, 0.5, 0.9, 0.9, 0.5, 0}},
        {{1, 0.9, 0.7, 0.3, 0.1, 0}, {0, 0.35, 0.6, 0.75, 0.9, 1}},
        {{1, 0.6, 0.2, 0.05, 0.02, 0}, {0, 0.05, 0.1, 0.3, 0.8, 1}},
        {{1, 0.9, 0.65, 0.36, 0.09, 0}, {0, 0.09, 0.36, 0.65, 0.9, 1}},
        {{1, 0.8, 0.1, 0.1, 0.8, 1}, {0, 0.14, 0.85, 0.85, 0.14, 0}},
    };
    for (int k = 0; k < 8; ++k) {
        const double hue = toneHues[k] / 360.0;
        double opposite = hue + 0.5;
        if (opposite > 1.0)
            opposite -= 1.0;
        std::vector<ToneRun> runs;
        if (k < 4)
            runs.push_back({ToneColour(hue), toneWeights[k][0]});
        else
            runs = {{ToneColour(opposite), toneWeights[k][0]}, {ToneColour(hue), toneWeights[k][1]}};
        Save(QStringLiteral("Farbtonung%1").arg(k + 1), Toning(runs));
    }

    for (int form = 1; form <= 6; ++form) {
        const QString texture =
            QStringLiteral("../../textures/gr_grain%1.dat").arg(3 * (form - 1) + 1, 2, 10, QLatin1Char('0'));
        const QImage particle = GrainParticle(texture);
        if (particle.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(texture));
            return 1;
        }
        Save(QStringLiteral("GrainForm%1").arg(form), [particle](QPainter &p, double side) {
            p.fillRect(QRectF(1, 1, side - 2, side - 2), QColor(20, 20, 20));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(1, 1, side - 2, side - 2), particle);
            p.setPen(QPen(kFrame, 1));
            p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
        });
    }
    return 0;
}
