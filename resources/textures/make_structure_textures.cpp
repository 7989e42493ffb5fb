// Draws the textures of the toned structure overlays into the current folder. Not part of
// the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_structure_textures.cpp -o /tmp/make_structure_textures
//   /tmp/make_structure_textures
//
// "an_tone01.dat" to "an_tone32.dat": 128 x 128 RGB16 (red, green and blue as 16-bit
// values, least significant byte first), soft colour gradients and hue fields whose hue
// recolours the image ("Struktur (Tonung)").
// "an_light01.dat" to "an_light30.dat": 96 x 96 RGB16, light on a dark ground (soft leaks
// from the edges, bokeh-like discs, rays) added to the image ("Struktur (Licht)").
// "an_double01.dat" to "an_double12.dat": 176 x 176 8-bit RGB (one byte a channel), grey
// silhouettes, landscapes and foliage for the second exposure ("Struktur (Doppelbelichtung)";
// the operator replaces the first one by the image itself).
// Rows run from the top, no header. The sizes are our own choice, small enough to ship
// with the program: the overlays read each texture's size from its slot and stretch it over
// the image, and the soft pictures lose nothing by it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kToneSize = 128;
constexpr int kLightSize = 96;
constexpr int kDoubleSize = 176;

// A small fixed generator, so the files come out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue 0..1 around the colour circle at saturation s and value v.
Rgb hsv(double h, double s, double v)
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

double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Smooth value noise over cells x cells cells of the unit square, 0..1.
struct Noise {
    int cells;
    std::vector<double> grid;
    Noise(int c, Lcg &random) : cells(c), grid(size_t(c + 1) * size_t(c + 1))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double x, double y) const
    {
        x = std::clamp(x, 0.0, 1.0) * cells;
        y = std::clamp(y, 0.0, 1.0) * cells;
        const int ix = std::min(int(x), cells - 1), iy = std::min(int(y), cells - 1);
        const double fx = smooth(x - ix), fy = smooth(y - iy);
        const auto g = [&](int i, int j) { return grid[size_t(j) * size_t(cells + 1) + size_t(i)]; };
        const double top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * fx;
        const double bottom = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }
};

struct Picture {
    int size;
    std::vector<Rgb> pixels;
    explicit Picture(int s) : size(s), pixels(size_t(s) * size_t(s), Rgb{0, 0, 0}) {}
    Rgb &at(int x, int y) { return pixels[size_t(y) * size_t(size) + size_t(x)]; }
};

bool write16(const Picture &picture, const std::string &name)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(picture.pixels.size() * 6);
    for (const Rgb &c : picture.pixels)
        for (double v : {c.r, c.g, c.b}) {
            const int value = int(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
            bytes.push_back(uint8_t(value & 0xFF));
            bytes.push_back(uint8_t(value >> 8));
        }
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool write8(const Picture &picture, const std::string &name)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(picture.pixels.size() * 3);
    for (const Rgb &c : picture.pixels)
        for (double v : {c.r, c.g, c.b})
            bytes.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string numbered(const char *prefix, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.dat", prefix, i);
    return name;
}

// Tone patterns: 0 two-hue linear gradients, 1 three-hue gradients, 2 radial gradients,
// 3 cloudy hue fields; hues, angles and saturations from the generator.
Picture tonePattern(int index, Lcg &random)
{
    Picture picture(kToneSize);
    const int kind = index % 4;
    const double h0 = random.next(), h1 = h0 + 0.1 + 0.4 * random.next(), h2 = h1 + 0.1 + 0.3 * random.next();
    const double sat = 0.35 + 0.55 * random.next();
    const double angle = random.next() * 2 * kPi;
    const double cx = 0.3 + 0.4 * random.next(), cy = 0.3 + 0.4 * random.next();
    const Rgb a = hsv(h0, sat, 0.9), b = hsv(h1, sat, 0.85), c = hsv(h2, sat * 0.8, 0.8);
    Noise noise(3 + index % 3, random);
    for (int y = 0; y < kToneSize; ++y)
        for (int x = 0; x < kToneSize; ++x) {
            const double u = (x + 0.5) / kToneSize, v = (y + 0.5) / kToneSize;
            const double along = 0.5 + (u - 0.5) * std::cos(angle) + (v - 0.5) * std::sin(angle);
            Rgb colour;
            switch (kind) {
            case 0: colour = mix(a, b, smooth(along)); break;
            case 1:
                colour = along < 0.5 ? mix(a, b, smooth(along * 2)) : mix(b, c, smooth(along * 2 - 1));
                break;
            case 2: colour = mix(a, b, smooth(std::hypot(u - cx, v - cy) * 1.6)); break;
            default: colour = hsv(h0 + 0.5 * noise.at(u, v), sat, 0.75 + 0.2 * noise.at(v, u)); break;
            }
            picture.at(x, y) = colour;
        }
    return picture;
}

// Light patterns on a dark ground: 0 a soft leak from an edge, 1 bokeh-like discs, 2 rays
// from a point, each in warm or cool light.
Picture lightPattern(int index, Lcg &random)
{
    Picture picture(kLightSize);
    const int kind = index % 3;
    const Rgb light = hsv(random.next() < 0.7 ? 0.02 + 0.12 * random.next() : 0.5 + 0.2 * random.next(),
                          0.3 + 0.5 * random.next(), 1.0);
    if (kind == 0) {
        const double side = random.next() * 2 * kPi;
        const double lx = 0.5 + 0.7 * std::cos(side), ly = 0.5 + 0.7 * std::sin(side);
        const double reach = 0.4 + 0.4 * random.next();
        for (int y = 0; y < kLightSize; ++y)
            for (int x = 0; x < kLightSize; ++x) {
                const double d = std::hypot((x + 0.5) / kLightSize - lx, (y + 0.5) / kLightSize - ly);
                const double glow = std::exp(-(d * d) / (reach * reach));
                picture.at(x, y) = {light.r * glow, light.g * glow * 0.9, light.b * glow * 0.8};
            }
    } else if (kind == 1) {
        const int discs = 8 + int(random.next() * 14);
        for (int i = 0; i < discs; ++i) {
            const double cx = random.next(), cy = random.next(), r = 0.03 + 0.08 * random.next();
            const double brightness = 0.25 + 0.6 * random.next();
            const Rgb tint = mix(light, hsv(random.next(), 0.5, 1.0), 0.3);
            for (int y = 0; y < kLightSize; ++y)
                for (int x = 0; x < kLightSize; ++x) {
                    const double d = std::hypot((x + 0.5) / kLightSize - cx, (y + 0.5) / kLightSize - cy);
                    // A disc with a soft rim, a little brighter at its edge.
                    const double inside = smooth((r - d) / (0.25 * r) + 0.5);
                    const double rim = 1.0 + 0.3 * smooth(1.0 - std::fabs(d - 0.85 * r) / (0.2 * r));
                    const double add = brightness * inside * rim;
                    Rgb &p = picture.at(x, y);
                    p = {p.r + tint.r * add, p.g + tint.g * add, p.b + tint.b * add};
                }
        }
    } else {
        const double sx = random.next(), sy = random.next() * 0.4;
        const int rays = 5 + int(random.next() * 8);
        const double phase = random.next() * 2 * kPi;
        for (int y = 0; y < kLightSize; ++y)
            for (int x = 0; x < kLightSize; ++x) {
                const double dx = (x + 0.5) / kLightSize - sx, dy = (y + 0.5) / kLightSize - sy;
                const double a = std::atan2(dy, dx), d = std::hypot(dx, dy);
                const double ray = std::pow(0.5 + 0.5 * std::cos(a * rays + phase), 6.0);
                const double value = (0.7 * ray + 0.3) * std::exp(-d * 2.2);
                picture.at(x, y) = {light.r * value, light.g * value, light.b * value};
            }
    }
    return picture;
}

// Grey second exposures: 0 mountain ridges, 1 a tree line, 2 foliage, 3 a skyline;
// the silhouettes dark on a bright sky.
Picture doublePattern(int index, Lcg &random)
{
    Picture picture(kDoubleSize);
    const int kind = index % 4;
    Noise noise(6 + index, random);
    std::vector<double> leaves;
    for (int i = 0; i < 40; ++i)
        leaves.push_back(random.next());
    std::vector<double> towers;
    for (int i = 0; i < 24; ++i)
        towers.push_back(random.next());
    for (int y = 0; y < kDoubleSize; ++y)
        for (int x = 0; x < kDoubleSize; ++x) {
            const double u = (x + 0.5) / kDoubleSize, v = (y + 0.5) / kDoubleSize;
            const double sky = 0.85 - 0.25 * v;
            double grey = sky;
            if (kind == 0) {
                // Three ridges, the nearer ones darker and lower.
                for (int ridge = 0; ridge < 3; ++ridge) {
                    const double line = 0.35 + 0.17 * ridge + 0.18 * (noise.at(u, 0.2 + 0.3 * ridge) - 0.5);
                    if (v > line)
                        grey = 0.6 - 0.22 * ridge;
                }
            } else if (kind == 1) {
                const double line = 0.6 + 0.15 * (noise.at(u * 0.5, 0.3) - 0.5) -
                                    0.2 * std::pow(std::fabs(std::sin(u * kPi * 9 + 1.3 * noise.at(u, 0.7))), 3.0);
                if (v > line)
                    grey = 0.12 + 0.1 * noise.at(u, v);
            } else if (kind == 2) {
                for (size_t i = 0; i + 3 < leaves.size(); i += 4) {
                    const double cx = leaves[i], cy = leaves[i + 1], r = 0.08 + 0.12 * leaves[i + 2];
                    const double turn = leaves[i + 3] * kPi;
                    const double dx = u - cx, dy = v - cy;
                    const double along = dx * std::cos(turn) + dy * std::sin(turn);
                    const double across = -dx * std::sin(turn) + dy * std::cos(turn);
                    if ((along * along) / (r * r) + (across * across) / (0.16 * r * r) < 1.0)
                        grey = std::min(grey, 0.15 + 0.3 * leaves[i + 2]);
                }
            } else {
                const int column = std::min(int(u * 24), 23);
                const double top = 0.45 + 0.35 * towers[size_t(column)];
                if (v > top)
                    grey = 0.1 + ((int(v * 60) + column) % 5 == 0 ? 0.35 : 0.0);
            }
            grey = std::clamp(grey + 0.04 * (noise.at(v, u) - 0.5), 0.0, 1.0);
            picture.at(x, y) = {grey, grey, grey};
        }
    return picture;
}

} // namespace

int main()
{
    Lcg random{20260114u};
    bool ok = true;
    for (int i = 1; i <= 32; ++i)
        ok = write16(tonePattern(i - 1, random), numbered("an_tone", i)) && ok;
    for (int i = 1; i <= 30; ++i)
        ok = write16(lightPattern(i - 1, random), numbered("an_light", i)) && ok;
    for (int i = 1; i <= 12; ++i)
        ok = write8(doublePattern(i - 1, random), numbered("an_double", i)) && ok;
    if (!ok)
        std::fprintf(stderr, "make_structure_textures: a file could not be written\n");
    return ok ? 0 : 1;
}
