#include "support/small_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qm_test
{

namespace
{

// Every file and folder below `from` (hidden ones too) copied below `to`.
bool smallDiskCopyTree(const QString &from, const QString &to)
{
    bool copied = true;
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + path.mid(from.size());
        if (QFileInfo(path).isDir())
            copied = QDir().mkpath(target) && copied;
        else
            copied = QFile::copy(path, target) && copied;
    }
    return copied;
}

} // namespace

ScopedSmallDisk::ScopedSmallDisk(const QString &folder, qint64 bytes) : m_sFolder(QDir::cleanPath(folder))
{
    if (!QDir().mkpath(m_sFolder)) {
        m_sRefusal = QStringLiteral("the folder %1 cannot be made").arg(m_sFolder);
        return;
    }
    // What the folder holds is hidden by the mount: it goes aside first and comes back onto
    // the new file system.
    const QString aside = m_sFolder + QStringLiteral(".before-mount");
    QDir(aside).removeRecursively();
    const bool held = !QDir(m_sFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (held && (!QDir().mkpath(aside) || !smallDiskCopyTree(m_sFolder, aside))) {
        m_sRefusal = QStringLiteral("what %1 holds cannot be set aside").arg(m_sFolder);
        QDir(aside).removeRecursively();
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_sFolder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_sRefusal = QStringLiteral("mounting a tmpfs on %1 was refused: %2")
                         .arg(m_sFolder, QString::fromLocal8Bit(std::strerror(errno)));
        QDir(aside).removeRecursively();
        return;
    }
    m_bMounted = true;
    if (held && !smallDiskCopyTree(aside, m_sFolder))
        m_sRefusal = QStringLiteral("what %1 held does not fit onto the small file system").arg(m_sFolder);
    QDir(aside).removeRecursively();
}

ScopedSmallDisk::~ScopedSmallDisk()
{
    if (!m_bMounted)
        return;
    Free();
    // Detached: a file the program still holds open must not keep the mount alive.
    ::umount2(QFile::encodeName(m_sFolder).constData(), MNT_DETACH);
}

void ScopedSmallDisk::Fill(qint64 room)
{
    const QByteArray path = QFile::encodeName(m_sFolder + QLatin1Char('/') + FillerName());
    const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (handle < 0)
        return;
    static const char zeros[1 << 16] = {};
    // Large pieces first, then ever smaller ones, until not even a byte more fits.
    for (size_t piece = sizeof zeros; piece >= 1; piece /= 16) {
        while (::write(handle, zeros, piece) > 0) {
        }
        if (piece == 1)
            break;
    }
    if (room > 0) {
        const off_t size = ::lseek(handle, 0, SEEK_END);
        const off_t pages = (room + 4095) / 4096 * 4096;
        if (::ftruncate(handle, size > pages ? size - pages : 0) != 0)
            std::perror("ftruncate");
    }
    ::close(handle);
}

void ScopedSmallDisk::Free()
{
    QFile::remove(m_sFolder + QLatin1Char('/') + FillerName());
}

} // namespace qm_test
