// Draws the 56 gradient presets into the current folder: "Gradient01.png" to
// "Gradient56.png", 80 x 80 grey pictures, light where the preset's shape applies. They are
// the buttons' pictures of the gradient choices and, through their green channel, the
// patterns the selective painter pours into a mask, so each is drawn with the engine's
// falloff for the preset's shape (the shape table of the geometry editing): the shape's
// distance terms d^t on both axes, summed, then (1 - sum^s)^sharpness times the strength;
// a removing shape alone leaves 1 minus that. Not part of the build; run it again after
// changing them:
//   g++ -std=c++20 -fPIC draw_gradient_presets.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_gradient_presets
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_gradient_presets

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kSide = 80;

struct SPreset {
    int direction; // 1 adds, 2 removes
    float extentX, extentY, sharpness, exponent, strength, centreX, centreY;
};

// Presets 0 to 55: from the top, bottom, left and right edges; the four corners; bands
// across and down the middle; centred ellipses; each set adding, then removing.
constexpr SPreset kPresets[56] = {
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

// The distance term of one axis, or a value above 1 outside the shape.
float Term(float offset, float extent, float power)
{
    const float d = std::fabs(offset) / ((extent * 0.999f + 0.001f) * kSide);
    return d <= 1.0f ? std::pow(d, power) : 2.0f;
}

float Opacity(const SPreset &p, int x, int y)
{
    const float e = p.exponent * 0.999f + 0.001f;
    const float power = e < 0.5f ? 2.0f * e + 1.0f : (e - 0.5f) * 8.0f * ((e - 0.5f) * 8.0f) + 2.0f;
    const float sharpness = (1.0f - p.sharpness) * 1.999f + 0.001f;
    const float shape = 1.0f / (power * 0.08f + 0.92f);
    const float sum =
        Term(float(x) - p.centreX * kSide, p.extentX, power) + Term(float(y) - p.centreY * kSide, p.extentY, power);
    const float falloff = sum < 1.0f ? std::pow(1.0f - std::pow(sum, shape), sharpness) * p.strength : 0.0f;
    return std::clamp(p.direction == 2 ? 1.0f - falloff : falloff, 0.0f, 1.0f);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    for (int n = 0; n < 56; ++n) {
        QImage picture(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int grey = int(std::lround(Opacity(kPresets[n], x, y) * 255.0f));
                picture.setPixel(x, y, qRgb(grey, grey, grey));
            }
        picture.save(QStringLiteral("Gradient%1.png").arg(n + 1, 2, 10, QLatin1Char('0')));
    }
    return 0;
}
