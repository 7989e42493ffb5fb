// The shooting data of a TIFF-built RAW file, read from its directories: both byte orders,
// and damaged directories that are read as far as they hold together.

#include "files/tiff_exif.h"

#include "app/model/model_test_support.h"

#include "files/metadata_value_text.h"
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>

#include <memory>
#include <string>

namespace tiff_exif_test
{

struct SBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};

// The tag's value as the EXIF dock shows it; empty when the bitmap has no such tag.
std::string Shown(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key)
{
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag)
        return std::string();
    return MetadataValueText(model, tag).value_or(QStringLiteral("---")).toStdString();
}

using qm_test::be16;
using qm_test::be32;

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

using qm_test::STiffEntry;

// Little-endian files: the first directory with the make and the EXIF link (typed as
// given), the EXIF directory after it.
QByteArray TwoDirectories(const std::vector<STiffEntry> &exif, uint16_t linkType = 4, int linkTo = 1)
{
    STiffEntry link = qm_test::tiffLink(0x8769, linkTo);
    link.type = linkType;
    return qm_test::tiffFile({{qm_test::tiffText(0x010F, "Cam"), link}, exif});
}

TEST(TiffExif, EachValueIsTakenAsItsTagsTypeOrLeftOut)
{
    const std::vector<STiffEntry> exif = {
        qm_test::tiffRational(0x829A, {{1, 0}}),         // a fraction the dock shows as "---"
        qm_test::tiffShort(0x829D, {8}),                 // an f-number that is no fraction: left out
        qm_test::tiffBytes(0x8822, QByteArray("\2", 1)), // shorts written as bytes
        qm_test::tiffBytes(0x8827, QByteArray("\xC8", 1)),
        qm_test::tiffBytes(0x9207, QByteArray("\5", 1)),
        qm_test::tiffBytes(0x9209, QByteArray("\x10", 1)),
        qm_test::tiffRational(0x9204, {{int(0x80000000u), -1}}, 10),
        qm_test::tiffRational(0x920A, {{50, 1}}),
        qm_test::tiffLong(0xA405, 70000),      // a short beyond 16 bits: left out
        {0xA434, 2, 4, QByteArray("Lens", 4)}, // a text without its zero
    };
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("typed.dng"));
    qm_test::writeBytes(path, TwoDirectories(exif));
    std::unique_ptr<FIBITMAP, SBitmapDeleter> bitmap(FreeImage_Allocate(1, 1, 24));
    EXPECT_EQ(ReadTiffExifTags(path, bitmap.get()), 9);
    const struct {
        const char *key, *shown;
    } expected[] = {
        {"ExposureTime", "---"},
        {"FNumber", ""},
        {"ExposureProgram", "Program normal"},
        {"ISOSpeedRatings", "200"},
        {"MeteringMode", "Multi-segment"},
        {"Flash", "Flash did not fire, compulsory flash mode"},
        {"ExposureBiasValue", "---"},
        {"FocalLength", "50.0 mm"},
        {"FocalLengthIn35mmFilm", ""},
        {"LensModel", "Lens"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(Shown(bitmap.get(), FIMD_EXIF_EXIF, e.key), e.shown) << e.key;
    FITAG *program = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_EXIF_EXIF, bitmap.get(), "ExposureProgram", &program));
    EXPECT_EQ(FreeImage_GetTagType(program), FIDT_SHORT);
    EXPECT_EQ(FreeImage_GetTagLength(program), 2u);
}

TEST(TiffExif, LinksAndDirectoriesAreFollowedAsFarAsTheyHold)
{
    const std::vector<STiffEntry> exif = {qm_test::tiffRational(0x829A, {{1, 125}}), qm_test::tiffShort(0x8827, {400})};
    const QByteArray plain = TwoDirectories(exif);
    // The EXIF directory is the second, after the first's link and make.
    const int exifDirectory = 8 + 2 + 2 * 12 + 4;
    QByteArray overstated = plain;
    overstated[exifDirectory] = char(0xFF);
    overstated[exifDirectory + 1] = char(0xFF);
    std::vector<STiffEntry> selfLinked = exif;
    selfLinked.push_back(qm_test::tiffLink(0x8769, 1));
    const struct {
        const char *name;
        QByteArray bytes;
        int tags;
        const char *exposure;
    } cases[] = {
        {"a link typed IFD", TwoDirectories(exif, 13), 3, "1/125 sec"},
        {"65535 entries stated, two in the file", overstated, 3, "1/125 sec"},
        {"the EXIF link back to the first directory", TwoDirectories(exif, 4, 0), 1, ""},
        {"the EXIF directory linking to itself", TwoDirectories(selfLinked), 3, "1/125 sec"},
        {"a link typed SHORT", TwoDirectories(exif, 3), 1, ""},
    };
    for (const auto &c : cases) {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("linked.dng"));
        qm_test::writeBytes(path, c.bytes);
        std::unique_ptr<FIBITMAP, SBitmapDeleter> bitmap(FreeImage_Allocate(1, 1, 24));
        EXPECT_EQ(ReadTiffExifTags(path, bitmap.get()), c.tags) << c.name;
        EXPECT_EQ(Shown(bitmap.get(), FIMD_EXIF_MAIN, "Make"), "Cam") << c.name;
        EXPECT_EQ(Shown(bitmap.get(), FIMD_EXIF_EXIF, "ExposureTime"), c.exposure) << c.name;
    }
}

// TIFF/EP lets a camera write its shooting data into the first directory: they are taken
// from there where the EXIF directory does not hold them, and replace the ones FreeImage's
// TIFF loader reads through floats (f/5.6 as F5.8) and as unsigned fractions (a shutter
// speed of -3 as 2^32 - 3).
TEST(TiffExif, ShootingDataOfTheFirstDirectoryAreTakenWhereTheExifDirectoryLacksThem)
{
    using namespace qm_test;
    const std::vector<STiffEntry> shot = {tiffRational(0x829A, {{8, 1}}), tiffRational(0x829D, {{56, 10}}),
                                          tiffShort(0x8827, {200}), tiffRational(0x9201, {{-3, 1}}, 10),
                                          tiffRational(0x920A, {{50, 1}})};
    std::vector<STiffEntry> first = {tiffShort(256, {8}),  tiffShort(257, {8}),
                                     tiffShort(258, {8}),  tiffShort(259, {1}),
                                     tiffShort(262, {1}),  {273, 4, 1, QByteArray(), qm_test::kTrailer},
                                     tiffShort(277, {1}),  tiffShort(278, {8}),
                                     tiffShort(279, {64}), tiffText(0x010F, "Cam")};
    first.insert(first.end(), shot.begin(), shot.end());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("first.tif"));
    writeBytes(path, tiffFile({first}, QByteArray(64, '\x40')));

    std::unique_ptr<FIBITMAP, SBitmapDeleter> read(FreeImage_Allocate(1, 1, 24));
    EXPECT_EQ(ReadTiffExifTags(path, read.get()), 6);
    // And over what FreeImage's TIFF loader made of them.
    std::unique_ptr<FIBITMAP, SBitmapDeleter> loaded(
        FreeImage_Load(FIF_TIFF, QFile::encodeName(path).constData(), FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ReadTiffExifTags(path, loaded.get()), 6);
    for (FIBITMAP *bitmap : {read.get(), loaded.get()}) {
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "Make"), "Cam");
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "ExposureTime"), "8 sec");
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "FNumber"), "F5.6");
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "ISOSpeedRatings"), "200");
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "ShutterSpeedValue"), "8 sec");
        EXPECT_EQ(Shown(bitmap, FIMD_EXIF_MAIN, "FocalLength"), "50.0 mm");
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_EXIF, bitmap), 0u);
    }

    // With an EXIF directory its data win; the first directory's fill in what it lacks.
    const std::vector<STiffEntry> exif = {tiffRational(0x829A, {{1, 125}}), tiffRational(0x829D, {{28, 10}})};
    std::vector<STiffEntry> linked = shot;
    linked.push_back(tiffLink(0x8769, 1));
    std::unique_ptr<FIBITMAP, SBitmapDeleter> both(FreeImage_Allocate(1, 1, 24));
    writeBytes(path, tiffFile({linked, exif}));
    EXPECT_EQ(ReadTiffExifTags(path, both.get()), 5);
    EXPECT_EQ(Shown(both.get(), FIMD_EXIF_EXIF, "ExposureTime"), "1/125 sec");
    EXPECT_EQ(Shown(both.get(), FIMD_EXIF_EXIF, "FNumber"), "F2.8");
    EXPECT_EQ(Shown(both.get(), FIMD_EXIF_MAIN, "ExposureTime"), "");
    EXPECT_EQ(Shown(both.get(), FIMD_EXIF_MAIN, "ISOSpeedRatings"), "200");
    EXPECT_EQ(Shown(both.get(), FIMD_EXIF_MAIN, "ShutterSpeedValue"), "8 sec");
}

// The fuzz target's seeds are made here: a DNG's directories as a camera writes them, the
// same with a damaged value in most fields the EXIF dock shows, and a big-endian TIFF.
// Each gives the reader what it is meant to, and the committed seeds are these bytes
// (written anew into the folder that QM_WRITE_FUZZ_SEEDS names, when it names one).
TEST(TiffExif, TheFuzzTargetsSeedsAreMadeHere)
{
    using namespace qm_test;
    const int minInt = int(0x80000000u);
    const std::vector<STiffEntry> first = {tiffText(0x010F, "Testmaker"), tiffText(0x0110, "Sensor One"),
                                           tiffText(0x0131, "Firmware 1.0"), tiffText(0x0132, "2024:05:17 18:42:05"),
                                           tiffLink(0x8769, 1)};
    const std::vector<STiffEntry> camera = {
        tiffRational(0x829A, {{1, 125}}), tiffRational(0x829D, {{56, 10}}),        tiffShort(0x8822, {2}),
        tiffShort(0x8827, {200}),         tiffText(0x9003, "2024:05:17 18:42:05"), tiffRational(0x9201, {{7, 1}}, 10),
        tiffRational(0x9202, {{5, 1}}),   tiffRational(0x9204, {{-1, 3}}, 10),     tiffShort(0x9207, {5}),
        tiffShort(0x9209, {16}),          tiffRational(0x920A, {{50, 1}}),         tiffShort(0xA405, {75}),
        tiffText(0xA434, "Lens 50mm"),
    };
    STiffEntry ifdLink = tiffLink(0x8769, 1);
    ifdLink.type = 13;
    STiffEntry backLink = tiffLink(0x8769, 0);
    backLink.type = 13;
    const std::vector<STiffEntry> damaged = {
        tiffRational(0x829A, {{1, 0}}),
        tiffRational(0x829D, {{minInt, -1}}),
        tiffBytes(0x8822, QByteArray("\2", 1)),
        tiffLong(0x8827, 70000),
        tiffRational(0x9201, {{40, 1}}, 10),
        tiffRational(0x9202, {{5, 0}}),
        tiffRational(0x9204, {{minInt, -1}}, 10),
        tiffBytes(0x9207, QByteArray("\5", 1)),
        tiffBytes(0x9209, QByteArray("\x10", 1)),
        {0xA434, 2, 4, QByteArray("Lens", 4)},
        backLink,
    };
    const struct {
        const char *name;
        QByteArray bytes;
        int tags;
    } seeds[] = {
        {"dng_little_endian", tiffFile({first, camera}), 4 + 13},
        // All but the ISO of 70000, which no SHORT holds.
        {"dng_hostile_values", tiffFile({{tiffText(0x010F, "Testmaker"), ifdLink}, damaged}), 1 + 9},
        {"tiff_big_endian", BigEndianFile(), 3},
    };
    const QString writeTo = qEnvironmentVariable("QM_WRITE_FUZZ_SEEDS");
    for (const auto &seed : seeds) {
        QByteArray bytes = seed.bytes;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        std::unique_ptr<FIBITMAP, SBitmapDeleter> bitmap(FreeImage_Allocate(1, 1, 24));
        EXPECT_EQ(ReadTiffExifTags(device, bitmap.get()), seed.tags) << seed.name;
        if (!writeTo.isEmpty()) {
            writeBytes(QDir(writeTo).filePath(QLatin1String(seed.name)), seed.bytes);
            continue;
        }
        QFile committed(TestSourceDir() + QStringLiteral("/tests/fuzz/tiff_metadata_corpus/") +
                        QLatin1String(seed.name));
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << seed.name;
        EXPECT_EQ(committed.readAll(), seed.bytes) << seed.name;
    }
}

} // namespace tiff_exif_test
