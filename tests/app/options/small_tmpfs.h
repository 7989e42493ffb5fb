#pragma once
// A real full disk for the writers under test: a small tmpfs mounted over a folder of the
// test (the user folder, say) for the life of the object, filled to its last block on
// request. Mounting needs the right to mount; where it is refused, Refusal() says why and
// the test skips with that reason.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace qm_test
{

class SmallTmpfs
{
public:
    SmallTmpfs(const QString &folder, int kibibytes = 64) : m_Folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        if (::mount("tmpfs", m_Folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            m_bMounted = true;
        else
            m_sRefusal = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallTmpfs() { Unmount(); }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool Mounted() const { return m_bMounted; }
    QString Refusal() const { return m_sRefusal; }

    // The folder as it was before: what was written meanwhile goes with the file system.
    void Unmount()
    {
        if (m_bMounted)
            ::umount2(m_Folder.constData(), MNT_DETACH);
        m_bMounted = false;
    }

    // A file takes every block that is left.
    void Fill() const
    {
        QFile filler(QFile::decodeName(m_Folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // What the buffer held when the disk ran full is lost with the close; the disk
        // stays full.
        filler.close();
    }

private:
    QByteArray m_Folder;
    bool m_bMounted = false;
    QString m_sRefusal;
};

} // namespace qm_test
