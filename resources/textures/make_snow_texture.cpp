// Draws the snow sheet "nat_snow.dat" into the current folder: 576 x 640 pixels, each
// pixel red, green and blue as unsigned 16-bit values, least significant byte first, rows
// from the top, no header. Not part of the build; run it again after changing a sprite:
//   g++ -std=c++20 -O2 make_snow_texture.cpp -o /tmp/make_snow_texture
//   /tmp/make_snow_texture
//
// The snow operator reads the green channel as a sheet of 64 x 64 sprites. Columns 0..511
// hold eight flake shapes (shape a at column a x 64) in ten size classes (class s at row
// s x 64); a flake of class s shows only sprite rows and columns 3s .. 63 - 3s, so each
// shape is drawn to fill that window and fades to black at its rim. Columns 512..575 hold
// ten patterns (pattern b at row b x 64) that shade a flake: bright, gently varying
// values, so that no two flakes look the same.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kWidth = 576, kHeight = 640, kSprite = 64;
constexpr double kPi = 3.14159265358979323846;

// A small fixed generator, so the file comes out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

// Smooth value noise of `cells` cells a side over the sprite, 0..1.
struct ValueNoise {
    int cells;
    std::vector<double> grid;
    ValueNoise(int c, Lcg &random) : cells(c), grid(size_t(c + 1) * size_t(c + 1))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double u, double v) const
    {
        const double gx = u * cells, gy = v * cells;
        const int ix = std::clamp(int(gx), 0, cells - 1), iy = std::clamp(int(gy), 0, cells - 1);
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double fx = smooth(gx - ix), fy = smooth(gy - iy);
        const auto g = [&](int i, int j) { return grid[size_t(j) * size_t(cells + 1) + size_t(i)]; };
        const double top = g(ix, iy) * (1 - fx) + g(ix + 1, iy) * fx;
        const double bottom = g(ix, iy + 1) * (1 - fx) + g(ix + 1, iy + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
};

// Distance of point (px, py) from the segment from the origin along angle `angle`, of
// length `length`.
double armDistance(double px, double py, double angle, double length)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double along = std::clamp(px * dx + py * dy, 0.0, length);
    return std::hypot(px - along * dx, py - along * dy);
}

// Shape a at a point given in units of the window's half-size (0 at the centre, 1 at
// the window's side), before the rim fade.
double shapeValue(int shape, double x, double y, const ValueNoise &noise)
{
    const double r = std::hypot(x, y);
    const double angle = std::atan2(y, x);
    switch (shape) {
    case 0: // soft round flake
        return std::exp(-r * r * 3.0);
    case 1: { // six thin arms
        double d = 1e9;
        for (int k = 0; k < 6; ++k)
            d = std::min(d, armDistance(x, y, k * kPi / 3.0, 0.85));
        return std::exp(-d * d / 0.008) + 0.3 * std::exp(-r * r * 8.0);
    }
    case 2: { // hexagonal plate, brighter towards its rim
        const double sector = std::fmod(angle + 2.0 * kPi, kPi / 3.0) - kPi / 6.0;
        const double hexRadius = r * std::cos(sector) / std::cos(kPi / 6.0);
        return hexRadius < 0.7 ? 0.55 + 0.45 * hexRadius / 0.7
                               : std::exp(-(hexRadius - 0.7) * (hexRadius - 0.7) / 0.004);
    }
    case 3: { // six arms with side branches
        double d = 1e9;
        for (int k = 0; k < 6; ++k) {
            const double a = k * kPi / 3.0;
            d = std::min(d, armDistance(x, y, a, 0.85));
            for (const double at : {0.35, 0.6}) {
                const double bx = x - at * std::cos(a), by = y - at * std::sin(a);
                d = std::min(d, armDistance(bx, by, a + kPi / 3.0, 0.25 * (1.0 - at)));
                d = std::min(d, armDistance(bx, by, a - kPi / 3.0, 0.25 * (1.0 - at)));
            }
        }
        return std::exp(-d * d / 0.006);
    }
    case 4: { // a clump of small flakes
        double v = 0.0;
        const double centres[5][2] = {{0.0, 0.0}, {0.4, 0.2}, {-0.35, 0.3}, {0.1, -0.45}, {-0.3, -0.3}};
        for (const auto &c : centres) {
            const double d2 = (x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]);
            v += std::exp(-d2 / 0.04);
        }
        return std::min(v, 1.0);
    }
    case 5: // a disc with a bright core
        return 0.45 * std::exp(-std::pow(r / 0.7, 6.0)) + 0.55 * std::exp(-r * r * 10.0);
    case 6: // a flake blurred downwards by its fall
        return std::exp(-(x * x) * 6.0 - (y * y) * 1.5);
    default: // a ragged flake
        return std::exp(-r * r * 2.5) * (0.4 + 0.6 * noise.at(x * 0.5 + 0.5, y * 0.5 + 0.5));
    }
}

} // namespace

int main()
{
    std::vector<double> sheet(size_t(kWidth) * kHeight, 0.0);
    const auto at = [&](int column, int row) -> double & { return sheet[size_t(row) * kWidth + size_t(column)]; };
    Lcg random{0x5EEDu};
    const ValueNoise ragged(6, random);
    for (int sizeClass = 0; sizeClass < 10; ++sizeClass) {
        const int margin = std::min(3 * sizeClass, 31);
        const double half = (kSprite - 2 * margin) * 0.5;
        for (int shape = 0; shape < 8; ++shape)
            for (int j = margin; j < kSprite - margin; ++j)
                for (int i = margin; i < kSprite - margin; ++i) {
                    // 4 x 4 samples a texel keep the smallest flakes round.
                    double sum = 0.0;
                    for (int sj = 0; sj < 4; ++sj)
                        for (int si = 0; si < 4; ++si) {
                            const double x = (i + (si + 0.5) / 4.0 - kSprite * 0.5) / half;
                            const double y = (j + (sj + 0.5) / 4.0 - kSprite * 0.5) / half;
                            const double r = std::hypot(x, y);
                            const double rim = r >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(r * kPi);
                            sum += shapeValue(shape, x, y, ragged) * rim;
                        }
                    at(shape * kSprite + i, sizeClass * kSprite + j) = std::clamp(sum / 16.0, 0.0, 1.0);
                }
    }
    for (int pattern = 0; pattern < 10; ++pattern) {
        const ValueNoise coarse(2 + pattern % 4, random), fine(8 + pattern, random);
        for (int j = 0; j < kSprite; ++j)
            for (int i = 0; i < kSprite; ++i) {
                const double u = (i + 0.5) / kSprite, v = (j + 0.5) / kSprite;
                const double value = 0.7 + 0.2 * coarse.at(u, v) + 0.1 * fine.at(u, v);
                at(512 + i, pattern * kSprite + j) = std::clamp(value, 0.0, 1.0);
            }
    }
    std::FILE *file = std::fopen("nat_snow.dat", "wb");
    if (!file)
        return 1;
    for (double v : sheet) {
        const auto value = uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
        const unsigned char bytes[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
        for (int channel = 0; channel < 3; ++channel)
            std::fwrite(bytes, 1, 2, file);
    }
    std::fclose(file);
    return 0;
}
