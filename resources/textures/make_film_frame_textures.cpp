// Draws the textures of the film frame and projection overlays into the current folder.
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_film_frame_textures.cpp -o /tmp/make_film_frame_textures
//   /tmp/make_film_frame_textures
//
// "an_frame01.dat" to "an_frame30.dat": 160 x 160 8-bit RGB (one byte a channel), grey
// frames multiplied onto the image ("Struktur (Filmrahmen)"): white where the picture shows,
// dark where the frame covers it. Film strips across and down with their sprocket holes,
// rounded borders, filed and scratched edges and slide mounts, each with its own margins.
// "an_obscura01.dat" to "an_obscura06.dat": 128 x 128 8-bit RGB, rooms seen from their
// open side ("Struktur (Projektion)"): red the brightness of the wall, green its depth
// (0 near, 1 at the back wall), blue 0.
// Rows run from the top, no header. The sizes are our own choice, small enough to ship
// with the program: the overlays read each texture's size from its slot and stretch it over
// the whole image.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kFrameSize = 160;
constexpr int kRoomSize = 128;

// A small fixed generator, so the files come out the same on every machine.
struct Lcg {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
    double range(double low, double high) { return low + (high - low) * next(); }
};

double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Smooth value noise along one axis, cells cells over 0..1.
struct Noise1 {
    std::vector<double> grid;
    explicit Noise1(int cells, Lcg &random) : grid(size_t(cells) + 1)
    {
        for (double &v : grid)
            v = random.next();
    }
    double at(double t) const
    {
        const int cells = int(grid.size()) - 1;
        t = std::clamp(t, 0.0, 1.0) * cells;
        const int i = std::min(int(t), cells - 1);
        return grid[size_t(i)] + (grid[size_t(i) + 1] - grid[size_t(i)]) * smooth(t - i);
    }
};

// Signed distance of (x, y) to a rounded rectangle centred at (cx, cy) with half sizes
// (hx, hy) and corner radius r: negative inside.
double roundedBox(double x, double y, double cx, double cy, double hx, double hy, double r)
{
    const double qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Coverage of a shape edge at signed distance d (pixels), softened over `soft` pixels.
double inside(double d, double soft)
{
    return 1.0 - smooth(d / soft + 0.5);
}

struct Grey {
    int size;
    std::vector<double> values; // R = G = B
    explicit Grey(int s, double v) : size(s), values(size_t(s) * size_t(s), v) {}
    double &at(int x, int y) { return values[size_t(y) * size_t(size) + size_t(x)]; }
};

// The picture window: the frame is dark outside it.
Grey framePicture(int index, Lcg &random)
{
    const int n = kFrameSize;
    const double c = (n - 1) * 0.5;
    const int style = index % 5;
    const double base = random.range(0.02, 0.12); // the frame's own darkness
    Grey grey(n, base);
    const double soft = random.range(0.8, 2.5);
    const double radius = random.range(2.0, 14.0);
    switch (style) {
    case 0:
    case 1: {
        // Film strip: dark bands on two sides carrying sprocket holes, the picture between.
        const double band = random.range(14.0, 22.0);
        const double margin = random.range(2.0, 6.0);
        const int holes = 6 + int(random.next() * 5.0);
        const double holeLong = n / double(holes) * random.range(0.35, 0.55);
        const double holeShort = band * random.range(0.35, 0.5);
        const double holeGrey = random.range(0.55, 0.9);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Across (style 0) the bands lie at top and bottom; down (style 1) left and right.
                const double along = style == 0 ? x : y, across = style == 0 ? y : x;
                const double a = style == 0 ? x : y, b = style == 0 ? y : x;
                double v = base;
                const double window = roundedBox(a, b, c, c, c - margin, c - band - margin, radius);
                v += (1.0 - base) * inside(window, soft);
                // Holes, centred in each band.
                const double pitch = n / double(holes);
                const double centreAlong = (std::floor(along / pitch) + 0.5) * pitch;
                for (const double centreAcross : {band * 0.5, n - 1 - band * 0.5}) {
                    const double hole =
                        roundedBox(along, across, centreAlong, centreAcross, holeLong * 0.5, holeShort * 0.5, 1.5);
                    v = std::max(v, base + (holeGrey - base) * inside(hole, 1.0));
                }
                grey.at(x, y) = v;
            }
        break;
    }
    case 2: {
        // Rounded border, sometimes with a thin line inside it.
        const double margin = random.range(6.0, 20.0);
        const bool line = random.next() < 0.5;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double d = roundedBox(x, y, c, c, c - margin, c - margin, radius + 4.0);
                double v = base + (1.0 - base) * inside(d, soft);
                if (line)
                    v *= 1.0 - 0.6 * inside(std::fabs(d + 4.0) - 0.6, 1.0);
                grey.at(x, y) = v;
            }
        break;
    }
    case 3: {
        // Filed edge: a ragged border with scratches running into the picture.
        const double margin = random.range(8.0, 16.0);
        const Noise1 top(24, random), bottom(24, random), left(24, random), right(24, random);
        const double rough = random.range(3.0, 8.0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double u = x / double(n - 1), w = y / double(n - 1);
                const double d =
                    std::max({margin + rough * top.at(u) - y, y - (n - 1 - margin - rough * bottom.at(u)),
                              margin + rough * left.at(w) - x, x - (n - 1 - margin - rough * right.at(w))});
                grey.at(x, y) = base + (1.0 - base) * inside(d, soft);
            }
        const int scratches = 4 + int(random.next() * 8.0);
        for (int s = 0; s < scratches; ++s) {
            const bool vertical = random.next() < 0.5;
            const double at = random.range(margin, n - 1 - margin);
            const double from = random.range(0.0, n * 0.6), length = random.range(n * 0.1, n * 0.5);
            const double dark = random.range(0.3, 0.7);
            for (int t = int(from); t < std::min(n, int(from + length)); ++t) {
                const int x = vertical ? int(at + 1.5 * std::sin(t * 0.05 + s)) : t;
                const int y = vertical ? t : int(at + 1.5 * std::sin(t * 0.05 + s));
                if (x >= 0 && x < n && y >= 0 && y < n)
                    grey.at(x, y) *= dark;
            }
        }
        break;
    }
    default: {
        // Slide mount: a lighter mount with a bevel round a rounded window.
        const double margin = random.range(14.0, 26.0);
        const double mount = random.range(0.25, 0.5);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double outer = roundedBox(x, y, c, c, c - 1.0, c - 1.0, 8.0);
                const double d = roundedBox(x, y, c, c, c - margin, c - margin * 0.8, radius);
                const double bevel = std::clamp(-d / 3.0 + 1.0, 0.0, 1.0) * (d > 0.0 ? 0.25 : 0.0);
                double v = base + (mount + bevel - base) * inside(outer, 1.5);
                v += (1.0 - v) * inside(d, soft);
                grey.at(x, y) = v;
            }
        break;
    }
    }
    // A few specks of dust on every frame.
    const int specks = int(random.next() * 12.0);
    for (int s = 0; s < specks; ++s) {
        const int x = int(random.next() * n), y = int(random.next() * n);
        grey.at(x, y) *= random.range(0.2, 0.7);
    }
    return grey;
}

// A room: red the wall brightness, green the depth.
std::vector<uint8_t> roomPicture(int index, Lcg &random)
{
    const int n = kRoomSize;
    // The back wall: a rectangle around the vanishing point, depth 1.
    const double cx = random.range(0.4, 0.6), cy = random.range(0.4, 0.55);
    const double hx = random.range(0.18, 0.3), hy = random.range(0.16, 0.28);
    const double back = random.range(0.55, 0.85);
    const double side = back * random.range(0.55, 0.8), floorLight = back * random.range(0.6, 0.9);
    const double ceiling = back * random.range(0.35, 0.6);
    const Noise1 plaster(32, random);
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(n) * size_t(n) * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            // How far out from the back wall the pixel lies: 1 on its edge, larger nearer.
            const double sx = std::fabs(u - cx) / hx, sy = std::fabs(v - cy) / hy;
            const double s = std::max(sx, sy);
            double depth, wall;
            if (s <= 1.0) {
                depth = 1.0;
                wall = back;
            } else {
                // Depth 0 where the ray from the vanishing point through the pixel leaves
                // the picture: s grows linearly along the ray.
                const double du = u - cx, dv = v - cy;
                const double tx = du > 0.0 ? (1.0 - cx) / du : (du < 0.0 ? -cx / du : 1e9);
                const double ty = dv > 0.0 ? (1.0 - cy) / dv : (dv < 0.0 ? -cy / dv : 1e9);
                const double edge = s * std::min(tx, ty);
                depth = std::clamp((1.0 / s - 1.0 / edge) / (1.0 - 1.0 / edge), 0.0, 1.0);
                if (sx >= sy)
                    wall = side * (0.7 + 0.3 * depth);
                else if (v > cy)
                    wall = floorLight * (0.8 + 0.2 * depth);
                else
                    wall = ceiling;
            }
            // Plaster texture and a lighter patch where the room's opening lets light in.
            wall *= 0.92 + 0.08 * plaster.at(std::fmod(u * 3.0 + v * 1.7 + index * 0.13, 1.0));
            wall += 0.15 * std::exp(-((u - cx) * (u - cx) + (v - cy + 0.1) * (v - cy + 0.1)) * 12.0);
            bytes.push_back(uint8_t(std::lround(std::clamp(wall, 0.0, 1.0) * 255.0)));
            bytes.push_back(uint8_t(std::lround(depth * 255.0)));
            bytes.push_back(0);
        }
    return bytes;
}

bool writeBytes(const std::vector<uint8_t> &bytes, const std::string &name)
{
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> greyBytes(const Grey &grey)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(grey.values.size() * 3);
    for (double v : grey.values) {
        const uint8_t b = uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        bytes.insert(bytes.end(), {b, b, b});
    }
    return bytes;
}

std::string numbered(const char *prefix, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.dat", prefix, i);
    return name;
}

} // namespace

int main()
{
    Lcg random{20261214u};
    bool ok = true;
    for (int i = 1; i <= 30; ++i)
        ok = writeBytes(greyBytes(framePicture(i - 1, random)), numbered("an_frame", i)) && ok;
    for (int i = 1; i <= 6; ++i)
        ok = writeBytes(roomPicture(i - 1, random), numbered("an_obscura", i)) && ok;
    if (!ok)
        std::fprintf(stderr, "make_film_frame_textures: a file could not be written\n");
    return ok ? 0 : 1;
}
