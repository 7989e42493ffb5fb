// Draws the cube picture "2d_cubes.dat" into the current folder: 512 x 512 pixels, each
// pixel red, green and blue as unsigned 16-bit values, least significant byte first, rows
// from the top, no header. Not part of the build; run it again after changing the cubes:
//   g++ -std=c++20 -O2 make_cubes_texture.cpp -o /tmp/make_cubes_texture
//   /tmp/make_cubes_texture
//
// The cube operator reads one band of 64 rows per size level h (1..8), the cube at the
// band's top-left corner in a square of 4h + 2 pixels: a hexagon with a point at the top,
// seen from above, whose three faces are shaded as lit from the upper left. The texture
// multiplies a channel by value x 1.5 / 65535, so 43690 keeps it; the lit top face
// brightens, the right face darkens, and a darker rim parts neighbouring cubes. Red 0
// marks the pixels outside the cube (everything else of the picture is 0).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 512;
constexpr int kLevels = 8;
constexpr int kBandRows = 64;

constexpr double kTop = 58000.0, kLeft = 43690.0, kRight = 27000.0;
constexpr double kRim = 0.78; // share of a face's value on the cube's outline

// The shade of pixel (x, y) of the cube of side s = 4h + 2, or 0 outside it.
uint16_t cubeTexel(int x, int y, int level)
{
    const double s = 4.0 * level + 2.0, quarter = s / 4.0;
    const double px = x + 0.5, py = y + 0.5;
    const double u = std::fabs(px - s / 2.0); // distance from the centre column
    const double topEdge = 2.0 * quarter * u / s, bottomEdge = s - topEdge;
    if (u > s / 2.0 || py < topEdge || py > bottomEdge)
        return 0;
    const double topFaceEnd = 2.0 * quarter - topEdge; // the top face's lower edges
    double value;
    if (py < topFaceEnd)
        value = kTop + 4000.0 * (1.0 - py / (2.0 * quarter)); // brighter towards the back
    else if (px < s / 2.0)
        value = kLeft - 3000.0 * (py - topFaceEnd) / s;
    else
        value = kRight - 3000.0 * (py - topFaceEnd) / s;
    // Within a pixel of the outline, and along the edges between the faces.
    const bool rim = u > s / 2.0 - 1.0 || py - topEdge < 1.0 || bottomEdge - py < 1.0;
    const bool crease = std::fabs(py - topFaceEnd) < 0.5 || (py > topFaceEnd && std::fabs(px - s / 2.0) < 0.5);
    if (rim || crease)
        value *= kRim;
    return uint16_t(std::clamp(value, 1.0, 65535.0) + 0.5);
}

} // namespace

int main()
{
    std::vector<uint16_t> pixels(size_t(kSize) * kSize * 3, 0);
    for (int level = 1; level <= kLevels; ++level) {
        const int side = 4 * level + 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint16_t v = cubeTexel(x, y, level);
                uint16_t *out = &pixels[(size_t((level - 1) * kBandRows + y) * kSize + size_t(x)) * 3];
                out[0] = out[1] = out[2] = v;
            }
    }
    FILE *file = std::fopen("2d_cubes.dat", "wb");
    if (!file)
        return 1;
    for (const uint16_t v : pixels) {
        const unsigned char bytes[2] = {uint8_t(v & 0xFF), uint8_t(v >> 8)};
        std::fwrite(bytes, 1, 2, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
