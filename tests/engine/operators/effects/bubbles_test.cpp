#include "operators/effects/bubbles.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace bubbles_test
{

using namespace tone_test;

constexpr int kTeaLayerRow = 3, kTeaGeometryRow = 4;
constexpr int kBubblesLayerRow = 5, kBubblesGeometryRow = 6;
// Small bubble pictures, so that the bubbles of the small test pictures cross their sides.
constexpr int kPictureW = 16, kPictureH = 12;
// A geometry set about the left edge (the one of the block-picture checks).
constexpr float kLeftEdgeSet[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};

// The generator as the Part seeds it.
struct Stream {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// Six different bubble pictures of kPictureW x kPictureH: most texels bright, about a
// third of them at a brightness of 128 or less, which adds nothing to air bubbles.
std::vector<Image> testPictures(int width = kPictureW, int height = kPictureH)
{
    std::vector<Image> pictures;
    for (int k = 0; k < MP_BUBBLE_PICTURE_COUNT; ++k) {
        Image picture(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < picture.size(); ++i) {
            const uint32_t hash = uint32_t((i / 3) * 2654435761u + uint32_t(k) * 40503u) >> 7;
            picture[i] = hash % 3 == 0 ? uint16_t(hash % 170) : uint16_t(1000 + (hash + i % 3 * 977) % 20000);
        }
        pictures.push_back(picture);
    }
    return pictures;
}

void putPictures(const std::vector<Image> &pictures, int width = kPictureW, int height = kPictureH)
{
    for (int k = 0; k < MP_BUBBLE_PICTURE_COUNT; ++k) {
        MP_UI_AllocTexture(MP_BUBBLE_FIRST_SLOT + k, width, height, 6, 1);
        std::memcpy(MP_UI_GetTextureData(MP_BUBBLE_FIRST_SLOT + k), pictures[size_t(k)].data(),
                    pictures[size_t(k)].size() * sizeof(uint16_t));
    }
}

void freePictures()
{
    for (int k = 0; k < MP_BUBBLE_PICTURE_COUNT; ++k)
        MP_UI_FreeTexture(MP_BUBBLE_FIRST_SLOT + k);
}

struct TeaSettings {
    float grid, detail, lightX, lightY;
};

std::unique_ptr<MP_Params> teaParams(const TeaSettings &t)
{
    auto params = makeParams();
    params->p[0][0] = t.grid;
    params->p[1][0] = t.detail;
    params->p[2][0] = t.lightX;
    params->p[2][1] = t.lightY;
    setLayer(*params, kTeaLayerRow);
    return params;
}

struct BubbleSettings {
    float density, size, intensity, spread, ex, ey, scale;
};

std::unique_ptr<MP_Params> bubbleParams(const BubbleSettings &b)
{
    auto params = makeParams();
    params->p[0][0] = b.density;
    params->p[1][0] = b.size;
    params->p[2][0] = b.intensity;
    params->p[3][0] = b.spread;
    params->p[4][0] = b.ex;
    params->p[4][1] = b.ey;
    params->previewscalingfactor = b.scale;
    setLayer(*params, kBubblesLayerRow);
    return params;
}

// Bubble-Tea as the Part draws it: cell after cell over one depth plane, each sphere in
// its box; with a mix, each sphere pixel mixed as it is drawn and every pixel left
// uncovered mixed with black. `record` is the record after the run, its geometry sets
// prepared. shade^16 is taken as four squarings.
Image teaReference(const Image &source, int width, int height, const TeaSettings &t, const MP_Params &record)
{
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(&record, kTeaLayerRow, &mode, &opacity);
    const bool geometry = record.geometry_needed != 0;
    const bool mix = mode > 0 || opacity < 1.0f || geometry;
    const float s = float(std::min(width, height)) * t.grid * 0.05f + 3.0f;
    const int u = int(s + 0.05f);
    const float lx = t.lightX - 0.5f, ly = t.lightY - 0.5f, lNorm = lx * lx + ly * ly + 1.0f;
    Image out(source.size(), 0);
    std::vector<float> depth(size_t(width) * size_t(height), 0.0f);
    const auto colourAt = [&](size_t pixel) { return MP_ColorFromRGB16(source.data() + pixel * 3); };
    const auto opacityAt = [&](int x, int y) {
        return geometry ? MP_calcGeometryMethodOpacity(x, y, width, height, kTeaGeometryRow, &record) : 1.0f;
    };
    for (int top = 0; top < height; top += u)
        for (int left = 0; left < width; left += u) {
            const int right = std::min(left + u, width), bottom = std::min(top + u, height);
            double sums[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    for (int c = 0; c < 3; ++c)
                        sums[c] += source[(size_t(y) * width + size_t(x)) * 3 + size_t(c)];
            float m[3];
            for (int c = 0; c < 3; ++c)
                m[c] = float(sums[c] / 65535.0 / (double(right - left) * double(bottom - top)));
            const float e = (m[0] + m[1] + m[2] + 0.5f) * 0.3333f * s, f = e / s * 0.5f;
            const int cx = (left + right) >> 1, cy = (top + bottom) >> 1;
            const int y0 = std::max(0, top - int(float(u) * f)),
                      y1 = std::min(height, top + int((f + 1.0f) * float(u)));
            const int x0 = std::max(0, left - int(float(u) * f)),
                      x1 = std::min(width, left + int((f + 1.0f) * float(u)));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const int dx = x - cx, dy = y - cy;
                    if (!(float(dx * dx) < e * e - float(dy * dy)))
                        continue;
                    const size_t pixel = size_t(y) * width + size_t(x);
                    const float h = 1.0f - std::sqrt(float(dx * dx + dy * dy)) / (e + 0.001f);
                    const float g = mix ? opacityAt(x, y) : 1.0f;
                    if (g <= 0.0f) {
                        MP_StoreRGB16(colourAt(pixel), out.data() + pixel * 3);
                        continue;
                    }
                    if (!(depth[pixel] < h))
                        continue;
                    depth[pixel] = h;
                    const float sigma = std::sqrt(h), nx = float(dx) / float(u), ny = float(dy) / float(u);
                    float shade = (nx * lx + ny * ly + sigma) / (std::sqrt(nx * nx + ny * ny + sigma * sigma) * lNorm);
                    for (int i = 0; i < 4; ++i)
                        shade *= shade;
                    const float k = shade + sigma;
                    const MP_Color p = colourAt(pixel);
                    const MP_Color e3 = {((1.0f - t.detail) * m[0] + t.detail * p.r) * k,
                                         ((1.0f - t.detail) * m[1] + t.detail * p.g) * k,
                                         ((1.0f - t.detail) * m[2] + t.detail * p.b) * k};
                    if (mix) {
                        MP_StoreRGB16(MP_FinalMixColor(p, e3, g, mode, opacity), out.data() + pixel * 3);
                    } else {
                        out[pixel * 3] = uint16_t(int(std::min(e3.r, 1.0f) * 65535.0f));
                        out[pixel * 3 + 1] = uint16_t(int(std::min(e3.g, 1.0f) * 65535.0f));
                        out[pixel * 3 + 2] = uint16_t(int(std::min(e3.b, 1.0f) * 65535.0f));
                    }
                }
        }
    if (mix)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t pixel = size_t(y) * width + size_t(x);
                if (depth[pixel] == 0.0f)
                    MP_StoreRGB16(MP_FinalMixColor(colourAt(pixel), {0.0f, 0.0f, 0.0f}, opacityAt(x, y), mode, opacity),
                                  out.data() + pixel * 3);
            }
    return out;
}

// Air or soap bubbles as the Part draws them: placed one after the other from the seeded
// generator and added into the picture pixel by pixel.
Image bubblesReference(bool air, Image image, int width, int height, const BubbleSettings &b,
                       const std::vector<Image> &pictures, bool panorama, int tw = kPictureW, int th = kPictureH)
{
    Stream random{air ? 0x12345678u : 0x86315279u};
    const int n = int((b.density * 0.99f + 0.01f) * 1000.0f);
    const float z = b.size * 0.99f + 0.01f, e = b.spread * (air ? 0.5f : 1.0f);
    const int intensity = int(b.intensity * 16383.0f);
    const auto unit = [](int r) { return float(r & 2047) / 2047.0f; };
    for (int bubble = 0; bubble < n; ++bubble) {
        int cx, cy, radius, picture;
        if (air) {
            float x = (unit(random.next()) - 0.5f) * e + b.ex;
            float y = (unit(random.next()) - 0.5f) * e + b.ey;
            float vx = (unit(random.next()) - 0.5f) * 0.002f;
            float vy = (unit(random.next()) + 0.1f) * 0.001f;
            const int steps = random.next() & 255;
            for (int i = 0; i < steps; ++i) {
                x += vx;
                y -= vy;
                vx *= 0.99f;
                vy += 0.0001f;
            }
            radius = int(float(random.next() & 255) / 256.0f * z * b.scale * float(tw));
            cy = int(float(height) * y);
            cx = int(float(width) * x);
            picture = random.next() % 6;
        } else {
            cx = int(float(width) * ((unit(random.next()) - 0.5f) * e + b.ex));
            cy = int(float(height) * ((unit(random.next()) - 0.5f) * e + b.ey));
            radius = int(float(random.next() & 255) / 256.0f * z * b.scale * float(tw) * 2.0f);
            picture = random.next() % 6;
        }
        if (radius == 0)
            continue;
        const Image &texels = pictures[size_t(picture)];
        for (int r = cy - radius; r <= cy + radius; ++r) {
            if (r < 0 || r >= height)
                continue;
            const int step = (r - cy) * ((th >> 1) - 1) / radius;
            const int row = air ? (th >> 1) + step : th - step - (th >> 1) - 1;
            for (int c = cx - radius; c <= cx + radius; ++c) {
                int column = c;
                if (panorama)
                    column = ((c % width) + width) % width;
                else if (c < 0 || c >= width)
                    continue;
                const int pc = (c - cx) * ((tw >> 1) - 1) / radius + (tw >> 1);
                const uint16_t *t = texels.data() + (size_t(row) * size_t(tw) + size_t(pc)) * 3;
                uint16_t *px = image.data() + (size_t(r) * size_t(width) + size_t(column)) * 3;
                const int light = (t[2] + 2 * t[1] + t[0]) >> 2;
                for (int k = 0; k < 3; ++k) {
                    const int add = air ? (light > 128 ? (light * intensity) >> 14 : 0) : (intensity * t[k]) >> 14;
                    px[k] = uint16_t(std::min(65535, px[k] + add));
                }
            }
        }
    }
    return image;
}

class Bubbles : public ToneOperatorTest
{
protected:
    void SetUp() override
    {
        m_pictures = testPictures();
        putPictures(m_pictures);
    }
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetPanoramaMode(0);
        freePictures();
        MP_FreeGeometrySetBuffers();
        MP_UI_Init("", 4, 1920, 1080);
    }
    std::vector<Image> m_pictures;
};

// Bubble-Tea, band by band and tile by tile, comes out as drawn cell after cell: spheres
// of small and large cells, of bright cells cut by their box, cells cut at the sides,
// pictures smaller than one cell (one sphere), "Struktur" 0 (the cell's mean, shaded) and
// 1 (the picture itself), light from a corner; with one thread and with several.
TEST_F(Bubbles, BubbleTeaIsTheSpheresDrawnCellByCell)
{
    struct Case {
        int width, height;
        TeaSettings settings;
        bool bright;
    };
    const Case cases[] = {
        {40, 30, {0.25f, 0.5f, 0.65f, 0.35f}, false},  // the catalogue defaults
        {70, 44, {1.0f, 0.0f, 0.0f, 1.0f}, false},     // cells of 5 and a mean fill
        {300, 41, {0.6f, 1.0f, 0.5f, 0.5f}, true},     // bright cells: spheres cut by their box
        {300, 260, {1.0f, 0.6f, 0.65f, 0.35f}, false}, // cells of 16 over several tiles
        {23, 17, {0.0f, 0.3f, 1.0f, 0.0f}, false},     // cells of 3, the last ones cut
        {2, 2, {0.5f, 0.5f, 0.65f, 0.35f}, false},     // smaller than a cell
        {1, 1, {0.5f, 0.5f, 0.65f, 0.35f}, false},     {1, 19, {0.3f, 0.7f, 0.2f, 0.9f}, false},
        {19, 1, {0.3f, 0.7f, 0.2f, 0.9f}, true},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            Image source = c.bright ? Image(size_t(c.width) * c.height * 3, 64000) : gentleImage(c.width, c.height);
            if (c.bright)
                for (size_t i = 0; i < source.size(); i += 7)
                    source[i] = 65535;
            auto params = teaParams(c.settings);
            Image result = source;
            ASSERT_EQ(MP_calcPixelBubble(c.width, c.height, result.data(), result.data(), 6, 6, params.get()), 0);
            EXPECT_EQ(result, teaReference(source, c.width, c.height, c.settings, *params))
                << c.width << " x " << c.height << ", " << threads << " threads";
            EXPECT_NE(result, source);
        }
    }
}

// The mixing path of Bubble-Tea: each sphere pixel mixed with the picture as drawn, the
// pixels between the spheres mixed with black, the pixels outside the geometry set kept;
// two buffers give what one gives, the source untouched.
TEST_F(Bubbles, BubbleTeaMixesItsSpheresAndTheBlackBetweenThem)
{
    constexpr int W = 37, H = 29;
    const Image source = gentleImage(W, H);
    const TeaSettings settings{0.9f, 0.4f, 0.8f, 0.2f};
    struct Mix {
        float mode, opacity;
        bool geometry;
    };
    for (const Mix &m : {Mix{0.0f, 60.0f, false}, Mix{3.0f, 100.0f, false}, Mix{0.0f, 100.0f, true}}) {
        auto params = teaParams(settings);
        setLayer(*params, kTeaLayerRow, m.mode, m.opacity);
        if (m.geometry)
            std::copy(kLeftEdgeSet, kLeftEdgeSet + 8, params->p[kTeaGeometryRow]);
        Image result = source;
        ASSERT_EQ(MP_calcPixelBubble(W, H, result.data(), result.data(), 6, 6, params.get()), 0);
        const Image expected = teaReference(source, W, H, settings, *params);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(result[i], expected[i], 1) << "mode " << m.mode << " at " << i;
        if (m.geometry) {
            EXPECT_EQ(result[12 * 3], converted(source[12 * 3]));
        }
    }
    expectInPlaceMatchesSeparate("MP_calcPixelBubble", *teaParams(settings), source, W, H);
    expectDirectMatchesMixed("MP_calcPixelBubble", *teaParams(settings), kTeaLayerRow, 1, source, W, H);
}

// Air and soap bubbles, drawn band by band, come out as placed and added one after the
// other: around the emitter, at the sides and beyond them (cut, or wrapped round in
// panorama mode, several times on pictures narrower than a bubble), at the largest size
// and density, and on pictures of one pixel, one row and one column; with one thread and
// with several, so the placement does not depend on the thread count.
TEST_F(Bubbles, BubblesAreDrawnAsPlacedOneAfterTheOther)
{
    struct Case {
        bool air;
        int width, height;
        BubbleSettings settings;
        bool panorama;
    };
    const Case cases[] = {
        {true, 60, 50, {0.495f, 0.495f, 0.3f, 0.1f, 0.5f, 0.5f, 1.0f}, false},  // the air defaults
        {false, 60, 50, {0.495f, 0.80f, 0.5f, 0.85f, 0.5f, 0.5f, 1.0f}, false}, // the soap defaults
        {true, 45, 70, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f}, false},      // a corner, beyond the sides
        {false, 45, 70, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.7f}, false},
        {true, 45, 30, {0.7f, 0.8f, 0.6f, 0.5f, 0.02f, 0.5f, 1.0f}, true}, // wrapped round the sides
        {false, 7, 30, {0.6f, 1.0f, 0.4f, 0.9f, 0.5f, 0.5f, 1.0f}, true},  // narrower than a bubble
        {true, 1, 1, {1.0f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f, 1.0f}, false},
        {false, 1, 1, {1.0f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f, 1.0f}, true},
        {true, 1, 40, {0.8f, 0.8f, 0.8f, 0.8f, 0.5f, 0.5f, 1.0f}, false},
        {false, 40, 1, {0.8f, 0.8f, 0.8f, 0.8f, 0.5f, 0.5f, 1.0f}, true},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        putPictures(m_pictures);
        for (const Case &c : cases) {
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image source = patternImage(c.width, c.height);
            const auto entry = c.air ? MP_calcPixelAirBubbles : MP_calcPixelSoapBubbles;
            const Image result = runInPlace(entry, *bubbleParams(c.settings), source, c.width, c.height);
            EXPECT_EQ(result, bubblesReference(c.air, source, c.width, c.height, c.settings, m_pictures, c.panorama))
                << (c.air ? "air " : "soap ") << c.width << " x " << c.height << ", " << threads << " threads";
            EXPECT_NE(result, source) << c.width << " x " << c.height;
        }
    }
    // Pictures of brightness 128 add nothing to air bubbles; to soap bubbles their channels
    // still add (128 I) >> 14 = 127 a bubble.
    putPictures(std::vector<Image>(6, Image(size_t(kPictureW) * kPictureH * 3, 128)));
    const Image grey(size_t(30) * 20 * 3, 1000);
    const BubbleSettings strong{1.0f, 1.0f, 1.0f, 0.2f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(runInPlace(MP_calcPixelAirBubbles, *bubbleParams(strong), grey, 30, 20), grey);
    const Image soap = runInPlace(MP_calcPixelSoapBubbles, *bubbleParams(strong), grey, 30, 20);
    EXPECT_TRUE(std::all_of(soap.begin(), soap.end(), [](int v) { return v == 65535 || (v - 1000) % 127 == 0; }));
    EXPECT_GT(*std::max_element(soap.begin(), soap.end()), 1000);
    // No intensity, or a preview so small that every radius is 0: nothing is added.
    for (const BubbleSettings &none : {BubbleSettings{1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f},
                                       BubbleSettings{1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.003f}})
        for (const auto entry : {MP_calcPixelAirBubbles, MP_calcPixelSoapBubbles})
            EXPECT_EQ(runInPlace(entry, *bubbleParams(none), grey, 30, 20), grey);
}

// Two buffers give what one gives, the source untouched; opacity, layer mode and a
// geometry set mix the bubbles with the unchanged picture.
TEST_F(Bubbles, AirAndSoapBubblesMixWithTheUnchangedPicture)
{
    for (const char *name : {"MP_calcPixelAirBubbles", "MP_calcPixelSoapBubbles"}) {
        const auto settings = [] { return bubbleParams({0.8f, 0.6f, 0.9f, 0.6f, 0.5f, 0.5f, 1.0f}); };
        expectInPlaceMatchesSeparate(name, *settings(), gentleImage(30, 40), 30, 40);
        expectDirectMatchesMixed(name, *settings(), kBubblesLayerRow, 1, gentleImage(30, 40), 30, 40);
        block_picture::expectLayerOpacityAndGeometry(name, settings, kBubblesLayerRow);
    }
}

// Without all six pictures, or with one of another size than the first, no bubble is
// drawn: the picture stays as it is, in a separate destination too.
TEST_F(Bubbles, MissingOrMismatchedPicturesDrawNoBubble)
{
    const Image source = patternImage(20, 16);
    const BubbleSettings strong{1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f};
    for (int variant = 0; variant < 3; ++variant) {
        putPictures(m_pictures);
        if (variant == 0) {
            MP_UI_FreeTexture(MP_BUBBLE_FIRST_SLOT + 3);
        } else if (variant == 1) {
            MP_UI_AllocTexture(MP_BUBBLE_FIRST_SLOT + 5, kPictureW - 1, kPictureH, 6, 1);
            std::memset(MP_UI_GetTextureData(MP_BUBBLE_FIRST_SLOT + 5), 0xff, size_t(kPictureW - 1) * kPictureH * 6);
        } else {
            freePictures();
            putPictures(testPictures(1, 1), 1, 1);
        }
        for (const auto entry : {MP_calcPixelAirBubbles, MP_calcPixelSoapBubbles}) {
            Image input = source, destination(source.size(), 7);
            auto params = bubbleParams(strong);
            EXPECT_EQ(entry(20, 16, input.data(), destination.data(), 6, 6, params.get()), 0) << variant;
            EXPECT_EQ(destination, source) << variant;
            EXPECT_EQ(runInPlace(entry, *bubbleParams(strong), source, 20, 16), source) << variant;
        }
    }
}

// A pixel size other than 6 and a null buffer are refused with nothing written; a
// cancelled run says so and leaves the source as it was; records no slider allows (and
// preview scales beyond 0..1) run to an end inside the picture.
TEST_F(Bubbles, FailuresAndExtremes)
{
    const Image source = patternImage(9, 7);
    const auto record = bubbleParams({1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f});
    for (const auto entry : {MP_calcPixelBubble, MP_calcPixelAirBubbles, MP_calcPixelSoapBubbles}) {
        Image input = source, destination(source.size(), 7);
        auto params = std::make_unique<MP_Params>(*record);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(9, 7, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(destination, Image(source.size(), 7));
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(input, source);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan}) {
                auto extreme = makeParams();
                // Bubble-Tea's rows 3 and 4 are its layer and geometry rows.
                for (int row = 0; row < (entry == MP_calcPixelBubble ? 3 : 5); ++row)
                    extreme->p[row][0] = extreme->p[row][1] = value;
                extreme->previewscalingfactor = value;
                const Image tiny = patternImage(width, height);
                EXPECT_EQ(runInPlace(entry, *extreme, tiny, width, height).size(), tiny.size());
            }
    }
}

} // namespace bubbles_test
