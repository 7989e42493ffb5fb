// What a project save that never ended left beside the project: removed where the project
// is whole or where there is no project at all, kept where the leftovers may be the one copy
// of it (a save stopped between its renames, a project whose data folder is away or still
// staged under the save's name), while a live save holds its lock, and where nothing proves
// a piece of an earlier version the project's.

#include "projects/project_save_leftovers.h"
#include "projects/project_save_names.h"

#include "platform/own_temporaries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <utime.h>

#include <optional>

namespace project_save_leftovers_test
{

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

std::string Listed(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char('\n')).toStdString();
}

void MakeFile(const QString &path, const QByteArray &text = "Version=200\n")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// A data folder with a file in it, as a save leaves one; with a stamp, the save's record.
void MakeFolder(const QString &path, const QByteArray &stamp = {})
{
    ASSERT_TRUE(QDir().mkpath(path));
    MakeFile(path + QStringLiteral("/CMap0000.dat"));
    if (!stamp.isEmpty())
        MakeFile(path + QStringLiteral("/savestamp.ini"), "[General]\nSaveMode=3\nSaveStamp=" + stamp + '\n');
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
    // The pieces' names in any folder of the test (all on one file system).
    const SProjectSavePlaces places = ProjectSavePlacesFor(QDir::currentPath() + QLatin1Char('/') + project);
    const auto piece = [&](EProjectSaveRole role, const char *stamp) {
        return QFileInfo(ProjectSavePiecePath(places, role, QLatin1String(stamp))).fileName();
    };
    const QString saving = piece(EProjectSaveRole::Saving, "1x9z");
    const QString savingLock = piece(EProjectSaveRole::Lock, "1x9z");
    const QString writing = piece(EProjectSaveRole::Writing, "k3");
    const QString replaced = piece(EProjectSaveRole::Replaced, "0a");
    const QString staged = piece(EProjectSaveRole::Staged, "5q");
    // An earlier version's save, named without the mark: proven by its data folder's stamp.
    const QString earlierSaving = QStringLiteral(".trip.quillmereProject.saving-7e");
    const QString earlierWriting = QStringLiteral(".trip.quillmereProject.writing-7e");
    const QStringList earlierWrite = {QStringLiteral("..trip.quillmereProject.writing-7e.Ab12Cd"),
                                      QStringLiteral("..trip.quillmereProject.writing-7e.Ab12Cd.lock")};
    const struct {
        const char *name;
        QStringList files, folders; // what stands in the folder, all aged but `fresh`
        QStringList removed;
        QString fresh = {};
        QByteArray stamp = {};      // the save the project file names
        const char *held = nullptr; // the stamp of a save under way, which holds its lock
    } cases[] = {
        {"whole project, a save that failed before its renames",
         {project, writing, savingLock},
         {data, saving},
         {saving, writing, savingLock}},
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
        {"a save under way in a live process, its pieces an hour old",
         {project, savingLock},
         {data, saving},
         {},
         {},
         {},
         "1x9z"},
        {"an earlier version's save that its data folder's stamp proves",
         QStringList{project, earlierWriting} + earlierWrite,
         {data, earlierSaving},
         QStringList{earlierSaving, earlierWriting} + earlierWrite},
        {"names that are not the save's",
         {project, QStringLiteral(".trip.quillmereProject.writing-K3"),
          QStringLiteral(".other.quillmereProject.writing-1"), QStringLiteral(".trip.quillmereProject.saving-2"),
          QStringLiteral(".trip.quillmereProject.writing-8f"),
          QStringLiteral("..trip.quillmereProject.writing-8f.Ab12Cd")},
         // An earlier version's data folder without the stamp that would prove it, and a folder
         // of the project file's piece's name.
         {data, QStringLiteral(".trip.quillmereProject.saving-8f"), piece(EProjectSaveRole::Writing, "9")},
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
            MakeFolder(folder + QLatin1Char('/') + name, name == earlierSaving ? "7e" : QByteArray());
        for (const QString &name : c.files + c.folders)
            if (name != c.fresh)
                Age(folder + QLatin1Char('/') + name);
        const QStringList before = Entries(folder);
        std::optional<qm::platform::CEntryClaim> live;
        if (c.held) {
            live.emplace();
            const SProjectSavePlaces here = ProjectSavePlacesFor(folder + QLatin1Char('/') + project);
            ASSERT_TRUE(live->Take(ProjectSavePiecePath(here, EProjectSaveRole::Lock, QLatin1String(c.held))));
        }

        const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
        QStringList removed = RemoveProjectSaveLeftovers(folder + QLatin1Char('/') + project, start);
        QStringList expected;
        for (const QString &name : c.removed)
            expected << folder + QLatin1Char('/') + name;
        EXPECT_EQ(Listed(removed), Listed(expected));
        QStringList kept = before;
        for (const QString &name : c.removed)
            kept.removeAll(name);
        EXPECT_EQ(Listed(Entries(folder)), Listed(kept));
    }
}

} // namespace project_save_leftovers_test
