#include "painter_texture_files.h"

#include "core/engine_buffers.h"
#include "foundation/Helper/atomic_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace PainterTextures
{

namespace
{

// The 8-bit pixels of a painter slot, or null when it holds no 1024 x 1024 8-bit RGB picture.
const uint8_t *textureFileSlotPixels(int id)
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(id);
    if (!slot || !slot->pixels || slot->width != kSide || slot->height != kSide || slot->channels != 3)
        return nullptr;
    return slot->pixels;
}

} // namespace

QString FileName(int id)
{
    return QString::asprintf("sp_%03d.dat", id - kFirstId);
}

bool WriteTextureFile(const QString &path, const std::vector<quint16> &rgb48, QString *error)
{
    if (qint64(rgb48.size()) != kTexturePixels * 3)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (qint64 i = 0; i < kTexturePixels * 3; ++i)
        qToLittleEndian<quint16>(rgb48[size_t(i)], out + 2 * i);
    return Helper::WriteFileAtomically(path, bytes, error);
}

int WriteDatabase(const QString &path, const QString &folder, const DatabaseProgress &progress, QString *cause)
{
    QByteArray head(4 + kCount, '\0');
    qToLittleEndian<qint32>(kCount, head.data());
    const uint8_t *pixels[kCount];
    for (int n = 0; n < kCount; ++n) {
        const int id = kFirstId + n;
        pixels[n] = QFile::exists(QDir(folder).filePath(FileName(id))) ? textureFileSlotPixels(id) : nullptr;
        head[4 + n] = pixels[n] ? 1 : 0;
    }
    const bool written = Helper::WriteFileAtomically(
        path,
        [&](QIODevice &file) {
            bool ok = file.write(head) == head.size();
            for (int n = 0; n < kCount && ok; ++n) {
                if (pixels[n])
                    ok = file.write(reinterpret_cast<const char *>(pixels[n]), kSlotBytes) == kSlotBytes;
                if (progress)
                    progress(float(n + 1) / float(kCount));
            }
            return ok;
        },
        cause);
    return written ? 0 : -1;
}

int ReadDatabase(const QString &path, const QString &folder, const DatabaseProgress &progress, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The whole file is checked before the set is touched: another count or a file that
    // ends early (or goes on) would otherwise cost the user textures for nothing.
    const QByteArray countBytes = file.read(4);
    if (countBytes.size() != 4 || qFromLittleEndian<qint32>(countBytes.constData()) != kCount)
        return -1;
    const QByteArray present = file.read(kCount);
    if (present.size() != kCount)
        return -1;
    const qint64 pictures = std::count_if(present.begin(), present.end(), [](char flag) { return flag != 0; });
    if (file.size() != 4 + kCount + pictures * kSlotBytes)
        return -1;

    QDir(folder).mkpath(QStringLiteral("."));
    std::vector<quint16> rgb48(size_t(kTexturePixels * 3));
    bool written = true;
    for (int n = 0; n < kCount; ++n) {
        if (present[n]) {
            const QByteArray picture = file.read(kSlotBytes);
            if (picture.size() != kSlotBytes)
                return -1;
            const auto *bytes = reinterpret_cast<const uchar *>(picture.constData());
            for (qint64 i = 0; i < kSlotBytes; ++i)
                rgb48[size_t(i)] = quint16(bytes[i] * 257);
            // Each texture replaces the old one only once it is whole on disk; the first
            // failure is the one reported.
            const QString texture = QDir(folder).filePath(FileName(kFirstId + n));
            QString cause;
            if (!WriteTextureFile(texture, rgb48, &cause)) {
                if (written && error)
                    *error = QDir::toNativeSeparators(texture) + QStringLiteral(": ") + cause;
                written = false;
            }
        }
        if (progress)
            progress(float(n + 1) / float(kCount));
    }
    if (!written)
        return -3;
    for (int n = 0; n < kCount; ++n)
        if (!present[n])
            QFile::remove(QDir(folder).filePath(FileName(kFirstId + n)));
    return 0;
}

} // namespace PainterTextures
