#include "operators/structure/glow_light_frame.h"

#include "core/engine_state.h"
#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace glow_light_frame_test
{

using namespace tone_test;

using Colour = std::array<double, 3>;

class GlowLightFrame : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        for (int slot : {600, 630, 680})
            MP_UI_FreeTexture(slot);
    }
};

// An 8 x 8 shape of one 8-bit colour.
void glowFill(int slot, const std::array<uint8_t, 3> &colour)
{
    MP_UI_AllocTexture(slot, 8, 8, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 64; ++i)
        std::memcpy(pixels + 3 * i, colour.data(), 3);
}

double glowStored(double x)
{
    return std::floor(std::clamp(x, 0.0, 1.0) * 65535.0) / 65535.0;
}

// The light blend with a flat masking curve at 1: c = light x strength lifts by the power
// 1 + 1.2 s of the first pass's strength s.
double glowBlend(double v, double light, double strength, double firstStrength)
{
    const double c = light * strength;
    return std::min(1.0, c * std::pow(v, 1.0 + 1.2 * firstStrength) + (1.0 - c) * v + c);
}

// The light of the texture (128, 64, 32), whose own hue and saturation the tint keeps.
const Colour kGlowLight{128 * 256 / 65535.0, 64 * 256 / 65535.0, 32 * 256 / 65535.0};
const Pixel kGlowSource{30000, 12000, 50000};
constexpr int kGlowWidth = 4, kGlowHeight = 3; // too small for the glow's blur to move anything

// "Struktur (Glow)" at its largest size covers the small image whole; its glow pass lays
// the light on once more with the same strength, no layer mode and the user's opacity.
TEST_F(GlowLightFrame, GlowWorkedPixelsKeepTheOpacityInTheGlowPass)
{
    glowFill(600, {128, 64, 32});
    const Image image = imageOf(std::vector<Pixel>(size_t(kGlowWidth) * kGlowHeight, kGlowSource));
    for (const float strength : {0.3f, 0.75f, 1.0f})
        for (const float opacity : {100.0f, 60.0f}) {
            auto params = makeParams();
            params->p[1][0] = 1.0f;
            params->p[2][0] = 0.5f;
            params->p[3][0] = strength;
            params->p[4][0] = 0.5f;
            params->p[5][0] = 0.5f;
            params->p[6][0] = 0.5f;
            params->p[6][1] = 0.5f;
            setFlatCurve(*params, 7, 1.0f);
            setLayer(*params, 8, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelStructureGlow, *params, image, kGlowWidth, kGlowHeight);
            const double mix = opacity * 0.01;
            for (size_t i = 0; i < out.size(); ++i) {
                const size_t ch = i % 3;
                const double s = kGlowSource[ch] / 65535.0, l = kGlowLight[ch];
                const double first = glowStored((1.0 - mix) * s + mix * glowBlend(s, l, strength, strength));
                const double expected = (1.0 - mix) * first + mix * glowBlend(first, l, strength, strength);
                EXPECT_NEAR(out[i], expected * 65535.0, 2.5) << "value " << i << ", " << strength << " at " << opacity;
            }
        }
}

// The light frame and the light leak at "Größe" 0: the shape covers the image exactly. The
// frame leaves column 0 unlit (tu = 0), the leak lights every column. Their glow pass lays
// the light on with strength a = 3 "Aura", no layer mode and full opacity, whatever the
// layer row says; "Aura" 0 leaves the first pass as it is.
TEST_F(GlowLightFrame, FrameAndLeakWorkedPixels)
{
    struct Case {
        const char *kernel;
        int32_t (*entry)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);
        int slot;
        bool firstColumnLit;
    };
    const Case cases[] = {{"light frame", MP_calcPixelLightBorder, 630, false},
                          {"light leak", MP_calcPixelFaultExposure, 680, true}};
    const Image image = imageOf(std::vector<Pixel>(size_t(kGlowWidth) * kGlowHeight, kGlowSource));
    for (const Case &c : cases) {
        glowFill(c.slot, {128, 64, 32});
        for (const float aura : {0.0f, 0.5f})
            for (const float opacity : {100.0f, 50.0f}) {
                SCOPED_TRACE(testing::Message() << c.kernel << ", aura " << aura << ", opacity " << opacity);
                const float strength = 0.6f;
                auto params = makeParams();
                params->p[3][0] = strength;
                params->p[4][0] = aura;
                params->p[5][0] = 0.5f;
                params->p[6][0] = 0.5f;
                setFlatCurve(*params, 7, 1.0f);
                setLayer(*params, 8, 0.0f, opacity);
                const Image out = runInPlace(c.entry, *params, image, kGlowWidth, kGlowHeight);
                const double mix = opacity * 0.01, a = 3.0 * aura;
                for (int x = 0; x < kGlowWidth; ++x)
                    for (size_t ch = 0; ch < 3; ++ch) {
                        const double s = kGlowSource[ch] / 65535.0;
                        const double l = (x > 0 || c.firstColumnLit) ? kGlowLight[ch] : 0.0;
                        const double first = glowStored((1.0 - mix) * s + mix * glowBlend(s, l, strength, strength));
                        const double expected = glowBlend(first, l, a, strength);
                        for (int y = 0; y < kGlowHeight; ++y)
                            EXPECT_NEAR(out[(size_t(y) * kGlowWidth + size_t(x)) * 3 + ch], expected * 65535.0, 2.5)
                                << x << "," << y << " channel " << ch;
                    }
            }
    }
}

// A glow of the smallest size, 0.01 of the longer side (two pixels here), at the image's
// middle: its glow pass spreads the light around it and leaves far pixels as they were.
TEST_F(GlowLightFrame, SmallestGlowStaysNearItsPosition)
{
    constexpr int width = 200, height = 100;
    glowFill(600, {255, 255, 255});
    const Image image = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{20000, 20000, 20000}));
    auto params = makeParams();
    params->p[2][0] = 0.5f;
    params->p[3][0] = 1.0f;
    params->p[4][0] = 0.5f;
    params->p[5][0] = 0.5f;
    params->p[6][0] = 0.5f;
    params->p[6][1] = 0.5f;
    setFlatCurve(*params, 7, 1.0f);
    setLayer(*params, 8);
    const Image out = runInPlace(MP_calcPixelStructureGlow, *params, image, width, height);
    const auto at = [&](int x, int y) { return out[(size_t(y) * width + size_t(x)) * 3]; };
    EXPECT_GT(at(100, 50), 40000) << "the lit pixel";
    EXPECT_GT(at(110, 50), at(140, 50)) << "the glow fades";
    EXPECT_EQ(at(0, 0), converted(converted(20000)));
    EXPECT_EQ(at(199, 99), converted(converted(20000)));
}

} // namespace glow_light_frame_test
