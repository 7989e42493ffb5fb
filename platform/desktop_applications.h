#pragma once
// The desktop's applications as their desktop entries describe them: the ones that open
// images, for the user to pick as an external editor, and the command line that starts
// an entry on given files. Entries are read from the "applications" folders of the user's
// and the system's data folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS); an entry of the
// user hides the system's entry of the same id.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm::platform
{

struct DesktopApplication {
    QString id;        // the desktop file id, "org.example.Viewer.desktop"
    QString name;      // the name menus show, in the locale's language where the entry has it
    QString entryPath; // absolute path of the entry file
    QString exec;      // the Exec line, unescaped
    QString icon;
    QStringList mimeTypes;
};

// One program start: what QProcess::startDetached needs.
struct DesktopCommand {
    QString program;
    QStringList arguments;
};

// True for a path that names a desktop entry (ends in ".desktop").
bool isDesktopEntryPath(const QString &path);

// The entry when it describes an application that can be started: of type Application,
// neither hidden nor marked NoDisplay, with an Exec line, and with its TryExec program
// present where it names one.
std::optional<DesktopApplication> readDesktopApplication(const QString &entryPath);

// The startable applications whose entries name an image type, sorted by name.
QList<DesktopApplication> imageApplications();

// The starts that open files with the application. The Exec line is split as the desktop
// entry rules quote it; %f and %u start the program once per file, %F and %U once with
// all files, %i, %c and %k give the icon, the name and the entry's path, deprecated codes
// are dropped and %% is a percent sign. A line without a file code gets the files
// appended. Empty when the line has no program or an unclosed quote.
QList<DesktopCommand> desktopCommands(const DesktopApplication &application, const QStringList &files);

} // namespace qm::platform
