#include "operators/structure/lit_reliefs.h"

#include "core/blend_modes.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "engine/operators/structure/structure_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace lit_reliefs_test
{

using namespace tone_test;

using Colour = std::array<double, 3>;
using Texel = std::array<uint8_t, 3>;

constexpr int kMetalSlot = MP_STRUCTURE_METAL_FIRST_SLOT;
constexpr int kWaveSlot = MP_STRUCTURE_WAVE_FIRST_SLOT;
constexpr int kPuzzleSlot = MP_STRUCTURE_PUZZLE_FIRST_SLOT;

enum class Relief { Metal, Wave, Puzzle };

class LitReliefs : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {kMetalSlot, kMetalSlot + 6, kWaveSlot, kWaveSlot + 3, kPuzzleSlot, kPuzzleSlot + 6})
            MP_UI_FreeTexture(slot);
    }
};

// An 8-bit texture of width x height in `slot`, each pixel from texel(x, y).
template <class TexelFn> void fillReliefSlot(int slot, int width, int height, TexelFn texel)
{
    MP_UI_AllocTexture(slot, width, height, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Texel c = texel(x, y);
            std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 3, c.data(), 3);
        }
}

double unit(uint16_t v)
{
    return double(v) / 65535.0;
}

// A texel byte as the samplers read it: b x 256 levels.
double texelUnit(double b)
{
    return b * 256.0 / 65535.0;
}

int slotOf(Relief relief)
{
    return relief == Relief::Metal ? kMetalSlot : relief == Relief::Wave ? kWaveSlot : kPuzzleSlot;
}

OperatorEntry entryOf(Relief relief)
{
    return relief == Relief::Metal  ? MP_calcPixelStructureMetal
           : relief == Relief::Wave ? MP_calcPixelStructureWave
                                    : MP_calcPixelStructurePuzzle;
}

int layerRowOf(Relief relief)
{
    return relief == Relief::Metal ? 5 : 4;
}

// The settings of one kernel: "Feinheit" (not read by the waves), "Prägung", "Unschärfe"
// (not read by the puzzle) and the light position, at full preview size.
struct Settings {
    float fineness = 0.0f, relief = 0.5f, blur = 0.0f, lightX = 0.75f, lightY = 0.25f;
};

std::unique_ptr<MP_Params> reliefParams(Relief relief, const Settings &s)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    int row = 1;
    if (relief != Relief::Wave)
        params->p[row++][0] = s.fineness;
    params->p[row++][0] = s.relief;
    if (relief != Relief::Puzzle)
        params->p[row++][0] = s.blur;
    params->p[row][0] = s.lightX;
    params->p[row][1] = s.lightY;
    setLayer(*params, row + 1);
    return params;
}

double heldUnit(float v)
{
    return std::isnan(v) ? 0.0 : std::clamp(double(v), 0.0, 1.0);
}

// The effect colour from the formulas, before any clamp: texel t (0..1), displaced source
// d (0..1).
Colour expectedEffect(Relief relief, const Settings &s, const Colour &t, const Colour &d)
{
    const double lx = heldUnit(s.lightX) - 0.5, ly = heldUnit(s.lightY) - 0.5;
    const double lightNorm = lx * lx + ly * ly + 1.0;
    const double prägung = heldUnit(s.relief);
    if (relief == Relief::Puzzle) {
        const double sx = t[0] - 0.5, sy = t[2] - 0.5;
        const double c = (sx * lx + sy * ly + 2.0) / std::sqrt((sx * sx + sy * sy + 4.0) * lightNorm);
        const double b = std::pow(c, 4.0 * prägung) * 1.2;
        return {d[0] * b, d[1] * b, d[2] * b};
    }
    const double e = 0.4 * prägung;
    const double nx = 8.0 - 16.0 * t[0], ny = 8.0 - 16.0 * t[2];
    const double facing = nx * lx + ny * ly + 1.0;
    const double l = facing > 0.0 ? facing / std::sqrt((nx * nx + ny * ny + 1.0) * lightNorm) : 0.0;
    const double k = relief == Relief::Metal ? 2.0 * t[1] - 1.0 : 2.0 * (d[0] + d[1] + d[2]) / 3.0 - 1.0;
    const double j = k * std::sqrt(e);
    const double g = 1.0 - e + k * e + l * l * std::sqrt(prägung);
    Colour out;
    for (size_t c = 0; c < 3; ++c)
        out[c] = ((1.0 - j) * d[c] + j) * g;
    return out;
}

// A colour channel as stored: held to 0..1, in levels.
double storedLevels(double x)
{
    return std::clamp(x, 0.0, 1.0) * 65535.0;
}

// ---- Worked pixels

// One texel everywhere and one source colour: the shift along the slopes reads the same
// colour, so each pixel is the shading alone. On the fast worker and through the mix at
// 99 % opacity.
TEST_F(LitReliefs, WorkedPixels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        Relief relief;
        Texel texel;
        Settings settings;
        Pixel source;
    };
    const Case cases[] = {
        {"metal, Prägung 0 leaves the image", Relief::Metal, {30, 255, 200}, {0.3f, 0.0f, 1.0f}, {40000, 20000, 9000}},
        {"waves, Prägung 0 leaves the image", Relief::Wave, {30, 255, 200}, {0.0f, 0.0f, 1.0f}, {40000, 20000, 9000}},
        {"metal, flat texel lit from straight above",
         Relief::Metal,
         {128, 200, 128},
         {0.5f, 0.5f, 0.0f, 0.5f, 0.5f},
         {30000, 10000, 50000}},
        {"metal, slope facing the default light",
         Relief::Metal,
         {64, 128, 192},
         {0.0f, 1.0f, 0.3f},
         {20000, 20000, 20000}},
        {"metal, slope facing away gets no light",
         Relief::Metal,
         {192, 128, 64},
         {0.0f, 1.0f, 0.3f},
         {20000, 30000, 40000}},
        {"metal, a low height darkens", Relief::Metal, {128, 0, 128}, {0.0f, 0.8f, 0.0f}, {50000, 40000, 30000}},
        {"waves, the height is the image's mean",
         Relief::Wave,
         {64, 17, 192},
         {0.0f, 0.7f, 0.2f},
         {60000, 50000, 45000}},
        {"waves, a dark image is lowered",
         Relief::Wave,
         {150, 17, 100},
         {0.0f, 1.0f, 0.0f, 0.2f, 0.9f},
         {3000, 8000, 1000}},
        {"metal, values beyond the sliders are held",
         Relief::Metal,
         {90, 220, 170},
         {-3.0f, 9.0f, nan, nan, 3.0f},
         {25000, 35000, 45000}},
        {"puzzle, Prägung 0 brightens by 1.2 and caps", Relief::Puzzle, {0, 0, 255}, {0.0f, 0.0f}, {60000, 40000, 100}},
        {"puzzle, flat texel lit from straight above",
         Relief::Puzzle,
         {128, 0, 128},
         {1.0f, 0.6f, 0.0f, 0.5f, 0.5f},
         {30000, 10000, 50000}},
        {"puzzle, slope against the default light",
         Relief::Puzzle,
         {0, 0, 255},
         {0.0f, 1.0f, 0.0f, 0.9f, 0.1f},
         {30000, 10000, 50000}},
        {"puzzle, light beyond its range is held",
         Relief::Puzzle,
         {255, 9, 0},
         {0.0f, 0.4f, 0.0f, 7.0f, nan},
         {65535, 32768, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillReliefSlot(slotOf(c.relief), 8, 8, [&](int, int) { return c.texel; });
        const Colour t{texelUnit(c.texel[0]), texelUnit(c.texel[1]), texelUnit(c.texel[2])};
        const Colour s{unit(c.source[0]), unit(c.source[1]), unit(c.source[2])};
        const Colour effect = expectedEffect(c.relief, c.settings, t, s);
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = reliefParams(c.relief, c.settings);
            setLayer(*params, layerRowOf(c.relief), 0.0f, opacity);
            const Image out = runInPlace(entryOf(c.relief), *params, imageOf({c.source, c.source, c.source}), 3, 1);
            const double mix = opacity * 0.01;
            // The mix takes the effect as it is and holds the result to 0..1.
            for (size_t ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(out[ch], storedLevels((1.0 - mix) * s[ch] + mix * effect[ch]), 2.0)
                    << "channel " << ch << " at " << opacity << " %";
                EXPECT_EQ(out[ch], out[3 + ch]);
            }
        }
    }
}

// Metal and waves read the source shifted along the slopes: x - nx e a with a = 16
// "Unschärfe" (metal) or 256 "Unschärfe" (waves) pixels at full preview size, clamped to
// the image's edge. A ramp along x tells which column each pixel read.
TEST_F(LitReliefs, ShiftAlongTheSlopes)
{
    constexpr int width = 40, height = 3;
    Image ramp(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ramp[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = uint16_t(1500 * x + 2000 * c);
    struct Case {
        const char *what;
        Relief relief;
        Settings settings;
        float preview;
        double shift; // columns to the left
    };
    // A texel of red 0 and blue 128: nx = 8, ny about 0.
    const Case cases[] = {
        {"metal at full size", Relief::Metal, {0.0f, 0.5f, 1.0f}, 1.0f, 8 * 0.2 * 16},
        {"metal in a quarter-size preview", Relief::Metal, {0.0f, 0.5f, 1.0f}, 0.25f, 8 * 0.2 * 4},
        {"metal without Unschärfe", Relief::Metal, {0.0f, 0.5f, 0.0f}, 1.0f, 0.0},
        {"waves", Relief::Wave, {0.0f, 0.25f, 0.05f}, 1.0f, 8 * 0.1 * 12.8},
        {"waves far beyond the left edge", Relief::Wave, {0.0f, 1.0f, 1.0f}, 1.0f, 8 * 0.4 * 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillReliefSlot(slotOf(c.relief), 4, 4, [](int, int) { return Texel{0, 128, 128}; });
        const Colour t{0.0, texelUnit(128), texelUnit(128)};
        auto params = reliefParams(c.relief, c.settings);
        params->previewscalingfactor = c.preview;
        const Image out = runInPlace(entryOf(c.relief), *params, ramp, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double column = std::clamp(double(x) - c.shift, 0.0, double(width - 1));
                const Colour d{1500.0 * column / 65535.0, (1500.0 * column + 2000.0) / 65535.0,
                               (1500.0 * column + 4000.0) / 65535.0};
                const Colour e = expectedEffect(c.relief, c.settings, t, d);
                const size_t at = (size_t(y) * width + size_t(x)) * 3;
                for (size_t ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(out[at + ch], storedLevels(e[ch]), 4.0) << x << ", " << y << " channel " << ch;
            }
    }
}

// Where the texture lies: metal tiles centred on the image, one per min(W, H) / k pixels
// (k = 1 + 1.5 "Feinheit"); waves one texture stretched over the image; the puzzle k x k
// times (k = 1 + 3 "Feinheit"). Texture columns of different red, read with wrap-around.
TEST_F(LitReliefs, TexturePlacement)
{
    constexpr int width = 12, height = 6;
    const uint8_t reds[4] = {0, 64, 192, 255};
    struct Case {
        const char *what;
        Relief relief;
        float fineness;
        double columnU(int x) const
        {
            switch (relief) {
            case Relief::Metal:
                return 4.0 * ((1.0 + 1.5 * fineness) / height) * (x - width / 2.0);
            case Relief::Wave:
                return x * 4.0 / width;
            default:
                return x * (1.0 + 3.0 * fineness) * 4.0 / width;
            }
        }
    };
    const Case cases[] = {
        {"metal, one tile on the short side", Relief::Metal, 0.0f},
        {"metal, 2.5 tiles on the short side", Relief::Metal, 1.0f},
        {"waves, once over the image", Relief::Wave, 0.0f},
        {"puzzle once", Relief::Puzzle, 0.0f},
        {"puzzle 4 x 4 times", Relief::Puzzle, 1.0f},
    };
    const Pixel grey{30000, 30000, 30000};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillReliefSlot(slotOf(c.relief), 4, 1, [&](int x, int) { return Texel{reds[x], 128, 128}; });
        const Settings settings{c.fineness, 1.0f, 0.0f};
        const Image out = runInPlace(entryOf(c.relief), *reliefParams(c.relief, settings),
                                     imageOf(std::vector<Pixel>(size_t(width) * height, grey)), width, height);
        for (int x = 0; x < width; ++x) {
            const double u = c.columnU(x);
            const double floorU = std::floor(u), f = u - floorU;
            const int i0 = ((int(floorU) % 4) + 4) % 4;
            const double red = texelUnit(reds[i0] * (1.0 - f) + reds[(i0 + 1) % 4] * f);
            const Colour e = expectedEffect(c.relief, settings, {red, texelUnit(128), texelUnit(128)},
                                            {unit(30000), unit(30000), unit(30000)});
            for (int y = 0; y < height; ++y)
                EXPECT_NEAR(out[(size_t(y) * width + size_t(x)) * 3], storedLevels(e[0]), 12.0) << x << ", " << y;
        }
    }
}

// ---- The family

struct ReliefKernel {
    const char *name;
    Relief relief;
    int lastSlot;
    int geometryRow;
};

const ReliefKernel kReliefKernels[] = {
    {"MP_calcPixelStructureMetal", Relief::Metal, kMetalSlot + 6, 6},
    {"MP_calcPixelStructureWave", Relief::Wave, kWaveSlot + 3, 5},
    {"MP_calcPixelStructurePuzzle", Relief::Puzzle, kPuzzleSlot + 6, 5},
};

std::unique_ptr<MP_Params> patternedSettings(Relief relief)
{
    return reliefParams(relief, {0.4f, 0.7f, 0.3f, 0.75f, 0.25f});
}

// A patterned 24 x 20 texture in `slot`.
void fillReliefPattern(int slot)
{
    fillReliefSlot(slot, 24, 20, [](int x, int y) {
        const int i = y * 24 + x;
        return Texel{uint8_t((i * 37) % 256), uint8_t((x * 11 + y * 7) % 256), uint8_t(i % 251)};
    });
}

TEST_F(LitReliefs, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    for (const ReliefKernel &kernel : kReliefKernels) {
        SCOPED_TRACE(kernel.name);
        fillReliefPattern(slotOf(kernel.relief));
        const auto settings = patternedSettings(kernel.relief);
        // The puzzle's fast worker multiplies the 16-bit value itself: one level apart.
        expectDirectMatchesMixed(kernel.name, *settings, layerRowOf(kernel.relief), 1);
        expectInPlaceMatchesSeparate(kernel.name, *settings);
    }
}

// The puzzle's fast worker: the 16-bit source value times the table's brightness, capped,
// and bright enough pixels end at 65535 on both workers.
TEST_F(LitReliefs, PuzzleFastWorkerMultipliesTheSampleAndCaps)
{
    fillReliefSlot(kPuzzleSlot, 4, 4, [](int, int) { return Texel{128, 0, 128}; });
    const Settings settings{0.0f, 0.3f, 0.0f, 0.5f, 0.5f};
    const Image source = greyRow({0, 1, 2, 1000, 54612, 54613, 60000, 65535});
    const Image out = runInPlace(MP_calcPixelStructurePuzzle, *reliefParams(Relief::Puzzle, settings), source, 8, 1);
    // The texel is flat up to far below a float's step, so C is 1: the table's last entry.
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(out[i], std::min(65535, int(float(source[i]) * 1.2f))) << source[i];
    EXPECT_EQ(out[3 * 6], 65535);
}

TEST_F(LitReliefs, LayerModeAndGeometry)
{
    constexpr int width = 37, height = 29;
    // Mid tones and a gentle relief keep the effect inside 0..1, so the plain run shows the
    // effect colour the screen is compared with.
    Image source = patternImage(width, height);
    for (uint16_t &v : source)
        v = uint16_t(16384 + v * 0.35);
    for (const ReliefKernel &kernel : kReliefKernels) {
        SCOPED_TRACE(kernel.name);
        fillReliefPattern(slotOf(kernel.relief));
        const auto settings = reliefParams(kernel.relief, {0.4f, 0.1f, 0.3f, 0.75f, 0.25f});
        detail_test::expectGeometryGates(entryOf(kernel.relief), *settings, kernel.geometryRow,
                                         [](uint16_t v) { return converted(v); });
        structure_test::expectScreenOverThePlainEffect(entryOf(kernel.relief), *settings, layerRowOf(kernel.relief), source, width, height);
    }
}

TEST_F(LitReliefs, RefusalsLeaveTheDestination)
{
    for (const ReliefKernel &kernel : kReliefKernels) {
        SCOPED_TRACE(kernel.name);
        structure_test::expectRefusalsLeaveTheDestination(
            kernel.name, slotOf(kernel.relief), [&] { return patternedSettings(kernel.relief); }, [&] { fillReliefPattern(slotOf(kernel.relief)); });
    }
}

// Type 0 and type 1 pick the first and the last slot of each set; tiny images, the largest
// shifts and values far outside the sliders neither fail nor read outside the image.
TEST_F(LitReliefs, ExtremeSettingsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const ReliefKernel &kernel : kReliefKernels) {
        SCOPED_TRACE(kernel.name);
        fillReliefPattern(kernel.lastSlot);
        auto lastType = patternedSettings(kernel.relief);
        lastType->p[0][0] = 1.0f;
        const Image source = patternImage(6, 5);
        EXPECT_NE(runInPlace(entryOf(kernel.relief), *lastType, source, 6, 5), source) << "the last type";
        fillReliefPattern(slotOf(kernel.relief));
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
                auto params = patternedSettings(kernel.relief);
                const int lightRow = layerRowOf(kernel.relief) - 1;
                for (int row = 0; row <= lightRow; ++row)
                    params->p[row][0] = value;
                params->p[lightRow][1] = value;
                params->previewscalingfactor = value;
                Image out = patternImage(width, height);
                EXPECT_EQ(MP_CalcPixelByName(kernel.name, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                             0, 0),
                          0)
                    << width << " x " << height << " at " << value;
            }
    }
}

} // namespace lit_reliefs_test
