// Draws the glass structure "2d_structure.dat" into the current folder: 993 x 993 pixels,
// each pixel red, green and blue as unsigned 16-bit values, least significant byte first,
// rows from the top, no header. Not part of the build; run it again after changing the
// pane:
//   g++ -std=c++20 -O2 make_structure_texture.cpp -o /tmp/make_structure_texture
//   /tmp/make_structure_texture
//
// The glass pane reads the texture as the slopes of a surface, tiled across the picture:
// red is the slope along x, blue the slope along y, 32768 a flat spot; green is the height
// itself, which only the thumbnail shows. The surface is reeded glass (vertical ribs that
// sway gently) with a fine frosting on top. Everything is periodic over the 993 pixels,
// so the tiles meet without a seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 993;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRibs = 31; // ribs across the tile
constexpr int kSway = 3;  // sways of a rib down the tile
constexpr double kSwayPixels = 7.0;
constexpr double kRibHeight = 5.0;   // in pixels of the tile
constexpr double kFrostHeight = 1.2; // in pixels of the tile
constexpr double kSlopeGain = 0.16;  // texture value per unit of slope

// A small fixed generator, so the file comes out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

// Smooth value noise of `cells` cells a side, periodic over the tile, 0..1.
struct TiledNoise {
    int cells;
    std::vector<double> grid;
    TiledNoise(int c, Lcg &random) : cells(c), grid(size_t(c) * size_t(c))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double x, double y) const
    {
        const double gx = x / kSize * cells, gy = y / kSize * cells;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double fx = smooth(gx - ix), fy = smooth(gy - iy);
        const auto g = [&](int i, int j) {
            i = ((i % cells) + cells) % cells;
            j = ((j % cells) + cells) % cells;
            return grid[size_t(j) * size_t(cells) + size_t(i)];
        };
        const double top = g(ix, iy) * (1 - fx) + g(ix + 1, iy) * fx;
        const double bottom = g(ix, iy + 1) * (1 - fx) + g(ix + 1, iy + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
};

uint16_t toSample(double v)
{
    return uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
}

} // namespace

int main()
{
    Lcg random{0x5eed61a5u};
    const TiledNoise coarse(93, random), fine(331, random);
    std::vector<double> height(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double sway = kSwayPixels * std::sin(2.0 * kPi * kSway * y / kSize);
            const double rib = kRibHeight * std::cos(2.0 * kPi * kRibs * (x + sway) / kSize);
            const double frost = kFrostHeight * (coarse.at(x, y) + 0.5 * fine.at(x, y) - 0.75);
            height[size_t(y) * kSize + size_t(x)] = rib + frost;
        }
    const auto h = [&](int x, int y) {
        return height[size_t((y + kSize) % kSize) * kSize + size_t((x + kSize) % kSize)];
    };
    const double span = kRibHeight + kFrostHeight;
    std::vector<uint16_t> pixels(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint16_t *out = &pixels[(size_t(y) * kSize + size_t(x)) * 3];
            out[0] = toSample(0.5 + kSlopeGain * (h(x + 1, y) - h(x - 1, y)) * 0.5);
            out[1] = toSample(0.5 + 0.5 * h(x, y) / span);
            out[2] = toSample(0.5 + kSlopeGain * (h(x, y + 1) - h(x, y - 1)) * 0.5);
        }
    FILE *file = std::fopen("2d_structure.dat", "wb");
    if (!file)
        return 1;
    for (const uint16_t v : pixels) {
        const unsigned char bytes[2] = {uint8_t(v & 0xFF), uint8_t(v >> 8)};
        std::fwrite(bytes, 1, 2, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
