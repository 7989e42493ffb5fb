/*
 * Keeps the list in an ini file, read afresh for each query and rewritten whole for each addition,
 * with no copy held in memory.
 */
#include "projects/recent_projects.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/user_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace
{

QString ListFile()
{
    return Helper::UserFolder() + QStringLiteral("recentprojects.ini");
}

QStringList StoredList()
{
    return QSettings(ListFile(), QSettings::IniFormat).value(QStringLiteral("Projects")).toStringList();
}

} // namespace

QStringList RecentProjects()
{
    QStringList projects;
    // Filtering comes before the cut, so vanished files take no slot; the next addition drops them
    // from the file too.
    for (const QString &path : StoredList())
        if (QFileInfo(path).isFile() && !projects.contains(path))
            projects << path;
    return projects.mid(0, kMaxRecentProjects);
}

void AddRecentProject(const QString &projectPath)
{
    // Duplicates are found by comparing text, so "/a/../b.x" must become "/b.x" first.
    const QString path = QDir::cleanPath(QFileInfo(projectPath).absoluteFilePath());
    QStringList projects = RecentProjects();
    projects.removeAll(path);
    projects.prepend(path);
    // Ten entries plus a new one make eleven: the oldest goes.
    projects = projects.mid(0, kMaxRecentProjects);
    QString cause;
    if (!Helper::WriteIniFileAtomically(
            ListFile(), [&](QSettings &settings) { settings.setValue(QStringLiteral("Projects"), projects); }, &cause,
            Helper::FileAccess::Private))
        GUI::ShowWriteFailure(nullptr, ListFile(), cause);
}
