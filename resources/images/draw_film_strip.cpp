// Draws the film strip that runs along the image view's edges during a slider playback
// (Filmstreifen.png, one frame edge with two sprocket holes, tiled by the view) into the
// current folder. Not part of the build; run it again after changing the picture:
//   g++ -std=c++20 -fPIC draw_film_strip.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_film_strip
//   QT_QPA_PLATFORM=offscreen /tmp/draw_film_strip

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QImage image(32, 18, QImage::Format_ARGB32);
    image.fill(QColor(18, 18, 18, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 210, 200, 235));
    painter.drawRoundedRect(QRectF(4, 5, 8, 8), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(20, 5, 8, 8), 1.5, 1.5);
    painter.end();
    return image.save(QStringLiteral("Filmstreifen.png")) ? 0 : 1;
}
