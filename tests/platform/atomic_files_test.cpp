// Files written whole or not at all: on a real full disk (a small file system the test
// mounts and fills) every writer reports the failure with the system's cause, and the
// earlier file is left byte for byte, with no temporary file beside it; a write that works
// replaces the file, keeps its permissions and replaces a link rather than writing through.

#include "platform/atomic_files.h"

#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace atomic_files_test
{

using namespace qm::platform;

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The keys of a file of a few kilobytes.
void ManyKeys(QSettings &settings, const QString &value)
{
    for (int key = 0; key < 300; ++key)
        settings.setValue(QStringLiteral("Group%1/Key%2").arg(key % 7).arg(key), value);
}

struct SWriter {
    const char *name;
    std::function<bool(const QString &path, QString *cause)> write;
};

const SWriter kWriters[] = {
    {"bytes",
     [](const QString &path, QString *cause) { return writeFileAtomically(path, QByteArray(20000, 'n'), cause); }},
    {"device",
     [](const QString &path, QString *cause) {
         return writeFileAtomically(
             path,
             [](QIODevice &device) {
                 for (int piece = 0; piece < 40; ++piece)
                     if (device.write(QByteArray(500, char('a' + piece % 26))) != 500)
                         return false;
                 return true;
             },
             cause);
     }},
    {"ini",
     [](const QString &path, QString *cause) {
         return writeIniFileAtomically(
             path, [](QSettings &s) { ManyKeys(s, QStringLiteral("new value")); }, cause);
     }},
    {"ini update",
     [](const QString &path, QString *cause) {
         return updateIniFileAtomically(
             path, [](QSettings &s) { ManyKeys(s, QStringLiteral("newer")); }, cause);
     }},
};

TEST(AtomicFiles, AFullDiskLeavesTheEarlierFileAndSaysWhy)
{
    qm_test::ScopedSmallDisk disk(QDir::currentPath() + QStringLiteral("/disk"), 256 << 10);
    QM_SKIP_UNLESS_MOUNTED(disk);
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const SWriter &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString path = disk.Folder() + QStringLiteral("/kept.ini");
        ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { ManyKeys(s, QStringLiteral("old")); }));
        const QByteArray before = Bytes(path);
        const QStringList entries = Entries(disk.Folder());
        QStringList withFiller = entries + QStringList{qm_test::ScopedSmallDisk::FillerName()};
        withFiller.sort();

        disk.Fill();
        QString cause;
        EXPECT_FALSE(writer.write(path, &cause));
        EXPECT_EQ(cause, noSpace);
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(Entries(disk.Folder()), withFiller) << "no temporary file is left";
        disk.Free();

        // With room again, the same write replaces the file.
        EXPECT_TRUE(writer.write(path, &cause));
        EXPECT_NE(Bytes(path), before);
        EXPECT_EQ(Entries(disk.Folder()), entries);
        QFile::remove(path);
    }
}

TEST(AtomicFiles, AWriteThatWorksReplacesTheFileAsAWhole)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/atomic");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/project.ini");

    ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) {
        s.setValue(QStringLiteral("Version"), 1);
        s.setValue(QStringLiteral("Old"), true);
    }));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    // A writer that fails half-way leaves the earlier file and nothing else.
    EXPECT_THROW(writeIniFileAtomically(path,
                                        [](QSettings &s) {
                                            s.setValue(QStringLiteral("Version"), 2);
                                            throw std::runtime_error("participant failed");
                                        }),
                 std::runtime_error);
    EXPECT_FALSE(writeFileAtomically(path, [](QIODevice &device) { return device.write("half") < 0; }));
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("project.ini")});
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Version")).toInt(), 1);

    // An update keeps the keys it does not touch; a write keeps none of the old ones; both
    // keep the file's permissions.
    ASSERT_TRUE(updateIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Version"), 3); }));
    EXPECT_TRUE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Old")).toBool());
    ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Version"), 4); }));
    const QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Version")).toInt(), 4);
    EXPECT_FALSE(written.contains(QStringLiteral("Old")));
    EXPECT_EQ(QFileInfo(path).permissions() & QFile::ReadOther, QFile::Permissions());
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("project.ini")});

    // A link in the target's place is replaced; the file it pointed to stays.
    const QString elsewhere = folder + QStringLiteral("/elsewhere.dat");
    ASSERT_TRUE(writeFileAtomically(elsewhere, QByteArray("theirs")));
    const QString link = folder + QStringLiteral("/link.dat");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(writeFileAtomically(link, QByteArray("ours")));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(link), QByteArray("ours"));
    EXPECT_EQ(Bytes(elsewhere), QByteArray("theirs"));

    QString cause;
    EXPECT_FALSE(writeIniFileAtomically(
        folder + QStringLiteral("/missing/x.ini"), [](QSettings &) {}, &cause));
    EXPECT_FALSE(cause.isEmpty());
}

// The check that catches what Qt's settings writer reports as written.
TEST(AtomicFiles, AnIniFileCutShortIsNotWhole)
{
    const QString path = QDir::currentPath() + QStringLiteral("/cut.ini");
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray whole = "[General]\nA=1\nB=\"two, three\"\n\n[Group]\nC=@Variant(\\0\\0\\0\\x87?\\x80\\0\\0)\n";
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype keys;
        bool whole;
    } cases[] = {
        {"whole", whole, 3, true},
        {"empty, no keys", QByteArray(), 0, true},
        {"empty", QByteArray(), 3, false},
        {"cut inside the last line", whole.left(whole.size() - 3), 3, false},
        {"cut at a line's end", whole.left(whole.indexOf("[Group]")), 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        EXPECT_EQ(iniFileIsWhole(path, c.keys), c.whole);
    }
}

} // namespace atomic_files_test
