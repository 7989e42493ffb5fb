// The compare window's picture on small images whose every pixel names itself: red the
// column, green the row, blue the image (1 original, 2 processed), so each output pixel
// tells where it was read.

#include "views/compare_window_rendering.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <vector>

namespace compare_window_rendering_test {

constexpr uint32_t kOriginal = 1, kProcessed = 2;

std::vector<uint16_t> namedImage(int width, int height, uint32_t id)
{
    std::vector<uint16_t> image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.insert(image.end(), {uint16_t(x << 8 | 0x7F), uint16_t(y << 8 | 0x7F), uint16_t(id << 8 | 0x7F)});
    return image;
}

constexpr uint32_t pixel(int x, int y, uint32_t id)
{
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | id;
}

class CompareWindowRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }

    // Renders width x height from the record's images over the given rectangle.
    std::vector<uint32_t> render(int width, int height, int mode, int split, float left, float top, float right,
                                 float bottom, int sampling = 0)
    {
        std::vector<uint32_t> out(size_t(width) * size_t(height), 0xDEADBEEFu);
        record.m_pOutput = out.data();
        record.m_iOutputWidth = width;
        record.m_iOutputHeight = height;
        record.m_iSplitColumn = split;
        record.m_fLeft = left;
        record.m_fTop = top;
        record.m_fRight = right;
        record.m_fBottom = bottom;
        record.m_iDisplayMode = mode;
        record.m_iSampling = sampling;
        EXPECT_EQ(MP_UI_RenderCompareImage(&record), 0);
        return out;
    }

    void setImages(int ow, int oh, int pw, int ph)
    {
        original = namedImage(ow, oh, kOriginal);
        processed = namedImage(pw, ph, kProcessed);
        record.m_pOriginal = original.data();
        record.m_iOriginalWidth = ow;
        record.m_iOriginalHeight = oh;
        record.m_pProcessed = processed.data();
        record.m_iProcessedWidth = pw;
        record.m_iProcessedHeight = ph;
    }

    std::vector<uint16_t> original, processed;
    SSRCompareData record;
};

// A crop of n image pixels into n columns reads every pixel once, in order, at any
// offset: no column doubled or skipped by rounding, in both samplings.
TEST_F(CompareWindowRendering, OneToOneReadsEveryPixelOnce)
{
    setImages(10, 7, 30, 21);
    const struct {
        int x, y, width, height, sampling;
    } crops[] = {{0, 0, 30, 21, 0}, {3, 2, 7, 5, 0}, {11, 13, 19, 8, 0},
                 {29, 20, 1, 1, 0}, {3, 2, 7, 5, 1}, {11, 13, 19, 8, 1}};
    for (const auto &c : crops) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height << " s"
                                        << c.sampling);
        // Mode 1 with the split at 0: the whole picture is the processed image.
        const auto out = render(c.width, c.height, 1, 0, float(c.x) / 30.0f, float(c.y) / 21.0f,
                                float(c.x + c.width) / 30.0f, float(c.y + c.height) / 21.0f, c.sampling);
        for (int r = 0; r < c.height; ++r)
            for (int col = 0; col < c.width; ++col)
                ASSERT_EQ(out[size_t(r * c.width + col)], pixel(c.x + col, c.y + r, kProcessed)) << col << "," << r;
    }
}

TEST_F(CompareWindowRendering, ModesPlaceTheImagesAroundTheSplit)
{
    // Processed 4 x 2, original 2 x 1 (half the size): the original's pixel is read at the
    // same relative position.
    setImages(2, 1, 4, 2);
    const uint32_t P = kProcessed, O = kOriginal;
    const struct {
        const char *name;
        int mode, split;
        float left, right;
        uint32_t row0[4];
    } cases[] = {
        {"mode 0: processed left of the split",
         0,
         2,
         0.0f,
         1.0f,
         {pixel(0, 0, P), pixel(1, 0, P), pixel(1, 0, O), pixel(1, 0, O)}},
        {"mode 1: original left of the split",
         1,
         1,
         0.0f,
         1.0f,
         {pixel(0, 0, O), pixel(1, 0, P), pixel(2, 0, P), pixel(3, 0, P)}},
        // Side by side the halves start at the same position: the left parts of both.
        {"mode 2: both halves from the left edge",
         2,
         2,
         0.0f,
         1.0f,
         {pixel(0, 0, P), pixel(1, 0, P), pixel(0, 0, O), pixel(0, 0, O)}},
        {"mode 3: original first", 3, 2, 0.0f, 2.0f, {pixel(0, 0, O), pixel(1, 0, O), pixel(1, 0, P), pixel(3, 0, P)}},
        {"mode 2: beyond the image is transparent", 2, 2, 0.5f, 2.5f, {pixel(3, 0, P), 0, pixel(1, 0, O), 0}},
        {"split mode: beyond the image reads its edge",
         0,
         4,
         0.5f,
         2.5f,
         {pixel(3, 0, P), pixel(3, 0, P), pixel(3, 0, P), pixel(3, 0, P)}},
        {"unknown mode draws as 0", 7, 2, 0.0f, 1.0f, {pixel(0, 0, P), pixel(1, 0, P), pixel(1, 0, O), pixel(1, 0, O)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = render(4, 1, c.mode, c.split, c.left, 0.0f, c.right, 0.5f);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(out[size_t(col)], c.row0[col]) << col;
    }
}

// Enlarged twice, nearest repeats each pixel twice and bilinear interpolates between the
// pixel centres, holding the edge pixels.
TEST_F(CompareWindowRendering, SamplingWhenEnlarged)
{
    original = {0, 0, 0, 0x8000, 0x8000, 0x8000};
    processed = original;
    record.m_pOriginal = original.data();
    record.m_pProcessed = processed.data();
    record.m_iOriginalWidth = record.m_iProcessedWidth = 2;
    record.m_iOriginalHeight = record.m_iProcessedHeight = 1;
    const auto grey = [](uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; };
    EXPECT_EQ(render(4, 1, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0),
              (std::vector<uint32_t>{grey(0), grey(0), grey(0x80), grey(0x80)}));
    EXPECT_EQ(render(4, 1, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1),
              (std::vector<uint32_t>{grey(0), grey(0x20), grey(0x60), grey(0x80)}));
}

TEST_F(CompareWindowRendering, RefusesMissingBuffersAndEmptySizes)
{
    setImages(2, 2, 4, 4);
    std::vector<uint32_t> out(16, 0xDEADBEEFu);
    const auto refused = [&](auto change) {
        SSRCompareData r = record;
        r.m_pOutput = out.data();
        r.m_iOutputWidth = r.m_iOutputHeight = 4;
        r.m_fRight = r.m_fBottom = 1.0f;
        change(r);
        return MP_UI_RenderCompareImage(&r) == -2;
    };
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_pOutput = nullptr; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_pOriginal = nullptr; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_pProcessed = nullptr; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_iOutputWidth = 0; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_iOutputHeight = -1; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_iOriginalWidth = 0; }));
    EXPECT_TRUE(refused([](SSRCompareData &r) { r.m_iProcessedHeight = 0; }));
    EXPECT_EQ(out, std::vector<uint32_t>(16, 0xDEADBEEFu));
    EXPECT_EQ(MP_UI_RenderCompareImage(nullptr), -2);
}

} // namespace compare_window_rendering_test
