#include "core/blur.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/simd_dispatch.h"
#include "core/stencil_settings.h"
#include "core/stencils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace stencils_test
{

class Stencils : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
    void TearDown() override { MP_UI_SetStencilMatchQuality(0); }
};

using Image = std::vector<uint16_t>;

Image flatImage(int w, int h, uint16_t v)
{
    return Image(size_t(w) * size_t(h) * 3, v);
}

Image noiseImage(int w, int h, uint32_t seed)
{
    Image img(size_t(w) * size_t(h) * 3);
    for (uint16_t &v : img) {
        seed = seed * 1664525u + 1013904223u;
        v = uint16_t(seed >> 16);
    }
    return img;
}

uint16_t *pixel(Image &img, int w, int x, int y)
{
    return img.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
}

void setPixel(Image &img, int w, int x, int y, uint16_t v)
{
    uint16_t *p = pixel(img, w, x, y);
    p[0] = p[1] = p[2] = v;
}

void applyTable(const MP_StencilTable &t, int w, int h, Image &dst, const Image &src)
{
    MP_ApplyStencils(t.count, t.dstX, t.dstY, t.radius, t.srcX, t.srcY, w, h, dst.data(), src.data());
}

MP_StencilTable oneStencil(float dx, float dy, float sx, float sy, float r)
{
    MP_StencilTable t;
    t.count = 1;
    t.dstX[0] = dx;
    t.dstY[0] = dy;
    t.srcX[0] = sx;
    t.srcY[0] = sy;
    t.radius[0] = r;
    return t;
}

TEST_F(Stencils, CopyWeightsFallOffTowardsTheRim)
{
    // 16 x 16, radius 2 px: destination centre (4, 4), source centre (12, 12).
    const int w = 16;
    const Image src = flatImage(w, w, 40000);
    Image dst = flatImage(w, w, 8000);
    applyTable(oneStencil(0.25f, 0.25f, 0.75f, 0.75f, 0.125f), w, w, dst, src);
    struct Case {
        int dx, dy;
        uint16_t expected;
    };
    // weight = trunc((1 - (r^2 / 4)^2) x 4096): 4096 at the centre, 3840 at r = 1,
    // 3072 at r^2 = 2, nothing from r = 2 on.
    const Case cases[] = {{0, 0, 40000}, {1, 0, 38000}, {0, -1, 38000}, {1, 1, 32000}, {-1, 1, 32000},
                          {2, 0, 8000},  {0, 2, 8000},  {2, 2, 8000},   {3, 0, 8000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(pixel(dst, w, 4 + c.dx, 4 + c.dy)[0], c.expected);
    }
}

TEST_F(Stencils, OnlyStencilsWithAllPositionsInsideAreCopied)
{
    const int w = 8;
    const Image src = noiseImage(w, w, 7);
    struct Case {
        const char *what;
        float dx, dy, sx, sy, r;
        bool copies;
    };
    const Case cases[] = {
        {"radius 0 copies the centre pixel", 0.375f, 0.375f, 0.75f, 0.5f, 0.0f, true},
        {"source x below 0", 0.375f, 0.375f, -0.1f, 0.5f, 0.0f, false},
        {"destination y above 1", 0.375f, 1.5f, 0.75f, 0.5f, 0.0f, false},
        {"source x not a number", 0.375f, 0.375f, NAN, 0.5f, 0.0f, false},
        {"radius not a number", 0.375f, 0.375f, 0.75f, 0.5f, NAN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image dst = flatImage(w, w, 123);
        applyTable(oneStencil(c.dx, c.dy, c.sx, c.sy, c.r), w, w, dst, src);
        Image expected = flatImage(w, w, 123);
        if (c.copies) {
            const uint16_t *s = src.data() + (4 * w + 6) * 3;
            std::copy(s, s + 3, pixel(expected, w, 3, 3));
        }
        EXPECT_EQ(dst, expected);
    }
}

TEST_F(Stencils, OneBufferReadsWhatEarlierStencilsWrote)
{
    // (1, 1) -> (3, 3), then (3, 3) -> (5, 5), single pixels, in place.
    const int w = 8;
    Image img = flatImage(w, w, 0);
    setPixel(img, w, 1, 1, 777);
    MP_StencilTable t = oneStencil(0.375f, 0.375f, 0.125f, 0.125f, 0.0f);
    t.count = 2;
    t.dstX[1] = t.dstY[1] = 0.625f;
    t.srcX[1] = t.srcY[1] = 0.375f;
    applyTable(t, w, w, img, img);
    EXPECT_EQ(pixel(img, w, 5, 5)[0], 777);

    // Missing arrays or images do nothing.
    Image untouched = img;
    MP_ApplyStencils(2, t.dstX, t.dstY, nullptr, t.srcX, t.srcY, w, w, img.data(), img.data());
    MP_ApplyStencils(2, t.dstX, t.dstY, t.radius, t.srcX, t.srcY, w, w, img.data(), nullptr);
    EXPECT_EQ(img, untouched);
}

TEST_F(Stencils, MatchQualityLevels)
{
    struct Case {
        int level;
        int rings;
        float outer, density;
    };
    const Case cases[] = {{-3, 3, 1.0f, 0.2f}, {0, 3, 1.0f, 0.2f},  {1, 5, 1.0f, 0.25f}, {2, 7, 1.0f, 0.3f},
                          {3, 9, 1.1f, 0.35f}, {4, 11, 1.2f, 0.4f}, {99, 2, 1.0f, 0.1f}, {100, 3, 1.0f, 0.2f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        MP_UI_SetStencilMatchQuality(4);
        MP_UI_SetStencilMatchQuality(c.level);
        EXPECT_EQ(MP_StencilSearchSettings.ringCount, c.rings);
        EXPECT_FLOAT_EQ(MP_StencilSearchSettings.innerRingFactor, 0.75f);
        EXPECT_FLOAT_EQ(MP_StencilSearchSettings.outerRingFactor, c.outer);
        EXPECT_FLOAT_EQ(MP_StencilSearchSettings.sampleDensity, c.density);
    }
    MP_UI_SetStencilMatchQuality(2);
    MP_UI_SetStencilMatchQuality(5);
    EXPECT_EQ(MP_StencilSearchSettings.ringCount, 7);
}

// A noise image in which the surroundings of the destination (24, 48) were copied to
// (70, 40): that copy is the only place that matches exactly.
TEST_F(Stencils, SearchFindsThePlantedCopyAtEveryQuality)
{
    const int w = 96, h = 96;
    Image img = noiseImage(w, h, 99);
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -10; dx <= 10; ++dx)
            std::copy_n(pixel(img, w, 24 + dx, 48 + dy), 3, pixel(img, w, 70 + dx, 40 + dy));
    MP_StencilTable t = oneStencil(24.0f / w, 48.0f / h, 0.0f, 0.0f, 4.0f / w);
    for (int level : {0, 1, 4, 99}) {
        SCOPED_TRACE(level);
        MP_UI_SetStencilMatchQuality(level);
        float x = 0.0f, y = 0.0f;
        ASSERT_EQ(MP_StencilFindBestMatch(1.0f, t.count, 0, t.dstX, t.dstY, t.radius, w, h, img.data(), &x, &y), 0);
        EXPECT_FLOAT_EQ(x, 70.0f / w);
        EXPECT_FLOAT_EQ(y, 40.0f / h);
    }
}

TEST_F(Stencils, SearchKeepsSourcesOffEveryDestinationDisk)
{
    // Two overlapping destinations on a picture whose best matches would lie right next
    // to them: a smooth gradient.
    const int w = 100, h = 100;
    Image img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(img, w, x, y, uint16_t(300 * x + 200 * y));
    MP_StencilTable t = oneStencil(0.30f, 0.50f, 0.0f, 0.0f, 0.05f);
    t.count = 2;
    t.dstX[1] = 0.35f;
    t.dstY[1] = 0.52f;
    t.radius[1] = 0.06f;
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        for (float scale : {1.0f, 0.5f}) {
            float x = -5.0f, y = -5.0f;
            ASSERT_EQ(
                MP_StencilFindBestMatch(scale, t.count, index, t.dstX, t.dstY, t.radius, w, h, img.data(), &x, &y), 0);
            // At scale 1 the working image is the image: positions are whole pixels.
            if (scale < 1.0f)
                continue;
            for (int i = 0; i < 2; ++i) {
                const float ddx = std::round(x * w) - std::floor(w * t.dstX[i]);
                const float ddy = std::round(y * h) - std::floor(h * t.dstY[i]);
                const float R = (t.radius[i] + t.radius[index] + 1.0f / w) * w;
                EXPECT_GE(ddx * ddx + ddy * ddy, R * R) << "inside destination disk " << i;
            }
        }
    }
}

// A picture for the pinned searches: 0 noise, 1 a gradient with fine noise (near ties),
// 2 flat (every candidate ties), 3 blocks of four greys (exact ties in rows).
Image searchPicture(int kind, int w, int h)
{
    Image img(size_t(w) * size_t(h) * 3);
    uint32_t seed = 12345u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 16);
                int v = 0;
                switch (kind) {
                case 0:
                    v = noise;
                    break;
                case 1:
                    v = 200 * x + 150 * y + 3000 * c + (noise & 255);
                    break;
                case 2:
                    v = 30000;
                    break;
                default:
                    v = ((x / 9 + y / 13) % 4) * 15000 + 100 * c;
                    break;
                }
                img[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint16_t(std::clamp(v, 0, 65535));
            }
    return img;
}

struct PinnedSearch {
    const char *what;
    int picture;
    float dstX, dstY, radius;
    int level;
    int expected[3][2]; // found pixel at 1, 3 and 8 threads
};

// Pictures on which many candidates cost nearly or exactly the same, so that which one the
// search takes hangs on its order and on the split of the columns into one slice per
// thread: the sources found are pinned at one thread, three and eight, at every
// instruction set, with a second destination disk shutting out candidates. Work on the
// search's speed must not move a source by one pixel.
TEST_F(Stencils, SearchResultsStayAsRecorded)
{
    const int w = 151, h = 113;
    const PinnedSearch cases[] = {
        {"noise, centre", 0, 0.5f, 0.5f, 0.04f, 1, {{41, 105}, {41, 105}, {41, 105}}},
        {"gradient, centre", 1, 0.5f, 0.5f, 0.06f, 1, {{64, 71}, {64, 71}, {64, 71}}},
        {"gradient, near the left edge, wide rings", 1, 0.03f, 0.6f, 0.08f, 4, {{37, 23}, {37, 23}, {37, 23}}},
        {"flat, centre", 2, 0.5f, 0.5f, 0.05f, 1, {{5, 5}, {6, 5}, {8, 5}}},
        {"flat, corner, wide rings", 2, 0.98f, 0.02f, 0.1f, 3, {{11, 11}, {12, 11}, {16, 11}}},
        {"blocks, centre", 3, 0.4f, 0.45f, 0.07f, 2, {{15, 11}, {15, 11}, {24, 50}}},
        {"blocks, lowest quality", 3, 0.7f, 0.3f, 0.05f, 0, {{15, 5}, {15, 5}, {24, 44}}},
    };
    const mp_simd::Level level = mp_simd::level();
    const int threadCounts[3] = {1, 3, 8};
    for (int t = 0; t < 3; ++t) {
        MP_UI_Init("", threadCounts[t], 1920, 1080);
        MP_UI_SetLogOutput(0);
        for (const mp_simd::Level simd : {mp_simd::supportedLevel(), mp_simd::Level::Baseline}) {
            mp_simd::setLevel(simd);
            for (const PinnedSearch &c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", threads " << threadCounts[t] << ", level " << int(simd));
                const Image img = searchPicture(c.picture, w, h);
                MP_StencilTable table = oneStencil(c.dstX, c.dstY, 0.0f, 0.0f, c.radius);
                table.count = 2;
                table.dstX[1] = 0.3f;
                table.dstY[1] = 0.8f;
                table.radius[1] = 0.05f;
                MP_UI_SetStencilMatchQuality(c.level);
                float x = -9.0f, y = -9.0f;
                ASSERT_EQ(MP_StencilFindBestMatch(1.0f, table.count, 0, table.dstX, table.dstY, table.radius, w, h,
                                                  img.data(), &x, &y),
                          0);
                EXPECT_EQ(x, float(c.expected[t][0]) / float(w));
                EXPECT_EQ(y, float(c.expected[t][1]) / float(h));
            }
        }
    }
    mp_simd::setLevel(level);
    MP_UI_Init("", 4, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

// The search as its rule reads, with nothing skipped: every candidate that keeps its
// disk off every destination disk and inside the image, the whole cost over every angle
// it can compare, per slice of columns (x mod threads) the first lowest cost in row order,
// then the slice of the lowest mean error (the first on a tie). `work` is the picture the
// search runs on (w x h); W x H is the caller's picture, which sets the one-pixel margin.
struct PlainChoice {
    bool found = false;
    int x = -1, y = -1;
};

PlainChoice plainSearch(const Image &work, int w, int h, int W, int H, const MP_StencilTable &t, int index, int threads)
{
    const auto inside = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
    const float side = float(std::min(w, h));
    std::vector<uint8_t> forbidden(size_t(w) * size_t(h), 0);
    for (int i = 0; i < t.count; ++i) {
        const float R = (t.radius[i] + t.radius[index] + 1.0f / float(std::min(W, H))) * side;
        const int cx = int(float(w) * t.dstX[i]), cy = int(float(h) * t.dstY[i]), m = int(R);
        for (int dy = -m; dy <= m; ++dy)
            for (int dx = -m; dx <= m; ++dx)
                if (inside(cx + dx, cy + dy) && float(dx * dx) < R * R - float(dy * dy))
                    forbidden[size_t(cy + dy) * size_t(w) + size_t(cx + dx)] = 1;
    }
    const MP_StencilSearchSettingsRecord q = MP_StencilSearchSettings;
    const int n = std::max(2, q.ringCount);
    const float Rp = t.radius[index] * side;
    const int E = int(Rp);
    const float o = std::max(1.0f, q.sampleDensity * 6.2831853f * Rp);
    const int A = int(o);
    std::vector<int> ox(size_t(A) * n), oy(size_t(A) * n);
    for (int a = 0; a < A; ++a)
        for (int k = 0; k < n; ++k) {
            const float theta = float(a) / o * 6.2831853f;
            const float rho = (float(k) * q.innerRingFactor + float(n - 1 - k) * q.outerRingFactor) * Rp / float(n - 1);
            ox[size_t(a) * n + k] = int(rho * std::sin(theta));
            oy[size_t(a) * n + k] = int(rho * std::cos(theta));
        }
    const auto at = [&](int x, int y) { return work.data() + (size_t(y) * size_t(w) + size_t(x)) * 3; };
    const auto direction = [](const uint16_t *p, int c) {
        const int32_t packed = MP_NormalTable[(p[0] >> 11) * 1024 + (p[1] >> 11) * 32 + (p[2] >> 11)];
        return (packed >> (16 - 8 * c)) & 0xff;
    };
    const int cx = int(float(w) * t.dstX[index]), cy = int(float(h) * t.dstY[index]);
    const int64_t startCost = int64_t(std::ceil(double(n) * double(o) * 3.0 * 65535.0));
    struct Best {
        int64_t sum = std::numeric_limits<int64_t>::max();
        int points = 0, x = -1, y = -1;
    };
    std::vector<Best> slices(static_cast<size_t>(threads));
    for (int y = E; y < h - E; ++y)
        for (int x = E; x < w - E; ++x) {
            if (forbidden[size_t(y) * size_t(w) + size_t(x)] != 0)
                continue;
            int64_t sum = 0;
            int points = 0;
            for (int a = 0; a < A; ++a) {
                const size_t outer = size_t(a) * n;
                if (!inside(cx + ox[outer], cy + oy[outer]) || !inside(x + ox[outer], y + oy[outer]))
                    continue;
                for (int k = 0; k < n; ++k) {
                    const uint16_t *d = at(cx + ox[outer + k], cy + oy[outer + k]);
                    const uint16_t *p = at(x + ox[outer + k], y + oy[outer + k]);
                    for (int c = 0; c < 3; ++c)
                        sum += 256 * std::abs(direction(p, c) - direction(d, c)) + std::abs(int(p[c]) - int(d[c]));
                }
                points += n;
            }
            Best &best = slices[size_t(x % threads)];
            if (points > 0 && sum < startCost && sum < best.sum) // row order: the first stays on a tie
                best = {sum, points, x, y};
        }
    PlainChoice choice;
    float lowest = std::numeric_limits<float>::infinity();
    for (const Best &best : slices)
        if (best.points > 0) {
            const float meanError = float(best.sum) / 65535.0f / 3.0f / float(best.points);
            if (!choice.found || meanError < lowest) {
                choice = {true, best.x, best.y};
                lowest = meanError;
            }
        }
    return choice;
}

// The search's source against the plain search's, over pictures on which costs tie or
// nearly tie, corrections of several sizes near the edges and beside neighbours that shut
// out candidates, at the quality levels of different ring counts and reaches.
TEST_F(Stencils, SearchChoosesThePlainSearchsCentre)
{
    const int w = 97, h = 71;
    struct Table {
        const char *what;
        int count, index;
        float dst[3][3]; // x, y, radius
    };
    const Table tables[] = {
        {"alone in the middle", 1, 0, {{0.5f, 0.5f, 0.06f}}},
        {"small, beside two neighbours", 3, 1, {{0.3f, 0.4f, 0.1f}, {0.45f, 0.45f, 0.03f}, {0.7f, 0.6f, 0.08f}}},
        {"large, near the left edge", 2, 0, {{0.02f, 0.5f, 0.12f}, {0.4f, 0.3f, 0.05f}}},
        {"at the bottom right corner", 2, 1, {{0.5f, 0.5f, 0.04f}, {0.99f, 0.98f, 0.07f}}},
    };
    const int pictures[] = {0, 1, 2, 3};
    const int levels[] = {0, 1, 4};
    const mp_simd::Level level = mp_simd::level();
    for (const int threads : {1, 3, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        MP_UI_SetLogOutput(0);
        for (const int picture : pictures) {
            const Image img = searchPicture(picture, w, h);
            for (const Table &table : tables)
                for (const int level : levels) {
                    SCOPED_TRACE(testing::Message() << table.what << ", picture " << picture << ", level " << level
                                                    << ", threads " << threads);
                    MP_StencilTable t;
                    t.count = table.count;
                    for (int i = 0; i < table.count; ++i) {
                        t.dstX[i] = table.dst[i][0];
                        t.dstY[i] = table.dst[i][1];
                        t.radius[i] = table.dst[i][2];
                    }
                    MP_UI_SetStencilMatchQuality(level);
                    const PlainChoice plain = plainSearch(img, w, h, w, h, t, table.index, threads);
                    for (const mp_simd::Level simd : {mp_simd::supportedLevel(), mp_simd::Level::Baseline}) {
                        SCOPED_TRACE(int(simd));
                        // Asked again, the search would answer from the last search.
                        if (simd == mp_simd::Level::Baseline)
                            MP_StencilReleaseSearchPlanes();
                        mp_simd::setLevel(simd);
                        float x = -9.0f, y = -9.0f;
                        const int code = MP_StencilFindBestMatch(1.0f, t.count, table.index, t.dstX, t.dstY, t.radius,
                                                                 w, h, img.data(), &x, &y);
                        ASSERT_EQ(code == 0, plain.found);
                        if (plain.found) {
                            EXPECT_EQ(x, float(plain.x) / float(w));
                            EXPECT_EQ(y, float(plain.y) / float(h));
                        }
                    }
                }
        }
    }
    mp_simd::setLevel(level);
    MP_UI_Init("", 4, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

// What one search makes of the picture serves the next only while the picture stays as it
// was: a second search, asked the same or another question, chooses what the plain search
// chooses, and so does one after the pixels changed in place (same buffer, same size),
// also on the shrunk working image.
TEST_F(Stencils, ASearchAfterThePictureChangedSeesTheNewPixels)
{
    const int w = 120, h = 90;
    Image img = noiseImage(w, h, 31);
    const auto plant = [&](int x, int y) {
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                std::copy_n(pixel(img, w, 30 + dx, 45 + dy), 3, pixel(img, w, x + dx, y + dy));
    };
    plant(90, 20);
    MP_UI_SetStencilMatchQuality(1);
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        // The working size and image as the search shrinks them.
        float fw = float(w), fh = float(h);
        while (scale < 1.0f && fw * fh > (0.9f * scale + 0.1f) * float(w) * float(h))
            fw *= 0.99f, fh *= 0.99f;
        const int ww = int(fw), wh = int(fh);
        const auto expected = [&](float radius) {
            Image work = img;
            if (scale < 1.0f) {
                work.assign(size_t(ww) * size_t(wh) * 3, 0);
                MP_MT_ResampleRGB16(float(ww), float(wh), float(ww), float(w), float(h), 0.0f, 0.0f, float(w), float(h),
                                    img.data(), work.data());
            }
            const PlainChoice plain =
                plainSearch(work, ww, wh, w, h, oneStencil(30.0f / w, 45.0f / h, 0.0f, 0.0f, radius), 0, 4);
            EXPECT_TRUE(plain.found);
            return std::pair(float(plain.x) / float(ww), float(plain.y) / float(wh));
        };
        const auto search = [&](float radius) {
            const MP_StencilTable t = oneStencil(30.0f / w, 45.0f / h, 0.0f, 0.0f, radius);
            float x = -9.0f, y = -9.0f;
            EXPECT_EQ(MP_StencilFindBestMatch(scale, t.count, 0, t.dstX, t.dstY, t.radius, w, h, img.data(), &x, &y),
                      0);
            return std::pair(x, y);
        };
        const float small = 5.0f / h, large = 7.0f / h;
        const auto first = search(small);
        EXPECT_EQ(first, expected(small));
        EXPECT_EQ(search(small), first) << "asked again";
        const auto before = expected(large);
        EXPECT_EQ(search(large), before) << "another question on the kept planes";

        // The copy moves: the old place turns to noise, a new one holds it.
        const Image old = img;
        const Image fresh = noiseImage(w, h, 77);
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                std::copy_n(fresh.data() + (size_t(20 + dy) * w + size_t(90 + dx)) * 3, 3,
                            pixel(img, w, 90 + dx, 20 + dy));
        plant(80, 65);
        const auto after = expected(large);
        EXPECT_NE(after, before);
        EXPECT_EQ(search(large), after) << "the last question again, on the changed picture";
        img = old;
    }
    MP_StencilReleaseSearchPlanes();
}

// A search watched through its control counts every row of candidates by its end and finds
// what the plain search finds; one whose cancel is set stops with -4 and no source.
TEST_F(Stencils, ControlledSearchCountsRowsAndStops)
{
    const int w = 120, h = 90;
    const Image img = searchPicture(0, w, h);
    const MP_StencilTable t = oneStencil(0.5f, 0.5f, 0.0f, 0.0f, 0.05f);
    MP_UI_SetStencilMatchQuality(1);
    float plainX = 0.0f, plainY = 0.0f;
    ASSERT_EQ(MP_StencilFindBestMatch(1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, h, img.data(), &plainX, &plainY), 0);

    MP_StencilSearchControl control;
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(
        MP_StencilFindBestMatchControlled(&control, 1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, h, img.data(), &x, &y), 0);
    EXPECT_EQ(x, plainX);
    EXPECT_EQ(y, plainY);
    // Candidates keep trunc(0.05 x 90) = 4 rows from the top and the bottom.
    EXPECT_EQ(control.rowsTotal.load(), h - 2 * 4);
    EXPECT_EQ(control.rowsDone.load(), control.rowsTotal.load());

    MP_StencilSearchControl cancelled;
    cancelled.cancel = true;
    EXPECT_EQ(
        MP_StencilFindBestMatchControlled(&cancelled, 1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, h, img.data(), &x, &y),
        -4);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -1.0f);
    EXPECT_EQ(cancelled.rowsDone.load(), 0);
}

TEST_F(Stencils, SearchFailuresReportTheirCodes)
{
    const int w = 32;
    const Image img = noiseImage(w, w, 5);
    MP_StencilTable t = oneStencil(1.5f, 0.5f, 0.0f, 0.0f, 0.05f);
    float x = 7.0f, y = 7.0f;
    EXPECT_EQ(MP_StencilFindBestMatch(1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, w, img.data(), &x, &y), -3);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -1.0f);

    x = y = 7.0f;
    EXPECT_EQ(MP_StencilFindBestMatch(1.0f, 1, 0, t.dstX, nullptr, t.radius, w, w, img.data(), &x, &y), -2);
    EXPECT_EQ(MP_StencilFindBestMatch(1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, w, img.data(), &x, nullptr), -2);
    EXPECT_EQ(MP_StencilFindBestMatch(1.0f, 1, MP_MAX_STENCILS, t.dstX, t.dstY, t.radius, w, w, img.data(), &x, &y),
              -2);
    EXPECT_EQ(x, 7.0f);

    // A disk wider than half the image leaves no candidate.
    t.dstX[0] = 0.5f;
    t.radius[0] = 0.6f;
    EXPECT_EQ(MP_StencilFindBestMatch(1.0f, 1, 0, t.dstX, t.dstY, t.radius, w, w, img.data(), &x, &y), -3);
    EXPECT_LT(x, 0.0f);
    EXPECT_LT(y, 0.0f);
}

TEST_F(Stencils, VariationOfAFlatImageKeepsAShareOfIt)
{
    // No grey differences: the relief is 0 and the image keeps (256 - b) / 256, with
    // b = trunc((0.04 x + 0.96) x 256); a flat result needs no stretching.
    const int w = 24, h = 16;
    struct Case {
        float strength;
        uint16_t expected;
    };
    const Case cases[] = {{0.0f, uint16_t((40000 * 11) >> 8)}, {0.5f, uint16_t((40000 * 6) >> 8)}, {1.0f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strength);
        Image img = flatImage(w, h, 40000);
        MP_CalcStencilVariation(c.strength, w, h, img.data(), img.data());
        EXPECT_EQ(img, flatImage(w, h, c.expected));
    }
}

// The variation view smooths its grey plane with the banded blur rather than the
// single-threaded one; both must give the same plane.
TEST_F(Stencils, VariationBlurEqualsTheSingleThreadedBlur)
{
    const int w = 53, h = 37;
    std::vector<int16_t> plane(size_t(w) * h);
    uint32_t seed = 11;
    for (int16_t &v : plane) {
        seed = seed * 1664525u + 1013904223u;
        v = int16_t((seed >> 17) & 0x7fff);
    }
    std::vector<int16_t> banded = plane, single = plane;
    MP_Params record{};
    record.p[0][0] = 6.0f;
    record.p[1][0] = 2.0f;
    ASSERT_EQ(MP_MT_BlurShortBufferKernelSize(6, 2, w, h, banded.data(), banded.data(), 0, 2), 0);
    ASSERT_EQ(MP_BlurShortBuffer(w, h, single.data(), single.data(), 0, 2, &record), 0);
    EXPECT_EQ(banded, single);
}

TEST_F(Stencils, VariationShowsEdgesAlone)
{
    const int w = 40, h = 10;
    Image src = flatImage(w, h, 10000);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            setPixel(src, w, x, y, 50000);
    Image dst(src.size());
    MP_CalcStencilVariation(1.0f, w, h, src.data(), dst.data());
    EXPECT_EQ(pixel(dst, w, 2, 5)[0], 0);
    EXPECT_EQ(pixel(dst, w, w - 3, 5)[0], 0);
    EXPECT_GT(pixel(dst, w, w / 2, 5)[0], 0);
    EXPECT_GT(pixel(dst, w, w / 2 - 1, 5)[0], 0);
}

} // namespace stencils_test
