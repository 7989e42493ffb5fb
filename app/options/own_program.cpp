#include "options/own_program.h"

#include "platform/desktop_applications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>

namespace
{

struct SFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const SFileIdentity &other) const { return device == other.device && inode == other.inode; }
};

// The file a path leads to after every link: one file has one identity, whatever its
// names (links, hard links, another letter case on a file system that ignores case).
std::optional<SFileIdentity> ownProgramIdentity(const QString &path)
{
    struct stat info {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return SFileIdentity{info.st_dev, info.st_ino};
}

bool ownProgramFile(const QString &path)
{
    const QString started = QCoreApplication::applicationFilePath();
    if (!path.isEmpty() && QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == started)
        return true;
    const std::optional<SFileIdentity> candidate = ownProgramIdentity(path);
    if (!candidate)
        return false;
    // The running file itself, also when an update has since put another file under its
    // name; and whatever now carries that name.
    return candidate == ownProgramIdentity(QStringLiteral("/proc/self/exe")) ||
           candidate == ownProgramIdentity(started);
}

} // namespace

bool IsOwnProgram(const QString &program)
{
    if (program.isEmpty())
        return false;
    if (!qm::platform::isDesktopEntryPath(program))
        return ownProgramFile(program);
    const std::optional<qm::platform::DesktopApplication> application = qm::platform::readDesktopApplication(program);
    if (!application)
        return false;
    for (const qm::platform::DesktopCommand &command : qm::platform::desktopCommands(*application, {})) {
        // A bare name is looked for on the search path, as the start does.
        const QString file = command.program.contains(QLatin1Char('/'))
                                 ? command.program
                                 : QStandardPaths::findExecutable(command.program);
        if (ownProgramFile(file))
            return true;
    }
    return false;
}
