// Draws the benchmark window's pictures into the current folder: the test picture
// (Benchmark1.png: five 768 x 768 tiles side by side, one per measured operator; only
// the green channel is used, as a grey image), the speedometer dial (Tacho.png, 63 x 63,
// a scale from -120 to +120 degrees) and the rating stars (Star000.png .. Star100.png,
// 16 x 16, filled by a quarter step each). Not part of the build; run it again after
// changing them:
//   g++ -std=c++20 -fPIC draw_benchmark_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_bench
//   QT_QPA_PLATFORM=offscreen /tmp/draw_bench

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace
{

constexpr double kBenchPi = 3.14159265358979323846;

// Tile 1: lit relief shapes (structure lighting): spheres and ridges.
void DrawReliefTile(QPainter &p)
{
    QLinearGradient sky(0, 0, 0, 768);
    sky.setColorAt(0, QColor(40, 40, 40));
    sky.setColorAt(1, QColor(150, 150, 150));
    p.fillRect(QRect(0, 0, 768, 768), sky);
    for (int i = 0; i < 9; ++i) {
        const QPointF c(100 + (i % 3) * 280, 110 + (i / 3) * 270);
        QRadialGradient ball(c + QPointF(-30, -30), 110);
        ball.setColorAt(0, QColor(250, 250, 250));
        ball.setColorAt(1, QColor(30, 30, 30));
        p.setBrush(ball);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 60 + 10 * (i % 4), 60 + 10 * (i % 4));
    }
    p.setPen(QPen(QColor(220, 220, 220), 3));
    for (int y = 20; y < 768; y += 48)
        p.drawLine(0, y, 768, y + 30);
}

// Tile 2: a grid and rings (geometry): straight lines show the rotation and twist.
void DrawGridTile(QPainter &p)
{
    p.fillRect(QRect(0, 0, 768, 768), QColor(30, 30, 30));
    p.setPen(QPen(QColor(230, 230, 230), 2));
    for (int k = 0; k <= 768; k += 32) {
        p.drawLine(k, 0, k, 768);
        p.drawLine(0, k, 768, k);
    }
    p.setBrush(Qt::NoBrush);
    for (int r = 40; r < 380; r += 40) {
        p.setPen(QPen(QColor(100 + r / 3, 100 + r / 3, 100 + r / 3), 6));
        p.drawEllipse(QPointF(384, 384), r, r);
    }
}

// Tile 3: fine detail (local contrast): stripes of rising frequency and a soft shading.
void DrawDetailTile(QPainter &p)
{
    QRadialGradient shade(QPointF(384, 384), 540);
    shade.setColorAt(0, QColor(170, 170, 170));
    shade.setColorAt(1, QColor(50, 50, 50));
    p.fillRect(QRect(0, 0, 768, 768), shade);
    p.setPen(Qt::NoPen);
    for (int band = 0; band < 6; ++band) {
        const int step = 2 + band * 3;
        for (int x = 0; x < 768; x += 2 * step)
            p.fillRect(QRect(x, band * 128 + 16, step, 96), QColor(255, 255, 255, 60 + band * 20));
    }
}

// Tile 4: bright points and shapes (glow): stars in a dark sky.
void DrawGlowTile(QPainter &p)
{
    p.fillRect(QRect(0, 0, 768, 768), QColor(10, 10, 10));
    p.setPen(Qt::NoPen);
    unsigned seed = 12345;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % 768);
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % 768);
        const int r = 1 + int((seed >> 20) % 5);
        p.setBrush(QColor(255, 255, 255, 120 + int((seed >> 4) % 135)));
        p.drawEllipse(QPoint(x, y), r, r);
    }
    QRadialGradient moon(QPointF(520, 250), 120);
    moon.setColorAt(0, QColor(255, 255, 255));
    moon.setColorAt(0.7, QColor(200, 200, 200));
    moon.setColorAt(1, QColor(10, 10, 10, 0));
    p.setBrush(moon);
    p.drawEllipse(QPointF(520, 250), 120, 120);
}

// Tile 5: outlines (sketch): a house, trees and letters.
void DrawSketchTile(QPainter &p)
{
    QLinearGradient ground(0, 0, 0, 768);
    ground.setColorAt(0, QColor(200, 200, 200));
    ground.setColorAt(0.6, QColor(120, 120, 120));
    ground.setColorAt(1, QColor(60, 60, 60));
    p.fillRect(QRect(0, 0, 768, 768), ground);
    p.setBrush(QColor(90, 90, 90));
    p.setPen(QPen(QColor(20, 20, 20), 4));
    p.drawRect(200, 380, 300, 220);
    QPainterPath roof;
    roof.moveTo(180, 380);
    roof.lineTo(350, 240);
    roof.lineTo(520, 380);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(250, 430, 60, 60);
    p.drawRect(390, 430, 60, 60);
    for (int t = 0; t < 3; ++t) {
        p.setBrush(QColor(60 + t * 30, 60 + t * 30, 60 + t * 30));
        p.drawEllipse(QPointF(600 + t * 50, 420 - t * 40), 50, 80);
    }
    QFont font(QStringLiteral("DejaVu Sans"), 64, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 640, 768, 120), Qt::AlignCenter, QStringLiteral("7"));
}

bool DrawTestPicture()
{
    QImage image(3840, 768, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    void (*tiles[5])(QPainter &) = {DrawReliefTile, DrawGridTile, DrawDetailTile, DrawGlowTile, DrawSketchTile};
    for (int t = 0; t < 5; ++t) {
        p.save();
        p.translate(768 * t, 0);
        p.setClipRect(QRect(0, 0, 768, 768));
        tiles[t](p);
        p.restore();
    }
    p.end();
    return image.save(QStringLiteral("Benchmark1.png"));
}

bool DrawDial()
{
    QImage image(63, 63, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(31.5, 31.5);
    QRadialGradient face(centre, 31);
    face.setColorAt(0, QColor(250, 250, 250, 230));
    face.setColorAt(1, QColor(190, 190, 190, 230));
    p.setBrush(face);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawEllipse(centre, 30, 30);
    // Ticks every 20 degrees from -120 to +120 (0 straight up), longer every 60.
    for (int a = -120; a <= 120; a += 20) {
        const double rad = a * kBenchPi / 180.0;
        const double outer = 27, inner = a % 60 == 0 ? 20 : 23;
        const QPointF dir(std::sin(rad), -std::cos(rad));
        p.setPen(QPen(QColor(30, 30, 30), a % 60 == 0 ? 2 : 1));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
    p.end();
    return image.save(QStringLiteral("Tacho.png"));
}

bool DrawStar(int quarters, const char *name)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 3.2 : 7.6;
        const double a = k * kBenchPi / 5.0;
        const QPointF point(8 + r * std::sin(a), 8.5 - r * std::cos(a));
        k ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawPath(star);
    p.setClipRect(QRectF(0, 0, 16.0 * quarters / 4.0, 16));
    p.setBrush(QColor(245, 190, 20));
    p.drawPath(star);
    p.setClipping(false);
    p.setPen(QPen(QColor(90, 70, 20), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(star);
    p.end();
    return image.save(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    bool ok = DrawTestPicture() && DrawDial();
    ok = ok && DrawStar(0, "Star000.png") && DrawStar(1, "Star025.png") && DrawStar(2, "Star050.png");
    ok = ok && DrawStar(3, "Star075.png") && DrawStar(4, "Star100.png");
    return ok ? 0 : 1;
}
