// The selective painter's buffer files: their names, the list a container gathers for
// one save or load, masks and composite images through files and back, and files from
// elsewhere that do not fit their buffers, which are refused without changing anything.

#include "selectivepainter/buffer_files.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"

#include "foundation/Helper/exceptions.h"

#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace buffer_files_test
{

// Two masks of their own sizes under the container's list, as the mask container gathers them.
class BufferFilesMasks : public CSePa_BufferContainer<TSePa_MaskBuffer>
{
public:
    std::array<TSePa_MaskBuffer, 2> masks;

protected:
    // Crops both masks whatever index the caller passes, handing each in turn to tPerformTask with
    // the same rectangle and the one scratch buffer.
    void tPerformCrop(int, const QRect &rectangle, TSePa_MaskBuffer &scratch) override
    {
        for (TSePa_MaskBuffer &m : masks)
            tPerformTask(eSePa_TASK_CROP, rectangle, scratch, m);
    }
    // Mirror, flip and both rotations do nothing here, so those calls leave the two masks as they
    // are.
    void tPerformMirror(int, TSePa_MaskBuffer &) override {}
    void tPerformFlip(int, TSePa_MaskBuffer &) override {}
    void tPerformRotateLeft(int, TSePa_MaskBuffer &) override {}
    void tPerformRotateRight(int, TSePa_MaskBuffer &) override {}
};

// Copies the contents out as a vector, so a result taken before a load stays as a snapshot. The
// data is reached through HandleClearPolicy, which means that reading can itself zero a first-use
// buffer that is not cleared yet. A null pointer gives an empty vector.
template <typename T> std::vector<quint16> BufferValues(T &buffer)
{
    const quint16 *data = buffer.HandleClearPolicy();
    const size_t n = size_t(buffer.Width()) * size_t(buffer.Height()) * size_t(T::kElementsPerPixel);
    return data ? std::vector<quint16>(data, data + n) : std::vector<quint16>();
}

// Gives the buffer a ramp that differs by seed: seed 11 yields 11, 268, 525 and so on. The step
// 257 is 0x0101, so both bytes of a value move from one element to the next and a swapped or
// shifted byte shows up.
template <typename T> void FillBuffer(T &buffer, QSize size, quint16 seed)
{
    buffer.Create(size, Helper::eCP_ON_FIRST_USE);
    // Taking the pointer this way settles the pending first-use clear before the ramp is written;
    // a clear that came later would wipe it.
    quint16 *data = buffer.HandleClearPolicy();
    const size_t n = size_t(size.width()) * size_t(size.height()) * size_t(T::kElementsPerPixel);
    for (size_t i = 0; i < n; ++i)
        data[i] = quint16(seed + i * 257);
    // Writing through the raw pointer leaves the buffer's parameters untouched, so the flag is set
    // by hand.
    buffer.GetParam()->bOccupied = true;
}

class SePaBufferFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        // The compression setting outlives a test and the tests change it, so the value found here
        // is put back in TearDown.
        m_Compression = MP_UI_GetCompression();
        // Only one stdout capture may be active at a time in GoogleTest. A test that wants to read
        // the log must end this capture first and start another before it returns, because
        // TearDown ends one.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        MP_UI_SetCompression(m_Compression);
    }
    QString Path(const QString &name) const { return m_Dir.filePath(name); }
    // The ASSERT macros need a void function and leave only this helper, so the calling test runs
    // on after a failed write.
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened and an empty one both give an empty array; callers tell them
    // apart from a good file by size.
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_Dir;
    int m_Compression = 0;
};

TEST(SePaBufferFileNames, NamesFollowKindAndIndex)
{
    const QString folder = SePaPainterFolder(QStringLiteral("D"));
    EXPECT_EQ(folder, QStringLiteral("D/SelectivePainter"));
    EXPECT_EQ(CSelectivePainter::GetSettingsFileName(folder),
              QStringLiteral("D/SelectivePainter/SelectivePainter.ini"));

    struct SName {
        QString prefix;
        int index;
        const char *expected;
    };
    // The index is padded to two digits, so 3 becomes 03 while 15 stays as it is.
    const SName names[] = {
        {SePaMaskFilePrefix(CSePa_MaskDescription::eStandard), 3, "D/SelectivePainter/StandardMask03.dat"},
        {SePaMaskFilePrefix(CSePa_MaskDescription::eComposite), 7, "D/SelectivePainter/CompositeMask07.dat"},
        {SePaMaskFilePrefix(CSePa_MaskDescription::eTexture), 15, "D/SelectivePainter/TextureMask15.dat"},
        {SePaMaskFilePrefix(CSePa_MaskDescription::e3D), 0, "D/SelectivePainter/3DMask00.dat"},
        {SePaMaskFilePrefix(CSePa_MaskDescription::eColorFilter), 4, "D/SelectivePainter/ColorfilterMask04.dat"},
        {SePaMaskFilePrefix(CSePa_MaskDescription::eColorize), 10, "D/SelectivePainter/ColorizeMask10.dat"},
        {SePaImageFilePrefix(), 0, "D/SelectivePainter/CompositeImage00.dat"},
    };
    for (const SName &n : names)
        EXPECT_EQ(CSePa_BufferContainer<TSePa_MaskBuffer>::GetBufferFileName(folder, n.prefix, n.index),
                  QLatin1String(n.expected));
    // Numbers outside the mask kinds, on either side, give an empty prefix.
    EXPECT_TRUE(SePaMaskFilePrefix(6).isEmpty());
    EXPECT_TRUE(SePaMaskFilePrefix(-1).isEmpty());
}

TEST_F(SePaBufferFiles, ListOfEachEntryIsLoggedAndFirstUseBuffersZeroedOnce)
{
    BufferFilesMasks container;
    // With no file added yet, filling the list is an error and not an empty success.
    EXPECT_THROW(container.FillDataBufferList(), Helper::CExceptionIOFailure);

    // One mask of each clear policy: only the first still has its zeroing ahead of it when the
    // list is filled.
    container.masks[0].Create(QSize(3, 2), Helper::eCP_ON_FIRST_USE);
    container.masks[1].Create(QSize(5, 1), Helper::eCP_ON_CREATE);
    container.AddBufferFile(Path("a.dat"), &container.masks[0]);
    container.AddBufferFile(Path("b.dat"), &container.masks[1]);
    // Drops what creating the masks printed, so that the log read below holds the two fills alone.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    container.FillDataBufferList();
    // The second fill must find the first mask already cleared and not zero it again.
    container.FillDataBufferList();
    const std::string log = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const std::string clearing = "CGrowingBuffer::HandleClearPolicy() -> Not cleard yet -> Clearing...";
    // Equal first and last positions mean at most one occurrence, but they are also equal when the
    // text is absent, which the next check rules out.
    EXPECT_EQ(log.find(clearing), log.rfind(clearing)) << log;
    EXPECT_NE(log.find(clearing), std::string::npos);
    EXPECT_TRUE(container.masks[0].IsCleared());
    // The first two columns are the mask's width and height.
    EXPECT_NE(log.find("   3   2   2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("   5   1   2\n"), std::string::npos) << log;
    EXPECT_NE(log.find(Path("a.dat").toStdString() + "  0x"), std::string::npos);
}

TEST_F(SePaBufferFiles, MasksAndImagesComeBackAsTheyWere)
{
    for (int compression : {0, 1}) {
        SCOPED_TRACE(compression);
        MP_UI_SetCompression(compression);
        // Each setting gets its own folder, c0 or c1, so a file left by one round cannot satisfy
        // the other.
        const QString folder = Path(QStringLiteral("c%1").arg(compression));
        ASSERT_TRUE(QDir().mkpath(folder));

        BufferFilesMasks masks;
        // The masks differ in shape and seed, 15 elements against 14, so files that changed places
        // would be noticed.
        FillBuffer(masks.masks[0], QSize(5, 3), 11);
        FillBuffer(masks.masks[1], QSize(2, 7), 5000);
        CSePa_ImageContainer images;
        images.tCreateImages(QSize(4, 3));
        FillBuffer(images.GetImage(2), QSize(4, 3), 700);

        const QString mask0 = masks.GetBufferFileName(folder, SePaMaskFilePrefix(0), 0);
        const QString mask1 = masks.GetBufferFileName(folder, SePaMaskFilePrefix(2), 15);
        const QString image2 = images.GetBufferFileName(folder, SePaImageFilePrefix(), 2);
        masks.ClearBufferFiles();
        masks.AddBufferFile(mask0, &masks.masks[0]);
        masks.AddBufferFile(mask1, &masks.masks[1]);
        masks.SaveBufferFiles();
        images.ClearBufferFiles();
        images.AddBufferFile(image2, &images.GetImage(2));
        images.SaveBufferFiles();
        if (!compression) {
            // Headerless: the values as they lie in memory, least significant byte first.
            const QByteArray bytes = ReadFile(image2);
            // 4 x 3 pixels of three 16-bit values make 72 bytes, with no room for a header.
            ASSERT_EQ(bytes.size(), 4 * 3 * 6);
            // The first value is the seed 700, or 0x02BC, so the file starts with 0xBC and then
            // 0x02. The cast matters because a plain char may be signed.
            EXPECT_EQ(quint8(bytes[0]), 700 & 0xFF);
            EXPECT_EQ(quint8(bytes[1]), 700 >> 8);
            EXPECT_EQ(ReadFile(mask0).size(), 5 * 3 * 2);
        }

        // The buffers get their sizes before the load, as a headerless file carries none. They are
        // also still uncleared, so the comparison below fails if a pending clear wipes the loaded
        // values.
        BufferFilesMasks loadedMasks;
        loadedMasks.masks[0].Create(QSize(5, 3), Helper::eCP_ON_FIRST_USE);
        loadedMasks.masks[1].Create(QSize(2, 7), Helper::eCP_ON_FIRST_USE);
        loadedMasks.AddBufferFile(mask0, &loadedMasks.masks[0]);
        loadedMasks.AddBufferFile(mask1, &loadedMasks.masks[1]);
        loadedMasks.LoadBufferFiles();
        EXPECT_EQ(BufferValues(loadedMasks.masks[0]), BufferValues(masks.masks[0]));
        EXPECT_EQ(BufferValues(loadedMasks.masks[1]), BufferValues(masks.masks[1]));

        CSePa_ImageContainer loadedImages;
        loadedImages.tCreateImages(QSize(4, 3));
        loadedImages.AddBufferFile(image2, &loadedImages.GetImage(2));
        loadedImages.LoadBufferFiles();
        EXPECT_EQ(BufferValues(loadedImages.GetImage(2)), BufferValues(images.GetImage(2)));
        EXPECT_EQ(loadedImages.GetImage(2).Size(), QSize(4, 3));
    }
}

TEST_F(SePaBufferFiles, FileThatDoesNotFitItsBufferIsRefusedWithNothingChanged)
{
    // Exactly the 12 bytes that the 3 x 2 mask needs at two bytes a value.
    const QByteArray right(3 * 2 * 2, char(0x11));
    struct SBadFile {
        const char *name;
        int compression;
        std::function<void(const QString &)> write; // writes the second buffer's file
    };
    // Uncompressed files miss the 12 bytes by one either way, are empty or do not exist. Of the
    // compressed ones, the first unpacks soundly but to 10 bytes.
    const SBadFile bad[] = {
        {"short", 0, [&](const QString &p) { WriteFile(p, right.left(right.size() - 1)); }},
        {"long", 0, [&](const QString &p) { WriteFile(p, right + QByteArray(1, 'x')); }},
        {"empty", 0, [&](const QString &p) { WriteFile(p, QByteArray()); }},
        {"missing", 0, [](const QString &) {}},
        {"a mask of another size", 1, [&](const QString &p) { WriteFile(p, qCompress(QByteArray(10, 'a'))); }},
        {"damaged compressed data", 1,
         [&](const QString &p) {
             QByteArray packed = qCompress(right);
             // The length that qCompress puts in front still says 12 bytes, but the stream now
             // breaks off inside its closing checksum.
             packed.truncate(packed.size() - 3);
             WriteFile(p, packed);
         }},
        {"raw data read as compressed", 1, [&](const QString &p) { WriteFile(p, right); }},
    };
    for (const SBadFile &b : bad) {
        SCOPED_TRACE(b.name);
        // Set before the good file is saved, so that this file is written and read under the same
        // setting and only the other one can cause the refusal.
        MP_UI_SetCompression(b.compression);
        const QString good = Path(QStringLiteral("good.dat"));
        const QString broken = Path(QStringLiteral("broken.dat"));
        // Files of the previous case must go: the "missing" case writes nothing and would
        // otherwise find the old broken file.
        QFile::remove(good);
        QFile::remove(broken);
        {
            BufferFilesMasks source;
            FillBuffer(source.masks[0], QSize(4, 2), 3);
            source.AddBufferFile(good, &source.masks[0]);
            source.SaveBufferFiles();
        }
        b.write(broken);

        BufferFilesMasks target;
        // Seed 900 differs from the 3 stored in the good file, so a load that touched this mask
        // would show.
        FillBuffer(target.masks[0], QSize(4, 2), 900);
        FillBuffer(target.masks[1], QSize(3, 2), 1200);
        const std::vector<quint16> before0 = BufferValues(target.masks[0]);
        const std::vector<quint16> before1 = BufferValues(target.masks[1]);
        // The good file comes first on purpose of the check: a loader that filled the buffers one
        // file at a time would have overwritten mask 0 before it met the broken file.
        target.AddBufferFile(good, &target.masks[0]);
        target.AddBufferFile(broken, &target.masks[1]);
        EXPECT_THROW(target.LoadBufferFiles(), Helper::CExceptionIOFailure);
        EXPECT_EQ(BufferValues(target.masks[0]), before0) << "the whole load is refused";
        EXPECT_EQ(BufferValues(target.masks[1]), before1);
        EXPECT_EQ(target.masks[1].Size(), QSize(3, 2));
    }
}

} // namespace buffer_files_test
