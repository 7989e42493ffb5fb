// The marks of the program's temporaries: a marked name reads back as it was made and no other
// name passes for one; a marked name fits the folder for every name the file system takes; a
// leftover goes only when nobody holds its lock, never through a link, and a folder only with
// nothing in it but what its writer puts there.

#include "platform/own_temporaries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace own_temporaries_test
{

using namespace qm::platform;

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MakeFile(const QString &path, const QByteArray &content = "mine")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

bool Exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

TEST(OwnTemporaries, OnlyAMarkedNameReadsAsOne)
{
    const QString marked = markedName(QStringLiteral("options.ini"), QStringLiteral("qmf-0123abcd"));
    QString stem, tag;
    ASSERT_TRUE(readMarkedName(marked, &stem, &tag)) << marked.toStdString();
    EXPECT_EQ(stem, QStringLiteral("options.ini"));
    EXPECT_EQ(tag, QStringLiteral("qmf-0123abcd"));
    const QString dotted = markedName(QStringLiteral(".a.b"), QStringLiteral("saving-1x9"));
    ASSERT_TRUE(readMarkedName(dotted, &stem, &tag));
    EXPECT_EQ(stem, QStringLiteral(".a.b"));
    EXPECT_EQ(tag, QStringLiteral("saving-1x9"));

    // Names a user or another program gives, and marked names changed in any part.
    QString otherStem = marked;
    otherStem.replace(QStringLiteral("options"), QStringLiteral("optionz"));
    QString otherTag = marked;
    otherTag.replace(QStringLiteral("0123"), QStringLiteral("0124"));
    QString otherCheck = marked;
    otherCheck[otherCheck.size() - 1] = otherCheck.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    for (const QString &name : {QStringLiteral(".todo.backup"), QStringLiteral(".options.ini.Ab12Cd"),
                                QStringLiteral(".wood.bitmap"), QStringLiteral(".options.ini.qmf-0123abcd~00000000"),
                                marked.mid(1), marked.toUpper(), otherStem, otherTag, otherCheck}) {
        EXPECT_FALSE(readMarkedName(name, nullptr, nullptr)) << name.toStdString();
    }
}

TEST(OwnTemporaries, AMarkedNameFitsTheFolderForEveryNameItTakes)
{
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("long"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString cjk = QString(QChar(0x5199));             // three bytes
    const QString emoji = QString::fromUcs4(U"\U0001F4F7"); // four bytes, two UTF-16 units
    const struct {
        const char *name;
        QString file;
        bool kept; // the stem is the name itself
    } cases[] = {
        {"short", QStringLiteral("trip.quillmereProject"), true},
        {"200 bytes", QString(200, QLatin1Char('a')), true},
        {"255 bytes", QString(255, QLatin1Char('b')), false},
        {"85 CJK characters", cjk.repeated(85), false},
        {"84 CJK characters and two letters", cjk.repeated(84) + QStringLiteral("xy"), false},
        {"63 pictures of a camera and three letters", emoji.repeated(63) + QStringLiteral("xyz"), false},
    };
    const QString longestTag = QStringLiteral("replaced-") + QString(16, QLatin1Char('z'));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(QFile::encodeName(c.file).size(), 255);
        const QString stem = markedNameStem(folder, c.file);
        EXPECT_EQ(stem == c.file, c.kept);
        // Whole characters: the stem reads back as it was written.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(stem)), stem);
        const QString name = markedName(stem, longestTag);
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        QString readStem;
        EXPECT_TRUE(readMarkedName(name, &readStem, nullptr));
        EXPECT_EQ(readStem, stem);
        // The file system takes it, as it takes the file itself.
        CMarkedTemporary temporary, named;
        QString cause;
        EXPECT_TRUE(temporary.Create(folder + QLatin1Char('/') + c.file, EntryKind::File, 0600, &cause))
            << cause.toStdString();
        EXPECT_TRUE(named.CreateAt(folder + QLatin1Char('/') + name, EntryKind::Folder, 0700, &cause))
            << cause.toStdString();
    }
    // Two long names that differ only at their end keep apart.
    EXPECT_NE(markedNameStem(folder, QString(250, QLatin1Char('c')) + QLatin1Char('1')),
              markedNameStem(folder, QString(250, QLatin1Char('c')) + QLatin1Char('2')));
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the temporaries went with their objects";
}

TEST(OwnTemporaries, ALeftoverGoesOnlyUnlockedUnlinkedAndWithWhatItsWriterPutThere)
{
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("left"));
    const QString outside = QDir::current().absoluteFilePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(folder));
    MakeFile(outside + QStringLiteral("/photo.jpg"), "the user's");
    const QString marked = folder + QLatin1Char('/') + markedName(QStringLiteral("x"), QStringLiteral("qmd-00000001"));
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    const auto onlyFrames = [](const QString &name, bool plainFile) {
        return plainFile && name.startsWith(QLatin1String("frame"));
    };

    // Held by a writer of this process: it stays until the writer lets go.
    {
        CMarkedTemporary live;
        ASSERT_TRUE(live.Create(folder + QStringLiteral("/held.ini"), EntryKind::File, 0600, nullptr));
        EXPECT_FALSE(removeLeftover(live.Path(), EntryKind::File, later));
        const QString path = live.Path();
        live.Release();
        EXPECT_TRUE(Exists(path)) << "released, the file stays for its writer";
        EXPECT_TRUE(removeLeftover(path, EntryKind::File, later));
        EXPECT_FALSE(Exists(path));
    }

    const struct {
        const char *name;
        std::function<void()> setUp;
        EntryKind kind;
        QDateTime before;
        bool removed;
    } cases[] = {
        {"a folder of frames", [&] { MakeFile(marked + QStringLiteral("/frame1")); }, EntryKind::Folder, later, true},
        {"changed since the start", [&] { MakeFile(marked + QStringLiteral("/frame1")); }, EntryKind::Folder,
         QDateTime::currentDateTime().addSecs(-60), false},
        {"a folder that holds the user's picture as well",
         [&] {
             MakeFile(marked + QStringLiteral("/frame1"));
             MakeFile(marked + QStringLiteral("/beach.jpg"));
         },
         EntryKind::Folder, later, false},
        {"a folder with a link to a frame elsewhere",
         [&] {
             QDir().mkpath(marked);
             QFile::link(outside + QStringLiteral("/photo.jpg"), marked + QStringLiteral("/frame2"));
         },
         EntryKind::Folder, later, false},
        {"a file where a folder is looked for", [&] { MakeFile(marked); }, EntryKind::Folder, later, false},
        {"a link to a folder of frames",
         [&] {
             MakeFile(outside + QStringLiteral("/frames/frame1"));
             QFile::link(outside + QStringLiteral("/frames"), marked);
         },
         EntryKind::Folder, later, false},
        {"a link to a file", [&] { QFile::link(outside + QStringLiteral("/photo.jpg"), marked); }, EntryKind::File,
         later, false},
        {"a pipe", [&] { ::mkfifo(QFile::encodeName(marked).constData(), 0600); }, EntryKind::File, later, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        ASSERT_TRUE(Exists(marked));
        EXPECT_EQ(removeLeftover(marked, c.kind, c.before, onlyFrames), c.removed);
        EXPECT_EQ(Exists(marked), !c.removed);
        EXPECT_EQ(Bytes(outside + QStringLiteral("/photo.jpg")), QByteArray("the user's"));
        // A link first, as a link; then a folder the case left.
        QFile::remove(marked);
        QDir(marked).removeRecursively();
    }
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/frames/frame1")));

    // A folder whose writer may hold anything (a project's data folder) goes with all it holds,
    // a link in it as a link: nothing behind it is touched.
    MakeFile(marked + QStringLiteral("/temp0/undo.ini"));
    ASSERT_TRUE(QFile::link(outside, marked + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/photo.jpg"), marked + QStringLiteral("/temp0/photo.jpg")));
    EXPECT_TRUE(removeLeftover(marked, EntryKind::Folder, QDateTime()));
    EXPECT_FALSE(Exists(marked));
    EXPECT_EQ(Bytes(outside + QStringLiteral("/photo.jpg")), QByteArray("the user's"));
}

} // namespace own_temporaries_test
