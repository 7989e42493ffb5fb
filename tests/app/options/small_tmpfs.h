#pragma once
// A real full disk for the writers under test: a small tmpfs mounted over a folder of the
// test (the user folder, say) for the life of the object, filled to its last block on
// request. Mounting needs the right to mount; where it is refused, Refusal() says why and
// the test skips with that reason (SKIP_UNLESS_MOUNTED).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>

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

    // Mounts a tmpfs over the folder that holds the file, puts the file in again as it was
    // and fills the rest: the next write of the file finds a full disk and an old file.
    static std::unique_ptr<SmallTmpfs> FullWithFile(const QString &file)
    {
        QFile old(file);
        const QByteArray content = old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
        old.close();
        auto disk = std::make_unique<SmallTmpfs>(QFileInfo(file).absolutePath());
        if (!disk->Mounted())
            return disk;
        QFile again(file);
        if (again.open(QIODevice::WriteOnly))
            again.write(content);
        again.close();
        disk->Fill();
        return disk;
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

#define SKIP_UNLESS_MOUNTED(disk)                                                                                      \
    if (!(disk)->Mounted())                                                                                            \
    GTEST_SKIP() << "a small tmpfs for a full disk could not be mounted: " << (disk)->Refusal().toStdString()
