#include "files/picture_claims.h"

#include <QByteArray>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace
{

// A range [begin, end) of the file's bytes: the whole file, or a stream embedded in it.
struct SByteSpan {
    qint64 begin = 0;
    qint64 end = 0;
    qint64 Size() const { return end - begin; }
};

// The file's bytes, read at any offset without ever reading beyond a span.
class CClaimFile
{
public:
    explicit CClaimFile(QIODevice &device) : m_Device(device), m_Size(device.isSequential() ? 0 : device.size()) {}
    SByteSpan Whole() const { return {0, m_Size}; }

    // The bytes [at, at + length) cut at the span's end; empty where at lies outside it.
    // Small reads come from a window of the file kept from the last one: the readers take
    // a few bytes at a time, often many times over the same place.
    QByteArray Read(const SByteSpan &span, qint64 at, qint64 length)
    {
        if (at < span.begin || at >= span.end || length <= 0)
            return QByteArray();
        length = std::min(length, span.end - at);
        constexpr qint64 kWindowBytes = 64 * 1024;
        const bool inWindow = at >= m_WindowStart && at + length <= m_WindowStart + m_Window.size();
        if (!inWindow && length <= kWindowBytes / 2 && m_Device.seek(at)) {
            m_Window = m_Device.read(kWindowBytes);
            m_WindowStart = at;
        } else if (!inWindow) {
            return m_Device.seek(at) ? m_Device.read(length) : QByteArray();
        }
        if (at < m_WindowStart || at + length > m_WindowStart + m_Window.size())
            return m_Window.mid(at - m_WindowStart);
        return m_Window.mid(at - m_WindowStart, length);
    }

private:
    QIODevice &m_Device;
    const qint64 m_Size;
    QByteArray m_Window;
    qint64 m_WindowStart = 0;
};

uint64_t claimByte(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at < bytes.size() ? uint64_t(quint8(bytes[at])) : 0;
}

uint64_t claimBig16(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 2 <= bytes.size() ? claimByte(bytes, at) << 8 | claimByte(bytes, at + 1) : 0;
}

uint64_t claimBig32(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 4 <= bytes.size() ? claimBig16(bytes, at) << 16 | claimBig16(bytes, at + 2) : 0;
}

uint64_t claimBig64(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 8 <= bytes.size() ? claimBig32(bytes, at) << 32 | claimBig32(bytes, at + 4) : 0;
}

uint64_t claimLittle16(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 2 <= bytes.size() ? claimByte(bytes, at + 1) << 8 | claimByte(bytes, at) : 0;
}

uint64_t claimLittle32(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 4 <= bytes.size() ? claimLittle16(bytes, at + 2) << 16 | claimLittle16(bytes, at) : 0;
}

uint64_t claimLittle64(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 8 <= bytes.size() ? claimLittle32(bytes, at + 4) << 32 | claimLittle32(bytes, at) : 0;
}

// a × b, or the largest number where that does not fit.
uint64_t claimProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

uint64_t claimCeil(uint64_t value, uint64_t divisor)
{
    return value / divisor + (value % divisor != 0);
}

// When a picture is decoded: by a load of the pixels only, or by every load, also one of
// the header alone (the thumbnails FreeImage reads with a header).
enum class EClaimRole { Picture, Thumbnail };

// The pictures found so far; the first one refused ends the check.
class CClaims
{
public:
    explicit CClaims(bool headerOnly) : m_bHeaderOnly(headerOnly) {}

    bool Refused() const { return m_Check.result != EPictureClaim::Bounded; }
    bool Counts(EClaimRole role) const { return !Refused() && (!m_bHeaderOnly || role == EClaimRole::Thumbnail); }

    // A picture of width x height that a sound file holds in leastBytes at least, of which
    // heldBytes are there. weight: how many pictures of that size the decoder allocates.
    void Add(EClaimRole role, uint64_t width, uint64_t height, uint64_t leastBytes, uint64_t heldBytes,
             const QString &picture, uint64_t weight = 1)
    {
        if (!Counts(role) || width == 0 || height == 0)
            return;
        EPictureClaim result = EPictureClaim::Bounded;
        if (width > kLargestPixelCount || height > kLargestPixelCount ||
            width * height > kLargestPixelCount / std::max<uint64_t>(weight, 1))
            result = EPictureClaim::TooLarge;
        else if (leastBytes > heldBytes)
            result = EPictureClaim::Unheld;
        if (result != EPictureClaim::Bounded)
            m_Check = {result, width, height, heldBytes, leastBytes, picture};
    }

    void NoSize(EClaimRole role, const QString &picture)
    {
        if (Counts(role))
            m_Check = {EPictureClaim::NoSize, 0, 0, 0, 0, picture};
    }

    // A JPEG stream inside the file, read once the file's own structure has been.
    struct SEmbedded {
        SByteSpan span;
        EClaimRole role;
        QString picture;
    };
    void Embed(const SByteSpan &span, EClaimRole role, const QString &picture)
    {
        // A stream nests in another's bytes: a few hundred levels fit any file.
        constexpr size_t kMostEmbedded = 4096;
        if (Counts(role) && span.Size() > 0 && m_iEmbedded++ < kMostEmbedded)
            m_Embedded.push_back({span, role, picture});
    }
    bool NextEmbedded(SEmbedded *next)
    {
        if (Refused() || m_Embedded.empty())
            return false;
        *next = m_Embedded.front();
        m_Embedded.pop_front();
        return true;
    }

    const SPictureClaimCheck &Result() const { return m_Check; }

private:
    const bool m_bHeaderOnly;
    SPictureClaimCheck m_Check;
    std::deque<SEmbedded> m_Embedded;
    size_t m_iEmbedded = 0;
};

// ---- TIFF ---------------------------------------------------------------------------------

// How FreeImage and its libraries read a TIFF structure.
enum class ETiffUse {
    Picture,   // FreeImage's TIFF loader: the first directory, thumbnails from its SubIFDs,
               // the second directory and its Photoshop resources
    Raw,       // the RAW reader, which takes its picture and previews from any directory
    ExifBlock, // the EXIF block of a JPEG: only the thumbnails it points to are pictures
};

// What one directory states of its picture.
struct STiffDirectory {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bitsPerSample = 1;
    uint64_t samplesPerPixel = 1;
    uint64_t compression = 1;
    uint64_t planarConfiguration = 1;
    uint64_t firstStrip = 0; // the first strip's or tile's offset and bytes
    uint64_t firstStripBytes = 0;
    uint64_t jpegOffset = 0; // JPEGInterchangeFormat and its length
    uint64_t jpegBytes = 0;
    uint64_t photoshopOffset = 0;
    uint64_t photoshopBytes = 0;
    std::vector<uint64_t> subDirectories;
    uint64_t next = 0;
};

QString claimDirectoryName(int index)
{
    return QStringLiteral("directory %1").arg(index);
}

void jpegClaims(CClaimFile &file, const SByteSpan &span, EClaimRole role, bool ownFile, const QString &picture,
                CClaims &claims);
void photoshopResourceClaims(CClaimFile &file, const SByteSpan &span, EClaimRole role, CClaims &claims);

class CTiffClaims
{
public:
    CTiffClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims, ETiffUse use,
                EClaimRole thumbnailRole = EClaimRole::Thumbnail)
        : m_File(file), m_Span(span), m_Claims(claims), m_Use(use), m_ThumbnailRole(thumbnailRole)
    {
    }

    // False when the span holds no TIFF header of this use.
    bool Walk()
    {
        uint64_t first = 0;
        if (!ReadHeader(&first))
            return false;
        struct SPending {
            uint64_t offset;
            EClaimRole role;
            QString picture;
            int chainIndex; // the place in the chain of directories; -1 for a SubIFD
        };
        std::deque<SPending> pending{{first, EClaimRole::Picture, claimDirectoryName(0), 0}};
        std::set<uint64_t> visited;
        // No reader takes more directories: the TIFF library gives up on longer chains.
        constexpr size_t kMostDirectories = 4096;
        while (!pending.empty() && visited.size() < kMostDirectories && !m_Claims.Refused()) {
            const SPending at = pending.front();
            pending.pop_front();
            if (at.offset == 0 || !visited.insert(at.offset).second)
                continue;
            STiffDirectory directory;
            if (!ReadDirectory(at.offset, &directory))
                continue;
            Claim(directory, at.role, at.picture, at.chainIndex == 0);
            if (m_Use == ETiffUse::ExifBlock) {
                if (at.chainIndex >= 0 && directory.next)
                    pending.push_back(
                        {directory.next, at.role, claimDirectoryName(at.chainIndex + 1), at.chainIndex + 1});
                continue;
            }
            // FreeImage's TIFF loader makes its thumbnail of the first directory's SubIFD or
            // of the second directory, with the header alone as well.
            const bool thumbnails = m_Use == ETiffUse::Picture && at.chainIndex == 0;
            for (size_t i = 0; i < directory.subDirectories.size(); ++i)
                pending.push_back({directory.subDirectories[i], thumbnails ? EClaimRole::Thumbnail : at.role,
                                   QStringLiteral("SubIFD %1 of %2").arg(i).arg(at.picture), -1});
            if (at.chainIndex >= 0 && directory.next)
                pending.push_back({directory.next, thumbnails ? EClaimRole::Thumbnail : EClaimRole::Picture,
                                   claimDirectoryName(at.chainIndex + 1), at.chainIndex + 1});
        }
        return true;
    }

private:
    bool ReadHeader(uint64_t *first)
    {
        const QByteArray header = m_File.Read(m_Span, m_Span.begin, 16);
        if (header.startsWith("II"))
            m_bBigEndian = false;
        else if (header.startsWith("MM"))
            m_bBigEndian = true;
        else
            return false;
        const uint64_t magic = Number(header, 2, 2);
        if (magic == 43 && m_Use != ETiffUse::ExifBlock) {
            // BigTIFF: offsets of eight bytes.
            if (header.size() < 16 || Number(header, 4, 2) != 8)
                return false;
            m_bBig = true;
            *first = Number(header, 8, 8);
            return true;
        }
        // The RAW formats built as TIFFs with a magic number of their own (ORF, RW2).
        const bool rawMagic = magic == 0x4F52 || magic == 0x5352 || magic == 0x55;
        if (header.size() < 8 || !(magic == 42 || (rawMagic && m_Use == ETiffUse::Raw)))
            return false;
        *first = Number(header, 4, 4);
        return true;
    }

    uint64_t Number(const QByteArray &bytes, qsizetype at, int length) const
    {
        switch (length) {
        case 1:
            return claimByte(bytes, at);
        case 2:
            return m_bBigEndian ? claimBig16(bytes, at) : claimLittle16(bytes, at);
        case 4:
            return m_bBigEndian ? claimBig32(bytes, at) : claimLittle32(bytes, at);
        default:
            return m_bBigEndian ? claimBig64(bytes, at) : claimLittle64(bytes, at);
        }
    }

    static int TypeBytes(uint64_t type)
    {
        switch (type) {
        case 1: // BYTE, ASCII, SBYTE, UNDEFINED
        case 2:
        case 6:
        case 7:
            return 1;
        case 3: // SHORT, SSHORT
        case 8:
            return 2;
        case 4: // LONG, SLONG, FLOAT, IFD
        case 9:
        case 11:
        case 13:
            return 4;
        case 5: // RATIONAL, SRATIONAL, DOUBLE, LONG8, SLONG8, IFD8
        case 10:
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 0;
        }
    }

    // The entry's first `most` values as the unsigned numbers its integer type holds; a
    // negative one, or a value of another type, is none (the TIFF library refuses them).
    std::vector<uint64_t> Numbers(const QByteArray &entry, uint64_t type, uint64_t count, size_t most)
    {
        const int size = TypeBytes(type);
        const bool integer = type == 1 || type == 3 || type == 4 || type == 6 || type == 8 || type == 9 || type == 13 ||
                             type == 16 || type == 17 || type == 18;
        std::vector<uint64_t> numbers;
        if (!integer || count == 0)
            return numbers;
        const uint64_t wanted = std::min<uint64_t>(count, most);
        const qsizetype field = m_bBig ? 12 : 8; // where the value or its offset stands
        const uint64_t fieldBytes = m_bBig ? 8 : 4;
        QByteArray values;
        if (claimProduct(count, uint64_t(size)) <= fieldBytes) {
            values = entry.mid(field, qsizetype(wanted) * size);
        } else {
            const uint64_t offset = Number(entry, field, int(fieldBytes));
            if (offset >= uint64_t(m_Span.Size()))
                return numbers;
            values = m_File.Read(m_Span, m_Span.begin + qint64(offset), qint64(wanted) * size);
        }
        for (qsizetype at = 0; at + size <= values.size(); at += size) {
            uint64_t value = Number(values, at, size);
            const bool isSigned = type == 6 || type == 8 || type == 9 || type == 17;
            if (isSigned && (value >> (8 * size - 1)) != 0)
                return {};
            numbers.push_back(value);
        }
        return numbers;
    }

    bool ReadDirectory(uint64_t offset, STiffDirectory *directory)
    {
        if (offset >= uint64_t(m_Span.Size()))
            return false;
        const qint64 at = m_Span.begin + qint64(offset);
        const int countBytes = m_bBig ? 8 : 2;
        const uint64_t count = Number(m_File.Read(m_Span, at, countBytes), 0, countBytes);
        // The TIFF library takes no directory of more entries; the RAW reader fewer still.
        if (count == 0 || count > 4096)
            return false;
        const qint64 entryBytes = m_bBig ? 20 : 12;
        const int nextBytes = m_bBig ? 8 : 4;
        const QByteArray table = m_File.Read(m_Span, at + countBytes, qint64(count) * entryBytes + nextBytes);
        bool any = false;
        for (qsizetype e = 0; e + entryBytes <= table.size() && e < qsizetype(count) * entryBytes; e += entryBytes) {
            const QByteArray entry = table.mid(e, entryBytes);
            const uint64_t tag = Number(entry, 0, 2);
            const uint64_t type = Number(entry, 2, 2);
            const uint64_t values = m_bBig ? Number(entry, 4, 8) : Number(entry, 4, 4);
            const auto first = [&]() -> std::optional<uint64_t> {
                const std::vector<uint64_t> numbers = Numbers(entry, type, values, 1);
                return numbers.empty() ? std::nullopt : std::optional<uint64_t>(numbers.front());
            };
            any = true;
            switch (tag) {
            case 256:
                directory->width = first().value_or(0);
                break;
            case 257:
                directory->height = first().value_or(0);
                break;
            case 258:
                directory->bitsPerSample = first().value_or(1);
                break;
            case 259:
                directory->compression = first().value_or(1);
                break;
            case 277:
                directory->samplesPerPixel = first().value_or(1);
                break;
            case 284:
                directory->planarConfiguration = first().value_or(1);
                break;
            case 273: // strips
            case 324: // tiles
                directory->firstStrip = first().value_or(0);
                break;
            case 279:
            case 325:
                directory->firstStripBytes = first().value_or(0);
                break;
            case 330: // SubIFDs
                // No file has more: a camera writes one or two.
                directory->subDirectories = Numbers(entry, type, values, 64);
                break;
            case 513:
                directory->jpegOffset = first().value_or(0);
                break;
            case 514:
                directory->jpegBytes = first().value_or(0);
                break;
            case 34377: // Photoshop's image resources
                if (TypeBytes(type) == 1) {
                    directory->photoshopBytes = values;
                    directory->photoshopOffset =
                        values <= uint64_t(m_bBig ? 8 : 4) ? 0 : Number(entry, m_bBig ? 12 : 8, m_bBig ? 8 : 4);
                }
                break;
            default:
                break;
            }
        }
        if (table.size() >= qsizetype(count) * entryBytes + nextBytes)
            directory->next = Number(table, qsizetype(count) * entryBytes, nextBytes);
        return any;
    }

    // The fewest bytes of a sound file that hold the directory's picture: its samples as
    // they stand, or packed as tightly as its compression can.
    static uint64_t LeastBytes(const STiffDirectory &d)
    {
        const uint64_t rowBytes =
            d.planarConfiguration == 2
                ? claimProduct(d.samplesPerPixel, claimCeil(claimProduct(d.width, d.bitsPerSample), 8))
                : claimCeil(claimProduct(claimProduct(d.width, d.samplesPerPixel), d.bitsPerSample), 8);
        const uint64_t raw = claimProduct(rowBytes, d.height);
        switch (d.compression) {
        case 1: // none; subsampled YCbCr needs half of its three samples
            return raw / 2;
        case 32773: // PackBits: two bytes repeat one up to 128 times
            return raw / 64;
        case 5: // LZW: a 12-bit code stands for at most 4096 bytes
            return raw / 4096;
        case 8: // Deflate: two bits for a match of 258 bytes
        case 32946:
            return raw / 1032;
        case 6: // JPEG: at least a bit for each block of 8 x 8 pixels
        case 7:
        case 34892:
            return claimProduct(claimCeil(d.width, 8), claimCeil(d.height, 8)) / 8;
        case 2: // the fax codings and JBIG: a row can take a bit
        case 3:
        case 4:
        case 32771:
        case 34661:
            return 0;
        default: // Zstandard, LZMA and others: a block of 128 KiB can take four bytes
            return raw / 32768;
        }
    }

    SByteSpan Within(uint64_t offset, uint64_t bytes) const
    {
        if (offset >= uint64_t(m_Span.Size()))
            return {};
        const qint64 begin = m_Span.begin + qint64(offset);
        return {begin, begin + qint64(std::min<uint64_t>(bytes, uint64_t(m_Span.end - begin)))};
    }

    void Claim(const STiffDirectory &d, EClaimRole role, const QString &picture, bool firstDirectory)
    {
        if (m_Use == ETiffUse::ExifBlock) {
            if (d.jpegOffset && d.jpegBytes)
                m_Claims.Embed(Within(d.jpegOffset, d.jpegBytes), m_ThumbnailRole,
                               QStringLiteral("the EXIF thumbnail of %1").arg(picture));
            return;
        }
        m_Claims.Add(role, d.width, d.height, LeastBytes(d), uint64_t(m_Span.Size()),
                     QStringLiteral("the picture of %1").arg(picture));
        // JPEG streams a reader decodes as pictures of their own: a preview, or the JPEG a
        // strip holds, whose own header the decoder follows.
        if (d.jpegOffset && d.jpegBytes)
            m_Claims.Embed(Within(d.jpegOffset, d.jpegBytes), role, QStringLiteral("the JPEG of %1").arg(picture));
        const bool jpeg = d.compression == 6 || d.compression == 7 || d.compression == 34892;
        if (jpeg && d.firstStrip && d.firstStripBytes) {
            const SByteSpan strip = Within(d.firstStrip, d.firstStripBytes);
            if (m_File.Read(strip, strip.begin, 2) == QByteArray("\xFF\xD8", 2))
                m_Claims.Embed(strip, role, QStringLiteral("the JPEG strip of %1").arg(picture));
        }
        if (firstDirectory && m_Use == ETiffUse::Picture && d.photoshopOffset && d.photoshopBytes)
            photoshopResourceClaims(m_File, Within(d.photoshopOffset, d.photoshopBytes), EClaimRole::Thumbnail,
                                    m_Claims);
    }

    CClaimFile &m_File;
    const SByteSpan m_Span;
    CClaims &m_Claims;
    const ETiffUse m_Use;
    const EClaimRole m_ThumbnailRole;
    bool m_bBigEndian = false;
    bool m_bBig = false;
};

// ---- JPEG ---------------------------------------------------------------------------------

// Where the code of the next marker stands at or after `at`, as the JPEG library finds it:
// anything up to a 0xFF, then any fill bytes 0xFF; -1 at the span's end.
qint64 nextJpegMarker(CClaimFile &file, const SByteSpan &span, qint64 at)
{
    bool afterFF = false;
    while (at < span.end) {
        const QByteArray chunk = file.Read(span, at, 4096);
        if (chunk.isEmpty())
            return -1;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const quint8 byte = quint8(chunk[i]);
            if (byte == 0xFF) {
                afterFF = true;
            } else if (afterFF && byte != 0) {
                return at + i;
            } else {
                afterFF = false;
            }
        }
        at += chunk.size();
    }
    return -1;
}

// The frame header of a JPEG stream: the fewest bytes of entropy-coded data that a sound
// stream of its kind holds for its blocks.
uint64_t jpegLeastBytes(int marker, const QByteArray &frame)
{
    const uint64_t height = claimBig16(frame, 1), width = claimBig16(frame, 3);
    const int components = int(claimByte(frame, 5));
    uint64_t maxH = 1, maxV = 1;
    for (int c = 0; c < components; ++c) {
        const uint64_t sampling = claimByte(frame, 6 + 3 * c + 1);
        maxH = std::max<uint64_t>(maxH, sampling >> 4);
        maxV = std::max<uint64_t>(maxV, sampling & 15);
    }
    uint64_t blocks = 0;
    for (int c = 0; c < components; ++c) {
        const uint64_t sampling = claimByte(frame, 6 + 3 * c + 1);
        const uint64_t h = std::max<uint64_t>(sampling >> 4, 1), v = std::max<uint64_t>(sampling & 15, 1);
        blocks = std::max(blocks, claimCeil(claimCeil(claimProduct(width, h), maxH), 8) *
                                      claimCeil(claimCeil(claimProduct(height, v), maxV), 8));
    }
    switch (marker) {
    case 0xC0: // sequential: a block's DC code and its end of block, a bit each at least
    case 0xC1:
        return blocks / 4;
    case 0xC2: // progressive: the DC scan's bit of every block
        return blocks / 8;
    case 0xC3: // lossless: a bit for every sample
        return claimProduct(width, height) / 8;
    default: // arithmetic coding has no floor
        return 0;
    }
}

void jpegClaims(CClaimFile &file, const SByteSpan &span, EClaimRole role, bool ownFile, const QString &picture,
                CClaims &claims)
{
    if (file.Read(span, span.begin, 2) != QByteArray("\xFF\xD8", 2))
        return;
    // The EXIF thumbnail of the file's own JPEG is read with a header alone as well; that of
    // an embedded JPEG when the embedded one is read.
    const EClaimRole thumbnailRole = ownFile ? EClaimRole::Thumbnail : role;
    bool frameSeen = false;
    qint64 at = span.begin + 2;
    while (!claims.Refused()) {
        at = nextJpegMarker(file, span, at);
        if (at < 0)
            return;
        const int marker = int(claimByte(file.Read(span, at, 1), 0));
        ++at;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return; // the library ends its header at the first scan, and fails on the others
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        const qint64 length = qint64(claimBig16(file.Read(span, at, 2), 0));
        if (length < 2)
            return;
        const SByteSpan segment{at + 2, std::min(span.end, at + length)};
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (frameSeen)
                return; // a second frame header is an error to the library
            frameSeen = true;
            // The hierarchical processes are not decoded at all.
            const bool decoded = (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC9 && marker <= 0xCB);
            const QByteArray header = file.Read(segment, segment.begin, 6 + 3 * 255);
            if (decoded && header.size() >= 6)
                claims.Add(role, claimBig16(header, 3), claimBig16(header, 1), jpegLeastBytes(marker, header),
                           uint64_t(span.end - segment.begin), picture);
        } else if (marker == 0xE1 && file.Read(segment, segment.begin, 6) == QByteArray("Exif\0\0", 6)) {
            CTiffClaims(file, SByteSpan{segment.begin + 6, segment.end}, claims, ETiffUse::ExifBlock, thumbnailRole)
                .Walk();
        }
        at += length;
    }
}

// ---- Photoshop ----------------------------------------------------------------------------

// The thumbnails among Photoshop's image resources: a JPEG each (the format 1), or raw RGB.
void photoshopResourceClaims(CClaimFile &file, const SByteSpan &span, EClaimRole role, CClaims &claims)
{
    qint64 at = span.begin;
    while (at + 12 <= span.end && !claims.Refused()) {
        const QByteArray head = file.Read(span, at, 8);
        if (head.size() < 8)
            return;
        const uint64_t id = claimBig16(head, 4);
        const qint64 name = (1 + qint64(claimByte(head, 6)) + 1) & ~qint64(1); // a padded Pascal text
        const qint64 sizeAt = at + 6 + name;
        const qint64 size = qint64(claimBig32(file.Read(span, sizeAt, 4), 0));
        const qint64 data = sizeAt + 4;
        if (size < 0 || data > span.end)
            return;
        if (id == 1033 || id == 1036) {
            const QByteArray thumbnail = file.Read(span, data, 28);
            const uint64_t width = claimBig32(thumbnail, 4), height = claimBig32(thumbnail, 8);
            const SByteSpan jpeg{data + 28, std::min(span.end, data + size)};
            if (claimBig32(thumbnail, 0) == 1)
                claims.Embed(jpeg, role, QStringLiteral("the Photoshop thumbnail"));
            else
                claims.Add(role, width, height, claimProduct(claimBig32(thumbnail, 12), height),
                           uint64_t(std::max<qint64>(jpeg.Size(), 0)), QStringLiteral("the Photoshop thumbnail"));
        }
        at = data + size + (size & 1);
    }
}

void psdClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray header = file.Read(span, span.begin, 26);
    if (!header.startsWith("8BPS") || header.size() < 26)
        return;
    const bool large = claimBig16(header, 4) == 2; // PSB
    const uint64_t channels = claimBig16(header, 12), height = claimBig32(header, 14), width = claimBig32(header, 18);
    const uint64_t depth = claimBig16(header, 22);
    // The colour mode data, the image resources (with the thumbnails) and the layers, each
    // after its length.
    qint64 at = span.begin + 26;
    at += 4 + qint64(claimBig32(file.Read(span, at, 4), 0));
    const qint64 resources = qint64(claimBig32(file.Read(span, at, 4), 0));
    photoshopResourceClaims(file, SByteSpan{at + 4, std::min(span.end, at + 4 + resources)}, EClaimRole::Thumbnail,
                            claims);
    at += 4 + resources;
    const int layerLength = large ? 8 : 4;
    const QByteArray layers = file.Read(span, at, layerLength);
    const uint64_t layerBytes = large ? claimBig64(layers, 0) : claimBig32(layers, 0);
    const uint64_t raw = claimCeil(claimProduct(claimProduct(claimProduct(width, height), channels), depth), 8);
    // The pixels' compression, where the sections before them lie in the file: raw
    // samples, or run-length rows (a count of each row of each channel, then PackBits).
    uint64_t least = 0;
    if (layerBytes < uint64_t(span.Size()) && at + layerLength + qint64(layerBytes) + 2 <= span.end) {
        at += layerLength + qint64(layerBytes);
        const uint64_t compression = claimBig16(file.Read(span, at, 2), 0);
        if (compression == 0)
            least = raw;
        else if (compression == 1)
            least = claimProduct(claimProduct(height, channels), large ? 4 : 2) + raw / 64;
    }
    claims.Add(EClaimRole::Picture, width, height, least, uint64_t(span.Size()), QStringLiteral("the picture"));
}

// ---- Other formats ------------------------------------------------------------------------

void pngClaims(CClaimFile &file, const SByteSpan &span, EClaimRole role, const QString &picture, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 33);
    if (!head.startsWith("\x89PNG\r\n\x1A\n") || head.mid(12, 4) != "IHDR")
        return;
    const uint64_t width = claimBig32(head, 16), height = claimBig32(head, 20), depth = claimByte(head, 24);
    static constexpr uint64_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t type = claimByte(head, 25);
    const uint64_t channels = type < 7 ? std::max<uint64_t>(kChannels[type], 1) : 1;
    // Each row with its filter byte, deflated: two bits for a match of 258 bytes.
    const uint64_t raw = claimProduct(claimCeil(claimProduct(claimProduct(width, channels), depth), 8) + 1, height);
    claims.Add(role, width, height, raw / 1032, uint64_t(span.Size()), picture);
}

void bmpClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 34);
    if (!head.startsWith("BM") || head.size() < 26)
        return;
    const uint64_t infoSize = claimLittle32(head, 14);
    int64_t width = 0, height = 0;
    uint64_t bits = 0, compression = 0;
    if (infoSize == 12) {
        width = int64_t(claimLittle16(head, 18));
        height = int64_t(claimLittle16(head, 20));
        bits = claimLittle16(head, 24);
    } else {
        width = int32_t(uint32_t(claimLittle32(head, 18)));
        height = int32_t(uint32_t(claimLittle32(head, 22)));
        bits = claimLittle16(head, 28);
        compression = claimLittle32(head, 30);
    }
    if (width <= 0 || height == 0)
        return;
    const uint64_t w = uint64_t(width), h = uint64_t(height < 0 ? -height : height);
    // Rows of whole four-byte words; run-length pictures can end at once.
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    const uint64_t least = plain ? claimProduct(claimCeil(claimProduct(w, bits), 32) * 4, h) : 0;
    claims.Add(EClaimRole::Picture, w, h, least, uint64_t(span.Size()), QStringLiteral("the picture"));
}

void icoClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 22);
    if (head.size() < 22 || claimLittle16(head, 0) != 0 || claimLittle16(head, 4) == 0)
        return;
    // The first icon, which is the one loaded: a PNG, or a bitmap of its colours and its mask.
    const uint64_t bytes = claimLittle32(head, 6 + 8), offset = claimLittle32(head, 6 + 12);
    if (offset >= uint64_t(span.Size()))
        return;
    const SByteSpan icon{span.begin + qint64(offset),
                         span.begin + qint64(offset) +
                             qint64(std::min<uint64_t>(bytes, uint64_t(span.Size()) - offset))};
    const QByteArray info = file.Read(icon, icon.begin, 16);
    if (info.startsWith("\x89PNG")) {
        pngClaims(file, icon, EClaimRole::Picture, QStringLiteral("the first icon"), claims);
        return;
    }
    const int64_t width = int32_t(uint32_t(claimLittle32(info, 4)));
    const int64_t height = int32_t(uint32_t(claimLittle32(info, 8))) / 2;
    if (width <= 0 || height <= 0)
        return;
    const uint64_t w = uint64_t(width), h = uint64_t(height), bits = claimLittle16(info, 14);
    const uint64_t least = claimProduct(claimCeil(claimProduct(w, bits), 32) * 4 + claimCeil(w, 32) * 4, h);
    claims.Add(EClaimRole::Picture, w, h, least, uint64_t(icon.Size()), QStringLiteral("the first icon"));
}

// The numbers of a text header ("P6 640 480 255"), separated by blanks and comments from
// '#' to the end of the line, from `at`; `at` ends behind the last.
std::vector<uint64_t> textHeaderNumbers(const QByteArray &head, qsizetype &at, int count)
{
    std::vector<uint64_t> numbers;
    while (int(numbers.size()) < count && at < head.size()) {
        const char c = head[at];
        if (c == '#') {
            while (at < head.size() && head[at] != '\n' && head[at] != '\r')
                ++at;
        } else if (c >= '0' && c <= '9') {
            uint64_t value = 0;
            for (; at < head.size() && head[at] >= '0' && head[at] <= '9'; ++at)
                value = std::min<uint64_t>(value * 10 + uint64_t(head[at] - '0'), uint64_t(1) << 40);
            numbers.push_back(value);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++at;
        } else {
            return {};
        }
    }
    return int(numbers.size()) == count ? numbers : std::vector<uint64_t>();
}

void pnmClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 4096);
    if (head.size() < 2 || head[0] != 'P')
        return;
    const char kind = head[1];
    qsizetype at = 2;
    if (kind == 'F' || kind == 'f') {
        // PFM: three floats or one a pixel.
        const std::vector<uint64_t> size = textHeaderNumbers(head, at, 2);
        if (size.size() == 2)
            claims.Add(EClaimRole::Picture, size[0], size[1],
                       claimProduct(claimProduct(size[0], size[1]), kind == 'F' ? 12 : 4), uint64_t(span.Size()),
                       QStringLiteral("the picture"));
        return;
    }
    if (kind < '1' || kind > '6')
        return;
    const bool bitmap = kind == '1' || kind == '4';
    const std::vector<uint64_t> numbers = textHeaderNumbers(head, at, bitmap ? 2 : 3);
    if (numbers.empty())
        return;
    const uint64_t width = numbers[0], height = numbers[1], pixels = claimProduct(width, height);
    const uint64_t samples = claimProduct(pixels, kind == '3' || kind == '6' ? 3 : 1);
    uint64_t least = samples; // the plain kinds: a character a sample at least
    if (kind == '4')
        least = claimProduct(claimCeil(width, 8), height);
    else if (kind == '5' || kind == '6')
        least = claimProduct(samples, numbers[2] > 255 ? 2 : 1);
    claims.Add(EClaimRole::Picture, width, height, least, uint64_t(span.Size()), QStringLiteral("the picture"));
}

void hdrClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 64 * 1024);
    if (!head.startsWith("#?"))
        return;
    // The header's lines end at an empty one; the resolution line follows.
    const qsizetype blank = head.indexOf("\n\n");
    if (blank < 0)
        return;
    const qsizetype lineEnd = head.indexOf('\n', blank + 2);
    static const QRegularExpression resolution(QStringLiteral(R"(^-Y\s+(\d{1,12})\s+\+X\s+(\d{1,12}))"));
    const QRegularExpressionMatch match =
        resolution.match(QString::fromLatin1(head.mid(blank + 2, lineEnd < 0 ? 64 : lineEnd - blank - 2)));
    if (!match.hasMatch())
        return;
    const uint64_t height = match.captured(1).toULongLong(), width = match.captured(2).toULongLong();
    // Run-length rows hold four bytes and each of the four components in runs of up to 127
    // bytes, two bytes a run; rows of other widths are stored flat.
    const uint64_t rowBytes = width >= 8 && width <= 0x7FFF ? 4 + 8 * claimCeil(width, 127) : claimProduct(width, 4);
    claims.Add(EClaimRole::Picture, width, height, claimProduct(rowBytes, height), uint64_t(span.Size()),
               QStringLiteral("the picture"));
}

void exrClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 1024 * 1024);
    if (!head.startsWith("\x76\x2F\x31\x01") || head.size() < 8)
        return;
    const bool tiledFile = (claimLittle32(head, 4) & 0x200) != 0;
    int64_t width = 0, height = 0;
    uint64_t compression = 0, tileWidth = 0, tileHeight = 0;
    struct SChannel {
        uint64_t bytes, xSampling, ySampling;
    };
    std::vector<SChannel> channels;
    qsizetype at = 8;
    // Attributes: a name and a type, each ending in a zero, the size and the value, up to
    // an empty name.
    while (at < head.size() && head[at] != 0) {
        const qsizetype nameEnd = head.indexOf('\0', at);
        const qsizetype typeEnd = nameEnd < 0 ? -1 : head.indexOf('\0', nameEnd + 1);
        if (typeEnd < 0 || typeEnd + 5 > head.size())
            break;
        const QByteArray name = head.mid(at, nameEnd - at), type = head.mid(nameEnd + 1, typeEnd - nameEnd - 1);
        const int64_t size = int32_t(uint32_t(claimLittle32(head, typeEnd + 1)));
        const qsizetype value = typeEnd + 5;
        if (size < 0 || value + size > head.size())
            break; // the attributes read so far count
        const QByteArray bytes = head.mid(value, qsizetype(size));
        if (name == "dataWindow" && type == "box2i" && size == 16) {
            width =
                int64_t(int32_t(uint32_t(claimLittle32(bytes, 8)))) - int32_t(uint32_t(claimLittle32(bytes, 0))) + 1;
            height =
                int64_t(int32_t(uint32_t(claimLittle32(bytes, 12)))) - int32_t(uint32_t(claimLittle32(bytes, 4))) + 1;
        } else if (name == "compression" && size == 1) {
            compression = claimByte(bytes, 0);
        } else if (name == "tiles" && size >= 8) {
            tileWidth = claimLittle32(bytes, 0);
            tileHeight = claimLittle32(bytes, 4);
        } else if (name == "channels") {
            // A name, the pixel type (half floats take two bytes, the others four), the
            // linear flag and three reserved bytes, then the sampling across and down.
            for (qsizetype c = 0; c < bytes.size() && bytes[c] != 0 && channels.size() < 1024;) {
                const qsizetype channelEnd = bytes.indexOf('\0', c);
                if (channelEnd < 0)
                    break;
                channels.push_back({claimLittle32(bytes, channelEnd + 1) == 1 ? 2u : 4u,
                                    std::max<uint64_t>(claimLittle32(bytes, channelEnd + 9), 1),
                                    std::max<uint64_t>(claimLittle32(bytes, channelEnd + 13), 1)});
                c = channelEnd + 1 + 16;
            }
        } else if (name == "preview" && size >= 8) {
            // The library allocates the preview's pixels as it reads the attribute.
            claims.Add(EClaimRole::Thumbnail, claimLittle32(bytes, 0), claimLittle32(bytes, 4),
                       claimProduct(claimProduct(claimLittle32(bytes, 0), claimLittle32(bytes, 4)), 4) + 8,
                       uint64_t(size), QStringLiteral("the preview"));
        }
        at = value + size;
    }
    if (width <= 0 || height <= 0)
        return;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    // Every chunk of rows or tile has an offset of eight bytes in the table.
    static constexpr uint64_t kChunkRows[10] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
    // (A tiled file whose tiles were not read has no count of them.)
    uint64_t chunks = 0;
    if (tiledFile && tileWidth && tileHeight)
        chunks = claimProduct(claimCeil(w, tileWidth), claimCeil(h, tileHeight));
    else if (!tiledFile)
        chunks = claimCeil(h, compression < 10 ? kChunkRows[compression] : 1);
    // And no compression packs the samples tighter than its ratio: run-length codes repeat
    // a byte up to 128 times, deflate 258 bytes in two bits, B44 packs 32 bytes into 14
    // (B44A a flat block into 3); the wavelet and DCT codings deflate their coefficients
    // again, which leaves them no useful floor.
    static constexpr uint64_t kRatio[10] = {1, 64, 1032, 1032, 1 << 20, 2048, 2, 16, 1 << 20, 1 << 20};
    uint64_t raw = 0;
    for (const SChannel &channel : channels)
        raw =
            std::min(UINT64_MAX - 1,
                     raw + claimProduct(claimProduct(claimCeil(w, channel.xSampling), claimCeil(h, channel.ySampling)),
                                        channel.bytes));
    const uint64_t least = std::max(claimProduct(chunks, 8), compression < 10 ? raw / kRatio[compression] : 0);
    claims.Add(EClaimRole::Picture, w, h, least, uint64_t(span.Size()), QStringLiteral("the data window"));
}

void targaClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 18);
    if (head.size() < 18)
        return;
    const uint64_t type = claimByte(head, 2), width = claimLittle16(head, 12), height = claimLittle16(head, 14);
    const uint64_t pixelBytes = claimCeil(claimByte(head, 16), 8), pixels = claimProduct(width, height);
    // Run-length packets: a count byte and a pixel for up to 128 pixels.
    const uint64_t least = type >= 9 ? claimCeil(pixels, 128) * (1 + pixelBytes) : claimProduct(pixels, pixelBytes);
    claims.Add(EClaimRole::Picture, width, height, least, uint64_t(span.Size()), QStringLiteral("the picture"));
}

void pcxClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 68);
    if (head.size() < 68 || claimByte(head, 0) != 0x0A)
        return;
    const uint64_t bits = claimByte(head, 3), planes = std::max<uint64_t>(claimByte(head, 65), 1);
    const uint64_t xMin = claimLittle16(head, 4), yMin = claimLittle16(head, 6);
    const uint64_t xMax = claimLittle16(head, 8), yMax = claimLittle16(head, 10);
    if (xMax < xMin || yMax < yMin)
        return;
    const uint64_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    const uint64_t lineBytes = std::max(claimLittle16(head, 66), claimCeil(width * bits, 8));
    const uint64_t raw = claimProduct(claimProduct(lineBytes, planes), height);
    // Run-length: two bytes repeat one up to 63 times.
    claims.Add(EClaimRole::Picture, width, height, claimByte(head, 2) == 1 ? raw / 32 : raw, uint64_t(span.Size()),
               QStringLiteral("the picture"));
}

void rasClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 32);
    if (head.size() < 32 || claimBig32(head, 0) != 0x59A66A95)
        return;
    const uint64_t width = claimBig32(head, 4), height = claimBig32(head, 8), depth = claimBig32(head, 12);
    const uint64_t raw = claimProduct(claimCeil(claimProduct(width, depth), 16) * 2, height);
    // Run-length: three bytes repeat one up to 256 times.
    claims.Add(EClaimRole::Picture, width, height, claimBig32(head, 20) == 2 ? raw / 85 : raw, uint64_t(span.Size()),
               QStringLiteral("the picture"));
}

void cutClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 6);
    if (head.size() < 6)
        return;
    const uint64_t width = claimLittle16(head, 0), height = claimLittle16(head, 2);
    // Each row a length, then runs of up to 127 pixels in two bytes.
    claims.Add(EClaimRole::Picture, width, height, claimProduct(height, 2) + claimProduct(width, height) / 64,
               uint64_t(span.Size()), QStringLiteral("the picture"));
}

void xpmClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 64 * 1024);
    // The first text of the array: width, height, colours and characters a pixel.
    static const QRegularExpression values(QStringLiteral(R"(\{[^"]*"\s*(\d{1,12})\s+(\d{1,12})\s+\d+\s+(\d{1,6}))"));
    const QRegularExpressionMatch match = values.match(QString::fromLatin1(head));
    if (!match.hasMatch())
        return;
    const uint64_t width = match.captured(1).toULongLong(), height = match.captured(2).toULongLong();
    const uint64_t characters = std::max<uint64_t>(match.captured(3).toULongLong(), 1);
    claims.Add(EClaimRole::Picture, width, height, claimProduct(claimProduct(width, height), characters),
               uint64_t(span.Size()), QStringLiteral("the picture"));
}

void webpClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 12);
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WEBP")
        return;
    // The canvas of an extended file, then the first picture's own frame header.
    for (qint64 at = span.begin + 12; at + 8 <= span.end && !claims.Refused();) {
        const QByteArray chunk = file.Read(span, at, 8 + 16);
        const QByteArray kind = chunk.left(4);
        const qint64 size = qint64(claimLittle32(chunk, 4));
        const qsizetype data = 8;
        if (kind == "VP8X") {
            const auto little24 = [&chunk](qsizetype at) {
                return claimLittle16(chunk, at) | claimByte(chunk, at + 2) << 16;
            };
            if (chunk.size() >= data + 10)
                claims.Add(EClaimRole::Picture, little24(data + 4) + 1, little24(data + 7) + 1, 0, 0,
                           QStringLiteral("the canvas"));
        } else if (kind == "VP8 ") {
            claims.Add(EClaimRole::Picture, claimLittle16(chunk, data + 6) & 0x3FFF,
                       claimLittle16(chunk, data + 8) & 0x3FFF, 0, 0, QStringLiteral("the picture"));
            return;
        } else if (kind == "VP8L") {
            const uint64_t bits = claimLittle32(chunk, data + 1);
            claims.Add(EClaimRole::Picture, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, 0, 0,
                       QStringLiteral("the picture"));
            return;
        }
        at += 8 + size + (size & 1);
    }
}

void jxrClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    const QByteArray head = file.Read(span, span.begin, 8);
    if (!head.startsWith("II\xBC"))
        return;
    const uint64_t directory = claimLittle32(head, 4);
    if (directory >= uint64_t(span.Size()))
        return;
    const qint64 at = span.begin + qint64(directory);
    const uint64_t count = std::min<uint64_t>(claimLittle16(file.Read(span, at, 2), 0), 4096);
    const QByteArray table = file.Read(span, at + 2, qint64(count) * 12);
    uint64_t width = 0, height = 0;
    for (qsizetype e = 0; e + 12 <= table.size(); e += 12) {
        const uint64_t tag = claimLittle16(table, e), type = claimLittle16(table, e + 2);
        const uint64_t value = type == 3 ? claimLittle16(table, e + 8) : claimLittle32(table, e + 8);
        if (tag == 0xBC80)
            width = value;
        else if (tag == 0xBC81)
            height = value;
    }
    claims.Add(EClaimRole::Picture, width, height, 0, 0, QStringLiteral("the picture"));
}

void jngClaims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    if (file.Read(span, span.begin, 8) != QByteArray("\x8BJNG\r\n\x1A\n", 8))
        return;
    for (qint64 at = span.begin + 8; at + 12 <= span.end && !claims.Refused();) {
        const QByteArray chunk = file.Read(span, at, 16);
        const qint64 length = qint64(claimBig32(chunk, 0));
        const QByteArray kind = chunk.mid(4, 4);
        if (kind == "JHDR") {
            claims.Add(EClaimRole::Picture, claimBig32(chunk, 8), claimBig32(chunk, 12), 0, 0,
                       QStringLiteral("the picture"));
        } else if (kind == "JDAT") {
            // The JPEG stream runs on through the following JDAT chunks.
            claims.Embed(SByteSpan{at + 8, span.end}, EClaimRole::Picture, QStringLiteral("the JPEG stream"));
            return;
        }
        at += 12 + length;
    }
}

// False when no code stream with a picture size starts at `at`.
bool jpeg2000CodestreamClaims(CClaimFile &file, const SByteSpan &span, qint64 at, CClaims &claims)
{
    // SOC and SIZ markers, the reference grid, the image offset, the tiles and the
    // components, each of which the decoder allocates at the picture's size.
    const QByteArray siz = file.Read(span, at, 44);
    if (claimBig32(siz, 0) != 0xFF4FFF51 || siz.size() < 44)
        return false;
    const uint64_t right = claimBig32(siz, 8), bottom = claimBig32(siz, 12);
    const uint64_t left = claimBig32(siz, 16), top = claimBig32(siz, 20);
    if (left >= right || top >= bottom)
        return false;
    const uint64_t components = claimBig16(siz, 40);
    claims.Add(EClaimRole::Picture, right - left, bottom - top, 0, 0, QStringLiteral("the code stream"),
               claimCeil(std::max<uint64_t>(components, 1), 4));
    return true;
}

void jp2Claims(CClaimFile &file, const SByteSpan &span, CClaims &claims)
{
    // Boxes of a length and a name; the header box holds the image header box, the code
    // stream box the code stream, whose own header the decoder follows.
    bool sized = false;
    for (qint64 at = span.begin; at + 8 <= span.end && !claims.Refused();) {
        const QByteArray box = file.Read(span, at, 24);
        uint64_t length = claimBig32(box, 0);
        qint64 data = at + 8;
        if (length == 1) {
            length = claimBig64(box, 8);
            data += 8;
        } else if (length == 0) {
            length = uint64_t(span.end - at);
        }
        const QByteArray type = box.mid(4, 4);
        if (type == "jp2h") {
            at = data;
            continue;
        }
        if (type == "ihdr") {
            const QByteArray header = file.Read(span, data, 10);
            claims.Add(EClaimRole::Picture, claimBig32(header, 4), claimBig32(header, 0), 0, 0,
                       QStringLiteral("the image header"), claimCeil(std::max<uint64_t>(claimBig16(header, 8), 1), 4));
            sized = true;
        } else if (type == "jp2c") {
            sized = jpeg2000CodestreamClaims(file, span, data, claims) || sized;
            break;
        }
        if (length < uint64_t(data - at) || length > uint64_t(span.end - at))
            break;
        at += qint64(length);
    }
    if (!sized)
        claims.NoSize(EClaimRole::Picture, QStringLiteral("the picture"));
}

// What the header of one of the formats FreeImage reads no header of without the pixels
// claims: the size, and the fewest bytes a file of that size has (0 where compression
// leaves no useful floor). head holds the file's first bytes.
struct SClaimedSize {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t leastBytes = 0;
};

std::optional<SClaimedSize> claimedSizeOf(FREE_IMAGE_FORMAT format, const QByteArray &head)
{
    switch (format) {
    case FIF_SGI: {
        if (claimBig16(head, 0) != 474 || head.size() < 12)
            return std::nullopt;
        const uint64_t rle = quint8(head[2]), bytesPerChannel = quint8(head[3]), dimensions = claimBig16(head, 4);
        const uint64_t width = claimBig16(head, 6);
        const uint64_t height = dimensions < 2 ? 1 : claimBig16(head, 8);
        const uint64_t channels = dimensions < 3 ? 1 : claimBig16(head, 10);
        // Run-length files start with a table of two 4-byte entries a row and channel.
        return SClaimedSize{width, height,
                            512 + (rle ? 8 * height * channels : width * height * channels * bytesPerChannel)};
    }
    case FIF_GIF: {
        if (!head.startsWith("GIF8") || head.size() < 13)
            return std::nullopt;
        SClaimedSize claim{claimLittle16(head, 6), claimLittle16(head, 8), 0};
        // The first picture's own size, which FreeImage allocates, after the extensions.
        const quint8 flags = quint8(head[10]);
        qsizetype at = 13 + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0);
        while (at < head.size() && head[at] == '!') {
            at += 2;
            while (at < head.size() && head[at] != 0)
                at += quint8(head[at]) + 1;
            ++at;
        }
        if (at + 9 > head.size() || head[at] != ',')
            return std::nullopt;
        claim.width = std::max(claim.width, claimLittle16(head, at + 5));
        claim.height = std::max(claim.height, claimLittle16(head, at + 7));
        return claim;
    }
    case FIF_WBMP: {
        // Type, fixed header, width and height, each a number of 7-bit groups.
        qsizetype at = 0;
        uint64_t fields[4] = {};
        for (uint64_t &field : fields) {
            for (int group = 0;; ++group) {
                if (at >= head.size() || group > 4)
                    return std::nullopt;
                const quint8 byte = quint8(head[at++]);
                field = field << 7 | (byte & 0x7F);
                if (!(byte & 0x80))
                    break;
            }
        }
        return SClaimedSize{fields[2], fields[3], uint64_t(at) + (fields[2] + 7) / 8 * fields[3]};
    }
    case FIF_XBM: {
        // "#define name_width 16" and "#define name_height 16"; every byte of pixels takes
        // at least a character of text.
        static const QRegularExpression width(QStringLiteral(R"(#define\s+\S*width\s+(\d+))"));
        static const QRegularExpression height(QStringLiteral(R"(#define\s+\S*height\s+(\d+))"));
        const QString text = QString::fromLatin1(head);
        const QRegularExpressionMatch w = width.match(text), h = height.match(text);
        if (!w.hasMatch() || !h.hasMatch())
            return std::nullopt;
        const uint64_t columns = w.captured(1).left(12).toULongLong(), rows = h.captured(1).left(12).toULongLong();
        return SClaimedSize{columns, rows, (columns + 7) / 8 * rows};
    }
    case FIF_DDS: {
        if (!head.startsWith("DDS ") || head.size() < 20)
            return std::nullopt;
        const uint64_t height = claimLittle32(head, 12), width = claimLittle32(head, 16);
        // The densest encoding stores a block of 4 x 4 pixels in 8 bytes.
        return SClaimedSize{width, height, 128 + (width + 3) / 4 * ((height + 3) / 4) * 8};
    }
    case FIF_IFF: {
        // "FORM", its length and kind, then chunks of a name, a length and the data.
        for (qsizetype at = 12; at + 12 <= head.size();) {
            const uint64_t length = claimBig32(head, at + 4);
            if (head.mid(at, 4) == "BMHD")
                return SClaimedSize{claimBig16(head, at + 8), claimBig16(head, at + 10), 0};
            if (length > uint64_t(head.size()))
                break;
            at += 8 + qsizetype(length) + qsizetype(length & 1);
        }
        return std::nullopt;
    }
    case FIF_MNG: {
        // The frame size, and the size of the first picture, which FreeImage reads.
        std::optional<SClaimedSize> claim;
        for (qsizetype at = 8; at + 16 <= head.size();) {
            const uint64_t length = claimBig32(head, at);
            const QByteArray type = head.mid(at + 4, 4);
            if (type == "MHDR" || type == "IHDR" || type == "JHDR") {
                claim = SClaimedSize{std::max(claimBig32(head, at + 8), claim ? claim->width : 0),
                                     std::max(claimBig32(head, at + 12), claim ? claim->height : 0), 0};
                if (type != "MHDR")
                    break;
            }
            if (length > uint64_t(head.size()))
                break;
            at += 12 + qsizetype(length); // length, name, data and check sum
        }
        return claim;
    }
    case FIF_PICT: {
        // A 512-byte header for the application, the picture's length, then its frame.
        if (head.size() < 522)
            return std::nullopt;
        const auto coordinate = [&](qsizetype at) { return int64_t(int16_t(claimBig16(head, at))); };
        const int64_t top = coordinate(514), left = coordinate(516), bottom = coordinate(518), right = coordinate(520);
        if (bottom <= top || right <= left)
            return std::nullopt;
        return SClaimedSize{uint64_t(right - left), uint64_t(bottom - top), 0};
    }
    default:
        // KOALA and Photo CD pictures have a fixed size.
        return SClaimedSize{};
    }
}

bool isTiffBuilt(CClaimFile &file)
{
    const QByteArray head = file.Read(file.Whole(), 0, 4);
    return head.startsWith("II") || head.startsWith("MM");
}

} // namespace

SPictureClaimCheck CheckPictureClaims(FREE_IMAGE_FORMAT format, QIODevice &device, bool headerOnly)
{
    CClaimFile file(device);
    // Where FreeImage reads no header alone, it ignores the flag and decodes the picture.
    CClaims claims(headerOnly && FreeImage_FIFSupportsNoPixels(format));
    const SByteSpan whole = file.Whole();
    const QString picture = QStringLiteral("the picture");
    switch (format) {
    case FIF_TIFF:
        CTiffClaims(file, whole, claims, ETiffUse::Picture).Walk();
        break;
    case FIF_RAW:
        // The RAW files built as TIFFs; the RAW reader bounds the others itself.
        if (isTiffBuilt(file))
            CTiffClaims(file, whole, claims, ETiffUse::Raw).Walk();
        break;
    case FIF_JPEG:
        jpegClaims(file, whole, EClaimRole::Picture, true, picture, claims);
        break;
    case FIF_PNG:
        pngClaims(file, whole, EClaimRole::Picture, picture, claims);
        break;
    case FIF_JNG:
        jngClaims(file, whole, claims);
        break;
    case FIF_BMP:
        bmpClaims(file, whole, claims);
        break;
    case FIF_ICO:
        icoClaims(file, whole, claims);
        break;
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_PFM:
        pnmClaims(file, whole, claims);
        break;
    case FIF_HDR:
        hdrClaims(file, whole, claims);
        break;
    case FIF_EXR:
        exrClaims(file, whole, claims);
        break;
    case FIF_TARGA:
        targaClaims(file, whole, claims);
        break;
    case FIF_PCX:
        pcxClaims(file, whole, claims);
        break;
    case FIF_RAS:
        rasClaims(file, whole, claims);
        break;
    case FIF_CUT:
        cutClaims(file, whole, claims);
        break;
    case FIF_XPM:
        xpmClaims(file, whole, claims);
        break;
    case FIF_PSD:
        psdClaims(file, whole, claims);
        break;
    case FIF_WEBP:
        webpClaims(file, whole, claims);
        break;
    case FIF_JXR:
        jxrClaims(file, whole, claims);
        break;
    case FIF_JP2:
        jp2Claims(file, whole, claims);
        break;
    case FIF_J2K:
        if (!jpeg2000CodestreamClaims(file, whole, 0, claims))
            claims.NoSize(EClaimRole::Picture, picture);
        break;
    case FIF_PCD:
    case FIF_KOALA:
    case FIF_PICT:
    case FIF_SGI:
    case FIF_GIF:
    case FIF_WBMP:
    case FIF_XBM:
    case FIF_DDS:
    case FIF_IFF:
    case FIF_MNG: {
        // Formats whose decoders allocate before they look at the data: without a size
        // the file is refused.
        const std::optional<SClaimedSize> claim = claimedSizeOf(format, file.Read(whole, 0, 64 * 1024));
        if (!claim)
            claims.NoSize(EClaimRole::Picture, picture);
        else
            claims.Add(EClaimRole::Picture, claim->width, claim->height, claim->leastBytes, uint64_t(whole.Size()),
                       picture);
        break;
    }
    default:
        break;
    }
    CClaims::SEmbedded embedded;
    while (claims.NextEmbedded(&embedded))
        jpegClaims(file, embedded.span, embedded.role, false, embedded.picture, claims);
    return claims.Result();
}

QString PictureClaimLogText(const SPictureClaimCheck &check)
{
    switch (check.result) {
    case EPictureClaim::Bounded:
        return QString();
    case EPictureClaim::TooLarge:
        return QStringLiteral("%1 x %2 pixels claimed by %3, at most %4 are loaded")
            .arg(check.width)
            .arg(check.height)
            .arg(check.picture)
            .arg(kLargestPixelCount);
    case EPictureClaim::Unheld:
        return QStringLiteral("%1 x %2 pixels claimed by %3 in %4 bytes, at least %5 are needed")
            .arg(check.width)
            .arg(check.height)
            .arg(check.picture)
            .arg(check.heldBytes)
            .arg(check.leastBytes);
    case EPictureClaim::NoSize:
        return QStringLiteral("The header gives no picture size");
    }
    return QString();
}
