#pragma once
// A full or read-only folder for the failure paths of writers: a tmpfs of 64 KiB mounted
// over the folder, read-only or filled up; it goes with the object. Mounting needs root;
// a test that cannot mount says so with GTEST_SKIP and never passes without running.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qm_test
{

class CTinyFileSystem
{
public:
    CTinyFileSystem(const QString &folder, bool readOnly) : m_Folder(QDir(folder).absolutePath().toLocal8Bit())
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", m_Folder.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=64k") != 0) {
            m_Error = std::strerror(errno);
            return;
        }
        m_bMounted = true;
        if (readOnly)
            return;
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        if (filler.open(QIODevice::WriteOnly))
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
    }
    ~CTinyFileSystem()
    {
        if (m_bMounted)
            ::umount2(m_Folder.constData(), MNT_DETACH);
    }
    CTinyFileSystem(const CTinyFileSystem &) = delete;
    CTinyFileSystem &operator=(const CTinyFileSystem &) = delete;

    bool Mounted() const { return m_bMounted; }
    std::string Error() const { return m_Error; }

private:
    QByteArray m_Folder;
    bool m_bMounted = false;
    std::string m_Error;
};

} // namespace qm_test
