// Draws the pictures of the overlay operators into the current folder: the flags
// "cd0_flag01.dat" to "cd0_flag32.dat" (64 x 48), the football motifs "cd0_motiv_01.dat" to
// "cd0_motiv_10.dat" (96 x 72) and the Halloween motifs "cd2_hwmotiv01.dat" to
// "cd2_hwmotiv18.dat" (96 x 96); red, green and blue as one byte each, rows from the top, no
// header. Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -O2 make_overlay_textures.cpp -o /tmp/make_overlay_textures
//   /tmp/make_overlay_textures
//
// The flags are invented designs of stripes, crosses, triangles, discs and stars; the
// flag overlay stretches them over the picture, so they stay plain geometry that holds up
// when enlarged. The motifs are multiplied into the picture: light grounds keep it, the
// dark and coloured shapes tint and darken it. The pictures are small, as the operators
// sample them bilinearly at the slot's own size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Points in picture units: u across 0..1, v down 0..1 (v scaled by the aspect ratio where
// a shape must stay round).
using Shape = std::function<bool(double u, double v)>;

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;

    Canvas(int w, int h, Rgb ground) : width(w), height(h), pixels(size_t(w) * size_t(h), ground) {}

    // Paints `shape` in `colour`, each pixel by the share of its 4 x 4 samples inside.
    void paint(const Shape &shape, Rgb colour)
    {
        constexpr int kSamples = 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        inside += shape((x + (sx + 0.5) / kSamples) / width, (y + (sy + 0.5) / kSamples) / height);
                if (inside == 0)
                    continue;
                const double k = double(inside) / (kSamples * kSamples);
                Rgb &p = pixels[size_t(y) * size_t(width) + size_t(x)];
                p = {p.r + (colour.r - p.r) * k, p.g + (colour.g - p.g) * k, p.b + (colour.b - p.b) * k};
            }
    }

    bool write(const std::string &name) const
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(pixels.size() * 3);
        for (const Rgb &p : pixels)
            for (double c : {p.r, p.g, p.b})
                bytes.push_back(uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)));
        std::FILE *file = std::fopen(name.c_str(), "wb");
        if (!file)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }
};

// ---- Shapes

Shape rect(double u0, double v0, double u1, double v1)
{
    return [=](double u, double v) { return u >= u0 && u < u1 && v >= v0 && v < v1; };
}

// An ellipse about (cu, cv) with half-axes ru, rv in picture units.
Shape ellipse(double cu, double cv, double ru, double rv)
{
    return [=](double u, double v) {
        const double a = (u - cu) / ru, b = (v - cv) / rv;
        return a * a + b * b <= 1.0;
    };
}

// A polygon by the even-odd rule.
Shape polygon(std::vector<std::pair<double, double>> points)
{
    return [points = std::move(points)](double u, double v) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [ui, vi] = points[i];
            const auto [uj, vj] = points[j];
            if ((vi > v) != (vj > v) && u < (uj - ui) * (v - vi) / (vj - vi) + ui)
                inside = !inside;
        }
        return inside;
    };
}

// A star of `tips` points about (cu, cv), outer radius r across, aspect h / w of the picture.
Shape star(double cu, double cv, double r, double aspect, int tips = 5, double turn = 0.0)
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = turn - kPi / 2 + i * kPi / tips;
        const double radius = i % 2 == 0 ? r : r * 0.4;
        points.emplace_back(cu + radius * std::cos(a), cv + radius * std::sin(a) / aspect);
    }
    return polygon(points);
}

// A band of half-width t (in u units) along the segment from (u0, v0) to (u1, v1).
Shape segment(double u0, double v0, double u1, double v1, double t)
{
    return [=](double u, double v) {
        const double du = u1 - u0, dv = v1 - v0;
        const double k = std::clamp(((u - u0) * du + (v - v0) * dv) / (du * du + dv * dv), 0.0, 1.0);
        const double eu = u - (u0 + k * du), ev = v - (v0 + k * dv);
        return eu * eu + ev * ev <= t * t;
    };
}

Shape unite(Shape a, Shape b)
{
    return [=](double u, double v) { return a(u, v) || b(u, v); };
}

Shape cut(Shape a, Shape b)
{
    return [=](double u, double v) { return a(u, v) && !b(u, v); };
}

// ---- Flags

const Rgb kFlagColours[] = {
    {0.80, 0.10, 0.12}, {0.05, 0.20, 0.55}, {0.98, 0.98, 0.96}, {0.10, 0.55, 0.25}, {0.98, 0.78, 0.10},
    {0.05, 0.05, 0.06}, {0.45, 0.75, 0.95}, {0.95, 0.45, 0.10}, {0.50, 0.10, 0.45}, {0.55, 0.05, 0.10},
};
constexpr int kFlagColourCount = int(sizeof kFlagColours / sizeof kFlagColours[0]);

Canvas flag(int index)
{
    constexpr int kWidth = 64, kHeight = 48;
    constexpr double kAspect = double(kHeight) / kWidth;
    // Three colours that differ from one another.
    const Rgb a = kFlagColours[(index * 3) % kFlagColourCount];
    const int second = (index * 7 + 2) % kFlagColourCount;
    const Rgb b = kFlagColours[second == (index * 3) % kFlagColourCount ? (second + 1) % kFlagColourCount : second];
    const Rgb c = kFlagColours[(index * 3 + 5) % kFlagColourCount];
    Canvas canvas(kWidth, kHeight, a);
    switch (index % 8) {
    case 0: // three horizontal bands
        canvas.paint(rect(0, 1.0 / 3, 1, 2.0 / 3), b);
        canvas.paint(rect(0, 2.0 / 3, 1, 1), c);
        break;
    case 1: // three vertical bands
        canvas.paint(rect(1.0 / 3, 0, 2.0 / 3, 1), b);
        canvas.paint(rect(2.0 / 3, 0, 1, 1), c);
        break;
    case 2: // an off-centre cross with a border
        canvas.paint(unite(rect(0.28, 0, 0.44, 1), rect(0, 0.38, 1, 0.62)), b);
        canvas.paint(unite(rect(0.32, 0, 0.40, 1), rect(0, 0.44, 1, 0.56)), c);
        break;
    case 3: // a diagonal cross with a disc where its arms meet
        canvas.paint(unite(segment(0, 0, 1, 1, 0.08), segment(0, 1, 1, 0, 0.08)), b);
        canvas.paint(ellipse(0.5, 0.5, 0.14 * kAspect, 0.14), c);
        break;
    case 4: // a triangle at the hoist over two bands
        canvas.paint(rect(0, 0.5, 1, 1), b);
        canvas.paint(polygon({{0, 0}, {0.45, 0.5}, {0, 1}}), c);
        break;
    case 5: // a disc in the middle
        canvas.paint(ellipse(0.5, 0.5, 0.22 * kAspect, 0.22), b);
        break;
    case 6: // stripes with a star in the canton
        for (int s = 1; s < 7; s += 2)
            canvas.paint(rect(0, s / 7.0, 1, (s + 1) / 7.0), b);
        canvas.paint(rect(0, 0, 0.42, 4.0 / 7), c);
        canvas.paint(star(0.21, 2.0 / 7, 0.14, kAspect), a);
        break;
    default: // quarters with a star in the middle
        canvas.paint(unite(rect(0.5, 0, 1, 0.5), rect(0, 0.5, 0.5, 1)), b);
        canvas.paint(star(0.5, 0.5, 0.2, kAspect, 5 + index % 3), c);
        break;
    }
    // Every flag carries a small emblem at the top of the hoist, a disc on the first half
    // and a star on the second, so that no two are alike and none is a flag in use.
    const int emblem = (index + 4) % kFlagColourCount == (index * 3) % kFlagColourCount
                           ? (index + 5) % kFlagColourCount
                           : (index + 4) % kFlagColourCount;
    if (index >= 16)
        canvas.paint(star(0.12, 0.15, 0.07, kAspect, 6), kFlagColours[emblem]);
    else
        canvas.paint(ellipse(0.12, 0.15, 0.06 * kAspect, 0.06), kFlagColours[emblem]);
    return canvas;
}

// ---- Football motifs

constexpr Rgb kWhite{1.0, 1.0, 1.0}, kGrass{0.30, 0.62, 0.25}, kDark{0.10, 0.10, 0.12};

// A ball of radius r (in v units) at (cu, cv): white with a dark middle patch and five
// patches around it.
void ball(Canvas &canvas, double cu, double cv, double r)
{
    const double aspect = double(canvas.height) / canvas.width;
    canvas.paint(ellipse(cu, cv, r * aspect, r), kWhite);
    canvas.paint(star(cu, cv, r * 0.38 * aspect, aspect, 5), kDark);
    canvas.paint(ellipse(cu, cv, r * 0.22 * aspect, r * 0.22), kDark);
    for (int i = 0; i < 5; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 5;
        const double pu = cu + std::cos(a) * r * 0.85 * aspect, pv = cv + std::sin(a) * r * 0.85;
        canvas.paint(cut(ellipse(pu, pv, r * 0.25 * aspect, r * 0.25),
                         [=](double u, double v) {
                             const double a2 = (u - cu) / (r * aspect), b2 = (v - cv) / r;
                             return a2 * a2 + b2 * b2 > 1.0;
                         }),
                     kDark);
    }
    // The outline.
    canvas.paint(cut(ellipse(cu, cv, r * aspect, r), ellipse(cu, cv, r * 0.94 * aspect, r * 0.94)), kDark);
}

Canvas footballMotif(int index)
{
    constexpr int kWidth = 96, kHeight = 72;
    constexpr double kAspect = double(kHeight) / kWidth;
    const Rgb sky{0.92, 0.95, 1.0};
    Canvas canvas(kWidth, kHeight, sky);
    switch (index) {
    case 0: // a ball on the grass
        canvas.paint(rect(0, 0.7, 1, 1), kGrass);
        ball(canvas, 0.5, 0.52, 0.3);
        break;
    case 1: // the pitch from above
        canvas = Canvas(kWidth, kHeight, kGrass);
        for (int s = 0; s < 8; s += 2)
            canvas.paint(rect(s / 8.0, 0, (s + 1) / 8.0, 1), {0.34, 0.68, 0.28});
        canvas.paint(cut(rect(0.05, 0.07, 0.95, 0.93), rect(0.065, 0.09, 0.935, 0.91)), kWhite);
        canvas.paint(rect(0.495, 0.07, 0.505, 0.93), kWhite);
        canvas.paint(cut(ellipse(0.5, 0.5, 0.15 * kAspect, 0.15), ellipse(0.5, 0.5, 0.13 * kAspect, 0.13)), kWhite);
        canvas.paint(cut(rect(0.05, 0.3, 0.18, 0.7), rect(0.065, 0.32, 0.165, 0.68)), kWhite);
        canvas.paint(cut(rect(0.82, 0.3, 0.95, 0.7), rect(0.835, 0.32, 0.935, 0.68)), kWhite);
        break;
    case 2: // a goal with its net
        canvas.paint(rect(0, 0.75, 1, 1), kGrass);
        for (int i = 0; i <= 12; ++i) {
            canvas.paint(rect(0.15 + i * 0.7 / 12 - 0.003, 0.25, 0.15 + i * 0.7 / 12 + 0.003, 0.78), {0.6, 0.6, 0.65});
            if (i <= 8)
                canvas.paint(rect(0.15, 0.25 + i * 0.53 / 8 - 0.004, 0.85, 0.25 + i * 0.53 / 8 + 0.004),
                             {0.6, 0.6, 0.65});
        }
        canvas.paint(
            unite(unite(rect(0.13, 0.22, 0.16, 0.8), rect(0.84, 0.22, 0.87, 0.8)), rect(0.13, 0.22, 0.87, 0.26)),
            kWhite);
        ball(canvas, 0.62, 0.62, 0.12);
        break;
    case 3: // balls scattered over the ground
        for (int i = 0; i < 9; ++i)
            ball(canvas, 0.15 + (i % 3) * 0.35, 0.18 + (i / 3) * 0.32, 0.11 + 0.02 * (i % 2));
        break;
    case 4: // scarf stripes with a ball
        for (int s = 0; s < 6; ++s)
            canvas.paint(segment(-0.2 + s * 0.25, 1.1, 0.3 + s * 0.25, -0.1, 0.05),
                         s % 2 ? Rgb{0.85, 0.15, 0.15} : Rgb{0.95, 0.95, 0.95});
        ball(canvas, 0.5, 0.5, 0.25);
        break;
    case 5: // a shirt with a number-like mark
        canvas.paint(polygon({{0.3, 0.15},
                              {0.42, 0.1},
                              {0.58, 0.1},
                              {0.7, 0.15},
                              {0.85, 0.35},
                              {0.75, 0.45},
                              {0.68, 0.38},
                              {0.68, 0.9},
                              {0.32, 0.9},
                              {0.32, 0.38},
                              {0.25, 0.45},
                              {0.15, 0.35}}),
                     {0.15, 0.30, 0.75});
        canvas.paint(unite(rect(0.44, 0.35, 0.47, 0.7), rect(0.52, 0.35, 0.56, 0.7)), kWhite);
        break;
    case 6: // a cup
        canvas.paint(cut(ellipse(0.5, 0.3, 0.22 * kAspect * 1.3, 0.22), rect(0, 0, 1, 0.3)), {0.85, 0.65, 0.15});
        canvas.paint(rect(0.39, 0.2, 0.61, 0.3), {0.85, 0.65, 0.15});
        canvas.paint(cut(ellipse(0.36, 0.36, 0.1 * kAspect, 0.1), ellipse(0.36, 0.36, 0.06 * kAspect, 0.06)),
                     {0.85, 0.65, 0.15});
        canvas.paint(cut(ellipse(0.64, 0.36, 0.1 * kAspect, 0.1), ellipse(0.64, 0.36, 0.06 * kAspect, 0.06)),
                     {0.85, 0.65, 0.15});
        canvas.paint(rect(0.47, 0.5, 0.53, 0.72), {0.75, 0.55, 0.1});
        canvas.paint(rect(0.38, 0.72, 0.62, 0.82), {0.35, 0.2, 0.1});
        break;
    case 7: // a ball in flight
        canvas.paint(rect(0, 0.85, 1, 1), kGrass);
        for (int i = 0; i < 4; ++i)
            canvas.paint(segment(0.08, 0.35 + i * 0.08, 0.5, 0.3 + i * 0.08, 0.008), {0.6, 0.65, 0.75});
        ball(canvas, 0.66, 0.42, 0.22);
        break;
    case 8: // a corner flag
        canvas.paint(rect(0, 0.7, 1, 1), kGrass);
        canvas.paint(cut(ellipse(0.3, 0.78, 0.25 * kAspect * 2, 0.25), ellipse(0.3, 0.78, 0.23 * kAspect * 2, 0.23)),
                     kWhite);
        canvas.paint(rect(0.29, 0.15, 0.31, 0.78), {0.95, 0.85, 0.2});
        canvas.paint(polygon({{0.31, 0.15}, {0.55, 0.24}, {0.31, 0.33}}), {0.9, 0.2, 0.1});
        break;
    default: // a scoreboard
        canvas = Canvas(kWidth, kHeight, {0.15, 0.2, 0.3});
        canvas.paint(rect(0.1, 0.2, 0.9, 0.8), kDark);
        for (int d = 0; d < 2; ++d) {
            const double u0 = d == 0 ? 0.2 : 0.62;
            canvas.paint(cut(rect(u0, 0.3, u0 + 0.18, 0.7), rect(u0 + 0.04, 0.36, u0 + 0.14, 0.64)), {1.0, 0.8, 0.2});
        }
        canvas.paint(rect(0.47, 0.48, 0.53, 0.53), {1.0, 0.8, 0.2});
        break;
    }
    return canvas;
}

// ---- Halloween motifs

constexpr Rgb kPumpkin{0.95, 0.50, 0.08}, kNight{0.12, 0.10, 0.25}, kMoon{1.0, 0.92, 0.6}, kBlack{0.05, 0.04, 0.06};

void pumpkin(Canvas &canvas, double cu, double cv, double r)
{
    for (int i = -1; i <= 1; ++i)
        canvas.paint(ellipse(cu + i * r * 0.45, cv, r * 0.6, r * 0.8), i == 0 ? kPumpkin : Rgb{0.88, 0.42, 0.05});
    canvas.paint(rect(cu - r * 0.08, cv - r * 1.0, cu + r * 0.08, cv - r * 0.7), {0.3, 0.45, 0.1});
    canvas.paint(polygon({{cu - r * 0.45, cv - r * 0.2}, {cu - r * 0.25, cv - r * 0.45}, {cu - r * 0.1, cv - r * 0.2}}),
                 kBlack);
    canvas.paint(polygon({{cu + r * 0.1, cv - r * 0.2}, {cu + r * 0.25, cv - r * 0.45}, {cu + r * 0.45, cv - r * 0.2}}),
                 kBlack);
    canvas.paint(cut(ellipse(cu, cv + r * 0.2, r * 0.5, r * 0.35), rect(0, 0, 1, cv + r * 0.2)), kBlack);
}

void ghost(Canvas &canvas, double cu, double cv, double r)
{
    canvas.paint(unite(ellipse(cu, cv - r * 0.3, r * 0.6, r * 0.6), polygon({{cu - r * 0.6, cv - r * 0.3},
                                                                             {cu + r * 0.6, cv - r * 0.3},
                                                                             {cu + r * 0.6, cv + r},
                                                                             {cu + r * 0.3, cv + r * 0.8},
                                                                             {cu, cv + r},
                                                                             {cu - r * 0.3, cv + r * 0.8},
                                                                             {cu - r * 0.6, cv + r}})),
                 {0.97, 0.97, 1.0});
    canvas.paint(unite(ellipse(cu - r * 0.22, cv - r * 0.35, r * 0.1, r * 0.15),
                       ellipse(cu + r * 0.22, cv - r * 0.35, r * 0.1, r * 0.15)),
                 kBlack);
}

void bat(Canvas &canvas, double cu, double cv, double r)
{
    canvas.paint(polygon({{cu - r, cv - r * 0.2},
                          {cu - r * 0.7, cv + r * 0.1},
                          {cu - r * 0.45, cv},
                          {cu - r * 0.2, cv + r * 0.2},
                          {cu - r * 0.08, cv - r * 0.15},
                          {cu - r * 0.06, cv - r * 0.3},
                          {cu, cv - r * 0.2},
                          {cu + r * 0.06, cv - r * 0.3},
                          {cu + r * 0.08, cv - r * 0.15},
                          {cu + r * 0.2, cv + r * 0.2},
                          {cu + r * 0.45, cv},
                          {cu + r * 0.7, cv + r * 0.1},
                          {cu + r, cv - r * 0.2},
                          {cu + r * 0.3, cv - r * 0.15},
                          {cu, cv + r * 0.25},
                          {cu - r * 0.3, cv - r * 0.15}}),
                 kBlack);
}

void web(Canvas &canvas, double cu, double cv, double r)
{
    const Rgb silk{0.85, 0.85, 0.9};
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        canvas.paint(segment(cu, cv, cu + std::cos(a) * r, cv + std::sin(a) * r, 0.006), silk);
    }
    for (int ring = 1; ring <= 4; ++ring)
        for (int i = 0; i < 8; ++i) {
            const double a0 = i * kPi / 4, a1 = (i + 1) * kPi / 4, d = r * ring / 4.5;
            canvas.paint(segment(cu + std::cos(a0) * d, cv + std::sin(a0) * d, cu + std::cos(a1) * d,
                                 cv + std::sin(a1) * d, 0.005),
                         silk);
        }
}

void witchHat(Canvas &canvas, double cu, double cv, double r)
{
    canvas.paint(ellipse(cu, cv + r * 0.5, r, r * 0.15), kBlack);
    canvas.paint(polygon({{cu - r * 0.45, cv + r * 0.5}, {cu + r * 0.1, cv - r}, {cu + r * 0.45, cv + r * 0.5}}),
                 kBlack);
    canvas.paint(rect(cu - r * 0.4, cv + r * 0.3, cu + r * 0.4, cv + r * 0.42), {0.5, 0.2, 0.6});
}

void cat(Canvas &canvas, double cu, double cv, double r)
{
    canvas.paint(ellipse(cu, cv + r * 0.4, r * 0.5, r * 0.6), kBlack);
    canvas.paint(ellipse(cu, cv - r * 0.35, r * 0.32, r * 0.3), kBlack);
    canvas.paint(
        polygon({{cu - r * 0.3, cv - r * 0.45}, {cu - r * 0.25, cv - r * 0.85}, {cu - r * 0.05, cv - r * 0.6}}),
        kBlack);
    canvas.paint(
        polygon({{cu + r * 0.3, cv - r * 0.45}, {cu + r * 0.25, cv - r * 0.85}, {cu + r * 0.05, cv - r * 0.6}}),
        kBlack);
    canvas.paint(unite(ellipse(cu - r * 0.12, cv - r * 0.38, r * 0.06, r * 0.04),
                       ellipse(cu + r * 0.12, cv - r * 0.38, r * 0.06, r * 0.04)),
                 {0.9, 0.9, 0.2});
    canvas.paint(segment(cu + r * 0.4, cv + r * 0.9, cu + r * 0.8, cv + r * 0.3, 0.025), kBlack);
}

void tombstone(Canvas &canvas, double cu, double cv, double r)
{
    const Rgb stone{0.55, 0.55, 0.6};
    canvas.paint(
        unite(ellipse(cu, cv - r * 0.3, r * 0.45, r * 0.45), rect(cu - r * 0.45, cv - r * 0.3, cu + r * 0.45, cv + r)),
        stone);
    canvas.paint(unite(rect(cu - r * 0.05, cv - r * 0.45, cu + r * 0.05, cv + r * 0.2),
                       rect(cu - r * 0.2, cv - r * 0.25, cu + r * 0.2, cv - r * 0.15)),
                 {0.35, 0.35, 0.4});
}

void skull(Canvas &canvas, double cu, double cv, double r)
{
    const Rgb bone{0.95, 0.93, 0.85};
    canvas.paint(unite(ellipse(cu, cv - r * 0.1, r * 0.6, r * 0.6),
                       rect(cu - r * 0.35, cv + r * 0.2, cu + r * 0.35, cv + r * 0.6)),
                 bone);
    canvas.paint(unite(ellipse(cu - r * 0.24, cv - r * 0.05, r * 0.16, r * 0.18),
                       ellipse(cu + r * 0.24, cv - r * 0.05, r * 0.16, r * 0.18)),
                 kBlack);
    canvas.paint(polygon({{cu, cv + r * 0.12}, {cu - r * 0.08, cv + r * 0.3}, {cu + r * 0.08, cv + r * 0.3}}), kBlack);
    for (int t = -2; t <= 2; ++t)
        canvas.paint(rect(cu + t * r * 0.12 - r * 0.015, cv + r * 0.42, cu + t * r * 0.12 + r * 0.015, cv + r * 0.6),
                     kBlack);
}

void candle(Canvas &canvas, double cu, double cv, double r)
{
    canvas.paint(rect(cu - r * 0.15, cv - r * 0.3, cu + r * 0.15, cv + r), {0.95, 0.92, 0.8});
    canvas.paint(ellipse(cu, cv - r * 0.5, r * 0.09, r * 0.2), {1.0, 0.7, 0.1});
    canvas.paint(ellipse(cu, cv - r * 0.45, r * 0.04, r * 0.1), {1.0, 0.95, 0.6});
}

Canvas halloweenMotif(int index)
{
    constexpr int kSize = 96;
    // The first nine on a pale ground, the others at night with a moon.
    const bool night = index >= 9;
    Canvas canvas(kSize, kSize, night ? kNight : Rgb{1.0, 0.96, 0.88});
    if (night) {
        canvas.paint(ellipse(0.78, 0.2, 0.12, 0.12), kMoon);
        for (int s = 0; s < 7; ++s)
            canvas.paint(star(0.08 + s * 0.13, 0.08 + ((s * 37) % 10) * 0.03, 0.015, 1.0), kMoon);
    }
    switch (index % 9) {
    case 0:
        pumpkin(canvas, 0.5, 0.58, 0.32);
        break;
    case 1:
        ghost(canvas, 0.5, 0.5, 0.38);
        break;
    case 2:
        bat(canvas, 0.5, 0.5, 0.4);
        bat(canvas, 0.25, 0.2, 0.12);
        break;
    case 3:
        web(canvas, 0.5, 0.5, 0.45);
        canvas.paint(ellipse(0.62, 0.65, 0.05, 0.06), kBlack);
        canvas.paint(segment(0.62, 0.5, 0.62, 0.6, 0.004), kBlack);
        break;
    case 4:
        witchHat(canvas, 0.5, 0.55, 0.4);
        break;
    case 5:
        cat(canvas, 0.5, 0.52, 0.38);
        break;
    case 6:
        canvas.paint(rect(0, 0.85, 1, 1), {0.2, 0.3, 0.15});
        tombstone(canvas, 0.3, 0.6, 0.25);
        tombstone(canvas, 0.7, 0.65, 0.2);
        break;
    case 7:
        skull(canvas, 0.5, 0.48, 0.38);
        break;
    default:
        for (int c = 0; c < 3; ++c)
            candle(canvas, 0.25 + c * 0.25, 0.6 + (c % 2) * 0.08, 0.3 - (c % 2) * 0.05);
        pumpkin(canvas, 0.8, 0.85, 0.1);
        break;
    }
    return canvas;
}

std::string numbered(const char *pattern, int i)
{
    char name[40];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

} // namespace

int main()
{
    for (int i = 0; i < 32; ++i)
        if (!flag(i).write(numbered("cd0_flag%02d.dat", i + 1)))
            return 1;
    for (int i = 0; i < 10; ++i)
        if (!footballMotif(i).write(numbered("cd0_motiv_%02d.dat", i + 1)))
            return 1;
    for (int i = 0; i < 18; ++i)
        if (!halloweenMotif(i).write(numbered("cd2_hwmotiv%02d.dat", i + 1)))
            return 1;
    return 0;
}
