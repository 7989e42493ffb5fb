// Feeds arbitrary pictures and metadata to our side of the loading path of an exposure:
// the check of the pictures a file claims, which reads the file's own structure before any
// decoder runs, for every format (the input's bytes as a file); then the conversion into
// the engine's 16-bit image (on one thread and on the engine's threads), the size rules
// and the metadata reader. Nothing may crash, read out of bounds or overflow.
//
// The input does not go through FreeImage's decoders: they are a library of their own,
// and a fault in one of them (Debian 12's build crashes on some damaged JPEG EXIF blocks)
// would fail this run at random without telling us anything about our code. Instead the
// bytes describe a bitmap as a decoder hands it over - its type, size and pixels - and the
// tags a decoder attaches, whose texts our reader parses:
//
//   byte 0      picture type (index into kKinds)
//   bytes 1, 2  width - 1, height - 1
//   byte 3      number of tags (low 4 bits)
//   per tag     metadata model, key, value type (indices into the tables below), count,
//               then the value bytes
//   the rest    the pixel bytes, repeated over every row

#include "files/bitmap_conversion.h"
#include "files/picture_claims.h"
#include "model/exposure_metadata.h"
#include "model/exposure_series.h"

#include "files/image_file_reading.h"

#include "core/engine_state.h"

#include <FreeImage.h>

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Image reading proper (file dialogs, masks) is not part of this target; the one global
// of it that the RAW settings set stands here.
IRawLoadSettings *g_RawLoadSettings = nullptr;

namespace
{

struct SKind {
    FREE_IMAGE_TYPE type;
    int bpp;
};

// What FreeImage's decoders hand over, and two types the conversion must refuse.
constexpr SKind kKinds[] = {
    {FIT_BITMAP, 1},  {FIT_BITMAP, 4},  {FIT_BITMAP, 8}, {FIT_BITMAP, 16}, {FIT_BITMAP, 24},
    {FIT_BITMAP, 32}, {FIT_UINT16, 16}, {FIT_RGB16, 48}, {FIT_RGBA16, 64}, {FIT_FLOAT, 32},
    {FIT_RGBF, 96},   {FIT_RGBAF, 128}, {FIT_INT16, 16}, {FIT_DOUBLE, 64},
};

constexpr FREE_IMAGE_MDMODEL kModels[] = {FIMD_COMMENTS,     FIMD_EXIF_MAIN,      FIMD_EXIF_EXIF, FIMD_EXIF_GPS,
                                          FIMD_EXIF_INTEROP, FIMD_EXIF_MAKERNOTE, FIMD_IPTC};

// The keys the reader looks at, and one it does not, with the ids decoders give them: in
// the EXIF models FreeImage formats several of them by what their tag means (a fraction
// reduced, a number read as a short), so that a damaged value reaches that formatting.
struct SKey {
    const char *key;
    WORD id;
};
constexpr SKey kKeys[] = {{"ExposureTime", 0x829A},
                          {"XResolution", 0x011A},
                          {"YResolution", 0x011B},
                          {"ISOSpeedRatings", 0x8827},
                          {"Tag 0x8832", 0x8832},
                          {"Make", 0x010F},
                          {"Model", 0x0110},
                          {"FNumber", 0x829D},
                          {"FocalLength", 0x920A},
                          {"DateTime", 0x0132},
                          {"DateTimeOriginal", 0x9003},
                          {"GPSLatitudeRef", 0x0001},
                          {"GPSLongitudeRef", 0x0003},
                          {"GPSLatitude", 0x0002},
                          {"GPSLongitude", 0x0004},
                          {"Other", 0xFFFF}};

struct SValueType {
    FREE_IMAGE_MDTYPE type;
    unsigned size;
};

constexpr SValueType kValueTypes[] = {{FIDT_ASCII, 1}, {FIDT_BYTE, 1},     {FIDT_UNDEFINED, 1}, {FIDT_SHORT, 2},
                                      {FIDT_LONG, 4},  {FIDT_RATIONAL, 8}, {FIDT_SRATIONAL, 8}, {FIDT_SSHORT, 2},
                                      {FIDT_SLONG, 4}, {FIDT_FLOAT, 4},    {FIDT_DOUBLE, 8}};

// Pictures are at most 256 x 256: the arithmetic does not depend on the size.
constexpr unsigned kLargestSide = 256;

class CReader
{
public:
    CReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    size_t Left() const { return m_size - m_pos; }
    const uint8_t *Take(size_t n)
    {
        const uint8_t *p = m_data + m_pos;
        m_pos += std::min(n, Left());
        return p;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Attaches one tag as a decoder does: its length is count times the size of its type,
// and text values end in a zero.
bool addTag(FIBITMAP *bitmap, CReader &in)
{
    const FREE_IMAGE_MDMODEL model = kModels[in.Byte() % std::size(kModels)];
    const SKey &key = kKeys[in.Byte() % std::size(kKeys)];
    const SValueType valueType = kValueTypes[in.Byte() % std::size(kValueTypes)];
    unsigned count = in.Byte() % 48;
    const bool ascii = valueType.type == FIDT_ASCII;
    const size_t stated = size_t(count) * valueType.size;
    if (in.Left() < stated)
        return false;
    const uint8_t *bytes = in.Take(stated);
    std::vector<uint8_t> value(bytes, bytes + stated);
    if (ascii) {
        value.push_back(0);
        ++count;
    }
    FITAG *tag = FreeImage_CreateTag();
    if (!tag)
        return false;
    FreeImage_SetTagKey(tag, key.key);
    FreeImage_SetTagID(tag, key.id);
    FreeImage_SetTagType(tag, valueType.type);
    FreeImage_SetTagCount(tag, count);
    FreeImage_SetTagLength(tag, DWORD(value.size()));
    if (!value.empty())
        FreeImage_SetTagValue(tag, value.data());
    FreeImage_SetMetadata(model, bitmap, key.key, tag);
    FreeImage_DeleteTag(tag);
    return true;
}

void fillPixels(FIBITMAP *bitmap, CReader &in)
{
    const size_t left = in.Left();
    const uint8_t *pixels = in.Take(left);
    const unsigned rowBytes = FreeImage_GetLine(bitmap);
    size_t at = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned x = 0; x < rowBytes; ++x) {
            row[x] = left ? pixels[at] : 0;
            at = left ? (at + 1) % left : 0;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MP_UI_SetLogOutput(0);
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char *) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
        QBuffer file(&bytes);
        if (file.open(QIODevice::ReadOnly))
            for (int format = 0; format < FreeImage_GetFIFCount(); ++format)
                for (const bool headerOnly : {false, true})
                    (void)CheckPictureClaims(FREE_IMAGE_FORMAT(format), file, headerOnly);
    }

    CReader in(data, size);
    const SKind kind = kKinds[in.Byte() % std::size(kKinds)];
    const unsigned width = unsigned(in.Byte()) % kLargestSide + 1;
    const unsigned height = unsigned(in.Byte()) % kLargestSide + 1;
    FIBITMAP *bitmap = FreeImage_AllocateT(kind.type, int(width), int(height), kind.bpp);
    if (!bitmap)
        return 0;
    const unsigned tags = in.Byte() & 15;
    for (unsigned i = 0; i < tags && addTag(bitmap, in); ++i) {
    }
    fillPixels(bitmap, in);

    CExposureMetadata header;
    header.ReadExifModels(bitmap);
    header.ReadCaptureTime(bitmap);
    (void)header.GetGPSPositionText();
    (void)header.GetGPSLongitudeText();

    std::vector<uint16_t> image(size_t(width) * height * 3);
    ConvertFiBitmapToRGB48(bitmap, image.data(), false);
    ConvertFiBitmapToRGB48(bitmap, image.data(), true);
    bitmap = CExposureSeries::RescaleImage(bitmap, -1.0f, int(width / 2 + 1), int(height / 2 + 1));
    if (bitmap) {
        CExposureMetadata scaled;
        scaled.ReadExifModels(bitmap);
        FreeImage_Unload(bitmap);
    }
    return 0;
}
