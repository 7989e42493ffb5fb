#include "files/freeimage_files.h"

#include "files/image_metadata.h"

#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"

#include <QFile>
#include <QFileInfo>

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

thread_local CImageLibraryMessages *t_pImageLibraryMessages = nullptr;

// Whether a load may go ahead: false when a picture it would decode claims more than
// kLargestPixelCount pixels or more than the file's bytes can hold, or a format whose
// decoder allocates first gives no size. The file's own structure is read for it, never a
// decoder: FreeImage's header-only loads decode thumbnails whole. A file that cannot be
// opened is left to the decoder, which fails on it.
bool claimsLoadableSize(FREE_IMAGE_FORMAT format, const QByteArray &path, int flags)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const SPictureClaimCheck check = CheckPictureClaims(format, file, (flags & FIF_LOAD_NOPIXELS) != 0);
    if (check.result == EPictureClaim::Bounded)
        return true;
    FreeImageOutputMessage(format, PictureClaimLogText(check).toUtf8().constData());
    if (t_pImageLibraryMessages)
        t_pImageLibraryMessages->Refuse(check);
    return false;
}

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
    if (!remark && m_Damage.size() < kMostDamageMessages && !m_Damage.contains(message))
        m_Damage << message;
    if (m_pOuter)
        m_pOuter->Add(message);
}

void CImageLibraryMessages::Refuse(const SPictureClaimCheck &check)
{
    m_Refusal = check;
    if (m_pOuter)
        m_pOuter->Refuse(check);
}
