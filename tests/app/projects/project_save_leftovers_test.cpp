// What a project save that never ended left beside the project: removed where the project
// is whole or where there is no project at all, kept where the leftovers may be the one copy
// of it (a save stopped between its renames, a project whose data folder is away or still
// staged under the save's name).

#include "projects/project_save_leftovers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <utime.h>

namespace project_save_leftovers_test
{

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void MakeFile(const QString &path, const QByteArray &text = "Version=200\n")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A data folder with a file in it, as a save leaves one.
void MakeFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    MakeFile(path + QStringLiteral("/CMap0000.dat"));
}

// Last changed an hour ago, as a crash of an earlier run left it.
void Age(const QString &path)
{
    const time_t hourAgo = time(nullptr) - 3600;
    const utimbuf times = {hourAgo, hourAgo};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(ProjectSaveLeftovers, OnlyLeftoversThatCannotBeTheProjectAreRemoved)
{
    const QString project = QStringLiteral("trip.quillmereProject");
    const QString data = QStringLiteral("trip.quillmeredata");
    const QString saving = QStringLiteral(".trip.quillmereProject.saving-1x9z");
    const QString writing = QStringLiteral(".trip.quillmereProject.writing-k3");
    const QString replaced = QStringLiteral(".trip.quillmereProject.replaced-0a");
    const QString staged = QStringLiteral(".trip.quillmereProject.staged-5q");
    const struct {
        const char *name;
        QStringList files, folders; // what stands in the folder, all aged but `fresh`
        QStringList removed;
        QString fresh = {};
        QByteArray stamp = {}; // the save the project file names
    } cases[] = {
        {"whole project, a save that failed before its renames", {project, writing}, {data, saving}, {saving, writing}},
        {"whole project, the old data folder not yet removed", {project}, {data, replaced}, {replaced}},
        {"stopped between swapping the data folder and the project file", {project, writing}, {data, replaced}, {}},
        {"data folder set aside, the new one not in place", {project, writing}, {replaced, saving}, {}},
        {"first save stopped before its renames", {writing}, {saving}, {saving, writing}},
        {"whole project, the new data folder staged before the project file was replaced",
         {project, writing},
         {data, staged},
         {staged, writing}},
        {"first save stopped with its data folder staged", {writing}, {staged}, {staged, writing}},
        // The open completes that save; the data folder beside the project is another save's.
        {"the project file names the staged data folder", {project}, {data, staged}, {}, {}, "5q"},
        {"first save stopped between its renames", {writing}, {data}, {}},
        {"a save under way now", {project, writing}, {data, saving}, {writing}, saving},
        {"names that are not the save's",
         {project, QStringLiteral(".trip.quillmereProject.writing-K3"),
          QStringLiteral(".other.quillmereProject.writing-1"), QStringLiteral(".trip.quillmereProject.saving-2")},
         {data, QStringLiteral(".trip.quillmereProject.writing-9")},
         {}},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("leftovers%1").arg(run++));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : c.files)
            MakeFile(folder + QLatin1Char('/') + name, name == project && !c.stamp.isEmpty()
                                                           ? "[General]\nVersion=200\nSaveStamp=" + c.stamp + '\n'
                                                           : QByteArray("Version=200\n"));
        for (const QString &name : c.folders)
            MakeFolder(folder + QLatin1Char('/') + name);
        for (const QString &name : c.files + c.folders)
            if (name != c.fresh)
                Age(folder + QLatin1Char('/') + name);
        const QStringList before = Entries(folder);

        const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
        QStringList removed = RemoveProjectSaveLeftovers(folder + QLatin1Char('/') + project, start);
        QStringList expected;
        for (const QString &name : c.removed)
            expected << folder + QLatin1Char('/') + name;
        removed.sort();
        expected.sort();
        EXPECT_EQ(removed, expected);
        QStringList kept = before;
        for (const QString &name : c.removed)
            kept.removeAll(name);
        EXPECT_EQ(Entries(folder), kept);
    }
}

} // namespace project_save_leftovers_test
