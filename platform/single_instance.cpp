#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace qm::platform
{

namespace
{

constexpr char kMailboxMagic[] = "QMMAILBOX1";
constexpr qsizetype kMailboxHeaderSize = 10 + 3 * 17 + 1; // the magic, three " <16 digits>", "\n"
constexpr qsizetype kRecordHeadSize = 16 + 1 + 16 + 1;
// How often a sender looks whether its text was taken.
constexpr int kSenderPollMs = 20;
constexpr qsizetype kMailboxLimitBytes = SingleInstance::kMailboxLimit;
// After its time limit a sender tries this long more to withdraw its text.
constexpr int kWithdrawGraceMs = 2000;

QString mailboxSystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openNoFollow(const QString &path, int flags)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An exclusive flock for its scope, only tried for: a holder that was stopped must not
// stop the caller with it.
class MailboxGuard
{
public:
    explicit MailboxGuard(int fd)
    {
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0)
            m_iFd = fd;
    }
    ~MailboxGuard()
    {
        if (m_iFd >= 0)
            ::flock(m_iFd, LOCK_UN);
    }
    MailboxGuard(const MailboxGuard &) = delete;
    MailboxGuard &operator=(const MailboxGuard &) = delete;
    bool held() const { return m_iFd >= 0; }

private:
    int m_iFd = -1;
};

struct SMailboxRecord {
    uint64_t ticket = 0;
    QByteArray text;
};

struct SMailbox {
    uint64_t generation = 0;
    uint64_t nextTicket = 1;
    uint64_t takenUpTo = 0;
    std::vector<SMailboxRecord> records;
    // The records after the last readable one, if any, could not be read.
    bool damaged = false;
};

bool parseMailboxNumber(const QByteArray &bytes, qsizetype at, uint64_t *value)
{
    bool ok = false;
    *value = bytes.mid(at, 16).toULongLong(&ok, 16);
    return ok && bytes.size() >= at + 16;
}

QByteArray mailboxNumber(uint64_t value)
{
    return QByteArray::number(qulonglong(value), 16).rightJustified(16, '0');
}

QByteArray headerBytes(const SMailbox &mailbox)
{
    return QByteArray(kMailboxMagic) + ' ' + mailboxNumber(mailbox.generation) + ' ' +
           mailboxNumber(mailbox.nextTicket) + ' ' + mailboxNumber(mailbox.takenUpTo) + '\n';
}

QByteArray recordBytes(const SMailboxRecord &record)
{
    return mailboxNumber(record.ticket) + ' ' + mailboxNumber(uint64_t(record.text.size())) + '\n' + record.text + '\n';
}

QByteArray mailboxBytes(const SMailbox &mailbox)
{
    QByteArray bytes = headerBytes(mailbox);
    for (const SMailboxRecord &record : mailbox.records)
        bytes += recordBytes(record);
    return bytes;
}

// Nothing when the header cannot be read; records that cannot be read end the list.
std::optional<SMailbox> parseMailbox(const QByteArray &bytes)
{
    SMailbox mailbox;
    if (bytes.size() < kMailboxHeaderSize || !bytes.startsWith(kMailboxMagic) || bytes.at(10) != ' ' ||
        bytes.at(27) != ' ' || bytes.at(44) != ' ' || bytes.at(kMailboxHeaderSize - 1) != '\n' ||
        !parseMailboxNumber(bytes, 11, &mailbox.generation) || !parseMailboxNumber(bytes, 28, &mailbox.nextTicket) ||
        !parseMailboxNumber(bytes, 45, &mailbox.takenUpTo) || mailbox.takenUpTo >= mailbox.nextTicket)
        return std::nullopt;
    qsizetype at = kMailboxHeaderSize;
    uint64_t previous = mailbox.takenUpTo;
    while (at < bytes.size()) {
        SMailboxRecord record;
        uint64_t length = 0;
        // The head, the text and its closing "\n" must all be there.
        const qsizetype room = bytes.size() - at - kRecordHeadSize - 1;
        const bool readable = room >= 0 && parseMailboxNumber(bytes, at, &record.ticket) && bytes.at(at + 16) == ' ' &&
                              parseMailboxNumber(bytes, at + 17, &length) &&
                              bytes.at(at + kRecordHeadSize - 1) == '\n' && record.ticket > previous &&
                              record.ticket < mailbox.nextTicket && length <= uint64_t(room) &&
                              bytes.at(at + kRecordHeadSize + qsizetype(length)) == '\n';
        if (!readable) {
            mailbox.damaged = true;
            break;
        }
        record.text = bytes.mid(at + kRecordHeadSize, qsizetype(length));
        at += kRecordHeadSize + qsizetype(length) + 1;
        previous = record.ticket;
        mailbox.records.push_back(std::move(record));
    }
    return mailbox;
}

// The whole file, or nothing when it cannot be read or is larger than any mailbox is.
std::optional<QByteArray> readMailbox(int fd, QString *error)
{
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *error = mailboxSystemError(errno);
        return std::nullopt;
    }
    if (status.st_size > kMailboxLimitBytes)
        return QByteArray(); // read as damaged: the reader starts it afresh
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *error = mailboxSystemError(errno);
            return std::nullopt;
        }
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return bytes;
}

bool writeMailboxAt(int fd, const QByteArray &bytes, qsizetype offset, QString *error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            *error = mailboxSystemError(count < 0 ? errno : ENOSPC);
            return false;
        }
        done += count;
    }
    return true;
}

// The file's content becomes bytes. A content no longer than before needs no new room.
bool replaceMailbox(int fd, const QByteArray &bytes, QString *error)
{
    if (!writeMailboxAt(fd, bytes, 0, error))
        return false;
    int result;
    do {
        result = ::ftruncate(fd, off_t(bytes.size()));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        *error = mailboxSystemError(errno);
        return false;
    }
    return true;
}

uint64_t freshGeneration(uint64_t previous)
{
    uint64_t generation;
    do {
        generation = QRandomGenerator::system()->generate64();
    } while (generation == 0 || generation == previous); // 0 stands for none
    return generation;
}

// A sender's text on its way through the mailbox.
struct SSending {
    QString path;
    SMailboxRecord record;   // its ticket once left
    uint64_t generation = 0; // the generation it was left under; 0: not left yet
    QString notTaken;
    QString problem = QStringLiteral("the mailbox is not there"); // why it is not left yet
    QString failure;                                              // why it failed, once it has
};

// One look into the mailbox under its guard: true once the text was taken, false when it
// failed for good (late, it is withdrawn), nothing while it waits.
std::optional<bool> LookAsSender(int fd, SSending &sending, bool late)
{
    const MailboxGuard guard(fd);
    if (!guard.held())
        return std::nullopt;
    const std::optional<QByteArray> bytes = readMailbox(fd, &sending.problem);
    if (!bytes)
        return std::nullopt;
    std::optional<SMailbox> mailbox = parseMailbox(*bytes);
    if (!mailbox) {
        sending.problem = QStringLiteral("the mailbox %1 is not ready").arg(sending.path);
        return std::nullopt;
    }
    const bool leftHere = sending.generation == mailbox->generation;
    if (leftHere && mailbox->takenUpTo >= sending.record.ticket)
        return true;
    const auto waiting = std::find_if(mailbox->records.begin(), mailbox->records.end(),
                                      [&](const SMailboxRecord &r) { return r.ticket == sending.record.ticket; });
    const bool present = leftHere && waiting != mailbox->records.end();
    if (late) {
        // Withdrawn, so that it is not opened after all once the sender has said that it
        // was not.
        sending.failure = sending.notTaken;
        if (present) {
            mailbox->records.erase(waiting);
            QString error;
            if (!replaceMailbox(fd, mailboxBytes(*mailbox), &error))
                sending.failure += QStringLiteral(", and it could not be withdrawn: ") + error;
        }
        return false;
    }
    if (present)
        return std::nullopt;
    // Not left yet, or left for an instance that has ended since, or dropped from a damaged
    // mailbox: left for the reader there is now.
    const qsizetype end = bytes->size();
    const SMailboxRecord left{mailbox->nextTicket, sending.record.text};
    const QByteArray added = recordBytes(left);
    if (end + added.size() > kMailboxLimitBytes) {
        sending.problem = QStringLiteral("the mailbox %1 is full").arg(sending.path);
        return std::nullopt;
    }
    ++mailbox->nextTicket;
    QString error;
    if (!writeMailboxAt(fd, added, end, &error) || !writeMailboxAt(fd, headerBytes(*mailbox), 0, &error)) {
        // Nothing of it stays where there is no room for all of it.
        while (::ftruncate(fd, off_t(end)) != 0 && errno == EINTR) {
        }
        sending.failure = QStringLiteral("the mailbox %1 cannot be written: %2").arg(sending.path, error);
        return false;
    }
    sending.record.ticket = left.ticket;
    sending.generation = mailbox->generation;
    return std::nullopt;
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, int pollMs)
{
    // Two names of one folder (a home folder reached through a link) give one path.
    QDir().mkpath(dataFolder);
    m_sFolder = QFileInfo(dataFolder).canonicalFilePath();
    if (m_sFolder.isEmpty()) {
        m_errorString = QStringLiteral("the data folder %1 cannot be made").arg(dataFolder);
        return;
    }

    // A read-only folder still locks a lock file that is there.
    m_iLockFd = openNoFollow(lockFilePath(), O_RDWR | O_CREAT);
    if (m_iLockFd < 0 && errno != ELOOP)
        m_iLockFd = openNoFollow(lockFilePath(), O_RDONLY);
    if (m_iLockFd < 0) {
        m_errorString =
            QStringLiteral("the lock file %1 cannot be opened: %2").arg(lockFilePath(), mailboxSystemError(errno));
        return;
    }
    int result;
    do {
        result = ::flock(m_iLockFd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(m_iLockFd);
        m_iLockFd = -1;
        if (error == EWOULDBLOCK) {
            m_role = Role::Second;
        } else {
            // A file system that locks no files (some network shares).
            m_errorString =
                QStringLiteral("the lock file %1 cannot be locked: %2").arg(lockFilePath(), mailboxSystemError(error));
        }
        return;
    }

    m_role = Role::First;
    m_iMailboxFd = openNoFollow(mailboxFilePath(), O_RDWR | O_CREAT);
    if (m_iMailboxFd < 0) {
        // Still the one instance on the folder; later starts say that they could not hand
        // their files over.
        m_errorString =
            QStringLiteral("the mailbox %1 cannot be opened: %2").arg(mailboxFilePath(), mailboxSystemError(errno));
        return;
    }
    // What waits there was left for an instance that has ended: the first look starts the
    // mailbox afresh under a generation of its own, and senders still waiting leave their
    // texts again.
    m_Receiver = std::thread([this, pollMs] { ReceiveUntilStopped(pollMs); });
}

SingleInstance::~SingleInstance()
{
    if (m_Receiver.joinable()) {
        {
            std::lock_guard locker(m_Mutex);
            m_bStopping = true;
        }
        m_Wake.notify_all();
        m_Receiver.join();
    }
    if (m_iMailboxFd >= 0)
        ::close(m_iMailboxFd);
    if (m_iLockFd >= 0)
        ::close(m_iLockFd);
}

QString SingleInstance::lockFilePath() const
{
    return m_sFolder + QLatin1Char('/') + QLatin1String(kLockFileName);
}

QString SingleInstance::mailboxFilePath() const
{
    return m_sFolder + QLatin1Char('/') + QLatin1String(kMailboxFileName);
}

void SingleInstance::ReceiveUntilStopped(int pollMs)
{
    std::unique_lock locker(m_Mutex);
    while (!m_bStopping) {
        locker.unlock();
        TakeFromMailbox();
        locker.lock();
        m_Wake.wait_for(locker, std::chrono::milliseconds(pollMs), [this] { return m_bStopping; });
    }
}

void SingleInstance::TakeFromMailbox()
{
    // A sender holding the mailbox right now is let finish; the next look takes it.
    const MailboxGuard guard(m_iMailboxFd);
    if (!guard.held())
        return;
    QString error;
    const std::optional<QByteArray> bytes = readMailbox(m_iMailboxFd, &error);
    if (!bytes)
        return;
    std::optional<SMailbox> mailbox = parseMailbox(*bytes);
    if (!mailbox || mailbox->generation != m_uGeneration) {
        // Left by an ended instance, or damaged: started afresh. Its senders, if they
        // still wait, see the new generation and leave their texts again.
        SMailbox fresh;
        fresh.generation = m_uGeneration = freshGeneration(m_uGeneration);
        replaceMailbox(m_iMailboxFd, headerBytes(fresh), &error);
        return;
    }
    if (mailbox->records.empty() && !mailbox->damaged)
        return;
    std::vector<SMailboxRecord> taken = std::move(mailbox->records);
    mailbox->records.clear();
    if (!taken.empty())
        mailbox->takenUpTo = taken.back().ticket;
    // Only texts that the mailbox shows as taken are handed on: a sender that cannot see
    // it withdraws its text and says that it was not handed over.
    if (!replaceMailbox(m_iMailboxFd, headerBytes(*mailbox), &error))
        return;
    std::lock_guard locker(m_Mutex);
    for (const SMailboxRecord &record : taken)
        m_Taken.push_back(QString::fromUtf8(record.text));
}

std::optional<QString> SingleInstance::takeMessage()
{
    std::lock_guard locker(m_Mutex);
    if (m_Taken.empty())
        return std::nullopt;
    QString message = std::move(m_Taken.front());
    m_Taken.pop_front();
    return message;
}

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    m_errorString.clear();
    if (m_role != Role::Second) {
        m_errorString = QStringLiteral("no other instance runs");
        return false;
    }
    SSending sending;
    sending.path = mailboxFilePath();
    sending.record.text = message.toUtf8();
    if (sending.record.text.size() > kMessageLimit) {
        m_errorString = QStringLiteral("the text of %1 bytes is longer than the %2 bytes a hand-over carries")
                            .arg(sending.record.text.size())
                            .arg(kMessageLimit);
        return false;
    }
    sending.notTaken = QStringLiteral("the running instance did not take it within %1 ms").arg(timeoutMs);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Clock::time_point lastTry = deadline + std::chrono::milliseconds(kWithdrawGraceMs);
    while (true) {
        const bool late = Clock::now() >= deadline;
        std::optional<bool> outcome;
        const int fd = openNoFollow(sending.path, O_RDWR);
        if (fd >= 0) {
            outcome = LookAsSender(fd, sending, late);
            ::close(fd);
        } else if (errno != ENOENT) {
            sending.problem =
                QStringLiteral("the mailbox %1 cannot be opened: %2").arg(sending.path, mailboxSystemError(errno));
        }
        if (outcome) {
            m_errorString = sending.failure;
            return *outcome;
        }
        // Once late, only a text left needs more tries: to be withdrawn.
        const bool left = sending.generation != 0;
        if (Clock::now() >= (left ? lastTry : deadline)) {
            m_errorString = left ? sending.notTaken + QStringLiteral(", and it could not be withdrawn")
                                 : QStringLiteral("it could not be left for the running instance: ") + sending.problem;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSenderPollMs));
    }
}

} // namespace qm::platform
