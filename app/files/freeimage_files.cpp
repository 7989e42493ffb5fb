#include "files/freeimage_files.h"

#include "files/image_metadata.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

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

} // namespace

FIBITMAP *FreeImageLoad(FREE_IMAGE_FORMAT format, const QString &path, int flags)
{
    FIBITMAP *bitmap = FreeImage_Load(format, nativePath(path).constData(), flags);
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
}
