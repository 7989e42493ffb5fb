#pragma once
// Shared by the document-model tests: RAW development settings registered for a test,
// a writer of small TIFF structures (EXIF blocks of JPEG files and DNG RAW files), and
// files written through FreeImage.

#include "app/files/file_test_support.h"

#include "model/raw_import_settings.h"
#include "model/raw_module_data.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm_test
{

// A RAW value block with every value at the point where its stage does nothing.
inline SRawModuleData neutralRawBlock()
{
    SRawModuleData block;
    for (int id = 0; id < SRawModuleData::eVALUEFLOAT_COUNT; ++id)
        block.SetFloat(id, 0.0f);
    const int half[] = {SRawModuleData::eWHITEBALANCE_RED,
                        SRawModuleData::eWHITEBALANCE_GREEN,
                        SRawModuleData::eWHITEBALANCE_BLUE,
                        SRawModuleData::eEXPOSE_EV,
                        SRawModuleData::eEXPOSE_EV_FINE,
                        SRawModuleData::eEXPOSE_GAMMA,
                        SRawModuleData::eEXPOSE_DYN_BRIGHTNESS,
                        SRawModuleData::eEXPOSE_CONTRAST,
                        SRawModuleData::eEXPOSE_SHADOWS,
                        SRawModuleData::eEXPOSE_LIGHTS,
                        SRawModuleData::eEXPOSE_SOFTCONTRAST,
                        SRawModuleData::eDETAIL_SOFTDETAIL,
                        SRawModuleData::eCOLOR_CA_GREEN,
                        SRawModuleData::eCOLOR_CA_BLUE,
                        SRawModuleData::eCOLOR_CA_RED,
                        SRawModuleData::eCOLOR_DYNAMIC,
                        SRawModuleData::eCOLOR_INTENSITY,
                        SRawModuleData::eCOLOR_SHADOWS,
                        SRawModuleData::eCOLOR_LIGHTS,
                        SRawModuleData::eCOLOR_HUE,
                        SRawModuleData::eFX_ND_TOP,
                        SRawModuleData::eFX_ND_BOTTOM,
                        SRawModuleData::eFX_ND_LEFT,
                        SRawModuleData::eFX_ND_RIGHT};
    for (int id : half)
        block.SetFloat(id, 0.5f);
    for (int id = SRawModuleData::eCOLORBALANCE_CR; id <= SRawModuleData::eCOLORBALANCE_BLACK_YB; ++id)
        block.SetFloat(id, 0.5f);
    for (int id = SRawModuleData::ePALETTE_RED; id <= SRawModuleData::eDISTORTION_SCROLLV; ++id)
        block.SetFloat(id, 0.5f);
    block.SetFloat(SRawModuleData::eDETAIL_CLARITY, 0.25f);
    block.SetFloat(SRawModuleData::eDETAIL_MICRODETAIL, 0.25f);
    block.SetFloat(SRawModuleData::eEXPOSE_WHITEPOINT, 1.0f);
    block.SetFloat(SRawModuleData::eWHITEBALANCE_TEMPERATURE, 0.34814814f);
    return block;
}

// The factory settings without the import adjustments that change pixels, registered
// while alive; tests switch on what they look at.
struct NeutralRawSettings : CRawImportDefaults {
    NeutralRawSettings()
    {
        SetChecked(ERawCheck::RAWjpgprvlum, false);
        SetChecked(ERawCheck::RAWNormalize, false);
        SetChecked(ERawCheck::RAWOptimize, false);
        RegisterRawImportSettings(this);
    }
    ~NeutralRawSettings() override { RegisterRawImportSettings(nullptr); }
};

// One entry of a little-endian TIFF directory. `link` >= 0 makes the value the offset of
// directory `link`; kTrailer the offset of the data after the directories.
struct STiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray bytes;
    int link = -1;
};
constexpr int kTrailer = -2;

inline QByteArray le16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 255)).append(char((v >> 8) & 255));
    return b;
}

inline QByteArray le32(std::initializer_list<uint32_t> values)
{
    QByteArray b;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 255));
    return b;
}

inline QByteArray be16(int value)
{
    return QByteArray(1, char((value >> 8) & 255)) + char(value & 255);
}

inline QByteArray be32(uint32_t value)
{
    return be16(int(value >> 16)) + be16(int(value & 0xFFFF));
}

inline STiffEntry tiffShort(uint16_t tag, std::initializer_list<int> values)
{
    return {tag, 3, uint32_t(values.size()), le16(values)};
}
inline STiffEntry tiffLong(uint16_t tag, uint32_t value)
{
    return {tag, 4, 1, le32({value})};
}
inline STiffEntry tiffBytes(uint16_t tag, const QByteArray &values)
{
    return {tag, 1, uint32_t(values.size()), values};
}
inline STiffEntry tiffText(uint16_t tag, const char *text)
{
    const QByteArray bytes(text, qsizetype(std::strlen(text)) + 1);
    return {tag, 2, uint32_t(bytes.size()), bytes};
}
// Rationals (type 5) or signed rationals (type 10), numerator and denominator in turn.
inline STiffEntry tiffRational(uint16_t tag, const std::vector<std::pair<int, int>> &values, uint16_t type = 5)
{
    QByteArray b;
    for (const auto &[numerator, denominator] : values)
        b += le32({uint32_t(numerator), uint32_t(denominator)});
    return {tag, type, uint32_t(values.size()), b};
}
inline STiffEntry tiffLink(uint16_t tag, int link)
{
    return {tag, 4, 1, QByteArray(), link};
}

// How tiffFile lays a file out: the byte order, BigTIFF's eight-byte offsets, and whether
// each directory links to the next (else every directory ends the chain).
struct STiffShape {
    bool bigEndian = false;
    bool bigTiff = false;
    bool chained = false;
};

// Header, the directories (entries in ascending tag order) one after the other, their
// values longer than an offset, then the trailer. Entry values are given little-endian,
// as le16 and le32 write them, and turned for a big-endian file.
inline QByteArray tiffFile(const std::vector<std::vector<STiffEntry>> &directories, const QByteArray &trailer = {},
                           const STiffShape &shape = {})
{
    const int offsetBytes = shape.bigTiff ? 8 : 4, countBytes = shape.bigTiff ? 8 : 2;
    const int entryBytes = shape.bigTiff ? 20 : 12;
    const auto number = [&](uint64_t value, int bytes) {
        QByteArray b(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            b[shape.bigEndian ? bytes - 1 - i : i] = char((value >> (8 * i)) & 255);
        return b;
    };
    // The value's components in the file's byte order (a fraction's two parts each).
    const auto ordered = [&](const STiffEntry &entry) {
        static constexpr int kSizes[19] = {1, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8, 4, 1, 1, 8, 8, 8};
        const int size = entry.type < 19 ? kSizes[entry.type] : 1;
        QByteArray bytes = entry.bytes;
        if (shape.bigEndian)
            for (qsizetype at = 0; at + size <= bytes.size(); at += size)
                std::reverse(bytes.begin() + at, bytes.begin() + at + size);
        return bytes;
    };
    std::vector<uint64_t> directoryOffsets;
    uint64_t position = shape.bigTiff ? 16 : 8;
    for (const auto &entries : directories) {
        directoryOffsets.push_back(position);
        position += uint64_t(countBytes + entryBytes * int(entries.size()) + offsetBytes);
    }
    std::vector<std::vector<uint64_t>> valueOffsets;
    for (const auto &entries : directories) {
        valueOffsets.emplace_back();
        for (const STiffEntry &entry : entries) {
            valueOffsets.back().push_back(entry.bytes.size() > offsetBytes ? position : 0);
            if (entry.bytes.size() > offsetBytes)
                position += uint64_t(entry.bytes.size() + (entry.bytes.size() & 1));
        }
    }
    QByteArray file(shape.bigEndian ? "MM" : "II");
    if (shape.bigTiff)
        file += number(43, 2) + number(8, 2) + number(0, 2) + number(directories.empty() ? 0 : 16, 8);
    else
        file += number(42, 2) + number(8, 4);
    for (size_t d = 0; d < directories.size(); ++d) {
        file += number(directories[d].size(), countBytes);
        for (size_t e = 0; e < directories[d].size(); ++e) {
            const STiffEntry &entry = directories[d][e];
            file += number(entry.tag, 2) + number(entry.type, 2) + number(entry.count, shape.bigTiff ? 8 : 4);
            // A link or offset as a number of the entry's own type, in the field's place.
            const int linkBytes = entry.type == 16 || entry.type == 18 ? 8 : 4;
            QByteArray field;
            if (entry.link >= 0)
                field = number(directoryOffsets[size_t(entry.link)], std::min(linkBytes, offsetBytes));
            else if (entry.link == kTrailer)
                field = number(position, std::min(linkBytes, offsetBytes));
            else if (entry.bytes.size() > offsetBytes)
                field = number(valueOffsets[d][e], offsetBytes);
            else
                field = ordered(entry);
            file += field + QByteArray(offsetBytes - field.size(), '\0');
        }
        file += number(shape.chained && d + 1 < directories.size() ? directoryOffsets[d + 1] : 0, offsetBytes);
    }
    for (const auto &entries : directories)
        for (const STiffEntry &entry : entries)
            if (entry.bytes.size() > offsetBytes)
                file += ordered(entry) + QByteArray(entry.bytes.size() & 1, '\0');
    return file + trailer;
}

// A directory of a sensor's 16-bit values of width x height behind a colour filter, whose
// one strip of `bytes` bytes is the file's trailer (a camera's SubIFD).
inline std::vector<STiffEntry> sensorDirectory(uint32_t width, uint32_t height, uint32_t bytes)
{
    return {tiffLong(254, 0),
            tiffLong(256, width),
            tiffLong(257, height),
            tiffShort(258, {16}),
            tiffShort(259, {1}),
            tiffShort(262, {32803}),
            {273, 4, 1, QByteArray(), kTrailer},
            tiffShort(277, {1}),
            tiffLong(278, height),
            tiffLong(279, bytes)};
}

// A camera's EXIF block as JPEG files carry it: make, model, date, exposure 1/125 s at
// f/2.8 and ISO 200, and a GPS latitude 10:10:5.00 N.
inline QByteArray cameraExifBlock(const char *make, const char *model)
{
    const std::vector<std::vector<STiffEntry>> directories = {
        {tiffText(0x010F, make), tiffText(0x0110, model), tiffText(0x0132, "2000:03:01 00:00:00"), tiffLink(0x8769, 1),
         tiffLink(0x8825, 2)},
        {tiffRational(0x829A, {{1, 125}}), tiffRational(0x829D, {{28, 10}}), tiffShort(0x8827, {200})},
        {tiffText(0x0001, "N"), tiffRational(0x0002, {{10, 1}, {10, 1}, {500, 100}})},
    };
    return QByteArray("Exif\0\0", 6) + tiffFile(directories);
}

// A JPEG of width x height carrying the camera EXIF block.
inline void writeCameraJpeg(const QString &path, int width, int height, const char *make, const char *model)
{
    Bitmap bitmap(FreeImage_Allocate(width, height, 24));
    const QByteArray exif = cameraExifBlock(make, model);
    setTag(bitmap.get(), FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, exif.constData(), DWORD(exif.size()), DWORD(exif.size()));
    FreeImage_Save(FIF_JPEG, bitmap.get(), QFile::encodeName(path).constData(), 90);
}

// The bytes of a DNG of 16-bit sensor values behind an RGGB colour filter: red sites hold
// `red`, green sites `green`, blue sites `blue`. With `exif`, the first directory links
// (by a value of type `exifLinkType`) to a second directory holding those entries. The
// entries of `first` join the first directory's (shooting data there, or a SubIFD link to
// the directories of `more`, which follow).
inline QByteArray dngFile(int width, int height, int red, int green, int blue,
                          const std::vector<STiffEntry> *exif = nullptr, uint16_t exifLinkType = 4,
                          const std::vector<STiffEntry> &first = {},
                          const std::vector<std::vector<STiffEntry>> &more = {})
{
    QByteArray pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels += le16({(y & 1) == 0 ? ((x & 1) == 0 ? red : green) : ((x & 1) == 0 ? green : blue)});
    std::vector<std::vector<STiffEntry>> directories = {{
        tiffLong(254, 0),
        tiffLong(256, uint32_t(width)),
        tiffLong(257, uint32_t(height)),
        tiffShort(258, {16}),
        tiffShort(259, {1}),
        tiffShort(262, {32803}), // colour filter array
        tiffText(271, "Testmaker"),
        tiffText(272, "Sensor One"),
        {273, 4, 1, QByteArray(), kTrailer},
        tiffShort(274, {1}),
        tiffShort(277, {1}),
        tiffLong(278, uint32_t(height)),
        tiffLong(279, uint32_t(pixels.size())),
        tiffShort(284, {1}),
        tiffShort(33421, {2, 2}),
        tiffBytes(33422, QByteArray("\0\1\1\2", 4)),
        tiffLong(34665, 0), // the EXIF directory, linked below or left out
        tiffBytes(50706, QByteArray("\1\4\0\0", 4)),
        tiffText(50708, "Testmaker Sensor One"),
        tiffLong(50717, 65535),
        tiffRational(50721, {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}, 10),
        tiffRational(50728, {{1, 1}, {1, 1}, {1, 1}}),
        tiffShort(50778, {21}),
    }};
    std::vector<STiffEntry> &firstEntries = directories.front();
    const auto exifLink =
        std::find_if(firstEntries.begin(), firstEntries.end(), [](const STiffEntry &e) { return e.tag == 34665; });
    if (exif) {
        *exifLink = tiffLink(34665, 1);
        exifLink->type = exifLinkType;
    } else {
        firstEntries.erase(exifLink);
    }
    firstEntries.insert(firstEntries.end(), first.begin(), first.end());
    std::stable_sort(firstEntries.begin(), firstEntries.end(),
                     [](const STiffEntry &a, const STiffEntry &b) { return a.tag < b.tag; });
    if (exif)
        directories.push_back(*exif);
    directories.insert(directories.end(), more.begin(), more.end());
    return tiffFile(directories, pixels);
}

// A DNG as above; with shooting data, as a camera writes it: an EXIF directory with
// 1/125 s at f/5.6, ISO 200 and a 50 mm focal length.
inline void writeDng(const QString &path, int width, int height, int red, int green, int blue,
                     bool shootingData = false)
{
    const std::vector<STiffEntry> exif = {tiffRational(0x829A, {{1, 125}}), tiffRational(0x829D, {{56, 10}}),
                                          tiffShort(0x8827, {200}), tiffRational(0x920A, {{50, 1}})};
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(dngFile(width, height, red, green, blue, shootingData ? &exif : nullptr));
}

// Writes the bitmap through FreeImage; false when FreeImage refuses.
inline bool writeBitmap(FREE_IMAGE_FORMAT format, FIBITMAP *bitmap, const QString &path, int flags = 0)
{
    return FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(), flags);
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace qm_test
