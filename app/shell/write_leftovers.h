#pragma once
// What writes of an earlier run that never ended (a crash, a killed process, a file-size
// limit) left in the folders the program writes its own files into: the temporary and lock
// files of the settings writer and the picture writer's temporary files, the hidden pieces of
// a project save of the recovery project or of an undo point, a frame folder of an animation.
// Pictures and projects of the user's own folders are never looked at.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Removes them from the user folder (ending with "/") and the program's own folders below it
// and elsewhere; only what was last changed before `before` (the start of this run), so that
// nothing this run writes is touched. Returns the paths removed.
QStringList RemoveWriteLeftovers(const QString &userFolder, const QDateTime &before);
