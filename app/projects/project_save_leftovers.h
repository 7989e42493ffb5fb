#pragma once
// What a project save that never ended (a crash, a killed process) leaves beside the
// project under hidden names of its own (see project_save_names.h): the new data folder and
// project file it was writing, the new data folder it had ready and the earlier data folder
// it had set aside, and its lock file.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Removes them for the project at `projectFile`, but only where none of them can be the one
// copy of the project: the project is whole (its file and its data folder are there) and no
// save stopped between swapping the data folder and the project file, or no project and
// nothing set aside is there at all. Otherwise, and while the project file names a staged
// folder (the next open puts it in place), everything stays for whoever mends the project.
// Only what was last changed before `before` goes, and nothing of a save whose lock a live
// process holds. Returns the paths removed.
QStringList RemoveProjectSaveLeftovers(const QString &projectFile, const QDateTime &before);
