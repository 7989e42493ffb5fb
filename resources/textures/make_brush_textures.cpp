// Draws the brush textures of the brush-stroke operators into the current folder:
// "2d_pbrush01.dat" to "2d_pbrush32.dat" (64 x 64, bristle brushes) and "2d_Aquarell01.dat"
// to "2d_Aquarell16.dat" (128 x 128, watercolour blots). Each pixel is red, green and blue
// as unsigned 16-bit values, least significant byte first, rows from the top, no header.
// Not part of the build; run it again after changing a shape:
//   g++ -std=c++20 -O2 make_brush_textures.cpp -o /tmp/make_brush_textures
//   /tmp/make_brush_textures
//
// The operators read the high byte of the green sample as the brush's cover (0 outside,
// up to 255 where the paint lies thickest; below 4 counts as outside). All three channels
// hold the same value, so the thumbnails show the brush as grey.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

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

// Smooth periodic value noise over one turn: `cells` values around a circle.
struct RingNoise {
    std::vector<double> values;
    RingNoise(int cells, Lcg &random) : values(size_t(cells))
    {
        for (double &v : values)
            v = random.next();
    }
    double at(double turn) const
    {
        const int n = int(values.size());
        double t = turn - std::floor(turn);
        t *= n;
        const int i = int(t) % n;
        const double f = t - std::floor(t);
        const double s = f * f * (3.0 - 2.0 * f);
        return values[size_t(i)] * (1.0 - s) + values[size_t((i + 1) % n)] * s;
    }
};

// 1-D value noise on 0..1 with `cells` cells.
struct LineNoise {
    std::vector<double> values;
    LineNoise(int cells, Lcg &random) : values(size_t(cells) + 1)
    {
        for (double &v : values)
            v = random.next();
    }
    double at(double u) const
    {
        const int cells = int(values.size()) - 1;
        const double g = std::clamp(u, 0.0, 1.0) * cells;
        const int i = std::min(int(g), cells - 1);
        const double f = g - i;
        const double s = f * f * (3.0 - 2.0 * f);
        return values[size_t(i)] * (1.0 - s) + values[size_t(i) + 1] * s;
    }
};

double smoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Bristle brush b of 32: a dab whose outline runs from round to square, pressed along a
// direction of its own, its paint in streaks of bristles of varied fineness.
std::vector<double> bristleBrush(int b, int size)
{
    Lcg random{uint32_t(0x5EED0000u + 977u * uint32_t(b))};
    const double angle = kPi * random.next();
    const double squareness = 2.0 + 6.0 * double(b % 4) / 3.0; // superellipse exponent
    const double stretch = 0.65 + 0.35 * random.next();
    const int bristles = 6 + (b * 5) % 23;
    const LineNoise streaks(bristles, random);
    const LineNoise fine(bristles * 3, random);
    const RingNoise rim(12, random);
    const double gaps = 0.15 + 0.35 * double((b / 4) % 8) / 7.0;
    std::vector<double> cover(size_t(size) * size_t(size));
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5) / size * 2.0 - 1.0, py = (y + 0.5) / size * 2.0 - 1.0;
            // along the stroke (u) and across it (v)
            const double u = px * ca + py * sa, v = (-px * sa + py * ca) / stretch;
            const double r =
                std::pow(std::pow(std::fabs(u), squareness) + std::pow(std::fabs(v), squareness), 1.0 / squareness);
            const double edge = 0.88 + 0.1 * rim.at(std::atan2(v, u) / (2.0 * kPi));
            const double inside = 1.0 - smoothStep(edge - 0.2, edge, r);
            const double across = std::clamp((v * stretch + 1.0) * 0.5, 0.0, 1.0);
            const double streak = smoothStep(gaps, gaps + 0.3, 0.6 * streaks.at(across) + 0.4 * fine.at(across));
            // The paint thins out towards the end of the stroke.
            const double drag = 0.75 + 0.25 * smoothStep(1.0, -1.0, u);
            cover[size_t(y) * size_t(size) + size_t(x)] = inside * (0.25 + 0.75 * streak) * drag;
        }
    return cover;
}

// Watercolour blot w of 16: a wet patch with a frayed outline, lighter inside and darker
// where the paint dried at its rim, with a few blooms.
std::vector<double> watercolourBlot(int w, int size)
{
    Lcg random{uint32_t(0xA9A00000u + 7919u * uint32_t(w))};
    const RingNoise coarse(5 + w % 4, random);
    const RingNoise medium(13 + w % 5, random);
    const RingNoise finer(37, random);
    const double squash = 0.7 + 0.3 * random.next();
    const double turn = kPi * random.next();
    const double rimDark = 0.2 + 0.5 * double(w % 4) / 3.0;
    struct Bloom {
        double x, y, radius;
    };
    std::vector<Bloom> blooms(size_t(1 + w % 3));
    for (Bloom &bloom : blooms)
        bloom = {random.next() * 0.8 - 0.4, random.next() * 0.8 - 0.4, 0.12 + 0.18 * random.next()};
    std::vector<double> cover(size_t(size) * size_t(size));
    const double ca = std::cos(turn), sa = std::sin(turn);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5) / size * 2.0 - 1.0, py = (y + 0.5) / size * 2.0 - 1.0;
            const double u = px * ca + py * sa, v = (-px * sa + py * ca) / squash;
            const double r = std::hypot(u, v);
            const double a = std::atan2(v, u) / (2.0 * kPi);
            const double edge = 0.62 + 0.2 * coarse.at(a) + 0.1 * medium.at(a) + 0.05 * finer.at(a);
            const double inside = 1.0 - smoothStep(edge - 0.05, edge, r);
            const double toRim = std::clamp(r / edge, 0.0, 1.0);
            double paint = (1.0 - rimDark) + rimDark * std::pow(toRim, 6.0);
            for (const Bloom &bloom : blooms) {
                const double d = std::hypot(px - bloom.x, py - bloom.y) / bloom.radius;
                if (d < 1.0)
                    paint *= 0.75 + 0.25 * smoothStep(0.4, 1.0, d) + 0.15 * smoothStep(0.8, 1.0, d);
            }
            cover[size_t(y) * size_t(size) + size_t(x)] = inside * std::clamp(paint, 0.0, 1.0);
        }
    return cover;
}

bool write(const char *name, const std::vector<double> &cover)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(cover.size() * 6);
    for (const double c : cover) {
        const int value = int(std::lround(std::clamp(c, 0.0, 1.0) * 65535.0));
        for (int channel = 0; channel < 3; ++channel) {
            bytes.push_back(static_cast<unsigned char>(value & 0xFF));
            bytes.push_back(static_cast<unsigned char>(value >> 8));
        }
    }
    FILE *file = std::fopen(name, "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main()
{
    char name[32];
    for (int b = 0; b < 32; ++b) {
        std::snprintf(name, sizeof name, "2d_pbrush%02d.dat", b + 1);
        if (!write(name, bristleBrush(b, 64)))
            return 1;
    }
    for (int w = 0; w < 16; ++w) {
        std::snprintf(name, sizeof name, "2d_Aquarell%02d.dat", w + 1);
        if (!write(name, watercolourBlot(w, 128)))
            return 1;
    }
    return 0;
}
