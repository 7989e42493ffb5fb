/*
 * Checks that saving through FreeImageSave either replaces the target completely or leaves the
 * folder as it was, and that FreeImageLoad accepts sound files and turns down truncated ones. Each
 * test works in its own temporary folder, builds bitmaps from the gradient picture, and reads the
 * results back with plain FreeImage or Qt calls. The save tests also compare the folder's listing,
 * hidden names included, so that leftover temporary files are noticed. Failures are provoked with
 * real files, folders and a process-wide file size limit, so their setup has to be complete before
 * the listing is recorded.
 */
#include "files/freeimage_files.h"

#include "file_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace freeimage_files_test {

using namespace qm_test;

// Gives an empty array when the file cannot be opened, so comparing with a non-empty text also
// catches a file that has vanished.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content. The file is closed when the function returns, so callers can use
// it at once. A failed assertion leaves only this helper; the calling test runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Hides the qm_test function of the same name, which takes an image. Rows are copied in storage
// order without flipping, so the picture stands upside down; the tests here check sizes, tags and
// bytes, not the position of pixels.
Bitmap rgb16Bitmap(int width, int height)
{
    Bitmap bitmap(FreeImage_AllocateT(FIT_RGB16, width, height, 48));
    const std::vector<uint16_t> image = gradientImage(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap.get(), unsigned(y)), image.data() + size_t(y) * width * 3,
                    size_t(width) * 6);
    return bitmap;
}

// Needs only a folder and, unlike FileTest, starts no engine.
class FreeImageFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Folder.isValid()); }
    QString path(const QString &name) const { return m_Folder.filePath(name); }
    QTemporaryDir m_Folder;
};

TEST_F(FreeImageFiles, ReplacesAnExistingFileWholeAndKeepsItsPermissionsAndLinks)
{
    const Bitmap bitmap = rgb16Bitmap(40, 30);
    const QString target = path(QStringLiteral("picture.tiff"));
    writeText(target, "the old picture");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back instead of reusing the value just set, because on Unix Qt also reports the flags
    // of the current user, and a direct comparison would fail.
    const QFile::Permissions permissions = QFile::permissions(target);

    ASSERT_TRUE(FreeImageSave(FIF_TIFF, bitmap.get(), target, TIFF_LZW));
    const Bitmap back = loadByContent(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 40u);
    EXPECT_EQ(QFile::permissions(target), permissions);
    // Has to come before the link is made, which would add a second entry.
    EXPECT_EQ(folderEntries(m_Folder.path()), QStringList{QStringLiteral("picture.tiff")});

    // Through a link the linked file is replaced; the link stays a link.
    const QString link = path(QStringLiteral("link.tiff"));
    ASSERT_TRUE(QFile::link(target, link));
    const QByteArray before = readAll(target);
    // Saving as PNG under a .tiff name guarantees different bytes in the linked file, and shows
    // that the format argument decides, not the extension.
    ASSERT_TRUE(FreeImageSave(FIF_PNG, bitmap.get(), link, 0));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(readAll(target), before);
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(target).constData(), 0), FIF_PNG);
}

TEST_F(FreeImageFiles, AFailedSaveLeavesTheOldFileAndNothingElse)
{
    // Ways to fail that hold for root as well, whom permissions do not stop.
    const Bitmap large = rgb16Bitmap(400, 300);
    // Meant for the case where the JP2 encoder itself gives up; the other cases use the large
    // bitmap, whose raw pixels take 400 * 300 * 6 = 720000 bytes.
    const Bitmap tiny = rgb16Bitmap(8, 8);
    writeText(path(QStringLiteral("plain-file")), "not a folder");
    ASSERT_TRUE(QDir(m_Folder.path()).mkdir(QStringLiteral("a-folder.tiff")));

    // The bitmap pointers are borrowed from large and tiny, which live until the end of the test.
    // The name of 300 characters exceeds the 255 bytes that common Linux file systems allow.
    struct Case {
        const char *name;
        QString target;
        FREE_IMAGE_FORMAT format;
        FIBITMAP *bitmap;
        bool fullDisk;
    } cases[] = {
        {"folder that is a file", path(QStringLiteral("plain-file/picture.tiff")), FIF_TIFF, large.get(), false},
        {"target that is a folder", path(QStringLiteral("a-folder.tiff")), FIF_TIFF, large.get(), false},
        {"disk full", path(QStringLiteral("existing.tiff")), FIF_TIFF, large.get(), true},
        {"disk full while the encoder retries", path(QStringLiteral("existing.jp2")), FIF_JP2, large.get(), true},
        {"encoder refuses", path(QStringLiteral("existing.jp2")), FIF_JP2, tiny.get(), false},
        {"bad name", path(QString(300, QLatin1Char('x'))), FIF_PNG, large.get(), false},
        {"file the user made read-only", path(QStringLiteral("kept.png")), FIF_PNG, large.get(), false},
    };
    writeText(path(QStringLiteral("existing.tiff")), "the user's work");
    writeText(path(QStringLiteral("existing.jp2")), "more of the user's work");
    writeText(path(QStringLiteral("kept.png")), "a picture the user keeps");
    // The folder stays writable, so the system would not stop a rename over this file; the save
    // has to respect the file's own permissions.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("kept.png")), QFile::ReadOwner | QFile::ReadOther));
    // Recorded once everything is set up. It holds names only, so the contents are compared
    // separately after the loop.
    const QStringList before = folderEntries(m_Folder.path());
    for (const Case &c : cases) {
        bool saved = true;
        {
            // The limit applies to the whole process, so it ends with this block, before the
            // checks run and report.
            std::unique_ptr<ScopedFileSizeLimit> limit;
            if (c.fullDisk)
                limit = std::make_unique<ScopedFileSizeLimit>(20000);
            saved = FreeImageSave(c.format, c.bitmap, c.target, 0);
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(folderEntries(m_Folder.path()), before) << c.name;
    }
    EXPECT_EQ(readAll(path(QStringLiteral("existing.tiff"))), QByteArray("the user's work"));
    EXPECT_EQ(readAll(path(QStringLiteral("existing.jp2"))), QByteArray("more of the user's work"));
    EXPECT_EQ(readAll(path(QStringLiteral("kept.png"))), QByteArray("a picture the user keeps"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a-folder.tiff"))).isDir());
}

TEST_F(FreeImageFiles, TiffKeepsThePicturesIptcWhole)
{
    // FreeImage's own TIFF writer kept a quarter of the block, with entries pointing past
    // its end. Blocks of several sizes, keywords as FreeImage joins them; the thumbnail
    // is written as a picture of its own, without tags.
    const QByteArray longText(1900, 'x'); // captions hold up to 2000 bytes
    // The same file name serves every case, so the later saves also replace the TIFF of the case
    // before.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, QByteArray>> tags;
    } cases[] = {
        {"program tags",
         {{"OriginatingProgram", "A program name of some length"},
          {"ProgramVersion", "A program version of some length"}}},
        {"caption, keywords and copyright",
         {{"Caption-Abstract", "Hafen am Abend"},
          {"Keywords", "Hafen;Abend;Boote"},
          {"CopyrightNotice", "(c) Somebody"},
          {"OriginatingProgram", "P"}}},
        {"a long caption", {{"Caption-Abstract", longText}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = rgb16Bitmap(16, 16);
        const Bitmap thumbnail = rgb16Bitmap(8, 8);
        for (const auto &[key, text] : c.tags) {
            setText(bitmap.get(), FIMD_IPTC, key, text.constData());
            setText(thumbnail.get(), FIMD_IPTC, key, text.constData());
        }
        // FreeImage attaches a copy of the thumbnail, so its tags must be set before this call or
        // the copy would lack them.
        ASSERT_TRUE(FreeImage_SetThumbnail(bitmap.get(), thumbnail.get()));

        ASSERT_TRUE(FreeImageSave(FIF_TIFF, bitmap.get(), path(QStringLiteral("picture.tiff")), 0));
        EXPECT_EQ(folderEntries(m_Folder.path()), QStringList{QStringLiteral("picture.tiff")});
        const Bitmap tiff = loadByContent(path(QStringLiteral("picture.tiff")));
        ASSERT_TRUE(tiff);
        EXPECT_EQ(FreeImage_GetWidth(tiff.get()), 16u);
        // The values as stored: the library's text form of a tag stops at 511 characters.
        for (const auto &[key, text] : c.tags) {
            FITAG *tag = nullptr;
            ASSERT_TRUE(FreeImage_GetMetadata(FIMD_IPTC, tiff.get(), key, &tag) && tag) << key;
            const char *value = static_cast<const char *>(FreeImage_GetTagValue(tag));
            // Compares up to the first zero byte but never past the tag's length, so a stored
            // terminator does not count as text.
            EXPECT_EQ(QByteArray(value, qsizetype(qstrnlen(value, FreeImage_GetTagLength(tag)))), text) << key;
        }
        // The record version comes with every block.
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, tiff.get()), c.tags.size() + 1);
        ASSERT_TRUE(FreeImage_GetThumbnail(tiff.get()));
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, FreeImage_GetThumbnail(tiff.get())), 0u);

        // The bitmap keeps its tags, its thumbnail too.
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, bitmap.get()), c.tags.size());
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, FreeImage_GetThumbnail(bitmap.get())), c.tags.size());
    }
}

TEST_F(FreeImageFiles, FormatsReadOnlyWithTheirPixelsStillLoadWhenSound)
{
    // The header of these formats is read by the program itself before FreeImage
    // allocates the pixels; sound files must pass it.
    const Bitmap rgb(FreeImage_ConvertTo24Bits(rgb16Bitmap(64, 48).get()));
    const Bitmap palette(FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
    const Bitmap twoTone(FreeImage_Threshold(rgb.get(), 128));
    const struct {
        FREE_IMAGE_FORMAT format;
        const char *name;
        FIBITMAP *bitmap;
    } cases[] = {
        {FIF_GIF, "sound.gif", palette.get()},
        {FIF_J2K, "sound.j2k", rgb.get()},
        {FIF_JP2, "sound.jp2", rgb.get()},
        {FIF_WBMP, "sound.wbmp", twoTone.get()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // If FreeImage could load only the header of a format, that case would no longer exercise
        // the program's own header reading.
        ASSERT_FALSE(FreeImage_FIFSupportsNoPixels(c.format));
        const QString file = path(QLatin1String(c.name));
        ASSERT_TRUE(FreeImage_Save(c.format, c.bitmap, QFile::encodeName(file).constData(), 0));
        CImageLibraryMessages messages;
        const Bitmap back(FreeImageLoad(c.format, file, 0));
        ASSERT_TRUE(back) << messages.Damage().join('\n').toStdString();
        EXPECT_EQ(FreeImage_GetWidth(back.get()), 64u);
        EXPECT_EQ(FreeImage_GetHeight(back.get()), 48u);

        // The same file cut to its first bytes claims more than it holds, or no size.
        QFile cut(file);
        // ReadWrite keeps the content, whereas WriteOnly would empty the file before it is cut.
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        // A WBMP header for 64 x 48 takes exactly 4 bytes, as both sizes fit in one byte, so the
        // size is known but all 64 / 8 * 48 = 384 pixel bytes are gone. In JP2 the first 12 bytes
        // are just the signature box, without a size.
        ASSERT_TRUE(cut.resize(c.format == FIF_WBMP ? 4 : 12));
        cut.close();
        EXPECT_FALSE(Bitmap(FreeImageLoad(c.format, file, 0)));
    }
}

} // namespace freeimage_files_test
