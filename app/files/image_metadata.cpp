/*
 * Carries a source bitmap's metadata, colour profile and resolution over to a bitmap about to be
 * written, and stamps the program's own tags on it. SaveImage copies from the master first and
 * only then, for pixels already turned, marks the orientation as upright, because the orientation
 * tags to be changed arrive with that copy. The functions share no state; everything they change
 * lives in the bitmap passed in.
 */
#include "files/image_metadata.h"

#include "core/engine_state.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace
{

constexpr int kDefaultDotsPerMetre = 11811; // 300 dpi
constexpr WORD kOrientationTopLeft = 1;

// The TIFF structure inside a raw EXIF block ("Exif\0\0" and a TIFF header, IFD0
// first): sets an orientation entry of IFD0 to 1. False when there is none.
bool patchRawOrientation(QByteArray &block)
{
    // Offsets inside the TIFF data count from its header, so base is added to each. With the
    // 6-byte prefix and a directory offset of 8, ifd is 14, the first entry starts at 16 and its
    // value at 24.
    const int base = block.startsWith(QByteArrayLiteral("Exif\0\0")) ? 6 : 0;
    // The cast through quint8 keeps bytes from 0x80 up from being sign-extended. The readers check
    // no bounds, so the size must be tested before each use.
    auto byte = [&](qsizetype at) { return quint32(quint8(block[at])); };
    if (block.size() < base + 8)
        return false;
    const bool little = block[base] == 'I' && block[base + 1] == 'I';
    if (!little && !(block[base] == 'M' && block[base + 1] == 'M'))
        return false;
    auto read16 = [&](qsizetype at) { return little ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1); };
    auto read32 = [&](qsizetype at) {
        return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
    };
    const qsizetype ifd = base + qsizetype(read32(base + 4));
    if (ifd < base || ifd + 2 > block.size())
        return false;
    const quint32 entries = read16(ifd);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = ifd + 2 + 12 * qsizetype(i);
        // A directory cut short ends the search, whatever entry count it claims.
        if (entry + 12 > block.size())
            return false;
        // Tag, type SHORT and count 1 must all match, since only then do the two bytes at entry +
        // 8 hold the value: 01 00 in little-endian order, 00 01 in big-endian.
        if (read16(entry) == 0x0112 && read16(entry + 2) == 3 && read32(entry + 4) == 1) {
            block[entry + 8] = char(little ? kOrientationTopLeft : 0);
            block[entry + 9] = char(little ? 0 : kOrientationTopLeft);
            return true;
        }
    }
    return false;
}

} // namespace

void CopyImageMetadata(FIBITMAP *source, FIBITMAP *destination, int masterDpi)
{
    if (!source || !destination)
        return;
    FreeImage_CloneMetadata(destination, source);
    CloneIccProfile(source, destination);
    // Resolution and program tags follow the clone, so that values brought along from the source
    // cannot replace them.
    FreeImage_SetDotsPerMeterX(destination, kDefaultDotsPerMetre);
    FreeImage_SetDotsPerMeterY(destination, kDefaultDotsPerMetre);
    if (masterDpi > 0)
        SetResolutionDpi(destination, masterDpi);
    WriteProgramTags(destination);
}

void CloneIccProfile(FIBITMAP *source, FIBITMAP *destination)
{
    if (!source || !destination)
        return;
    FIICCPROFILE *from = FreeImage_GetICCProfile(source);
    if (!from || !FreeImage_GetICCProfile(destination))
        return;
    // The destination loses its own profile even when the source's is empty, so it never keeps one
    // that belongs to other pixels.
    FreeImage_DestroyICCProfile(destination);
    if (from->data && from->size > 0) {
        // Creation takes only data and size, so the flags are carried over separately.
        if (FIICCPROFILE *to = FreeImage_CreateICCProfile(destination, from->data, long(from->size)))
            to->flags = from->flags;
        if (MP_UI_GetLogOutput())
            std::printf("ICC Profile cloned of size: %u\n", unsigned(from->size));
    }
}

void SetResolutionDpi(FIBITMAP *bitmap, int dpi)
{
    if (!bitmap)
        return;
    const auto dotsPerMetre = unsigned(qint64(float(dpi) / 0.0254f));
    FreeImage_SetDotsPerMeterX(bitmap, dotsPerMetre);
    FreeImage_SetDotsPerMeterY(bitmap, dotsPerMetre);
}

void SetStringTag(FREE_IMAGE_MDMODEL model, FIBITMAP *bitmap, const char *key, const QByteArray &text)
{
    FITAG *tag = FreeImage_CreateTag();
    if (!tag)
        return;
    // The length ends at the first zero byte of the text and includes the terminator: "abc" gives
    // 4.
    const DWORD length = DWORD(std::strlen(text.constData()) + 1);
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, FIDT_ASCII);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagCount(tag, length);
    // FreeImage copies the value by the type, length and count already set, so this call comes
    // after them.
    FreeImage_SetTagValue(tag, text.constData());
    FreeImage_SetMetadata(model, bitmap, FreeImage_GetTagKey(tag), tag);
    FreeImage_DeleteTag(tag);
}

void WriteProgramTags(FIBITMAP *bitmap)
{
    const QString program =
        QStringLiteral("%1").arg(QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN"));
    const QString version =
        QStringLiteral("%1 %2").arg(QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"),
                                    QCoreApplication::translate("Program", "V7.23.03822"));
    SetStringTag(FIMD_IPTC, bitmap, "OriginatingProgram", program.toLocal8Bit());
    SetStringTag(FIMD_IPTC, bitmap, "ProgramVersion", version.toLocal8Bit());
}

void SetOrientationUpright(FIBITMAP *bitmap)
{
    FITAG *tag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) && tag &&
        FreeImage_GetTagType(tag) == FIDT_SHORT && FreeImage_GetTagCount(tag) == 1) {
        // The tag found still belongs to the bitmap, so a clone is changed, stored under the same
        // key and then released; SetMetadata keeps its own copy.
        FITAG *upright = FreeImage_CloneTag(tag);
        FreeImage_SetTagValue(upright, &kOrientationTopLeft);
        FreeImage_SetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", upright);
        FreeImage_DeleteTag(upright);
    }
    tag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", &tag) && tag && FreeImage_GetTagValue(tag)) {
        QByteArray block(static_cast<const char *>(FreeImage_GetTagValue(tag)), qsizetype(FreeImage_GetTagLength(tag)));
        // The patch changes two bytes in place and leaves the block's size alone, so the cloned
        // tag's length still fits. Without an orientation entry the stored block stays untouched.
        if (patchRawOrientation(block)) {
            FITAG *upright = FreeImage_CloneTag(tag);
            FreeImage_SetTagValue(upright, block.constData());
            FreeImage_SetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", upright);
            FreeImage_DeleteTag(upright);
        }
    }
}
