#include "operators/structure/embossed_materials.h"

#include "core/blend_modes.h"
#include "core/dispatcher.h"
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
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace embossed_materials_test
{

using namespace tone_test;

using Texel = std::array<uint8_t, 3>;

constexpr int kClothSlot = MP_STRUCTURE_CLOTH_FIRST_SLOT;
constexpr int kLinenSlot = MP_STRUCTURE_LINEN_FIRST_SLOT;
constexpr int kCrackSlot = MP_STRUCTURE_CRACK_FIRST_SLOT;
constexpr int kStoneSlot = MP_STRUCTURE_STONE_FIRST_SLOT;
constexpr int kPaperSlot = MP_STRUCTURE_PAPER_FIRST_SLOT;

class EmbossedMaterials : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int first : {kClothSlot, kLinenSlot, kCrackSlot, kPaperSlot})
            for (int slot : {first, first + MP_STRUCTURE_MATERIAL_COUNT - 1})
                MP_UI_FreeTexture(slot);
        MP_UI_FreeTexture(kStoneSlot);
        MP_UI_FreeTexture(kStoneSlot + MP_STRUCTURE_STONE_COUNT - 1);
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
            const Texel c = texel(x, y);
            std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 3, c.data(), 3);
        }
}

void fillUniform(int slot, const Texel &colour)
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

// Cloth, linen and crack: rows 1 "Feinheit", 2 "Prägung", 3 "Unschärfe", 4 layer effect.
std::unique_ptr<MP_Params> reliefParams(float fineness, float relief, float blur)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = fineness;
    params->p[2][0] = relief;
    params->p[3][0] = blur;
    setLayer(*params, 4);
    return params;
}

// Stone: rows 1..3 as above, 4 "Winkel", 5 "Position", 6 layer effect.
std::unique_ptr<MP_Params> stoneParams(float fineness, float relief, float blur, float angle = 0.0f, float x = 0.5f,
                                       float y = 0.5f)
{
    auto params = reliefParams(fineness, relief, blur);
    params->p[4][0] = angle;
    params->p[5][0] = x;
    params->p[5][1] = y;
    setLayer(*params, 6);
    return params;
}

// Paper: rows 1 "Feinheit", 2 "Prägung", 3 colour "Farbton", 4 layer effect.
std::unique_ptr<MP_Params> paperParams(float fineness, float relief, const std::array<float, 3> &colour)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = fineness;
    params->p[2][0] = relief;
    for (int c = 0; c < 3; ++c)
        params->p[3][2 + c] = colour[size_t(c)];
    setLayer(*params, 4);
    return params;
}

struct ReliefKernel {
    const char *name;
    OperatorEntry entry;
    int slot;
    double gain;
    int layerRow;
};

const ReliefKernel kReliefKernels[] = {
    {"MP_calcPixelStructureCloth", MP_calcPixelStructureCloth, kClothSlot, 1.8, 4},
    {"MP_calcPixelStructureLinen", MP_calcPixelStructureLinen, kLinenSlot, 1.8, 4},
    {"MP_calcPixelStructureCrack", MP_calcPixelStructureCrack, kCrackSlot, 1.8, 4},
    {"MP_calcPixelStructureStone", MP_calcPixelStructureStone, kStoneSlot, 2.5, 6},
};

std::unique_ptr<MP_Params> reliefSettings(const ReliefKernel &kernel, float fineness, float relief, float blur)
{
    return kernel.slot == kStoneSlot ? stoneParams(fineness, relief, blur) : reliefParams(fineness, relief, blur);
}

// ---- The relief of cloth, linen, crack and stone

// Over one colour and an even texture the displacement reads the same colour everywhere:
// E = S (1 - b + g h b), on the fast worker and through the mix at 99 % opacity.
TEST_F(EmbossedMaterials, ReliefBrightnessWorkedPixels)
{
    struct Case {
        const char *what;
        uint8_t height;
        float relief, blur;
    };
    const Case cases[] = {
        {"no relief keeps the brightness, even when displaced", 40, 0.0f, 1.0f},
        {"full relief at a low texture", 40, 1.0f, 0.0f},
        {"half relief at a high texture", 230, 0.5f, 0.3f},
        {"a relief beyond the slider is held to full", 128, 9.0f, 0.0f},
    };
    const Pixel source{24000, 12000, 3000};
    for (const ReliefKernel &kernel : kReliefKernels)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + ": " + c.what);
            fillUniform(kernel.slot, {90, c.height, 200});
            const double b = std::min(1.0, double(c.relief));
            const double f = 1.0 - b + kernel.gain * texel(c.height) * b;
            for (const float opacity : {100.0f, 99.0f}) {
                auto params = reliefSettings(kernel, 0.3f, c.relief, c.blur);
                setLayer(*params, kernel.layerRow, 0.0f, opacity);
                const Image out = runInPlace(kernel.entry, *params, imageOf(std::vector<Pixel>(12, source)), 4, 3);
                const double mix = opacity * 0.01;
                for (size_t i = 0; i < 12; ++i)
                    for (size_t ch = 0; ch < 3; ++ch) {
                        const double v = unit(source[ch]);
                        const double effect = std::min(1.0, v * f);
                        // The stone's turned copy may lose a level of its texture.
                        ASSERT_NEAR(out[3 * i + ch], ((1.0 - mix) * v + mix * effect) * 65535.0, 3.0)
                            << "pixel " << i << ", channel " << ch << " at " << opacity << " %";
                    }
            }
        }
}

// Red ramps along x, green along y: a pixel's colour tells which source position it reads.
// The texture height h moves the read to (x - d, y + d), d = (2h - 1) x 20 "Unschärfe" x
// preview scale.
TEST_F(EmbossedMaterials, ReliefDisplacement)
{
    constexpr int width = 24, height = 20;
    Image ramps(size_t(width) * height * 3, 30000);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ramps[(size_t(y) * width + size_t(x)) * 3] = uint16_t(1000 * x + 5000);
            ramps[(size_t(y) * width + size_t(x)) * 3 + 1] = uint16_t(1000 * y + 5000);
        }
    struct Case {
        const char *what;
        uint8_t height;
        float blur, previewScale;
    };
    const Case cases[] = {
        {"no blur: no displacement", 0, 0.0f, 1.0f},
        {"a low texture reads up and to the right", 32, 0.2f, 1.0f},
        {"a high texture reads down and to the left", 255, 0.15f, 1.0f},
        {"a preview at half size moves half as far", 255, 0.15f, 0.5f},
        {"a far displacement holds at the image edge", 0, 1.0f, 1.0f},
    };
    for (const ReliefKernel &kernel : kReliefKernels)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + ": " + c.what);
            fillUniform(kernel.slot, {0, c.height, 0});
            auto params = reliefSettings(kernel, 0.0f, 0.0f, c.blur);
            params->previewscalingfactor = c.previewScale;
            const Image out = runInPlace(kernel.entry, *params, ramps, width, height);
            const double d = (2.0 * texel(c.height) - 1.0) * 20.0 * c.blur * c.previewScale;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const double sx = std::clamp(x - d, 0.0, width - 1.0), sy = std::clamp(y + d, 0.0, height - 1.0);
                    const size_t at = (size_t(y) * width + size_t(x)) * 3;
                    ASSERT_NEAR(out[at], 1000.0 * sx + 5000.0, 3.0) << x << ", " << y;
                    ASSERT_NEAR(out[at + 1], 1000.0 * sy + 5000.0, 3.0) << x << ", " << y;
                    ASSERT_NEAR(out[at + 2], 30000.0, 1.0) << x << ", " << y;
                }
        }
}

// The green of an 8 x 8 texture rises 0, 64, 128, 192, 255 along x and falls back, and
// the texture repeats from the image centre, k tiles over the short side (stone: over
// twice the short side); stone's texture turns by "Winkel" x 180 degrees and moves by its
// position.
TEST_F(EmbossedMaterials, TextureTilesFromTheCentre)
{
    constexpr uint8_t kGreens[8] = {0, 64, 128, 192, 255, 192, 128, 64};
    for (int slot : {kClothSlot, kLinenSlot, kCrackSlot, kStoneSlot})
        fillSlot(slot, 8, 8, [&](int x, int y) { return Texel{uint8_t(7 * y), kGreens[x], 99}; });
    // The green at texture column t (periodic, linear between columns), 0..1.
    const auto ramp = [&](double t) {
        t -= 8.0 * std::floor(t / 8.0);
        const int i = std::min(int(t), 7);
        const double f = t - i;
        return (kGreens[i] * (1.0 - f) + kGreens[(i + 1) % 8] * f) * 256.0 / 65535.0;
    };
    constexpr int width = 32, height = 16; // the short side is 16
    struct Case {
        const char *what;
        int kernel; // index into kReliefKernels
        float fineness, angle, positionX;
        double scale, tolerance;
        bool turned; // the ramp then runs along y, downwards from the far end
    };
    const Case cases[] = {
        {"cloth, one tile over the short side", 0, 0.0f, 0.0f, 0.5f, 1.0 / 16, 3, false},
        {"linen, six tiles", 1, 1.0f, 0.0f, 0.5f, 6.0 / 16, 3, false},
        {"crack, three and a half tiles", 2, 0.5f, 0.0f, 0.5f, 3.5 / 16, 3, false},
        // The turn reads at 0.9995 of the radius: up to about 0.003 texel off.
        {"stone, one tile over twice the short side", 3, 0.0f, 0.0f, 0.5f, 1.0 / 32, 60, false},
        {"stone, two tiles, moved a quarter tile", 3, 1.0f, 0.0f, 0.75f, 4.0 / 32, 60, false},
        {"stone turned a quarter turn", 3, 1.0f, 0.5f, 0.5f, 4.0 / 32, 60, true},
    };
    const Image grey(size_t(width) * height * 3, 20000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ReliefKernel &kernel = kReliefKernels[c.kernel];
        auto params = kernel.slot == kStoneSlot ? stoneParams(c.fineness, 1.0f, 0.0f, c.angle, c.positionX)
                                                : reliefParams(c.fineness, 1.0f, 0.0f);
        const Image out = runInPlace(kernel.entry, *params, grey, width, height);
        const double offset = c.positionX - 0.5;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double u = 8.0 * (c.scale * (x - width / 2.0) - offset);
                const double v = 8.0 * (c.scale * (y - height / 2.0));
                const double h = c.turned ? ramp(8.0 - v) : ramp(u);
                const double expected = std::min(1.0, 20000.0 / 65535.0 * kernel.gain * h) * 65535.0;
                ASSERT_NEAR(out[(size_t(y) * width + size_t(x)) * 3], expected, c.tolerance) << x << ", " << y;
            }
    }
}

// ---- Paper

// Red moves the read across, blue down (opposite signs), a = 30 "Prägung" x preview
// scale; green lights channel i by f_i = (c_i / max c + 0.5) b T1 + 1 - b, each weight
// at least 0.001.
TEST_F(EmbossedMaterials, PaperWorkedPixels)
{
    constexpr int width = 30, height = 26;
    Image ramps(size_t(width) * height * 3, 20000);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ramps[(size_t(y) * width + size_t(x)) * 3] = uint16_t(500 * x + 8000);
            ramps[(size_t(y) * width + size_t(x)) * 3 + 1] = uint16_t(500 * y + 8000);
        }
    struct Case {
        const char *what;
        Texel texel;
        float relief;
        std::array<float, 3> colour;
        std::array<double, 3> weights; // c / max c
    };
    const Case cases[] = {
        {"no relief returns the image", {255, 255, 0}, 0.0f, {1.0f, 1.0f, 1.0f}, {1, 1, 1}},
        {"white", {160, 200, 90}, 0.4f, {1.0f, 1.0f, 1.0f}, {1, 1, 1}},
        {"black acts as white", {160, 200, 90}, 0.4f, {0.0f, 0.0f, 0.0f}, {1, 1, 1}},
        {"red lights red alone", {100, 255, 140}, 0.3f, {1.0f, 0.0f, 0.0f}, {1, 0.001, 0.001}},
        {"proportions, not the level", {128, 128, 128}, 0.25f, {0.4f, 0.2f, 0.1f}, {1, 0.5, 0.25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillUniform(kPaperSlot, c.texel);
        const double b = c.relief, a = 30.0 * b;
        const double dx = (2.0 * texel(c.texel[0]) - 1.0) * a, dy = -(2.0 * texel(c.texel[2]) - 1.0) * a;
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = paperParams(0.4f, c.relief, c.colour);
            setLayer(*params, 4, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelStructurePaper, *params, ramps, width, height);
            const double mix = opacity * 0.01;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const double sx = std::clamp(x + dx, 0.0, width - 1.0), sy = std::clamp(y + dy, 0.0, height - 1.0);
                    const double read[3] = {(500.0 * sx + 8000.0) / 65535.0, (500.0 * sy + 8000.0) / 65535.0,
                                            20000.0 / 65535.0};
                    const size_t at = (size_t(y) * width + size_t(x)) * 3;
                    for (size_t ch = 0; ch < 3; ++ch) {
                        const double f = (c.weights[ch] + 0.5) * b * texel(c.texel[1]) + 1.0 - b;
                        const double effect = std::min(1.0, read[ch] * f);
                        ASSERT_NEAR(out[at + ch], ((1.0 - mix) * unit(ramps[at + ch]) + mix * effect) * 65535.0, 3.0)
                            << x << ", " << y << ", channel " << ch << " at " << opacity << " %";
                    }
                }
        }
    }
}

// ---- The family

struct EmbossKernel {
    const char *name;
    OperatorEntry entry;
    int slot, lastSlot;
    std::unique_ptr<MP_Params> (*settings)();
    int layerRow, geometryRow;
};

const EmbossKernel kEmbossKernels[] = {
    {"MP_calcPixelStructureCloth", MP_calcPixelStructureCloth, kClothSlot, kClothSlot + 6,
     [] { return reliefParams(0.5f, 0.6f, 0.2f); }, 4, 5},
    {"MP_calcPixelStructureLinen", MP_calcPixelStructureLinen, kLinenSlot, kLinenSlot + 6,
     [] { return reliefParams(0.2f, 0.8f, 0.1f); }, 4, 5},
    {"MP_calcPixelStructureCrack", MP_calcPixelStructureCrack, kCrackSlot, kCrackSlot + 6,
     [] { return reliefParams(0.7f, 0.5f, 0.05f); }, 4, 5},
    {"MP_calcPixelStructureStone", MP_calcPixelStructureStone, kStoneSlot, kStoneSlot + 27,
     [] { return stoneParams(0.5f, 0.7f, 0.2f, 0.3f, 0.2f, 0.9f); }, 6, 7},
    {"MP_calcPixelStructurePaper", MP_calcPixelStructurePaper, kPaperSlot, kPaperSlot + 6,
     [] {
         return paperParams(0.5f, 0.4f, {0.9f, 0.6f, 0.3f});
     },
     4, 5},
};

// A patterned 24 x 20 texture in `slot`.
void fillPatterned(int slot)
{
    fillSlot(slot, 24, 20, [](int x, int y) {
        const int i = y * 24 + x;
        return Texel{uint8_t((i * 37) % 256), uint8_t((x * 11 + y * 7) % 256), uint8_t(i % 251)};
    });
}

// Each pixel reads its neighbours: in place the result must still be that of a separate
// destination.
TEST_F(EmbossedMaterials, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    for (const EmbossKernel &kernel : kEmbossKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel.slot);
        const auto settings = kernel.settings();
        expectDirectMatchesMixed(kernel.name, *settings, kernel.layerRow, 0);
        expectInPlaceMatchesSeparate(kernel.name, *settings);
    }
}

TEST_F(EmbossedMaterials, LayerModeAndGeometry)
{
    // At most half bright, so that no effect colour passes 1: the general worker mixes it
    // uncapped, while the plain run below stores it capped.
    constexpr int width = 37, height = 29;
    Image source = patternImage(width, height);
    for (uint16_t &v : source)
        v /= 2;
    for (const EmbossKernel &kernel : kEmbossKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel.slot);
        const auto settings = kernel.settings();
        detail_test::expectGeometryGates(kernel.entry, *settings, kernel.geometryRow,
                                         [](uint16_t v) { return converted(v); });
        structure_test::expectScreenOverThePlainEffect(kernel.entry, *settings, kernel.layerRow, source, width, height);
    }
}

TEST_F(EmbossedMaterials, RefusalsLeaveTheDestination)
{
    for (const EmbossKernel &kernel : kEmbossKernels) {
        SCOPED_TRACE(kernel.name);
        structure_test::expectRefusalsLeaveTheDestination(
            kernel.name, kernel.slot, [&] { return kernel.settings(); }, [&] { fillPatterned(kernel.slot); });
    }
}

// Type 1 picks the last slot of each set; tiny images and values far outside the sliders
// (also in the colour and position columns and the preview scale) neither fail nor read
// outside the image.
TEST_F(EmbossedMaterials, ExtremeSettingsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const EmbossKernel &kernel : kEmbossKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel.lastSlot);
        auto lastType = kernel.settings();
        lastType->p[0][0] = 1.0f;
        const Image source = patternImage(6, 5);
        EXPECT_NE(runInPlace(kernel.entry, *lastType, source, 6, 5), source) << "the last type";
        fillPatterned(kernel.slot);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
                auto params = kernel.settings();
                for (int row = 0; row < kernel.layerRow; ++row)
                    for (int column = 0; column < 5; ++column)
                        params->p[row][column] = value;
                params->previewscalingfactor = value;
                Image out = patternImage(width, height);
                EXPECT_EQ(MP_CalcPixelByName(kernel.name, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                             0, 0),
                          0)
                    << width << " x " << height << " at " << value;
            }
    }
}

} // namespace embossed_materials_test
