#include "files/tiff_exif.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace
{

struct STiffExifTag {
    uint16_t id;
    const char *key;
};

// The first directory's tags.
constexpr std::array<STiffExifTag, 5> kMainTags = {{
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
}};

// The EXIF directory's tags about the shot.
constexpr std::array<STiffExifTag, 14> kExifTags = {{
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x8822, "ExposureProgram"},
    {0x8827, "ISOSpeedRatings"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9207, "MeteringMode"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0xA405, "FocalLengthIn35mmFilm"},
    {0xA434, "LensModel"},
}};

constexpr uint16_t kExifDirectoryTag = 0x8769;
// No shooting datum is longer; a longer value is a damaged entry.
constexpr uint32_t kMaxValueBytes = 4096;

// Bytes of one component of each TIFF type (1..12); 0 for types that are not read.
uint32_t ComponentBytes(uint16_t type)
{
    static constexpr std::array<uint8_t, 13> kBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < kBytes.size() ? kBytes[type] : 0;
}

class CTiffReader
{
public:
    explicit CTiffReader(QFile &file) : m_File(file) {}

    bool ReadHeader(uint32_t *firstDirectory)
    {
        const QByteArray header = Read(0, 8);
        if (header.size() != 8)
            return false;
        if (header.startsWith("II"))
            m_bBigEndian = false;
        else if (header.startsWith("MM"))
            m_bBigEndian = true;
        else
            return false;
        if (Number(header.constData() + 2, 2) != 42)
            return false;
        *firstDirectory = uint32_t(Number(header.constData() + 4, 4));
        return true;
    }

    // The entries of the directory at offset as (tag, type, count, value bytes in the
    // machine's order); the EXIF directory's offset, when the directory names one.
    struct SEntry {
        uint16_t tag, type;
        uint32_t count;
        QByteArray value;
    };
    std::vector<SEntry> ReadDirectory(uint32_t offset, uint32_t *exifDirectory)
    {
        std::vector<SEntry> entries;
        const QByteArray countBytes = Read(offset, 2);
        if (countBytes.size() != 2)
            return entries;
        const uint32_t count = uint32_t(Number(countBytes.constData(), 2));
        const QByteArray table = Read(qint64(offset) + 2, qint64(count) * 12);
        for (uint32_t i = 0; i + 1 <= count && qint64(i + 1) * 12 <= table.size(); ++i) {
            const char *entry = table.constData() + i * 12;
            SEntry read;
            read.tag = uint16_t(Number(entry, 2));
            read.type = uint16_t(Number(entry + 2, 2));
            read.count = uint32_t(Number(entry + 4, 4));
            const uint32_t size = ComponentBytes(read.type);
            if (size == 0 || read.count == 0 || read.count > kMaxValueBytes / size)
                continue;
            const uint32_t bytes = size * read.count;
            if (read.tag == kExifDirectoryTag && exifDirectory && (read.type == 4 || read.type == 13)) {
                *exifDirectory = uint32_t(Number(entry + 8, 4));
                continue;
            }
            read.value = bytes <= 4 ? QByteArray(entry + 8, bytes) : Read(Number(entry + 8, 4), bytes);
            if (read.value.size() != qsizetype(bytes))
                continue;
            if (m_bBigEndian)
                SwapComponents(read.value, read.type == 5 || read.type == 10 ? 4 : size);
            entries.push_back(read);
        }
        return entries;
    }

private:
    QByteArray Read(qint64 offset, qint64 length)
    {
        if (offset < 0 || length < 0 || offset + length > m_File.size() || !m_File.seek(offset))
            return QByteArray();
        return m_File.read(length);
    }

    qint64 Number(const char *bytes, int length) const
    {
        qint64 value = 0;
        for (int i = 0; i < length; ++i) {
            const int at = m_bBigEndian ? i : length - 1 - i;
            value = (value << 8) | uint8_t(bytes[at]);
        }
        return value;
    }

    // The components of a big-endian value into the machine's (little-endian) order.
    static void SwapComponents(QByteArray &value, uint32_t size)
    {
        if (size < 2)
            return;
        for (qsizetype at = 0; at + qsizetype(size) <= value.size(); at += size)
            std::reverse(value.begin() + at, value.begin() + at + size);
    }

    QFile &m_File;
    bool m_bBigEndian = false;
};

template <size_t N>
int AddTags(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const std::array<STiffExifTag, N> &known,
            const std::vector<CTiffReader::SEntry> &entries)
{
    int added = 0;
    for (const CTiffReader::SEntry &entry : entries)
        for (const STiffExifTag &tag : known) {
            if (tag.id != entry.tag)
                continue;
            FITAG *made = FreeImage_CreateTag();
            if (!made)
                return added;
            FreeImage_SetTagKey(made, tag.key);
            FreeImage_SetTagID(made, tag.id);
            FreeImage_SetTagType(made, FREE_IMAGE_MDTYPE(entry.type));
            FreeImage_SetTagCount(made, entry.count);
            FreeImage_SetTagLength(made, DWORD(entry.value.size()));
            FreeImage_SetTagValue(made, entry.value.constData());
            added += FreeImage_SetMetadata(model, bitmap, tag.key, made) ? 1 : 0;
            FreeImage_DeleteTag(made);
        }
    return added;
}

} // namespace

int ReadTiffExifTags(const QString &path, FIBITMAP *bitmap)
{
    QFile file(path);
    if (!bitmap || !file.open(QIODevice::ReadOnly))
        return 0;
    CTiffReader reader(file);
    uint32_t first = 0;
    if (!reader.ReadHeader(&first))
        return 0;
    uint32_t exif = 0;
    int added = AddTags(bitmap, FIMD_EXIF_MAIN, kMainTags, reader.ReadDirectory(first, &exif));
    if (exif != 0 && exif != first)
        added += AddTags(bitmap, FIMD_EXIF_EXIF, kExifTags, reader.ReadDirectory(exif, nullptr));
    return added;
}
