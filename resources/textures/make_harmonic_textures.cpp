// Draws the 30 colour-scheme sample textures "2d_harmonic01.dat" .. "2d_harmonic30.dat"
// into the current folder: 50 x 50 pixels, each pixel red, green and blue as unsigned
// 16-bit values, least significant byte first, rows from the top, no header. Not part of
// the build; run it again after changing a scheme:
//   g++ -std=c++20 -O2 make_harmonic_textures.cpp -o /tmp/make_harmonic_textures
//   /tmp/make_harmonic_textures
//
// The colour-scheme operator reads only the samples' statistics: each channel's value
// distribution (its quantiles and median) and how much saturation the sample holds per
// hue. So every sample is a smooth field over a small harmonic palette (one to four hues
// from the usual harmony rules), with saturation and value varying across it so that
// every channel covers a range of values.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 50;
constexpr int kCount = 30;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb hsv(double h, double s, double v)
{
    h -= std::floor(h);
    const double h6 = h * 6.0;
    const int sector = int(h6) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Hue offsets of the harmony rules, in turns.
const std::vector<std::vector<double>> kHarmonies = {
    {0.0},                        // monochrome
    {-0.083, 0.0, 0.083},         // analogous
    {0.0, 0.5},                   // complementary
    {0.0, 0.417, 0.583},          // split complementary
    {0.0, 0.333, 0.667},          // triadic
    {0.0, 0.167, 0.5, 0.667},     // tetradic
};

// Saturation and value of the five moods: pastel, vivid, deep, muted, dusky.
const double kSaturation[5] = {0.35, 0.85, 0.75, 0.45, 0.6};
const double kValue[5] = {0.92, 0.85, 0.55, 0.7, 0.4};

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

uint16_t toUnit16(double x)
{
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    return uint16_t(std::lround(x * 65535.0));
}

} // namespace

int main()
{
    for (int index = 0; index < kCount; ++index) {
        const std::vector<double> &offsets = kHarmonies[size_t(index % 6)];
        const int mood = index / 6;
        const double baseHue = std::fmod(0.03 + index * 0.137, 1.0);
        const int colours = int(offsets.size());

        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(kSize) * kSize * 6);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double u = x / double(kSize - 1), v = y / double(kSize - 1);
                // A wavy diagonal field decides which palette colours meet where.
                const double field = u * 0.7 + v * 0.3 + 0.12 * std::sin(2 * kPi * (v * 1.3 + u * 0.4 + index * 0.1));
                double position = field * colours;
                position = position < 0 ? 0 : (position > colours - 1e-9 ? colours - 1e-9 : position);
                const int first = int(position);
                const int second = (first + 1) % colours;
                const double blend = smooth(position - first);
                double hueA = offsets[size_t(first)], hueB = offsets[size_t(second)];
                if (hueB - hueA > 0.5)
                    hueB -= 1.0;
                else if (hueA - hueB > 0.5)
                    hueB += 1.0;
                const double hue = baseHue + hueA + (hueB - hueA) * blend * (colours > 1 ? 1 : 0);
                const double saturation =
                    kSaturation[mood] * (0.65 + 0.35 * std::cos(2 * kPi * (v * 0.8 + u * 0.25)));
                const double value = kValue[mood] * (0.55 + 0.45 * (0.5 + 0.5 * std::sin(2 * kPi * (u * 0.6 - v * 0.5))));
                const Rgb c = hsv(hue, saturation, value);
                for (const double channel : {c.r, c.g, c.b}) {
                    const uint16_t w = toUnit16(channel);
                    bytes.push_back(uint8_t(w & 0xff));
                    bytes.push_back(uint8_t(w >> 8));
                }
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "2d_harmonic%02d.dat", index + 1);
        std::FILE *file = std::fopen(name, "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
