#pragma once
// Files written whole or not at all: the content goes to a temporary file beside the
// target, which then takes the target's name in one step. An earlier file of that name
// survives any failure, and no reader ever sees half a file.

#include <QString>

#include <functional>

class QSettings;

namespace Helper
{

// An ini file whose keys fill sets. False when it could not be written; the target is
// then as it was and no temporary file is left.
bool WriteIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill);

} // namespace Helper
