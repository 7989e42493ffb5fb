#include "core/blur.h"

#include "core/engine_init.h"
#include "core/params.h"
#include "core/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace blur_test {

void startEngine(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
}

template <typename T> std::vector<T> noise(size_t n, int lo, int hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(lo, hi);
    std::vector<T> v(n);
    for (T &x : v)
        x = T(dist(rng));
    return v;
}

MP_Params record(float kernelSize, float passes)
{
    MP_Params params{};
    params.p[0][0] = kernelSize;
    params.p[1][0] = passes;
    return params;
}

// ---- A direct reference: every window summed element by element, same means.

enum class Edge { Clamp, Wrap };
enum class Mean { Form16, Form24, Float };

int64_t indexAt(int64_t i, int n, Edge edge)
{
    if (edge == Edge::Wrap)
        return ((i % n) + n) % n;
    return std::clamp<int64_t>(i, 0, n - 1);
}

double applyMean(double sum, int n, Mean mean)
{
    const int64_t s = int64_t(sum);
    switch (mean) {
    case Mean::Form16:
        return double(((65536 / n) * (s >> 8)) >> 8);
    case Mean::Form24:
        return double(std::min<int64_t>(65535, ((16777816 / n) * s) >> 24));
    case Mean::Float:
        return sum / n;
    }
    return 0.0;
}

// One pass over a width x height image of `stride` values per pixel, blurring the listed
// channels; `even` is the box filter's window x - r + 1 .. x + r.
std::vector<double> referencePass(const std::vector<double> &in, int width, int height, int stride,
                                  const std::vector<int> &channels, int r, Edge edge, bool even, Mean mean)
{
    const int lo = even ? -r + 1 : -r;
    const int n = r - lo + 1;
    std::vector<double> mid = in;
    std::vector<double> out = in;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c : channels) {
                double s = 0;
                for (int i = lo; i <= r; ++i)
                    s += in[(size_t(y) * width + indexAt(x + i, width, edge)) * stride + c];
                mid[(size_t(y) * width + x) * stride + c] = applyMean(s, n, mean);
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c : channels) {
                double s = 0;
                for (int i = lo; i <= r; ++i)
                    s += mid[(size_t(indexAt(y + i, height, edge)) * width + x) * stride + c];
                out[(size_t(y) * width + x) * stride + c] = applyMean(s, n, mean);
            }
    return out;
}

struct Member {
    std::string name;
    int stride;
    std::vector<int> channels;
    Edge edge;
    bool even;
    Mean mean;
    // Runs the member with one pass of radius r on the image (values as doubles).
    std::function<std::vector<double>(const std::vector<double> &, int, int, int)> run;
};

template <typename T, typename Fn> std::vector<double> runTyped(const std::vector<double> &image, Fn &&fn)
{
    std::vector<T> src(image.begin(), image.end());
    std::vector<T> dst(src.size(), T(0));
    EXPECT_EQ(fn(src.data(), dst.data()), MP_SUCCESS);
    return std::vector<double>(dst.begin(), dst.end());
}

std::vector<Member> members()
{
    using V = const std::vector<double> &;
    return {
        {"ShortBuffer",
         1,
         {0},
         Edge::Clamp,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             const MP_Params p = record(float(r), 1.0f);
             return runTyped<int16_t>(im,
                                      [&](int16_t *s, int16_t *d) { return MP_BlurShortBuffer(w, h, s, d, 2, 2, &p); });
         }},
        {"UnsignedShortBuffer",
         1,
         {0},
         Edge::Wrap,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             const MP_Params p = record(float(r), 1.0f);
             return runTyped<int16_t>(
                 im, [&](int16_t *s, int16_t *d) { return MP_BlurUnsignedShortBuffer(w, h, s, d, 2, 2, &p); });
         }},
        {"UnsignedShortBufferSplit",
         1,
         {0},
         Edge::Wrap,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             const MP_Params p = record(float(r), 1.0f);
             return runTyped<uint16_t>(
                 im, [&](uint16_t *s, uint16_t *d) { return MP_BlurUnsignedShortBufferSplit(w, h, s, d, 2, 2, &p); });
         }},
        {"MT_ShortBufferKernelSize",
         1,
         {0},
         Edge::Clamp,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             return runTyped<int16_t>(
                 im, [&](int16_t *s, int16_t *d) { return MP_MT_BlurShortBufferKernelSize(r, 1, w, h, s, d, 2, 2); });
         }},
        {"MT_UnsignedShortBufferKernelSize",
         1,
         {0},
         Edge::Clamp,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             return runTyped<uint16_t>(im, [&](uint16_t *s, uint16_t *d) {
                 return MP_MT_BlurUnsignedShortBufferKernelSize(r, 1, w, h, s, d, 2, 2);
             });
         }},
        {"MT_RGB16BufferKernelSize",
         3,
         {0, 1, 2},
         Edge::Clamp,
         false,
         Mean::Form24,
         [](V im, int w, int h, int r) {
             return runTyped<uint16_t>(
                 im, [&](uint16_t *s, uint16_t *d) { return MP_MT_BlurRGB16BufferKernelSize(r, 1, w, h, s, d, 6, 6); });
         }},
        {"MT_RGB16RedBlue",
         3,
         {0, 2},
         Edge::Clamp,
         false,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             std::vector<uint16_t> src(im.begin(), im.end());
             std::vector<uint16_t> dst = src; // green must come back untouched
             EXPECT_EQ(MP_MT_BlurRGB16RedBlue(r, 1, w, h, src.data(), dst.data(), 6, 6), MP_SUCCESS);
             return std::vector<double>(dst.begin(), dst.end());
         }},
        {"MT_BoxFilterRGB16",
         3,
         {0, 1, 2},
         Edge::Clamp,
         true,
         Mean::Form16,
         [](V im, int w, int h, int r) {
             std::vector<uint16_t> work(im.size());
             return runTyped<uint16_t>(
                 im, [&](uint16_t *s, uint16_t *d) { return MP_MT_BoxFilterRGB16(r, 1, w, h, s, d, work.data()); });
         }},
        {"FloatBuffer",
         1,
         {0},
         Edge::Clamp,
         false,
         Mean::Float,
         [](V im, int w, int h, int r) {
             return runTyped<float>(im, [&](float *s, float *d) { return MP_BlurFloatBuffer(r, 1, w, h, s, d, 4, 4); });
         }},
    };
}

// Running sums against direct window sums, on tiny and odd sizes, with radii beyond the
// image and with more engine threads than rows or columns.
TEST(Blur, RunningSumsMatchDirectWindowSums)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {7, 3}, {3, 7}, {13, 11}};
    const int radii[] = {1, 2, 6, 40};
    for (int threads : {1, 8}) {
        startEngine(threads);
        for (const Member &m : members()) {
            for (auto [w, h] : sizes) {
                const auto ints = noise<int>(size_t(w) * h * m.stride, 0, 30000, unsigned(w * 31 + h));
                const std::vector<double> image(ints.begin(), ints.end());
                for (int radius : radii) {
                    int r = std::min(radius, w - 1);
                    if (m.even)
                        r = std::max(r, 1);
                    const auto expected = referencePass(image, w, h, m.stride, m.channels, r, m.edge, m.even, m.mean);
                    const auto actual = m.run(image, w, h, radius);
                    ASSERT_EQ(actual.size(), expected.size());
                    for (size_t i = 0; i < actual.size(); ++i) {
                        const double tolerance = m.mean == Mean::Float ? 0.5 : 0.0;
                        ASSERT_NEAR(actual[i], expected[i], tolerance)
                            << m.name << " " << w << "x" << h << " radius " << radius << " threads " << threads
                            << " value " << i;
                    }
                }
            }
        }
    }
}

// The unsigned members over rows long enough for a clamp-free interior and for the
// eight-value vertical steps, with values up to 65535 (where the 24-bit form saturates).
TEST(Blur, FullRangeUnsignedImagesMatchDirectWindowSums)
{
    const std::pair<int, int> sizes[] = {{67, 23}, {40, 9}, {9, 40}};
    for (int threads : {1, 3}) {
        startEngine(threads);
        for (const Member &m : members()) {
            if (m.name != "MT_UnsignedShortBufferKernelSize" && m.name != "MT_RGB16BufferKernelSize" &&
                m.name != "MT_BoxFilterRGB16" && m.name != "UnsignedShortBufferSplit")
                continue;
            for (auto [w, h] : sizes) {
                for (const int low : {0, 60000}) {
                    const auto ints = noise<int>(size_t(w) * h * m.stride, low, 65535, unsigned(w * 7 + h + low));
                    const std::vector<double> image(ints.begin(), ints.end());
                    for (int radius : {1, 4, 19}) {
                        int r = std::min(radius, w - 1);
                        if (m.even)
                            r = std::max(r, 1);
                        const auto expected =
                            referencePass(image, w, h, m.stride, m.channels, r, m.edge, m.even, m.mean);
                        ASSERT_EQ(m.run(image, w, h, radius), expected)
                            << m.name << " " << w << "x" << h << " radius " << radius << " from " << low << " threads "
                            << threads;
                    }
                }
            }
        }
    }
}

TEST(Blur, ConstantImagesLoseLowBitsAsTheFixedPointMeansDo)
{
    struct Case {
        const char *what;
        int width;
        int value;
        int expected; // after one pass: a horizontal and a vertical mean
    };
    // 16-bit form, r = 1: (21845 * (3000 >> 8)) >> 8 = 938 after the first mean, 853 after
    // the second. A 1-wide image keeps r = 0: 1000 >> 8 << 8 = 768. Negative sums shift
    // arithmetically: -1000 becomes -1024.
    const Case planes[] = {
        {"1000, r 1", 5, 1000, 853}, {"65535, r 1", 5, 65535, 65364}, {"1000, width 1", 1, 1000, 768}};
    for (const Case &c : planes) {
        std::vector<uint16_t> plane(size_t(c.width) * 4, uint16_t(c.value));
        ASSERT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(1, 1, c.width, 4, plane.data(), plane.data(), 2, 2), 0);
        for (uint16_t v : plane)
            ASSERT_EQ(v, c.expected) << c.what;
    }
    std::vector<int16_t> negative(20, int16_t(-1000));
    const MP_Params p = record(1.0f, 1.0f);
    ASSERT_EQ(MP_BlurShortBuffer(5, 4, negative.data(), negative.data(), 2, 2, &p), 0);
    for (int16_t v : negative)
        ASSERT_EQ(v, -1024);

    // 24-bit form: d = 16777816 / n, so 30000 gains 1 per mean, whatever the width.
    for (int width : {1, 5}) {
        std::vector<uint16_t> rgb(size_t(width) * 4 * 3, 30000);
        ASSERT_EQ(MP_MT_BlurRGB16Horizontal(1, width, 4, rgb.data(), rgb.data()), 0);
        EXPECT_EQ(rgb[0], 30001) << "width " << width;
        ASSERT_EQ(MP_MT_BlurRGB16BufferKernelSize(1, 1, width, 4, rgb.data(), rgb.data(), 6, 6), 0);
        EXPECT_EQ(rgb[0], 30003) << "width " << width;
    }
}

// Wrap continues across the left and right (and top and bottom) edges; clamp repeats the
// edge. A line in column 0 of an 8 x 4 plane, one pass of r = 1; values worked by hand.
TEST(Blur, WrapSpreadsAcrossTheEdgesAndClampDoesNot)
{
    const int w = 8, h = 4;
    std::vector<int16_t> line(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        line[size_t(y) * w] = 8000;
    const MP_Params p = record(1.0f, 1.0f);

    std::vector<int16_t> wrapped(line.size());
    std::vector<int16_t> clamped(line.size());
    ASSERT_EQ(MP_BlurUnsignedShortBuffer(w, h, line.data(), wrapped.data(), 2, 2, &p), 0);
    ASSERT_EQ(MP_BlurShortBuffer(w, h, line.data(), clamped.data(), 2, 2, &p), 0);
    const std::vector<int16_t> wrapRow = {2559, 2559, 0, 0, 0, 0, 0, 2559};
    const std::vector<int16_t> clampRow = {5205, 2559, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(std::vector<int16_t>(wrapped.begin() + y * w, wrapped.begin() + (y + 1) * w), wrapRow) << y;
        EXPECT_EQ(std::vector<int16_t>(clamped.begin() + y * w, clamped.begin() + (y + 1) * w), clampRow) << y;
    }

    // Top and bottom: a line in row 0 reaches the last row only when wrapping.
    std::vector<uint16_t> row0(size_t(w) * h, 0);
    std::fill(row0.begin(), row0.begin() + w, uint16_t(8000));
    const MP_Params one = record(1.0f, 1.0f);
    std::vector<uint16_t> split = row0;
    ASSERT_EQ(MP_BlurUnsignedShortBufferSplit(w, h, split.data(), split.data(), 2, 2, &one), 0);
    std::vector<uint16_t> clampedRows = row0;
    ASSERT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(1, 1, w, h, clampedRows.data(), clampedRows.data(), 2, 2), 0);
    EXPECT_GT(split[size_t(h - 1) * w], 0);
    EXPECT_EQ(clampedRows[size_t(h - 1) * w], 0);
}

// How each member spreads its kernel size over the passes, shown by composing single
// passes of the expected radii.
TEST(Blur, KernelSizeIsSpreadOverThePassesAsEachMemberSays)
{
    startEngine(4);
    const int w = 23, h = 9;
    const auto image = noise<uint16_t>(size_t(w) * h, 0, 65535, 7);
    std::vector<uint16_t> work(image.size());

    auto fixedTmp = [&](int kernelSize, int passes) {
        auto plane = image;
        EXPECT_EQ(MP_MT_BlurUnsignedShortBufferKernelSizeTmp(kernelSize, passes, w, h, plane.data(), plane.data(), 2, 2,
                                                             work.data()),
                  0);
        return plane;
    };
    auto radii = [&](std::vector<int> rs) {
        auto plane = image;
        for (int r : rs)
            MP_MT_BlurUnsignedShortBufferKernelSizeTmp(r, 1, w, h, plane.data(), plane.data(), 2, 2, work.data());
        return plane;
    };
    auto ceilSpread = [&](int kernelSize, int passes) {
        auto plane = image;
        EXPECT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(kernelSize, passes, w, h, plane.data(), plane.data(), 2, 2),
                  0);
        return plane;
    };
    auto split = [&](float kernelSize, float passes) {
        auto plane = image;
        const MP_Params p = record(kernelSize, passes);
        EXPECT_EQ(MP_BlurUnsignedShortBufferSplit(w, h, plane.data(), plane.data(), 2, 2, &p), 0);
        return plane;
    };
    auto splitRadii = [&](std::vector<int> rs) {
        auto plane = image;
        for (int r : rs) {
            const MP_Params p = record(float(r), 1.0f);
            MP_BlurUnsignedShortBufferSplit(w, h, plane.data(), plane.data(), 2, 2, &p);
        }
        return plane;
    };

    EXPECT_EQ(fixedTmp(5, 2), radii({2, 2}));
    EXPECT_EQ(fixedTmp(1, 2), image);
    EXPECT_EQ(ceilSpread(5, 2), radii({3, 2}));
    EXPECT_EQ(ceilSpread(1, 2), radii({1}));
    EXPECT_EQ(ceilSpread(7, 3), radii({3, 3, 1}));
    EXPECT_EQ(split(5, 2), splitRadii({3, 2}));
    EXPECT_EQ(split(1, 2), splitRadii({1}));
    // A pass count of 0 runs nothing rather than dividing by zero.
    EXPECT_EQ(ceilSpread(5, 0), image);
    EXPECT_EQ(split(5, 0), image);
}

// Every threaded member gives the single-thread result bit for bit, over several passes
// of an odd-sized image.
TEST(Blur, ThreadedMembersMatchOneThread)
{
    const int w = 61, h = 37;
    const auto rgb = noise<uint16_t>(size_t(w) * h * 3, 0, 65535, 3);
    const auto plane = noise<uint16_t>(size_t(w) * h, 0, 65535, 4);
    const auto signedPlane = noise<int16_t>(size_t(w) * h, -32768, 32767, 5);
    const auto floats = noise<int>(size_t(w) * h * 3, -5000, 70000, 6);

    auto runAll = [&] {
        std::vector<std::vector<double>> results;
        auto keep = [&](const auto &v) { results.emplace_back(v.begin(), v.end()); };
        std::vector<uint16_t> work(rgb.size());
        std::vector<int16_t> signedWork(plane.size());
        {
            std::vector<uint16_t> d(rgb.size());
            MP_MT_BlurRGB16BufferKernelSize(17, 3, w, h, rgb.data(), d.data(), 6, 6);
            keep(d);
            MP_MT_BlurRGB16BufferKernelSizeTmp(9, 2, w, h, rgb.data(), d.data(), 6, 6, work.data());
            keep(d);
            MP_MT_BlurRGB16Horizontal(11, w, h, rgb.data(), d.data());
            keep(d);
            MP_MT_BlurRGB16Vertical(11, w, h, rgb.data(), d.data());
            keep(d);
            MP_MT_BoxFilterRGB16(12, 2, w, h, rgb.data(), d.data(), work.data());
            keep(d);
            auto rb = rgb;
            MP_MT_BlurRGB16RedBlue(10, 2, w, h, rb.data(), rb.data(), 6, 6);
            keep(rb);
        }
        {
            auto d = signedPlane;
            MP_MT_BlurShortBufferKernelSize(30, 3, w, h, d.data(), d.data(), 2, 2);
            keep(d);
            d = signedPlane;
            MP_MT_BlurShortBufferKernelSizeTmp(8, 2, w, h, d.data(), d.data(), 2, 2, signedWork.data());
            keep(d);
            auto u = plane;
            MP_MT_BlurUnsignedShortBufferKernelSize(100, 3, w, h, u.data(), u.data(), 2, 2);
            keep(u);
        }
        {
            std::vector<float> f(floats.begin(), floats.end());
            MP_MT_BlurFloatRGBBufferKernelSize(14, 2, w, h, f.data(), f.data(), 12, 12);
            keep(f);
        }
        return results;
    };

    startEngine(1);
    const auto single = runAll();
    startEngine(7);
    const auto threaded = runAll();
    ASSERT_EQ(single.size(), threaded.size());
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_TRUE(single[i] == threaded[i]) << "member call " << i;
}

TEST(Blur, MemberSpecificBehaviour)
{
    startEngine(4);
    const int w = 9, h = 5;
    const auto rgb = noise<uint16_t>(size_t(w) * h * 3, 0, 65535, 11);

    // A per-pass radius of 0 copies the source when the images differ.
    std::vector<uint16_t> copy(rgb.size(), 7);
    EXPECT_EQ(MP_MT_BlurRGB16BufferKernelSize(1, 2, w, h, rgb.data(), copy.data(), 6, 6), 0);
    EXPECT_EQ(copy, rgb);

    // Red and blue only: the destination's green stays as it was.
    std::vector<uint16_t> redBlue(rgb.size(), 4321);
    EXPECT_EQ(MP_MT_BlurRGB16RedBlue(4, 1, w, h, rgb.data(), redBlue.data(), 6, 6), 0);
    for (size_t i = 1; i < redBlue.size(); i += 3)
        ASSERT_EQ(redBlue[i], 4321);

    // The float plane clamps its results at 0; float RGB keeps negative values.
    std::vector<float> negative(size_t(w) * h * 3, -2.0f);
    std::vector<float> plane(negative.begin(), negative.begin() + w * h);
    EXPECT_EQ(MP_BlurFloatBuffer(2, 1, w, h, plane.data(), plane.data(), 4, 4), 0);
    for (float v : plane)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(MP_MT_BlurFloatRGBBufferKernelSize(2, 1, w, h, negative.data(), negative.data(), 12, 12), 0);
    for (float v : negative)
        ASSERT_NEAR(v, -2.0f, 1e-5f);

    // Single-direction steps write nothing for a radius of 0; in place they see the
    // original values, as out of place.
    std::vector<uint16_t> untouched(rgb.size(), 9);
    EXPECT_EQ(MP_MT_BlurRGB16Horizontal(0, w, h, rgb.data(), untouched.data()), 0);
    EXPECT_EQ(MP_MT_BlurRGB16Vertical(-3, w, h, rgb.data(), untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<uint16_t>(rgb.size(), 9));
    for (bool horizontal : {true, false}) {
        auto step = horizontal ? MP_MT_BlurRGB16Horizontal : MP_MT_BlurRGB16Vertical;
        std::vector<uint16_t> apart(rgb.size());
        auto inPlace = rgb;
        step(3, w, h, rgb.data(), apart.data());
        step(3, w, h, inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, apart) << (horizontal ? "horizontal" : "vertical");
    }
}

// A vertical step on a narrow, tall picture keeps its reach down the columns: on a ramp of
// 100 a row, 3 x 400 pixels, radius 37 averages 75 rows (d = trunc(16777816 / 75) = 223704).
TEST(Blur, VerticalStepOfATallNarrowPictureKeepsItsReach)
{
    startEngine(4);
    const int w = 3, h = 400;
    std::vector<uint16_t> ramp(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int v = 0; v < w * 3; ++v)
            ramp[size_t(y) * w * 3 + v] = uint16_t(100 * y);
    std::vector<uint16_t> out(ramp.size());
    ASSERT_EQ(MP_MT_BlurRGB16Vertical(37, w, h, ramp.data(), out.data()), 0);
    // Row 0: 37 copies of row 0 and rows 0..37, 100 x 703 = 70300 -> (70300 x 223704) >> 24 = 937.
    // Row 200: rows 163..237, 1500000 -> 20000. Row 399: rows 362..399 and 37 copies of
    // row 399, 1445900 + 1476300 = 2922200 -> 38964.
    const struct {
        int row;
        uint16_t value;
    } worked[] = {{0, 937}, {200, 20000}, {399, 38964}};
    for (const auto &c : worked)
        for (int v = 0; v < w * 3; ++v)
            EXPECT_EQ(out[size_t(c.row) * w * 3 + v], c.value) << "row " << c.row << " value " << v;
    // The reach is cut at the picture's height, not its width.
    std::vector<uint16_t> cut(ramp.size()), whole(ramp.size());
    MP_MT_BlurRGB16Vertical(5000, w, h, ramp.data(), cut.data());
    MP_MT_BlurRGB16Vertical(h - 1, w, h, ramp.data(), whole.data());
    EXPECT_EQ(cut, whole);
}

TEST(Blur, BadArgumentsWriteNothing)
{
    std::vector<uint16_t> img(30, 5);
    std::vector<int16_t> s(10, 5);
    const MP_Params p = record(2.0f, 1.0f);
    // The size checks the callers rely on.
    EXPECT_EQ(MP_MT_BlurRGB16BufferKernelSize(2, 1, 0, 5, img.data(), img.data(), 6, 6), MP_BADSIZE);
    EXPECT_EQ(MP_MT_BlurRGB16BufferKernelSizeTmp(2, 1, 5, -1, img.data(), img.data(), 6, 6, img.data()), MP_BADSIZE);
    EXPECT_EQ(MP_MT_BlurRGB16Horizontal(2, -2, 5, img.data(), img.data()), MP_BADSIZE);
    EXPECT_EQ(MP_MT_BlurRGB16Vertical(2, 5, 0, img.data(), img.data()), MP_BADSIZE);
    // The other members refuse such sizes too instead of reading outside the image.
    EXPECT_EQ(MP_BlurShortBuffer(0, 5, s.data(), s.data(), 2, 2, &p), MP_BADSIZE);
    EXPECT_EQ(MP_BlurFloatBuffer(2, 1, 5, 0, nullptr, nullptr, 4, 4), MP_BADSIZE);
    // Missing work images: the ...Tmp members fail, the box filter quietly does nothing.
    EXPECT_EQ(MP_MT_BlurRGB16BufferKernelSizeTmp(2, 1, 2, 5, img.data(), img.data(), 6, 6, nullptr), MP_OUTOFMEMORY);
    EXPECT_EQ(MP_MT_BlurShortBufferKernelSizeTmp(2, 1, 2, 5, s.data(), s.data(), 2, 2, nullptr), MP_OUTOFMEMORY);
    EXPECT_EQ(MP_MT_BlurUnsignedShortBufferKernelSizeTmp(2, 1, 2, 5, img.data(), img.data(), 2, 2, nullptr),
              MP_OUTOFMEMORY);
    EXPECT_EQ(MP_MT_BoxFilterRGB16(2, 1, 2, 5, img.data(), img.data(), nullptr), MP_SUCCESS);
    EXPECT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(2, 1, 2, 5, nullptr, img.data(), 2, 2), MP_ZEROPOINTER);
    EXPECT_EQ(MP_BlurShortBuffer(2, 5, s.data(), s.data(), 2, 2, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(img, std::vector<uint16_t>(30, 5));
    EXPECT_EQ(s, std::vector<int16_t>(10, 5));
}

// Windows of more than 32768 values of 65535 overflow 32-bit sums, which the 24-bit form
// multiplies in full. A very wide image with a radius near its width still averages: by
// hand, n = 39999, d = 16777816 / n = 419, (419 * 39999 * 65535) >> 24 = 65466.
TEST(Blur, WideImagesWithHugeRadiiDoNotOverflow)
{
    startEngine(4);
    const int w = 20000, h = 2;
    std::vector<uint16_t> rgb(size_t(w) * h * 3, 65535);
    std::vector<uint16_t> out(rgb.size());
    ASSERT_EQ(MP_MT_BlurRGB16Horizontal(w - 1, w, h, rgb.data(), out.data()), 0);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 65466);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 65466);
}

} // namespace blur_test
