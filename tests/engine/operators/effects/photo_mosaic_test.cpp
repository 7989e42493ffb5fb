#include "operators/effects/photo_mosaic.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace photo_mosaic_test
{

using namespace tone_test;

constexpr int kLayerRow = 3, kGeometryRow = 4;

class PhotoMosaic : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot = MP_THEME_FIRST_SLOT; slot < MP_THEME_FIRST_SLOT + MP_THEME_SHEET_COUNT; ++slot)
            MP_UI_FreeTexture(slot);
    }

    // A theme sheet of `side` x `side` pixels with `bytes` bytes a pixel: RGB48 grid
    // pictures of one colour each, picture i of `colours` (the rest black).
    static void setSheet(int slot, int side, const std::vector<Pixel> &colours, int bytes = 6)
    {
        auto *pixels = static_cast<uint8_t *>(std::calloc(size_t(side) * side, size_t(bytes)));
        if (bytes == 6) {
            auto *values = reinterpret_cast<uint16_t *>(pixels);
            const int cell = side / MP_THEME_GRID;
            for (int y = 0; y < cell * MP_THEME_GRID; ++y)
                for (int x = 0; x < cell * MP_THEME_GRID; ++x) {
                    const size_t picture = size_t(y / cell) * MP_THEME_GRID + size_t(x / cell);
                    if (picture < colours.size())
                        std::memcpy(values + (size_t(y) * side + x) * 3, colours[picture].data(), 6);
                }
        }
        MP_UI_SetTexture(slot, side, side, pixels, bytes);
    }

    static std::unique_ptr<MP_Params> themeParams(float type, float fineness, float toning)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[0][0] = type;
        params->p[1][0] = fineness;
        params->p[2][0] = toning;
        setLayer(*params, kLayerRow);
        return params;
    }

    static std::unique_ptr<MP_Params> fotoParams(float fineness, float cutouts, float toning)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[0][0] = fineness;
        params->p[1][0] = cutouts;
        params->p[2][0] = toning;
        setLayer(*params, kLayerRow);
        return params;
    }

    // A picture of flat blocks: block i (5 x 5 from the left) in colour blocks[i].
    static Image blockPicture(const std::vector<Pixel> &blocks, int width, int height)
    {
        Image image(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(&image[(size_t(y) * width + x) * 3], blocks[size_t(x / 5)].data(), 6);
        return image;
    }
};

// Theme tiles of one colour each on a picture of 5 x 5 blocks (every tile is 5 x 5 there):
// each block takes the tile nearest its colour and tones it toward the block's mean,
// t (1 - b) + min(65535, m C / L) b.
TEST_F(PhotoMosaic, ThemeBlocksTakeTheNearestTileTonedToTheirMean)
{
    // Grey 40000 (and its gamma variants) and a red; 6 x 6 pictures of 2 x 2 pixels.
    setSheet(MP_THEME_FIRST_SLOT, 12, {Pixel{40000, 40000, 40000}, Pixel{50000, 8000, 8000}});
    const Pixel brown{45000, 35000, 25000}, red{50000, 8000, 8000};
    const Image source = blockPicture({brown, red}, 10, 5);
    struct Case {
        float toning;
        Pixel first, second; // the blocks' colours
    };
    // Brown lies 25000 a pixel from grey 40000; the nearest others are the red at gamma
    // 0.5 (57243, 22897, 22897) at 26449 and the grey at gamma 2 (24414) at 31758. Toned
    // fully it is brown x 40000 / 35000. Red takes the red tile itself, which toning
    // leaves as it is.
    const Case cases[] = {
        {0.0f, Pixel{40000, 40000, 40000}, red},
        {1.0f, Pixel{51428, 40000, 28571}, red},
        {0.5f, Pixel{45714, 40000, 34285}, red},
    };
    for (const Case &c : cases) {
        auto params = themeParams(0.0f, 1.0f, c.toning);
        const Image result = runInPlace(MP_calcPixelThemeMosaik, *params, source, 10, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x) {
                const Pixel expected = x < 5 ? c.first : c.second;
                const Pixel actual = pixelAt(result, size_t(y) * 10 + x);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(actual[ch], expected[ch], 2) << "toning " << c.toning << " at " << x << "," << y;
            }
    }
}

// "Typ" at 1 reads slot 542, never 543; the sheet of another size than 384 x 384 is laid
// out by its own size.
TEST_F(PhotoMosaic, TypeChoosesTheSheet)
{
    // Every picture of a sheet in its one colour.
    setSheet(MP_THEME_FIRST_SLOT, 12, std::vector<Pixel>(36, Pixel{0, 60000, 0}));
    setSheet(MP_THEME_FIRST_SLOT + 2, 30, std::vector<Pixel>(36, Pixel{60000, 0, 0}));
    setSheet(MP_THEME_FIRST_SLOT + 3, 12, std::vector<Pixel>(36, Pixel{0, 0, 60000}));
    const Image source = blockPicture({Pixel{20000, 20000, 20000}}, 5, 5);
    const Pixel green = pixelAt(runInPlace(MP_calcPixelThemeMosaik, *themeParams(0.0f, 1.0f, 0.0f), source, 5, 5), 12);
    EXPECT_TRUE(green[0] == 0 && green[1] > 0 && green[2] == 0);
    for (float type : {1.0f, 5.0f}) {
        const Pixel red =
            pixelAt(runInPlace(MP_calcPixelThemeMosaik, *themeParams(type, 1.0f, 0.0f), source, 5, 5), 12);
        EXPECT_TRUE(red[0] > 0 && red[1] == 0 && red[2] == 0) << type;
    }
    MP_UI_FreeTexture(MP_THEME_FIRST_SLOT + 3);
}

// A picture of one colour: the gamma 1 variant of a cut-out is the picture itself, so
// every block keeps its colour (up to the truncations of the variant and the toning,
// a level each) whatever the toning; the
// last blocks cut at the sides, and pictures narrower than the cut-out count, included.
TEST_F(PhotoMosaic, FlatPictureKeepsItsColour)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 17}, Size{23, 1}, Size{13, 11}}) {
        for (float cutouts : {0.0f, 1.0f}) {
            for (float toning : {0.0f, 1.0f}) {
                Image source(size_t(size.width) * size.height * 3);
                for (size_t i = 0; i < source.size(); i += 3) {
                    source[i] = 30000;
                    source[i + 1] = 45000;
                    source[i + 2] = 12000;
                }
                auto params = fotoParams(0.0f, cutouts, toning);
                const Image result = runInPlace(MP_calcPixelFotoMosaik, *params, source, size.width, size.height);
                for (size_t i = 0; i < result.size(); ++i)
                    EXPECT_NEAR(result[i], source[i], 2)
                        << size.width << "x" << size.height << " cut-outs " << cutouts << " toning " << toning;
            }
        }
    }
}

// One cut-out of a 5 x 10 picture gives the whole picture scaled to a 5 x 5 tile (rows
// 0, 2, 4, 6, 8). Rows a b b d b | b d b b a make the upper block that tile itself and the
// lower block the tile upside down: toned off, the mosaic rebuilds the picture.
TEST_F(PhotoMosaic, SelfTilesRebuildThePicture)
{
    const uint16_t rows[10] = {5000, 30000, 30000, 60000, 30000, 30000, 60000, 30000, 30000, 5000};
    Image source;
    for (uint16_t v : rows)
        for (int i = 0; i < 5 * 3; ++i)
            source.push_back(v);
    auto params = fotoParams(1.0f, 0.0f, 0.0f);
    const Image result = runInPlace(MP_calcPixelFotoMosaik, *params, source, 5, 10);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(result[i], source[i], 1) << "row " << i / 15;
}

TEST_F(PhotoMosaic, InPlaceMixAndGeometry)
{
    setSheet(MP_THEME_FIRST_SLOT, 12, {Pixel{40000, 40000, 40000}, Pixel{50000, 8000, 8000}, Pixel{0, 30000, 9000}});
    auto foto = fotoParams(0.9f, 0.3f, 0.5f);
    auto theme = themeParams(0.0f, 0.9f, 0.5f);
    expectInPlaceMatchesSeparate("MP_calcPixelFotoMosaik", *foto);
    expectInPlaceMatchesSeparate("MP_calcPixelThemeMosaik", *theme);
    expectDirectMatchesMixed("MP_calcPixelFotoMosaik", *foto, kLayerRow, 1);
    expectDirectMatchesMixed("MP_calcPixelThemeMosaik", *theme, kLayerRow, 1);
    auto params = fotoParams(0.9f, 0.3f, 0.5f);
    detail_test::expectGeometryGates(MP_calcPixelFotoMosaik, *params, kGeometryRow, converted);
}

// A theme slot that is empty, not RGB48 or too small for its grid is refused, as are
// pixels that are not RGB16 and null buffers; an aborted run says so. The destination
// keeps what it held in every case.
TEST_F(PhotoMosaic, RefusedAndAbortedRuns)
{
    const Image source = patternImage(12, 8);
    auto params = themeParams(0.0f, 0.5f, 0.5f);
    const auto refused = [&](OperatorEntry entry, int expected, int sourceBytes, const char *what) {
        Image input = source, output(source.size(), 7);
        EXPECT_EQ(entry(12, 8, input.data(), output.data(), sourceBytes, 6, params.get()), expected) << what;
        EXPECT_EQ(output, Image(source.size(), 7)) << what;
        EXPECT_EQ(input, source) << what;
    };
    MP_UI_FreeTexture(MP_THEME_FIRST_SLOT);
    refused(MP_calcPixelThemeMosaik, MP_OUTOFMEMORY, 6, "empty slot");
    setSheet(MP_THEME_FIRST_SLOT, 384, {}, 3);
    refused(MP_calcPixelThemeMosaik, MP_BADSIZE, 6, "8-bit sheet");
    setSheet(MP_THEME_FIRST_SLOT, 5, {Pixel{1, 2, 3}});
    refused(MP_calcPixelThemeMosaik, MP_BADSIZE, 6, "sheet smaller than its grid");
    setSheet(MP_THEME_FIRST_SLOT, 12, {Pixel{1, 2, 3}});
    refused(MP_calcPixelThemeMosaik, MP_BADSIZE, 8, "8-byte pixels");
    refused(MP_calcPixelFotoMosaik, MP_BADSIZE, 8, "8-byte pixels");
    Image output(source.size(), 7);
    EXPECT_EQ(MP_calcPixelFotoMosaik(12, 8, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    refused(MP_calcPixelThemeMosaik, MP_ABORTED, 6, "aborted");
    refused(MP_calcPixelFotoMosaik, MP_ABORTED, 6, "aborted");
}

} // namespace photo_mosaic_test
