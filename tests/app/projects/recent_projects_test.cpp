// The start page's list of recent projects: newest first, each once, at most ten, and
// only projects whose file is still there.

#include "projects/recent_projects.h"

#include "foundation/Helper/user_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace recent_projects_test {

QString Project(int n)
{
    return QDir::current().absoluteFilePath(QStringLiteral("p%1.quillmereProject").arg(n));
}

QString Created(int n)
{
    QFile file(Project(n));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return Project(n);
}

TEST(RecentProjects, NewestFirstEachOnceAndOnlyWhatExists)
{
    QFile::remove(Helper::UserFilePath(QStringLiteral("recentprojects.ini")));
    EXPECT_TRUE(RecentProjects().isEmpty());
    for (int n = 0; n < 12; ++n)
        AddRecentProject(Created(n));
    QStringList expected;
    for (int n = 11; n >= 2; --n)
        expected << Project(n);
    EXPECT_EQ(RecentProjects(), expected);

    // Opened again: to the front, and given in any form of its path.
    AddRecentProject(QStringLiteral("./p5.quillmereProject"));
    expected.removeAll(Project(5));
    expected.prepend(Project(5));
    EXPECT_EQ(RecentProjects(), expected);

    QFile::remove(Project(11));
    expected.removeAll(Project(11));
    EXPECT_EQ(RecentProjects(), expected);
}

} // namespace recent_projects_test
