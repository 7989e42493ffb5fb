// Draws the light shapes of the light overlays into the current folder. Not part of the
// build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_light_shape_textures.cpp -o /tmp/make_light_shape_textures
//   /tmp/make_light_shape_textures
//
// All pictures are 128 x 128 8-bit RGB (one byte a channel, rows from the top, no header),
// light on a black ground:
// "li_glow01.dat" to "li_glow24.dat": soft glows (discs, rings, stars, flares) for
//   "Struktur (Glow)";
// "li_border01.dat" to "li_border24.dat": light along the picture's edges, bright
//   corners or sides, for "Lichtrahmen";
// "li_lierr01.dat" to "li_lierr10.dat": warm light leaks from an edge, for
//   "Belichtungsfehler";
// "li_window01.dat" to "li_window10.dat": window panes of light (grids of bright
//   rectangles, slanted), for "Lichtfenster";
// "li_laser01.dat" to "li_laser12.dat": thin coloured beams fanning from a point, for
//   "Struktur (Laser)".
// The size is our own choice, small enough to ship with the program: the overlays read
// each texture's size from its slot and stretch it over the image, and the soft shapes
// lose nothing by it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double kShapePi = 3.14159265358979323846;
constexpr int kShapeSize = 128;

// A small fixed generator, so the files come out the same on every machine.
struct ShapeLcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

struct ShapeRgb {
    double r, g, b;
};

ShapeRgb shapeHsv(double h, double s, double v)
{
    h = (h - std::floor(h)) * 6.0;
    const int i = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

struct ShapePicture {
    std::vector<ShapeRgb> pixels = std::vector<ShapeRgb>(size_t(kShapeSize) * kShapeSize, ShapeRgb{0, 0, 0});
    // Adds light of colour c and amount a at (x, y).
    void add(int x, int y, const ShapeRgb &c, double a)
    {
        ShapeRgb &p = pixels[size_t(y) * kShapeSize + size_t(x)];
        p.r += c.r * a;
        p.g += c.g * a;
        p.b += c.b * a;
    }
};

bool write8(const ShapePicture &picture, const std::string &name)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(picture.pixels.size() * 3);
    for (const ShapeRgb &c : picture.pixels)
        for (double v : {c.r, c.g, c.b})
            bytes.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string numbered(const char *stem, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.dat", stem, i);
    return name;
}

// Coordinates of a pixel's centre in -1..1.
template <class Fn> void eachPixel(Fn &&fn)
{
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x)
            fn(x, y, (x + 0.5) / kShapeSize * 2.0 - 1.0, (y + 0.5) / kShapeSize * 2.0 - 1.0);
}

ShapePicture glow(int i, ShapeLcg &random)
{
    ShapePicture picture;
    const ShapeRgb colour = shapeHsv(random.next(), 0.2 + 0.6 * random.next(), 1.0);
    const int rays = 4 + (i % 5) * 2;
    const double ring = (i % 3 == 1) ? 0.3 + 0.4 * random.next() : -1.0;
    const double softness = 0.15 + 0.35 * random.next();
    const double turn = random.next() * kShapePi;
    eachPixel([&](int x, int y, double u, double v) {
        const double r = std::hypot(u, v);
        double a = std::exp(-r * r / (softness * softness));
        if (ring > 0)
            a += 0.8 * std::exp(-std::pow((r - ring) / 0.05, 2.0));
        if (i % 2 == 0) {
            const double angle = std::atan2(v, u) + turn;
            a += 0.6 * std::pow(std::fabs(std::cos(angle * rays * 0.5)), 40.0) * std::max(0.0, 1.0 - r);
        }
        picture.add(x, y, colour, a);
    });
    return picture;
}

ShapePicture border(int i, ShapeLcg &random)
{
    ShapePicture picture;
    const ShapeRgb colour = shapeHsv(random.next(), 0.1 + 0.5 * random.next(), 1.0);
    const double width = 0.1 + 0.3 * random.next();
    // Which sides glow: a mask of four bits, never none.
    const int sides = 1 + (i * 7) % 15;
    eachPixel([&](int x, int y, double u, double v) {
        double a = 0.0;
        const double edges[4] = {1.0 + u, 1.0 - u, 1.0 + v, 1.0 - v};
        for (int s = 0; s < 4; ++s)
            if (sides & (1 << s))
                a = std::max(a, std::exp(-edges[s] / width));
        if (i % 4 == 3)
            a *= 0.6 + 0.4 * std::fabs(u * v);
        picture.add(x, y, colour, a);
    });
    return picture;
}

ShapePicture leak(int, ShapeLcg &random)
{
    ShapePicture picture;
    const ShapeRgb colour = shapeHsv(0.0 + 0.12 * random.next(), 0.6 + 0.4 * random.next(), 1.0);
    const double angle = random.next() * 2.0 * kShapePi;
    const double cx = std::cos(angle) * 1.1, cy = std::sin(angle) * 1.1;
    const double reach = 0.5 + 0.6 * random.next();
    eachPixel([&](int x, int y, double u, double v) {
        const double d = std::hypot(u - cx, v - cy);
        const double a = std::exp(-std::pow(d / reach, 2.0));
        const ShapeRgb warm{colour.r, colour.g * (0.6 + 0.4 * a), colour.b * a};
        picture.add(x, y, warm, a);
    });
    return picture;
}

ShapePicture window(int i, ShapeLcg &random)
{
    ShapePicture picture;
    const int columns = 2 + i % 3, rows = 2 + (i / 3) % 3;
    const double slant = (random.next() - 0.5) * 0.8;
    const double bar = 0.04 + 0.04 * random.next();
    const ShapeRgb colour{1.0, 0.95, 0.85 + 0.1 * random.next()};
    eachPixel([&](int x, int y, double u, double v) {
        // The window skewed as light through it falls on a wall.
        const double wu = (u + slant * v) / 0.8, wv = v / 0.8;
        if (std::fabs(wu) > 1.0 || std::fabs(wv) > 1.0)
            return;
        const double fu = (wu + 1.0) * 0.5 * columns, fv = (wv + 1.0) * 0.5 * rows;
        const double du = std::fabs(fu - std::round(fu)), dv = std::fabs(fv - std::round(fv));
        if (du < bar * columns || dv < bar * rows)
            return;
        picture.add(x, y, colour, 0.9);
    });
    return picture;
}

ShapePicture laser(int i, ShapeLcg &random)
{
    ShapePicture picture;
    const int beams = 3 + i % 6;
    const double ox = (random.next() - 0.5) * 1.6, oy = 0.9 + 0.2 * random.next();
    std::vector<double> angles;
    std::vector<ShapeRgb> colours;
    for (int b = 0; b < beams; ++b) {
        angles.push_back(-kShapePi * (0.15 + 0.7 * random.next()));
        colours.push_back(shapeHsv(random.next(), 0.8, 1.0));
    }
    eachPixel([&](int x, int y, double u, double v) {
        for (int b = 0; b < beams; ++b) {
            const double dx = std::cos(angles[size_t(b)]), dy = std::sin(angles[size_t(b)]);
            const double along = (u - ox) * dx + (v - oy) * dy;
            if (along < 0)
                continue;
            const double across = std::fabs((u - ox) * dy - (v - oy) * dx);
            picture.add(x, y, colours[size_t(b)], std::exp(-std::pow(across / 0.015, 2.0)));
        }
    });
    return picture;
}

} // namespace

int main()
{
    struct Set {
        const char *stem;
        int count;
        ShapePicture (*draw)(int, ShapeLcg &);
        uint32_t seed;
    } sets[] = {{"li_glow", 24, glow, 601u},
                {"li_border", 24, border, 631u},
                {"li_lierr", 10, leak, 681u},
                {"li_window", 10, window, 791u},
                {"li_laser", 12, laser, 931u}};
    for (const Set &set : sets) {
        ShapeLcg random{set.seed};
        for (int i = 1; i <= set.count; ++i)
            if (!write8(set.draw(i, random), numbered(set.stem, i))) {
                std::fprintf(stderr, "cannot write %s\n", numbered(set.stem, i).c_str());
                return 1;
            }
    }
    return 0;
}
