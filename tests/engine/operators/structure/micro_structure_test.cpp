#include "operators/structure/micro_structure.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace micro_structure_test
{

using namespace tone_test;

constexpr int kMicroFirst = MP_MICRO_STRUCTURE_FIRST_SLOT;
constexpr int kMicroSlots = MP_MICRO_STRUCTURE_SETS * MP_MICRO_STRUCTURE_SET_SIZE;
constexpr const char *kMicroKernel = "MP_calcPixelAddMicroStructure";
// A texel of 128 reads 32768, so three samples of it add nothing.
constexpr uint8_t kNeutral = 128;

class MicroStructure : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot = kMicroFirst; slot < kMicroFirst + kMicroSlots + 7; ++slot)
            MP_UI_FreeTexture(slot);
    }
};

// The seven textures of set `set` as 8-bit RGB of size x size, texture i of green(i, x, y).
template <class GreenFn> void fillSet(int set, int size, GreenFn green)
{
    for (int i = 0; i < MP_MICRO_STRUCTURE_SET_SIZE; ++i) {
        const int slot = kMicroFirst + 7 * set + i;
        MP_UI_AllocTexture(slot, size, size, 3, 0);
        uint8_t *pixels = MP_UI_GetTextureData(slot);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                uint8_t *px = pixels + (size_t(y) * size_t(size) + size_t(x)) * 3;
                px[0] = uint8_t(255 - green(i, x, y));
                px[1] = green(i, x, y);
                px[2] = 7;
            }
    }
}

// Set `set` of uniform textures, texture i at greens[i].
void fillUniformSet(int set, const std::array<uint8_t, 7> &greens)
{
    fillSet(set, 8, [&](int i, int, int) { return greens[size_t(i)]; });
}

// Strengths: overall, general, then red .. magenta; full-size preview.
std::unique_ptr<MP_Params> microParams(float overall, float general, const std::array<float, 6> &bands, int set = 0)
{
    auto params = makeParams();
    params->lumr = 0.299f;
    params->lumg = 0.587f;
    params->lumb = 0.114f;
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 7.0f * float(set) / 55.0f;
    params->p[1][0] = overall;
    params->p[2][0] = general;
    for (int i = 0; i < 6; ++i)
        params->p[3 + i][0] = bands[size_t(i)];
    setLayer(*params, 9);
    return params;
}

// A 3 x 3 image: the centre pixel and eight neighbours of one colour.
Image ringed(const Pixel &centre, const Pixel &neighbour)
{
    std::vector<Pixel> pixels(9, neighbour);
    pixels[4] = centre;
    return imageOf(pixels);
}

Pixel centreOf(const Image &image)
{
    return pixelAt(image, 4);
}

double unitOf(uint16_t v)
{
    return double(v) / 65535.0;
}

// The value change of the formulas for a grey or pure-hue centre pixel of value v with
// contrast weight 1 and the sum t of the terms: V1 = v + sqrt(v) t / 65535, pulled back by
// e = sqrt(|V1 - v|) and clamped.
double softValue(double v, double terms)
{
    const double v1 = v + std::sqrt(v) * terms / 65535.0;
    const double e = std::sqrt(std::fabs(v1 - v));
    return std::clamp((1.0 - e) * v1 + e * v, 0.0, 1.0);
}

// Worked centre pixels whose neighbours' channel mean lies 0.5 from their own (contrast
// weight a = 1), on uniform textures: a texel g adds 3 (256 g) - 98304 per texture.
TEST_F(MicroStructure, WorkedPixels)
{
    struct Case {
        const char *what;
        Pixel centre, neighbour;
        std::array<uint8_t, 7> greens;
        float overall, general;
        std::array<float, 6> bands;
        std::array<double, 3> expected; // from softValue, per channel
    };
    const double r3 = 3.0; // R at overall strength 1
    const double up = 3.0 * 160.0 * 256.0 - 98304.0, down = -98304.0;
    const Case cases[] = {
        {"grey: the general texture brightens",
         {16384, 16384, 16384},
         {49151, 49151, 49151},
         {160, 0, 0, 0, 0, 0, 0},
         1.0f,
         0.1f,
         {1, 1, 1, 1, 1, 1},
         {softValue(0.25, r3 * 0.6 * up), softValue(0.25, r3 * 0.6 * up), softValue(0.25, r3 * 0.6 * up)}},
        {"pure red: its band darkens",
         {65535, 0, 0},
         {65535, 49151, 49151},
         {160, 0, kNeutral, kNeutral, kNeutral, kNeutral, kNeutral},
         1.0f,
         1.0f,
         {0.01f, 1, 1, 1, 1, 1},
         {softValue(1.0, r3 * 0.06 * down), 0.0, 0.0}},
        {"a change beyond 1 is pulled back past the value, then clamped",
         {65535, 0, 0},
         {65535, 49151, 49151},
         {kNeutral, 0, kNeutral, kNeutral, kNeutral, kNeutral, kNeutral},
         1.0f,
         0.0f,
         {0.05f, 0, 0, 0, 0, 0},
         {1.0, 0.0, 0.0}},
        {"half strength: R = 3 x 0.5^1.5",
         {16384, 16384, 16384},
         {49151, 49151, 49151},
         {0, kNeutral, kNeutral, kNeutral, kNeutral, kNeutral, kNeutral},
         0.5f,
         0.05f,
         {0, 0, 0, 0, 0, 0},
         {softValue(0.25, 3.0 * std::pow(0.5, 1.5) * 0.3 * down),
          softValue(0.25, 3.0 * std::pow(0.5, 1.5) * 0.3 * down),
          softValue(0.25, 3.0 * std::pow(0.5, 1.5) * 0.3 * down)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillUniformSet(0, c.greens);
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = microParams(c.overall, c.general, c.bands);
            setLayer(*params, 9, 0.0f, opacity);
            const Pixel out =
                centreOf(runInPlace(MP_calcPixelAddMicroStructure, *params, ringed(c.centre, c.neighbour), 3, 3));
            const double mix = opacity * 0.01;
            for (size_t ch = 0; ch < 3; ++ch) {
                const double v = unitOf(c.centre[ch]);
                EXPECT_NEAR(out[ch], ((1.0 - mix) * v + mix * c.expected[ch]) * 65535.0, 3.0)
                    << "channel " << ch << " at " << opacity << " %";
            }
        }
    }
}

// Which textures a pixel's hue reads: one texture of the set dark, all others neutral; the
// centre pixel changes only when the dark one is among its bands.
TEST_F(MicroStructure, HueBandsAndSaturationChooseTheTextures)
{
    struct Case {
        const char *what;
        Pixel centre;
        int dark; // 0 general, 1 red .. 6 magenta
        bool changes;
    };
    const Case cases[] = {
        {"grey reads the general texture", {30000, 30000, 30000}, 0, true},
        {"grey reads no band", {30000, 30000, 30000}, 1, false},
        {"full saturation drops the general texture", {65535, 65535, 0}, 0, false},
        {"yellow (60) reads its band", {65535, 65535, 0}, 2, true},
        {"yellow is outside green (65..175)", {65535, 65535, 0}, 3, false},
        {"yellow is outside red (below 55)", {65535, 65535, 0}, 1, false},
        {"orange (30) reads red", {65535, 32768, 0}, 1, true},
        {"orange (30) reads yellow", {65535, 32768, 0}, 2, true},
        {"blue (240) reads its band", {0, 0, 65535}, 5, true},
        {"blue is outside magenta (245..355)", {0, 0, 65535}, 6, false},
        {"blue is outside cyan (125..235)", {0, 0, 65535}, 4, false},
        {"magenta (300)", {65535, 0, 65535}, 6, true},
        {"cyan (180)", {0, 65535, 65535}, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 7> greens;
        greens.fill(kNeutral);
        greens[size_t(c.dark)] = 0;
        fillUniformSet(0, greens);
        // Neighbours of a clearly different mean give the centre contrast; the strengths are
        // low, as a large change would be taken back whole by the soft limit.
        const Pixel neighbour =
            c.centre[0] + c.centre[1] + c.centre[2] > 98000 ? Pixel{8000, 8000, 8000} : Pixel{60000, 60000, 60000};
        const Image source = ringed(c.centre, neighbour);
        const Pixel out =
            centreOf(runInPlace(MP_calcPixelAddMicroStructure,
                                *microParams(1.0f, 0.01f, {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f}), source, 3, 3));
        const int worst = std::max({std::abs(int(out[0]) - int(c.centre[0])), std::abs(int(out[1]) - int(c.centre[1])),
                                    std::abs(int(out[2]) - int(c.centre[2]))});
        if (c.changes)
            EXPECT_GT(worst, 500);
        else
            EXPECT_LE(worst, 2);
    }
}

// Without local contrast, overall strength or preview scale the structure adds nothing:
// the pixels come back through HSV as they were.
TEST_F(MicroStructure, NothingIsAddedWithoutContrastOrStrength)
{
    fillSet(0, 16, [](int i, int x, int y) { return uint8_t((x * 37 + y * 11 + i * 50) % 256); });
    struct Case {
        const char *what;
        bool flat;
        float overall, preview;
    };
    const Case cases[] = {
        {"a flat image", true, 1.0f, 1.0f},
        {"no overall strength", false, 0.0f, 1.0f},
        {"a preview scale of 0", false, 1.0f, 0.0f},
        {"a preview scale that is not a number", false, 1.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    constexpr int width = 13, height = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Image source = c.flat ? imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{40000, 21000, 9000}))
                                    : gentleImage(width, height);
        auto params = microParams(c.overall, 1.0f, {1, 1, 1, 1, 1, 1});
        params->previewscalingfactor = c.preview;
        const Image out = runInPlace(MP_calcPixelAddMicroStructure, *params, source, width, height);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(out[i], source[i], 2) << i;
    }
}

// The textures are scaled to the image by its aspect ratio and their own size only: a
// texture four times finer (the same ramps at four times the texels) gives the same
// result, and turning image and textures a quarter (transposing both) turns the result.
TEST_F(MicroStructure, TextureScaleFollowsAspectAndTextureSize)
{
    // Steps of 16 levels (so that the finer texture's in-between texels are exact), wrapping,
    // one texture of the set shifted against the next.
    const auto ramps = [](bool transposed) {
        return [transposed](int i, int x, int y) {
            if (transposed)
                std::swap(x, y);
            return uint8_t(16 * ((3 * x + 5 * y + i) % 16));
        };
    };
    constexpr int width = 160, height = 40;
    // Columns of 0.3 and 0.8 grey and a colour that varies along y, so that every pixel has
    // contrast and a hue.
    Image source(size_t(width) * height * 3), transposed(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel px{uint16_t(x % 2 ? 52428 : 19660), uint16_t(18000 + 900 * y),
                           uint16_t(30000 - 300 * x % 7000)};
            for (size_t ch = 0; ch < 3; ++ch) {
                source[(size_t(y) * width + size_t(x)) * 3 + ch] = px[ch];
                transposed[(size_t(x) * height + size_t(y)) * 3 + ch] = px[ch];
            }
        }
    const auto settings = microParams(0.7f, 0.5f, {0.4f, 0.5f, 0.6f, 0.3f, 0.5f, 0.4f});
    fillSet(0, 8, ramps(false));
    const Image coarse = runInPlace(MP_calcPixelAddMicroStructure, *settings, source, width, height);
    ASSERT_NE(coarse, source);
    fillSet(0, 32, [&](int i, int x, int y) {
        // Texel (x, y) of the finer texture lies at (x / 4, y / 4) of the coarse one.
        const int cx = x / 4, cy = y / 4, fx = x % 4, fy = y % 4;
        const auto at = [&](int u, int v) { return int(ramps(false)(i, u % 8, v % 8)); };
        const int top = at(cx, cy) * (4 - fx) + at(cx + 1, cy) * fx;
        const int bottom = at(cx, cy + 1) * (4 - fx) + at(cx + 1, cy + 1) * fx;
        return uint8_t((top * (4 - fy) + bottom * fy) / 16);
    });
    const Image fine = runInPlace(MP_calcPixelAddMicroStructure, *settings, source, width, height);
    fillSet(0, 8, ramps(true));
    const Image turned = runInPlace(MP_calcPixelAddMicroStructure, *settings, transposed, height, width);
    int worstFine = 0, worstTurned = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (size_t ch = 0; ch < 3; ++ch) {
                const size_t at = (size_t(y) * width + size_t(x)) * 3 + ch;
                worstFine = std::max(worstFine, std::abs(int(fine[at]) - int(coarse[at])));
                worstTurned = std::max(
                    worstTurned, std::abs(int(turned[(size_t(x) * height + size_t(y)) * 3 + ch]) - int(coarse[at])));
            }
    EXPECT_LE(worstFine, 40);
    EXPECT_LE(worstTurned, 40);
}

TEST_F(MicroStructure, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    fillSet(0, 24, [](int i, int x, int y) { return uint8_t((x * 11 + y * 7 + i * 40) % 256); });
    const auto settings = microParams(0.8f, 0.6f, {0.5f, 0.4f, 0.3f, 0.6f, 0.7f, 0.2f});
    const Image source = gentleImage(37, 29);
    expectDirectMatchesMixed(kMicroKernel, *settings, 9, 0, source, 37, 29);
    expectInPlaceMatchesSeparate(kMicroKernel, *settings, source, 37, 29);
}

TEST_F(MicroStructure, Geometry)
{
    fillSet(0, 24, [](int i, int x, int y) { return uint8_t((x * 11 + y * 7 + i * 40) % 256); });
    detail_test::expectGeometryGates(MP_calcPixelAddMicroStructure,
                                     *microParams(0.9f, 0.8f, {0.5f, 0.4f, 0.3f, 0.6f, 0.7f, 0.2f}), 10,
                                     [](uint16_t v) { return converted(v); });
}

// Set j starts at slot 1000 + 7 j, as the film-type stage asks for it with 7 j / 55.
TEST_F(MicroStructure, SetsStartEverySevenSlots)
{
    const Image source = gentleImage(9, 7);
    for (const int set : {0, 3, 7}) {
        SCOPED_TRACE(set);
        fillSet(set, 8, [](int i, int x, int y) { return uint8_t((x * 60 + y * 25 + i) % 256); });
        auto params = microParams(1.0f, 1.0f, {1, 1, 1, 1, 1, 1}, set);
        Image out = source;
        EXPECT_EQ(MP_CalcPixelByName(kMicroKernel, 9, 7, out.data(), out.data(), 6, 6, params.get(), -1, 0, 0), 0);
        EXPECT_NE(out, source);
        auto before = microParams(1.0f, 1.0f, {1, 1, 1, 1, 1, 1}, set);
        before->p[0][0] = (7.0f * float(set) - 1.0f) / 55.0f;
        EXPECT_EQ(MP_CalcPixelByName(kMicroKernel, 9, 7, out.data(), out.data(), 6, 6, before.get(), -1, 0, 0),
                  set == 0 ? 0 : MP_OUTOFMEMORY)
            << "a slot inside the set before";
        for (int i = 0; i < 7; ++i)
            MP_UI_FreeTexture(kMicroFirst + 7 * set + i);
    }
}

// A set the pass cannot read whole is refused before anything is written, as are bad
// buffers and pixel sizes; a cancel leaves the destination.
TEST_F(MicroStructure, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes) {
        auto params = microParams(1.0f, 1.0f, {1, 1, 1, 1, 1, 1});
        return MP_CalcPixelByName(kMicroKernel, width, height, src, dst, 6, bytes, params.get(), -1, 0, 0);
    };
    const auto patterned = [](int i, int x, int y) { return uint8_t((x * 60 + y * 25 + i) % 256); };
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty set";
    struct Broken {
        const char *what;
        int offset, width, height, channels;
    };
    const Broken broken[] = {
        {"the first texture of 16-bit pixels", 0, 8, 8, 6}, {"the last texture missing", 6, 0, 0, 0},
        {"a band texture of 16-bit pixels", 3, 8, 8, 6},    {"a band texture smaller than the first", 2, 4, 4, 3},
        {"a band texture of another width", 5, 16, 8, 3},
    };
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.what);
        fillSet(0, 8, patterned);
        MP_UI_FreeTexture(kMicroFirst + b.offset);
        if (b.channels > 0)
            MP_UI_AllocTexture(kMicroFirst + b.offset, b.width, b.height, b.channels, 0);
        EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY);
    }
    fillSet(0, 8, patterned);
    EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
    EXPECT_EQ(run(nullptr, destination.data(), 6), MP_ZEROPOINTER);
    EXPECT_EQ(run(input.data(), nullptr, 6), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_ABORTED);
    Image inPlace = source;
    EXPECT_EQ(run(inPlace.data(), inPlace.data(), 6), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
    EXPECT_EQ(inPlace, source);
}

// Tiny images (neighbours clamped at every side) and values far outside the sliders.
TEST_F(MicroStructure, ExtremeSettingsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fillSet(0, 3, [](int i, int x, int y) { return uint8_t((x * 90 + y * 40 + i * 30) % 256); });
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}})
        for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
            auto params = microParams(value, value, {value, value, value, value, value, value});
            params->p[0][0] = std::isnan(value) || value <= 0.0f ? value : 0.0f;
            Image out = patternImage(width, height);
            EXPECT_EQ(
                MP_CalcPixelByName(kMicroKernel, width, height, out.data(), out.data(), 6, 6, params.get(), -1, 0, 0),
                0)
                << width << " x " << height << " at " << value;
        }
}

} // namespace micro_structure_test
