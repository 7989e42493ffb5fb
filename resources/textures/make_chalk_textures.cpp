// Draws the four chalk papers "2d_chalk01.dat" to "2d_chalk04.dat" into the current folder:
// 512 x 512 pixels each, red, green and blue as one byte each, rows from the top, no
// header. Not part of the build; run it again after changing a paper:
//   g++ -std=c++20 -O2 make_chalk_textures.cpp -o /tmp/make_chalk_textures
//   /tmp/make_chalk_textures
//
// The chalk drawing reads the green channel, wrapped around the sides, as the share of
// chalk that sticks to the paper: bright where the paper's tooth takes the chalk, dark in
// its pits. Each paper tiles without a seam. 1: a fine even tooth; 2: a coarse, cloudy
// grain; 3: fibres laid mostly across; 4: a woven canvas. Papers 2 and 3 are drawn
// larger by the operator, so their features are fine enough here to show at that scale.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 512;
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

// Smooth value noise that wraps: cellsX x cellsY cells over the paper, 0..1.
struct TiledNoise {
    int cellsX, cellsY;
    std::vector<double> grid;
    TiledNoise(int cx, int cy, Lcg &random) : cellsX(cx), cellsY(cy), grid(size_t(cx) * size_t(cy))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double u, double v) const
    {
        const double gx = u * cellsX, gy = v * cellsY;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double fx = smooth(gx - ix), fy = smooth(gy - iy);
        const auto value = [&](int x, int y) {
            return grid[size_t((y % cellsY + cellsY) % cellsY) * size_t(cellsX) +
                        size_t((x % cellsX + cellsX) % cellsX)];
        };
        const double top = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * fx;
        const double bottom = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }
};

// Octaves of tiled noise, each twice as fine and half as strong, 0..1.
double octaves(const std::vector<TiledNoise> &layers, double u, double v)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (const TiledNoise &layer : layers) {
        sum += layer.at(u, v) * weight;
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}

std::vector<TiledNoise> makeOctaves(int cellsX, int cellsY, int count, Lcg &random)
{
    std::vector<TiledNoise> layers;
    for (int i = 0; i < count; ++i)
        layers.emplace_back(cellsX << i, cellsY << i, random);
    return layers;
}

// The share of chalk that sticks at (u, v) on paper `paper`, 0..1.
double tooth(int paper, double u, double v, const std::vector<TiledNoise> &a, const std::vector<TiledNoise> &b)
{
    switch (paper) {
    case 0: // fine tooth: bright, with many small pits
        return 0.55 + 0.9 * (octaves(a, u, v) - 0.5) + 0.25;
    case 1: { // coarse grain: clouds of tooth with sharp pits in them
        const double cloud = octaves(a, u, v);
        const double pits = octaves(b, u, v);
        return 0.35 + 0.6 * cloud + (pits < 0.42 ? -0.35 : 0.1);
    }
    case 2: { // fibres: noise stretched along the rows, bent a little
        const double bend = 0.02 * std::sin(2.0 * kPi * (v * 3.0 + octaves(b, u, v)));
        return 0.3 + 0.9 * octaves(a, u + bend, v);
    }
    default: { // canvas: two crossing threads and a light noise
        const double warp = 0.5 + 0.5 * std::sin(2.0 * kPi * u * 96.0);
        const double weft = 0.5 + 0.5 * std::sin(2.0 * kPi * v * 96.0);
        const double thread = std::max(warp * (1.0 - 0.5 * weft), weft * (1.0 - 0.5 * warp));
        return 0.35 + 0.5 * thread + 0.3 * (octaves(a, u, v) - 0.5);
    }
    }
}

} // namespace

int main()
{
    Lcg random{0x2D3A17u};
    for (int paper = 0; paper < 4; ++paper) {
        std::vector<TiledNoise> a, b;
        switch (paper) {
        case 0:
            a = makeOctaves(32, 32, 4, random);
            break;
        case 1:
            a = makeOctaves(8, 8, 4, random);
            b = makeOctaves(64, 64, 2, random);
            break;
        case 2:
            a = makeOctaves(4, 128, 3, random);
            b = makeOctaves(4, 4, 2, random);
            break;
        default:
            a = makeOctaves(64, 64, 2, random);
            break;
        }
        std::vector<uint8_t> bytes(size_t(kSize) * kSize * 3);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double value = std::clamp(tooth(paper, (x + 0.5) / kSize, (y + 0.5) / kSize, a, b), 0.0, 1.0);
                const auto grey = uint8_t(std::lround(value * 255.0));
                uint8_t *px = &bytes[(size_t(y) * kSize + size_t(x)) * 3];
                // A faint warm tint; the chalk reads green only.
                px[0] = uint8_t(std::min(255, grey + 4));
                px[1] = grey;
                px[2] = uint8_t(std::max(0, grey - 6));
            }
        char name[32];
        std::snprintf(name, sizeof name, "2d_chalk%02d.dat", paper + 1);
        std::FILE *file = std::fopen(name, "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            return 1;
        std::fclose(file);
    }
    return 0;
}
