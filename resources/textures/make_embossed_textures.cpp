// Draws the textures of the embossed material overlays into the current folder.
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_embossed_textures.cpp -o /tmp/make_embossed_textures
//   /tmp/make_embossed_textures
//
// All are 128 x 128 8-bit RGB (one byte a channel), rows from the top, no header, and tile
// without a seam: the overlays repeat them over the image.
// "2d_Fabric01.dat" to "2d_Fabric07.dat" ("Struktur (Stoffe)"), "2d_linen01.dat" to
// "2d_linen07.dat" ("Struktur (Leinen)"), "2d_crack01.dat" to "2d_crack07.dat" ("Struktur
// (Risse)") and "an_stone01.dat" to "an_stone28.dat" ("Struktur (Stein)"): grey height maps
// (the overlays read green), 0.5 flat: woven threads, finer and irregular linen, cracks
// as dark furrows between raised plates, and stone grains, veins and pitted surfaces.
// "2d_paper01.dat" to "2d_paper07.dat" ("Struktur (Papier)"): red and blue shift the image
// across and down around 128, green is the paper's brightness (fibres, laid lines,
// deckle and grain).
// The size is our own choice, small enough to ship with the program: the overlays read each
// texture's size from its slot.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 128;
constexpr double kTau = 6.283185307179586;

// A small fixed generator, so the files come out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Value noise over the texture with `cells` cells a side, repeating at its edges.
struct TileNoise {
    int cells;
    std::vector<double> grid;
    TileNoise(int c, Lcg &random) : cells(c), grid(size_t(c) * size_t(c))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double x, double y) const // x, y in 0..1
    {
        const double fx = x * cells, fy = y * cells;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const double tx = smooth(fx - ix), ty = smooth(fy - iy);
        const auto g = [&](int i, int j) {
            return grid[size_t(((j % cells) + cells) % cells) * size_t(cells) + size_t(((i % cells) + cells) % cells)];
        };
        const double top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * tx;
        const double bottom = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }
};

// Several octaves of repeating noise, 0..1.
struct TileFractal {
    std::vector<TileNoise> octaves;
    TileFractal(int firstCells, int count, Lcg &random)
    {
        for (int i = 0; i < count; ++i)
            octaves.emplace_back(firstCells << i, random);
    }
    double at(double x, double y) const
    {
        double sum = 0, weight = 1, total = 0;
        for (const TileNoise &n : octaves) {
            sum += n.at(x, y) * weight;
            total += weight;
            weight *= 0.5;
        }
        return sum / total;
    }
};

// Distances to the nearest and second-nearest of `count` points scattered over the
// repeating texture: cells with walls where both are alike.
struct TileCells {
    std::vector<double> px, py;
    TileCells(int count, Lcg &random)
    {
        for (int i = 0; i < count; ++i) {
            px.push_back(random.next());
            py.push_back(random.next());
        }
    }
    void at(double x, double y, double &nearest, double &second) const
    {
        nearest = second = 10;
        for (size_t i = 0; i < px.size(); ++i) {
            double dx = std::fabs(x - px[i]), dy = std::fabs(y - py[i]);
            dx = std::min(dx, 1 - dx);
            dy = std::min(dy, 1 - dy);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < nearest) {
                second = nearest;
                nearest = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
};

uint8_t byteOf(double v)
{
    return uint8_t(std::clamp(int(std::lround(v * 255.0)), 0, 255));
}

template <class PixelFn> bool writeTexture(const std::string &name, PixelFn pixel)
{
    std::vector<uint8_t> data(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double r, g, b;
            pixel((x + 0.5) / kSize, (y + 0.5) / kSize, r, g, b);
            uint8_t *out = &data[(size_t(y) * kSize + size_t(x)) * 3];
            out[0] = byteOf(r);
            out[1] = byteOf(g);
            out[2] = byteOf(b);
        }
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && ok;
}

std::string numbered(const char *prefix, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.dat", prefix, i);
    return name;
}

// A height map as grey.
template <class HeightFn> bool writeHeight(const std::string &name, HeightFn height)
{
    return writeTexture(name, [&](double x, double y, double &r, double &g, double &b) { r = g = b = height(x, y); });
}

// Woven cloth: threads across and down, each rising where it passes over the other.
bool fabric(int i)
{
    Lcg random{uint32_t(101 + i)};
    // A twill steps by one thread in three: its thread counts are multiples of three, so it repeats.
    const int threads[7] = {12, 18, 16, 24, 15, 10, 21};
    const int n = threads[i - 1];
    const int twill = i % 3; // 0 plain weave, else a diagonal step
    const TileFractal fuzz(8, 3, random);
    return writeHeight(numbered("2d_Fabric", i), [&](double x, double y) {
        const double u = x * n, v = y * n;
        const int cu = int(u), cv = int(v);
        const double across = std::sin((v - cv) * kTau / 2); // profile of a horizontal thread
        const double down = std::sin((u - cu) * kTau / 2);
        const bool overAcross = twill == 0 ? ((cu + cv) % 2 == 0) : (((cu + twill * cv) % 3) != 0);
        const double h = overAcross ? 0.5 + 0.4 * across * (0.6 + 0.4 * down) : 0.5 + 0.4 * down * (0.6 + 0.4 * across);
        return h * 0.85 + fuzz.at(x, y) * 0.15;
    });
}

// Linen: finer threads of uneven thickness in a plain weave.
bool linen(int i)
{
    Lcg random{uint32_t(201 + i)};
    const int n = 16 + 4 * i;
    const TileNoise thickness(n, random);
    const TileFractal slub(4, 4, random);
    return writeHeight(numbered("2d_linen", i), [&](double x, double y) {
        const double u = x * n, v = y * n;
        const int cu = int(u), cv = int(v);
        const double wide = 0.6 + 0.4 * thickness.at(x, 0.5 / n + double(cv) / n);
        const double tall = 0.6 + 0.4 * thickness.at(0.5 / n + double(cu) / n, 0.25);
        const double across = std::pow(std::sin((v - cv) * kTau / 2), 1.0 / wide);
        const double down = std::pow(std::sin((u - cu) * kTau / 2), 1.0 / tall);
        const double h = ((cu + cv) % 2 == 0) ? 0.45 + 0.35 * across : 0.45 + 0.35 * down;
        return h * 0.8 + slub.at(x, y) * 0.2;
    });
}

// Cracks: raised plates with dark furrows along the walls between cells.
bool crack(int i)
{
    Lcg random{uint32_t(301 + i)};
    const TileCells cells(6 + 5 * i, random);
    const TileFractal wobble(4, 4, random);
    const TileFractal surface(8, 3, random);
    const double width = 0.006 + 0.002 * (i % 4);
    return writeHeight(numbered("2d_crack", i), [&](double x, double y) {
        const double wx = x + 0.03 * (wobble.at(x, y) - 0.5), wy = y + 0.03 * (wobble.at(y, x) - 0.5);
        double nearest, second;
        cells.at(wx - std::floor(wx), wy - std::floor(wy), nearest, second);
        const double wall = second - nearest;
        const double furrow = std::clamp(wall / width, 0.0, 1.0);
        return (0.15 + 0.45 * smooth(furrow)) + 0.2 * surface.at(x, y) + 0.1 * std::min(1.0, wall * 10);
    });
}

// Stone: grains, veins, pits and pebbles, each of the 28 with its own mix.
bool stone(int i)
{
    Lcg random{uint32_t(401 + i)};
    const TileFractal body(2 + i % 4, 5, random);
    const TileFractal grain(16, 3, random);
    const TileCells pebbles(5 + i % 9, random);
    const int kind = (i - 1) % 4;
    return writeHeight(numbered("an_stone", i), [&](double x, double y) {
        double h = body.at(x, y);
        switch (kind) {
        case 0: // sandstone: fine grain
            h = 0.6 * h + 0.4 * grain.at(x, y);
            break;
        case 1: { // marble: veins along the noise
            const double vein = std::fabs(std::sin((x + 2.0 * h) * kTau * (1 + i % 3)));
            h = 0.4 + 0.4 * h - 0.3 * std::pow(1 - vein, 8);
            break;
        }
        case 2: { // pitted: small round hollows
            const double pit = grain.at(x, y);
            h = 0.5 * h + 0.5 - (pit > 0.62 ? (pit - 0.62) * 2.5 : 0.0);
            break;
        }
        default: { // pebbles: rounded cells
            double nearest, second;
            pebbles.at(x, y, nearest, second);
            const double dome = std::clamp((second - nearest) * 6.0, 0.0, 1.0);
            h = 0.25 + 0.5 * std::sqrt(dome) + 0.25 * (grain.at(x, y) - 0.5);
            break;
        }
        }
        return std::clamp(h, 0.0, 1.0);
    });
}

// Paper: fibres and laid lines in green; red and blue move the image a little around 128.
bool paper(int i)
{
    Lcg random{uint32_t(501 + i)};
    const TileFractal fibres(8 + 2 * i, 4, random);
    const TileFractal shiftX(4, 3, random), shiftY(4, 3, random);
    const int laid = i % 2 == 0 ? 16 + 4 * i : 0;
    return writeTexture(numbered("2d_paper", i), [&](double x, double y, double &r, double &g, double &b) {
        double bright = 0.55 + 0.45 * fibres.at(x, y);
        if (laid)
            bright -= 0.08 * std::pow(std::fabs(std::cos(y * laid * kTau / 2)), 12);
        g = std::clamp(bright, 0.0, 1.0);
        r = 0.5 + 0.3 * (shiftX.at(x, y) - 0.5);
        b = 0.5 + 0.3 * (shiftY.at(x, y) - 0.5);
    });
}

} // namespace

int main()
{
    bool ok = true;
    for (int i = 1; i <= 7; ++i)
        ok = fabric(i) && linen(i) && crack(i) && paper(i) && ok;
    for (int i = 1; i <= 28; ++i)
        ok = stone(i) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write every texture\n");
    return ok ? 0 : 1;
}
