#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm::platform
{

namespace
{

int openLockFile(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Holds an exclusive flock for its scope; without a file nothing is locked.
class GuardLock
{
public:
    explicit GuardLock(int fd) : m_fd(fd)
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~GuardLock()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    GuardLock(const GuardLock &) = delete;
    GuardLock &operator=(const GuardLock &) = delete;

private:
    int m_fd;
};

} // namespace

// The folder's path after every link: two names of one folder (a home folder reached
// through a symbolic link) give one path. A part of the path that does not exist yet is
// kept as written below the real path of the part that does.
static QString realFolderPath(const QString &folder)
{
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString rest;
    while (true) {
        const QString real = QFileInfo(existing).canonicalFilePath();
        if (!real.isEmpty())
            return QDir::cleanPath(real + rest);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(existing + rest);
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
}

QString SingleInstance::KeyForDataFolder(const QString &key, const QString &dataFolder)
{
    const QString path = realFolderPath(dataFolder);
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1);
    return key + QLatin1Char('_') + QString::fromLatin1(digest.toHex().left(16));
}

SingleInstance::SingleInstance(const QString &key, const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QString base = QDir(dir).filePath(key);
    m_keyFile = base;
    m_guardFd = openLockFile(base + QStringLiteral(".guard"));

    m_lockFd = openLockFile(base + QStringLiteral(".lock"));
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else holds the lock, so a segment under the key is a crashed owner's.
        if (takeOverSegment()) {
            m_role = Role::First;
            return;
        }
        // Without a segment the lock would only keep later starts from owning one.
        ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }

    // Another instance holds the lock, or the lock file cannot be used at all.
    if (freshSegment().attach()) {
        m_role = Role::Second;
        return;
    }
    if (freshSegment().create(kSegmentSize)) {
        writeBytes(QByteArrayLiteral("0"));
        m_role = Role::First;
        return;
    }
    m_errorString = m_segment->errorString();
}

SingleInstance::~SingleInstance()
{
    // The last process to detach removes the segment; only then is the lock let go.
    if (m_segment && m_segment->isAttached())
        m_segment->detach();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    if (m_guardFd >= 0)
        ::close(m_guardFd);
}

QSharedMemory &SingleInstance::freshSegment()
{
    m_segment = std::make_unique<QSharedMemory>();
    m_segment->setNativeKey(m_keyFile);
    return *m_segment;
}

bool SingleInstance::takeOverSegment()
{
    if (!freshSegment().create(kSegmentSize)) {
        if (m_segment->error() != QSharedMemory::AlreadyExists || !freshSegment().attach()) {
            m_errorString = m_segment->errorString();
            return false;
        }
        if (m_segment->size() < kSegmentSize) {
            // Too small for a message: dropping the last attachment removes it.
            m_segment->detach();
            if (!freshSegment().create(kSegmentSize)) {
                m_errorString = m_segment->errorString();
                return false;
            }
        }
    }
    // A leftover may still hold a message of the crashed run: it is not delivered.
    return writeBytes(QByteArrayLiteral("0"));
}

int SingleInstance::segmentSize() const
{
    return m_segment && m_segment->isAttached() ? static_cast<int>(m_segment->size()) : 0;
}

bool SingleInstance::writeBytes(const QByteArray &bytes)
{
    if (!m_segment || !m_segment->isAttached())
        return false;
    GuardLock guard(m_guardFd);
    const qsizetype count = std::min<qsizetype>(bytes.size(), m_segment->size());
    std::memcpy(m_segment->data(), bytes.constData(), static_cast<size_t>(count));
    return true;
}

QByteArray SingleInstance::readBytes()
{
    if (!m_segment || !m_segment->isAttached())
        return {};
    GuardLock guard(m_guardFd);
    return QByteArray(static_cast<const char *>(m_segment->constData()), m_segment->size());
}

bool SingleInstance::sendMessage(const QString &message)
{
    if (m_role != Role::Second)
        return false;
    QByteArray bytes = QByteArrayLiteral("1") + message.toUtf8();
    bytes.append('\0');
    return writeBytes(bytes);
}

std::optional<QString> SingleInstance::pendingMessage()
{
    if (m_role != Role::First)
        return std::nullopt;
    const QByteArray bytes = readBytes();
    if (bytes.isEmpty() || bytes.at(0) == '0')
        return std::nullopt;
    QByteArray text = bytes.mid(1);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return QString::fromUtf8(text);
}

void SingleInstance::clearMessage()
{
    if (m_role == Role::First)
        writeBytes(QByteArrayLiteral("0"));
}

} // namespace qm::platform
