// Draws the program's own pictures of the de-ghosting gradient buttons into the current
// folder: DeGhostGradient01.png to DeGhostGradient08.png, each at 16 and 32 pixels
// (files "16_..." and "32_..."), grey gradients that are light where the gradient weight
// is high. In button order: light at the top, at the bottom, at the left, at the right,
// a light spot in the centre, a light border, a light vertical band and a light
// horizontal band. Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_gradient_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_gradient_icons
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_gradient_icons

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace
{

// The weight 0..1 of shape n (0..7) at (x, y) of a side x side picture.
double Weight(int n, double x, double y, double side)
{
    const double half = side / 2.0;
    const double centre = std::min(1.0, std::hypot(x - half, y - half) / std::hypot(half, half));
    switch (n) {
    case 0:
        return 1.0 - y / side;
    case 1:
        return y / side;
    case 2:
        return 1.0 - x / side;
    case 3:
        return x / side;
    case 4:
        return 1.0 - centre;
    case 5:
        return centre;
    case 6:
        return 1.0 - 2.0 * std::fabs(x - half) / side;
    default:
        return 1.0 - 2.0 * std::fabs(y - half) / side;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    for (int side : {16, 32})
        for (int n = 0; n < 8; ++n) {
            QImage picture(side, side, QImage::Format_ARGB32);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // A dark frame of one pixel keeps the pictures apart on the buttons.
                    const bool frame = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                    const int grey =
                        frame ? 40 : int(std::clamp(Weight(n, x + 0.5, y + 0.5, side), 0.0, 1.0) * 215.0 + 40.0);
                    picture.setPixel(x, y, qRgba(grey, grey, grey, 255));
                }
            picture.save(QStringLiteral("%1_DeGhostGradient0%2.png").arg(side).arg(n + 1));
        }
    return 0;
}
