// Draws the spot-light pictures of the spot overlay ("Struktur (Spot)") into the current
// folder. Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_spot_textures.cpp -o /tmp/make_spot_textures
//   /tmp/make_spot_textures
//
// "li_spot01.dat" to "li_spot24.dat": 150 x 150 8-bit RGB (one byte a channel, rows from
// the top, no header): soft discs, rings, ellipses, stars and beams of light on a black
// ground, white, warm and cool. The size is our own choice, small enough to ship with the
// program: the loader enlarges each picture four times to the 600 x 600 texels the spot
// overlay places on its canvas (the picture's size decides where the spot swings about
// "Position"), and the soft shapes lose nothing by it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSpotSide = 150;

// Brightness 0..1 of shape `index` at (u, v), both -1..1 across the picture.
double spotShape(int index, double u, double v)
{
    const double r = std::hypot(u, v);
    const double a = std::atan2(v, u);
    const double soft = 0.35 + 0.05 * (index % 4);
    switch (index % 6) {
    case 0: // a soft disc
        return std::exp(-r * r / (2 * soft * soft));
    case 1: // a disc with a hard rim
        return std::clamp((0.7 - r) / 0.08, 0.0, 1.0) * (0.7 + 0.3 * std::exp(-r * r / 0.1));
    case 2: // a ring with a glow inside
        return std::exp(-std::pow((r - 0.55) / 0.08, 2)) + 0.4 * std::exp(-r * r / 0.2);
    case 3: { // an ellipse, turned
        const double t = 0.3 * index;
        const double x = u * std::cos(t) + v * std::sin(t), y = -u * std::sin(t) + v * std::cos(t);
        return std::exp(-(x * x / 0.25 + y * y / 0.06));
    }
    case 4: { // a star of rays about a bright core
        const int rays = 4 + index % 5;
        const double ray = std::pow(std::abs(std::cos(rays * a / 2)), 40.0) * std::exp(-r / 0.45);
        return std::min(1.0, std::exp(-r * r / 0.03) + ray);
    }
    default: { // a beam widening downwards
        const double w = 0.1 + 0.45 * (v + 1) / 2;
        return std::exp(-u * u / (w * w)) * std::clamp((0.9 - std::abs(v)) / 0.2, 0.0, 1.0);
    }
    }
}

} // namespace

int main()
{
    const double tints[4][3] = {{1.0, 1.0, 1.0}, {1.0, 0.85, 0.6}, {0.7, 0.85, 1.0}, {1.0, 0.95, 0.85}};
    for (int index = 0; index < 24; ++index) {
        std::vector<uint8_t> pixels(size_t(kSpotSide) * kSpotSide * 3);
        const double *tint = tints[(index / 6) % 4];
        for (int y = 0; y < kSpotSide; ++y)
            for (int x = 0; x < kSpotSide; ++x) {
                const double u = (x + 0.5) / kSpotSide * 2 - 1, v = (y + 0.5) / kSpotSide * 2 - 1;
                // Faded towards the picture's edge, so the turned canvas shows no border.
                const double edge = std::clamp((1.0 - std::max(std::abs(u), std::abs(v))) / 0.1, 0.0, 1.0);
                const double light = std::clamp(spotShape(index, u, v), 0.0, 1.0) * edge;
                for (int c = 0; c < 3; ++c)
                    pixels[(size_t(y) * kSpotSide + x) * 3 + c] = uint8_t(std::lround(255.0 * light * tint[c]));
            }
        char name[32];
        std::snprintf(name, sizeof name, "li_spot%02d.dat", index + 1);
        std::FILE *file = std::fopen(name, "wb");
        if (!file || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size())
            return 1;
        std::fclose(file);
    }
    return 0;
}
