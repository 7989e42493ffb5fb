/*
 * Tests the growing pixel buffers, the conversions between pixel formats, the checkerboard and a
 * list that saves several buffers to files and loads them back. A buffer takes its size and clear
 * policy from Create; HandleClearPolicy then applies a clear that is still due and hands out the
 * memory, so buffer pixels are read through it here. Captured standard output shows when an
 * allocation or a late clear took place. The conversions work on plain arrays, and the
 * checkerboard test uses one of them to compare a picture with a buffer.
 */
#include "foundation/Helper/image_buffers.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace image_buffers_test {

using namespace Helper;

TEST(HelperImageBuffers, GrowsOnlyWhenLargerAndLogsTheByteSize)
{
    CRGB48Buffer buffer;
    testing::internal::CaptureStdout();
    // Create returns true when it allocates. 100 x 100 pixels with 3 channels are 30000 elements,
    // which at 2 bytes each make the 60000 in the log.
    EXPECT_TRUE(buffer.Create(QSize(100, 100), eCP_ON_CREATE));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "CGrowingBuffer::tCreate() -> Size: 60000 - Clear policy: eCP_ON_CREATE\n");
    EXPECT_EQ(buffer.ElementCount(), 30000u);
    quint16 *data = buffer.HandleClearPolicy();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[29999], 0);
    // A marker for the next steps: it must survive the smaller Create and be gone after the larger
    // one.
    data[0] = 1234;

    // Smaller: memory and contents are kept, only the size changes; the policy stays.
    EXPECT_FALSE(buffer.Create(QSize(50, 50), eCP_NO_CLEAR));
    // ElementCount tells the capacity, not the elements in use: 50 x 50 x 3 would be 7500.
    EXPECT_EQ(buffer.ElementCount(), 30000u);
    EXPECT_EQ(buffer.Size(), QSize(50, 50));
    EXPECT_EQ(buffer.ClearPolicy(), eCP_ON_CREATE);
    EXPECT_EQ(buffer.HandleClearPolicy()[0], 1234);

    // Larger: replaced.
    EXPECT_TRUE(buffer.Create(QSize(101, 100), eCP_ON_CREATE));
    // 101 x 100 x 3 is 300 elements above the old capacity, which is enough to force new, zeroed
    // memory.
    EXPECT_EQ(buffer.ElementCount(), 30300u);
    EXPECT_EQ(buffer.HandleClearPolicy()[0], 0);
}

TEST(HelperImageBuffers, RefusesBadSizesBeforeAnythingChanges)
{
    CMono16Buffer buffer;
    // A valid 4 x 4 buffer comes first, so that the checks after the throws can tell whether a
    // refused size got through.
    buffer.Create(QSize(4, 4), eCP_ON_CREATE);
    EXPECT_THROW(buffer.Create(QSize(0, 10), eCP_ON_CREATE), CExceptionInvalidParameter);
    EXPECT_THROW(buffer.Create(QSize(10, -1), eCP_ON_CREATE), CExceptionInvalidParameter);
    EXPECT_EQ(buffer.Size(), QSize(4, 4));
    EXPECT_EQ(buffer.ElementCount(), 16u);

    // 50000 x 50000 x 3 elements overflow 32 bits; they must not wrap to a small buffer
    // that records the huge size.
    CRGB48Buffer rgb;
    // Both sides are valid on their own, so the refusal is bad_alloc and not the invalid parameter
    // exception. The count is 7,500,000,000; cut to 32 bits it would be 3,205,032,704.
    EXPECT_THROW(rgb.Create(QSize(50000, 50000), eCP_NO_CLEAR), std::bad_alloc);
    EXPECT_EQ(rgb.Size(), QSize(0, 0));
    EXPECT_EQ(rgb.HandleClearPolicy(), nullptr);
}

TEST(HelperImageBuffers, ClearPolicies)
{
    CARGB32Buffer firstUse;
    firstUse.Create(QSize(8, 8), eCP_ON_FIRST_USE);
    // With this policy Create leaves the clear pending, and the first HandleClearPolicy carries it
    // out and logs it.
    EXPECT_FALSE(firstUse.IsCleared());
    testing::internal::CaptureStdout();
    quint32 *data = firstUse.HandleClearPolicy();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Not cleard yet"), std::string::npos);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(data[i], 0u);
    data[5] = 42;
    testing::internal::CaptureStdout();
    EXPECT_EQ(firstUse.HandleClearPolicy()[5], 42u); // not cleared again
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    CARGB32Buffer empty;
    // An empty buffer has nothing to clear: it gives null without a log line, and Destroy is
    // silent on it too.
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.HandleClearPolicy(), nullptr);
    empty.Destroy();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    firstUse.Destroy();
    // Destroy resets the policy along with the size, so the first-use policy from above does not
    // carry over.
    EXPECT_EQ(firstUse.ClearPolicy(), eCP_ON_CREATE);
    EXPECT_EQ(firstUse.Size(), QSize(0, 0));
    EXPECT_EQ(firstUse.HandleClearPolicy(), nullptr);
}

TEST(HelperImageBuffers, PixelConversions)
{
    const uchar argb[8] = {48, 32, 16, 255, 0, 0, 255, 0}; // blue, green, red, alpha in memory
    quint16 rgb[6] = {};
    ConvertARGB32ToRGB48(QSize(2, 1), argb, rgb);
    // An 8-bit value is widened by the factor 257, which takes 255 to exactly 65535. Red is 16,
    // third in memory but first in the result: 16 * 257 = 4112.
    EXPECT_EQ(rgb[0], 4112);
    EXPECT_EQ(rgb[1], 8224);
    EXPECT_EQ(rgb[2], 12336);
    EXPECT_EQ(rgb[3], 65535);

    quint16 mono[2] = {};
    ConvertRGB48ToMono16(QSize(2, 1), rgb, mono);
    // Grey is the plain mean of the three channels, here 24672 / 3 = 8224; ConvertToGrey below
    // weights them instead.
    EXPECT_EQ(mono[0], (4112 + 8224 + 12336) / 3);
    quint16 back[6] = {};
    ConvertMono16ToRGB48(QSize(2, 1), mono, back);
    // Elements 3 to 5 are the second pixel, whose grey value is repeated in its channels.
    EXPECT_EQ(back[3], mono[1]);
    EXPECT_EQ(back[5], mono[1]);

    quint16 untouched[3] = {7, 7, 7};
    // A zero height and a null source must both return without writing, so the sevens stay.
    ConvertARGB32ToRGB48(QSize(1, 0), argb, untouched);
    ConvertARGB32ToRGB48(QSize(1, 1), nullptr, untouched);
    EXPECT_EQ(untouched[0], 7);

    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(32, 64, 96, 200));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    ASSERT_TRUE(ConvertToGrey(image));
    EXPECT_EQ(image.pixel(0, 0), qRgba(58, 58, 58, 200)); // (11*32 + 16*64 + 5*96) / 32
    // The weights 11, 16 and 5 add up to 32, so white stays exactly 255.
    EXPECT_EQ(qRed(image.pixel(1, 0)), 255);

    // 3 pixels of 24 bits pad to 12 bytes per row, as long as a packed 32-bit row.
    QImage padded24(3, 2, QImage::Format_RGB888);
    padded24.fill(qRgb(200, 10, 10));
    const QImage before = padded24.copy();
    // The row length alone would let this pass as a 32-bit image and its pixels would be misread,
    // so it must be refused and left as it was.
    EXPECT_FALSE(ConvertToGrey(padded24));
    EXPECT_EQ(padded24, before);
    QImage none;
    EXPECT_FALSE(ConvertToGrey(none));
}

TEST(HelperImageBuffers, Checkerboard)
{
    QImage image(100, 40, QImage::Format_RGB32);
    ASSERT_TRUE(DrawCheckerboard(image, 24, QColor(0x585858), QColor(0xA8A8A8)));
    // 100 / 24 is below 16, so the squares are 16 pixels; the top-left one is background.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x58, 0x58, 0x58));
    EXPECT_EQ(image.pixel(15, 15), qRgb(0x58, 0x58, 0x58));
    EXPECT_EQ(image.pixel(16, 0), qRgb(0xA8, 0xA8, 0xA8));
    EXPECT_EQ(image.pixel(31, 15), qRgb(0xA8, 0xA8, 0xA8));
    EXPECT_EQ(image.pixel(32, 0), qRgb(0x58, 0x58, 0x58));
    EXPECT_EQ(image.pixel(0, 16), qRgb(0xA8, 0xA8, 0xA8));

    // Zero squares across the width and an invalid colour are both refused.
    EXPECT_FALSE(DrawCheckerboard(image, 0, Qt::black, Qt::white));
    EXPECT_FALSE(DrawCheckerboard(image, 4, QColor(), Qt::white));

    CRGB48Buffer buffer;
    EXPECT_FALSE(buffer.SetCheckerboard()); // nothing to draw into
    buffer.Create(QSize(40, 20), eCP_ON_FIRST_USE);
    ASSERT_TRUE(buffer.SetCheckerboard());
    // Reading after the checkerboard must not apply the pending first-use clear.
    const quint16 *data = buffer.HandleClearPolicy();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0x5858);
    // Index 16 * 3 is the red value of pixel 16, the first one of the second square; 0xA8 * 257 =
    // 0xA8A8.
    EXPECT_EQ(data[16 * 3], 0xA8A8);

    // The buffer's checkerboard is the picture's, pixel for pixel, also where the squares'
    // edges fall between pixels.
    for (const QSize size : {QSize(40, 20), QSize(1001, 777), QSize(333, 1999), QSize(2000, 70)}) {
        // The reference is drawn as a picture and then widened to 16 bits. 1001 / 24 gives squares
        // of about 41.7 pixels, whose edges fall between pixels, while widths 40 and 333 fall back
        // on 16.
        QImage picture(size, QImage::Format_RGB32);
        ASSERT_TRUE(DrawCheckerboard(picture, 24, QColor(0x585858), QColor(0xA8A8A8)));
        std::vector<quint16> expected(size_t(size.width()) * size_t(size.height()) * 3);
        ConvertARGB32ToRGB48(size, picture.constBits(), expected.data());
        CRGB48Buffer board;
        board.Create(size, eCP_NO_CLEAR);
        ASSERT_TRUE(board.SetCheckerboard());
        const quint16 *values = board.HandleClearPolicy();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), values)) << size.width() << " x " << size.height();
    }
}

TEST(HelperDataBufferList, SavesAndLoadsInParallel)
{
    CDataBufferList list;
    EXPECT_THROW(list.Save(), CExceptionIOFailure); // empty: nothing is touched
    EXPECT_THROW(list.Load(), CExceptionIOFailure);

    std::vector<quint16> mask(64 * 32);
    std::vector<uchar> layer(16 * 16 * 4);
    // Both patterns wrap: 2047 * 37 = 75739 passes 65535, and the layer's bytes repeat after 256.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = quint16(i * 37);
    for (size_t i = 0; i < layer.size(); ++i)
        layer[i] = uchar(i);
    const QString dir = QDir::currentPath();
    // The numbers are width, height and bytes per element: 64 x 32 x 2 = 4096 bytes for the mask,
    // 16 x 16 x 4 = 1024 for the layer.
    list.Append(dir + "/mask.dat", reinterpret_cast<uchar *>(mask.data()), 64, 32, 2);
    list.Append(dir + "/layer.dat", layer.data(), 16, 16, 4);
    list.Save();

    std::vector<quint16> maskBack(mask.size());
    std::vector<uchar> layerBack(layer.size());
    // File names and sizes stay in the list and just the pointers change, so a match below must
    // come from the files and not from the source memory.
    list.m_Buffers[0] = reinterpret_cast<uchar *>(maskBack.data());
    list.m_Buffers[1] = layerBack.data();
    list.Load();
    EXPECT_EQ(maskBack, mask);
    EXPECT_EQ(layerBack, layer);

    // A file that does not match its entry's size fails instead of overrunning.
    list.m_Widths[1] = 32;
    // The entry now asks for 32 x 16 x 4 = 2048 bytes while the file holds 1024. The buffer is
    // large enough for the new size, so the file is the one thing that does not fit.
    std::vector<uchar> bigger(32 * 16 * 4);
    list.m_Buffers[1] = bigger.data();
    EXPECT_THROW(list.Load(), CExceptionIOFailure);

    // An entry is spread over parallel lists, so without its height the second entry is incomplete
    // and Save refuses the list.
    list.m_Heights.removeLast(); // unequal lengths
    EXPECT_THROW(list.Save(), CExceptionIOFailure);

    CDataBufferList missing;
    quint16 pixel = 0;
    // The entry itself is complete; a file that cannot be read must still reach the caller as an
    // exception.
    missing.Append(dir + "/nowhere/none.dat", reinterpret_cast<uchar *>(&pixel), 1, 1, 2);
    EXPECT_THROW(missing.Load(), CExceptionIOFailure);
}

} // namespace image_buffers_test
