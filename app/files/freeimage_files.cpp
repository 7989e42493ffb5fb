#include "files/freeimage_files.h"

#include "files/image_metadata.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

// Creates a new, empty file beside the target (mode 0666 less the umask, as any new
// file); false when the folder does not take it.
bool createTemporaryBeside(const QFileInfo &target, QFile &file)
{
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(stem + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".part"));
        if (file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

// FreeImage's TIFF writer hands the IPTC block to the TIFF library counted in 4-byte
// words where the library counts bytes: the file keeps the first quarter of the block,
// whose entries then point past its end, and FreeImage's own reader reads past the
// buffer when it loads the file. TIFF files are therefore written without IPTC, neither
// the picture's nor its thumbnail's (which the writer stores as a picture of its own);
// both get their tags back after the save, for saves in other formats.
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

// The most pixels a file may claim: an RGB16 picture of this size just fits 32-bit byte
// counts, and the series never keeps a larger one.
constexpr uint64_t kLargestPixelCount = 715827881;

// Whether a decoding load of the file may go ahead: false when its header claims more than
// kLargestPixelCount pixels. A few damaged header bytes would otherwise have FreeImage
// allocate and clear gigabytes before it finds that the data is missing. Formats that
// cannot be read without pixels, and headers that do not read, are left to the decoder.
bool claimsLoadableSize(FREE_IMAGE_FORMAT format, const QByteArray &path, int flags)
{
    if ((flags & FIF_LOAD_NOPIXELS) || !FreeImage_FIFSupportsNoPixels(format))
        return true;
    // The header alone: the other flags could turn or scale a picture that is not there.
    FIBITMAP *header = FreeImage_Load(format, path.constData(), FIF_LOAD_NOPIXELS);
    if (!header)
        return true;
    const uint64_t pixels = uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    if (pixels <= kLargestPixelCount)
        return true;
    FreeImageOutputMessage(format, QStringLiteral("%1 pixels claimed, at most %2 are loaded")
                                       .arg(pixels)
                                       .arg(kLargestPixelCount)
                                       .toUtf8()
                                       .constData());
    return false;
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
    const QFileInfo link(path);
    const QString finalPath = link.isSymLink() ? link.symLinkTarget() : path;
    const QFileInfo target(finalPath);
    if (target.isDir())
        return false;
    QFile file;
    if (!createTemporaryBeside(target, file))
        return false;

    SWriteHandle handle{&file, false};
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    std::optional<CIptcSetAside> iptc;
    if (format == FIF_TIFF)
        iptc.emplace(bitmap);
    bool written = FreeImage_SaveToHandle(format, bitmap, &io, &handle, flags) && !handle.failed &&
                   ::fdatasync(file.handle()) == 0 && file.error() == QFileDevice::NoError;
    if (written && target.exists())
        file.setPermissions(QFile::permissions(finalPath));
    file.close();
    written = written && std::rename(nativePath(file.fileName()).constData(), nativePath(finalPath).constData()) == 0;
    if (!written)
        file.remove();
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
