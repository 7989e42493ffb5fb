// Draws the program's own pictures of the 56 gradient presets into the current folder:
// 80_Gradient01.png to 80_Gradient56.png, 80 x 80 grey pictures that are white where the
// gradient is full and black where it is empty. The selective painter's gradient dialog
// shows them on its buttons, and a chosen one is stretched over the mask (its green
// channel is the gradient). Each picture is the geometry shape of the same number among
// the post-processing dock's gradient presets (postprocessing/gradient_window.cpp), drawn
// as the geometry sets draw a shape: from the top and bottom edges (1-8), from the left
// and right edges (9-16), from the four corners (17-32), horizontal bands through the
// centre, full and cut out (33-40), vertical bands (41-48) and centred ellipses (49-56).
// Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_gradient_presets.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_gradient_presets
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_gradient_presets

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace
{

// Direction (1 full inside, 2 cut out), horizontal and vertical half-axis as fractions of
// the side, edge sharpness, outline (0 diamond .. 0.5 ellipse .. 1 rectangle), strength,
// centre x and y as fractions of the side: the shapes of the dock's presets, in order.
const float kPresets[56][8] = {
    {1, 1, 1, 0.1f, 0.9f, 1, 0.5f, 0},
    {1, 1, 0.75f, 0.1f, 0.8f, 1, 0.5f, 0},
    {1, 1, 0.5f, 0.1f, 0.7f, 1, 0.5f, 0},
    {1, 1, 0.25f, 0.1f, 0.6f, 1, 0.5f, 0},
    {1, 1, 0.25f, 0.1f, 0.6f, 1, 0.5f, 1},
    {1, 1, 0.5f, 0.1f, 0.7f, 1, 0.5f, 1},
    {1, 1, 0.75f, 0.1f, 0.8f, 1, 0.5f, 1},
    {1, 1, 1, 0.1f, 0.9f, 1, 0.5f, 1},
    {1, 1, 1, 0.1f, 0.9f, 1, 0, 0.5f},
    {1, 0.75f, 1, 0.1f, 0.8f, 1, 0, 0.5f},
    {1, 0.5f, 1, 0.1f, 0.7f, 1, 0, 0.5f},
    {1, 0.25f, 1, 0.1f, 0.6f, 1, 0, 0.5f},
    {1, 0.25f, 1, 0.1f, 0.6f, 1, 1, 0.5f},
    {1, 0.5f, 1, 0.1f, 0.7f, 1, 1, 0.5f},
    {1, 0.75f, 1, 0.1f, 0.8f, 1, 1, 0.5f},
    {1, 1, 1, 0.1f, 0.9f, 1, 1, 0.5f},
    {1, 1, 1, 0.3f, 0.5f, 1, 0, 0},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 0, 0},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 0, 0},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 0, 0},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 1, 0},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 1, 0},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 1, 0},
    {1, 1, 1, 0.3f, 0.5f, 1, 1, 0},
    {1, 1, 1, 0.3f, 0.5f, 1, 0, 1},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 0, 1},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 0, 1},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 0, 1},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 1, 1},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 1, 1},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 1, 1},
    {1, 1, 1, 0.3f, 0.5f, 1, 1, 1},
    {1, 1, 0.5f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 1, 0.4f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 1, 0.3f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 1, 0.2f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.2f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.3f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.4f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.5f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.5f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.4f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.3f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.2f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.2f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.3f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.4f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.5f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.8f, 0.8f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {1, 0.65f, 0.65f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {1, 0.5f, 0.5f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {1, 0.35f, 0.35f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.35f, 0.35f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.5f, 0.5f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.65f, 0.65f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.8f, 0.8f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
};

constexpr int kSide = 80;

// The gradient 0..1 of preset p at pixel (x, y): the soft superellipse of the geometry
// sets, its falloff running from the centre (level 0) to the outline (level 1); a cut-out
// shape is the full picture less the shape.
double Weight(const float *p, int x, int y)
{
    const double kx = 1.0 / ((p[1] * 0.999 + 0.001) * kSide);
    const double ky = 1.0 / ((p[2] * 0.999 + 0.001) * kSide);
    const double sharpness = (1.0 - p[3]) * 1.999 + 0.001;
    const double outline = p[4] * 0.999 + 0.001;
    const double exponent = outline < 0.5 ? outline * 2.0 + 1.0 : std::pow((outline - 0.5) * 8.0, 2.0) + 2.0;
    const double dx = std::fabs(x - p[6] * kSide) * kx, dy = std::fabs(y - p[7] * kSide) * ky;
    double inside = 0.0;
    if (dx <= 1.0 && dy <= 1.0) {
        const double level = std::pow(dx, exponent) + std::pow(dy, exponent);
        if (level <= 1.0)
            inside = std::pow(1.0 - std::pow(level, 1.0 / (exponent * 0.08 + 0.92)), sharpness) * p[5];
    }
    const double weight = p[0] == 2 ? 1.0 - inside : inside;
    return weight < 0.0025 ? 0.0 : std::min(weight, 1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    for (int n = 0; n < 56; ++n) {
        QImage picture(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int grey = int(std::lround(Weight(kPresets[n], x, y) * 255.0));
                picture.setPixel(x, y, qRgb(grey, grey, grey));
            }
        picture.save(QStringLiteral("80_Gradient%1.png").arg(n + 1, 2, 10, QLatin1Char('0')));
    }
    return 0;
}
