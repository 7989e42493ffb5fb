#pragma once
// What writes of an earlier run that never ended (a crash, a killed process, a file-size
// limit) left in the folders the program writes its own files into: the temporaries of the
// settings writer and the picture writer, the hidden pieces of a project save of the recovery
// project or of an undo point, a frame folder of an animation. Only what carries the mark of
// the program's writers and no live process holds locked goes (platform/own_temporaries.h),
// and of what earlier versions left only what is proven the program's; nothing is followed
// through a link, and a folder the user linked among the program's folders is not looked in.
// Pictures and projects of the user's own folders are never looked at.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Removes them from the user folder (ending with "/") and the program's own folders below it
// and elsewhere; only what was last changed before `before` (the start of this run), so that
// nothing this run writes is touched. Returns the paths removed.
QStringList RemoveWriteLeftovers(const QString &userFolder, const QDateTime &before);
