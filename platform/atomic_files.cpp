#include "platform/atomic_files.h"

#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// Follows a link in the target's place (a chain of links to its end) to the file that is
// replaced; links among the folders above are the system's to follow. A link that leads
// nowhere names the file to make.
bool atomicFileTarget(const QString &path, SAtomicTarget &target, QString *cause)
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
            if (S_ISDIR(info.st_mode))
                return atomicFileFailWith(cause, EISDIR);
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

// The temporary file of one write: hidden and beside the file it replaces, so that a folder
// listing shows nothing while the write runs and the rename never crosses file systems. It
// is removed unless it took the target's name.
class CAtomicTemporary
{
public:
    CAtomicTemporary() = default;
    CAtomicTemporary(const CAtomicTemporary &) = delete;
    CAtomicTemporary &operator=(const CAtomicTemporary &) = delete;
    ~CAtomicTemporary()
    {
        Close();
        if (!m_sName.isEmpty())
            ::unlink(QFile::encodeName(m_sName).constData());
    }

    // Made as the system makes a new file of the kind: `mode` less the umask, or what a
    // default access list of the folder gives.
    bool Create(const QString &target, FileAccess access, QString *cause)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const QString folder = atomicFileFolderOf(target);
        const QString stem = folder + QStringLiteral("/.") + target.mid(folder.size() + 1) + QLatin1Char('.');
        const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QString name = stem;
            for (int letter = 0; letter < 6; ++letter)
                name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
            m_iHandle = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_iHandle >= 0) {
                m_sName = name;
                struct stat made = {};
                if (::fstat(m_iHandle, &made) != 0)
                    return atomicFileFailWith(cause, errno);
                m_Mode = made.st_mode & 07777;
                return true;
            }
            if (errno != EEXIST)
                return atomicFileFailWith(cause, errno);
        }
        return atomicFileFailWith(cause, EEXIST);
    }

    // After another writer (Qt's settings writer) has put its own file in this one's place.
    bool Reopen(QString *cause)
    {
        Close();
        m_iHandle = ::open(QFile::encodeName(m_sName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        return m_iHandle >= 0 || atomicFileFailWith(cause, errno);
    }

    // Gives the file what the target had, or the mode it was made with (Qt's settings writer
    // puts a file of its own in its place), and flushes it.
    bool Settle(const SAtomicTarget &target, QString *cause)
    {
        if (target.exists)
            atomicFileTakeOver(m_iHandle, target);
        else
            (void)!::fchmod(m_iHandle, m_Mode);
        return atomicFileSync(m_iHandle, cause);
    }

    // The file takes the target's name in one step.
    bool Commit(const SAtomicTarget &target, QString *cause)
    {
        Close();
        if (std::rename(QFile::encodeName(m_sName).constData(), QFile::encodeName(target.path).constData()) != 0)
            return atomicFileFailWith(cause, errno);
        m_sName.clear();
        // The new name itself lasting; a folder that cannot be flushed does not undo the write.
        QString ignored;
        syncFileToDisk(atomicFileFolderOf(target.path), &ignored);
        return true;
    }

    void Close()
    {
        if (m_iHandle >= 0)
            ::close(m_iHandle);
        m_iHandle = -1;
    }

    int Handle() const { return m_iHandle; }
    QString Name() const { return m_sName; }

private:
    QString m_sName;
    int m_iHandle = -1;
    mode_t m_Mode = 0600;
};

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
bool atomicFilePrepare(const QString &path, SAtomicTarget &target, CAtomicTemporary &temporary, FileAccess access,
                       QString *cause)
{
    return atomicFileTarget(path, target, cause) && atomicFileMayReplace(target, cause) &&
           temporary.Create(target.path, access, cause);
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
    CAtomicTemporary temporary;
    if (!atomicFilePrepare(path, target, temporary, access, cause))
        return false;
    QFile device;
    if (!device.open(temporary.Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return atomicFileFail(cause, device.errorString());
    // What the disk says: the device's own text of a write the disk took only in part is
    // not always the system's (or there is none).
    const auto writeFailed = [&] {
        return atomicFileFail(cause, atomicFileCutShortCause(temporary.Name(),
                                                             device.error() != QFileDevice::NoError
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
        return atomicFileFail(cause, atomicFileCutShortCause(temporary.Name()));
    device.close();
    return temporary.Settle(target, cause) && temporary.Commit(target, cause);
}

bool writeFileAtomically(const QString &path, const QByteArray &content, QString *cause, FileAccess access)
{
    return writeFileAtomically(
        path, [&](QIODevice &device) { return device.write(content) == content.size(); }, cause, access);
}

bool writeIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill, QString *cause,
                            FileAccess access)
{
    SAtomicTarget target;
    CAtomicTemporary temporary;
    if (!atomicFilePrepare(path, target, temporary, access, cause))
        return false;
    temporary.Close();
    {
        QSettings settings(temporary.Name(), QSettings::IniFormat);
        fill(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError || !iniFileIsWhole(temporary.Name(), settings.allKeys().size()))
            return atomicFileFail(cause, atomicFileCutShortCause(temporary.Name()));
    }
    return temporary.Reopen(cause) && temporary.Settle(target, cause) && temporary.Commit(target, cause);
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

// The name's tail after ".<target>.": the writer's six letters, then either the lock file
// of Qt's settings writer or the temporary file of the writer Qt itself uses beneath it.
bool atomicFileLeftoverTail(QStringView tail)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$"));
    return pattern.match(tail.toString()).hasMatch();
}

bool atomicFileIsLeftover(const QString &name, const QStringList &targets)
{
    if (!name.startsWith(QLatin1Char('.')))
        return false;
    if (targets.isEmpty()) {
        // Any target: ".<something>." before the tail.
        for (qsizetype dot = name.indexOf(QLatin1Char('.'), 2); dot > 0; dot = name.indexOf(QLatin1Char('.'), dot + 1))
            if (atomicFileLeftoverTail(QStringView(name).mid(dot + 1)))
                return true;
        return false;
    }
    for (const QString &target : targets) {
        const QString stem = QLatin1Char('.') + target + QLatin1Char('.');
        if (name.startsWith(stem) && atomicFileLeftoverTail(QStringView(name).mid(stem.size())))
            return true;
    }
    return false;
}

} // namespace

QStringList removeAtomicWriteLeftovers(const QString &folder, const QDateTime &before, const QStringList &targets)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!atomicFileIsLeftover(name, targets))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info = {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000) >= before)
            continue;
        if (::unlink(path.constData()) == 0)
            removed << name;
    }
    return removed;
}

} // namespace qm::platform
