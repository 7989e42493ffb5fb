#include "hdr/rgb16_packing.h"

#include "core/types.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace rgb16_packing_test {

using Image = std::vector<uint16_t>;

// A smooth image (what photographs mostly are): gentle gradients per channel.
Image smoothImage(int w, int h)
{
    Image image(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * w + x) * 3 + c] =
                    uint16_t(20000 + 9000 * std::sin(0.07 * x + 0.05 * y + c) + 300 * c + 500 * std::cos(0.3 * y));
    return image;
}

Image packed(Image image, int w, int h, int mode)
{
    EXPECT_EQ(MP_PackRGB16ForCompression(image.data(), w, h, mode), MP_SUCCESS) << mode;
    return image;
}

Image roundTrip(const Image &image, int w, int h, int mode)
{
    Image copy = packed(image, w, h, mode);
    EXPECT_EQ(MP_UnpackRGB16AfterDecompression(copy.data(), w, h, mode), MP_SUCCESS) << mode;
    return copy;
}

TEST(RGB16Packing, LosslessFiltersRestoreWhatTheyKeep)
{
    constexpr int w = 21, h = 13; // no side a multiple of 8
    const Image image = qm_test::patternImage(w, h);
    EXPECT_EQ(packed(image, w, h, 0), image);
    EXPECT_EQ(roundTrip(image, w, h, 0), image);
    EXPECT_NE(packed(image, w, h, 1), image);
    EXPECT_EQ(roundTrip(image, w, h, 1), image);

    // Row differences keep the upper 15 bits; each sample after the first of its row takes
    // the lowest bit of that first sample. Mode 3 (differences, then byte planes) alike.
    for (int mode : {2, 3}) {
        const Image back = roundTrip(image, w, h, mode);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * w + x) * 3 + c;
                    const int lowest = image[size_t(y) * w * 3 + c] & 1;
                    ASSERT_EQ(back[i], x == 0 ? image[i] : ((image[i] & 0xFFFE) | lowest))
                        << "mode " << mode << " at " << x << ", " << y << ", channel " << c;
                }
            }
        }
    }
}

constexpr int kExactModes[] = {MP_PACKMODE_EXACT, MP_PACKMODE_EXACT | 1, MP_PACKMODE_EXACT | 2, MP_PACKMODE_STORAGE};

TEST(RGB16Packing, ExactModesGiveBackBitForBitWhatTheyPacked)
{
    // Sides that are no multiples of 8, a smooth image, scattered words over the whole
    // range (differences that wrap), and a checkerboard of the extremes.
    struct Case {
        const char *what;
        int w, h;
        Image image;
    };
    Image extremes(size_t(24) * 17 * 3);
    for (size_t i = 0; i < extremes.size(); ++i)
        extremes[i] = ((i / 3 + i / 72) % 2) ? 65535 : 0;
    const Case cases[] = {
        {"smooth", 61, 43, smoothImage(61, 43)},
        {"scattered", 21, 13, qm_test::patternImage(21, 13)},
        {"extremes", 24, 17, extremes},
    };
    for (const Case &c : cases) {
        for (int mode : kExactModes) {
            if (mode != MP_PACKMODE_EXACT) { // the exact bit alone selects no filter
                EXPECT_NE(packed(c.image, c.w, c.h, mode), c.image) << c.what << ", mode " << mode;
            }
            ASSERT_EQ(roundTrip(c.image, c.w, c.h, mode), c.image) << c.what << ", mode " << mode;
        }
    }
    // Unpacking is a bijection too: any stored words pack back to themselves.
    const Image words = qm_test::patternImage(17, 11);
    for (int mode : kExactModes) {
        Image image = words;
        ASSERT_EQ(MP_UnpackRGB16AfterDecompression(image.data(), 17, 11, mode), MP_SUCCESS);
        ASSERT_EQ(packed(image, 17, 11, mode), words) << "mode " << mode;
    }
}

TEST(RGB16Packing, StoredDataOfTheWrongLengthIsRefused)
{
    constexpr int w = 9, h = 10;
    const Image image = smoothImage(w, h);
    const Image stored = packed(image, w, h, MP_PACKMODE_STORAGE);
    const size_t bytes = stored.size() * 2;
    for (size_t length : {size_t(0), bytes - 1, bytes - 6, bytes + 2}) {
        // Exactly `length` bytes, so that reading beyond them would be caught (none at all
        // for length 0, where the vector holds no buffer to copy into).
        const auto *storedBytes = reinterpret_cast<const uint8_t *>(stored.data());
        std::vector<uint8_t> data(storedBytes, storedBytes + std::min(length, bytes));
        data.resize(length);
        Image target(image.size(), 7);
        EXPECT_EQ(MP_UnpackStoredRGB16(data.data(), data.size(), target.data(), w, h, MP_PACKMODE_STORAGE),
                  MP_BADSIZE)
            << length;
        EXPECT_EQ(target, Image(image.size(), 7)) << length;
    }
    Image target(image.size());
    EXPECT_EQ(MP_UnpackStoredRGB16(stored.data(), bytes, target.data(), w, h, 32), MP_BADPACKMODE);
    EXPECT_EQ(MP_UnpackStoredRGB16(stored.data(), bytes, target.data(), w, h, MP_PACKMODE_STORAGE), MP_SUCCESS);
    EXPECT_EQ(target, image);
}

TEST(RGB16Packing, FilteredLayoutsHaveTheirWorkedValues)
{
    // Row differences of 5, 10, 7 (one channel): 5, (5 - 2 + 32768), (3 - 5 + 32768).
    const Image row = {5, 0, 0, 10, 0, 0, 7, 0, 0};
    EXPECT_EQ(packed(row, 3, 1, 2), (Image{5, 0, 0, 32771, 32768, 32768, 32766, 32768, 32768}));
    EXPECT_EQ(roundTrip(row, 3, 1, 2), (Image{5, 0, 0, 11, 0, 0, 7, 0, 0}));
    // Exact: the full differences 5, 5, -3, offset alike.
    EXPECT_EQ(packed(row, 3, 1, 2 | MP_PACKMODE_EXACT), (Image{5, 0, 0, 32773, 32768, 32768, 32765, 32768, 32768}));

    // Byte planes of two pixels: low bytes of R, G, B (pixel order), then the high bytes.
    const Image pixels = {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0102, 0x0304};
    const Image planes = packed(pixels, 2, 1, 1);
    const auto *bytes = reinterpret_cast<const uint8_t *>(planes.data());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12),
              (std::vector<uint8_t>{0x34, 0xF0, 0x78, 0x02, 0xBC, 0x04, 0x12, 0xDE, 0x56, 0x01, 0x9A, 0x03}));

    // A constant block of 4096: the first coefficient is an eighth of the mean (512 +
    // 32767), all others 32767; the inverse gives 4095.9998, truncated.
    Image block(64 * 3, 4096);
    const Image coefficients = packed(block, 8, 8, 4);
    EXPECT_EQ(coefficients[0], 33279);
    for (size_t i = 1; i < coefficients.size(); ++i)
        ASSERT_EQ(coefficients[i], i % 64 == 0 ? 33279 : 32767) << i;
    EXPECT_EQ(roundTrip(block, 8, 8, 4), Image(64 * 3, 4095));

    // Coefficient order: position 0 of both blocks of a 16 x 8 plane first, then position 1
    // of both, ... Blocks of 4096 and 8192 have first coefficients 512 and 1024.
    Image twoBlocks(16 * 8 * 3);
    for (size_t p = 0; p < 16 * 8; ++p)
        for (int c = 0; c < 3; ++c)
            twoBlocks[p * 3 + c] = (p % 16) < 8 ? 4096 : 8192;
    const Image ordered = packed(twoBlocks, 16, 8, 8);
    EXPECT_EQ(ordered[0], 33279);
    EXPECT_EQ(ordered[1], 33791);
    EXPECT_EQ(ordered[128], 33279); // the G plane starts alike
    for (size_t i = 2; i < 128; ++i)
        ASSERT_EQ(ordered[i], 32767) << i;
}

TEST(RGB16Packing, SamplesOutsideTheFullBlocksStayPlain)
{
    // 10 x 9: a right strip of two columns beside one block, and a bottom row.
    constexpr int w = 10, h = 9;
    const Image image = qm_test::patternImage(w, h);
    auto sample = [&](int x, int y, int c) { return image[(size_t(y) * w + x) * 3 + c]; };

    const Image planar = packed(image, w, h, 4);
    for (int c = 0; c < 3; ++c) {
        const uint16_t *plane = planar.data() + size_t(c) * w * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x >= 8 || y >= 8) {
                    ASSERT_EQ(plane[y * w + x], sample(x, y, c)) << x << ", " << y;
                }
    }

    // In coefficient order the strips follow the 64 coefficients of the block: the right
    // strip row by row, then the bottom row.
    const Image ordered = packed(image, w, h, 8);
    for (int c = 0; c < 3; ++c) {
        const uint16_t *sequence = ordered.data() + size_t(c) * w * h + 64;
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < w; ++x)
                ASSERT_EQ(*sequence++, sample(x, y, c));
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(*sequence++, sample(x, 8, c));
    }

    // Lower than a block: both DCT modes only separate the channels into planes.
    const Image low = qm_test::patternImage(5, 3);
    for (int mode : {4, 8}) {
        const Image result = packed(low, 5, 3, mode);
        for (size_t p = 0; p < 15; ++p)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(result[size_t(c) * 15 + p], low[p * 3 + c]) << "mode " << mode;
        EXPECT_EQ(roundTrip(low, 5, 3, mode), low) << mode;
    }
}

TEST(RGB16Packing, TransformModesComeBackCloseOnPhotographicContent)
{
    constexpr int w = 61, h = 43;
    const Image image = smoothImage(w, h);
    for (int mode : {4, 8}) {
        const Image back = roundTrip(image, w, h, mode);
        double sum = 0.0;
        int largest = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            const int error = std::abs(int(back[i]) - int(image[i]));
            sum += error;
            largest = std::max(largest, error);
        }
        // Coefficients are kept to 1/64 of the orthonormal transform's: a few tens of
        // levels at most, where a misplaced coefficient would cost thousands.
        EXPECT_LT(sum / double(image.size()), 24.0) << "mode " << mode;
        EXPECT_LT(largest, 160) << "mode " << mode;
    }
}

TEST(RGB16Packing, RefusedArgumentsLeaveTheBufferAsItWas)
{
    const Image image = qm_test::patternImage(4, 3);
    struct Case {
        const char *what;
        int w, h, mode;
        bool nullBuffer;
        int result;
    };
    const Case cases[] = {
        {"unknown mode bit", 4, 3, 32 | 1, false, MP_BADPACKMODE},
        {"no exact DCT", 4, 3, MP_PACKMODE_EXACT | 4, false, MP_BADPACKMODE},
        {"no exact coefficient order", 4, 3, MP_PACKMODE_EXACT | 8 | 1, false, MP_BADPACKMODE},
        {"negative mode", 4, 3, -1, false, MP_BADPACKMODE},
        {"negative width", -4, 3, 1, false, MP_BADSIZE},
        {"byte count beyond 64 bits", INT_MAX, INT_MAX, 1, false, MP_BADSIZE},
        {"no buffer", 4, 3, 8, true, MP_ZEROPOINTER},
        {"empty image", 0, 3, 8, true, MP_SUCCESS},
        {"mode 0", 4, 3, 0, false, MP_SUCCESS},
        {"exact bit alone", 4, 3, MP_PACKMODE_EXACT, false, MP_SUCCESS},
    };
    for (const Case &c : cases) {
        for (auto filter : {MP_PackRGB16ForCompression, MP_UnpackRGB16AfterDecompression}) {
            Image copy = image;
            EXPECT_EQ(filter(c.nullBuffer ? nullptr : copy.data(), c.w, c.h, c.mode), c.result) << c.what;
            EXPECT_EQ(copy, image) << c.what;
        }
    }
}

} // namespace rgb16_packing_test
