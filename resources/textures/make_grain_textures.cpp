// Draws the 18 grain textures "gr_grain01.dat" .. "gr_grain18.dat" into the current
// folder: 64 x 64 pixels, each pixel red, green and blue as unsigned 16-bit values, least
// significant byte first, rows from the top, no header. Not part of the build; run it
// again after changing a texture:
//   g++ -std=c++20 -O2 make_grain_textures.cpp -o /tmp/make_grain_textures
//   /tmp/make_grain_textures
//
// The analog grain stamps a texture, stretched over a few pixels, many thousand times
// and reads only its green channel: each texture is one grey "grain particle" that fades
// to black at its rim, so that overlapping stamps join without seams. Six kinds of
// particle, three variants each (the post-processing dock's six forms pick the first
// variant of each kind): clumps of fine, medium and coarse silver dots, fibres, flat
// crystals and a soft cloud.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 64;
constexpr int kKinds = 6;
constexpr int kVariants = 3;
constexpr double kPi = 3.14159265358979323846;

// A small fixed generator, so the files come out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

using Field = std::vector<double>;

double &at(Field &field, int x, int y)
{
    return field[size_t(y) * kSize + size_t(x)];
}

// Soft round dots of radius about `radius` pixels scattered over the particle.
void addDots(Field &field, Lcg &random, int count, double radius, double sharpness)
{
    for (int i = 0; i < count; ++i) {
        const double angle = random.next() * 2.0 * kPi;
        const double distance = std::sqrt(random.next()) * 0.42 * kSize;
        const double cx = kSize * 0.5 + std::cos(angle) * distance;
        const double cy = kSize * 0.5 + std::sin(angle) * distance;
        const double r = radius * (0.6 + 0.8 * random.next());
        const double weight = 0.5 + 0.5 * random.next();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double d2 = ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy)) / (r * r);
                at(field, x, y) += weight * std::exp(-std::pow(d2, sharpness));
            }
    }
}

// Thin strokes in random directions.
void addFibres(Field &field, Lcg &random, int count, double width)
{
    for (int i = 0; i < count; ++i) {
        const double angle = random.next() * kPi;
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double cx = kSize * (0.3 + 0.4 * random.next()), cy = kSize * (0.3 + 0.4 * random.next());
        const double length = kSize * (0.2 + 0.25 * random.next());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double px = x + 0.5 - cx, py = y + 0.5 - cy;
                const double along = px * dx + py * dy, across = -px * dy + py * dx;
                const double fade = std::max(0.0, 1.0 - std::abs(along) / length);
                at(field, x, y) += fade * std::exp(-across * across / (width * width));
            }
    }
}

// Flat flakes: the cells of scattered seeds, each at a brightness of its own, darker
// towards the cell borders.
void addCrystals(Field &field, Lcg &random, int count)
{
    const size_t seeds = size_t(count);
    std::vector<double> sx(seeds), sy(seeds), level(seeds);
    for (int i = 0; i < count; ++i) {
        sx[size_t(i)] = kSize * random.next();
        sy[size_t(i)] = kSize * random.next();
        level[size_t(i)] = 0.3 + 0.7 * random.next();
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double nearest = 1e30, second = 1e30;
            int owner = 0;
            for (int i = 0; i < count; ++i) {
                const double d = std::hypot(x + 0.5 - sx[size_t(i)], y + 0.5 - sy[size_t(i)]);
                if (d < nearest) {
                    second = nearest;
                    nearest = d;
                    owner = i;
                } else if (d < second) {
                    second = d;
                }
            }
            at(field, x, y) += level[size_t(owner)] * std::min(1.0, (second - nearest) / 3.0);
        }
}

// Smooth value noise of `cells` cells a side.
void addCloud(Field &field, Lcg &random, int cells)
{
    std::vector<double> grid(size_t(cells + 1) * size_t(cells + 1));
    for (double &v : grid)
        v = random.next();
    const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double gx = (x + 0.5) / kSize * cells, gy = (y + 0.5) / kSize * cells;
            const int ix = std::min(int(gx), cells - 1), iy = std::min(int(gy), cells - 1);
            const double fx = smooth(gx - ix), fy = smooth(gy - iy);
            const auto g = [&](int i, int j) { return grid[size_t(j) * size_t(cells + 1) + size_t(i)]; };
            const double top = g(ix, iy) * (1 - fx) + g(ix + 1, iy) * fx;
            const double bottom = g(ix, iy + 1) * (1 - fx) + g(ix + 1, iy + 1) * fx;
            at(field, x, y) += top * (1 - fy) + bottom * fy;
        }
}

Field particle(int kind, int variant)
{
    Lcg random{uint32_t(0x9E3779B9u * uint32_t(kind * kVariants + variant + 1))};
    Field field(size_t(kSize) * kSize, 0.0);
    switch (kind) {
    case 0: addDots(field, random, 40 + 10 * variant, 3.0, 1.0 + 0.5 * variant); break;
    case 1: addDots(field, random, 14 + 4 * variant, 6.0, 1.0 + 0.5 * variant); break;
    case 2: addDots(field, random, 5 + 2 * variant, 11.0, 1.5 + variant); break;
    case 3: addFibres(field, random, 5 + 3 * variant, 1.5 + 0.75 * variant); break;
    case 4: addCrystals(field, random, 6 + 4 * variant); break;
    default: addCloud(field, random, 3 + 2 * variant); break;
    }
    // Fade to black at the rim, and use the whole range.
    double largest = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x + 0.5 - kSize * 0.5, y + 0.5 - kSize * 0.5) / (kSize * 0.5);
            const double rim = r >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(r * kPi);
            at(field, x, y) *= rim;
            largest = std::max(largest, at(field, x, y));
        }
    for (double &v : field)
        v = largest > 0.0 ? v / largest : 0.0;
    return field;
}

} // namespace

int main()
{
    for (int kind = 0; kind < kKinds; ++kind)
        for (int variant = 0; variant < kVariants; ++variant) {
            const Field field = particle(kind, variant);
            char name[32];
            std::snprintf(name, sizeof name, "gr_grain%02d.dat", kind * kVariants + variant + 1);
            std::FILE *file = std::fopen(name, "wb");
            if (!file)
                return 1;
            for (double v : field) {
                const auto value = uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
                const unsigned char bytes[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
                for (int channel = 0; channel < 3; ++channel)
                    std::fwrite(bytes, 1, 2, file);
            }
            std::fclose(file);
        }
    return 0;
}
