#include "files/freeimage_files.h"

#include "files/image_metadata.h"

#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The encoder's output goes through this handle, unbuffered, so that every failed write
// or seek shows at once (a buffered file can lose a failed flush behind a later seek).
// A failure is only recorded and the write reported to the encoder as done: some
// encoders (JPEG 2000) retry a short write for ever, and the recorded failure decides
// the outcome anyway.
struct SWriteHandle {
    QFile *file = nullptr;
    bool failed = false;
};

unsigned DLL_CALLCONV readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto *target = static_cast<SWriteHandle *>(handle);
    if (size == 0)
        return 0;
    const qint64 read = target->file->read(static_cast<char *>(buffer), qint64(size) * count);
    return read <= 0 ? 0 : unsigned(read / size);
}

unsigned DLL_CALLCONV writeProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto *target = static_cast<SWriteHandle *>(handle);
    const qint64 bytes = qint64(size) * count;
    if (!target->failed && target->file->write(static_cast<const char *>(buffer), bytes) != bytes)
        target->failed = true;
    return count;
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    auto *target = static_cast<SWriteHandle *>(handle);
    qint64 position = offset;
    if (origin == SEEK_CUR)
        position += target->file->pos();
    else if (origin == SEEK_END)
        position += target->file->size();
    if (position >= 0 && target->file->seek(position))
        return 0;
    target->failed = true;
    return -1;
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return long(static_cast<SWriteHandle *>(handle)->file->pos());
}

// FreeImage's TIFF writer hands the IPTC block to the TIFF library counted in 4-byte
// words where the library counts bytes: the file would keep the first quarter of the
// block, whose entries then point past its end. FreeImage's writer therefore gets the
// bitmap without its IPTC tags (the picture's and its thumbnail's, which it stores as a
// picture of its own; both get them back after the save), and the picture's block is
// added to the written file through the TIFF library (tiffAddIptcBlock).
class CIptcSetAside
{
public:
    explicit CIptcSetAside(FIBITMAP *bitmap)
    {
        SetAside(bitmap);
        SetAside(FreeImage_GetThumbnail(bitmap));
    }
    ~CIptcSetAside()
    {
        for (const auto &[bitmap, tag] : m_Tags) {
            FreeImage_SetMetadata(FIMD_IPTC, bitmap, FreeImage_GetTagKey(tag), tag);
            FreeImage_DeleteTag(tag);
        }
    }
    CIptcSetAside(const CIptcSetAside &) = delete;
    CIptcSetAside &operator=(const CIptcSetAside &) = delete;

private:
    void SetAside(FIBITMAP *bitmap)
    {
        FITAG *tag = nullptr;
        FIMETADATA *search = bitmap ? FreeImage_FindFirstMetadata(FIMD_IPTC, bitmap, &tag) : nullptr;
        if (!search)
            return;
        do
            m_Tags.emplace_back(bitmap, FreeImage_CloneTag(tag));
        while (FreeImage_FindNextMetadata(search, &tag));
        FreeImage_FindCloseMetadata(search);
        FreeImage_SetMetadata(FIMD_IPTC, bitmap, nullptr, nullptr);
    }

    std::vector<std::pair<FIBITMAP *, FITAG *>> m_Tags;
};

// The IPTC block of the bitmap's tags as the TIFF tag carries it: the record version,
// then one data set per tag (keywords and supplemental categories, which FreeImage joins
// with ";", one per entry). FreeImage's reader takes the tag's byte count for a count of
// 4-byte words and reads on as long as entries follow: a zero byte after the last entry
// ends its walk inside the block. Empty when the bitmap has no text tags.
QByteArray tiffIptcBlock(FIBITMAP *bitmap)
{
    constexpr int kRecordVersion = 0x0200, kSupplementalCategories = 0x0214, kKeywords = 0x0219;
    constexpr qsizetype kLongestDataSet = 0x7FFF; // longer ones need an extended length
    QByteArray entries;
    const auto append = [&entries](int id, QByteArray value) {
        value.truncate(kLongestDataSet);
        entries += char(0x1C);
        entries += char(id >> 8);
        entries += char(id & 0xFF);
        entries += char(value.size() >> 8);
        entries += char(value.size() & 0xFF);
        entries += value;
    };
    FITAG *tag = nullptr;
    FIMETADATA *search = FreeImage_FindFirstMetadata(FIMD_IPTC, bitmap, &tag);
    if (!search)
        return {};
    do {
        const int id = FreeImage_GetTagID(tag);
        if (id == kRecordVersion || id == 0 || FreeImage_GetTagType(tag) != FIDT_ASCII || !FreeImage_GetTagValue(tag))
            continue;
        const char *text = static_cast<const char *>(FreeImage_GetTagValue(tag));
        const QByteArray value(text, qsizetype(qstrnlen(text, FreeImage_GetTagLength(tag))));
        if (id == kKeywords || id == kSupplementalCategories) {
            for (const QByteArray &entry : value.split(';'))
                if (!entry.isEmpty())
                    append(id, entry);
        } else {
            append(id, value);
        }
    } while (FreeImage_FindNextMetadata(search, &tag));
    FreeImage_FindCloseMetadata(search);
    if (entries.isEmpty())
        return {};
    QByteArray block;
    block.append("\x1C\x02\x00\x00\x02\x00\x02", 7); // record version 2
    block += entries;
    block += char(0);
    while (block.size() % 4)
        block += char(0);
    return block;
}

// Adds the IPTC block to the first picture of the TIFF file through the TIFF library,
// which FreeImage reads TIFF files with (looked up at run time like its handlers). True
// when the file has it, or when the library is not there to write it.
bool tiffAddIptcBlock(const QByteArray &path, const QByteArray &block)
{
    constexpr uint32_t kRichTiffIptc = 33723;
    using Open = void *(*)(const char *, const char *);
    using SetField = int (*)(void *, uint32_t, ...);
    using RewriteDirectory = int (*)(void *);
    using Close = void (*)(void *);
    const auto open = reinterpret_cast<Open>(::dlsym(RTLD_DEFAULT, "TIFFOpen"));
    const auto setField = reinterpret_cast<SetField>(::dlsym(RTLD_DEFAULT, "TIFFSetField"));
    const auto rewrite = reinterpret_cast<RewriteDirectory>(::dlsym(RTLD_DEFAULT, "TIFFRewriteDirectory"));
    const auto close = reinterpret_cast<Close>(::dlsym(RTLD_DEFAULT, "TIFFClose"));
    if (!open || !setField || !rewrite || !close)
        return true;
    void *tiff = open(path.constData(), "r+");
    if (!tiff)
        return false;
    const bool added =
        setField(tiff, kRichTiffIptc, uint32_t(block.size()), block.constData()) == 1 && rewrite(tiff) == 1;
    close(tiff);
    return added;
}

// The most pixels a file may claim: an RGB16 picture of this size just fits 32-bit byte
// counts, and the series never keeps a larger one.
constexpr uint64_t kLargestPixelCount = 715827881;

// What a header claims: the picture's size and the fewest bytes a file of that size
// can have (0 where compression leaves no useful floor).
struct SClaimedSize {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t leastBytes = 0;
};

uint64_t claimBig16(const QByteArray &head, qsizetype at)
{
    return at + 2 <= head.size() ? uint64_t(quint8(head[at])) << 8 | quint8(head[at + 1]) : 0;
}

uint64_t claimBig32(const QByteArray &head, qsizetype at)
{
    return claimBig16(head, at) << 16 | claimBig16(head, at + 2);
}

uint64_t claimLittle16(const QByteArray &head, qsizetype at)
{
    return at + 2 <= head.size() ? uint64_t(quint8(head[at + 1])) << 8 | quint8(head[at]) : 0;
}

uint64_t claimLittle32(const QByteArray &head, qsizetype at)
{
    return claimLittle16(head, at + 2) << 16 | claimLittle16(head, at);
}

std::optional<SClaimedSize> claimOfCodestream(const QByteArray &head, qsizetype at)
{
    // SOC and SIZ markers, then the reference grid and the image offset.
    if (claimBig32(head, at) != 0xFF4FFF51 || at + 24 > head.size())
        return std::nullopt;
    const uint64_t right = claimBig32(head, at + 8), bottom = claimBig32(head, at + 12);
    const uint64_t left = claimBig32(head, at + 16), top = claimBig32(head, at + 20);
    if (left >= right || top >= bottom)
        return std::nullopt;
    return SClaimedSize{right - left, bottom - top, 0};
}

// The size that the header of a file in one of the formats that FreeImage cannot read
// without its pixels claims, read here; nullopt when the header gives none. head holds
// the file's first bytes.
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
    case FIF_JP2: {
        // Boxes of a length and a name; the header box holds the image header box.
        for (qsizetype at = 0; at + 8 <= head.size();) {
            uint64_t length = claimBig32(head, at);
            qsizetype data = at + 8;
            if (length == 1) {
                length = claimBig32(head, at + 8) << 32 | claimBig32(head, at + 12);
                data += 8;
            }
            const QByteArray type = head.mid(at + 4, 4);
            if (type == "ihdr")
                return SClaimedSize{claimBig32(head, data + 4), claimBig32(head, data), 0};
            if (type == "jp2c")
                return claimOfCodestream(head, data);
            if (type == "jp2h") {
                at = data;
                continue;
            }
            if (length < uint64_t(data - at) || length > uint64_t(head.size()))
                break;
            at += qsizetype(length);
        }
        return std::nullopt;
    }
    case FIF_J2K:
        return claimOfCodestream(head, 0);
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
        // KOALA pictures have a fixed size; other formats are read header-only by FreeImage.
        return SClaimedSize{};
    }
}

bool refuseClaim(FREE_IMAGE_FORMAT format, const QString &why)
{
    FreeImageOutputMessage(format, why.toUtf8().constData());
    return false;
}

// Whether a decoding load of the file may go ahead: false when its header claims more than
// kLargestPixelCount pixels, or more than the file's length can hold, or gives no size
// at all. A few damaged header bytes would otherwise have FreeImage allocate and clear
// gigabytes before it finds that the data is missing. The header is FreeImage's where it
// reads one without pixels, else read here; a header FreeImage cannot read is left to
// its decoder, which fails on it.
bool claimsLoadableSize(FREE_IMAGE_FORMAT format, const QByteArray &path, int flags)
{
    uint64_t pixels = 0;
    if (FreeImage_FIFSupportsNoPixels(format)) {
        if (flags & FIF_LOAD_NOPIXELS)
            return true;
        // The header alone: the other flags could turn or scale a picture that is not there.
        FIBITMAP *header = FreeImage_Load(format, path.constData(), FIF_LOAD_NOPIXELS);
        if (!header)
            return true;
        pixels = uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
        FreeImage_Unload(header);
    } else {
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::ReadOnly))
            return true;
        const std::optional<SClaimedSize> claim = claimedSizeOf(format, file.read(64 * 1024));
        if (!claim)
            return refuseClaim(format, QStringLiteral("The header gives no picture size"));
        if (claim->width > kLargestPixelCount || claim->height > kLargestPixelCount)
            return refuseClaim(format, QStringLiteral("%1 x %2 pixels claimed").arg(claim->width).arg(claim->height));
        pixels = claim->width * claim->height;
        if (pixels <= kLargestPixelCount && uint64_t(file.size()) < claim->leastBytes)
            return refuseClaim(format, QStringLiteral("%1 x %2 pixels claimed in %3 bytes, at least %4 are needed")
                                           .arg(claim->width)
                                           .arg(claim->height)
                                           .arg(file.size())
                                           .arg(claim->leastBytes));
    }
    if (pixels <= kLargestPixelCount)
        return true;
    return refuseClaim(format,
                       QStringLiteral("%1 pixels claimed, at most %2 are loaded").arg(pixels).arg(kLargestPixelCount));
}

thread_local CImageLibraryMessages *t_pImageLibraryMessages = nullptr;

// The TIFF library's handler type: module, printf format, arguments.
using FreeImageTiffHandler = void (*)(const char *, const char *, va_list);

QByteArray tiffMessageText(const char *module, const char *format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    return module ? QByteArray(module) + ": " + text : QByteArray(text);
}

void tiffErrorMessage(const char *module, const char *format, va_list arguments)
{
    // Asked for an EXIF tag the library does not define: the tag is simply not there.
    if (module && qstrcmp(module, "TIFFFieldWithTag") == 0)
        return;
    FreeImageOutputMessage(FIF_TIFF, tiffMessageText(module, format, arguments).constData());
}

void tiffWarningMessage(const char *, const char *, va_list) {}

} // namespace

FIBITMAP *FreeImageLoad(FREE_IMAGE_FORMAT format, const QString &path, int flags)
{
    InstallImageLibraryMessages();
    const QByteArray filePath = nativePath(path);
    if (!claimsLoadableSize(format, filePath, flags))
        return nullptr;
    FIBITMAP *bitmap = FreeImage_Load(format, filePath.constData(), flags);
    // FreeImage turns such a JPEG upright but leaves its orientation tag as it was; a
    // later turn by that tag would turn it a second time.
    if (bitmap && format == FIF_JPEG && (flags & JPEG_EXIFROTATE))
        SetOrientationUpright(bitmap);
    return bitmap;
}

bool FreeImageSave(FREE_IMAGE_FORMAT format, FIBITMAP *bitmap, const QString &path, int flags)
{
    if (!bitmap || format == FIF_UNKNOWN || path.isEmpty())
        return false;
    // A link stays a link: the file it points to is replaced.
    const QString finalPath = qm::platform::fileWrittenFor(path);
    if (QFileInfo(finalPath).isDir())
        return false;
    // Hidden, marked and locked beside the target while it is written (mode 0666 less the
    // umask, as any new file), so that no clean-up takes it and a crashed write's is known.
    qm::platform::CMarkedTemporary temporary;
    if (!temporary.Create(finalPath, qm::platform::EntryKind::File, 0666, nullptr))
        return false;
    // A replaced picture keeps its mode, owner and group; one the user made read-only stays.
    if (!qm::platform::adoptReplacedFileAttributes(temporary.Path(), finalPath))
        return false;
    QFile file;
    if (!file.open(temporary.Handle(), QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return false;

    SWriteHandle handle{&file, false};
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    std::optional<CIptcSetAside> iptc;
    QByteArray iptcBlock;
    if (format == FIF_TIFF) {
        iptcBlock = tiffIptcBlock(bitmap);
        iptc.emplace(bitmap);
    }
    bool written = FreeImage_SaveToHandle(format, bitmap, &io, &handle, flags) && !handle.failed &&
                   (iptcBlock.isEmpty() || tiffAddIptcBlock(nativePath(temporary.Path()), iptcBlock)) &&
                   ::fdatasync(temporary.Handle()) == 0 && file.error() == QFileDevice::NoError;
    file.close();
    written = written && std::rename(nativePath(temporary.Path()).constData(), nativePath(finalPath).constData()) == 0;
    if (written)
        temporary.Release();
    return written;
}

FREE_IMAGE_FORMAT FreeImageGetFileType(const QString &path, int size)
{
    return FreeImage_GetFileType(nativePath(path).constData(), size);
}

FREE_IMAGE_FORMAT FreeImageGetFIFFromFilename(const QString &path)
{
    return FreeImage_GetFIFFromFilename(nativePath(path).constData());
}

void FreeImageOutputMessage(FREE_IMAGE_FORMAT format, const char *message)
{
    std::printf("\n*** ");
    if (format != FIF_UNKNOWN)
        std::printf("%s Format\n", FreeImage_GetFormatFromFIF(format));
    std::printf("%s\n", message ? message : "");
    std::printf(" ***\n");
    if (t_pImageLibraryMessages && message)
        t_pImageLibraryMessages->Add(QString::fromLocal8Bit(message));
}

void InstallImageLibraryMessages()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        FreeImage_SetOutputMessage(&FreeImageOutputMessage);
        // FreeImage reads TIFF files through the system's TIFF library, whose handlers are
        // global; looked up at run time, as the program has no use for the library itself.
        using SetHandler = FreeImageTiffHandler (*)(FreeImageTiffHandler);
        if (auto setError = reinterpret_cast<SetHandler>(::dlsym(RTLD_DEFAULT, "TIFFSetErrorHandler")))
            setError(&tiffErrorMessage);
        if (auto setWarning = reinterpret_cast<SetHandler>(::dlsym(RTLD_DEFAULT, "TIFFSetWarningHandler")))
            setWarning(&tiffWarningMessage);
    });
}

CImageLibraryMessages::CImageLibraryMessages() : m_pOuter(t_pImageLibraryMessages)
{
    InstallImageLibraryMessages();
    t_pImageLibraryMessages = this;
}

CImageLibraryMessages::~CImageLibraryMessages()
{
    t_pImageLibraryMessages = m_pOuter;
}

void CImageLibraryMessages::Add(const QString &message)
{
    // FreeImage's own warnings name what it converts or leaves out of a sound file, except
    // the one that admits a parsing error.
    const bool remark = message.startsWith(QLatin1String("Warning:")) &&
                        !message.contains(QLatin1String("incomplete"), Qt::CaseInsensitive) &&
                        !message.contains(QLatin1String("corrupt"), Qt::CaseInsensitive);
    if (!remark)
        m_Damage << message;
    if (m_pOuter)
        m_pOuter->Add(message);
}
