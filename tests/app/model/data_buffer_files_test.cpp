// Data-buffer files: written and read back in parallel, with and without compression,
// in pieces of any cut; and files that a later session must refuse rather than read.

#include "model/data_buffer_files.h"

#include "model/buffer_files.h"

#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <numeric>
#include <vector>

namespace data_buffer_files_test
{

class DataBufferFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        // Compression and its level are engine settings shared by all tests in the process, so the
        // values found here are kept and put back in TearDown.
        m_Compression = MP_UI_GetCompression();
        m_Level = MP_UI_GetCompressionLevel();
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        // Ends the capture begun in SetUp and drops the text. GoogleTest permits one stdout
        // capture at a time, so leaving it open would abort the next test that starts one.
        testing::internal::GetCapturedStdout();
        MP_UI_SetCompression(m_Compression);
        MP_UI_SetCompressionLevel(m_Level);
    }

    QString Path(const QString &name) const { return m_Folder.filePath(name); }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        // WriteOnly truncates, so a file already at this path is replaced entirely. The checks may
        // use ASSERT because the function returns void.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Loads one buffer of width x height x 2 bytes from path into `into`.
    static int LoadOne(const QString &path, std::vector<uchar> &into, int width, int height)
    {
        // The vector must hold at least width x height x 2 bytes. It may be longer, which the
        // damage test uses for its guard bytes.
        return MT_LoadDataBuffer(1, {path}, {into.data()}, {width}, {height}, {2});
    }

    QTemporaryDir m_Folder;
    int m_Compression = 1;
    int m_Level = 1;
};

// Bytes that compress (runs) yet show any lost or shifted byte (a running counter).
std::vector<uchar> Pattern(size_t size)
{
    std::vector<uchar> bytes(size);
    // The value rises by 13 every seven bytes with a cycle of three on top: bytes 0 to 6 are 0 1 2
    // 0 1 2 0, and byte 7 is 13 + 1 = 14.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uchar((i / 7) * 13 + (i % 3));
    return bytes;
}

TEST_F(DataBufferFiles, SavedBuffersReadBackWithAndWithoutCompression)
{
    for (const int compression : {1, 0}) {
        SCOPED_TRACE(compression);
        MP_UI_SetCompression(compression);
        MP_UI_SetCompressionLevel(5);
        const std::vector<uchar> mask = Pattern(64 * 48 * 2), layer = Pattern(30 * 20 * 6);
        std::vector<uchar> missing; // an entry without a buffer is skipped
        // The mode is part of the file names, so the raw pass neither reads nor counts pieces left
        // by the compressed pass.
        const QString mode = QString::number(compression);
        const QStringList names{Path("mask" + mode + ".dat"), Path("none.dat"), Path("layer" + mode + ".dat")};
        // The null entry keeps its place in all the lists, since entries are matched by index. The
        // const_cast is needed because saving takes the same writable pointer type as loading.
        ASSERT_EQ(MT_SaveDataBuffer(3, names,
                                    {const_cast<uchar *>(mask.data()), nullptr, const_cast<uchar *>(layer.data())},
                                    {64, 1, 30}, {48, 1, 20}, {2, 2, 6}),
                  eDATABUFFER_OK);
        EXPECT_FALSE(QFile::exists(Path("none.dat")));
        // Compressed pieces are smaller than their buffer, raw ones are the buffer.
        qint64 stored = 0;
        // Sizes are summed over the pieces because the number of pieces depends on the engine's
        // settings. The raw total must be exactly 64 * 48 * 2 = 6144 bytes.
        for (int k = 0; QFile::exists(BufferPiecePath(names[0], k)); ++k)
            stored += QFileInfo(BufferPiecePath(names[0], k)).size();
        if (compression)
            EXPECT_LT(stored, qint64(mask.size()));
        else
            EXPECT_EQ(stored, qint64(mask.size()));

        std::vector<uchar> maskBack(mask.size()), layerBack(layer.size());
        // The second file does not exist, yet the load succeeds: an entry with a null buffer is
        // passed over before its file matters.
        ASSERT_EQ(MT_LoadDataBuffer(3, names, {maskBack.data(), nullptr, layerBack.data()}, {64, 1, 30}, {48, 1, 20},
                                    {2, 2, 6}),
                  eDATABUFFER_OK);
        EXPECT_EQ(maskBack, mask);
        EXPECT_EQ(layerBack, layer);
    }
}

TEST_F(DataBufferFiles, PiecesOfAnyCutAreReadInOrderUntilTheBufferIsFull)
{
    const std::vector<uchar> data = Pattern(40 * 25 * 2);
    const QByteArray all(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    // Three uneven pieces, then a leftover piece of an older, longer save.
    const std::vector<std::pair<int, int>> cuts = {{0, 700}, {700, 1}, {701, 1299}};
    for (const int compression : {1, 0}) {
        SCOPED_TRACE(compression);
        MP_UI_SetCompression(compression);
        const QString base = Path(QStringLiteral("pieces%1.dat").arg(compression));
        for (size_t k = 0; k < cuts.size(); ++k) {
            // Each cut is an offset and a length, 700 + 1 + 1299 = 2000 bytes in all. With
            // compression on, each piece is packed separately and carries its own count.
            const QByteArray piece = all.mid(cuts[k].first, cuts[k].second);
            WriteFile(BufferPiecePath(base, int(k)), compression ? qCompress(piece) : piece);
        }
        // These bytes are no compressed stream, and in raw mode they would overrun the buffer, so
        // the load passes only if it stops once 2000 bytes are in. A piece that starts after the
        // end is ignored, whereas one that crosses the end is refused, as the damage cases show.
        WriteFile(BufferPiecePath(base, 3), QByteArray(500, 'x'));
        std::vector<uchar> back(data.size());
        EXPECT_EQ(LoadOne(base, back, 40, 25), eDATABUFFER_OK);
        EXPECT_EQ(back, data);
    }
}

TEST_F(DataBufferFiles, DamagedFilesAreRefusedAndTheirBufferCleared)
{
    constexpr int kWidth = 32, kHeight = 16;
    const std::vector<uchar> data = Pattern(kWidth * kHeight * 2);
    const QByteArray raw(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    const QByteArray packed = qCompress(raw, 1);
    // Replaces the big-endian length at the front of the qCompress output and leaves the stream
    // whole. A count of 512, for example, becomes the bytes 0, 0, 2, 0.
    const auto withCount = [&](quint32 count) {
        QByteArray bytes = packed;
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(count >> (24 - 8 * i));
        return bytes;
    };
    QByteArray flipped = packed;
    // Starting at byte 8 spares the four-byte count and the two-byte zlib header, and stopping
    // early spares the checksum at the end. The stream thus begins plausibly and goes wrong
    // inside.
    for (qsizetype i = 8; i < flipped.size() - 4; i += 5)
        flipped[i] = char(~flipped[i]);

    const struct {
        const char *name;
        bool compressed;
        std::function<void(const QString &)> write; // writes the files below the base path
    } cases[] = {
        {"no file", true, [](const QString &) {}},
        {"empty file", true, [&](const QString &p) { WriteFile(p, QByteArray()); }},
        {"only the byte count", true, [&](const QString &p) { WriteFile(p, packed.left(4)); }},
        {"stream cut short", true, [&](const QString &p) { WriteFile(p, packed.left(packed.size() - 9)); }},
        {"count beyond the buffer", true, [&](const QString &p) { WriteFile(p, withCount(0xFFFFFFF0u)); }},
        {"count below the stream", true, [&](const QString &p) { WriteFile(p, withCount(quint32(raw.size() / 2))); }},
        {"count of zero", true, [&](const QString &p) { WriteFile(p, withCount(0)); }},
        {"damaged stream", true, [&](const QString &p) { WriteFile(p, flipped); }},
        {"raw bytes while compression is on", true, [&](const QString &p) { WriteFile(p, raw); }},
        {"file far larger than any compressed buffer", true,
         [&](const QString &p) { WriteFile(p, packed + QByteArray(4 * raw.size(), '\0')); }},
        {"second piece missing", true, [&](const QString &p) { WriteFile(p, qCompress(raw.left(100))); }},
        {"second piece damaged", true,
         [&](const QString &p) {
             // The first piece is sound and fills 100 bytes before the second fails, so the test
             // also shows that data already unpacked is cleared again.
             WriteFile(p, qCompress(raw.left(100)));
             WriteFile(BufferPiecePath(p, 1), qCompress(raw.mid(100)).left(20));
         }},
        {"raw file one byte short", false, [&](const QString &p) { WriteFile(p, raw.left(raw.size() - 1)); }},
        {"raw file one byte long", false, [&](const QString &p) { WriteFile(p, raw + 'x'); }},
        {"raw empty second piece", false,
         [&](const QString &p) {
             // An empty piece adds nothing to the 10 bytes read so far, and the reader must give
             // up on it rather than take it for progress.
             WriteFile(p, raw.left(10));
             WriteFile(BufferPiecePath(p, 1), QByteArray());
         }},
        {"raw pieces that overrun the buffer", false,
         [&](const QString &p) {
             // 10 + 1024 bytes are 10 more than the buffer holds, so the second piece crosses the
             // end.
             WriteFile(p, raw.left(10));
             WriteFile(BufferPiecePath(p, 1), raw);
         }},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MP_UI_SetCompression(c.compressed ? 1 : 0);
        // A new base name for each case keeps the second piece of an earlier case from completing
        // a later one.
        const QString base = Path(QStringLiteral("damaged%1.dat").arg(number++));
        c.write(base);
        // The 0xAB fill serves two checks: the buffer proper has to turn to zero on failure, and
        // the 16 bytes behind it have to stay as they are.
        std::vector<uchar> back(data.size() + 16, 0xAB); // 16 guard bytes behind the buffer
        EXPECT_EQ(LoadOne(base, back, kWidth, kHeight), eDATABUFFER_FAILED);
        EXPECT_TRUE(std::all_of(back.begin(), back.end() - 16, [](uchar b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(back.end() - 16, back.end(), [](uchar b) { return b == 0xAB; }));
    }
}

TEST_F(DataBufferFiles, FailuresAndMissingListsAreReported)
{
    std::vector<uchar> a = Pattern(64), b = Pattern(64), c = Pattern(64), d = Pattern(64);
    const QList<uchar *> buffers{a.data(), b.data(), c.data(), d.data()};
    const QList<int> widths{8, 8, 8, 8}, heights{4, 4, 4, 4}, sizes{2, 2, 2, 2};
    // Only the second file cannot be written: its folder does not exist.
    const QStringList names{Path("a.dat"), Path("no/such/folder/b.dat"), Path("c.dat"), Path("d.dat")};
    // One failed entry decides the result of the call, but the others still run: a.dat comes
    // before the failing entry, d.dat after it.
    EXPECT_EQ(MT_SaveDataBuffer(4, names, buffers, widths, heights, sizes), eDATABUFFER_FAILED);
    EXPECT_TRUE(QFile::exists(Path("a.dat")));
    EXPECT_TRUE(QFile::exists(Path("d.dat")));
    EXPECT_EQ(MT_LoadDataBuffer(4, names, buffers, widths, heights, sizes), eDATABUFFER_FAILED);
    EXPECT_EQ(a, Pattern(64)) << "the readable files still arrive";

    // An entry of no size cannot be stored.
    EXPECT_EQ(MT_SaveDataBuffer(1, {Path("e.dat")}, {a.data()}, {0}, {4}, {2}), eDATABUFFER_FAILED);

    // Lists shorter than the count run nothing.
    EXPECT_EQ(MT_SaveDataBuffer(2, {Path("f.dat")}, buffers, widths, heights, sizes), eDATABUFFER_MISSING_LIST);
    // One short list is enough for refusal; here only the bytes per pixel lack entries, one for
    // four buffers.
    EXPECT_EQ(MT_LoadDataBuffer(4, names, buffers, widths, heights, {2}), eDATABUFFER_MISSING_LIST);
    EXPECT_EQ(MT_SaveDataBuffer(-1, {}, {}, {}, {}, {}), eDATABUFFER_MISSING_LIST);
    // The first entry had a name, a buffer and sizes, yet no file exists, so the lists are checked
    // before any job starts.
    EXPECT_FALSE(QFile::exists(Path("f.dat")));

    // Buffers that are all missing run no job.
    EXPECT_EQ(MT_SaveDataBuffer(2, {Path("g.dat"), Path("h.dat")}, {nullptr, nullptr}, {8, 8}, {4, 4}, {2, 2}),
              eDATABUFFER_OK);
    // The wildcard also catches further pieces such as g.dat1, not just the base files.
    EXPECT_EQ(QDir(m_Folder.path()).entryList({QStringLiteral("g.dat*"), QStringLiteral("h.dat*")}).size(), 0);
}

} // namespace data_buffer_files_test
