#pragma once
// One running instance per user data folder: the first start holds an exclusive flock() on
// "instance.lock" in the folder for its whole life; a later start finds the lock held and
// leaves its text in the mailbox "instance.mailbox" beside it, which the first reads every
// 100 ms. Both files are found from the data folder alone (its real path, after every
// link), so two sessions of one user with two runtime folders, or a home folder reached
// through a link, meet in the same files. The kernel drops the lock when the holder ends,
// however it ends, so a crashed first instance never blocks a later start. Neither file is
// ever removed: a lock file removed while another start opens it would let two starts lock
// two different files.
//
// The mailbox keeps every text in the order the starts left them until the first has taken
// it, and a sender waits until then: a text that no one took in time is withdrawn again,
// and the sender says so instead of reporting a success. Each access to it is guarded by a
// flock on the mailbox itself, never waited for without a limit, so a stopped process
// that holds it blocks no one for good.
//
// Mailbox layout, all numbers 16 hexadecimal digits:
//   "QMMAILBOX1 <generation> <next ticket> <taken up to>\n"
//   then per waiting text "<ticket> <byte count>\n", its UTF-8 bytes and "\n".
// The generation is drawn afresh whenever a first instance starts on the mailbox (and
// whenever it finds the mailbox damaged), so a ticket only counts as taken under the
// generation it was left under. A text left under an earlier generation, whose reader
// ended, is left again for the new reader while its sender still waits.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace qm::platform
{

class SingleInstance
{
public:
    static constexpr const char *kLockFileName = "instance.lock";
    static constexpr const char *kMailboxFileName = "instance.mailbox";
    // The longest text carried (UTF-8 bytes): beyond any command line the system lets a
    // program be started with. A longer one is refused whole, never cut.
    static constexpr qsizetype kMessageLimit = qsizetype(8) << 20;
    // The largest mailbox: texts that would make it larger wait for room.
    static constexpr qsizetype kMailboxLimit = qsizetype(64) << 20;
    static constexpr int kPollMs = 100;

    enum class Role {
        First,       // holds the lock and receives the texts
        Second,      // another instance holds the lock; sendMessage reaches it
        Unprotected, // the lock cannot be had (no file, no flock there): runs alone
    };

    // dataFolder: the user folder the instance works on; created when missing. pollMs:
    // how often the first reads the mailbox.
    explicit SingleInstance(const QString &dataFolder, int pollMs = kPollMs);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Role role() const { return m_role; }
    // Why the lock or the mailbox cannot be used, or why the last send failed; empty
    // otherwise.
    const QString &errorString() const { return m_errorString; }
    // The lock file's path in the data folder's real path.
    QString lockFilePath() const;
    QString mailboxFilePath() const;

    // Second instance only: leaves the text in the mailbox and waits until the first has
    // taken it, at most timeoutMs. False when it was not taken (it is withdrawn then), is
    // longer than kMessageLimit or cannot be written; errorString() says which.
    bool sendMessage(const QString &message, int timeoutMs);
    // First instance: the next text taken from the mailbox, in the order they were left;
    // nothing while none waits. The mailbox is read on a thread of its own, so texts are
    // taken while the program's own thread is busy.
    std::optional<QString> takeMessage();

private:
    // One look into the mailbox by the first instance: what waits moves into m_Taken.
    void TakeFromMailbox();
    void ReceiveUntilStopped(int pollMs);

    QString m_sFolder; // the data folder's real path
    Role m_role = Role::Unprotected;
    QString m_errorString;
    int m_iLockFd = -1;    // held with an exclusive flock by the first instance
    int m_iMailboxFd = -1; // the first instance's mailbox
    uint64_t m_uGeneration = 0;

    std::thread m_Receiver;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bStopping = false;
    std::deque<QString> m_Taken;
};

} // namespace qm::platform
