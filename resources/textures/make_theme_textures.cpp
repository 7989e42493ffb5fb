// Draws the three theme sheets of the theme mosaic, "2d_theme01.dat" .. "2d_theme03.dat",
// into the current folder: 384 x 384 pixels, each pixel red, green and blue as unsigned
// 16-bit values, least significant byte first, rows from the top, no header. Not part of
// the build; run it again after changing a sheet:
//   g++ -std=c++20 -O2 make_theme_textures.cpp -o /tmp/make_theme_textures
//   /tmp/make_theme_textures
//
// The mosaic matches blocks of a picture against the 36 pictures of a sheet (a 6 x 6 grid
// of 64 x 64 pictures) and their gamma variants, so a useful sheet covers many hues and
// brightnesses, each picture with a pattern of its own that shows in a tile:
//   1 "Kacheln": glazed tiles, a hue per picture, lit from the upper left with a rim;
//   2 "Blüten": round blossoms of several petals over a darker ground;
//   3 "Wellen": stripes and rings of two colours, as patterned paper.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSheet = 384;
constexpr int kGrid = 6;
constexpr int kCell = kSheet / kGrid;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb hsv(double h, double s, double v)
{
    h -= std::floor(h);
    const double h6 = h * 6.0;
    const int sector = int(h6) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Picture `index` (0..35) of sheet `sheet` at (u, v) in 0..1.
Rgb picture(int sheet, int index, double u, double v)
{
    const double hue = double(index) / 36.0 + 0.013 * sheet;
    const double brightness = 0.35 + 0.6 * double((index * 7) % 6) / 5.0;
    if (sheet == 0) {
        const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const double light = clamp01(1.1 - 0.6 * (u + v) * 0.5);
        Rgb c = hsv(hue, 0.7, brightness * (0.75 + 0.25 * light));
        if (edge < 0.08)
            c = mix(c, {0.92, 0.9, 0.86}, 1.0 - edge / 0.08);
        return c;
    }
    if (sheet == 1) {
        const double dx = u - 0.5, dy = v - 0.5;
        const double radius = std::sqrt(dx * dx + dy * dy);
        const double angle = std::atan2(dy, dx);
        const int petals = 4 + index % 5;
        const double outline = 0.3 + 0.12 * std::cos(petals * angle);
        const Rgb ground = hsv(hue + 0.45, 0.5, 0.25 + 0.2 * brightness);
        if (radius < 0.08)
            return hsv(hue + 0.15, 0.9, 0.95);
        if (radius < outline)
            return hsv(hue, 0.55 + 0.4 * radius / outline, brightness);
        return mix(ground, hsv(hue + 0.45, 0.3, 0.5), clamp01(v));
    }
    const Rgb first = hsv(hue, 0.6, brightness);
    const Rgb second = hsv(hue + 0.08 * ((index % 3) - 1) + 0.5 * (index % 2), 0.4, 1.0 - 0.5 * brightness);
    double wave;
    if (index % 2 == 0) {
        const double angle = kPi * double(index % 4) / 4.0;
        wave = std::sin((u * std::cos(angle) + v * std::sin(angle)) * kPi * (4 + index % 5));
    } else {
        const double dx = u - 0.3 - 0.4 * double(index % 3) / 2.0, dy = v - 0.5;
        wave = std::sin(std::sqrt(dx * dx + dy * dy) * kPi * (6 + index % 4));
    }
    return mix(first, second, 0.5 + 0.5 * wave);
}

} // namespace

int main()
{
    for (int sheet = 0; sheet < 3; ++sheet) {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(kSheet) * kSheet * 6);
        for (int y = 0; y < kSheet; ++y)
            for (int x = 0; x < kSheet; ++x) {
                const int index = (y / kCell) * kGrid + x / kCell;
                const double u = (double(x % kCell) + 0.5) / kCell, v = (double(y % kCell) + 0.5) / kCell;
                const Rgb c = picture(sheet, index, u, v);
                for (double channel : {c.r, c.g, c.b}) {
                    const auto value = uint16_t(std::lround(clamp01(channel) * 65535.0));
                    bytes.push_back(uint8_t(value & 0xFF));
                    bytes.push_back(uint8_t(value >> 8));
                }
            }
        char name[32];
        std::snprintf(name, sizeof name, "2d_theme%02d.dat", sheet + 1);
        FILE *file = std::fopen(name, "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
