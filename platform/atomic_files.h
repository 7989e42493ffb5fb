#pragma once
// Files written whole or not at all. The content goes to a temporary file beside the file it
// replaces (so that the rename stays on one file system), which is flushed to the disk and
// checked before it takes the target's name in one step: an earlier file of that name
// survives any failure byte for byte, no reader ever sees half a file, and no temporary
// file is left behind.
//
// The replaced file keeps what its owner set on it: its mode, and its owner and group where
// the process may set them. A new file gets the mode the system gives for the caller's kind
// of file (0666 or 0600, less the umask). A target that is a symbolic link is written
// through: the link stays, and the file it points to is replaced (its own folder holds the
// temporary file). A file that nobody may write (the user made it read-only) is not
// replaced, and the write fails with the system's text for a refused access.
//
// A failed write says why in *cause: the system's text for the error ("No space left on
// device"), or a short text of its own where the system named none (a file found shorter
// than what was written).
//
// The temporary is hidden, marked as this program's and locked while the write runs (see
// own_temporaries.h): a file, or for an ini file a folder that Qt's settings writer writes its
// file, lock file and temporary file in. A write that never ended (a crash, a killed process)
// leaves it; removeAtomicWriteLeftovers() takes it away at the next start.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QIODevice;
class QSettings;

namespace qm::platform
{

// Who may read a file the writer makes new; a replaced file keeps its own mode.
enum class FileAccess {
    Ordinary, // 0666 less the umask: projects, exported presets, pictures, pages
    Private,  // 0600 less the umask: the user's own settings, lists and records
};

// What `write` puts into the device; `write` returns false when it could not make the
// content, and the target then stays as it was.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write, QString *cause = nullptr,
                         FileAccess access = FileAccess::Ordinary);
bool writeFileAtomically(const QString &path, const QByteArray &content, QString *cause = nullptr,
                         FileAccess access = FileAccess::Ordinary);

// An ini file whose keys `fill` sets; nothing of an earlier file is kept. An exception
// thrown by `fill` leaves the target as it was and passes on.
bool writeIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                            QString *cause = nullptr, FileAccess access = FileAccess::Ordinary);
// The same for a file whose other keys stay: `fill` gets the keys the earlier file held (read
// as Qt reads its own files) and changes or removes what it means to.
bool updateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                             QString *cause = nullptr, FileAccess access = FileAccess::Ordinary);

// For a writer of its own that makes `replacement` and later renames it onto `target`: when
// the target (or the file a link there points to) exists, the replacement takes its owner,
// group and mode, or the call fails with the cause when the target may not be replaced (as
// above). A replacement for a file that does not exist yet keeps the mode it was made with.
bool adoptReplacedFileAttributes(const QString &replacement, const QString &target, QString *cause = nullptr);

// Flushes a file (or a folder's entries) that is already written to the disk; false, with
// the cause, when the disk refuses.
bool syncFileToDisk(const QString &path, QString *cause = nullptr);

// Whether the ini file that a settings object holding `keys` keys has just written is whole.
// Qt's writer reports success for a file that a full disk (or a file-size limit) cut short,
// so the file itself is looked at: every key takes a line of its own ("key=value", its line
// breaks escaped), and the last one ends the file with a line break.
bool iniFileIsWhole(const QString &path, qsizetype keys);

// Removes from `folder` (not from its sub-folders) what writes of this program that never
// ended left there: their marked temporaries that no live write holds locked, last changed
// before `before` (at any time when `before` is invalid: the lock alone tells a write under
// way), and a folder only with nothing in it but what Qt's settings writer puts there; with
// `targets`, only the leftovers of files of those names. Of what earlier versions' writers left,
// only a temporary file whose settings lock file names this program and a process that is gone,
// with that lock file. Nothing is followed: a link of any name stays. Returns the names removed.
QStringList removeAtomicWriteLeftovers(const QString &folder, const QDateTime &before,
                                       const QStringList &targets = QStringList());

// The file (or folder) a write of `path` replaces: where a link (or a chain of links) stands in
// its place, the entry at its end (absolute), else `path`. A refused write is told of that file.
QString fileWrittenFor(const QString &path);

} // namespace qm::platform
