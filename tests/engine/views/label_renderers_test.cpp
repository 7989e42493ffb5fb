// The crop, geometry and texture label pictures, checked on small flat images whose
// pixels are worked out by hand.

#include "views/label_renderers.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace label_renderers_test {

// Each check fills a 32-bit destination with a marker value, calls one renderer and compares the
// returned code and the pixels with values computed in the test. The renderers also read engine
// state: the background colour, the busy flag and the texture slots. The fixture therefore
// initialises the engine once, sets colour and flag before each test, and clears the flag and
// frees the slots afterwards. This constant is the opaque form of the colour passed in SetUp, so
// the two must change together.
constexpr uint32_t kBackground = 0xFF112233u;
// Its alpha byte is 0x01 while the colours expected from drawing have 0xFF, so an unwritten pixel
// can't pass for a drawn one.
constexpr uint32_t kUntouched = 0x01020304u;

class LabelRenderers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        MP_UI_SetBackgroundColor(0x112233);
        MP_UI_SetPostProcessingBusy(0);
    }
    void TearDown() override
    {
        MP_UI_SetPostProcessingBusy(0);
        // Slots outlive a test, and TextureWithoutPixelsDrawsNothing relies on slot 5 being empty
        // when it starts.
        MP_UI_FreeAllTextures();
    }
};

std::vector<uint16_t> flat(int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); i += 3) {
        image[i] = r;
        image[i + 1] = g;
        image[i + 2] = b;
    }
    return image;
}

uint32_t grey(int v)
{
    // The multiplication copies the byte into all three channels, 0x40 giving 0xFF404040. It needs
    // v in 0..255, as a larger value would carry into the next channel.
    return 0xFF000000u | uint32_t(v) * 0x010101u;
}

// A 10 x 10 label shows a 4 x 2 image in rows 2..6 (W = 10, H = 5).
TEST_F(LabelRenderers, CropQueryDrawsNothingAndTellsWhereTheImageLies)
{
    const auto image = flat(4, 2, 0x8000, 0x4000, 0x2000);
    std::vector<uint32_t> dst(100, kUntouched);
    float left = 0, top = 0, right = 0, bottom = 0;
    // Passing the four result pointers makes this a query; the same call with null pointers draws.
    // The height is 10 x 2 / 4 = 5 and the top row (10 - 5) / 2 = 2 in whole numbers, hence 2 / 10
    // and 7 / 10 below.
    EXPECT_EQ(MP_UI_RenderCropLabel(10, 10, dst.data(), 4, 2, image.data(), 0, 0, 1, 1, &left, &top, &right, &bottom),
              1);
    EXPECT_EQ(dst, std::vector<uint32_t>(100, kUntouched));
    EXPECT_FLOAT_EQ(left, 0.0f);
    EXPECT_FLOAT_EQ(top, 0.2f);
    EXPECT_FLOAT_EQ(right, 1.0f);
    EXPECT_FLOAT_EQ(bottom, 0.7f);

    // Without an image the call returns 0 and writes -1 to the results it was given, so the values
    // of the query above don't linger.
    EXPECT_EQ(MP_UI_RenderCropLabel(10, 10, dst.data(), 4, 2, nullptr, 0, 0, 1, 1, &left, &top, &right, nullptr), 0);
    EXPECT_EQ(left, -1.0f);
    EXPECT_EQ(right, -1.0f);
}

TEST_F(LabelRenderers, CropShowsColourInsideTheRectangleAndDimmedGreyAround)
{
    const auto image = flat(4, 2, 0x80FF, 0x40FF, 0x20FF);
    const uint32_t colour = 0xFF804020u;
    // The grey weighs green twice: (128 + 32 + 2 x 64) >> 2 = 72, then (72 + 32) >> 1 = 52. The
    // source's low bytes of 0xFF have no effect, because channels are cut to their high byte, not
    // rounded.
    const uint32_t dimmed = grey((((0x80 + 0x20 + 2 * 0x40) >> 2) + 32) >> 1);
    struct Case {
        const char *name;
        float l, t, r, b;
        // Both ends are inclusive. For the single point, 0.5 x 10 gives column 5, and 0.5 x 5 cut
        // to 2 below the image's top row 2 gives row 4.
        int firstX, lastX, firstY, lastY; // the colour pixels
    } cases[] = {
        {"whole image: its outer ring is dimmed", 0, 0, 1, 1, 1, 8, 3, 5},
        {"one point in the middle", 0.5f, 0.5f, 0.5f, 0.5f, 5, 5, 4, 4},
        {"left half", 0, 0, 0.5f, 1, 1, 5, 3, 5},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> dst(100, kUntouched);
        ASSERT_EQ(MP_UI_RenderCropLabel(10, 10, dst.data(), 4, 2, image.data(), c.l, c.t, c.r, c.b, nullptr, nullptr,
                                        nullptr, nullptr),
                  1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inImage = y >= 2 && y < 7;
                const bool inCrop = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                const uint32_t expected = !inImage ? kBackground : (inCrop ? colour : dimmed);
                ASSERT_EQ(dst[size_t(y) * 10 + size_t(x)], expected) << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(LabelRenderers, CropSamplesTheNearestSourceColumn)
{
    // Columns 0 and 1 red, 2 and 3 blue; label column x reads trunc(x / 10 x 4).
    auto image = flat(4, 2, 0xFF00, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) {
            image[(size_t(y) * 4 + size_t(x)) * 3] = 0;
            image[(size_t(y) * 4 + size_t(x)) * 3 + 2] = 0xFF00;
        }
    std::vector<uint32_t> dst(100);
    MP_UI_RenderCropLabel(10, 10, dst.data(), 4, 2, image.data(), 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Columns 0 and 9 are left out because the outer ring is dimmed even for a full crop. Column 4
    // reads trunc(1.6) = 1, still red, and column 5 reads 2, the first blue one.
    for (int x = 1; x < 9; ++x)
        EXPECT_EQ(dst[40 + size_t(x)], x < 5 ? 0xFFFF0000u : 0xFF0000FFu) << x;
}

// Geometry values of one hard-edged ellipse around the left quarter of a 20 x 10 image.
std::vector<float> leftEllipse()
{
    return {1, 0.25f, 0.25f, 1, 0.5f, 1, 0.25f, 0.5f};
}

TEST_F(LabelRenderers, GeometryOverlayDimsTheImageAndLightsTheShapes)
{
    const auto image = flat(20, 10, 0x8000, 0x8000, 0x8000);
    const auto shape = leftEllipse();
    const std::vector<float> unused(8, 0.0f); // direction 0: no shape
    struct Case {
        const char *name;
        const float *values;
        int count;
        float strength;
        // Once values are passed, the image starts at half brightness and strength moves it
        // towards white inside a shape and black outside. Strength 0.5 is the weight 128 of 256;
        // the shift by 17 removes that weight (8), halves (1) and goes from 16 to 8 bits (8),
        // giving 95 inside and 32 outside. Values without an active shape still darken the picture
        // by the strength.
        int inside, outside; // grey at (5, 5) and (15, 5)
    } cases[] = {
        {"no values: full brightness", nullptr, 0, 1.0f, 0x80, 0x80},
        {"shape at strength 0: half brightness", shape.data(), 8, 0.0f, 0x40, 0x40},
        {"shape at full strength", shape.data(), 8, 1.0f, 127, 0},
        {"shape at half strength", shape.data(), 8, 0.5f, (128 * 0x8000 + 128 * 65535) >> 17, (128 * 0x8000) >> 17},
        {"no active shape", unused.data(), 8, 0.5f, (128 * 0x8000) >> 17, (128 * 0x8000) >> 17},
        {"strength above 1 counts as 1", shape.data(), 8, 3.0f, 127, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> dst(200, kUntouched);
        ASSERT_EQ(MP_UI_RenderGeometryLabel(20, 10, dst.data(), 20, 10, image.data(), c.values, c.count, c.strength), 1)
            << c.name;
        EXPECT_EQ(dst[5 * 20 + 5], grey(c.inside)) << c.name;
        EXPECT_EQ(dst[5 * 20 + 15], grey(c.outside)) << c.name;
    }
}

TEST_F(LabelRenderers, GeometryLabelWaitsForThePipeline)
{
    const auto image = flat(20, 10, 0x8000, 0x8000, 0x8000);
    std::vector<uint32_t> dst(400, kUntouched);
    MP_UI_SetPostProcessingBusy(1);
    EXPECT_EQ(MP_UI_RenderGeometryLabel(20, 20, dst.data(), 20, 10, image.data(), nullptr, 0, 1.0f), 0);
    EXPECT_EQ(dst, std::vector<uint32_t>(400, kUntouched));
    // The successful call below uses the same arguments as the refused one, so the flag alone
    // caused the refusal.
    MP_UI_SetPostProcessingBusy(0);
    EXPECT_EQ(MP_UI_RenderGeometryLabel(20, 20, dst.data(), 20, 10, nullptr, nullptr, 0, 1.0f), 0);
    // A wider image leaves background bands above and below: rows 5..14 show it.
    ASSERT_EQ(MP_UI_RenderGeometryLabel(20, 20, dst.data(), 20, 10, image.data(), nullptr, 0, 1.0f), 1);
    EXPECT_EQ(dst[4 * 20 + 3], kBackground);
    EXPECT_EQ(dst[5 * 20 + 3], grey(0x80));
    EXPECT_EQ(dst[14 * 20 + 3], grey(0x80));
    EXPECT_EQ(dst[15 * 20 + 3], kBackground);
}

// An 8-bit slot of 2 x 2 pixels, all of one colour.
void fillSlot8(int index, int id, uint8_t r, uint8_t g, uint8_t b)
{
    MP_UI_AllocTexture(index, 2, 2, 3, id);
    uint8_t *pixels = MP_UI_GetTextureData(index);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
    // unfilled slot.
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 4; ++i) {
        pixels[i * 3] = r;
        pixels[i * 3 + 1] = g;
        pixels[i * 3 + 2] = b;
    }
}

TEST_F(LabelRenderers, TextureThumbnailDrawsBySlotId)
{
    struct Case {
        const char *name;
        int id;
        uint8_t r, g, b;
        // The id selects the conversion. For id 2, half of 0xFFFF is added to each channel and the
        // sum halved: 0x80 becomes 65535 >> 9 = 0x7F, 0x00 becomes 0x3F and 0xFF becomes 0xBF. Id
        // 3 averages red and green to 0x60. An unknown id still returns 1 and paints the bands
        // beside the image.
        uint32_t expected;
    } cases[] = {
        {"grey from green", 0, 0x10, 0x40, 0x90, grey(0x40)},
        {"colour", 1, 0x12, 0x34, 0x56, 0xFF123456u},
        {"compressed colour", 2, 0x80, 0x00, 0xFF,
         0xFF000000u | uint32_t((0x8000 + 0x7FFF) >> 9) << 16 | uint32_t(0x7FFF >> 9) << 8 |
             uint32_t((0xFF00 + 0x7FFF) >> 9)},
        {"grey from red and green", 3, 0x80, 0x40, 0xFF, grey((0x8000 + 0x4000) >> 9)},
        {"unknown id leaves the image", 9, 0x80, 0x40, 0xFF, kUntouched},
    };
    for (const Case &c : cases) {
        fillSlot8(7, c.id, c.r, c.g, c.b);
        std::vector<uint32_t> dst(16 * 8, kUntouched);
        ASSERT_EQ(MP_UI_RenderTextureThumbnail(16, 8, dst.data(), 7), 1) << c.name;
        // The square slot sits in columns 4..11.
        EXPECT_EQ(dst[3 * 16 + 3], kBackground) << c.name;
        EXPECT_EQ(dst[3 * 16 + 4], c.expected) << c.name;
        // Together with the check above this covers both side columns of the image, including its
        // last pixel.
        EXPECT_EQ(dst[7 * 16 + 11], c.expected) << c.name;
        EXPECT_EQ(dst[7 * 16 + 12], kBackground) << c.name;
    }
}

TEST_F(LabelRenderers, TextureMagentaKeyShowsACheckerboardAlignedWithTheLabel)
{
    fillSlot8(3, 1, 0xFF, 0x00, 0xFF);
    // The 24 x 24 image fills columns 4..27. Squares are 8 pixels wide but counted from the
    // label's column 0, so the first one in a row shows only columns 4..7.
    std::vector<uint32_t> dst(32 * 24, kUntouched);
    ASSERT_EQ(MP_UI_RenderTextureThumbnail(32, 24, dst.data(), 3), 1);
    // The image starts at column 4; the squares follow the label's own coordinates.
    for (int y = 0; y < 24; ++y)
        for (int x = 4; x < 28; ++x)
            ASSERT_EQ(dst[size_t(y) * 32 + size_t(x)], grey(((x ^ y) & 8) ? 0x4F : 0x2F)) << x << "," << y;

    // A 16-bit slot (6 bytes per pixel) is read as 16-bit RGB.
    MP_UI_AllocTexture(4, 1, 1, 6, 1);
    const uint16_t pixel[3] = {0x1234, 0x5678, 0x9ABC};
    // The slot is handed out as bytes; memcpy stores the 16-bit values without needing an aligned
    // pointer.
    std::memcpy(MP_UI_GetTextureData(4), pixel, sizeof pixel);
    std::vector<uint32_t> one(4, kUntouched);
    ASSERT_EQ(MP_UI_RenderTextureThumbnail(2, 2, one.data(), 4), 1);
    EXPECT_EQ(one[0], 0xFF12569Au);
}

TEST_F(LabelRenderers, TextureWithoutPixelsDrawsNothing)
{
    std::vector<uint32_t> dst(16, kUntouched);
    // Slot 5 is a usable index, as the fill below shows; here it is refused for having no pixels.
    for (int index : {-1, 1280, 5})
        EXPECT_EQ(MP_UI_RenderTextureThumbnail(4, 4, dst.data(), index), 0) << index;
    EXPECT_EQ(dst, std::vector<uint32_t>(16, kUntouched));
    fillSlot8(5, 1, 1, 2, 3);
    EXPECT_EQ(MP_UI_RenderTextureThumbnail(4, 4, nullptr, 5), 0);
    // One byte a pixel is neither 8- nor 16-bit RGB: refused rather than read past.
    MP_UI_AllocTexture(6, 2, 2, 1, 1);
    // The slot holds 2 x 2 x 1 = 4 bytes, while three bytes a pixel would take 12.
    EXPECT_EQ(MP_UI_RenderTextureThumbnail(4, 4, dst.data(), 6), 0);
    EXPECT_EQ(dst, std::vector<uint32_t>(16, kUntouched));
}

} // namespace label_renderers_test
