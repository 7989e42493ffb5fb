#include "platform/atomic_files.h"

#include "platform/system_info.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::platform
{

namespace
{

QString atomicFileErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(systemErrorText(errorNumber).c_str());
}

bool atomicFileFail(QString *cause, const QString &text)
{
    if (cause)
        *cause = text;
    return false;
}

// Hidden and beside the target: a folder listing shows nothing while the write runs, and
// the rename never crosses file systems.
QString atomicFileTemplate(const QString &path)
{
    const QFileInfo target(path);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
}

// The file's data on the disk itself, not only in the system's cache: a disk that takes
// blocks late (delayed allocation) says here that it has none. A file system without the
// notion (EINVAL) has nothing to flush.
bool atomicFileSync(int handle, QString *cause)
{
    if (::fsync(handle) == 0 || errno == EINVAL)
        return true;
    return atomicFileFail(cause, atomicFileErrorText(errno));
}

} // namespace

bool syncFileToDisk(const QString &path, QString *cause)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return atomicFileFail(cause, atomicFileErrorText(errno));
    const bool synced = atomicFileSync(handle, cause);
    ::close(handle);
    return synced;
}

namespace
{

// Why a file that its writer reported as written came out short (Qt's settings writer
// does not say, nor does a write that the disk took only in part): writing on past its end
// shows what the disk says now. The file is removed afterwards anyway. `otherwise` when
// the disk takes more.
QString atomicFileCutShortCause(const QString &path, const QString &otherwise = QStringLiteral(
                                                         "the file came out shorter than what was written into it"))
{
    QString cause = otherwise;
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (handle < 0)
        return atomicFileErrorText(errno);
    static const char zeros[16384] = {};
    for (size_t written = 0; written < 4 * sizeof zeros;) {
        const ssize_t count = ::write(handle, zeros, sizeof zeros);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            cause = atomicFileErrorText(count < 0 ? errno : ENOSPC);
            break;
        }
        written += size_t(count);
    }
    ::close(handle);
    return cause;
}

// The written and checked temporary file takes the target's name.
bool atomicFileReplace(QTemporaryFile &temporary, const QString &path, QString *cause)
{
    const QFile::Permissions permissions =
        QFile::exists(path) ? QFile::permissions(path)
                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporary.fileName(), permissions);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return atomicFileFail(cause, atomicFileErrorText(errno));
    temporary.setAutoRemove(false);
    // The new name itself lasting; a folder that cannot be flushed does not undo the write.
    QString ignored;
    syncFileToDisk(QFileInfo(path).absolutePath(), &ignored);
    return true;
}

} // namespace

bool iniFileIsWhole(const QString &path, qsizetype keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return keys == 0;
    if (!bytes.endsWith('\n'))
        return false;
    qsizetype keyLines = 0;
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.startsWith('[') && line.contains('='))
            ++keyLines;
    return keyLines == keys;
}

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write, QString *cause)
{
    QTemporaryFile temporary(atomicFileTemplate(path));
    if (!temporary.open())
        return atomicFileFail(cause, temporary.errorString());
    // What the disk says: the device's own text of a write the disk took only in part is
    // not always the system's (or there is none).
    const auto writeFailed = [&] {
        return atomicFileFail(cause, atomicFileCutShortCause(temporary.fileName(),
                                                             temporary.error() != QFileDevice::NoError
                                                                 ? temporary.errorString()
                                                                 : QStringLiteral("the content could not be made")));
    };
    if (!write(temporary))
        return writeFailed();
    // A buffered write fails only here, when the last of it reaches the disk.
    if (!temporary.flush())
        return writeFailed();
    struct stat written = {};
    if (::fstat(temporary.handle(), &written) != 0)
        return atomicFileFail(cause, atomicFileErrorText(errno));
    if (written.st_size < temporary.pos())
        return atomicFileFail(cause, atomicFileCutShortCause(temporary.fileName()));
    if (!atomicFileSync(temporary.handle(), cause))
        return false;
    temporary.close();
    return atomicFileReplace(temporary, path, cause);
}

bool writeFileAtomically(const QString &path, const QByteArray &content, QString *cause)
{
    return writeFileAtomically(
        path, [&](QIODevice &device) { return device.write(content) == content.size(); }, cause);
}

bool writeIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill, QString *cause)
{
    QTemporaryFile temporary(atomicFileTemplate(path));
    if (!temporary.open())
        return atomicFileFail(cause, temporary.errorString());
    temporary.close();
    {
        QSettings settings(temporary.fileName(), QSettings::IniFormat);
        fill(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError || !iniFileIsWhole(temporary.fileName(), settings.allKeys().size()))
            return atomicFileFail(cause, atomicFileCutShortCause(temporary.fileName()));
    }
    if (!syncFileToDisk(temporary.fileName(), cause))
        return false;
    return atomicFileReplace(temporary, path, cause);
}

bool updateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill, QString *cause)
{
    return writeIniFileAtomically(
        path,
        [&](QSettings &settings) {
            if (QFileInfo::exists(path)) {
                const QSettings earlier(path, QSettings::IniFormat);
                for (const QString &key : earlier.allKeys())
                    settings.setValue(key, earlier.value(key));
            }
            fill(settings);
        },
        cause);
}

} // namespace qm::platform
