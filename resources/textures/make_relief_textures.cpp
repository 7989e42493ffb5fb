// Draws the textures of the lit relief overlays into the current folder.
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_relief_textures.cpp -o /tmp/make_relief_textures
//   /tmp/make_relief_textures
//
// Every picture is a relief: red and blue hold the slopes across and down (0.5 flat, below
// 0.5 rising to the right or downwards), green the height (0.5 its mean). 8-bit RGB
// (one byte a channel), rows from the top, no header; all of them tile seamlessly.
// "2d_metal01.dat" to "2d_metal07.dat": 160 x 160 metal surfaces ("Struktur (Metalle)"):
// brushed, hammered, chequer plate, rivets, corrugation, scratches, perforation.
// "2d_wave01.dat" to "2d_wave04.dat": 192 x 192 water surfaces ("Struktur (Wellen)").
// "2d_puzzle1.dat" to "2d_puzzle7.dat": jigsaw cuts ("Struktur (Puzzle)") of 192 x 144,
// 144 x 192, 128 x 128, 192 x 192, 192 x 144, 144 x 192 and 128 x 128 pixels.
// The sizes are our own choice, small enough to ship with the program: the overlays read
// each texture's size from its slot.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double kTau = 6.283185307179586;

struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

struct Field {
    int width, height;
    std::vector<double> h;
    Field(int w, int hh) : width(w), height(hh), h(size_t(w) * size_t(hh), 0.0) {}
    double &at(int x, int y) { return h[size_t((y + height) % height) * size_t(width) + size_t((x + width) % width)]; }
};

// Periodic smooth value noise with `cells` cells across the field.
double periodicNoise(const std::vector<double> &grid, int cells, double u, double v)
{
    const double x = u * cells, y = v * cells;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const auto g = [&](int i, int j) {
        return grid[size_t(((j % cells) + cells) % cells) * cells + ((i % cells) + cells) % cells];
    };
    const auto s = [](double t) { return t * t * (3 - 2 * t); };
    const double a = g(x0, y0) + (g(x0 + 1, y0) - g(x0, y0)) * s(fx);
    const double b = g(x0, y0 + 1) + (g(x0 + 1, y0 + 1) - g(x0, y0 + 1)) * s(fx);
    return a + (b - a) * s(fy);
}

std::vector<double> noiseGrid(int cells, Lcg &random)
{
    std::vector<double> grid(size_t(cells) * cells);
    for (double &v : grid)
        v = random.next();
    return grid;
}

// Slopes from the height's wrapped central differences, times gain; height into green.
void write(const std::string &name, Field &f, double gain)
{
    double low = 1e9, high = -1e9;
    for (double v : f.h) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double span = high > low ? high - low : 1.0;
    // Green: the height about its mean at 0.5, so that a surface lifts as much of the
    // image as it lowers.
    double mean = 0.0, deviation = 0.0;
    for (double v : f.h)
        mean += v;
    mean /= double(f.h.size());
    for (double v : f.h)
        deviation = std::max(deviation, std::fabs(v - mean));
    if (deviation <= 0.0)
        deviation = 1.0;
    std::vector<uint8_t> bytes(size_t(f.width) * f.height * 3);
    const auto byte = [](double v) { return uint8_t(std::clamp(int(std::lround(v * 255.0)), 0, 255)); };
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const double dx = (f.at(x + 1, y) - f.at(x - 1, y)) * 0.5 / span;
            const double dy = (f.at(x, y + 1) - f.at(x, y - 1)) * 0.5 / span;
            uint8_t *px = &bytes[(size_t(y) * f.width + x) * 3];
            px[0] = byte(0.5 - dx * gain);
            px[1] = byte(0.5 + (f.at(x, y) - mean) / (2.0 * deviation));
            px[2] = byte(0.5 - dy * gain);
        }
    FILE *file = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

Field metal(int kind, int size, Lcg &random)
{
    Field f(size, size);
    const auto fine = noiseGrid(40, random), coarse = noiseGrid(8, random);
    std::vector<double> streaks(static_cast<size_t>(size));
    for (double &s : streaks)
        s = random.next();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            double h = 0.0;
            switch (kind) {
            case 0: // brushed: streaks along x
                h = 0.6 * streaks[size_t(y)] + 0.4 * periodicNoise(fine, 40, u * 0.1, v);
                break;
            case 1: { // hammered: dimples on a jittered grid
                h = periodicNoise(coarse, 8, u, v) * 0.3;
                const double cx = u * 6, cy = v * 6;
                const double d = std::hypot(cx - std::floor(cx) - 0.5, cy - std::floor(cy) - 0.5);
                h -= std::max(0.0, 0.45 - d);
                break;
            }
            case 2: { // chequer plate: raised bars turning per cell
                const int cx = int(u * 5), cy = int(v * 5);
                const double fx = u * 5 - cx - 0.5, fy = v * 5 - cy - 0.5;
                const double along = (cx + cy) % 2 ? fx + fy : fx - fy, across = (cx + cy) % 2 ? fx - fy : fx + fy;
                h = (std::fabs(across) < 0.12 && std::fabs(along) < 0.5) ? 1.0 - std::fabs(across) * 4 : 0.0;
                break;
            }
            case 3: { // rivets on a plate
                const double cx = u * 4, cy = v * 4;
                const double d = std::hypot(cx - std::floor(cx) - 0.5, cy - std::floor(cy) - 0.5);
                h = d < 0.15 ? std::sqrt(1.0 - (d / 0.15) * (d / 0.15)) : 0.1 * periodicNoise(fine, 40, u, v);
                break;
            }
            case 4: // corrugated sheet
                h = std::sin(u * kTau * 6) * 0.8 + 0.2 * periodicNoise(fine, 40, u, v);
                break;
            case 5: // scratched: fine noise with a few sharp streaks
                h = 0.3 * periodicNoise(fine, 40, u, v) + (streaks[size_t((x * 7 + y * 3) % size)] > 0.93 ? 0.5 : 0.0);
                break;
            default: { // perforated: round holes
                const double cx = u * 8, cy = v * 8;
                const double d = std::hypot(cx - std::floor(cx) - 0.5, cy - std::floor(cy) - 0.5);
                h = d < 0.28 ? -1.0 + d : 0.0;
                break;
            }
            }
            f.at(x, y) = h;
        }
    return f;
}

Field wave(int kind, int size, Lcg &random)
{
    Field f(size, size);
    const auto grid = noiseGrid(6, random);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            double h = 0.0;
            switch (kind) {
            case 0: // long swell
                h = std::sin(kTau * (3 * u + v)) + 0.4 * std::sin(kTau * (5 * u - 2 * v));
                break;
            case 1: { // rings from the middle, wrapped to the tile
                const double d = std::hypot(std::fabs(u - 0.5), std::fabs(v - 0.5));
                h = std::sin(kTau * 9 * d) * std::max(0.0, 1.0 - d) + 0.3 * std::sin(kTau * (2 * u + 2 * v));
                break;
            }
            case 2: // choppy
                for (int i = 1; i <= 5; ++i)
                    h += std::sin(kTau * (i * u + (6 - i) * v) + i) / i;
                break;
            default: // wind ripples over slow noise
                h = std::sin(kTau * (8 * u + 2 * periodicNoise(grid, 6, u, v))) * 0.6 + periodicNoise(grid, 6, u, v);
                break;
            }
            f.at(x, y) = h;
        }
    return f;
}

// Pieces on a cols x rows grid, each edge with a round tab to one side; height falls
// towards the cuts over a few pixels.
Field puzzle(int width, int height, int cols, int rows, Lcg &random)
{
    std::vector<int> label(size_t(width) * height);
    std::vector<int> tabSide(size_t(cols) * rows * 2);
    for (int &s : tabSide)
        s = random.next() < 0.5 ? -1 : 1;
    const double cw = double(width) / cols, ch = double(height) / rows, r = std::min(cw, ch) * 0.2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int cx = int(x / cw), cy = int(y / ch);
            const double fx = x - cx * cw, fy = y - cy * ch;
            const int right = (cx + 1) % cols, below = (cy + 1) % rows;
            // An edge's side: above 0 the left (upper) piece's knob reaches into the right
            // (lower) cell, below 0 the other way; its centre sits 0.9 r inside that cell.
            const int leftSide = tabSide[size_t(cy * cols + cx) * 2];
            const int rightSide = tabSide[size_t(cy * cols + right) * 2];
            const int topSide = tabSide[size_t(cy * cols + cx) * 2 + 1];
            const int bottomSide = tabSide[size_t(below * cols + cx) * 2 + 1];
            int px = cx, py = cy;
            if (leftSide > 0 && std::hypot(fx - r * 0.9, fy - ch * 0.5) < r)
                px = (cx + cols - 1) % cols;
            else if (rightSide < 0 && std::hypot(fx - (cw - r * 0.9), fy - ch * 0.5) < r)
                px = right;
            else if (topSide > 0 && std::hypot(fx - cw * 0.5, fy - r * 0.9) < r)
                py = (cy + rows - 1) % rows;
            else if (bottomSide < 0 && std::hypot(fx - cw * 0.5, fy - (ch - r * 0.9)) < r)
                py = below;
            label[size_t(y) * width + x] = py * cols + px;
        }
    Field f(width, height);
    constexpr int reach = 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int own = label[size_t(y) * width + x];
            double nearest = reach + 1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = (x + dx + width) % width, ny = (y + dy + height) % height;
                    if (label[size_t(ny) * width + nx] != own)
                        nearest = std::min(nearest, std::hypot(dx, dy));
                }
            f.at(x, y) = std::min(1.0, nearest / (reach + 1));
        }
    return f;
}

} // namespace

int main()
{
    Lcg random{0x52454c46u};
    char name[32];
    for (int i = 0; i < 7; ++i) {
        Field f = metal(i, 160, random);
        std::snprintf(name, sizeof name, "2d_metal%02d.dat", i + 1);
        write(name, f, 3.0);
    }
    for (int i = 0; i < 4; ++i) {
        Field f = wave(i, 192, random);
        std::snprintf(name, sizeof name, "2d_wave%02d.dat", i + 1);
        write(name, f, 6.0);
    }
    const int widths[7] = {192, 144, 128, 192, 192, 144, 128}, heights[7] = {144, 192, 128, 192, 144, 192, 128};
    const int cols[7] = {4, 3, 3, 4, 8, 6, 5}, rows[7] = {3, 4, 3, 4, 6, 8, 5};
    for (int i = 0; i < 7; ++i) {
        Field f = puzzle(widths[i], heights[i], cols[i], rows[i], random);
        std::snprintf(name, sizeof name, "2d_puzzle%d.dat", i + 1);
        write(name, f, 1.5);
    }
    return 0;
}
