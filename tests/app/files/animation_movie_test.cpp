// The QuickTime movie written byte by byte: its fixed layout, and a movie of real JPEG
// frames read back by ffprobe.

#include "files/animation_movie.h"

#include "files/image_writer.h"
#include "files/web_animation.h"

#include "file_test_support.h"

#include <QProcess>
#include <QStandardPaths>

namespace animation_movie_test {

// Checks the fixed-size head and index that surround the JPEG data of an animation movie, first as
// byte arrays in memory and then in files on disk. U32At reads big-endian numbers and AtomAt finds
// an atom by its four-letter type, so the tests can compare sizes and table entries at known
// offsets. The fixture writes real frames, whose file sizes give the expected movie length and
// sample size table. U32At does no bounds check of its own: at must leave four bytes to read.
uint32_t U32At(const QByteArray &bytes, qsizetype at)
{
    // Without the uchar casts a byte of 0x80 or more would widen with its sign where char is
    // signed and fill the upper bits. Bytes 00 00 02 E0 give 2 * 256 + 224 = 736.
    return uint32_t(uchar(bytes[at])) << 24 | uint32_t(uchar(bytes[at + 1])) << 16 |
           uint32_t(uchar(bytes[at + 2])) << 8 | uint32_t(uchar(bytes[at + 3]));
}

// The offset of the atom of that type inside bytes (its size field), -1 when none.
qsizetype AtomAt(const QByteArray &bytes, const QByteArray &type)
{
    // The first match anywhere counts, so the type must not occur earlier as plain data. A match
    // before offset 4 has no room for the size field and gives -1, as does no match.
    const qsizetype at = bytes.indexOf(type);
    return at < 4 ? -1 : at - 4;
}

TEST(AnimationMovie, LayoutIsFixedWhateverTheFrameSizes)
{
    const QByteArray head = AnimationMovieHead(123456);
    ASSERT_EQ(head.size(), 36);
    EXPECT_EQ(head.left(20), QByteArray::fromHex("00000014"
                                                 "66747970"
                                                 "71742020"
                                                 "00000200"
                                                 "71742020"));
    EXPECT_EQ(head.mid(20, 8), QByteArray::fromHex("0000000877696465"));
    EXPECT_EQ(U32At(head, 28), 8u + 123456u);
    EXPECT_EQ(head.mid(32, 4), QByteArrayLiteral("mdat"));

    AnimationFrameSizes sizes{};
    for (size_t k = 0; k < sizes.size(); ++k)
        sizes[k] = uint32_t(1000 + 17 * k);
    for (const AnimationFrameSizes &frames : {sizes, AnimationFrameSizes{}}) {
        const QByteArray index = AnimationMovieIndex(frames);
        ASSERT_EQ(index.size(), 736);
        EXPECT_EQ(U32At(index, 0), 736u);
        // Sizes of the nested atoms as the format has them.
        const struct {
            const char *type;
            // Counts the whole atom, its 8-byte header and children included. The outer atom is 8
            // + 108 (mvhd) + 587 (trak) + 33 (udta) = 736, so a change to a child's size changes
            // each parent above it.
            uint32_t size;
        } atoms[] = {{"mvhd", 108}, {"trak", 587}, {"tkhd", 92}, {"edts", 36}, {"elst", 28}, {"mdia", 451},
                     {"mdhd", 32},  {"minf", 366}, {"vmhd", 20}, {"dinf", 36}, {"dref", 28}, {"stbl", 258},
                     {"stsd", 102}, {"stts", 24},  {"stsc", 28}, {"stsz", 76}, {"stco", 20}, {"udta", 33}};
        for (const auto &atom : atoms) {
            const qsizetype at = AtomAt(index, atom.type);
            ASSERT_GE(at, 0) << atom.type;
            EXPECT_EQ(U32At(index, at), atom.size) << atom.type;
        }
        // The entry count lies at 16, after size, type, version with flags and the common sample
        // size, and the entries follow from 20: 20 + 4 * 14 = 76, the size in the table above.
        const qsizetype stsz = AtomAt(index, "stsz");
        EXPECT_EQ(U32At(index, stsz + 16), 14u);
        for (int k = 0; k < kBeforeAfterFrameCount; ++k)
            EXPECT_EQ(U32At(index, stsz + 20 + 4 * k), frames[size_t(k)]);
        EXPECT_EQ(U32At(index, AtomAt(index, "stco") + 16), 36u) << "the first frame right after the mdat header";
        EXPECT_TRUE(index.endsWith(QByteArrayLiteral("Lavf55.16.102")));
    }
}

class AnimationMovieFile : public qm_test::FileTest
{
protected:
    // Fourteen 800 x 600 JPEG frames, each a little brighter than the one before.
    QStringList WriteFrames()
    {
        QStringList frames;
        for (int k = 0; k < kBeforeAfterFrameCount; ++k) {
            std::vector<uint16_t> picture = qm_test::gradientImage(kMovieWidth, kMovieHeight);
            // Dividing by 4 leaves room for the steps: the brightest value is 65535 / 4 + 2000 *
            // 13 = 42383, so the cap at 65535 does not flatten the later frames.
            for (uint16_t &value : picture)
                value = uint16_t(std::min(65535, value / 4 + 2000 * k));
            frames << path(AnimationFrameFileName(k));
            EXPECT_TRUE(SaveImage(frames.back(), picture.data(), 90, false, nullptr, kMovieWidth, kMovieHeight,
                                  QString(), nullptr));
        }
        return frames;
    }

    // ffprobe's reading of the movie's video stream, "key=value" lines.
    static QString Probe(const QString &movie)
    {
        QProcess probe;
        // nb_frames is what the container states, while -count_frames makes ffprobe read the
        // stream through for nb_read_frames, so table and data are checked apart.
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                     QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                     QStringLiteral("stream=codec_name,width,height,nb_frames,nb_read_frames"), QStringLiteral("-of"),
                     QStringLiteral("default=noprint_wrappers=1"), movie});
        probe.waitForFinished(30000);
        return QString::fromUtf8(probe.readAllStandardOutput() + probe.readAllStandardError());
    }
};

TEST_F(AnimationMovieFile, FfprobeReadsFourteenFramesOf800x600)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe is installed by tools/deps";
    const QStringList frames = WriteFrames();
    const QString movie = path(QStringLiteral("clip.mov"));
    ASSERT_TRUE(WriteAnimationMovie(movie, frames));

    qint64 sampleBytes = 0;
    for (const QString &frame : frames)
        sampleBytes += QFileInfo(frame).size();
    EXPECT_EQ(QFileInfo(movie).size(), 36 + sampleBytes + 736);

    const QString probed = Probe(movie);
    EXPECT_TRUE(probed.contains(QStringLiteral("codec_name=mjpeg"))) << qPrintable(probed);
    EXPECT_TRUE(probed.contains(QStringLiteral("width=800"))) << qPrintable(probed);
    EXPECT_TRUE(probed.contains(QStringLiteral("height=600"))) << qPrintable(probed);
    EXPECT_TRUE(probed.contains(QStringLiteral("nb_frames=14"))) << qPrintable(probed);
    EXPECT_TRUE(probed.contains(QStringLiteral("nb_read_frames=14"))) << qPrintable(probed);
}

TEST_F(AnimationMovieFile, MissingFramesAreEmptySamplesAndAFailedWriteKeepsTheOldFile)
{
    QStringList frames = WriteFrames();
    QFile::remove(frames[3]);
    frames[5] = path(QStringLiteral("never-written.jpg"));
    const QString movie = path(QStringLiteral("clip.mov"));
    ASSERT_TRUE(WriteAnimationMovie(movie, frames));
    QFile written(movie);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Searched from the end: the index follows the JPEG data, which may hold the same four bytes
    // by chance.
    const qsizetype stsz = bytes.lastIndexOf("stsz") - 4;
    EXPECT_EQ(U32At(bytes, stsz + 16), 14u) << "still fourteen entries";
    EXPECT_EQ(U32At(bytes, stsz + 20 + 4 * 3), 0u);
    EXPECT_EQ(U32At(bytes, stsz + 20 + 4 * 5), 0u);
    EXPECT_EQ(U32At(bytes, stsz + 20 + 4 * 4), uint32_t(QFileInfo(frames[4]).size()));

    // A disk that fills up: the movie of before stays as it was.
    {
        // The block ends limit's life before the last write below, which has to fail for its
        // absent folder and not for the size.
        qm_test::ScopedFileSizeLimit limit(4096);
        EXPECT_FALSE(WriteAnimationMovie(movie, frames));
    }
    EXPECT_EQ(QFileInfo(movie).size(), bytes.size());
    EXPECT_FALSE(WriteAnimationMovie(path(QStringLiteral("missing/clip.mov")), frames));
}

} // namespace animation_movie_test
