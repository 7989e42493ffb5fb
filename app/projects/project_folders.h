#pragma once
// The folder operations of projects and undo points. None of them follows a symbolic
// link: a link is copied as nothing and removed as a link, so that a data folder from
// elsewhere can never make the program copy or delete what lies outside it.

#include <QString>

// Copies the source folder's files and subfolders (hidden ones included) into the
// destination, which is created when missing; with overwrite, existing files are
// replaced, otherwise kept. Goes on past a failure. True when everything was copied;
// false too when the source does not exist.
bool CopyProjectFolder(const QString &source, const QString &destination, bool overwrite);

// Removes the folder with everything in it; true when it is gone (also when it never
// existed). Stops at the first entry that cannot be removed (what was removed stays
// removed).
bool RemoveProjectFolder(const QString &folder);

// Removes the files directly inside the folder and keeps its subfolders; true when every
// file is gone (also for a missing folder). Stops at the first file that cannot be
// removed.
bool RemoveFilesInProjectFolder(const QString &folder);
