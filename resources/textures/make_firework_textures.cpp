// Draws the firework pictures of the firework overlay ("Struktur (Feuerwerk)") into the
// current folder. Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_firework_textures.cpp -o /tmp/make_firework_textures
//   /tmp/make_firework_textures
//
// "li_firework01.dat" to "li_firework18.dat": 128 x 128 8-bit RGB (one byte a channel,
// rows from the top, no header): bursts of glowing trails in one or two colours on a black
// ground. The size is our own choice, small enough to ship with the program: the overlay
// reads each picture's size from its slot and stretches it over the image.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr double kFireworkPi = 3.14159265358979323846;
constexpr int kFireworkSide = 128;

struct FireworkLcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

} // namespace

int main()
{
    const double colours[6][3] = {{1.0, 0.85, 0.4}, {1.0, 0.3, 0.2}, {0.4, 0.8, 1.0},
                                  {0.5, 1.0, 0.4}, {1.0, 0.5, 0.9}, {1.0, 1.0, 1.0}};
    for (int index = 0; index < 18; ++index) {
        std::vector<double> light(size_t(kFireworkSide) * kFireworkSide * 3, 0.0);
        FireworkLcg rng{uint32_t(index * 2654435761u + 99)};
        const int trails = 24 + (index % 5) * 10;
        const double *first = colours[index % 6], *second = colours[(index / 3 + 2) % 6];
        const double reach = 0.3 + 0.12 * (index % 3);
        for (int t = 0; t < trails; ++t) {
            const double angle = 2 * kFireworkPi * (t + rng.next() * 0.5) / trails;
            const double length = reach * (0.7 + 0.3 * rng.next());
            const double *colour = (t % 2 == 0 || index % 2 == 0) ? first : second;
            const double droop = 0.15 * (index % 4) / 3.0;
            for (int step = 0; step < 200; ++step) {
                const double f = step / 199.0;
                const double u = 0.5 + std::cos(angle) * length * f;
                const double v = 0.5 + std::sin(angle) * length * f + droop * f * f;
                const int x = int(u * kFireworkSide), y = int(v * kFireworkSide);
                if (x < 1 || y < 1 || x >= kFireworkSide - 1 || y >= kFireworkSide - 1)
                    break;
                // Brighter towards the trail's end, a spark at the tip.
                const double glow = 0.15 + 0.5 * f + (step > 190 ? 0.6 : 0.0);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const double weight = (dx == 0 && dy == 0) ? 1.0 : 0.25;
                        for (int c = 0; c < 3; ++c)
                            light[(size_t(y + dy) * kFireworkSide + size_t(x + dx)) * 3 + c] +=
                                0.12 * glow * weight * colour[c];
                    }
            }
        }
        std::vector<uint8_t> pixels(light.size());
        for (size_t i = 0; i < light.size(); ++i)
            pixels[i] = uint8_t(std::lround(255.0 * std::min(1.0, light[i])));
        char name[32];
        std::snprintf(name, sizeof name, "li_firework%02d.dat", index + 1);
        std::FILE *file = std::fopen(name, "wb");
        if (!file || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size())
            return 1;
        std::fclose(file);
    }
    return 0;
}
