#include "operators/effects/halftone_motifs.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace halftone_motifs_test
{

using namespace tone_test;
using block_picture::run;

class HalftoneMotifs : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {MP_FLAG_FIRST_SLOT, MP_FLAG_FIRST_SLOT + 1, MP_FLAG_FIRST_SLOT + MP_FLAG_COUNT - 1,
                         MP_MOTIV_FIRST_SLOT, MP_MOTIV_FIRST_SLOT + MP_MOTIV_COUNT - 1, MP_HWMOTIV_FIRST_SLOT,
                         MP_HWMOTIV_FIRST_SLOT + MP_HWMOTIV_COUNT - 1})
            MP_UI_FreeTexture(slot);
    }
};

// A slot filled with 8-bit RGB pixels.
void fillSlot(int slot, int width, int height, const std::vector<uint8_t> &pixels)
{
    MP_UI_AllocTexture(slot, width, height, 3, 0);
    ASSERT_NE(MP_UI_GetTextureData(slot), nullptr);
    std::memcpy(MP_UI_GetTextureData(slot), pixels.data(), pixels.size());
}

// Type and amount in rows 0 and 1 of the overlays, a plain layer row 2.
std::unique_ptr<MP_Params> overlay(float type, float amount)
{
    auto params = makeParams();
    params->p[0][0] = type;
    params->p[1][0] = amount;
    setLayer(*params, 2);
    return params;
}

// ---- Halftone

// Size, intensity, sharpness in rows 0..2, a plain layer row 3, at full size.
std::unique_ptr<MP_Params> halftone(float size, float intensity, float sharpness)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = size;
    params->p[1][0] = intensity;
    params->p[2][0] = sharpness;
    setLayer(*params, 3);
    return params;
}

Image uniform(int width, int height, uint16_t value)
{
    return Image(size_t(width) * size_t(height) * 3, value);
}

Image runHalftone(const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelHalftone", width, height, image.data(), image.data(), 6, 6, params.get(),
                                 -1, 0, 0),
              0);
    return image;
}

// At the smallest size the grid step is 2: the centres inside a 10 x 10 picture lie at
// rows 0, 4, 8, columns 0, 4, 8 in rows 0 and 8 and 2, 6 in row 4. On mid grey (every cell
// averages 32768) a dot's radius is 0.49999 x 2 x 1.414 = 1.414, above the smallest radius
// drawn (1), and reaches its centre pixel alone (K^2 truncated is 1), which it scales by
// 1 - h.
TEST_F(HalftoneMotifs, HalftoneDarkensTheDotCentresOfAStaggeredGrid)
{
    constexpr int W = 10, H = 10;
    const Image grey = uniform(W, H, 32768);
    const std::vector<std::pair<int, int>> centres = {{0, 0}, {4, 0}, {8, 0}, {2, 4}, {6, 4}, {0, 8}, {4, 8}, {8, 8}};
    struct Case {
        float intensity;
        uint16_t centre;
    } cases[] = {{0.5f, 16384}, {1.0f, 0}, {0.0f, 32768}};
    for (const Case &c : cases) {
        const Image result = runHalftone(*halftone(0.0f, c.intensity, 0.0f), grey, W, H);
        Image expected = grey;
        for (const auto &[x, y] : centres)
            for (int ch = 0; ch < 3; ++ch)
                expected[(size_t(y) * W + size_t(x)) * 3 + size_t(ch)] = c.centre;
        EXPECT_EQ(result, expected) << c.intensity;
    }
    // The mixing path draws the same dots and mixes them in at full weight.
    expectDirectMatchesMixed("MP_calcPixelHalftone", *halftone(0.0f, 0.5f, 0.0f), 3, 1, grey, W, H);
    // Half opacity: halfway between source and dot.
    auto half = halftone(0.0f, 0.5f, 0.0f);
    setLayer(*half, 3, 0.0f, 50.0f);
    const Image mixed = runHalftone(*half, grey, W, H);
    EXPECT_NEAR(pixelAt(mixed, 0)[0], 24576, 1);
    EXPECT_NEAR(pixelAt(mixed, 1)[0], 32768, 1);
}

// A dot fades from 1 - h at its centre to 1 at its rim: one bright pixel beside the
// centre in a black cell. The cell of centre (0, 0) covers 3 x 3 pixels, their average
// 40000 / 9 = 4444; K = 0.93219 x 2.828 = 2.6362, K^2 = 6.9496, so the bright pixel at
// distance 1 gets f = int(1 / 6.9496 x 16384) = 2357 and becomes 40000 x 2357 >> 14.
TEST_F(HalftoneMotifs, HalftoneDotFactorGrowsWithTheDistance)
{
    constexpr int W = 10, H = 10;
    Image image = uniform(W, H, 0);
    for (int ch = 0; ch < 3; ++ch)
        image[3 + size_t(ch)] = 40000;
    const Image result = runHalftone(*halftone(0.0f, 1.0f, 0.0f), image, W, H);
    EXPECT_EQ(pixelAt(result, 1), (Pixel{5754, 5754, 5754}));
    // Light cells give no dot: white never, and mid-light grey's radius of 0.886 is below
    // the smallest drawn.
    for (const uint16_t light : {uint16_t(65535), uint16_t(45000)}) {
        const Image flat = uniform(W, H, light);
        EXPECT_EQ(runHalftone(*halftone(0.0f, 1.0f, 0.0f), flat, W, H), flat) << light;
    }
}

// The default size at full size: cells 50 pixels apart (l = 25), on dark grey dots of
// radius 31.7. Centres outside the picture, at (-25, 50) and (75, 50), darken the left and
// bottom borders where no centre inside reaches: every border pixel is darkened.
TEST_F(HalftoneMotifs, HalftoneCoversTheBordersFromCentresOutside)
{
    constexpr int W = 60, H = 40;
    const Image grey = uniform(W, H, 8000);
    const Image result = runHalftone(*halftone(0.49f, 1.0f, 0.0f), grey, W, H);
    for (int x = 0; x < W; ++x) {
        EXPECT_LT(pixelAt(result, size_t(x))[0], 8000) << "top " << x;
        EXPECT_LT(pixelAt(result, size_t(H - 1) * W + size_t(x))[0], 8000) << "bottom " << x;
    }
    for (int y = 0; y < H; ++y)
        EXPECT_LT(pixelAt(result, size_t(y) * W)[0], 8000) << "left " << y;
}

// Extreme settings and shapes, all four operators: one buffer or two give the same
// picture, a 1 x 1 and a 1-pixel-wide picture run, and slider values from a preset far
// outside 0..1 are held to their range.
TEST_F(HalftoneMotifs, ExtremeSettingsAndShapes)
{
    std::vector<uint8_t> texture(size_t(MP_FLAG_WIDTH) * MP_FLAG_HEIGHT * 3);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = uint8_t(i * 37);
    for (int slot : {MP_FLAG_FIRST_SLOT, MP_FLAG_FIRST_SLOT + MP_FLAG_COUNT - 1, MP_MOTIV_FIRST_SLOT,
                     MP_MOTIV_FIRST_SLOT + MP_MOTIV_COUNT - 1, MP_HWMOTIV_FIRST_SLOT,
                     MP_HWMOTIV_FIRST_SLOT + MP_HWMOTIV_COUNT - 1})
        fillSlot(slot, MP_FLAG_WIDTH, MP_FLAG_HEIGHT, texture);
    struct Case {
        const char *kernel;
        int layerRow;
    } kernels[] = {
        {"MP_calcPixelHalftone", 3}, {"MP_calcPixelFlags", 2}, {"MP_calcPixelMotiv", 2}, {"MP_calcPixelHWMotiv", 2}};
    for (const Case &k : kernels) {
        for (const float value : {0.0f, 1.0f, -3.0f, 7.0f}) {
            auto params = makeParams();
            params->previewscalingfactor = 1.0f;
            for (int row = 0; row < k.layerRow; ++row)
                params->p[row][0] = value;
            setLayer(*params, k.layerRow);
            // At 0 and below the overlays' amount and the halftone's intensity are 0.
            if (value > 0.5f)
                expectInPlaceMatchesSeparate(k.kernel, *params);
            for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}}) {
                Image image = patternImage(w, h);
                EXPECT_EQ(MP_CalcPixelByName(k.kernel, w, h, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0),
                          0)
                    << k.kernel << " " << w << " x " << h << " at " << value;
            }
        }
        // Mode and opacity mix the same colours (the halftone's mix draws from the
        // untouched source, so its overlapping dots differ; its worked case shows it).
        if (k.layerRow == 2)
            expectDirectMatchesMixed(k.kernel, *overlay(0.0f, 0.6f), k.layerRow, 1);
    }
}

// A texel value v as the sampler gives it (v x 256 on 0..1) and the operator stores it.
int texel(int v)
{
    return int(float(v * 256) * 1.5259022e-5f * 65535.0f);
}

// The flag is stretched over the picture and wraps around: on 4 x 1 pixels a 2 x 1 flag
// (red, blue) is sampled at 0, 0.5, 1 and 1.5 texels.
TEST_F(HalftoneMotifs, FlagsStretchTheFlagOverThePictureAndMixItIn)
{
    fillSlot(MP_FLAG_FIRST_SLOT, 2, 1, {255, 0, 0, 0, 0, 255});
    const Image source = uniform(4, 1, 20000);
    const Image full = runInPlace(MP_calcPixelFlags, *overlay(0.0f, 1.0f), source, 4, 1);
    const int whole = texel(255), half = whole / 2;
    const int expected[4][3] = {{whole, 0, 0}, {half, 0, half}, {0, 0, whole}, {half, 0, half}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixelAt(full, size_t(x))[size_t(c)], expected[x][c], 1) << x << " " << c;
    // A quarter of the flag: 0.75 s + 0.25 t.
    const Image quarter = runInPlace(MP_calcPixelFlags, *overlay(0.0f, 0.25f), source, 4, 1);
    EXPECT_NEAR(pixelAt(quarter, 0)[0], 15000 + whole / 4, 1);
    EXPECT_NEAR(pixelAt(quarter, 0)[1], 15000, 1);
}

// The motif keeps its aspect ratio and multiplies: a 4 x 2 motif whose outer columns are
// black on a square picture shows only its middle columns; on a picture four times as
// wide as high it shows its whole width and the band between its rows.
TEST_F(HalftoneMotifs, MotifsFitTheMiddleOfTheMotifAndMultiply)
{
    // Row 0: black, 128, 64, black; row 1: black, 255, 32, black (grey texels).
    const int texels[2][4] = {{0, 128, 64, 0}, {0, 255, 32, 0}};
    std::vector<uint8_t> pixels;
    for (const auto &row : texels)
        for (int v : row)
            pixels.insert(pixels.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    const float s = float(40000) / 65535.0f;
    const auto product = [&](double t) { return t * 256.0 / 65535.0 * s * 65535.0; };
    struct Case {
        int width, height;
        std::vector<double> expected; // red of each pixel, rows from the top
    } cases[] = {
        {2, 2, {product(128), product(64), product(255), product(32)}},
        {4, 1, {0, product(191.5), product(48), 0}},
    };
    for (const auto &[kernel, slot] : {std::pair{"MP_calcPixelMotiv", MP_MOTIV_FIRST_SLOT},
                                       std::pair{"MP_calcPixelHWMotiv", MP_HWMOTIV_FIRST_SLOT}}) {
        fillSlot(slot, 4, 2, pixels);
        for (const Case &c : cases) {
            const Image result =
                run(kernel, *overlay(0.0f, 1.0f), uniform(c.width, c.height, 40000), c.width, c.height);
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_NEAR(pixelAt(result, i)[0], c.expected[i], 2)
                    << kernel << " " << c.width << " x " << c.height << " pixel " << i;
        }
        // Half the amount: 0.5 s + 0.5 t s.
        const Image half = run(kernel, *overlay(0.0f, 0.5f), uniform(2, 2, 40000), 2, 2);
        EXPECT_NEAR(pixelAt(half, 0)[0], 20000 + product(128) / 2, 2) << kernel;
    }
}

// The "Typ" slider picks the slot: the first at 0, the last at 1. An empty slot, or one
// holding another layout than 8-bit RGB, leaves the picture as it was and returns -1.
TEST_F(HalftoneMotifs, OverlaysReadTheirSlotAndRefuseAnEmptyOne)
{
    struct Case {
        const char *kernel;
        int first, count;
    } cases[] = {{"MP_calcPixelFlags", MP_FLAG_FIRST_SLOT, MP_FLAG_COUNT},
                 {"MP_calcPixelMotiv", MP_MOTIV_FIRST_SLOT, MP_MOTIV_COUNT},
                 {"MP_calcPixelHWMotiv", MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_COUNT}};
    const Image source = patternImage(5, 3);
    for (const Case &c : cases)
        for (const auto &[type, slot] : {std::pair{0.0f, c.first}, std::pair{1.0f, c.first + c.count - 1}}) {
            Image destination(source.size(), 7);
            Image input = source;
            auto params = overlay(type, 1.0f);
            EXPECT_EQ(
                MP_CalcPixelByName(c.kernel, 5, 3, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0),
                MP_OUTOFMEMORY)
                << c.kernel << " slot " << slot;
            EXPECT_EQ(destination, Image(source.size(), 7)) << c.kernel;
            // A slot of 16-bit pixels is not the layout the overlays index.
            MP_UI_AllocTexture(slot, 2, 2, 6, 0);
            EXPECT_EQ(
                MP_CalcPixelByName(c.kernel, 5, 3, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0),
                MP_OUTOFMEMORY)
                << c.kernel << " slot " << slot;
            fillSlot(slot, 2, 2, std::vector<uint8_t>(12, 200));
            EXPECT_EQ(
                MP_CalcPixelByName(c.kernel, 5, 3, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0), 0)
                << c.kernel << " slot " << slot;
            EXPECT_NE(destination, Image(source.size(), 7)) << c.kernel;
            MP_UI_FreeTexture(slot);
        }
}

// An abort leaves a separate destination as it was wherever a pass was cut short: the
// overlays and the halftone's mix return MP_ABORTED; the halftone without a mix draws
// its dots on the calling thread, which needs no task, and finishes.
TEST_F(HalftoneMotifs, AbortLeavesTheDestinationUnwritten)
{
    fillSlot(MP_FLAG_FIRST_SLOT, 2, 2, std::vector<uint8_t>(12, 200));
    fillSlot(MP_MOTIV_FIRST_SLOT, 2, 2, std::vector<uint8_t>(12, 200));
    fillSlot(MP_HWMOTIV_FIRST_SLOT, 2, 2, std::vector<uint8_t>(12, 200));
    constexpr int W = 12, H = 8;
    const Image source = uniform(W, H, 20000);
    auto mixedHalftone = halftone(0.0f, 1.0f, 0.0f);
    setLayer(*mixedHalftone, 3, 0.0f, 50.0f);
    struct Case {
        const char *kernel;
        MP_Params *params;
    };
    const auto plainHalftone = halftone(0.0f, 1.0f, 0.0f);
    const auto flags = overlay(0.0f, 1.0f);
    const Case cases[] = {{"MP_calcPixelHalftone", mixedHalftone.get()},
                          {"MP_calcPixelFlags", flags.get()},
                          {"MP_calcPixelMotiv", flags.get()},
                          {"MP_calcPixelHWMotiv", flags.get()}};
    MP_UI_SetAbort(1);
    for (const Case &c : cases) {
        Image input = source, destination(source.size(), 7);
        EXPECT_EQ(MP_CalcPixelByName(c.kernel, W, H, input.data(), destination.data(), 6, 6, c.params, -1, 0, 0),
                  MP_ABORTED)
            << c.kernel;
        EXPECT_EQ(destination, Image(source.size(), 7)) << c.kernel;
    }
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelHalftone", W, H, input.data(), destination.data(), 6, 6,
                                 plainHalftone.get(), -1, 0, 0),
              0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, runHalftone(*plainHalftone, source, W, H));
}

} // namespace halftone_motifs_test
