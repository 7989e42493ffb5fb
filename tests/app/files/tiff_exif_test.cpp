// The shooting data of a TIFF-built RAW file, read from its directories: both byte orders,
// and damaged directories that are read as far as they hold together.

#include "files/tiff_exif.h"

#include "app/model/model_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QtEndian>

#include <memory>
#include <string>

namespace tiff_exif_test
{

struct SBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};

// The tag's value as FreeImage shows it; empty when the bitmap has no such tag.
std::string Shown(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key)
{
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag)
        return std::string();
    return FreeImage_TagToString(model, tag);
}

QByteArray be16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(quint16(value), bytes.data());
    return bytes;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A big-endian file: the first directory with the make and the EXIF link, the EXIF
// directory with 1/250 s and f/8.
QByteArray BigEndianFile()
{
    QByteArray file("MM", 2);
    file += be16(42) + be32(8);
    // First directory at 8: two entries, then the next-directory link.
    file += be16(2);
    file += be16(0x010F) + be16(2) + be32(4) + QByteArray("Cam\0", 4);
    file += be16(0x8769) + be16(4) + be32(1) + be32(8 + 2 + 24 + 4);
    file += be32(0);
    // EXIF directory at 38: two rationals whose values follow it.
    const quint32 values = 38 + 2 + 24 + 4;
    file += be16(2);
    file += be16(0x829A) + be16(5) + be32(1) + be32(values);
    file += be16(0x829D) + be16(5) + be32(1) + be32(values + 8);
    file += be32(0);
    file += be32(1) + be32(250) + be32(8) + be32(1);
    return file;
}

TEST(TiffExif, BothByteOrdersGiveTheShootingData)
{
    const QString little = QDir::current().absoluteFilePath(QStringLiteral("little.dng"));
    qm_test::writeDng(little, 8, 8, 1000, 2000, 3000, true);
    const QString big = QDir::current().absoluteFilePath(QStringLiteral("big.dng"));
    qm_test::writeBytes(big, BigEndianFile());

    std::unique_ptr<FIBITMAP, SBitmapDeleter> a(FreeImage_Allocate(1, 1, 24));
    EXPECT_EQ(ReadTiffExifTags(little, a.get()), 6);
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_MAIN, "Make"), "Testmaker");
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_MAIN, "Model"), "Sensor One");
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_EXIF, "ExposureTime"), "1/125 sec");
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_EXIF, "FNumber"), "F5.6");
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_EXIF, "ISOSpeedRatings"), "200");
    EXPECT_EQ(Shown(a.get(), FIMD_EXIF_EXIF, "FocalLength"), "50.0 mm");

    std::unique_ptr<FIBITMAP, SBitmapDeleter> b(FreeImage_Allocate(1, 1, 24));
    EXPECT_EQ(ReadTiffExifTags(big, b.get()), 3);
    EXPECT_EQ(Shown(b.get(), FIMD_EXIF_MAIN, "Make"), "Cam");
    EXPECT_EQ(Shown(b.get(), FIMD_EXIF_EXIF, "ExposureTime"), "1/250 sec");
    EXPECT_EQ(Shown(b.get(), FIMD_EXIF_EXIF, "FNumber"), "F8.0");
}

TEST(TiffExif, DamagedFilesGiveWhatHoldsTogetherAndNothingBeyond)
{
    const QByteArray whole = BigEndianFile();
    QByteArray linkOutside = whole;
    linkOutside.replace(8 + 2 + 12 + 8, 4, be32(1u << 30)); // the EXIF directory far past the end
    QByteArray valueOutside = whole;
    valueOutside.replace(38 + 2 + 8, 4, be32(0xFFFFFFF0u)); // the exposure time's value past the end
    QByteArray hugeCount = whole;
    hugeCount.replace(8 + 2 + 4, 4, be32(0x7FFFFFFF)); // a make of two gigabytes
    const struct {
        const char *name;
        QByteArray bytes;
        int tags;
    } cases[] = {
        {"cut after the first directory", whole.left(38), 1},
        {"EXIF directory outside the file", linkOutside, 1},
        {"a value outside the file", valueOutside, 2},
        {"a value longer than any datum", hugeCount, 2},
        {"no TIFF at all", QByteArray("GIF89a and more"), 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("damaged.dng"));
        qm_test::writeBytes(path, c.bytes);
        std::unique_ptr<FIBITMAP, SBitmapDeleter> bitmap(FreeImage_Allocate(1, 1, 24));
        EXPECT_EQ(ReadTiffExifTags(path, bitmap.get()), c.tags) << c.name;
    }
}

} // namespace tiff_exif_test
