// The files behind the selective painter's texture set: a texture database carries the set (the slots' 8-bit pictures,
// widened back to 16 bits) or is refused without touching the set.

#include "addons/painter_texture_files.h"
#include "addons/texture_loading.h"

#include "app/files/file_test_support.h"

#include "core/engine_buffers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace painter_texture_files_test
{

using namespace PainterTextures;

// A texture whose every pixel is (red, green, blue) in 16 bits.
std::vector<quint16> UniformTexture(quint16 red, quint16 green, quint16 blue)
{
    // Three interleaved values a pixel, red first; the loop steps by whole pixels, so the length
    // has to stay a multiple of 3.
    std::vector<quint16> values(size_t(kTexturePixels * 3));
    for (size_t i = 0; i < values.size(); i += 3) {
        values[i] = red;
        values[i + 1] = green;
        values[i + 2] = blue;
    }
    return values;
}

// Returns void because the ASSERT macros need it. A failed one ends only this helper, and the
// calling test runs on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so callers compare the size or the whole content
// before they index into the result.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder, removed with the fixture, but the texture slots outlive
// it. They are therefore emptied on both sides of a test, or a texture left by one would show up
// in another's database.
class PainterTextureFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        FreeSlots();
    }
    void TearDown() override { FreeSlots(); }
    static void FreeSlots()
    {
        for (int id = kFirstId; id < kFirstId + kCount; ++id)
            MP_UI_FreeTexture(id);
    }
    QString Path(const QString &name) const { return QDir(m_Folder.path()).filePath(name); }

    QTemporaryDir m_Folder;
};

TEST_F(PainterTextureFiles, DatabaseCarriesTheLoadedTexturesAndReplacesTheSet)
{
    QDir(m_Folder.path()).mkpath(QStringLiteral("mine"));
    QDir(m_Folder.path()).mkpath(QStringLiteral("theirs"));
    const QString mine = Path(QStringLiteral("mine"));
    const QString theirs = Path(QStringLiteral("theirs"));
    // Slots 0 and 5 hold textures; slot 9 has a file but its slot was never loaded.
    ASSERT_TRUE(WriteTextureFile(QDir(mine).filePath(FileName(kFirstId)), UniformTexture(0x1000, 0x2000, 0x3000)));
    // The low bytes are chosen to be lost: a slot keeps only 0xFF, 0x01 and 0x80 of these values.
    ASSERT_TRUE(WriteTextureFile(QDir(mine).filePath(FileName(kFirstId + 5)), UniformTexture(0xFF00, 0x0100, 0x80FF)));
    ASSERT_TRUE(WriteTextureFile(QDir(mine).filePath(FileName(kFirstId + 9)), UniformTexture(1, 2, 3)));
    for (const int id : {kFirstId, kFirstId + 5}) {
        // LoadTexture passes over a slot that is not marked as needed, so the mark has to come
        // first.
        MP_UI_SetTextureNeeded(id, 1);
        // Six bytes a pixel are read from the file, and the true reduces them to the high byte of
        // each value, the form the database stores.
        ASSERT_TRUE(CTextureLoading::LoadTexture(FileName(id), id, kSide, kSide, 6, 1, true, {mine}));
    }

    const QString database = Path(QStringLiteral("set.tdb"));
    ASSERT_EQ(WriteDatabase(database, mine), 0);
    const QByteArray bytes = ReadBytes(database);
    // 4 bytes of count and 64 presence bytes make 68; only the slots that hold a texture add a
    // picture after them.
    ASSERT_EQ(bytes.size(), 68 + 2 * kSlotBytes);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 64);
    for (int n = 0; n < kCount; ++n)
        EXPECT_EQ(bytes[4 + n], n == 0 || n == 5 ? 1 : 0) << n;
    EXPECT_EQ(uchar(bytes[68]), 0x10);
    // Pictures are packed without gaps: slot 5 follows slot 0 directly. Offset 2 is the blue of
    // its first pixel, 0x80FF cut to 0x80.
    EXPECT_EQ(uchar(bytes[68 + kSlotBytes + 2]), 0x80);

    // Their set loses what it had and gets the two pictures, each byte v as v x 257.
    ASSERT_TRUE(WriteTextureFile(QDir(theirs).filePath(FileName(kFirstId + 3)), UniformTexture(7, 7, 7)));
    ASSERT_EQ(ReadDatabase(database, theirs), 0);
    EXPECT_EQ(QDir(theirs).entryList(QDir::Files),
              QStringList({QStringLiteral("sp_000.dat"), QStringLiteral("sp_005.dat")}));
    const QByteArray fifth = ReadBytes(QDir(theirs).filePath(FileName(kFirstId + 5)));
    ASSERT_EQ(fifth.size(), kFileBytes);
    // 0xFF x 257 = 0xFFFF, 0x01 x 257 = 0x0101 and 0x80 x 257 = 0x8080. The last was 0x80FF before
    // saving, so the round trip keeps the high byte only.
    EXPECT_EQ(qFromLittleEndian<quint16>(fifth.constData()), 0xFFFF);
    EXPECT_EQ(qFromLittleEndian<quint16>(fifth.constData() + 2), 0x0101);
    EXPECT_EQ(qFromLittleEndian<quint16>(fifth.constData() + 4), 0x8080);
}

TEST_F(PainterTextureFiles, BrokenDatabaseIsRefusedBeforeTheSetIsTouched)
{
    // Builds the start of a database, a little-endian count and then the given presence bytes,
    // which need not match that count.
    auto head = [](qint32 count, const QByteArray &present) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<qint32>(count, bytes.data());
        return bytes + present;
    };
    const struct {
        const char *what;
        QByteArray bytes;
        // False leaves no file at all, which an empty one could not stand for.
        bool write;
    } cases[] = {
        {"missing file", QByteArray(), false},
        {"empty file", QByteArray(), true},
        {"count cut short", QByteArray(3, '\0'), true},
        {"negative count", head(-1, QByteArray()), true},
        {"count beyond the set", head(65, QByteArray(65, '\0')), true},
        {"smaller count, whole otherwise", head(2, QByteArray("\0\1", 2)) + QByteArray(kSlotBytes, '\x40'), true},
        {"presence bytes cut short", head(64, QByteArray(2, '\0')), true},
        {"picture cut short", head(64, QByteArray(1, '\1') + QByteArray(63, '\0')) + QByteArray(kSlotBytes - 1, '\x40'),
         true},
        {"more than the presence bytes announce", head(64, QByteArray(64, '\0')) + QByteArray(1, '\x40'), true},
    };
    // This texture lies in the folder that every broken database is read into, so a reader that
    // cleared the set before checking the whole file would lose it.
    const QString kept = Path(FileName(kFirstId + 7));
    ASSERT_TRUE(WriteTextureFile(kept, UniformTexture(0x4242, 0x4242, 0x4242)));
    const QByteArray before = ReadBytes(kept);
    for (const auto &c : cases) {
        const QString database = Path(QStringLiteral("broken.tdb"));
        // All cases share one name; removing the file keeps the missing one missing wherever it
        // stands in the table.
        QFile::remove(database);
        if (c.write)
            WriteBytes(database, c.bytes);
        EXPECT_EQ(ReadDatabase(database, m_Folder.path()), -1) << c.what;
        EXPECT_EQ(ReadBytes(kept), before) << c.what;
    }
}

TEST_F(PainterTextureFiles, AFullDiskWhileTheTexturesAreWrittenIsSaid)
{
    // A whole database of two pictures over a set that holds a texture of its own.
    QByteArray database(4, '\0');
    qToLittleEndian<qint32>(kCount, database.data());
    // 1 + 62 + 1 presence bytes announce the first and the last slot, matching the two pictures
    // appended next.
    database += QByteArray(1, '\1') + QByteArray(kCount - 2, '\0') + QByteArray(1, '\1');
    database += QByteArray(2 * kSlotBytes, '\x40');
    WriteBytes(Path(QStringLiteral("set.tdb")), database);
    const QString own = Path(FileName(kFirstId + 7));
    ASSERT_TRUE(WriteTextureFile(own, UniformTexture(0x4242, 0x4242, 0x4242)));

    // No texture file fits (each takes 6 MiB), as on a full disk.
    QString cause;
    {
        // 1 MiB is less than one texture file. The database and the set's own texture are larger
        // too, so both are written before the limit applies, and the block ends it before the
        // checks.
        qm_test::ScopedFileSizeLimit limit(1 << 20);
        // -3 tells a failed write apart from the -1 of a refused database.
        EXPECT_EQ(ReadDatabase(Path(QStringLiteral("set.tdb")), m_Folder.path(), {}, &cause), -3);
    }
    // The message names the first slot's file, the first that could not be written, with the
    // platform's separators.
    EXPECT_TRUE(cause.startsWith(QDir::toNativeSeparators(Path(FileName(kFirstId))) + QStringLiteral(": ")))
        << cause.toStdString();
    // The 2 stands for the colon and space, so some reason has to follow the path.
    EXPECT_GT(cause.size(), Path(FileName(kFirstId)).size() + 2);
    // Nothing half-written stands in the set, and its own texture is not lost.
    EXPECT_EQ(QDir(m_Folder.path()).entryList({QStringLiteral("sp_*")}, QDir::Files),
              QStringList{FileName(kFirstId + 7)});
    EXPECT_EQ(ReadBytes(own).size(), kFileBytes);
}

} // namespace painter_texture_files_test
