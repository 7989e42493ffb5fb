#pragma once
// A small file system of the test's own: a tmpfs mounted on a folder below the test's
// temporary folders for the life of the object, which a test fills to its last byte to see
// what the program does on a really full disk. Mounting needs root (the CI runs as root);
// where the system refuses it, Mounted() is false and Refusal() says why, and the test
// skips with that reason (QM_SKIP_UNLESS_MOUNTED): it never passes without running.

#include <QString>
#include <QtGlobal>

namespace qm_test
{

class ScopedSmallDisk
{
public:
    // Mounts a file system of `bytes` bytes on the folder (made when missing); what the
    // folder held is copied onto it, so that a window started before keeps its files.
    explicit ScopedSmallDisk(const QString &folder, qint64 bytes = qint64(4) << 20);
    // Unmounts it; the folder then shows what it held before.
    ~ScopedSmallDisk();
    ScopedSmallDisk(const ScopedSmallDisk &) = delete;
    ScopedSmallDisk &operator=(const ScopedSmallDisk &) = delete;

    bool Mounted() const { return m_bMounted; }
    QString Refusal() const { return m_sRefusal; }
    QString Folder() const { return m_sFolder; }

    // Takes every free byte with a file of its own (FillerName() in the folder), so that
    // the next write that needs room fails with "No space left on device"; Free() removes it.
    // With `room`, that many bytes (whole pages of 4096) stay free: a write larger than that
    // is cut short, which is where a writer that does not check what it wrote goes wrong.
    void Fill(qint64 room = 0);
    void Free();
    static QString FillerName() { return QStringLiteral(".filler"); }

private:
    QString m_sFolder;
    QString m_sRefusal;
    bool m_bMounted = false;
};

} // namespace qm_test

#define QM_SKIP_UNLESS_MOUNTED(disk)                                                                                   \
    do {                                                                                                               \
        if (!(disk).Mounted())                                                                                         \
            GTEST_SKIP() << "no small file system to fill: " << (disk).Refusal().toStdString();                        \
    } while (false)
