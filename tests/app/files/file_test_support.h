#pragma once
// Shared by the image file tests: a test picture, FreeImage bitmaps that release
// themselves, JPEG masters with EXIF data, options with save formats, a capture of the
// progress messages, and a file-size limit that makes writes fail as a full disk does.

#include "foundation/options_access.h"
#include "foundation/progress_service.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace qm_test
{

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

// Channel c of pixel (x, y), counted from the top, of an 8-bit, 16-bit or float bitmap.
inline double bitmapChannel(FIBITMAP *bitmap, int x, int y, int c)
{
    const BYTE *line = FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - unsigned(y));
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_RGB16:
        return reinterpret_cast<const uint16_t *>(line)[x * 3 + c];
    case FIT_RGBF:
        return reinterpret_cast<const float *>(line)[x * 3 + c];
    default: {
        static const int kOffsets[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
        return line[x * int(FreeImage_GetBPP(bitmap) / 8) + kOffsets[c]];
    }
    }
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
    CapturedMessages() { HDRProgressThread::RegisterStep(4); }
    ~CapturedMessages()
    {
        QTimer::singleShot(0, &m_Service, [this] { m_Service.continueClicked(); });
    }
    // The texts of the given severity, in order.
    QStringList Texts(uint32_t severity) const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : m_Spy) {
            const auto message = arguments.at(0).value<SMessage>();
            if (message.uiSeverity == severity && !message.sText.isEmpty())
                texts << message.sText;
        }
        return texts;
    }

private:
    HDRProgressThread m_Service{1, 60000};
    QSignalSpy m_Spy{&m_Service, &HDRProgressThread::sendMessage};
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

// The names in a folder, hidden ones included, so a leftover temporary file shows.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace qm_test
