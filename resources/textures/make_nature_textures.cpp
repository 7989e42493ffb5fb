// Draws the nature pictures into the current folder, red, green and blue as one byte each,
// rows from the top, no header:
//   "nat_moon.dat"                      1000 x 1000, the full moon on black;
//   "nat_fog01.dat" .. "nat_fog08.dat"   512 x 512, eight fog structures.
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_nature_textures.cpp -o /tmp/make_nature_textures
//   /tmp/make_nature_textures
//
// The moon operator stretches the picture's square over its disc, so the moon fills the
// square from edge to edge: bright highlands, dark maria, craters with raised rims and some
// with central peaks, and a few young craters throwing bright rays. The fog band reads the
// green channel, wrapped around the sides, as the fog's thickness; each structure tiles
// without a seam. 1: soft fractal clouds; 2: streaky mist drawn out along the rows;
// 3: patchy fog with clear gaps; 4: billowing cumulus; 5: a fine even haze; 6: wisps bent
// by a swirl; 7: layered banks of mist; 8: round puffs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kNatureMoonSize = 1000;
constexpr int kNatureFogSize = 512;
constexpr double kNaturePi = 3.14159265358979323846;

// A small fixed generator, so the files come out the same on every machine.
struct NatureLcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

// Smooth value noise that wraps: cellsX x cellsY cells over the unit square, 0..1.
struct NatureNoise {
    int cellsX, cellsY;
    std::vector<double> grid;
    NatureNoise(int cx, int cy, NatureLcg &random) : cellsX(cx), cellsY(cy), grid(size_t(cx) * size_t(cy))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double u, double v) const
    {
        const double gx = u * cellsX, gy = v * cellsY;
        const double fx0 = std::floor(gx), fy0 = std::floor(gy);
        const int ix = int(fx0), iy = int(fy0);
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double fx = smooth(gx - fx0), fy = smooth(gy - fy0);
        const auto value = [&](int x, int y) {
            return grid[size_t(((y % cellsY) + cellsY) % cellsY) * size_t(cellsX) +
                        size_t(((x % cellsX) + cellsX) % cellsX)];
        };
        const double top = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * fx;
        const double bottom = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }
};

// Octaves of noise, each twice as fine and `gain` times as strong, 0..1.
struct NatureOctaves {
    std::vector<NatureNoise> layers;
    double gain = 0.5;
    NatureOctaves(int cellsX, int cellsY, int count, NatureLcg &random, double g = 0.5) : gain(g)
    {
        for (int i = 0; i < count; ++i)
            layers.emplace_back(cellsX << i, cellsY << i, random);
    }
    double at(double u, double v) const
    {
        double sum = 0.0, weight = 1.0, total = 0.0;
        for (const NatureNoise &layer : layers) {
            sum += layer.at(u, v) * weight;
            total += weight;
            weight *= gain;
        }
        return sum / total;
    }
};

double natureSmoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

bool natureWrite(const char *name, const std::vector<uint8_t> &bytes)
{
    std::FILE *file = std::fopen(name, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// ---- The moon.

struct NatureCrater {
    double x, y, radius; // pixels
    double depth;        // how much darker the floor is
    bool peak;           // a central peak
    bool rays;           // a young crater with bright rays
};

bool natureMoon()
{
    const int n = kNatureMoonSize;
    const double centre = n * 0.5, radius = n * 0.5 - 4.0;
    NatureLcg random{0x4D6F6F6Eu};
    const NatureOctaves ground(8, 8, 6, random);
    const NatureOctaves seas(3, 3, 4, random, 0.55);
    const NatureOctaves rayNoise(64, 64, 2, random);

    // Albedo: highlands bright and grainy, maria dark and smooth.
    std::vector<double> albedo(size_t(n) * n, 0.0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            const double grain = ground.at(u, v);
            // The maria lie mostly in the upper half and towards the left.
            const double bias = 0.12 * (0.5 - v) + 0.06 * (0.5 - u);
            const double sea = natureSmoothstep(0.45, 0.58, seas.at(u, v) + bias);
            const double high = 0.74 + 0.22 * (grain - 0.5);
            const double low = 0.36 + 0.16 * (grain - 0.5);
            albedo[size_t(y) * n + size_t(x)] = high + (low - high) * sea;
        }

    // Craters, many small and few large.
    std::vector<NatureCrater> craters;
    for (int i = 0; i < 420; ++i) {
        NatureCrater c{};
        const double a = random.next() * 2.0 * kNaturePi, d = std::sqrt(random.next()) * radius * 0.97;
        c.x = centre + std::cos(a) * d;
        c.y = centre + std::sin(a) * d;
        c.radius = 2.0 + 45.0 * std::pow(random.next(), 5.0);
        c.depth = 0.03 + 0.06 * random.next();
        c.peak = c.radius > 18.0 && random.next() < 0.6;
        c.rays = false;
        craters.push_back(c);
    }
    // Four young craters with rays.
    const double rayCraters[4][3] = {{0.36, 0.78, 22.0}, {0.30, 0.44, 16.0}, {0.70, 0.30, 12.0}, {0.62, 0.66, 9.0}};
    for (const auto &r : rayCraters)
        craters.push_back({r[0] * n, r[1] * n, r[2], 0.05, r[2] > 15.0, true});

    for (const NatureCrater &c : craters) {
        const int reach = int(c.radius * 1.5) + 2;
        for (int y = std::max(0, int(c.y) - reach); y <= std::min(n - 1, int(c.y) + reach); ++y)
            for (int x = std::max(0, int(c.x) - reach); x <= std::min(n - 1, int(c.x) + reach); ++x) {
                const double d = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) / c.radius;
                double change = 0.0;
                if (d < 0.85)
                    change = -c.depth * (1.0 - 0.3 * d); // the floor
                else if (d < 1.15)
                    change = c.depth * 0.6 * (1.0 - std::fabs(d - 1.0) / 0.15); // the raised rim
                else if (d < 1.5)
                    change = c.depth * 0.25 * (1.5 - d) / 0.35; // the ejecta blanket
                if (c.peak && d < 0.18)
                    change += c.depth * 1.2 * (1.0 - d / 0.18);
                if (c.rays && d < 1.1)
                    change += 0.18;
                double &value = albedo[size_t(y) * n + size_t(x)];
                value = std::clamp(value + change, 0.0, 1.0);
            }
    }
    // Rays: bright streaks running out from the young craters, thinning with distance.
    for (const auto &r : rayCraters) {
        const double cx = r[0] * n, cy = r[1] * n, size = r[2];
        std::vector<double> angles;
        const int count = 6 + int(size / 2.0);
        for (int i = 0; i < count; ++i)
            angles.push_back(random.next() * 2.0 * kNaturePi);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double d = std::hypot(dx, dy);
                if (d < size || d > size * 22.0)
                    continue;
                const double angle = std::atan2(dy, dx);
                double bright = 0.0;
                for (const double a : angles) {
                    double diff = std::fabs(angle - a);
                    diff = std::min(diff, 2.0 * kNaturePi - diff);
                    const double across = diff * d; // pixels away from the ray's axis
                    const double width = 2.0 + size * 0.2 + d * 0.02;
                    bright = std::max(bright, std::exp(-across * across / (width * width)));
                }
                const double fade = std::pow(1.0 - (d - size) / (size * 21.0), 2.0);
                const double broken = 0.5 + 0.8 * (rayNoise.at((x + 0.5) / n, (y + 0.5) / n) - 0.3);
                double &value = albedo[size_t(y) * n + size_t(x)];
                value = std::min(1.0, value + 0.16 * bright * fade * std::clamp(broken, 0.0, 1.0));
            }
    }

    std::vector<uint8_t> bytes(size_t(n) * n * 3, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / radius;
            if (d >= 1.0)
                continue;
            // A slight darkening towards the limb and a soft edge one pixel wide.
            const double limb = 0.88 + 0.12 * std::sqrt(1.0 - d * d);
            const double edge = std::clamp((1.0 - d) * radius, 0.0, 1.0);
            const double value = albedo[size_t(y) * n + size_t(x)] * limb * edge;
            uint8_t *px = &bytes[(size_t(y) * n + size_t(x)) * 3];
            // The faint warm grey of moonlit rock.
            px[0] = uint8_t(std::lround(std::clamp(value * 255.0, 0.0, 255.0)));
            px[1] = uint8_t(std::lround(std::clamp(value * 250.0, 0.0, 255.0)));
            px[2] = uint8_t(std::lround(std::clamp(value * 238.0, 0.0, 255.0)));
        }
    return natureWrite("nat_moon.dat", bytes);
}

// ---- The fog structures.

// Tileable cellular puffs: the distance to the nearest of `count` points, wrapped.
struct NaturePuffs {
    std::vector<double> xs, ys, sizes;
    NaturePuffs(int count, NatureLcg &random)
    {
        for (int i = 0; i < count; ++i) {
            xs.push_back(random.next());
            ys.push_back(random.next());
            sizes.push_back(0.04 + 0.07 * random.next());
        }
    }
    double at(double u, double v) const
    {
        double value = 0.0;
        for (size_t i = 0; i < xs.size(); ++i) {
            double dx = std::fabs(u - xs[i]), dy = std::fabs(v - ys[i]);
            dx = std::min(dx, 1.0 - dx);
            dy = std::min(dy, 1.0 - dy);
            const double d2 = (dx * dx + dy * dy) / (sizes[i] * sizes[i]);
            value += std::exp(-d2);
        }
        return value;
    }
};

bool natureFog(int index, NatureLcg &random)
{
    const int n = kNatureFogSize;
    const NatureOctaves soft(4, 4, 6, random);
    const NatureOctaves streaks(2, 24, 4, random);
    const NatureOctaves fine(32, 32, 3, random);
    const NatureOctaves warp(3, 3, 3, random);
    const NaturePuffs puffs(60, random);
    std::vector<uint8_t> bytes(size_t(n) * n * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            double value = 0.0;
            switch (index) {
            case 0: // soft fractal clouds
                value = 0.2 + 1.2 * (soft.at(u, v) - 0.25);
                break;
            case 1: // streaky mist, drawn out along the rows
                value = 0.15 + 1.3 * (streaks.at(u, v) - 0.3) + 0.15 * (soft.at(u, v) - 0.5);
                break;
            case 2: // patchy fog with clear gaps
                value = natureSmoothstep(0.40, 0.62, soft.at(u, v)) * (0.75 + 0.25 * fine.at(u, v));
                break;
            case 3: { // billowing cumulus: folded noise, bright round tops
                const double t = soft.at(u, v);
                value = 0.1 + 0.95 * (1.0 - std::fabs(t - 0.5) * 2.0) * (0.6 + 0.6 * fine.at(u, v));
                break;
            }
            case 4: // a fine even haze
                value = 0.65 + 0.35 * (fine.at(u, v) - 0.5) + 0.15 * (soft.at(u, v) - 0.5);
                break;
            case 5: { // wisps bent by a swirl of the noise itself
                const double a = warp.at(u, v) * 2.0 * kNaturePi;
                const double bent = streaks.at(u + 0.08 * std::cos(a), v + 0.08 * std::sin(a));
                value = 0.1 + 1.4 * (bent - 0.35);
                break;
            }
            case 6: { // layered banks: soft bands whose count divides the height, bent a little
                const double shift = 0.05 * (soft.at(u, v) - 0.5);
                const double band = 0.5 + 0.5 * std::sin(2.0 * kNaturePi * (v + shift) * 5.0);
                value = 0.15 + 0.7 * band * (0.6 + 0.6 * streaks.at(u, v));
                break;
            }
            default: // round puffs
                value = 0.1 + 0.6 * std::min(1.4, puffs.at(u, v)) * (0.7 + 0.5 * fine.at(u, v));
                break;
            }
            const auto grey = uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
            uint8_t *px = &bytes[(size_t(y) * n + size_t(x)) * 3];
            px[0] = grey;
            px[1] = grey;
            px[2] = grey;
        }
    char name[32];
    std::snprintf(name, sizeof name, "nat_fog%02d.dat", index + 1);
    return natureWrite(name, bytes);
}

} // namespace

int main()
{
    if (!natureMoon())
        return 1;
    NatureLcg random{0x466F6721u};
    for (int i = 0; i < 8; ++i)
        if (!natureFog(i, random))
            return 1;
    return 0;
}
