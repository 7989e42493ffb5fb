#include "platform/atomic_files.h"

#include "platform/own_temporaries.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <cerrno>
#include <climits>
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

bool atomicFileFailWith(QString *cause, int errorNumber)
{
    return atomicFileFail(cause, atomicFileErrorText(errorNumber));
}

QString atomicFileFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The file a write replaces, and what it was when the write began.
struct SAtomicTarget {
    QString path; // where the caller's path is a link, the file at the link's end
    bool exists = false;
    struct stat info = {};
};

// Follows a link in the path's place (a chain of links to its end); links among the folders
// above are the system's to follow. A link that leads nowhere names the entry to make.
bool atomicFileLinkEnd(const QString &path, SAtomicTarget &target, QString *cause)
{
    QString current = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    for (int hop = 0; hop <= 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info = {};
        if (::lstat(name.constData(), &info) != 0) {
            if (errno != ENOENT)
                return atomicFileFailWith(cause, errno);
            target.path = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.path = current;
            target.exists = true;
            target.info = info;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), link, sizeof link);
        if (length < 0)
            return atomicFileFailWith(cause, errno);
        if (size_t(length) >= sizeof link)
            return atomicFileFailWith(cause, ENAMETOOLONG);
        const QString linked = QFile::decodeName(QByteArray(link, length));
        current = QDir::isAbsolutePath(linked) ? linked : atomicFileFolderOf(current) + QLatin1Char('/') + linked;
    }
    return atomicFileFailWith(cause, ELOOP);
}

// The file a write replaces: at the end of a link in the target's place, the file there.
bool atomicFileTarget(const QString &path, SAtomicTarget &target, QString *cause)
{
    if (!atomicFileLinkEnd(path, target, cause))
        return false;
    return !(target.exists && S_ISDIR(target.info.st_mode)) || atomicFileFailWith(cause, EISDIR);
}

// A file that nobody may write is the user's to keep. Its mode bits decide, not access()
// alone, which lets the superuser write anything: the refusal is the same whoever runs the
// program. A file the system would not let this user write (another user's, one on a
// read-only file system) is refused with the system's reason.
bool atomicFileMayReplace(const SAtomicTarget &target, QString *cause)
{
    if (!target.exists)
        return true;
    if ((target.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return atomicFileFailWith(cause, EACCES);
    if (::access(QFile::encodeName(target.path).constData(), W_OK) != 0)
        return atomicFileFailWith(cause, errno);
    return true;
}

// The replacement takes the replaced file's owner and group (where the process may set
// them: a user keeps at least a group of theirs) and its mode (where the file system keeps
// modes: a memory stick's may refuse any change). The owner goes first, as a change of owner
// clears the set-id bits of the mode.
void atomicFileTakeOver(int handle, const SAtomicTarget &target)
{
    if (::fchown(handle, target.info.st_uid, target.info.st_gid) != 0)
        (void)!::fchown(handle, uid_t(-1), target.info.st_gid);
    (void)!::fchmod(handle, target.info.st_mode & 07777);
}

// The file's data on the disk itself, not only in the system's cache: a disk that takes
// blocks late (delayed allocation) says here that it has none. A file system without the
// notion (EINVAL) has nothing to flush.
bool atomicFileSync(int handle, QString *cause)
{
    if (::fsync(handle) == 0 || errno == EINVAL)
        return true;
    return atomicFileFailWith(cause, errno);
}

// The mode a new file of the kind is made with; the system takes the umask off, or gives what
// a default access list of the folder says.
mode_t atomicFileNewMode(FileAccess access)
{
    return access == FileAccess::Private ? 0600 : 0666;
}

// Gives the written file what the target had, or `made`, the mode the system gave the file the
// write made (Qt's settings writer puts a file of its own in its place), and flushes it.
bool atomicFileSettle(int handle, const SAtomicTarget &target, mode_t made, QString *cause)
{
    if (target.exists)
        atomicFileTakeOver(handle, target);
    else
        (void)!::fchmod(handle, made);
    return atomicFileSync(handle, cause);
}

// The written file takes the target's name in one step.
bool atomicFileCommit(const QString &written, const SAtomicTarget &target, QString *cause)
{
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target.path).constData()) != 0)
        return atomicFileFailWith(cause, errno);
    // The new name itself lasting; a folder that cannot be flushed does not undo the write.
    QString ignored;
    syncFileToDisk(atomicFileFolderOf(target.path), &ignored);
    return true;
}

bool atomicFileMadeMode(int handle, mode_t *made, QString *cause)
{
    struct stat info = {};
    if (::fstat(handle, &info) != 0)
        return atomicFileFailWith(cause, errno);
    *made = info.st_mode & 07777;
    return true;
}

} // namespace

bool syncFileToDisk(const QString &path, QString *cause)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return atomicFileFailWith(cause, errno);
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

// Where the write goes, and whether it may go there at all.
bool atomicFilePrepare(const QString &path, SAtomicTarget &target, QString *cause)
{
    return atomicFileTarget(path, target, cause) && atomicFileMayReplace(target, cause);
}

// The name of the settings file in the folder Qt's settings writer writes it in: short, so that
// the lock and temporary files Qt makes beside it fit any file system, whatever the target's name.
constexpr char kAtomicIniName[] = "settings.ini";

// What Qt's settings writer leaves in its folder when it is stopped: the file, its lock file and
// the temporary file it writes the file through.
bool atomicFileIniFolderHolds(const QString &name, bool plainFile)
{
    static const QRegularExpression pattern(QStringLiteral("^settings\\.ini(\\.lock|\\.[A-Za-z0-9]{6})?$"));
    return plainFile && pattern.match(name).hasMatch();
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

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write, QString *cause,
                         FileAccess access)
{
    SAtomicTarget target;
    CMarkedTemporary temporary;
    mode_t made = 0600;
    if (!atomicFilePrepare(path, target, cause) ||
        !temporary.Create(target.path, EntryKind::File, atomicFileNewMode(access), cause) ||
        !atomicFileMadeMode(temporary.Handle(), &made, cause))
        return false;
    QFile device;
    if (!device.open(temporary.Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return atomicFileFail(cause, device.errorString());
    // What the disk says: the device's own text of a write the disk took only in part is
    // not always the system's (or there is none).
    const auto writeFailed = [&] {
        return atomicFileFail(
            cause, atomicFileCutShortCause(temporary.Path(), device.error() != QFileDevice::NoError
                                                                 ? device.errorString()
                                                                 : QStringLiteral("the content could not be made")));
    };
    if (!write(device))
        return writeFailed();
    // A buffered write fails only here, when the last of it reaches the disk.
    if (!device.flush())
        return writeFailed();
    struct stat written = {};
    if (::fstat(temporary.Handle(), &written) != 0)
        return atomicFileFailWith(cause, errno);
    if (written.st_size < device.pos())
        return atomicFileFail(cause, atomicFileCutShortCause(temporary.Path()));
    device.close();
    // Renamed while still locked: no clean-up takes it on the way.
    if (!atomicFileSettle(temporary.Handle(), target, made, cause) ||
        !atomicFileCommit(temporary.Path(), target, cause))
        return false;
    temporary.Release();
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &content, QString *cause, FileAccess access)
{
    return writeFileAtomically(
        path, [&](QIODevice &device) { return device.write(content) == content.size(); }, cause, access);
}

bool writeIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill, QString *cause,
                            FileAccess access)
{
    // Qt's settings writer makes a lock file and a temporary file of its own beside the file it
    // writes, and replaces that file: it writes in a folder of the write's own, which stays
    // locked however the files in it change.
    SAtomicTarget target;
    CMarkedTemporary folder;
    if (!atomicFilePrepare(path, target, cause) || !folder.Create(target.path, EntryKind::Folder, 0700, cause))
        return false;
    const QString written = folder.Path() + QLatin1Char('/') + QLatin1String(kAtomicIniName);
    mode_t made = 0600;
    {
        const int handle = ::open(QFile::encodeName(written).constData(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, atomicFileNewMode(access));
        if (handle < 0)
            return atomicFileFailWith(cause, errno);
        const bool known = atomicFileMadeMode(handle, &made, cause);
        ::close(handle);
        if (!known)
            return false;
    }
    {
        QSettings settings(written, QSettings::IniFormat);
        fill(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError || !iniFileIsWhole(written, settings.allKeys().size()))
            return atomicFileFail(cause, atomicFileCutShortCause(written));
    }
    const int handle = ::open(QFile::encodeName(written).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return atomicFileFailWith(cause, errno);
    const bool committed = atomicFileSettle(handle, target, made, cause) && atomicFileCommit(written, target, cause);
    ::close(handle);
    return committed;
}

bool updateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill, QString *cause,
                             FileAccess access)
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
        cause, access);
}

bool adoptReplacedFileAttributes(const QString &replacement, const QString &target, QString *cause)
{
    SAtomicTarget replaced;
    if (!atomicFileTarget(target, replaced, cause) || !atomicFileMayReplace(replaced, cause))
        return false;
    if (!replaced.exists)
        return true;
    const int handle = ::open(QFile::encodeName(replacement).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return atomicFileFailWith(cause, errno);
    atomicFileTakeOver(handle, replaced);
    ::close(handle);
    return true;
}

namespace
{

// What earlier versions' writers named their temporary files: ".<target>.<six letters or
// digits>". Such a name alone proves nothing (a user's ".todo.backup" has it).
bool atomicFileEarlierTemporary(const QString &name, const QStringList &targets)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() && (targets.isEmpty() || targets.contains(match.captured(1)));
}

// An earlier version's write that never ended, proven by the lock file Qt's settings writer
// made beside its temporary file: the lock names this program and a process that is gone.
// Then the temporary file and the one Qt's writer wrote it through go with the lock. A
// temporary file without such a lock file stays: nothing shows it to be the program's.
void atomicFileRemoveEarlierWrite(const QString &folder, const QString &lockName, const QStringList &names,
                                  const QDateTime &before, const QStringList &targets, QStringList &removed)
{
    const QString temporary = lockName.chopped(5);
    if (!atomicFileEarlierTemporary(temporary, targets))
        return;
    const QString lock = folder + QLatin1Char('/') + lockName;
    struct stat info = {};
    if (::lstat(QFile::encodeName(lock).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !isDeadLockFileOfThisProgram(lock))
        return;
    const QRegularExpression qtTemporary(QLatin1Char('^') + QRegularExpression::escape(temporary) +
                                         QStringLiteral("(\\.[A-Za-z0-9]{6})?$"));
    for (const QString &name : names)
        if (qtTemporary.match(name).hasMatch() &&
            removeLeftover(folder + QLatin1Char('/') + name, EntryKind::File, before))
            removed << name;
    if (removeLeftover(lock, EntryKind::File, before))
        removed << lockName;
}

} // namespace

QString fileWrittenFor(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    SAtomicTarget target;
    return atomicFileLinkEnd(path, target, nullptr) ? target.path : path;
}

QStringList removeAtomicWriteLeftovers(const QString &folder, const QDateTime &before, const QStringList &targets)
{
    QStringList stems;
    for (const QString &target : targets)
        stems << markedNameStem(folder, target);
    static const QRegularExpression writerTag(QStringLiteral("^qm([fd])-[0-9a-f]{8}$"));
    QStringList removed;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        QString stem, tag;
        if (readMarkedName(name, &stem, &tag)) {
            const QRegularExpressionMatch writer = writerTag.match(tag);
            if (!writer.hasMatch() || (!targets.isEmpty() && !stems.contains(stem)))
                continue;
            const bool gone = writer.captured(1) == QLatin1String("f")
                                  ? removeLeftover(path, EntryKind::File, before)
                                  : removeLeftover(path, EntryKind::Folder, before, atomicFileIniFolderHolds);
            if (gone)
                removed << name;
        } else if (name.endsWith(QLatin1String(".lock"))) {
            atomicFileRemoveEarlierWrite(folder, name, names, before, targets, removed);
        }
    }
    return removed;
}

} // namespace qm::platform
