#pragma once
// Shared by the image file tests: a test picture, FreeImage bitmaps that release
// themselves, JPEG masters with EXIF data, options with save formats, a capture of the
// progress messages, and a file-size limit that makes writes fail as a full disk does.

#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "support/memory_limit.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace qm_test
{

// A file's bytes; empty when it cannot be read.
inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file of the given bytes, making the folders above it.
inline void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every entry below a folder with its bytes, to tell a folder left exactly as it was.
inline QMap<QString, QByteArray> FolderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), QFileInfo(path).isFile() ? FileBytes(path) : QByteArray());
    }
    return entries;
}

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Smooth gradients (so lossy formats stay close) with varying low bits (so lossless
// ones show any lost bit), different per channel.
inline std::vector<uint16_t> gradientImage(int width, int height)
{
    std::vector<uint16_t> image(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * width + x) * 3 + c] =
                    uint16_t(4000 + 500 * x + 400 * y + 2000 * c + (x * 7 + y * 13 + c * 5) % 64);
    return image;
}

// A test with a folder of its own for the files it writes and a started engine.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
    QString path(const QString &name) const { return m_Folder.filePath(name); }
    QTemporaryDir m_Folder;
};

// An RGB16 bitmap of the image (RGB16, rows top to bottom).
inline Bitmap rgb16Bitmap(const std::vector<uint16_t> &image, int width, int height)
{
    Bitmap bitmap(FreeImage_AllocateT(FIT_RGB16, width, height, 48));
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap.get(), unsigned(height - 1 - y)), image.data() + size_t(y) * width * 3,
                    size_t(width) * 6);
    return bitmap;
}

// Channel c of pixel (x, y), counted from the top, of an 8-bit, 16-bit or float bitmap;
// grey bitmaps give their one value for every channel.
inline double bitmapChannel(FIBITMAP *bitmap, int x, int y, int c)
{
    const BYTE *line = FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - unsigned(y));
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_UINT16:
        return reinterpret_cast<const uint16_t *>(line)[x];
    case FIT_RGB16:
        return reinterpret_cast<const uint16_t *>(line)[x * 3 + c];
    case FIT_RGBA16:
        return reinterpret_cast<const uint16_t *>(line)[x * 4 + c];
    case FIT_FLOAT:
        return reinterpret_cast<const float *>(line)[x];
    case FIT_RGBF:
        return reinterpret_cast<const float *>(line)[x * 3 + c];
    case FIT_RGBAF:
        return reinterpret_cast<const float *>(line)[x * 4 + c];
    default: {
        static const int kOffsets[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
        return line[x * int(FreeImage_GetBPP(bitmap) / 8) + kOffsets[c]];
    }
    }
}

// Writes image (RGB16, rows from the top) as a 16-bit PNG through FreeImage.
inline void writePng16(const QString &path, const std::vector<uint16_t> &image, int width, int height)
{
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, rgb16Bitmap(image, width, height).get(), QFile::encodeName(path).constData(), 0));
}

inline Bitmap loadByContent(const QString &path, int flags = 0)
{
    const QByteArray name = QFile::encodeName(path);
    return Bitmap(FreeImage_Load(FreeImage_GetFileType(name.constData(), 0), name.constData(), flags));
}

inline void setTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key, FREE_IMAGE_MDTYPE type,
                   const void *value, DWORD count, DWORD length)
{
    FITAG *tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, count);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(model, bitmap, key, tag);
    FreeImage_DeleteTag(tag);
}

inline void setText(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key, const char *text)
{
    const DWORD length = DWORD(std::strlen(text) + 1);
    setTag(bitmap, model, key, FIDT_ASCII, text, length, length);
}

inline std::string tagText(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key)
{
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag)
        return "<none>";
    return FreeImage_TagToString(model, tag);
}

// A raw EXIF block as JPEG files carry it: "Exif\0\0", a little-endian TIFF header and
// IFD0 with Make, Model and Orientation.
inline QByteArray exifBlock(int orientation, const QByteArray &make, const QByteArray &model)
{
    QByteArray b("Exif\0\0II*\0\x08\0\0\0", 14);
    auto u16 = [&](int v) { b.append(char(v & 255)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 255));
    };
    const quint32 data = 8 + 2 + 3 * 12 + 4;
    u16(3);
    u16(0x010F), u16(2), u32(quint32(make.size() + 1)), u32(data);
    u16(0x0110), u16(2), u32(quint32(model.size() + 1)), u32(data + quint32(make.size() + 1));
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    u32(0);
    b.append(make).append('\0').append(model).append('\0');
    return b;
}

// A JPEG of width x height whose top-left quarter is white and the rest black, stored
// with the given EXIF orientation; IPTC tags go in as given.
inline void writeJpegMaster(const QString &path, int width, int height, int orientation,
                            const std::vector<std::pair<const char *, const char *>> &iptc = {})
{
    Bitmap bitmap(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE *line = FreeImage_GetScanLine(bitmap.get(), unsigned(height - 1 - y));
        for (int x = 0; x < width; ++x)
            line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = (x < width / 2 && y < height / 2) ? 255 : 0;
    }
    const QByteArray exif = exifBlock(orientation, "Testmaker", "Model X1");
    setTag(bitmap.get(), FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, exif.constData(), DWORD(exif.size()), DWORD(exif.size()));
    for (const auto &[key, text] : iptc)
        setText(bitmap.get(), FIMD_IPTC, key, text);
    FreeImage_Save(FIF_JPEG, bitmap.get(), QFile::encodeName(path).constData(), 100);
}

// The quarter (0 or 1 per axis) of an 8-bit bitmap or picture where the white corner lies.
template <typename Get> std::pair<int, int> whiteQuarter(Get value, int width, int height)
{
    int bestX = 0, bestY = 0, best = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const int v = value(x, y); v > best)
                best = v, bestX = x, bestY = y;
    return {bestX * 2 / width, bestY * 2 / height};
}

inline std::pair<int, int> whiteQuarter(FIBITMAP *bitmap)
{
    return whiteQuarter([&](int x, int y) { return int(bitmapChannel(bitmap, x, y, 0)); },
                        int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap)));
}

// Options with save formats and a folder for single images, registered while alive.
struct FileOptions : IOptionSwitches {
    SSaveFormatOptions formats;
    QString singleFolder;
    bool AlwaysShowSecurityQueries() const override { return false; }
    bool AlwaysShowInformation() const override { return false; }
    QString GetProjectFolder() const override { return QString(); }
    QString GetSingleFolder() const override { return singleFolder; }
    SSaveFormatOptions SaveFormatOptions() const override { return formats; }
    FileOptions() { g_OptionSwitches = this; }
    ~FileOptions() override { g_OptionSwitches = nullptr; }
};

// A progress service that never shows, with step 4 registered, recording every message
// sent to it. An error message makes a service wait for "Fortfahren" at its end; the
// capture answers that itself.
class CapturedMessages
{
public:
    CapturedMessages()
    {
        HDRProgressThread::RegisterStep(4);
        // Loader threads report at the same time: a locked list, not a signal spy, which
        // is only safe on one thread.
        QObject::connect(&m_Service, &HDRProgressThread::sendMessage, [this](const SMessage &message, float) {
            std::lock_guard lock(m_Lock);
            m_Messages.push_back(message);
        });
    }
    ~CapturedMessages()
    {
        QTimer::singleShot(0, &m_Service, [this] { m_Service.continueClicked(); });
    }
    // The texts of the given severity, in order.
    QStringList Texts(uint32_t severity) const
    {
        std::lock_guard lock(m_Lock);
        QStringList texts;
        for (const SMessage &message : m_Messages)
            if (message.uiSeverity == severity && !message.sText.isEmpty())
                texts << message.sText;
        return texts;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<SMessage> m_Messages;
    HDRProgressThread m_Service{1, 60000};
};

// While alive, no file of the process may grow beyond `bytes`: writes beyond fail as on
// a full disk, also for root, whom folder permissions do not stop.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        const rlimit limit{bytes, m_Old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }

private:
    rlimit m_Old{};
    void (*m_OldHandler)(int) = nullptr;
};

// While alive, nothing can be made, renamed or removed in `folder`: its write permission
// is taken away and, for root, whom permissions do not stop, it is marked immutable where
// the file system allows. Holds() tells whether the folder really refuses writing.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(const QString &folder) : m_Path(QFile::encodeName(folder).toStdString())
    {
        struct stat info = {};
        if (stat(m_Path.c_str(), &info) != 0)
            return;
        m_OldMode = info.st_mode & 07777;
        chmod(m_Path.c_str(), m_OldMode & ~mode_t(0222));
        if (!Writable())
            return;
        const int fd = open(m_Path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            const int immutable = flags | FS_IMMUTABLE_FL;
            m_bImmutable = ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
        }
        close(fd);
    }
    ~ScopedReadOnlyFolder()
    {
        if (m_bImmutable) {
            const int fd = open(m_Path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                close(fd);
        }
        chmod(m_Path.c_str(), m_OldMode);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder &) = delete;
    ScopedReadOnlyFolder &operator=(const ScopedReadOnlyFolder &) = delete;

    bool Holds() const { return !Writable(); }

private:
    bool Writable() const
    {
        const std::string probe = m_Path + "/.write-probe";
        if (mkdir(probe.c_str(), 0700) != 0)
            return false;
        rmdir(probe.c_str());
        return true;
    }

    std::string m_Path;
    mode_t m_OldMode = 0755;
    bool m_bImmutable = false;
};

// The names in a folder, hidden ones included, so a leftover temporary file shows.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace qm_test
