/*
 * Checks the engine's pixel conversions, copies, flips and ARGB rendering against values computed
 * in the tests. Test pictures come from a position-dependent pattern or from hand-picked samples,
 * pass through an engine call, and are compared sample by sample with an independently derived
 * result. The engine buffers are tightly packed with the top row first, while FreeImage scan lines
 * start at the bottom and may be padded, so many expectations mirror the row index. Thread count,
 * gamma, luminance weights and the abort flag belong to the engine and not to a picture, so a test
 * has to set them before the call that depends on them.
 */
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace image_conversion_test {

// Also called in the middle of a test to change the thread count. The next test's SetUp starts the
// engine with 8 threads again, so such a test need not put the count back.
void startEngine(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

// unique_ptr skips its deleter for a null pointer, so a failed allocation never reaches
// FreeImage_Unload.
struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// The result is null when FreeImage can't allocate the type, so the tests assert on it before
// touching scan lines.
Bitmap allocate(FREE_IMAGE_TYPE type, int w, int h, int bpp)
{
    return Bitmap(FreeImage_AllocateT(type, w, h, bpp));
}

// A value that differs per row, column and channel, so any mix-up shows.
uint16_t pattern(int x, int y, int c)
{
    // One step in x, y or c shifts the value by a different amount: pattern(0, 1, 0) is 7919,
    // pattern(0, 0, 1) is 30011, and pattern(1, 0, 0) is 104729 - 65536 = 39193. For the sizes
    // used here the sum stays near 11 million, well inside int.
    return uint16_t((y * 7919 + x * 104729 + c * 30011) & 0xffff);
}

// Builds the engine layout: interleaved triples, row after row, no padding. Index (y * w + x) * 3
// + c therefore finds pattern(x, y, c), which the flip and copy tests rely on.
std::vector<uint16_t> patternImage(int w, int h)
{
    std::vector<uint16_t> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                img[(size_t(y) * w + x) * 3 + c] = pattern(x, y, c);
    return img;
}

struct Size {
    int w, h;
};
// Tiny, one-row, one-column and odd sizes; the odd widths give padded bitmap lines.
const Size kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {13, 7}, {101, 67}};

class ImageConversion : public ::testing::Test {
protected:
    void SetUp() override { startEngine(8); }
};

TEST_F(ImageConversion, RGB16BitmapToEngineFlipsRows)
{
    for (const Size &s : kSizes) {
        Bitmap bitmap = allocate(FIT_RGB16, s.w, s.h, 48);
        ASSERT_TRUE(bitmap);
        // FreeImage counts scan lines from the bottom, so the pattern's y is a bitmap line here
        // and not a picture row.
        for (int line = 0; line < s.h; ++line) {
            auto *p = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap.get(), line));
            for (int x = 0; x < s.w; ++x)
                p[x] = FIRGB16{pattern(x, line, 0), pattern(x, line, 1), pattern(x, line, 2)};
        }
        std::vector<uint16_t> dst(size_t(s.w) * s.h * 3);
        // The pitch is passed because a line can be longer than its pixels: one 48-bit pixel takes
        // 6 bytes but its line takes 8. Stepping by width alone would drift from the second line
        // on.
        MP_MT_FreeImageRGB16ToRGB16(s.w, s.h, bitmap.get(), int(FreeImage_GetPitch(bitmap.get())), dst.data());
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(dst[(size_t(y) * s.w + x) * 3 + c], pattern(x, s.h - 1 - y, c))
                        << s.w << "x" << s.h << " at " << x << "," << y;
    }
}

TEST_F(ImageConversion, EightBitBitmapsToEngine)
{
    for (int bpp : {24, 32}) {
        for (const Size &s : kSizes) {
            Bitmap bitmap = allocate(FIT_BITMAP, s.w, s.h, bpp);
            ASSERT_TRUE(bitmap);
            const int bytes = bpp / 8;
            for (int line = 0; line < s.h; ++line) {
                uint8_t *p = FreeImage_GetScanLine(bitmap.get(), line);
                for (int x = 0; x < s.w; ++x, p += bytes) {
                    // The FI_RGBA constants carry the platform's channel order, so the bytes land
                    // correctly for either order. Only the high byte is stored: 39193 is 0x9919,
                    // goes in as 0x99 and is expected back as 0x9900, hence the 0xff00 mask below.
                    p[FI_RGBA_RED] = uint8_t(pattern(x, line, 0) >> 8);
                    p[FI_RGBA_GREEN] = uint8_t(pattern(x, line, 1) >> 8);
                    p[FI_RGBA_BLUE] = uint8_t(pattern(x, line, 2) >> 8);
                    // At 24 bits there is no fourth byte; offset 3 would already belong to the
                    // next pixel or to the end of the line.
                    if (bytes == 4)
                        p[FI_RGBA_ALPHA] = 255;
                }
            }
            std::vector<uint16_t> dst(size_t(s.w) * s.h * 3);
            MP_MT_FreeImageBitmapToRGB16(s.w, s.h, bitmap.get(), int(FreeImage_GetPitch(bitmap.get())), dst.data());
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(dst[(size_t(y) * s.w + x) * 3 + c], pattern(x, s.h - 1 - y, c) & 0xff00)
                            << bpp << " bpp, " << s.w << "x" << s.h << " at " << x << "," << y;
        }
    }

    // White becomes 65280, not 65535.
    Bitmap white = allocate(FIT_BITMAP, 1, 1, 24);
    uint8_t *p = FreeImage_GetScanLine(white.get(), 0);
    p[0] = p[1] = p[2] = 255;
    std::vector<uint16_t> dst(3);
    MP_MT_FreeImageBitmapToRGB16(1, 1, white.get(), int(FreeImage_GetPitch(white.get())), dst.data());
    // 255 shifted up by 8 bits is 65280; the low byte stays zero instead of repeating the high
    // one.
    EXPECT_EQ(dst, (std::vector<uint16_t>{65280, 65280, 65280}));

    // One byte per pixel cannot hold red at byte 2: nothing is converted.
    Bitmap grey = allocate(FIT_BITMAP, 4, 2, 8);
    // The buffer starts at 7 and not 0, so a conversion that merely wrote zeros would be noticed
    // as well.
    std::vector<uint16_t> untouched(4 * 2 * 3, 7);
    MP_MT_FreeImageBitmapToRGB16(4, 2, grey.get(), int(FreeImage_GetPitch(grey.get())), untouched.data());
    EXPECT_EQ(untouched, std::vector<uint16_t>(24, 7));
}

// Takes the samples in bitmap order, bottom line first, and needs at least w * h * 3 of them. The
// float conversion tests build their input with it.
Bitmap floatBitmap(int w, int h, const std::vector<float> &linesBottomUp)
{
    Bitmap bitmap = allocate(FIT_RGBF, w, h, 96);
    for (int line = 0; line < h; ++line) {
        auto *p = reinterpret_cast<float *>(FreeImage_GetScanLine(bitmap.get(), line));
        for (int i = 0; i < w * 3; ++i)
            p[i] = linesBottomUp[size_t(line) * w * 3 + i];
    }
    return bitmap;
}

TEST_F(ImageConversion, FloatBitmapToEngineStretchesAndCompresses)
{
    // The expected exponent is 1 / (gamma + range term). With gamma 2 the first case becomes a
    // plain square root.
    MP_UI_SetGamma(2.0f);
    struct Case {
        std::vector<float> values; // 2 x 1 pixels
        float add;                 // expected range term
    };
    // The range term is ln(ln(max - min) + 1). A range of 1 gives 0; a range of 1000 gives
    // ln(6.908 + 1) = 2.068 and thus an exponent of about 0.246. The third case starts at 2, so it
    // fails unless the minimum is subtracted before stretching.
    const Case cases[] = {
        {{0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 0.1f}, 0.0f},
        {{0.0f, 10.0f, 100.0f, 1000.0f, 500.0f, 1.0f}, float(std::log(float(std::log(1000.0)) + 1.0f))},
        {{2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}, float(std::log(float(std::log(5.0)) + 1.0f))},
    };
    for (const Case &c : cases) {
        Bitmap bitmap = floatBitmap(2, 1, c.values);
        std::vector<uint16_t> dst(6);
        MP_MT_FreeImageRGBFToRGB16(2, 1, bitmap.get(), int(FreeImage_GetPitch(bitmap.get())), dst.data());
        // One minimum and one maximum cover all three channels. Stretching per channel would shift
        // the colours and miss these expectations.
        float mi = 1e8f, ma = 0.0f;
        for (float v : c.values) {
            mi = std::min(mi, v);
            ma = std::max(ma, v);
        }
        const float exponent = 1.0f / (2.0f + c.add);
        for (int i = 0; i < 6; ++i) {
            const float expected = std::pow((c.values[i] - mi) / (ma - mi), exponent) * 65535.0f;
            // The conversion truncates: in the first case 0.25 becomes 0.5 x 65535 = 32767.5 and
            // is expected as 32767.
            EXPECT_EQ(dst[i], uint16_t(expected)) << "value " << c.values[i];
        }
        EXPECT_EQ(*std::min_element(dst.begin(), dst.end()), 0);
        EXPECT_EQ(*std::max_element(dst.begin(), dst.end()), 65535);
    }
    // Guards the reference formula itself with a value worked out by hand.
    EXPECT_NEAR(cases[1].add, 2.068f, 1e-3f);
}

// Gamma is left alone here, because the checked results are the ends of the range: 0 and 1 stay 0
// and 1 under any positive exponent.
TEST_F(ImageConversion, FloatBitmapEdgeValues)
{
    // Negative values are zeroed in the bitmap itself.
    Bitmap negative = floatBitmap(1, 1, {-1.0f, 0.5f, 1.0f});
    std::vector<uint16_t> dst(3);
    MP_MT_FreeImageRGBFToRGB16(1, 1, negative.get(), int(FreeImage_GetPitch(negative.get())), dst.data());
    // The call writes to its input: the bitmap's own first sample changes from -1 to 0, so the
    // range then runs from 0 to 1.
    EXPECT_EQ(reinterpret_cast<float *>(FreeImage_GetScanLine(negative.get(), 0))[0], 0.0f);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[2], 65535);

    // Flat images convert to 0, also where mi + 0.001 rounds back to mi and the stretch
    // would divide 0 by 0.
    for (float flat : {0.5f, 20000.0f}) {
        Bitmap bitmap = floatBitmap(2, 2, std::vector<float>(12, flat));
        std::vector<uint16_t> out(12, 7);
        MP_MT_FreeImageRGBFToRGB16(2, 2, bitmap.get(), int(FreeImage_GetPitch(bitmap.get())), out.data());
        EXPECT_EQ(out, std::vector<uint16_t>(12, 0)) << flat;
    }

    // A NaN sample converts to 0 instead of an undefined integer.
    Bitmap withNaN = floatBitmap(1, 1, {NAN, 0.0f, 1.0f});
    MP_MT_FreeImageRGBFToRGB16(1, 1, withNaN.get(), int(FreeImage_GetPitch(withNaN.get())), dst.data());
    EXPECT_EQ(dst[0], 0);
    // The largest sample still reaches full scale, so the NaN must not take part in finding the
    // range.
    EXPECT_EQ(dst[2], 65535);
}

TEST_F(ImageConversion, EngineToFloatBitmapAndBack)
{
    MP_UI_SetGamma(2.2f);
    for (const Size &s : kSizes) {
        auto src = patternImage(s.w, s.h);
        // Full range present, so the way back stretches 0..1 with exponent 1 / gamma.
        src[0] = 0;
        src[1] = 65535;
        Bitmap bitmap = allocate(FIT_RGBF, s.w, s.h, 96);
        MP_MT_RGB16ToFreeImageRGBF(s.w, s.h, bitmap.get(), src.data());
        for (int line = 0; line < s.h; ++line) {
            const auto *p = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap.get(), line));
            const uint16_t *row = src.data() + size_t(s.h - 1 - line) * s.w * 3;
            // The comparison is exact, so the reference multiplies by the float 1 / 65535.
            // Dividing by 65535 could differ in the last bit.
            for (int i = 0; i < s.w * 3; ++i)
                ASSERT_EQ(p[i], std::pow(float(row[i]) * (1.0f / 65535.0f), 2.2f));
        }
        std::vector<uint16_t> back(src.size());
        MP_MT_FreeImageRGBFToRGB16(s.w, s.h, bitmap.get(), int(FreeImage_GetPitch(bitmap.get())), back.data());
        // One step of tolerance is needed because the way back truncates: a result of 999.99 is
        // stored as 999.
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_NEAR(back[i], src[i], 1) << s.w << "x" << s.h << " value " << i;
    }
}

TEST_F(ImageConversion, FloatBufferToFloatBitmap)
{
    MP_UI_SetGamma(2.0f);
    const std::vector<float> src = {0.5f, 0.25f, 1.0f, 0.0f, 2.0f, 0.1f}; // 1 x 2, top row first
    Bitmap bitmap = allocate(FIT_RGBF, 1, 2, 96);
    MP_MT_RGBFToFreeImageRGBF(1, 2, bitmap.get(), src.data());
    const auto *bottom = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap.get(), 0));
    const auto *top = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap.get(), 1));
    EXPECT_FLOAT_EQ(top[0], 0.25f);
    EXPECT_FLOAT_EQ(top[1], 0.0625f);
    EXPECT_FLOAT_EQ(bottom[1], 4.0f);
}

TEST_F(ImageConversion, CopiesOneThreadAgainstMany)
{
    // 64 threads exceed the row count of every size except the 67-row one, so splitting has to
    // cope with more threads than rows.
    for (int threads : {1, 3, 64}) {
        startEngine(threads);
        for (const Size &s : kSizes) {
            const auto src = patternImage(s.w, s.h);
            std::vector<uint16_t> copy(src.size());
            MP_MT_CopyRGB16(src.data(), copy.data(), s.w, s.h);
            EXPECT_EQ(copy, src) << threads << " threads, " << s.w << "x" << s.h;

            std::vector<uint16_t> mono(size_t(s.w) * s.h), grey(src.size());
            for (size_t i = 0; i < mono.size(); ++i)
                mono[i] = src[i * 3];
            MP_MT_Mono16ToRGB16(mono.data(), grey.data(), s.w, s.h);
            for (size_t i = 0; i < mono.size(); ++i)
                ASSERT_TRUE(grey[i * 3] == mono[i] && grey[i * 3 + 1] == mono[i] && grey[i * 3 + 2] == mono[i]);

            // The sums start 16 below the 32-bit wrap and are added to twice. A sample of 39193
            // must end at 78386 - 16 = 78370, which also proves that the call adds instead of
            // overwriting.
            std::vector<uint32_t> sums(src.size(), 0xFFFFFFF0u);
            EXPECT_EQ(MP_MT_AccumulateRGB16(s.w, s.h, sums.data(), src.data()), 0);
            EXPECT_EQ(MP_MT_AccumulateRGB16(s.w, s.h, sums.data(), src.data()), 0);
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(sums[i], uint32_t(0xFFFFFFF0u + 2u * src[i])); // wraps
        }
    }
    // A null source must leave the destination as it was.
    std::vector<uint16_t> untouched(3, 9);
    MP_MT_Mono16ToRGB16(nullptr, untouched.data(), 1, 1);
    EXPECT_EQ(untouched, std::vector<uint16_t>(3, 9));
}

TEST_F(ImageConversion, Flips)
{
    for (int threads : {1, 7}) {
        startEngine(threads);
        for (const Size &s : kSizes) {
            const auto src = patternImage(s.w, s.h);
            // Both flips work in place, so each gets its own copy of the source.
            auto h = src;
            MP_MT_FlipHorizontal(h.data(), s.w, s.h);
            auto v = src;
            MP_MT_FlipVertical(v.data(), s.w, s.h);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(h[(size_t(y) * s.w + x) * 3 + c], pattern(s.w - 1 - x, y, c));
                        ASSERT_EQ(v[(size_t(y) * s.w + x) * 3 + c], pattern(x, s.h - 1 - y, c));
                    }
        }
    }
    // While the abort flag is set nothing moves.
    auto img = patternImage(5, 5);
    const auto before = img;
    MP_UI_SetAbort(1);
    MP_MT_FlipHorizontal(img.data(), 5, 5);
    MP_MT_FlipVertical(img.data(), 5, 5);
    // The flag is engine-wide and would also stop later calls, so it is cleared right after the
    // two flips.
    MP_UI_SetAbort(0);
    EXPECT_EQ(img, before);
}

TEST_F(ImageConversion, RenderMonoToARGB)
{
    // The high byte of a sample decides its grey: 255 has high byte 0 and turns black, 32768 turns
    // 0x80.
    const std::vector<uint16_t> mono = {65535, 255, 32768, 0};
    std::vector<uint32_t> out(4, 0);
    MP_MT_RenderMono16ToARGB32(4, 1, 0, 0, 4, 1, 4, 1, mono.data(), out.data(), 0, 1.0f, 256, 256, 256);
    EXPECT_EQ(out, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFF000000u}));
    // With the flag at 1 the alpha byte takes the grey value too, so black becomes fully
    // transparent; with 0 above, alpha stays 255.
    MP_MT_RenderMono16ToARGB32(4, 1, 0, 0, 4, 1, 4, 1, mono.data(), out.data(), 1, 1.0f, 256, 256, 256);
    EXPECT_EQ(out[2], 0x80808080u);
    EXPECT_EQ(out[1], 0u);

    // Tint by factor / 256; gamma 2 maps 128/255 to trunc(0.2520 x 255) = 64. A factor
    // above 256 saturates instead of spilling into the next byte.
    MP_MT_RenderMono16ToARGB32(4, 1, 2, 0, 3, 1, 1, 1, mono.data(), out.data(), 0, 2.0f, 128, 256, 1024);
    // From grey 64: 64 x 128 / 256 = 32 for red, 64 x 256 / 256 = 64 for green, and 64 x 1024 /
    // 256 = 256, cut to 255, for blue.
    EXPECT_EQ(out[0], 0xFF000000u | (32u << 16) | (64u << 8) | 255u);
}

TEST_F(ImageConversion, RenderMonoRegion)
{
    // A 2 x 2 region of a 4 x 3 plane into a 3-wide picture; the region is clipped to the
    // source.
    std::vector<uint16_t> mono(12);
    // The sample index sits in the high byte, so a rendered grey directly names the source pixel
    // it came from.
    for (int i = 0; i < 12; ++i)
        mono[i] = uint16_t(i << 8);
    for (int threads : {1, 4}) {
        startEngine(threads);
        std::vector<uint32_t> pic(3 * 3, 0xDEADBEEFu);
        MP_MT_RenderMono16ToARGB32(4, 3, 2, 1, 9, 9, 3, 3, mono.data(), pic.data(), 1, 1.0f, 256, 256, 256);
        // Repeats the grey in all four bytes, alpha included, as the flag value 1 demands: 6
        // becomes 0x06060606.
        auto grey = [](uint32_t v) { return v * 0x01010101u; };
        // The region starts at column 2, row 1, which is index 1 x 4 + 2 = 6. Output rows step by
        // the picture width of 3, so the third column and third row keep their fill value.
        EXPECT_EQ(pic, (std::vector<uint32_t>{grey(6), grey(7), 0xDEADBEEFu, grey(10), grey(11), 0xDEADBEEFu,
                                              0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu}));
    }
    // A region larger than the picture is cut to the picture's width and height.
    std::vector<uint32_t> small(2 * 1 + 1, 0xDEADBEEFu);
    MP_MT_RenderMono16ToARGB32(4, 3, 0, 0, 4, 3, 2, 1, mono.data(), small.data(), 1, 1.0f, 256, 256, 256);
    EXPECT_EQ(small[0], 0u);
    EXPECT_EQ(small[1], 0x01010101u);
    EXPECT_EQ(small[2], 0xDEADBEEFu);
}

} // namespace image_conversion_test
