#include "platform/own_temporaries.h"

#include "platform/system_info.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::platform
{

namespace
{

// "." before the stem and the tag, "~" and the check after it.
constexpr qsizetype kOwnTemporaryMarkBytes = 1 + 1 + kMarkedTagLength + 1 + 8;

QString ownTemporaryHash(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(4).toHex());
}

QString ownTemporaryCheck(const QString &stem, const QString &tag)
{
    return ownTemporaryHash("quillmere temporary\n" + stem.toUtf8() + '\n' + tag.toUtf8());
}

bool ownTemporaryTagIsPlain(const QString &tag)
{
    if (tag.isEmpty() || tag.size() > kMarkedTagLength)
        return false;
    for (const QChar c : tag)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              c == QLatin1Char('-')))
            return false;
    return true;
}

bool ownTemporarySameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` still names the entry open at `handle`: a writer may have renamed it, or a
// clean-up taken it, since it was opened.
bool ownTemporaryStillNamed(const QString &path, int handle)
{
    struct stat named = {}, open = {};
    return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(handle, &open) == 0 &&
           ownTemporarySameEntry(named, open);
}

// Calls `visit` with each entry of the folder open at `folder` (links not followed; no status
// where it cannot be read) until it returns false; false then, or when the folder cannot be
// listed. The descriptor stays open.
bool ownTemporaryEachEntry(int folder, const std::function<bool(const char *name, const struct stat *info)> &visit)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return false;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return false;
    }
    // The copy shares its position with the descriptor, which an earlier listing left at the end.
    ::rewinddir(entries);
    bool visited = true;
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat info = {};
        if (!visit(name, ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? &info : nullptr)) {
            visited = false;
            break;
        }
    }
    ::closedir(entries);
    return visited;
}

// Removes everything in the folder open at `folder`, links as links.
bool ownTemporaryEmptyFolder(int folder)
{
    bool emptied = true;
    const bool listed = ownTemporaryEachEntry(folder, [&](const char *name, const struct stat *info) {
        if (!info) {
            emptied = false;
        } else if (S_ISDIR(info->st_mode)) {
            const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool innerEmptied = inner >= 0 && ownTemporaryEmptyFolder(inner);
            if (inner >= 0)
                ::close(inner);
            emptied = innerEmptied && ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && emptied;
        } else {
            emptied = ::unlinkat(folder, name, 0) == 0 && emptied;
        }
        return true;
    });
    return listed && emptied;
}

// Whether every entry of the folder open at `folder` is one `content` accepts.
bool ownTemporaryFolderHolds(int folder, const LeftoverContent &content)
{
    return ownTemporaryEachEntry(folder, [&](const char *name, const struct stat *info) {
        return content(QFile::decodeName(name), info && S_ISREG(info->st_mode));
    });
}

// The lock of a writer, taken at once or not at all. A file system that keeps no locks
// (some network and user-space ones) gives none to anyone: the writer goes on without, and
// no clean-up there can take the lock it needs to remove anything.
enum class ELock { Taken, Held, Unsupported };

ELock ownTemporaryLock(int handle)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return ELock::Taken;
    return errno == EWOULDBLOCK ? ELock::Held : ELock::Unsupported;
}

QString ownTemporaryErrorText(int error)
{
    return QString::fromLocal8Bit(systemErrorText(error).c_str());
}

} // namespace

QString markedNameStem(const QString &folder, const QString &name)
{
    long nameMax = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (QFile::encodeName(name).size() + kOwnTemporaryMarkBytes <= nameMax)
        return name;
    const qsizetype budget = qMax<qsizetype>(0, nameMax - kOwnTemporaryMarkBytes - 9);
    QString kept;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // A character whole: a surrogate pair is one.
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype characterBytes = QFile::encodeName(name.mid(i, length)).size();
        if (bytes + characterBytes > budget)
            break;
        kept += name.mid(i, length);
        bytes += characterBytes;
        i += length;
    }
    return kept + QLatin1Char('~') + ownTemporaryHash(name.toUtf8());
}

QString markedName(const QString &stem, const QString &tag)
{
    Q_ASSERT(ownTemporaryTagIsPlain(tag));
    return QLatin1Char('.') + stem + QLatin1Char('.') + tag + QLatin1Char('~') + ownTemporaryCheck(stem, tag);
}

bool readMarkedName(const QString &name, QString *stem, QString *tag)
{
    if (name.size() < 1 + 1 + 1 + 1 + 1 + 8 || !name.startsWith(QLatin1Char('.')) ||
        name.at(name.size() - 9) != QLatin1Char('~'))
        return false;
    const QString body = name.mid(1, name.size() - 10);
    const qsizetype dot = body.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QString readStem = body.left(dot);
    const QString readTag = body.mid(dot + 1);
    if (!ownTemporaryTagIsPlain(readTag) || name.right(8) != ownTemporaryCheck(readStem, readTag))
        return false;
    if (stem)
        *stem = readStem;
    if (tag)
        *tag = readTag;
    return true;
}

CMarkedTemporary::~CMarkedTemporary()
{
    if (m_iHandle < 0)
        return;
    if (!m_sPath.isEmpty() && ownTemporaryStillNamed(m_sPath, m_iHandle)) {
        const QByteArray path = QFile::encodeName(m_sPath);
        if (m_Kind == EntryKind::Folder) {
            ownTemporaryEmptyFolder(m_iHandle);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
    ::close(m_iHandle);
}

int CMarkedTemporary::Make(const QString &path, EntryKind kind, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    int handle = -1;
    if (kind == EntryKind::File) {
        handle = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } else if (::mkdir(name.constData(), 0700) == 0) {
        handle = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0) {
            const int error = errno;
            ::rmdir(name.constData());
            return error;
        }
    }
    if (handle < 0)
        return errno;
    // Between the making and the lock a clean-up may have taken the new entry (it is then
    // locked by that clean-up, or gone from its name): the writer tries another name.
    if (ownTemporaryLock(handle) == ELock::Held || !ownTemporaryStillNamed(path, handle)) {
        ::close(handle);
        return EEXIST;
    }
    m_sPath = path;
    m_iHandle = handle;
    m_Kind = kind;
    return 0;
}

bool CMarkedTemporary::Create(const QString &target, EntryKind kind, mode_t mode, QString *cause)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : target.left(slash);
    const QString stem = markedNameStem(folder, target.mid(slash + 1));
    const char *kindTag = kind == EntryKind::File ? "qmf-" : "qmd-";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QString id = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        error = Make(folder + QLatin1Char('/') + markedName(stem, QLatin1String(kindTag) + id), kind, mode);
    }
    if (error != 0 && cause)
        *cause = ownTemporaryErrorText(error);
    return error == 0;
}

bool CMarkedTemporary::CreateAt(const QString &path, EntryKind kind, mode_t mode, QString *cause)
{
    const int error = Make(path, kind, mode);
    if (error == 0)
        return true;
    if (cause)
        *cause = ownTemporaryErrorText(error);
    errno = error;
    return false;
}

void CMarkedTemporary::Release()
{
    if (m_iHandle >= 0)
        ::close(m_iHandle);
    m_iHandle = -1;
    m_sPath.clear();
}

CEntryClaim::~CEntryClaim()
{
    if (m_iHandle >= 0)
        ::close(m_iHandle);
}

bool CEntryClaim::Take(const QString &path)
{
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    struct stat info = {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || ownTemporaryLock(handle) != ELock::Taken ||
        !ownTemporaryStillNamed(path, handle)) {
        ::close(handle);
        return false;
    }
    if (m_iHandle >= 0)
        ::close(m_iHandle);
    m_sPath = path;
    m_iHandle = handle;
    return true;
}

void CEntryClaim::Remove()
{
    if (m_iHandle < 0)
        return;
    if (ownTemporaryStillNamed(m_sPath, m_iHandle))
        ::unlink(QFile::encodeName(m_sPath).constData());
    ::close(m_iHandle);
    m_iHandle = -1;
}

bool removeLeftover(const QString &path, EntryKind kind, const QDateTime &before, const LeftoverContent &content)
{
    const QByteArray name = QFile::encodeName(path);
    // Its kind first, from the name alone: a device or a pipe is never opened.
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0)
        return false;
    if (kind == EntryKind::File ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode))
        return false;
    if (before.isValid() &&
        QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000) >= before)
        return false;
    const int handle = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                                    (kind == EntryKind::Folder ? O_DIRECTORY : 0));
    if (handle < 0)
        return false;
    bool removed = false;
    struct stat opened = {};
    if (::fstat(handle, &opened) == 0 && ownTemporarySameEntry(info, opened) &&
        ownTemporaryLock(handle) == ELock::Taken && ownTemporaryStillNamed(path, handle)) {
        if (kind == EntryKind::File)
            removed = ::unlink(name.constData()) == 0;
        else if (!content || ownTemporaryFolderHolds(handle, content))
            removed = ownTemporaryEmptyFolder(handle) && ::rmdir(name.constData()) == 0;
    }
    ::close(handle);
    return removed;
}

bool isDeadLockFileOfThisProgram(const QString &path)
{
    // Qt's lock file: the process number, the program's file name, the machine's name, its id
    // and the id of its boot, a line each.
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 3)
        return false;
    bool numbered = false;
    const qint64 process = lines.at(0).toLongLong(&numbered);
    char own[PATH_MAX];
    const ssize_t ownLength = ::readlink("/proc/self/exe", own, sizeof own - 1);
    if (!numbered || process <= 0 || ownLength <= 0)
        return false;
    // A program file replaced since it started is named "<file> (deleted)" there.
    const auto programName = [](const char *link, ssize_t length) {
        QString file = QFileInfo(QFile::decodeName(QByteArray(link, length))).fileName();
        if (file.endsWith(QLatin1String(" (deleted)")))
            file.chop(10);
        return file;
    };
    const QString program = programName(own, ownLength);
    if (QString::fromUtf8(lines.at(1)) != program || QString::fromUtf8(lines.at(2)) != QSysInfo::machineHostName())
        return false;
    if (lines.size() >= 5 && !lines.at(4).isEmpty() && lines.at(4) != QSysInfo::bootUniqueId())
        return true;
    // Gone, or its number now another program's.
    char running[PATH_MAX];
    const QByteArray exe = "/proc/" + QByteArray::number(process) + "/exe";
    const ssize_t length = ::readlink(exe.constData(), running, sizeof running - 1);
    if (length < 0)
        return ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
    return programName(running, length) != program;
}

} // namespace qm::platform
