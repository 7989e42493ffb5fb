// Takes screenshots of the X display until one shows a colour, for the test that starts
// the program under a real X server.
//
//   qm_screen_grab OUTPUT.png RRGGBB MIN_PIXELS TIMEOUT_SECONDS
//
// Grabs the whole screen every half second; as soon as at least MIN_PIXELS pixels lie
// within 12 levels per channel of the colour, writes that screenshot and ends with 0.
// At the time limit it writes the last screenshot and ends with 1; 2 when no screen.

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace
{

int CountNear(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(line[x]) - qRed(colour)) <= 12 && std::abs(qGreen(line[x]) - qGreen(colour)) <= 12 &&
                std::abs(qBlue(line[x]) - qBlue(colour)) <= 12)
                ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUTPUT.png RRGGBB MIN_PIXELS TIMEOUT_SECONDS\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    const QRgb colour = QColor(QLatin1Char('#') + QString::fromLatin1(argv[2])).rgb();
    const int minimum = std::atoi(argv[3]);
    const qint64 limitMs = qint64(std::atoi(argv[4])) * 1000;
    QElapsedTimer clock;
    clock.start();
    QImage shot;
    int found = 0;
    for (;;) {
        shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        found = CountNear(shot, colour);
        if (found >= minimum || clock.elapsed() > limitMs)
            break;
        QThread::msleep(500);
    }
    shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
    std::printf("%d pixels of #%s in a %d x %d screenshot\n", found, argv[2], shot.width(), shot.height());
    return found >= minimum ? 0 : 1;
}
