// Draws the textures of the structure vignette and of the micro-structure pass into the
// current folder. Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_vignette_micro_textures.cpp -o /tmp/make_vignette_micro_textures
//   /tmp/make_vignette_micro_textures
//
// "an_vignette01.dat" to "an_vignette21.dat": 128 x 128 8-bit RGB (one byte a channel),
// grey vignette shapes ("Struktur (Vignette)"): white in the middle, darkening towards the
// border, as soft ellipses, rounded rectangles, torn and brushed edges and double rims. The
// overlay maps the picture once over the image and reads its green channel.
// "st_port00.dat" .. "st_port06.dat", then "st_land", "st_tech", "st_animal", "st_arch",
// "st_flower", "st_mount" and "st_paper", 00 to 06 each: 128 x 128 8-bit grey RGB, tiling
// fine structures for the micro-structure pass, eight sets of seven (offset 00 the general
// grain, 01 to 06 the textures of the red, yellow, green, cyan, blue and magenta hues), each
// about a middle grey of 128, which the pass reads as no change.
// Rows run from the top, no header. The sizes are our own choice, small enough to ship with
// the program: both kernels read the textures' size from their slots (the seven of a
// micro-structure set share one size).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kVignetteSize = 128;
constexpr int kMicroSize = 128;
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

double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Value noise on a cells x cells grid that wraps at 0..1 in both directions.
struct TileNoise {
    int cells;
    std::vector<double> grid;
    TileNoise(int n, Lcg &random) : cells(n), grid(size_t(n) * size_t(n))
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double u, double v) const
    {
        const double x = u * cells, y = v * cells;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = smooth(x - x0), fy = smooth(y - y0);
        const auto g = [&](int i, int j) {
            i = ((i % cells) + cells) % cells;
            j = ((j % cells) + cells) % cells;
            return grid[size_t(j) * size_t(cells) + size_t(i)];
        };
        const double top = g(x0, y0) + (g(x0 + 1, y0) - g(x0, y0)) * fx;
        const double bottom = g(x0, y0 + 1) + (g(x0 + 1, y0 + 1) - g(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
};

bool writeGrey(const std::string &name, const std::vector<double> &values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 3);
    for (const double v : values) {
        const uint8_t b = uint8_t(std::clamp(std::lround(v), 0L, 255L));
        bytes.insert(bytes.end(), {b, b, b});
    }
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// ---- Vignettes

struct VignetteShape {
    double power;   // 2 an ellipse, larger towards a rectangle
    double aspect;  // horizontal over vertical reach
    double inner;   // where the darkening starts (0..1 of the reach)
    double outer;   // where it is complete
    double floor;   // the darkest grey, 0..1
    double torn;    // amplitude of a ragged edge
    double brushed; // strength of streaks along the edge
    bool doubleRim; // a second, lighter ring inside
};

constexpr VignetteShape kVignettes[21] = {
    {2.0, 1.0, 0.45, 1.05, 0.00, 0.00, 0.0, false},  {2.0, 1.0, 0.20, 1.20, 0.10, 0.00, 0.0, false},
    {2.0, 1.3, 0.50, 1.00, 0.00, 0.00, 0.0, false},  {2.0, 0.8, 0.50, 1.00, 0.05, 0.00, 0.0, false},
    {4.0, 1.0, 0.60, 0.98, 0.00, 0.00, 0.0, false},  {8.0, 1.0, 0.70, 0.97, 0.00, 0.00, 0.0, false},
    {6.0, 1.2, 0.55, 1.00, 0.20, 0.00, 0.0, false},  {2.0, 1.0, 0.55, 0.95, 0.00, 0.08, 0.0, false},
    {4.0, 1.0, 0.65, 0.95, 0.00, 0.12, 0.0, false},  {2.5, 1.1, 0.50, 1.00, 0.00, 0.18, 0.0, false},
    {8.0, 1.0, 0.72, 0.96, 0.00, 0.06, 0.5, false},  {3.0, 1.0, 0.55, 1.00, 0.00, 0.00, 0.8, false},
    {2.0, 1.0, 0.40, 1.00, 0.00, 0.04, 1.0, false},  {5.0, 1.3, 0.60, 0.98, 0.10, 0.00, 0.6, false},
    {2.0, 1.0, 0.50, 1.00, 0.00, 0.00, 0.0, true},   {6.0, 1.0, 0.65, 0.98, 0.00, 0.00, 0.0, true},
    {2.0, 1.0, 0.30, 0.80, 0.00, 0.00, 0.0, false},  {3.0, 0.7, 0.45, 1.00, 0.00, 0.10, 0.3, false},
    {10.0, 1.0, 0.80, 0.99, 0.00, 0.03, 0.0, false}, {2.0, 1.0, 0.60, 1.10, 0.35, 0.00, 0.0, false},
    {4.0, 1.1, 0.50, 1.00, 0.00, 0.15, 1.0, true},
};

std::vector<double> drawVignette(const VignetteShape &shape, uint32_t seed)
{
    constexpr int n = kVignetteSize;
    Lcg random{seed};
    const TileNoise ragged(12, random), fine(40, random), streaks(64, random);
    std::vector<double> out(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double cx = (x + 0.5) / n * 2.0 - 1.0, cy = (y + 0.5) / n * 2.0 - 1.0;
            const double sx = std::fabs(cx) / std::max(1.0, shape.aspect);
            const double sy = std::fabs(cy) * std::min(1.0, shape.aspect);
            double r = std::pow(std::pow(sx, shape.power) + std::pow(sy, shape.power), 1.0 / shape.power);
            const double angle = std::atan2(cy, cx) / (2.0 * kPi) + 0.5;
            // A torn edge: the radius moved by noise around the picture.
            r += shape.torn * (ragged.at(angle, 0.3) - 0.5 + 0.5 * (fine.at(angle, 0.7) - 0.5));
            // Brush streaks run around the centre, stronger out at the edge.
            const double streak = shape.brushed * (streaks.at(angle, r * 0.25) - 0.5) * 0.25;
            double light = 1.0 - smooth((r + streak - shape.inner) / (shape.outer - shape.inner));
            if (shape.doubleRim)
                light *= 1.0 - 0.35 * std::exp(-std::pow((r - shape.inner * 0.8) / 0.05, 2.0));
            out[size_t(y) * n + size_t(x)] = 255.0 * (shape.floor + (1.0 - shape.floor) * light);
        }
    return out;
}

// ---- Micro structures

// How one set's structures look: the sum of noise octaves (cells of the coarsest, their
// weights falling by `roughness`), stretched along x (`stretch`), optionally folded into
// ridges, cut into blocks or turned into fibres, with a contrast (standard deviation in
// grey levels about 128).
struct MicroLook {
    const char *name;
    int cells;
    double roughness;
    double stretch; // 1: round grains; above: streaks along x
    int kind;       // 0 grain, 1 ridges, 2 blocks, 3 dots, 4 fibres
    double contrast;
};

constexpr MicroLook kMicroLooks[8] = {
    {"st_port", 32, 0.45, 1.0, 0, 18.0},   {"st_land", 16, 0.60, 1.0, 0, 26.0},  {"st_tech", 8, 0.50, 1.0, 2, 24.0},
    {"st_animal", 16, 0.55, 4.0, 4, 26.0}, {"st_arch", 8, 0.40, 1.0, 2, 30.0},   {"st_flower", 16, 0.50, 1.0, 3, 22.0},
    {"st_mount", 8, 0.65, 1.0, 1, 30.0},   {"st_paper", 32, 0.55, 8.0, 4, 20.0},
};

std::vector<double> drawMicro(const MicroLook &look, int offset, uint32_t seed)
{
    constexpr int n = kMicroSize;
    Lcg random{seed};
    // Octaves whose cells divide the texture, so the picture tiles.
    std::vector<TileNoise> octaves;
    for (int cells = look.cells; cells <= n / 2; cells *= 2)
        octaves.emplace_back(cells, random);
    // Each hue's texture a little finer or coarser than the general one.
    const double stretch = look.stretch * (1.0 + 0.15 * offset);
    std::vector<double> values(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = double(x) / n, v = double(y) / n;
            double sum = 0.0, weight = 1.0;
            for (const TileNoise &octave : octaves) {
                // Streaks: the noise read with rows spread out (whole periods, so it tiles).
                const double vv = look.stretch > 1.0 ? std::fmod(v * std::round(stretch), 1.0) : v;
                sum += weight * (octave.at(u, vv) - 0.5);
                weight *= look.roughness;
            }
            double value = sum;
            switch (look.kind) {
            case 1: // ridges
                value = 0.5 - std::fabs(sum);
                break;
            case 2: { // blocks: the coarsest octave held over cells
                const int cells = look.cells;
                const double bu = (std::floor(u * cells) + 0.5) / cells, bv = (std::floor(v * cells) + 0.5) / cells;
                value = 0.6 * (octaves.front().at(bu, bv) - 0.5) + 0.4 * sum;
                break;
            }
            case 3: // dots: only the peaks
                value = std::max(0.0, sum - 0.1) * 2.0;
                break;
            case 4: // fibres: sharpened streaks
                value = std::tanh(sum * 4.0) * 0.5;
                break;
            default:
                break;
            }
            values[size_t(y) * n + size_t(x)] = value;
        }
    double mean = 0.0;
    for (const double v : values)
        mean += v;
    mean /= double(values.size());
    double variance = 0.0;
    for (const double v : values)
        variance += (v - mean) * (v - mean);
    const double deviation = std::sqrt(variance / double(values.size()));
    const double scale = deviation > 0.0 ? look.contrast / deviation : 0.0;
    for (double &v : values)
        v = 128.0 + (v - mean) * scale;
    return values;
}

} // namespace

int main()
{
    int failed = 0;
    for (int i = 0; i < 21; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "an_vignette%02d.dat", i + 1);
        if (!writeGrey(name, drawVignette(kVignettes[i], 7001u + uint32_t(i) * 131u)))
            ++failed;
    }
    for (int set = 0; set < 8; ++set)
        for (int offset = 0; offset < 7; ++offset) {
            const std::string name =
                std::string(kMicroLooks[set].name) + (offset < 10 ? "0" : "") + std::to_string(offset) + ".dat";
            if (!writeGrey(name, drawMicro(kMicroLooks[set], offset, 9001u + uint32_t(set * 7 + offset) * 977u)))
                ++failed;
        }
    if (failed)
        std::fprintf(stderr, "%d files could not be written\n", failed);
    return failed ? 1 : 0;
}
