#pragma once
// Where an image sent to another program is written. By default it goes to the export
// folder in the system's temporary folder, which holds only the images sent last; with
// the options' "beside the original" it goes into the master file's folder under the
// options' prefix and suffix, where nothing is ever overwritten or removed.

#include <QDateTime>
#include <QString>

// The export folder, "<temp>/VELQUINSorvaneExport/", created for this user when missing.
// In a temporary folder shared with other users a folder or link of that name may belong
// to someone else: such a one is never used (nor its files removed), and the name with
// this user's id appended stands in for it. Empty when no folder could be had.
QString SendToExportFolder();

// Removes the earlier exports from the export folder: its files (not folders) that match
// "*.ti*" or "*.jp*", in name order, each with a line "Remove File: " and its path.
void ClearSendToExportFolder(const QString &folder);

// The folder of a master path, with every "\" turned into "/": the text up to and
// including the last "/", empty when there is none.
QString MasterFolder(const QString &masterPath);

// The name with the prefix and suffix of the options, each joined by "_" where set.
QString AffixedName(const QString &name, const QString &prefix, const QString &suffix);

// folder + name + format, with ".tif32" asked for as ".tif" (the name under which the
// writer stores a 32-bit TIFF). When that file exists and overwrite is false, the name
// gets "_" and the time as "yyyyMMdd_HHmmss" appended, and a further "_2", "_3" ... while
// that exists too. The result keeps the format as given.
QString SendToTarget(const QString &folder, const QString &name, const QString &format, bool overwrite,
                     const QDateTime &now);
