// Where images sent to other programs go: the export folder and its clearing, the folder
// beside the master, and names that never overwrite an earlier file.

#include "files/send_to.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace send_to_test {

void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The system's temporary folder points into a folder of the test while it lives.
class TemporaryFolderOfTheTest
{
public:
    TemporaryFolderOfTheTest() : m_Old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_Folder.path())); }
    ~TemporaryFolderOfTheTest()
    {
        if (m_Old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_Old);
    }
    QString Path(const QString &name) const { return m_Folder.filePath(name); }

private:
    QTemporaryDir m_Folder;
    QByteArray m_Old;
};

TEST(SendTo, ExportFolderIsOnlyEverAFolderOfThisUser)
{
    TemporaryFolderOfTheTest temp;
    const QString folder = SendToExportFolder();
    EXPECT_EQ(folder, temp.Path(QStringLiteral("VELQUINSorvaneExport/")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_EQ(SendToExportFolder(), folder) << "found again";

    // Earlier exports go; other files, folders and files elsewhere stay.
    for (const char *name : {"a.tif", "b.TIFF", "c.jpg", "d.jp2", "e.png", "f.txt"})
        Touch(folder + QLatin1String(name));
    QDir().mkdir(folder + QStringLiteral("g.tif"));
    testing::internal::CaptureStdout();
    ClearSendToExportFolder(folder);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"e.png", "f.txt", "g.tif"}));
    EXPECT_NE(log.find("Remove File: " + (folder + "a.tif").toStdString()), std::string::npos);

    // A link of that name, made by anyone, is passed over: its target's files stay.
    QDir(folder).removeRecursively();
    const QString victim = temp.Path(QStringLiteral("Pictures"));
    QDir().mkdir(victim);
    Touch(victim + QStringLiteral("/holiday.jpg"));
    ASSERT_TRUE(QFile::link(victim, temp.Path(QStringLiteral("VELQUINSorvaneExport"))));
    const QString standIn = SendToExportFolder();
    EXPECT_EQ(standIn, temp.Path(QStringLiteral("VELQUINSorvaneExport-%1/").arg(::getuid())));
    ClearSendToExportFolder(standIn);
    EXPECT_TRUE(QFile::exists(victim + QStringLiteral("/holiday.jpg")));
}

TEST(SendTo, FolderBesideTheMasterAndTheNames)
{
    const struct {
        const char *master;
        const char *folder;
    } masters[] = {
        {"/photos/2024/IMG_1.CR2", "/photos/2024/"},
        {"C:\\photos\\IMG_1.CR2", "C:/photos/"},
        {"IMG_1.CR2", ""},
        {"", ""},
    };
    for (const auto &m : masters)
        EXPECT_EQ(MasterFolder(QString::fromLatin1(m.master)), QString::fromLatin1(m.folder)) << m.master;

    EXPECT_EQ(AffixedName(QStringLiteral("IMG_1"), QStringLiteral("pre"), QStringLiteral("suf")),
              QStringLiteral("pre_IMG_1_suf"));
    EXPECT_EQ(AffixedName(QStringLiteral("IMG_1"), QString(), QStringLiteral("suf")), QStringLiteral("IMG_1_suf"));
    EXPECT_EQ(AffixedName(QStringLiteral("IMG_1"), QString(), QString()), QStringLiteral("IMG_1"));
}

TEST(SendTo, AnExistingFileGetsATimeStampInsteadOfBeingOverwritten)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(SendToTarget(folder, "x", ".tif", false, now), folder + "x.tif");
    Touch(folder + "x.tif");
    EXPECT_EQ(SendToTarget(folder, "x", ".tif", false, now), folder + "x_20240307_090502.tif");
    EXPECT_EQ(SendToTarget(folder, "x", ".tif", true, now), folder + "x.tif") << "the host's file is overwritten";
    // A 32-bit TIFF is stored under ".tif": that is the name that must be free.
    EXPECT_EQ(SendToTarget(folder, "x", ".tif32", false, now), folder + "x_20240307_090502.tif32");
    // Two sends in one second.
    Touch(folder + "x_20240307_090502.tif");
    EXPECT_EQ(SendToTarget(folder, "x", ".tif", false, now), folder + "x_20240307_090502_2.tif");
}

} // namespace send_to_test
