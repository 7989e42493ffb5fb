#include "operators/effects/analog_grain.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/random.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace analog_grain_test {

using namespace tone_test;

constexpr int kTypeRow = 0, kIsoRow = 1, kSizeRow = 2, kRandomRow = 3, kMaskRow = 4, kColourRow = 5, kLayerRow = 6;
constexpr int kSlot = MP_GRAIN_TEXTURE_FIRST_SLOT;

enum class Space { Rgb, Hsv, Hsl };

struct Variant {
    const char *name;
    OperatorEntry entry;
    Space space;
};
const Variant kVariants[] = {{"MP_calcPixelAnalogGrain", MP_calcPixelAnalogGrain, Space::Rgb},
                             {"MP_calcPixelAnalogHSVGrain", MP_calcPixelAnalogHSVGrain, Space::Hsv},
                             {"MP_calcPixelAnalogHSLGrain", MP_calcPixelAnalogHSLGrain, Space::Hsl}};

// A texture of width x height 16-bit RGB pixels whose green channel is a bright blob with
// a little pattern and whose red and blue channels are noise the grain must not read.
Image blobTexture(int width, int height)
{
    Image texture(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = (float(x) + 0.5f) / float(width) - 0.5f, dy = (float(y) + 0.5f) / float(height) - 0.5f;
            const float blob = std::max(0.0f, 1.0f - 4.0f * (dx * dx + dy * dy));
            uint16_t *px = texture.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            px[0] = uint16_t((x * 7919 + y * 31) % 65536);
            px[1] = uint16_t(blob * 60000.0f) ^ uint16_t((x * 13 + y * 7) & 0xFF);
            px[2] = uint16_t((x * 104729 + y) % 65536);
        }
    return texture;
}

void putTexture(int slot, const Image &texture, int width, int height)
{
    MP_UI_AllocTexture(slot, width, height, 6, 0);
    std::memcpy(MP_UI_GetTextureData(slot), texture.data(), texture.size() * sizeof(uint16_t));
}

// The grain N of every pixel as the stamping is described: seven layers of 16-bit values
// side by side per pixel, each stamp adding (texture x a) >> 14 with wrapping, on a still
// image (frame 0, seed 305419896).
std::vector<int32_t> referenceGrain(int width, int height, const MP_Params &params, const Image &texture, int texW,
                                    int texH)
{
    const float c = std::pow(params.p[kIsoRow][0], 0.5f);
    const float f0 = std::pow(params.p[kSizeRow][0], 1.5f) * 10.0f * params.previewscalingfactor + 1.0f;
    const int steps = int(params.p[kRandomRow][0] * 1000.0f) + int(253.0f * c);
    uint32_t generator = 305419896u;
    const auto advance = [](uint32_t &state) {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFFu);
    };
    uint32_t streams[7];
    for (uint32_t &stream : streams) {
        const int32_t hi = advance(generator), lo = advance(generator);
        stream = uint32_t((hi << 16) + lo);
        for (int m = 0; m < steps; ++m) {
            const int32_t a = advance(stream), b = advance(stream);
            stream = uint32_t((a << 16) + b);
        }
    }
    std::vector<uint16_t> layers(size_t(width) * size_t(height) * 7, 32639);
    const float amplitude = (c / 7.0f) * (1.0f / 65535.0f) * 32639.0f;
    for (int k = 0; k < 7; ++k) {
        float f = f0;
        for (int i = 0; i <= k; ++i)
            f = f * 0.9f + 0.1f;
        uint32_t s = streams[k];
        const float ku = (1.0f / f) * (float(texW) * 0.5f), kv = (1.0f / f) * (float(texH) * 0.5f);
        for (float gy = -f; gy < float(height) + f; gy += 2.0f * f)
            for (float gx = -f; gx < float(width) + f; gx += 2.0f * f) {
                const int r1 = advance(s) - 16383, r2 = advance(s) - 16383, r3 = advance(s) - 16383;
                const float jx = float(r1) * (f / 16384.0f) + gx, jy = float(r2) * (f / 16384.0f) + gy;
                const int a = int(float(r3) * amplitude);
                const int x0 = int(jx - f), x1 = int(jx + f), y0 = int(jy - f), y1 = int(jy + f);
                float v = (jy - float(y0)) * kv + float(texH) * 0.5f;
                for (int y = y0; y <= y1; ++y, v += -kv) {
                    float u = (jx - float(x0)) * ku + float(texW) * 0.5f;
                    for (int x = x0; x <= x1; ++x, u += -ku) {
                        const int tu = std::clamp(int(u), 0, texW - 1), tv = std::clamp(int(v), 0, texH - 1);
                        const int32_t t = texture[(size_t(tv) * size_t(texW) + size_t(tu)) * 3 + 1];
                        const int tx = ((x % width) + width) % width, ty = ((y % height) + height) % height;
                        uint16_t &layer = layers[(size_t(ty) * size_t(width) + size_t(tx)) * 7 + size_t(k)];
                        layer = uint16_t(layer + ((t * a) >> 14));
                    }
                }
            }
    }
    std::vector<int32_t> grain(size_t(width) * size_t(height));
    for (size_t p = 0; p < grain.size(); ++p) {
        int32_t sum = 0;
        for (int k = 0; k < 7; ++k)
            sum += layers[p * 7 + size_t(k)];
        grain[p] = sum - 228473;
    }
    return grain;
}

// The direct rows' result from the grain, with a flat masking curve of 14-bit weight w
// and the colour already normalised.
Image referenceDirect(Space space, const Image &source, const std::vector<int32_t> &grain, const MP_Params &params,
                      int32_t w, const float (&tint)[3])
{
    Image out(source.size());
    const int64_t lr = int64_t(params.lumr * 16383.0f), lg = int64_t(params.lumg * 16383.0f),
                  lb = int64_t(params.lumb * 16383.0f);
    for (size_t p = 0; p < grain.size(); ++p) {
        const uint16_t *px = source.data() + 3 * p;
        const int32_t n = grain[p];
        if (space == Space::Rgb) {
            (void)lr, (void)lg, (void)lb; // a flat curve weighs every luminance alike
            for (int ch = 0; ch < 3; ++ch) {
                const int32_t strength = int32_t(tint[ch] * 16384.0f);
                const int32_t grained = int32_t(std::clamp<int64_t>(px[ch] + ((int64_t(n) * strength) >> 14), 0, 65535));
                out[3 * p + size_t(ch)] = uint16_t((grained * w + (16384 - w) * int32_t(px[ch])) >> 14);
            }
            continue;
        }
        const float o[3] = {float(px[0]) * MP_INV_65535, float(px[1]) * MP_INV_65535, float(px[2]) * MP_INV_65535};
        float h, s, v, q[3];
        (space == Space::Hsv ? MP_RGBtoHSV : MP_RGBtoHSL)(o[0], o[1], o[2], &h, &s, &v);
        const float moved =
            std::clamp((v + 1.0f) * 0.5f * 4.0f * float(n) / 7.0f * (1.0f / 32767.0f) + v, 0.0f, 1.0f);
        (space == Space::Hsv ? MP_HSVtoRGB : MP_HSLtoRGB)(h, s, moved, &q[0], &q[1], &q[2]);
        for (int ch = 0; ch < 3; ++ch) {
            const float t = (1.0f - tint[ch]) * o[ch] + q[ch] * tint[ch];
            out[3 * p + size_t(ch)] = uint16_t(((16384 - w) * int32_t(px[ch]) + w * int32_t(t * 65535.0f)) >> 14);
        }
    }
    return out;
}

class AnalogGrain : public ToneOperatorTest
{
protected:
    void SetUp() override
    {
        m_texture = blobTexture(64, 64);
        for (int slot = kSlot; slot < kSlot + MP_GRAIN_TEXTURE_COUNT; ++slot)
            putTexture(slot, m_texture, 64, 64);
    }
    void TearDown() override
    {
        for (int slot = kSlot; slot < kSlot + MP_GRAIN_TEXTURE_COUNT; ++slot)
            MP_UI_FreeTexture(slot);
        MP_UI_SetVideoFrame(0);
        MP_UI_Init("", 4, 1920, 1080);
    }

    static std::unique_ptr<MP_Params> grainParams(float iso, float size, float random = 0.5f, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 1.0f;
        params->p[kTypeRow][0] = 0.0f;
        params->p[kIsoRow][0] = iso;
        params->p[kSizeRow][0] = size;
        params->p[kRandomRow][0] = random;
        setFlatCurve(*params, kMaskRow, mask);
        params->p[kColourRow][2] = params->p[kColourRow][3] = params->p[kColourRow][4] = 1.0f;
        setLayer(*params, kLayerRow);
        return params;
    }

    Image m_texture;
};

TEST_F(AnalogGrain, TypeSelectsTheSlot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, int> cases[] = {{0.0f, 900}, {0.5f, 908}, {1.0f, 917}, {3.0f / 17.0f, 903},
                                           {-1.0f, 900}, {2.0f, 917},  {nan, 900}};
    for (const auto &[p, slot] : cases)
        EXPECT_EQ(MP_AnalogGrainSlot(p), slot) << p;
}

// The direct rows against the stamping worked out step by step, one stream per layer and
// the layers side by side per pixel: default settings with a half mask, strong large grain
// with a tinted colour on a non-square texture, an image narrower than one stamp, whose
// stamps wrap around it several times, and a tall one.
TEST_F(AnalogGrain, DirectRowsFollowTheStamping)
{
    struct Case {
        const char *what;
        int width, height, texW, texH;
        float iso, size, random, mask;
        float colour[3];
    };
    const Case cases[] = {
        {"defaults", 23, 17, 64, 64, 0.125f, 0.251f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}},
        {"strong, tinted", 31, 12, 9, 5, 1.0f, 1.0f, 0.013f, 1.0f, {0.5f, 0.25f, 0.1f}},
        {"narrow", 3, 40, 64, 64, 0.7f, 1.0f, 0.2f, 1.0f, {0.0f, 0.0f, 0.0f}},
        // Tall enough for the grid rows to be stamped in bands on several threads.
        {"tall", 6, 230, 64, 64, 0.5f, 0.1f, 0.7f, 1.0f, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case &c : cases) {
        const Image texture = blobTexture(c.texW, c.texH);
        putTexture(kSlot, texture, c.texW, c.texH);
        auto params = grainParams(c.iso, c.size, c.random, c.mask);
        for (int ch = 0; ch < 3; ++ch)
            params->p[kColourRow][2 + ch] = c.colour[ch];
        const float largest = std::max({c.colour[0], c.colour[1], c.colour[2]});
        float tint[3];
        for (int ch = 0; ch < 3; ++ch)
            tint[ch] = largest > 0.0f ? c.colour[ch] / largest : 1.0f;
        const std::vector<int32_t> grain = referenceGrain(c.width, c.height, *params, texture, c.texW, c.texH);
        const int32_t w = int32_t(c.mask * 16384.0f);
        const Image source = gentleImage(c.width, c.height);
        for (const Variant &v : kVariants) {
            const Image result = runInPlace(v.entry, *params, source, c.width, c.height);
            EXPECT_EQ(result, referenceDirect(v.space, source, grain, *params, w, tint)) << c.what << ", " << v.name;
            EXPECT_NE(result, source) << c.what << ", " << v.name;
        }
    }
}

// Through the dispatcher: in place equals between buffers, the mix with a meaningless mode
// equals the direct rows up to the float conversion, and the grain does not depend on the
// thread count or the run; another video frame gives another grain.
TEST_F(AnalogGrain, PathsThreadsAndFrames)
{
    auto params = grainParams(0.6f, 0.4f, 0.3f, 0.8f);
    for (const Variant &v : kVariants) {
        expectInPlaceMatchesSeparate(v.name, *params);
        expectDirectMatchesMixed(v.name, *params, kLayerRow, 1);
    }
    const Image source = gentleImage(29, 19);
    auto half = grainParams(0.6f, 0.4f, 0.3f, 0.8f);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image full = runInPlace(MP_calcPixelAnalogGrain, *params, source, 29, 19);
    const Image mixed = runInPlace(MP_calcPixelAnalogGrain, *half, source, 29, 19);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << i;
    for (const Variant &v : kVariants) {
        // Starting the engine empties the texture table.
        MP_UI_Init("", 1, 1920, 1080);
        putTexture(kSlot, m_texture, 64, 64);
        const Image oneThread = runInPlace(v.entry, *params, source, 29, 19);
        MP_UI_Init("", 4, 1920, 1080);
        putTexture(kSlot, m_texture, 64, 64);
        EXPECT_EQ(runInPlace(v.entry, *params, source, 29, 19), oneThread) << v.name;
        MP_UI_SetVideoFrame(3);
        EXPECT_NE(runInPlace(v.entry, *params, source, 29, 19), oneThread) << v.name;
        MP_UI_SetVideoFrame(0);
    }
}

// "ISO" 0 stamps nothing: the direct RGB rows give back the image exactly, the others up
// to the rounding of their colour conversions.
TEST_F(AnalogGrain, NoIsoNoGrain)
{
    const Image source = patternImage(17, 11);
    auto params = grainParams(0.0f, 0.6f);
    EXPECT_EQ(runInPlace(MP_calcPixelAnalogGrain, *params, source, 17, 11), source);
    for (OperatorEntry entry : {MP_calcPixelAnalogHSVGrain, MP_calcPixelAnalogHSLGrain}) {
        const Image result = runInPlace(entry, *params, source, 17, 11);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(result[i], source[i], 2) << i;
    }
}

// No texture, or one that is not 16-bit RGB: -1 before anything is written or reseeded.
// A cancelled run says so. Tiny images, and records no slider allows, run to an end
// inside the image.
TEST_F(AnalogGrain, FailuresAndExtremes)
{
    const Image source = gentleImage(9, 7);
    for (const Variant &v : kVariants) {
        for (const bool eightBit : {false, true}) {
            MP_UI_FreeTexture(kSlot);
            if (eightBit)
                MP_UI_AllocTexture(kSlot, 64, 64, 3, 0);
            Image input = source, destination(source.size(), 7);
            auto params = grainParams(1.0f, 1.0f);
            MP_SetRandomSeed(42);
            MP_SetRandomSeedIndexed(3, 77);
            EXPECT_EQ(MP_CalcPixelByName(v.name, 9, 7, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0),
                      MP_OUTOFMEMORY)
                << v.name;
            EXPECT_EQ(destination, Image(source.size(), 7)) << v.name;
            EXPECT_EQ(input, source) << v.name;
            EXPECT_EQ(MP_Random(), (42 * 214013 + 2531011) >> 16) << v.name;
            EXPECT_EQ(MP_RandomIndexed(3), (77 * 214013 + 2531011) >> 16) << v.name;
        }
        putTexture(kSlot, m_texture, 64, 64);

        Image input = source, destination(source.size(), 7);
        auto params = grainParams(1.0f, 1.0f);
        MP_UI_SetAbort(1);
        const int aborted =
            MP_CalcPixelByName(v.name, 9, 7, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(aborted, MP_ABORTED) << v.name;

        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
            const Image tiny = patternImage(width, height);
            for (const float scale : {1.0f, 40.0f, -3.0f, nan}) {
                auto extreme = grainParams(1.0f, 1.0f, width == 1 && height == 1 ? 1e30f : 1.0f);
                extreme->previewscalingfactor = scale;
                EXPECT_EQ(runInPlace(v.entry, *extreme, tiny, width, height).size(), tiny.size()) << v.name;
            }
            auto nonsense = grainParams(nan, nan, nan, 1.0f);
            nonsense->p[kColourRow][2] = -1.0f;
            nonsense->p[kColourRow][3] = nan;
            EXPECT_EQ(runInPlace(v.entry, *nonsense, tiny, width, height).size(), tiny.size()) << v.name;
        }
    }
}

} // namespace analog_grain_test
