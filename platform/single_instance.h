#pragma once
// One running instance per user: the first start owns a named shared-memory segment and
// a lock file beside it; a later start finds the lock held, attaches to the segment and
// leaves one text message in it for the first, which polls for it.
//
// The segment is a System V segment (QSharedMemory with a native key file in the user's
// runtime folder, so that every user and every test sandbox has its own). Such a segment
// outlives a crashed owner, so the segment alone cannot tell a running instance from a
// dead one: the lock file decides. The owner holds an exclusive flock() on it for its
// whole life; the kernel drops that lock when the process ends, however it ends, and the
// next start takes the leftover segment over.
//
// Message slot: byte 0 is "0" for an empty slot and "1" when a message waits, then the
// message as UTF-8 and a zero byte, cut at the segment's size. A second message sent
// before the first was taken replaces it.

#include <QByteArray>
#include <QSharedMemory>
#include <QString>

#include <memory>
#include <optional>

namespace qm::platform
{

class SingleInstance
{
public:
    // Pages are not rounded up here as on other systems, so the size is asked for.
    static constexpr int kSegmentSize = 4096;

    enum class Role {
        First,       // owns the segment and receives messages
        Second,      // another instance runs; sendMessage reaches it
        Unprotected, // no segment could be had: runs alone without messages
    };

    // folder: where the key and lock files live; empty for the user's runtime folder.
    explicit SingleInstance(const QString &key, const QString &folder = QString());

    // The key of one user data folder: the same system user may run the program twice with
    // two home folders (a second display, a second session), and the runtime folder both
    // share must not join them. The key gains a digest of the folder's real path, so that
    // a home folder reached through a link is the same folder.
    static QString KeyForDataFolder(const QString &key, const QString &dataFolder);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Role role() const { return m_role; }
    // Why the segment could not be had; empty otherwise.
    const QString &errorString() const { return m_errorString; }
    int segmentSize() const;

    // Second instance only: writes "1", the UTF-8 text and a zero byte into the slot.
    // False when no other instance runs or the segment cannot be written.
    bool sendMessage(const QString &message);
    // First instance: the waiting message, or nothing while the slot is empty. The slot
    // stays full until clearMessage(), so the caller hands the text on first.
    std::optional<QString> pendingMessage();
    // Marks the slot empty again ("0" in byte 0; the rest stays).
    void clearMessage();

private:
    // A new segment object for the key. An object whose create() failed cannot attach any
    // more (with a native key its lock is left in an error state), so each attempt that
    // follows a failed one starts afresh.
    QSharedMemory &freshSegment();
    bool takeOverSegment();
    // Copies under the guard lock; false without a segment.
    bool writeBytes(const QByteArray &bytes);
    QByteArray readBytes();

    QString m_keyFile; // names the segment
    std::unique_ptr<QSharedMemory> m_segment;
    Role m_role = Role::Unprotected;
    QString m_errorString;
    int m_lockFd = -1;  // held with an exclusive flock by the first instance
    int m_guardFd = -1; // flocked around each copy in or out of the segment
};

} // namespace qm::platform
