#include "files/tiff_exif.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// TIFF's value types as far as they are read here.
enum ETiffType : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffSignedRational = 10,
    kTiffIfd = 13,
};

// What a tag's value must be for the text FreeImage makes of its tag.
enum class ETiffValue {
    Text,           // an ASCII text, given its zero where it lacks one
    Short,          // also taken from a BYTE or LONG number that fits a SHORT
    Rational,       // an unsigned fraction only
    SignedRational, // also taken from an unsigned RATIONAL
};

struct STiffExifTag {
    uint16_t id;
    const char *key;
    ETiffValue value;
};

// The first directory's tags.
constexpr std::array<STiffExifTag, 5> kMainTags = {{
    {0x010F, "Make", ETiffValue::Text},
    {0x0110, "Model", ETiffValue::Text},
    {0x0131, "Software", ETiffValue::Text},
    {0x0132, "DateTime", ETiffValue::Text},
    {0x013B, "Artist", ETiffValue::Text},
}};

// The EXIF directory's tags about the shot.
constexpr std::array<STiffExifTag, 14> kExifTags = {{
    {0x829A, "ExposureTime", ETiffValue::Rational},
    {0x829D, "FNumber", ETiffValue::Rational},
    {0x8822, "ExposureProgram", ETiffValue::Short},
    {0x8827, "ISOSpeedRatings", ETiffValue::Short},
    {0x9003, "DateTimeOriginal", ETiffValue::Text},
    {0x9004, "DateTimeDigitized", ETiffValue::Text},
    {0x9201, "ShutterSpeedValue", ETiffValue::SignedRational},
    {0x9202, "ApertureValue", ETiffValue::Rational},
    {0x9204, "ExposureBiasValue", ETiffValue::SignedRational},
    {0x9207, "MeteringMode", ETiffValue::Short},
    {0x9209, "Flash", ETiffValue::Short},
    {0x920A, "FocalLength", ETiffValue::Rational},
    {0xA405, "FocalLengthIn35mmFilm", ETiffValue::Short},
    {0xA434, "LensModel", ETiffValue::Text},
}};

constexpr uint16_t kExifDirectoryTag = 0x8769;
constexpr qint64 kEntryBytes = 12;
// No shooting datum is longer; a longer value is a damaged entry.
constexpr uint32_t kMaxValueBytes = 4096;

// Bytes of one component of each TIFF type (1..13); 0 for types that are not read.
uint32_t ComponentBytes(uint16_t type)
{
    static constexpr std::array<uint8_t, 14> kBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < kBytes.size() ? kBytes[type] : 0;
}

// One directory entry of a known tag: its type, count and value bytes in the machine's order.
struct STiffEntry {
    const STiffExifTag *known = nullptr;
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray value;
};

class CTiffReader
{
public:
    explicit CTiffReader(QIODevice &device) : m_Device(device), m_Size(device.size()) {}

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

    // The entries of the known tags in the directory at offset, and the EXIF directory's
    // offset when the directory names one (as a LONG or an IFD). A directory whose count
    // of entries overstates the file holds the entries that lie whole in it.
    template <size_t N>
    std::vector<STiffEntry> ReadDirectory(uint32_t offset, const std::array<STiffExifTag, N> &known,
                                          uint32_t *exifDirectory)
    {
        std::vector<STiffEntry> entries;
        const QByteArray countBytes = Read(offset, 2);
        if (countBytes.size() != 2)
            return entries;
        const qint64 stated = Number(countBytes.constData(), 2);
        const qint64 tableStart = qint64(offset) + 2;
        const qint64 held = std::min(stated, (m_Size - tableStart) / kEntryBytes);
        const QByteArray table = Read(tableStart, held * kEntryBytes);
        for (qint64 at = 0; at + kEntryBytes <= table.size(); at += kEntryBytes) {
            const char *entry = table.constData() + at;
            const uint16_t tag = uint16_t(Number(entry, 2));
            STiffEntry read;
            read.type = uint16_t(Number(entry + 2, 2));
            read.count = uint32_t(Number(entry + 4, 4));
            if (tag == kExifDirectoryTag) {
                if (exifDirectory && read.count == 1 && (read.type == kTiffLong || read.type == kTiffIfd))
                    *exifDirectory = uint32_t(Number(entry + 8, 4));
                continue;
            }
            const auto found =
                std::find_if(known.begin(), known.end(), [tag](const STiffExifTag &t) { return t.id == tag; });
            const uint32_t size = ComponentBytes(read.type);
            if (found == known.end() || size == 0 || read.count == 0 || read.count > kMaxValueBytes / size)
                continue;
            const qint64 bytes = qint64(size) * read.count;
            read.known = &*found;
            read.value = bytes <= 4 ? QByteArray(entry + 8, bytes) : Read(Number(entry + 8, 4), bytes);
            if (read.value.size() != bytes)
                continue;
            if (m_bBigEndian)
                SwapComponents(read.value, read.type == kTiffRational || read.type == kTiffSignedRational ? 4 : size);
            entries.push_back(read);
        }
        return entries;
    }

private:
    QByteArray Read(qint64 offset, qint64 length)
    {
        if (offset < 0 || length < 0 || offset > m_Size || length > m_Size - offset || !m_Device.seek(offset))
            return QByteArray();
        return m_Device.read(length);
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

    QIODevice &m_Device;
    const qint64 m_Size;
    bool m_bBigEndian = false;
};

// The entry's value as its tag must be: false when it cannot be taken as that.
bool ConformToTag(STiffEntry &entry)
{
    switch (entry.known->value) {
    case ETiffValue::Text:
        if (entry.type != kTiffAscii)
            return false;
        // FreeImage and the metadata's readers take a text to its zero.
        if (!entry.value.endsWith('\0')) {
            entry.value.append('\0');
            ++entry.count;
        }
        return true;
    case ETiffValue::Short: {
        if (entry.type == kTiffShort)
            return true;
        if (entry.type != kTiffByte && entry.type != kTiffLong)
            return false;
        QByteArray shorts(qsizetype(entry.count) * 2, '\0');
        for (uint32_t i = 0; i < entry.count; ++i) {
            uint32_t number = 0;
            if (entry.type == kTiffByte)
                number = uint8_t(entry.value[i]);
            else
                std::memcpy(&number, entry.value.constData() + i * 4, sizeof number);
            if (number > 0xFFFF)
                return false;
            const uint16_t shortNumber = uint16_t(number);
            std::memcpy(shorts.data() + i * 2, &shortNumber, sizeof shortNumber);
        }
        entry.value = shorts;
        entry.type = kTiffShort;
        return true;
    }
    case ETiffValue::Rational:
        return entry.type == kTiffRational;
    case ETiffValue::SignedRational:
        return entry.type == kTiffSignedRational || entry.type == kTiffRational;
    }
    return false;
}

int AddTags(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, std::vector<STiffEntry> entries)
{
    int added = 0;
    for (STiffEntry &entry : entries) {
        if (!ConformToTag(entry))
            continue;
        FITAG *made = FreeImage_CreateTag();
        if (!made)
            return added;
        FreeImage_SetTagKey(made, entry.known->key);
        FreeImage_SetTagID(made, entry.known->id);
        FreeImage_SetTagType(made, FREE_IMAGE_MDTYPE(entry.type));
        FreeImage_SetTagCount(made, entry.count);
        FreeImage_SetTagLength(made, DWORD(entry.value.size()));
        if (FreeImage_SetTagValue(made, entry.value.constData()))
            added += FreeImage_SetMetadata(model, bitmap, entry.known->key, made) ? 1 : 0;
        FreeImage_DeleteTag(made);
    }
    return added;
}

} // namespace

int ReadTiffExifTags(QIODevice &device, FIBITMAP *bitmap)
{
    if (!bitmap || !device.isReadable() || device.isSequential())
        return 0;
    CTiffReader reader(device);
    uint32_t first = 0;
    if (!reader.ReadHeader(&first))
        return 0;
    // Only the first directory names the EXIF directory: a link back to the first, or
    // from the EXIF directory anywhere, leads no further.
    uint32_t exif = 0;
    int added = AddTags(bitmap, FIMD_EXIF_MAIN, reader.ReadDirectory(first, kMainTags, &exif));
    std::vector<STiffEntry> shot;
    if (exif != 0 && exif != first)
        shot = reader.ReadDirectory(exif, kExifTags, nullptr);
    // TIFF/EP puts the shooting data into the first directory itself: a datum the EXIF
    // directory does not hold is taken from there, into the first directory's model.
    std::vector<STiffEntry> firstShot = reader.ReadDirectory(first, kExifTags, nullptr);
    firstShot.erase(std::remove_if(firstShot.begin(), firstShot.end(),
                                   [&shot](const STiffEntry &entry) {
                                       return std::any_of(shot.begin(), shot.end(), [&entry](const STiffEntry &e) {
                                           return e.known->id == entry.known->id;
                                       });
                                   }),
                    firstShot.end());
    added += AddTags(bitmap, FIMD_EXIF_EXIF, shot);
    added += AddTags(bitmap, FIMD_EXIF_MAIN, firstShot);
    return added;
}

int ReadTiffExifTags(const QString &path, FIBITMAP *bitmap)
{
    QFile file(path);
    if (!bitmap || !file.open(QIODevice::ReadOnly))
        return 0;
    return ReadTiffExifTags(file, bitmap);
}
