// Draws the dust atlases of the dust overlay ("Struktur (Staub)") into the current folder.
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_dust_textures.cpp -o /tmp/make_dust_textures
//   /tmp/make_dust_textures
//
// "an_Staub01.dat" to "an_Staub07.dat": 512 x 512 RGB16 (red, green and blue as 16-bit
// values, least significant byte first, rows from the top, no header), each an atlas of
// 4 x 4 tiles of 128 x 128 texels. A tile holds one speck (fibres, hairs, crumbs, blots,
// scratches) on a clean ground of 65535; the overlay reads green only, and everything
// below 65000 darkens or lightens the image. The atlas keeps the full size because the
// overlay places its tiles at fixed 128-texel steps; the pictures are our own.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double kDustPi = 3.14159265358979323846;
constexpr int kDustAtlas = 512;
constexpr int kDustTileSide = 128;

struct DustLcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

// Darkness 0..1 per texel of one tile.
using DustTile = std::vector<double>;

void dustDisc(DustTile &tile, double cx, double cy, double radius, double depth)
{
    for (int y = 0; y < kDustTileSide; ++y)
        for (int x = 0; x < kDustTileSide; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1.0) {
                double &t = tile[size_t(y * kDustTileSide + x)];
                t = std::max(t, depth * (1.0 - d * d));
            }
        }
}

// A soft-edged curve: a chain of small discs along a wandering path.
void dustFibre(DustTile &tile, DustLcg &rng, double thickness, double depth, int steps)
{
    double x = 30 + rng.next() * 68, y = 30 + rng.next() * 68;
    double heading = rng.next() * 2 * kDustPi;
    for (int i = 0; i < steps; ++i) {
        dustDisc(tile, x, y, thickness, depth);
        heading += (rng.next() - 0.5) * 0.5;
        x = std::clamp(x + std::cos(heading), 6.0, 122.0);
        y = std::clamp(y + std::sin(heading), 6.0, 122.0);
    }
}

DustTile dustTile(int atlas, int index)
{
    DustTile tile(size_t(kDustTileSide * kDustTileSide), 0.0);
    DustLcg rng{uint32_t(atlas * 7919 + index * 104729 + 17)};
    switch ((index + atlas) % 5) {
    case 0: // a crumb with a few grains about it
        dustDisc(tile, 64, 64, 10 + rng.next() * 14, 0.9);
        for (int i = 0; i < 6; ++i)
            dustDisc(tile, 30 + rng.next() * 68, 30 + rng.next() * 68, 2 + rng.next() * 3, 0.7);
        break;
    case 1: // a hair
        dustFibre(tile, rng, 1.6, 0.95, 140);
        break;
    case 2: // a thick fibre
        dustFibre(tile, rng, 3.0, 0.8, 90);
        break;
    case 3: // a blot
        for (int i = 0; i < 5; ++i)
            dustDisc(tile, 50 + rng.next() * 28, 50 + rng.next() * 28, 8 + rng.next() * 12, 0.6 + rng.next() * 0.3);
        break;
    default: // fine grains
        for (int i = 0; i < 24; ++i)
            dustDisc(tile, 14 + rng.next() * 100, 14 + rng.next() * 100, 1.2 + rng.next() * 2.0, 0.85);
        break;
    }
    return tile;
}

} // namespace

int main()
{
    for (int atlas = 1; atlas <= 7; ++atlas) {
        std::vector<uint16_t> pixels(size_t(kDustAtlas) * kDustAtlas * 3, 65535);
        for (int t = 0; t < 16; ++t) {
            const DustTile tile = dustTile(atlas, t);
            const int left = (t % 4) * kDustTileSide, top = (t / 4) * kDustTileSide;
            for (int y = 0; y < kDustTileSide; ++y)
                for (int x = 0; x < kDustTileSide; ++x) {
                    const double dark = tile[size_t(y * kDustTileSide + x)];
                    const uint16_t v = uint16_t(std::lround(65535.0 * (1.0 - dark)));
                    uint16_t *px = &pixels[(size_t(top + y) * kDustAtlas + size_t(left + x)) * 3];
                    px[0] = px[1] = px[2] = v;
                }
        }
        char name[32];
        std::snprintf(name, sizeof name, "an_Staub%02d.dat", atlas);
        std::FILE *file = std::fopen(name, "wb");
        if (!file)
            return 1;
        for (uint16_t v : pixels) {
            const unsigned char bytes[2] = {uint8_t(v & 0xFF), uint8_t(v >> 8)};
            std::fwrite(bytes, 1, 2, file);
        }
        std::fclose(file);
    }
    return 0;
}
