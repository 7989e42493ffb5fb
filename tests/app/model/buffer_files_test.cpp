// Data buffers as piece files: the piece layout of both write modes, reading back whatever
// the layout, and failures of writing and damaged files reported instead of read as
// good; the exposure save and load jobs built on them.

#include "model/buffer_files.h"

#include "model/alignment_thread.h"
#include "model/exposure.h"
#include "model_test_support.h"

#include "core/engine_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace buffer_files_test {

using namespace qm_test;

// Options whose only concern here is the parallel piece writing.
struct PieceOptions : FileOptions {
    // The write calls take no options argument, yet the tests expect the piece count to follow
    // this flag, so they flip it on the fixture's one instance just before the call it is meant
    // for.
    bool parallel = true;
    bool MultiThreadCompression() const override { return parallel; }
};

// The value steps by 131 per byte and by one more after every seventh: byte 1 is 131, byte 2 is
// 262 & 255 = 6, byte 7 is 918 & 255 = 150. The i / 7 term stretches the repeat from 256 to 1792
// bytes, which divides neither 5000 nor 25000, so pieces of those sizes read in the wrong order
// show up as differences.
std::vector<uint8_t> pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = uint8_t((i * 131u + i / 7u) & 255u);
    return data;
}

class BufferFiles : public FileTest
{
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        m_sBase = path(QStringLiteral("CMap0003.dat"));
    }
    void TearDown() override
    {
        // These settings belong to the engine and not to the fixture, so they outlive a test.
        // Going back to four threads matters most: tests that run after the thread-count cases
        // expect a parallel write to give exactly four pieces.
        MP_UI_SetCompression(1);
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }

    // The piece files present, in order, with their sizes.
    std::vector<qint64> pieceSizes() const
    {
        std::vector<qint64> sizes;
        // The count ends at the first index with no file, so a piece lying behind a gap is not
        // seen.
        for (int k = 0; QFileInfo::exists(BufferPiecePath(m_sBase, k)); ++k)
            sizes.push_back(QFileInfo(BufferPiecePath(m_sBase, k)).size());
        return sizes;
    }

    PieceOptions m_Options;
    QString m_sBase;
};

TEST_F(BufferFiles, PiecesAreNamedAfterTheBasePath)
{
    EXPECT_EQ(BufferPiecePath(QStringLiteral("/p/CMap0003.dat"), 0), QStringLiteral("/p/CMap0003.dat"));
    // Piece 0 is the base path itself, which makes a buffer written in one piece an ordinary file
    // of that name. Later pieces append their index directly, without a separator or padding.
    EXPECT_EQ(BufferPiecePath(QStringLiteral("/p/CMap0003.dat"), 1), QStringLiteral("/p/CMap0003.dat1"));
    EXPECT_EQ(BufferPiecePath(QStringLiteral("/p/CMap0003.dat"), 12), QStringLiteral("/p/CMap0003.dat12"));
}

TEST_F(BufferFiles, ParallelWritesCutUpToEightPieces)
{
    struct Case {
        int threads;
        size_t bytes;
        // Rounding the piece size up can leave workers without a piece: 10 bytes for eight workers
        // give pieces of 2 and so five files, not eight. With 3 bytes the size is 1 and three
        // files appear. No empty piece is expected.
        std::vector<qint64> pieces; // raw sizes
    } cases[] = {
        {16, 10, {2, 2, 2, 2, 2}},  // eight workers at most: pieces of ceil(10 / 8) = 2
        {4, 10, {3, 3, 3, 1}},      // ceil(10 / 4)
        {3, 1000, {334, 334, 332}}, // the last piece takes what is left
        {16, 3, {1, 1, 1}},         {1, 700, {700}},
    };
    MP_UI_SetCompression(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threads);
        MP_UI_Init("", c.threads, 1920, 1080);
        // Set again after MP_UI_Init, so that the raw format holds whatever the initialisation
        // does. Only raw pieces have file sizes equal to the cut sizes compared below.
        MP_UI_SetCompression(0);
        // The first case leaves five files and the second expects four, so the folder is emptied
        // to keep the count independent of whether a write removes older pieces.
        QDir(m_Folder.path()).removeRecursively();
        QDir().mkpath(m_Folder.path());
        const std::vector<uint8_t> data = pattern(c.bytes);
        ASSERT_EQ(WriteBufferFiles(data.data(), data.size(), m_sBase), 0);
        EXPECT_EQ(pieceSizes(), c.pieces);
        std::vector<uint8_t> back(c.bytes, 0xEE);
        ASSERT_EQ(ReadBufferFiles(back.data(), back.size(), m_sBase), 0);
        EXPECT_EQ(back, data);
    }
}

TEST_F(BufferFiles, EveryLayoutReadsBackWhateverTheOptionsAtReading)
{
    const std::vector<uint8_t> data = pattern(100000);
    for (const bool compressed : {false, true}) {
        for (const bool parallel : {false, true}) {
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << ", parallel " << parallel);
            QDir(m_Folder.path()).removeRecursively();
            QDir().mkpath(m_Folder.path());
            MP_UI_SetCompression(compressed);
            m_Options.parallel = parallel;
            ASSERT_EQ(WriteBufferFiles(data.data(), data.size(), m_sBase), 0);
            EXPECT_EQ(pieceSizes().size(), parallel ? 4u : 1u); // 4 engine threads
            if (!compressed) {
                // 100000 bytes over four workers make pieces of 25000. Only raw sizes can be
                // predicted like this, hence the condition.
                EXPECT_EQ(QFileInfo(m_sBase).size(), parallel ? 25000 : 100000);
            }
            // The reader does not care how the pieces were cut.
            m_Options.parallel = !parallel;
            // Only the parallel option differs between writing and reading. The compression
            // setting stays as it was, because the reader goes by it to tell packed pieces from
            // raw ones.
            std::vector<uint8_t> back(data.size(), 0);
            ASSERT_EQ(ReadBufferFiles(back.data(), back.size(), m_sBase), 0);
            EXPECT_EQ(back, data);
        }
    }
    // Compressed pieces are in the form qUncompress reads.
    QFile piece(m_sBase);
    // The loops end with both options on, so the files still in the folder are four compressed
    // pieces and the base path holds bytes 0 to 24999.
    ASSERT_TRUE(piece.open(QIODevice::ReadOnly));
    EXPECT_EQ(qUncompress(piece.readAll()), QByteArray(reinterpret_cast<const char *>(data.data()), 25000));
}

TEST_F(BufferFiles, EmptyBuffersWriteNothingAndSucceed)
{
    // A real address with a size of zero shows that the size alone makes this a success. The
    // reverse, a null pointer with a size, is an error in both directions.
    const uint8_t byte = 1;
    for (const bool parallel : {false, true}) {
        m_Options.parallel = parallel;
        EXPECT_EQ(WriteBufferFiles(&byte, 0, m_sBase), 0);
        EXPECT_FALSE(QFileInfo::exists(m_sBase));
    }
    EXPECT_EQ(WriteBufferFiles(nullptr, 10, m_sBase), 1);
    EXPECT_EQ(ReadBufferFiles(nullptr, 10, m_sBase), 1);
}

TEST_F(BufferFiles, FailedWritesAreReportedAndKeepTheOldFile)
{
    // The 64 bytes go to disk before any limit applies. They sit at the base path, which is also
    // where the first piece of each failing write belongs.
    const std::vector<uint8_t> old = pattern(64);
    MP_UI_SetCompression(0);
    m_Options.parallel = false;
    ASSERT_EQ(WriteBufferFiles(old.data(), old.size(), m_sBase), 0);

    const std::vector<uint8_t> data = pattern(4096);
    for (const bool parallel : {false, true}) {
        m_Options.parallel = parallel;
        EXPECT_EQ(WriteBufferFiles(data.data(), data.size(), path(QStringLiteral("missing/CMap0000.dat"))), 1);
        // The limit lasts to the end of this pass, so the write into the missing folder fails for
        // its own reason. Both modes exceed 512 bytes: one file of 4096, or four pieces of 1024.
        ScopedFileSizeLimit limit(512);
        EXPECT_EQ(WriteBufferFiles(data.data(), data.size(), m_sBase), 1) << parallel;
    }
    // The single-piece writer reports the missing folder by itself, without the surrounding buffer
    // call.
    EXPECT_EQ(WriteBufferPiece(data.data(), 0, 4096, path(QStringLiteral("missing/piece"))), 1);
    std::vector<uint8_t> back(old.size());
    // Reading 64 bytes succeeds only if neither failed write truncated or replaced the file at the
    // base path.
    ASSERT_EQ(ReadBufferFiles(back.data(), back.size(), m_sBase), 0);
    EXPECT_EQ(back, old);
}

TEST_F(BufferFiles, DamagedFilesAreNeverReadAsGoodData)
{
    const std::vector<uint8_t> data = pattern(20000);
    struct Case {
        const char *what;
        bool compressed;
        // Takes the base path rather than a piece, so that a case can pick which of the four
        // pieces of 5000 bytes it damages.
        std::function<void(const QString &base)> damage;
    } cases[] = {
        {"a missing piece", true, [](const QString &base) { QFile::remove(BufferPiecePath(base, 2)); }},
        {"a flipped byte in the stream", true,
         [](const QString &base) {
             QFile file(BufferPiecePath(base, 1));
             file.open(QIODevice::ReadWrite);
             QByteArray bytes = file.readAll();
             // XOR with a nonzero value is certain to change the byte. The middle of the file lies
             // behind the four-byte count, so it is the stream that suffers and not the stated
             // length.
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
             // readAll leaves the position at the end, so without this step the changed bytes
             // would be appended and the original stream would stay intact in front.
             file.seek(0);
             file.write(bytes);
         }},
        {"a stated count far beyond the buffer", true,
         [](const QString &base) {
             QFile file(base);
             file.open(QIODevice::ReadWrite);
             // ReadWrite does not truncate, so just the first four bytes change. They are the
             // big-endian length that qCompress puts before its stream, now 2147483647 for a piece
             // of 5000 bytes.
             file.write(QByteArray("\x7f\xff\xff\xff", 4));
         }},
        {"a cut-off stream", true, [](const QString &base) { QFile(BufferPiecePath(base, 3)).resize(20); }},
        {"an empty piece", false, [](const QString &base) { QFile(BufferPiecePath(base, 1)).resize(0); }},
        {"a shorter raw piece", false, [](const QString &base) { QFile(BufferPiecePath(base, 3)).resize(100); }},
        {"pieces of a larger buffer", false,
         [](const QString &base) { writeBytes(BufferPiecePath(base, 3), QByteArray(9000, 'x')); }},
    };
    // For the raw cases the sum of the pieces decides: cutting the last one to 100 bytes gives
    // 15100 of 20000, and a last piece of 9000 gives 24000, which is too much.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MP_UI_SetCompression(c.compressed);
        // Writing the whole buffer again for each case restores the pieces that the case before
        // removed or altered.
        ASSERT_EQ(WriteBufferFiles(data.data(), data.size(), m_sBase), 0);
        ASSERT_EQ(pieceSizes().size(), 4u);
        c.damage(m_sBase);
        std::vector<uint8_t> back(data.size(), 0xEE);
        EXPECT_EQ(ReadBufferFiles(back.data(), back.size(), m_sBase), 1);
        // The zeros must cover the whole buffer, including the parts whose pieces were sound, such
        // as the first 10000 bytes when piece 2 is missing. A caller never sees half a picture.
        EXPECT_EQ(back, std::vector<uint8_t>(data.size(), 0)) << "the buffer is cleared";
    }
}

TEST_F(BufferFiles, AStatedCountIsTakenOnlyAsFarAsItsStreamCanExpand)
{
    MP_UI_SetCompression(1);
    MP_UI_SetCompressionLevel(5);
    // A picture of one colour compresses about a thousandfold, close to what deflate can
    // do at all: it counts and reads back whole.
    const std::vector<uint8_t> black(size_t(2) << 20, 0);
    m_Options.parallel = false;
    ASSERT_EQ(WriteBufferFiles(black.data(), black.size(), m_sBase), 0);
    // Two MiB must shrink to at most 2097 bytes. Deflate tops out at about 1032 to 1, so this sits
    // just inside what a plausibility check on the count has to accept.
    ASSERT_LT(QFileInfo(m_sBase).size() * 1000, qint64(black.size())) << "not a stream close to the limit";
    EXPECT_EQ(StoredBufferLength(m_sBase, black.size()), black.size());
    std::vector<uint8_t> back(black.size(), 0xEE);
    EXPECT_EQ(ReadBufferFiles(back.data(), back.size(), m_sBase), 0);
    EXPECT_EQ(back, black);

    // Twelve bytes that state a count of four hundred million: no stream of eight bytes
    // expands that far, so the piece counts as missing and nothing of its size is read.
    const uint64_t claimed = 400000000;
    // The length 12 is spelled out because the literal contains zero bytes, at which QByteArray
    // would otherwise stop. The first four bytes, 0x17D78400, are the 400000000 claimed above.
    writeBytes(m_sBase, QByteArray("\x17\xd7\x84\x00\x78\x9c\x03\x00\x00\x00\x00\x01", 12));
    EXPECT_EQ(StoredBufferLength(m_sBase, claimed), 0u);
    std::vector<uint8_t> small(16, 0xEE);
    EXPECT_EQ(ReadBufferFiles(small.data(), small.size(), m_sBase), 1);
}

// An exposure of 5 x 3 pixels with a pattern in its image and de-ghost plane.
std::unique_ptr<CExposure> patternExposure(int shift)
{
    auto e = std::make_unique<CExposure>();
    // The sides must be set before Allocate, which takes no arguments and sizes the buffers from
    // them.
    e->m_iWidth = 5;
    e->m_iHeight = 3;
    e->m_iWidthPrev = 5;
    e->m_iHeightPrev = 3;
    EXPECT_TRUE(e->Allocate());
    // The largest image value is 44 * 1399 = 61556 plus the shift, which fits 16 bits for the
    // shifts used here. The plane starts at -7000 plus the shift and turns positive later, so both
    // signs pass through the files.
    for (int i = 0; i < 5 * 3 * 3; ++i)
        e->m_pImage[i] = uint16_t(i * 1399 + shift);
    for (int i = 0; i < 5 * 3; ++i)
        e->m_pDeGhost[i] = int16_t(i * 997 - 7000 + shift);
    return e;
}

TEST_F(BufferFiles, ExposuresAreSavedAndLoadedBitForBit)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        MP_UI_SetCompression(compressed);
        auto saved = patternExposure(3);
        auto synthetic = patternExposure(11);
        synthetic->m_bSynthetic = true;
        // Copied before the job runs, because saving rearranges the samples in the exposure's own
        // buffer.
        const std::vector<uint16_t> image(saved->m_pImage, saved->m_pImage + 45);
        {
            CAlignmentThreadSet set(2);
            for (CExposure *e : {saved.get(), synthetic.get()}) {
                CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobSaveExposure);
                // The job gets a bare pointer while the unique_ptr keeps ownership, so the
                // exposure has to live until Run has returned.
                worker->m_pExposure = e;
                worker->m_strFile = path(e == saved.get() ? QStringLiteral("CMap0000.dat") : QStringLiteral("S.dat"));
                worker->m_strFile2 =
                    path(e == saved.get() ? QStringLiteral("MWMap0000.dat") : QStringLiteral("SW.dat"));
            }
            set.Run();
            EXPECT_EQ(set.Threads()[0]->m_iResult, 0);
            EXPECT_EQ(set.Threads()[1]->m_iResult, 0);
        }
        // The packing for the compressor is undone: the exposure is as before.
        EXPECT_EQ(std::vector<uint16_t>(saved->m_pImage, saved->m_pImage + 45), image);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("S.dat")))) << "a synthetic image is not stored";
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("SW.dat"))));

        // The shifts 500 and 600 differ from the saved 3 and 11, so data the load job failed to
        // fill in cannot pass for loaded data.
        auto loaded = patternExposure(500);
        auto loadedSynthetic = patternExposure(600);
        // The flag is needed on loading too. The image file was never written, and without the
        // flag the job would look for it and report a failure.
        loadedSynthetic->m_bSynthetic = true;
        CAlignmentThreadSet set(2);
        for (CExposure *e : {loaded.get(), loadedSynthetic.get()}) {
            CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobLoadExposure);
            worker->m_pExposure = e;
            worker->m_strFile = path(e == loaded.get() ? QStringLiteral("CMap0000.dat") : QStringLiteral("S.dat"));
            worker->m_strFile2 = path(e == loaded.get() ? QStringLiteral("MWMap0000.dat") : QStringLiteral("SW.dat"));
        }
        set.Run();
        EXPECT_EQ(set.Threads()[0]->m_iResult, 0);
        EXPECT_EQ(set.Threads()[1]->m_iResult, 0);
        EXPECT_EQ(std::vector<uint16_t>(loaded->m_pImage, loaded->m_pImage + 45), image);
        EXPECT_TRUE(std::equal(loaded->m_pDeGhost, loaded->m_pDeGhost + 15, saved->m_pDeGhost));
        // For the synthetic exposure just the de-ghost plane is compared, since its image never
        // reached a file.
        EXPECT_TRUE(std::equal(loadedSynthetic->m_pDeGhost, loadedSynthetic->m_pDeGhost + 15, synthetic->m_pDeGhost));
    }
}

TEST_F(BufferFiles, ExposureFilesThatCannotBeWrittenOrReadAreReported)
{
    auto e = patternExposure(0);
    CAlignmentThreadSet set(3);
    CAlignmentThread *save = set.AddThread(CAlignmentThread::eJobSaveExposure);
    save->m_pExposure = e.get();
    // Only the image path is unusable; the folder for the plane exists. The result is therefore
    // the image bit 1 alone, while the load below misses both files and gives 1 | 2 = 3.
    save->m_strFile = path(QStringLiteral("missing/CMap0000.dat"));
    save->m_strFile2 = path(QStringLiteral("MWMap0000.dat"));
    CAlignmentThread *load = set.AddThread(CAlignmentThread::eJobLoadExposure);
    auto other = patternExposure(1);
    load->m_pExposure = other.get();
    load->m_strFile = path(QStringLiteral("nothing.dat"));
    load->m_strFile2 = path(QStringLiteral("nothing2.dat"));
    CAlignmentThread *read = set.AddThread(CAlignmentThread::eJobReadBuffer);
    // 24 bytes are 4 x 3 pixels of 2 bytes, the size the job works out from the three fields
    // below.
    std::vector<uint8_t> buffer(24);
    read->m_pBuffer = buffer.data();
    read->m_iWidth = 4;
    read->m_iHeight = 3;
    read->m_iBytesPerPixel = 2;
    read->m_strPath = path(QStringLiteral("nothing3.dat"));
    set.Run();
    EXPECT_EQ(save->m_iResult, 1);
    EXPECT_EQ(load->m_iResult, 1 | 2) << "image and plane";
    EXPECT_EQ(read->m_iResult, 1);
}

TEST_F(BufferFiles, BufferJobsWriteAndReadWholeBuffers)
{
    std::vector<uint8_t> data = pattern(7 * 5 * 6);
    std::vector<uint8_t> back(data.size(), 0);
    // The order matters: the second pass reads the file that the first pass wrote. The 210 bytes
    // are 7 x 5 pixels of 6 bytes.
    for (const int job : {CAlignmentThread::eJobWriteBuffer, CAlignmentThread::eJobReadBuffer}) {
        CAlignmentThreadSet set(1);
        CAlignmentThread *worker = set.AddThread(job);
        worker->m_pBuffer = job == CAlignmentThread::eJobWriteBuffer ? data.data() : back.data();
        worker->m_iWidth = 7;
        worker->m_iHeight = 5;
        worker->m_iBytesPerPixel = 6;
        worker->m_strPath = m_sBase;
        set.Run();
        EXPECT_EQ(worker->m_iResult, 0);
    }
    EXPECT_EQ(back, data);
}

} // namespace buffer_files_test
