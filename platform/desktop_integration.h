#pragma once
// The desktop's file association: a shared-mime-info type for the project extension and
// a desktop entry that opens such files with the program, both in the user's own data
// folder ($XDG_DATA_HOME, else ~/.local/share), so that file managers open projects with
// the program. System folders are never touched. The files are rewritten only when their
// content changes, and only then are the desktop's caches updated (with
// update-mime-database and update-desktop-database, where those tools are installed).

#include <QString>
#include <QStringList>

namespace qm::platform
{

struct DesktopFileType {
    QString mimeType;        // "application/x-..."
    QString extension;       // with its dot
    QString description;     // shown by file managers for such files
    QString applicationId;   // base name of the desktop entry
    QString applicationName; // shown by menus and "Open with"
    QString executable;      // absolute path of the program
};

struct DesktopRegistrationResult {
    QStringList writtenFiles; // files whose content changed
    QStringList errors;       // one line per file or tool that failed
};

DesktopRegistrationResult registerDesktopFileType(const DesktopFileType &type);

// The folder that holds "applications/" and "mime/".
QString userDataFolder();
// One argument of a desktop entry's Exec line, quoted and escaped where it must be.
QString desktopExecArgument(const QString &argument);

} // namespace qm::platform
