#pragma once
// The temporary files and folders this program's writers make beside what they write, and
// how a later run tells what they left from anything else in a folder.
//
// A temporary is hidden and carries a mark of the program's own: ".<stem>.<tag>~<check>",
// where the stem is the name of what it stands for, the tag says what it is (a writer's
// temporary file or folder, a project save's piece) and the check is a hash of both. No name
// that a user or another program chooses passes for one by its shape. The stem is shortened
// (with a hash of the whole name in its place) where the mark would take the name past the
// folder's name length, so that every name the file system takes can be written.
//
// A writer holds a lock (flock) on its temporary from the moment it is made until it takes
// the target's name or is removed. What a later run removes is only what it can lock itself:
// a live writer's temporary, in this process or another, is never touched. Nothing here
// follows a link: a link is neither entered nor taken for what it points to, and a folder is
// removed only when all it holds is what its writer puts there.

#include <QDateTime>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace qm::platform
{

// The longest tag a marked name carries.
constexpr qsizetype kMarkedTagLength = 26;

// The part of `name` that a marked name in `folder` keeps of it: the name itself, or, where
// the mark would take a name past the folder's name length, as much of its beginning as fits
// and "~" with eight hex digits of a hash of the whole name.
QString markedNameStem(const QString &folder, const QString &name);
// ".<stem>.<tag>~<check>"; the tag is lowercase letters, digits and "-".
QString markedName(const QString &stem, const QString &tag);
// The stem and tag of a name markedName made; false for any other name, whatever its shape.
bool readMarkedName(const QString &name, QString *stem, QString *tag);

enum class EntryKind { File, Folder };

// A file or folder a writer makes new and holds locked until it has taken its target's name.
// Whatever still stands under its name when the object goes is removed, a folder with all it
// holds.
class CMarkedTemporary
{
public:
    CMarkedTemporary() = default;
    CMarkedTemporary(const CMarkedTemporary &) = delete;
    CMarkedTemporary &operator=(const CMarkedTemporary &) = delete;
    ~CMarkedTemporary();

    // Beside `target`, as a writer's temporary of it: a file open for reading and writing, made
    // with `mode` less the umask, or a folder (0700). False with the system's cause.
    bool Create(const QString &target, EntryKind kind, mode_t mode, QString *cause);
    // Under the given name, which must be free (EEXIST otherwise); errno is the error of a failure.
    bool CreateAt(const QString &path, EntryKind kind, mode_t mode, QString *cause);

    QString Path() const { return m_sPath; }
    // The descriptor that holds the lock: the file's, or the folder's (read only).
    int Handle() const { return m_iHandle; }
    // After the temporary took another name (or its caller removed it): nothing is removed, and
    // the lock is given up.
    void Release();

private:
    int Make(const QString &path, EntryKind kind, mode_t mode);

    QString m_sPath;
    int m_iHandle = -1;
    EntryKind m_Kind = EntryKind::File;
};

// A lock taken on an entry that is there already (a save's lock file), without waiting.
class CEntryClaim
{
public:
    CEntryClaim() = default;
    CEntryClaim(const CEntryClaim &) = delete;
    CEntryClaim &operator=(const CEntryClaim &) = delete;
    ~CEntryClaim();

    // Takes the lock of the plain file at `path` when no live process holds it; a file not
    // there is made (0600) and taken. False for a link, anything but a plain file, or a lock
    // held by someone else.
    bool Take(const QString &path);
    // Removes the file while it is still the one locked, and gives up the lock.
    void Remove();

private:
    QString m_sPath;
    int m_iHandle = -1;
};

// What a leftover folder may hold: called with each entry's name and whether it is a plain
// file (links, folders and the rest are not).
using LeftoverContent = std::function<bool(const QString &name, bool plainFile)>;

// Removes `path` when it is a leftover: an entry of `kind`, not a link, last changed before
// `before` (at any time when `before` is invalid), that no live process holds locked, and, for
// a folder, all of whose entries `content` accepts (without `content`, whatever it holds; links
// in it go as links). Its lock is held while it goes. True when it went.
bool removeLeftover(const QString &path, EntryKind kind, const QDateTime &before, const LeftoverContent &content = {});

// Whether the settings writer's lock file at `path`, left by an earlier version's write, was
// this program's, on this machine, and its process is gone (the file names them).
bool isDeadLockFileOfThisProgram(const QString &path);

} // namespace qm::platform
