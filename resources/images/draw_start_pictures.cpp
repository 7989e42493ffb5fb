// Draws the program's own pictures of the start screen into the current folder: the
// start page's picture (velquinback.png: three exposures of one scene, dark, middle and
// bright, fanned out and merging into the finished picture) and the logo of the tool
// bar's start set (logo.png). Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_start_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_start_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw_start_pictures

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace
{

// One picture of the scene: sky, sun, two ridges and a lake, at the given exposure
// (0 dark .. 1 bright; 0.5 is the finished picture with its full range).
void DrawScene(QPainter &p, const QRectF &frame, double exposure, bool finished)
{
    const auto tone = [&](QColor c) {
        if (finished)
            return c;
        const double gain = 0.35 + 1.3 * exposure;
        return QColor(std::min(255, int(c.red() * gain)), std::min(255, int(c.green() * gain)),
                      std::min(255, int(c.blue() * gain)));
    };
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, 10, 10);
    p.setClipPath(clip);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0.0, tone(QColor(40, 70, 140)));
    sky.setColorAt(0.55, tone(QColor(235, 150, 80)));
    sky.setColorAt(1.0, tone(QColor(250, 210, 120)));
    p.fillRect(frame, sky);
    const QPointF sun(frame.left() + frame.width() * 0.68, frame.top() + frame.height() * 0.42);
    QRadialGradient glow(sun, frame.height() * 0.35);
    glow.setColorAt(0.0, tone(QColor(255, 245, 200)));
    glow.setColorAt(0.25, tone(QColor(255, 220, 150, 200)));
    glow.setColorAt(1.0, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, frame.height() * 0.35, frame.height() * 0.35);
    const auto ridge = [&](double base, double height, double phase, QColor colour) {
        QPainterPath path;
        path.moveTo(frame.left(), frame.bottom());
        for (int i = 0; i <= 40; ++i) {
            const double x = frame.left() + frame.width() * i / 40.0;
            const double wave = std::sin(i * 0.37 + phase) * 0.5 + std::sin(i * 0.11 + phase * 2) * 0.5;
            path.lineTo(x, frame.top() + frame.height() * (base - height * wave));
        }
        path.lineTo(frame.right(), frame.bottom());
        path.closeSubpath();
        p.setBrush(tone(colour));
        p.drawPath(path);
    };
    ridge(0.62, 0.12, 0.3, QColor(90, 60, 110));
    ridge(0.74, 0.08, 1.9, QColor(40, 40, 70));
    QLinearGradient lake(QPointF(0, frame.top() + frame.height() * 0.82), frame.bottomLeft());
    lake.setColorAt(0.0, tone(QColor(230, 160, 100)));
    lake.setColorAt(1.0, tone(QColor(30, 50, 90)));
    p.fillRect(QRectF(frame.left(), frame.top() + frame.height() * 0.82, frame.width(), frame.height() * 0.18), lake);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, finished ? 230 : 120), finished ? 3 : 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 10, 10);
}

bool DrawStartPage()
{
    QImage image(720, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF small(180, 120);
    const double exposures[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        p.save();
        const QPointF centre(120 + i * 40, 150);
        p.translate(centre);
        p.rotate(-14 + i * 14);
        DrawScene(p, QRectF(-small.width() / 2, -small.height() / 2, small.width(), small.height()), exposures[i],
                  false);
        p.restore();
    }
    // The exposures flow into the finished picture.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(255, 255, 255, 90 + i * 50));
        p.drawEllipse(QPointF(300 + i * 22, 150), 5 + i, 5 + i);
    }
    DrawScene(p, QRectF(380, 50, 300, 200), 0.5, true);
    p.end();
    return image.save(QStringLiteral("velquinback.png"));
}

bool DrawLogo()
{
    // Three stacked frames, dark to bright, with a quill across them.
    QImage image(64, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tones[3] = {QColor(70, 90, 150), QColor(200, 130, 70), QColor(250, 215, 130)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        p.setBrush(tones[i]);
        p.drawRoundedRect(QRectF(6 + i * 9, 4 + i * 5, 26, 18), 3, 3);
    }
    QPainterPath quill;
    quill.moveTo(58, 3);
    quill.cubicTo(48, 8, 36, 18, 24, 33);
    quill.cubicTo(38, 22, 52, 14, 58, 3);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(quill);
    p.end();
    return image.save(QStringLiteral("logo.png"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    return DrawStartPage() && DrawLogo() ? 0 : 1;
}
