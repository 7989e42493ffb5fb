#pragma once
// Files written whole or not at all: the content goes to a temporary file beside the
// target, which then takes the target's name in one step. An earlier file of that name
// survives any failure, and no reader ever sees half a file.

#include <QString>
#include <QtGlobal>

#include <functional>

class QSettings;

namespace Helper
{

// An ini file whose keys fill sets. False when it could not be written whole (a full disk
// included); the target is then as it was and no temporary file is left. A link in the
// target's place is replaced, never written through.
bool WriteIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill);

// Whether the ini file that a settings object holding `keys` keys has just written is
// whole. Qt's writer reports success for a file that a full disk (or a file-size limit)
// cut short, so the file itself is looked at: every key takes a line of its own
// ("key=value", its line breaks escaped), and the last one ends the file with a line break.
bool IniFileIsWhole(const QString &path, qsizetype keys);

} // namespace Helper
