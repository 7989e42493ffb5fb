#include "operators/structure/film_frame_projection.h"

#include "core/blend_modes.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "engine/operators/structure/structure_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace film_frame_projection_test
{

using namespace tone_test;

using Colour = std::array<double, 3>;

constexpr int kFrameSlot = MP_STRUCTURE_FILMFRAME_FIRST_SLOT;
constexpr int kRoomSlot = MP_STRUCTURE_OBSCURA_FIRST_SLOT;

class FilmFrameProjection : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {kFrameSlot, kFrameSlot + 29, kRoomSlot, kRoomSlot + 5})
            MP_UI_FreeTexture(slot);
    }
};

// An 8-bit texture of width x height in `slot`, each pixel from texel(x, y).
template <class TexelFn> void fillSlot(int slot, int width, int height, TexelFn texel)
{
    MP_UI_AllocTexture(slot, width, height, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> c = texel(x, y);
            std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 3, c.data(), 3);
        }
}

void fillUniform(int slot, const std::array<uint8_t, 3> &colour)
{
    fillSlot(slot, 8, 8, [&](int, int) { return colour; });
}

double unit(uint16_t v)
{
    return double(v) / 65535.0;
}

// A texel byte as the samplers read it: b x 256 levels.
double texel(uint8_t b)
{
    return double(b) * 256.0 / 65535.0;
}

std::unique_ptr<MP_Params> frameParams(float strength)
{
    auto params = makeParams();
    params->p[1][0] = strength;
    setLayer(*params, 2);
    return params;
}

std::unique_ptr<MP_Params> projectionParams(float exposure, float perspective, float mirror)
{
    auto params = makeParams();
    params->p[1][0] = exposure;
    params->p[2][0] = perspective;
    params->p[3][0] = mirror;
    setLayer(*params, 4);
    return params;
}

// ---- Struktur (Filmrahmen)

// E = X S s + (1 - s) S, on the fast worker and through the mix at 99 % opacity.
TEST_F(FilmFrameProjection, FrameWorkedPixels)
{
    struct Case {
        const char *what;
        std::array<uint8_t, 3> frame;
        float strength;
    };
    const Case cases[] = {
        {"no strength keeps the source", {0, 0, 0}, 0.0f},
        {"full strength multiplies by the frame", {255, 128, 0}, 1.0f},
        {"the default strength", {200, 50, 255}, 0.7f},
        {"a strength beyond the slider is held to full", {255, 128, 0}, 7.0f},
    };
    const Pixel source{40000, 20000, 65535};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillUniform(kFrameSlot, c.frame);
        const double s = std::min(1.0, double(c.strength));
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = frameParams(c.strength);
            setLayer(*params, 2, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelStructureFilmframe, *params, imageOf({source, source}), 2, 1);
            const double mix = opacity * 0.01;
            for (int ch = 0; ch < 3; ++ch) {
                const double v = unit(source[size_t(ch)]);
                const double effect = texel(c.frame[size_t(ch)]) * v * s + (1.0 - s) * v;
                EXPECT_NEAR(out[size_t(ch)], ((1.0 - mix) * v + mix * effect) * 65535.0, 1.5)
                    << "channel " << ch << " at " << opacity << " %";
                EXPECT_EQ(out[size_t(ch)], out[3 + size_t(ch)]);
            }
        }
    }
}

// The whole frame is stretched over the image: column x reads the texture at x / W x tw.
TEST_F(FilmFrameProjection, FrameIsStretchedOverTheWholeImage)
{
    // Columns 0, 0, 255, 255 of a 4 x 2 frame over 8 x 3 white pixels.
    fillSlot(kFrameSlot, 4, 2, [](int x, int) {
        const uint8_t v = x < 2 ? 0 : 255;
        return std::array<uint8_t, 3>{v, v, v};
    });
    constexpr int width = 8, height = 3;
    const Image white(size_t(width) * height * 3, 65535);
    const Image out = runInPlace(MP_calcPixelStructureFilmframe, *frameParams(1.0f), white, width, height);
    // Texture columns 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5 (the last clamped at the edge).
    const double expected[width] = {0, 0, 0, 0.5, 1, 1, 1, 1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_NEAR(out[(size_t(y) * width + size_t(x)) * 3], expected[x] * 65280.0, 1.5) << x << ", " << y;
}

// ---- Struktur (Projektion)

// E = (a P + (1 - a) wall) x ((1 - depth) 0.5 + 0.5) over a picture of one colour, which
// every pixel sees wherever the room maps it.
TEST_F(FilmFrameProjection, ProjectionWorkedPixels)
{
    struct Case {
        const char *what;
        uint8_t wall, depth;
        float exposure, perspective, mirror;
    };
    const Case cases[] = {
        {"near wall, longest exposure", 128, 0, 1.0f, 1.0f, 0.0f},
        {"far wall darkens picture and wall to about half", 200, 255, 1.0f, 1.0f, 0.0f},
        {"shortest exposure shows mostly the wall", 255, 100, 0.0f, 0.0f, 1.0f},
        {"the defaults", 90, 180, 0.498f, 0.7f, 1.0f},
        // With the picture mapped onto the whole image and turned, the first column and
        // row read the picture's last ones instead of going black.
        {"mirrored at full size", 60, 0, 0.75f, 1.0f, 1.0f},
    };
    const Pixel colour{40000, 20000, 10000};
    constexpr int width = 5, height = 4;
    const Image source = imageOf(std::vector<Pixel>(size_t(width) * height, colour));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillUniform(kRoomSlot, {c.wall, c.depth, 77});
        const double a = 0.8 * double(c.exposure) + 0.1;
        const double shade = (1.0 - texel(c.depth)) * 0.5 + 0.5;
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = projectionParams(c.exposure, c.perspective, c.mirror);
            setLayer(*params, 4, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelStructureProjection, *params, source, width, height);
            const double mix = opacity * 0.01;
            for (size_t i = 0; i < size_t(width) * height; ++i)
                for (size_t ch = 0; ch < 3; ++ch) {
                    const double v = unit(colour[ch]);
                    const double effect = (a * v + (1.0 - a) * texel(c.wall)) * shade;
                    ASSERT_NEAR(out[3 * i + ch], ((1.0 - mix) * v + mix * effect) * 65535.0, 2.0)
                        << "pixel " << i << ", channel " << ch << " at " << opacity << " %";
                }
        }
    }
}

// Where the picture lands: D = 1 / (q + 1 + depth) draws it towards the middle, and the
// mirror turns it half a turn. Red ramps along x, green along y, so a pixel's colour tells
// which picture position it shows.
TEST_F(FilmFrameProjection, ProjectionMapsThePictureIntoTheRoom)
{
    constexpr int width = 16, height = 12;
    Image ramps(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ramps[(size_t(y) * width + size_t(x)) * 3] = uint16_t(4000 * x);
            ramps[(size_t(y) * width + size_t(x)) * 3 + 1] = uint16_t(5000 * y);
        }
    struct Case {
        const char *what;
        uint8_t depth;
        float perspective, mirror;
        double q;
    };
    const Case cases[] = {
        {"perspective 1 and depth 0: the whole picture", 0, 1.0f, 0.0f, 0.0},
        {"depth 1: the middle half", 255, 1.0f, 0.0f, 0.0},
        {"perspective 0", 0, 0.0f, 0.0f, 1.0 - std::sqrt(0.1)},
        {"perspective 0 at depth 1, turned", 255, 0.0f, 1.0f, 1.0 - std::sqrt(0.1)},
        {"the middle half turned", 255, 1.0f, 1.0f, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No wall (brightness 0) and the longest exposure: E = 0.9 P x shade.
        fillUniform(kRoomSlot, {0, c.depth, 0});
        const double depth = texel(c.depth);
        const double d = 1.0 / (c.q + 1.0 + depth), gain = 0.9 * ((1.0 - depth) * 0.5 + 0.5);
        const Image out = runInPlace(MP_calcPixelStructureProjection, *projectionParams(1.0f, c.perspective, c.mirror),
                                     ramps, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sx = (double(x) / width - 0.5) * d + 0.5, sy = (double(y) / height - 0.5) * d + 0.5;
                if (c.mirror > 0.5f) {
                    sx = 1.0 - sx;
                    sy = 1.0 - sy;
                }
                // The ramps are linear, so the bilinear sample is the ramp at the position
                // (held to the last column and row).
                const double red = 4000.0 * std::min(width * sx, width - 1.0);
                const double green = 5000.0 * std::min(height * sy, height - 1.0);
                const size_t at = (size_t(y) * width + size_t(x)) * 3;
                EXPECT_NEAR(out[at], red * gain, 4.0) << x << ", " << y;
                EXPECT_NEAR(out[at + 1], green * gain, 4.0) << x << ", " << y;
            }
    }
}

// ---- The family

struct FilmKernel {
    const char *name;
    OperatorEntry entry;
    int slot;
    std::unique_ptr<MP_Params> (*settings)();
    int layerRow, geometryRow;
};

const FilmKernel kFilmKernels[] = {
    {"MP_calcPixelStructureFilmframe", MP_calcPixelStructureFilmframe, kFrameSlot, [] { return frameParams(0.8f); }, 2,
     3},
    {"MP_calcPixelStructureProjection", MP_calcPixelStructureProjection, kRoomSlot,
     [] { return projectionParams(0.6f, 0.4f, 1.0f); }, 4, 5},
};

// A patterned 24 x 20 texture in the kernel's slot.
void fillPatterned(int slot)
{
    fillSlot(slot, 24, 20, [](int x, int y) {
        const int i = y * 24 + x;
        return std::array<uint8_t, 3>{uint8_t((i * 37) % 256), uint8_t((x * 11 + y * 7) % 256), uint8_t(i % 251)};
    });
}

TEST_F(FilmFrameProjection, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    for (const FilmKernel &kernel : kFilmKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel.slot);
        const auto settings = kernel.settings();
        expectDirectMatchesMixed(kernel.name, *settings, kernel.layerRow, 0);
        expectInPlaceMatchesSeparate(kernel.name, *settings);
    }
}

TEST_F(FilmFrameProjection, LayerModeAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    for (const FilmKernel &kernel : kFilmKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel.slot);
        const auto settings = kernel.settings();
        detail_test::expectGeometryGates(kernel.entry, *settings, kernel.geometryRow,
                                         [](uint16_t v) { return converted(v); });
        structure_test::expectScreenOverThePlainEffect(kernel.entry, *settings, kernel.layerRow, source, width, height);
    }
}

TEST_F(FilmFrameProjection, RefusalsLeaveTheDestination)
{
    for (const FilmKernel &kernel : kFilmKernels) {
        SCOPED_TRACE(kernel.name);
        structure_test::expectRefusalsLeaveTheDestination(
            kernel.name, kernel.slot, [&] { return kernel.settings(); }, [&] { fillPatterned(kernel.slot); });
    }
}

// Type 0 and type 1 pick the first and the last slot of each set; tiny images and values
// far outside the sliders neither fail nor read outside the image.
TEST_F(FilmFrameProjection, ExtremeSettingsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const FilmKernel &kernel : kFilmKernels) {
        SCOPED_TRACE(kernel.name);
        const int last = kernel.slot + (kernel.slot == kFrameSlot ? 29 : 5);
        fillPatterned(last);
        auto lastType = kernel.settings();
        lastType->p[0][0] = 1.0f;
        const Image source = patternImage(6, 5);
        EXPECT_NE(runInPlace(kernel.entry, *lastType, source, 6, 5), source) << "the last type";
        // The type row is held to the set as well: both ends of it are filled.
        fillPatterned(kernel.slot);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
                auto params = kernel.settings();
                for (int row = 0; row < kernel.layerRow; ++row)
                    params->p[row][0] = value;
                Image out = patternImage(width, height);
                EXPECT_EQ(MP_CalcPixelByName(kernel.name, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                             0, 0),
                          0)
                    << width << " x " << height << " at " << value;
            }
    }
}

} // namespace film_frame_projection_test
