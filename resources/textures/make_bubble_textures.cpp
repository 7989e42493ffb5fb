// Draws the bubble pictures "2d_bubble1.dat" to "2d_bubble6.dat" into the current folder:
// 128 x 128 pixels each, each pixel red, green and blue as unsigned 16-bit values, least
// significant byte first, rows from the top, no header. Not part of the build; run it again
// after changing a bubble:
//   g++ -std=c++20 -O2 make_bubble_textures.cpp -o /tmp/make_bubble_textures
//   /tmp/make_bubble_textures
//
// The bubble operators add a picture's light to the photograph, scaled about its centre
// (64, 64) so that the disc of radius 63 fills the bubble: black adds nothing. Each
// picture is a thin transparent sphere: a bright rim, a faint body, a window-like
// highlight and a weaker reflection opposite it. The rim and body shimmer in thin-film
// colours that run round the bubble, in another phase and thickness for each picture.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kSize = 128;
constexpr double kCentre = 64.0, kRadius = 63.0;
constexpr double kPi = 3.14159265358979323846;

struct Variant {
    double rimWidth;   // of the radius
    double light;      // direction of the highlight, turns
    double hue;        // phase of the film colours, turns
    double swirl;      // film colour turns per radius
    double saturation; // 0 grey .. 1 full film colours
};

constexpr Variant kVariants[6] = {
    {0.10, 0.375, 0.00, 0.8, 0.55}, {0.07, 0.400, 0.35, 1.4, 0.70}, {0.13, 0.350, 0.60, 0.5, 0.45},
    {0.09, 0.425, 0.15, 1.1, 0.80}, {0.06, 0.360, 0.80, 1.8, 0.60}, {0.12, 0.390, 0.45, 0.9, 0.35},
};

double gauss(double distance, double width)
{
    return std::exp(-(distance * distance) / (2.0 * width * width));
}

// The film colour at phase t (turns): three shifted cosines, 0..1.
void film(double t, double rgb[3])
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = 0.5 + 0.5 * std::cos(2.0 * kPi * (t - double(c) / 3.0));
}

std::vector<uint16_t> drawBubble(const Variant &v)
{
    std::vector<uint16_t> pixels(size_t(kSize) * kSize * 3, 0);
    const double lx = std::cos(2.0 * kPi * v.light), ly = std::sin(2.0 * kPi * v.light);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = (double(x) - kCentre) / kRadius, dy = (double(y) - kCentre) / kRadius;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.0)
                continue;
            // Smooth fade over the last pixel, so the disc has no stair-step edge.
            const double edge = std::clamp((1.0 - r) * kRadius, 0.0, 1.0);
            const double rim = gauss(1.0 - r, v.rimWidth) * edge;
            const double body = 0.06 + 0.10 * r * r;
            const double highlight = 0.95 * gauss(std::hypot(dx - 0.5 * lx, dy - 0.5 * ly), 0.13);
            const double reflection = 0.35 * gauss(std::hypot(dx + 0.62 * lx, dy + 0.62 * ly), 0.07);
            const double angle = std::atan2(dy, dx) / (2.0 * kPi);
            double colour[3];
            film(v.hue + angle + v.swirl * r, colour);
            const double shimmer = rim * 0.9 + body;
            for (int c = 0; c < 3; ++c) {
                const double tint = 1.0 - v.saturation + v.saturation * colour[c];
                const double value = std::clamp(shimmer * tint + highlight + reflection, 0.0, 1.0) * edge;
                pixels[(size_t(y) * kSize + size_t(x)) * 3 + size_t(c)] = uint16_t(std::lround(value * 65535.0));
            }
        }
    return pixels;
}

bool writePicture(const char *name, const std::vector<uint16_t> &pixels)
{
    std::FILE *file = std::fopen(name, "wb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels.size() * 2);
    for (const uint16_t value : pixels) {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main()
{
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "2d_bubble%d.dat", i + 1);
        if (!writePicture(name, drawBubble(kVariants[i]))) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
