#pragma once
// Files written whole or not at all. The content goes to a temporary file beside the target
// (so that the rename stays on one file system), which is flushed to the disk and checked
// before it takes the target's name in one step: an earlier file of that name survives any
// failure byte for byte, no reader ever sees half a file, and no temporary file is left
// behind. A link in the target's place is replaced, never written through; a replaced file
// keeps its permissions, a new one gets the usual ones.
//
// A failed write says why in *cause: the system's text for the error ("No space left on
// device"), or a short text of its own where the system named none (a file found shorter
// than what was written).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;
class QSettings;

namespace qm::platform
{

// What `write` puts into the device; `write` returns false when it could not make the
// content, and the target then stays as it was.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write, QString *cause = nullptr);
bool writeFileAtomically(const QString &path, const QByteArray &content, QString *cause = nullptr);

// An ini file whose keys `fill` sets; nothing of an earlier file is kept. An exception
// thrown by `fill` leaves the target as it was and passes on.
bool writeIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                            QString *cause = nullptr);
// The same for a file whose other keys stay: `fill` gets the keys the earlier file held (read
// as Qt reads its own files) and changes or removes what it means to.
bool updateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                             QString *cause = nullptr);

// Flushes a file (or a folder's entries) that is already written to the disk; false, with
// the cause, when the disk refuses.
bool syncFileToDisk(const QString &path, QString *cause = nullptr);

// Whether the ini file that a settings object holding `keys` keys has just written is whole.
// Qt's writer reports success for a file that a full disk (or a file-size limit) cut short,
// so the file itself is looked at: every key takes a line of its own ("key=value", its line
// breaks escaped), and the last one ends the file with a line break.
bool iniFileIsWhole(const QString &path, qsizetype keys);

} // namespace qm::platform
