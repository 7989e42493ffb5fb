#include "files/animation_movie.h"

#include "foundation/Helper/atomic_files.h"

#include <QFile>

#include <limits>
#include <vector>

namespace
{

// Big-endian fields into a growing byte array; an atom's size is filled in when it ends.
class CAtomWriter
{
public:
    void U8(uint8_t value) { m_Bytes.append(char(value)); }
    void U16(uint16_t value)
    {
        U8(uint8_t(value >> 8));
        U8(uint8_t(value));
    }
    void U32(uint32_t value)
    {
        U16(uint16_t(value >> 16));
        U16(uint16_t(value));
    }
    void Type(const char (&fourCharacters)[5]) { m_Bytes.append(fourCharacters, 4); }
    void Zeros(int count) { m_Bytes.append(count, '\0'); }

    void Begin(const char (&type)[5])
    {
        m_Open.push_back(m_Bytes.size());
        U32(0);
        Type(type);
    }
    void End()
    {
        const qsizetype start = m_Open.back();
        m_Open.pop_back();
        const uint32_t size = uint32_t(m_Bytes.size() - start);
        for (int i = 0; i < 4; ++i)
            m_Bytes[start + i] = char(uint8_t(size >> (24 - 8 * i)));
    }

    // The identity transformation of the movie and track headers.
    void Matrix()
    {
        for (const uint32_t value : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
            U32(value);
    }

    const QByteArray &Bytes() const { return m_Bytes; }

private:
    QByteArray m_Bytes;
    std::vector<qsizetype> m_Open;
};

constexpr uint32_t kMovieTimeScale = 1000;
constexpr uint32_t kMovieDuration = 14000;
constexpr uint32_t kMediaTimeScale = 15360;
constexpr uint32_t kFrameDuration = 1024;
constexpr uint32_t kFirstSampleOffset = 36;

void WriteMovieHeader(CAtomWriter &w)
{
    w.Begin("mvhd");
    w.U32(0); // version and flags
    w.U32(0); // creation time
    w.U32(0); // modification time
    w.U32(kMovieTimeScale);
    w.U32(kMovieDuration);
    w.U32(0x10000); // preferred rate 1.0
    w.U16(0x0100);  // preferred volume 1.0
    w.Zeros(10);
    w.Matrix();
    w.Zeros(6 * 4); // preview, poster, selection and current times
    w.U32(2);       // next track ID
    w.End();
}

void WriteTrackHeader(CAtomWriter &w)
{
    w.Begin("tkhd");
    w.U32(3); // version 0, enabled and in the movie
    w.U32(0);
    w.U32(0);
    w.U32(1); // track ID
    w.Zeros(4);
    w.U32(kMovieDuration);
    w.Zeros(8);
    w.U16(0); // layer
    w.U16(0); // alternate group
    w.U16(0); // volume
    w.Zeros(2);
    w.Matrix();
    w.U32(uint32_t(kMovieWidth) << 16); // 16.16 fixed point
    w.U32(uint32_t(kMovieHeight) << 16);
    w.End();
}

void WriteEditList(CAtomWriter &w)
{
    w.Begin("edts");
    w.Begin("elst");
    w.U32(0);
    w.U32(1); // one entry
    w.U32(kMovieDuration);
    w.U32(0);       // media time
    w.U32(0x10000); // rate 1.0
    w.End();
    w.End();
}

void WriteHandler(CAtomWriter &w, const char (&componentType)[5], const char (&subtype)[5], const QByteArray &name)
{
    w.Begin("hdlr");
    w.U32(0);
    w.Type(componentType);
    w.Type(subtype);
    w.U32(0); // manufacturer
    w.U32(0); // component flags
    w.U32(0); // flags mask
    w.U8(uint8_t(name.size()));
    for (const char character : name)
        w.U8(uint8_t(character));
    w.End();
}

void WriteSampleDescription(CAtomWriter &w)
{
    w.Begin("stsd");
    w.U32(0);
    w.U32(1);
    w.Begin("jpeg");
    w.Zeros(6);
    w.U16(1); // data reference index
    w.U16(0); // codec version
    w.U16(0); // codec revision
    w.Type("FFMP");
    w.U32(512); // temporal quality
    w.U32(512); // spatial quality
    w.U16(kMovieWidth);
    w.U16(kMovieHeight);
    w.U32(0x480000); // 72 dpi in 16.16 fixed point
    w.U32(0x480000);
    w.U32(0);      // data size
    w.U16(1);      // frames per sample
    w.Zeros(32);   // compressor name, empty
    w.U16(24);     // depth
    w.U16(0xFFFF); // no colour table
    w.End();
    w.End();
}

void WriteSampleTables(CAtomWriter &w, const AnimationFrameSizes &frameSizes)
{
    w.Begin("stbl");
    WriteSampleDescription(w);
    w.Begin("stts");
    w.U32(0);
    w.U32(1);
    w.U32(kBeforeAfterFrameCount);
    w.U32(kFrameDuration);
    w.End();
    w.Begin("stsc");
    w.U32(0);
    w.U32(1);
    w.U32(1); // first chunk
    w.U32(kBeforeAfterFrameCount);
    w.U32(1); // sample description
    w.End();
    w.Begin("stsz");
    w.U32(0);
    w.U32(0); // the sizes vary
    w.U32(kBeforeAfterFrameCount);
    for (const uint32_t size : frameSizes)
        w.U32(size);
    w.End();
    w.Begin("stco");
    w.U32(0);
    w.U32(1);
    w.U32(kFirstSampleOffset); // one chunk, right after the "mdat" header
    w.End();
    w.End();
}

void WriteMedia(CAtomWriter &w, const AnimationFrameSizes &frameSizes)
{
    w.Begin("mdia");
    w.Begin("mdhd");
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(kMediaTimeScale);
    w.U32(kBeforeAfterFrameCount * kFrameDuration);
    w.U16(0); // language
    w.U16(0); // quality
    w.End();
    WriteHandler(w, "mhlr", "vide", QByteArrayLiteral("VideoHandler"));
    w.Begin("minf");
    w.Begin("vmhd");
    w.U32(1); // version 0, flags 1
    w.U16(0); // graphics mode
    w.Zeros(6);
    w.End();
    WriteHandler(w, "dhlr", "url ", QByteArrayLiteral("DataHandler"));
    w.Begin("dinf");
    w.Begin("dref");
    w.U32(0);
    w.U32(1);
    w.Begin("url ");
    w.U32(1); // the data are in this file
    w.End();
    w.End();
    w.End();
    WriteSampleTables(w, frameSizes);
    w.End();
    w.End();
}

// The tag of the encoding software.
void WriteUserData(CAtomWriter &w)
{
    static const char kEncoderTag[5] = {char(0xA9), 's', 'w', 'r', '\0'};
    const QByteArray encoder = QByteArrayLiteral("Lavf55.16.102");
    w.Begin("udta");
    w.Begin(kEncoderTag);
    w.U16(uint16_t(encoder.size()));
    w.U16(0x55C4); // language
    for (const char character : encoder)
        w.U8(uint8_t(character));
    w.End();
    w.End();
}

} // namespace

QByteArray AnimationMovieHead(uint32_t sampleBytes)
{
    CAtomWriter w;
    w.Begin("ftyp");
    w.Type("qt  ");
    w.U32(0x200);
    w.Type("qt  ");
    w.End();
    w.Begin("wide");
    w.End();
    w.U32(8 + sampleBytes);
    w.Type("mdat");
    return w.Bytes();
}

QByteArray AnimationMovieIndex(const AnimationFrameSizes &frameSizes)
{
    CAtomWriter w;
    w.Begin("moov");
    WriteMovieHeader(w);
    w.Begin("trak");
    WriteTrackHeader(w);
    WriteEditList(w);
    WriteMedia(w, frameSizes);
    w.End();
    WriteUserData(w);
    w.End();
    return w.Bytes();
}

bool WriteAnimationMovie(const QString &path, const QStringList &frameFiles)
{
    std::vector<QByteArray> samples;
    AnimationFrameSizes sizes{};
    uint64_t sampleBytes = 0;
    for (int frame = 0; frame < kBeforeAfterFrameCount; ++frame) {
        QFile file(frame < frameFiles.size() ? frameFiles[frame] : QString());
        samples.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        sizes[size_t(frame)] = uint32_t(samples.back().size());
        sampleBytes += uint64_t(samples.back().size());
    }
    // The "mdat" size field has 32 bits.
    if (sampleBytes + 8 > std::numeric_limits<uint32_t>::max())
        return false;
    const auto put = [](QIODevice &movie, const QByteArray &bytes) { return movie.write(bytes) == bytes.size(); };
    return Helper::WriteFileAtomically(path, [&](QIODevice &movie) {
        bool written = put(movie, AnimationMovieHead(uint32_t(sampleBytes)));
        for (const QByteArray &sample : samples)
            written = written && put(movie, sample);
        return written && put(movie, AnimationMovieIndex(sizes));
    });
}
