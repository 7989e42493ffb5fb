// Addon packages on disk: the names a package description may give, what an import
// takes, the install with its install record, the refusals and failures that leave
// "Addons/" as it was, the removal and the start-up clean-up.

#include "addons/addon_packages.h"

#include "app/files/file_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include <optional>

namespace addon_packages_test
{

// Missing parent folders are made first, so a caller can name a file in a folder that does not
// exist yet. Opening for writing truncates, so a second call on the same path replaces the
// content. The ASSERT macros leave only this helper: after a failed write the calling test is
// marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, the same as an empty file, so a comparison against
// non-empty bytes also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dots within a name pass ("cat.v2.xml"), while ".." as a path component is refused wherever it
// stands. Backslashes and drive letters have to be refused on every platform, as the table makes
// no distinction by system.
TEST(AddonPackageNames, HostileNamesAreRefused)
{
    const struct {
        const char *name;
        bool safe;
    } cases[] = {
        {"", true},
        {"xml", true},
        {"textures/wood", true},
        {"cat.v2.xml", true},
        {"..", false},
        {"../elsewhere", false},
        {"textures/../../x", false},
        {"/etc", false},
        {"\\\\server\\share", false},
        {"..\\..\\x", false},
        {"C:/Windows", false},
        {"c:x", false},
        {"name\nwith line", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddonPackages::IsSafeRelativeName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

// Fixture with a user folder and a package folder side by side under one root in the current
// directory. A path such as m_sUser + "../x" therefore lands in that root, outside both folders
// but still within what SetUp clears. The root's name is fixed, so two of these tests must not run
// at the same time in one working directory.
class AddonPackageFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The root is cleared before a test and not after it, so the files of the last run stay
        // for inspection. Both members end in a slash because the tests join paths by plain
        // concatenation. "Addons/" is not created here; several tests rely on its absence.
        const QString root = QDir::current().absoluteFilePath(QStringLiteral("addon_packages"));
        QDir(root).removeRecursively();
        m_sUser = root + QStringLiteral("/user/");
        m_sPackage = root + QStringLiteral("/package/");
        QDir().mkpath(m_sUser);
    }

    // A package "studio.praddon" with its catalogue, presets and textures, each file
    // holding its own name.
    SAddonInfo WritePackage(const QStringList &presets, const QStringList &textures,
                            const QString &name = QStringLiteral("studio")) const
    {
        // Family and hash are the pair that the compatibility cases below accept. The package
        // folder is only added to, never emptied, so a test that writes a second package has to
        // remove the files of the first itself if they must not be there.
        SAddonInfo info;
        info.name = name;
        info.family = 2;
        info.hash = 290671;
        info.xml = QStringLiteral("xml");
        info.ppxml = name + QStringLiteral(".xml");
        info.settings = QStringLiteral("settings");
        info.textures = QStringLiteral("textures");
        // The description on disk holds just the name, since Install is handed the parsed fields
        // in the SAddonInfo. For "studio" it is 20 bytes long and the catalogue 12.
        writeFile(m_sPackage + name + QStringLiteral(".praddon"), "[Addon]\nname=" + name.toUtf8() + "\n");
        writeFile(m_sPackage + QStringLiteral("xml/") + info.ppxml, "<operators/>");
        for (const QString &preset : presets)
            writeFile(m_sPackage + QStringLiteral("settings/") + preset, preset.toUtf8());
        for (const QString &texture : textures)
            writeFile(m_sPackage + QStringLiteral("textures/") + texture, texture.toUtf8());
        return info;
    }

    // The description's path is built from info.name, so a test may alter the other fields and
    // still point at a file that exists. Tests that need another description file call
    // AddonPackages::Install directly.
    AddonPackages::EInstall Install(const SAddonInfo &info, qint64 limit = AddonPackages::kPackageSizeLimit) const
    {
        return AddonPackages::Install(m_sPackage + info.name + QStringLiteral(".praddon"), info, m_sUser, limit).result;
    }

    QString Addons() const { return m_sUser + QStringLiteral("Addons/"); }

    QString m_sUser;
    QString m_sPackage;
};

// The record has to list the description, then the catalogue, the presets and the textures, with
// the presets and the textures each in name order. Later tests rely on these positions when they
// read or add numbered keys.
TEST_F(AddonPackageFiles, InstallWritesTheRecordInCopyOrder)
{
    // Presets are written as b, a, c and textures as wood, stone, so an install that kept the
    // order of writing would not match the table below.
    const SAddonInfo info =
        WritePackage({QStringLiteral("studio_b.ini"), QStringLiteral("studio_a.ini"), QStringLiteral("studio_c.ini")},
                     {QStringLiteral("wood.dat"), QStringLiteral("stone.dat")});
    ASSERT_EQ(Install(info), AddonPackages::EInstall::Installed);

    QSettings record(Addons() + QStringLiteral("studio.ini"), QSettings::IniFormat);
    // One description, one catalogue, three presets and two textures make 7; the numbered keys run
    // from 0 to 6.
    ASSERT_EQ(record.value(QStringLiteral("Amount")).toInt(), 7);
    const struct {
        const char *path;
        // Only the description and the catalogue are marked for deletion by a removal; presets and
        // textures stay until the clean-up. Presets are also the only entries whose size is not to
        // be checked.
        bool remove, checksize;
    } entries[] = {
        {"studio.praddon", true, true},          {"xml/studio.xml", true, true},
        {"settings/studio_a.ini", false, false}, {"settings/studio_b.ini", false, false},
        {"settings/studio_c.ini", false, false}, {"textures/stone.dat", false, true},
        {"textures/wood.dat", false, true},
    };
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const QString path = Addons() + QLatin1String(entries[k].path);
        EXPECT_EQ(record.value(QStringLiteral("name%1").arg(k)).toString(), path);
        EXPECT_EQ(record.value(QStringLiteral("size%1").arg(k)).toLongLong(), QFileInfo(path).size());
        // A missing file has size 0 and a missing key reads as 0, so the comparison above would
        // also hold if both were absent. This line rules that out.
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_EQ(record.value(QStringLiteral("remove%1").arg(k)).toBool(), entries[k].remove);
        EXPECT_EQ(record.value(QStringLiteral("checksize%1").arg(k)).toBool(), entries[k].checksize);
    }
    // Picking the installed description again installs it over itself and keeps it.
    ASSERT_EQ(AddonPackages::Install(Addons() + QStringLiteral("studio.praddon"), info, m_sUser).result,
              AddonPackages::EInstall::Installed);
    // In that second install the source and the target are the same files, so a copy that opened
    // its target for writing first would have emptied them.
    EXPECT_EQ(readFile(Addons() + QStringLiteral("studio.praddon")), "[Addon]\nname=studio\n");
    EXPECT_EQ(readFile(Addons() + QStringLiteral("xml/studio.xml")), "<operators/>");
}

// Each refusal must come before anything is created: the checks look for the "Addons" folder
// itself, not just for files in it. That includes the missing catalogue, which is reported as a
// failed copy.
TEST_F(AddonPackageFiles, RefusedPackagesWriteNothing)
{
    const SAddonInfo good = WritePackage({QStringLiteral("p.ini")}, {QStringLiteral("wood.dat")});
    // A file of the package that is a link to a file outside it.
    writeFile(m_sUser + QStringLiteral("../secret.dat"), "secret");
    const struct {
        const char *what;
        // Pointer to the one SAddonInfo field that the case replaces, which lets a single loop
        // cover the catalogue name and the three folder names.
        QString SAddonInfo::*field;
        const char *value;
        AddonPackages::EInstall result;
    } cases[] = {
        {"catalogue above the package", &SAddonInfo::ppxml, "../secret.dat", AddonPackages::EInstall::UnsafeName},
        {"catalogue in a subfolder", &SAddonInfo::ppxml, "sub/cat.xml", AddonPackages::EInstall::UnsafeName},
        {"absolute catalogue folder", &SAddonInfo::xml, "/etc", AddonPackages::EInstall::UnsafeName},
        {"preset folder above", &SAddonInfo::settings, "../user", AddonPackages::EInstall::UnsafeName},
        {"texture folder absolute", &SAddonInfo::textures, "/tmp", AddonPackages::EInstall::UnsafeName},
        {"texture folder with backslashes", &SAddonInfo::textures, "..\\user", AddonPackages::EInstall::UnsafeName},
        {"missing catalogue", &SAddonInfo::ppxml, "none.xml", AddonPackages::EInstall::CopyFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so exactly one field differs from a package that could be
        // installed.
        SAddonInfo info = good;
        info.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(Install(info), c.result);
        EXPECT_FALSE(QFileInfo::exists(Addons()));
    }
    // The link's own name is an ordinary texture name and the fields of the description are all
    // good, so only a look at the file itself can lead to the refusal.
    ASSERT_TRUE(QFile::link(m_sUser + QStringLiteral("../secret.dat"), m_sPackage + QStringLiteral("textures/s.dat")));
    EXPECT_EQ(Install(good), AddonPackages::EInstall::UnsafeName);
    // This deletes the link and not its target. If the link stayed, the installs below could be
    // refused because of it and no longer for the reason they check.
    QFile::remove(m_sPackage + QStringLiteral("textures/s.dat"));
    // Beyond the size limit (the package holds 45 bytes).
    EXPECT_EQ(Install(good, 40), AddonPackages::EInstall::TooLarge);
    EXPECT_FALSE(QFileInfo::exists(Addons()));
    // A description of another kind would share its name with its own install record.
    writeFile(m_sPackage + QStringLiteral("studio.ini"), "[Addon]\n");
    EXPECT_EQ(AddonPackages::Install(m_sPackage + QStringLiteral("studio.ini"), good, m_sUser).result,
              AddonPackages::EInstall::UnsafeName);
    // "Addons" as a link to another folder: nothing goes there.
    const QString elsewhere = m_sUser + QStringLiteral("../elsewhere");
    QDir().mkpath(elsewhere);
    // QFile::link does not replace an existing entry, so this step also depends on the refused
    // installs above having left no "Addons" folder.
    ASSERT_TRUE(QFile::link(elsewhere, m_sUser + QStringLiteral("Addons")));
    EXPECT_EQ(Install(good), AddonPackages::EInstall::UnsafeName);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(AddonPackageFiles, FailedReimportLeavesTheEarlierInstallWhole)
{
    // Each way a new version of an installed package can fail on its way in: a copy that
    // cannot be made beside its place, a place taken by a folder (the renames have begun:
    // the description, catalogue and preset are already replaced), an install record that
    // cannot be written (as on a full disk).
    const struct {
        const char *what;
        // Path below "Addons/" to create as folders before the import, or null for none. The inner
        // "blocked" keeps the outer folder from being empty, so it cannot simply be removed or
        // renamed over. "stone.dat" comes before "wood.dat" in copy order, so the import meets the
        // obstacle before it reaches the wood texture.
        const char *blockingFolder;
        // Largest file size in bytes, 0 for no limit. At 200 the package's own files still fit,
        // the longest being the 35-byte catalogue, while a record with five full paths and their
        // sizes and flags does not, so the failure falls on the record.
        rlim_t fileSizeLimit;
    } cases[] = {
        {"copy blocked", "textures/stone.dat.importing/blocked", 0},
        {"place taken by a folder", "textures/stone.dat/blocked", 0},
        {"record not written", nullptr, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has run SetUp only once for the whole test. Without this call the blocking
        // folders of one case would still be there in the next and make it fail for the wrong
        // reason.
        SetUp();
        SAddonInfo info = WritePackage({QStringLiteral("p.ini")}, {QStringLiteral("wood.dat")});
        ASSERT_EQ(Install(info), AddonPackages::EInstall::Installed);
        const QStringList installed = {QStringLiteral("studio.praddon"), QStringLiteral("studio.ini"),
                                       QStringLiteral("xml/studio.xml"), QStringLiteral("settings/p.ini"),
                                       QStringLiteral("textures/wood.dat")};
        // The install record is part of the snapshot, so a failed import must leave the old record
        // with its exact bytes and not a newly written equivalent.
        QMap<QString, QByteArray> before;
        for (const QString &name : installed)
            before[name] = readFile(Addons() + name);

        // Each file that is already installed gets new content, so one that was replaced and not
        // put back shows up in the comparison below. "stone.dat" is new in this version and must
        // leave no trace.
        writeFile(m_sPackage + QStringLiteral("studio.praddon"), "[Addon]\nname=studio 2\n");
        writeFile(m_sPackage + QStringLiteral("xml/studio.xml"), "<operators><!-- new --></operators>");
        writeFile(m_sPackage + QStringLiteral("settings/p.ini"), "p.ini, new");
        writeFile(m_sPackage + QStringLiteral("textures/wood.dat"), "wood.dat, new");
        writeFile(m_sPackage + QStringLiteral("textures/stone.dat"), "stone");
        if (c.blockingFolder) {
            ASSERT_TRUE(QDir().mkpath(Addons() + QLatin1String(c.blockingFolder)));
        }
        {
            // The limit is held in its own block so that it ends before the checks and before the
            // next case writes its files.
            std::optional<qm_test::ScopedFileSizeLimit> limit;
            if (c.fileSizeLimit)
                limit.emplace(c.fileSizeLimit);
            EXPECT_EQ(Install(info), AddonPackages::EInstall::CopyFailed);
        }

        for (const QString &name : installed)
            EXPECT_EQ(readFile(Addons() + name), before[name]) << name.toStdString();
        // The lists must match exactly, so a leftover temporary or set-aside file fails here just
        // as a missing one does. Only files are listed, which keeps the blocking folders out of
        // the comparison.
        EXPECT_EQ(QDir(Addons()).entryList(QDir::Files), (QStringList{"studio.ini", "studio.praddon"}));
        EXPECT_EQ(QDir(Addons() + QStringLiteral("xml")).entryList(QDir::Files), QStringList{"studio.xml"});
        EXPECT_EQ(QDir(Addons() + QStringLiteral("settings")).entryList(QDir::Files), QStringList{"p.ini"});
        EXPECT_EQ(QDir(Addons() + QStringLiteral("textures")).entryList(QDir::Files), QStringList{"wood.dat"});
    }
}

TEST_F(AddonPackageFiles, InstallRecordReplacesALinkInItsPlace)
{
    // A link where the record goes, to a file of the user's elsewhere: an import changes
    // nothing outside the addon folder, so the record takes the link's place and the file
    // stays as it was.
    const QString elsewhere = m_sUser + QStringLiteral("notes.ini");
    writeFile(elsewhere, "[General]\nmine=1\n");
    QDir().mkpath(Addons());
    ASSERT_TRUE(QFile::link(elsewhere, Addons() + QStringLiteral("studio.ini")));

    const SAddonInfo info = WritePackage({}, {QStringLiteral("wood.dat")});
    ASSERT_EQ(Install(info), AddonPackages::EInstall::Installed);
    // Writing through the link would have changed this file, even though the path that was opened
    // lies inside "Addons/".
    EXPECT_EQ(readFile(elsewhere), "[General]\nmine=1\n");
    const QFileInfo record(Addons() + QStringLiteral("studio.ini"));
    EXPECT_FALSE(record.isSymLink());
    // Description, catalogue and one texture; the package has no presets.
    EXPECT_EQ(QSettings(record.filePath(), QSettings::IniFormat).value(QStringLiteral("Amount")).toInt(), 3);
    EXPECT_TRUE(QDir(Addons())
                    .entryList({QStringLiteral("*.importing"), QStringLiteral("*.replaced")},
                               QDir::Files | QDir::Hidden | QDir::System)
                    .isEmpty());
}

// 7.23.3822 is the newest version let in. The parts count in order of weight: 7.24.0 is too new
// although its build number is smaller, and 6.0.0 passes. A missing or empty version part makes
// the package foreign, not version 0, and so does another family or hash.
TEST_F(AddonPackageFiles, ImportNeedsTheProductAndAWholeVersion)
{
    const struct {
        // The lines that follow a fixed "[Addon]" heading and name; every case overwrites the same
        // file.
        const char *description;
        AddonPackages::ECompatibility expected;
    } cases[] = {
        {"family=2\nhash=290671\nmajorversion=7\nminorversion=23\nbuildversion=3822\n",
         AddonPackages::ECompatibility::Compatible},
        {"family=2\nhash=290671\nmajorversion=6\nminorversion=0\nbuildversion=0\n",
         AddonPackages::ECompatibility::Compatible},
        {"family=2\nhash=290671\nmajorversion=7\nminorversion=23\nbuildversion=3823\n",
         AddonPackages::ECompatibility::TooNew},
        {"family=2\nhash=290671\nmajorversion=7\nminorversion=24\nbuildversion=0\n",
         AddonPackages::ECompatibility::TooNew},
        // Cut short after the hash: the version keys that follow it are missing.
        {"family=2\nhash=290671", AddonPackages::ECompatibility::Foreign},
        {"family=2\nhash=290671\nmajorversion=7\nminorversion=23\nbuildversion=",
         AddonPackages::ECompatibility::Foreign},
        {"family=2\nhash=290671\nmajorversion=7\nbuildversion=3822\n", AddonPackages::ECompatibility::Foreign},
        {"family=2\nhash=0\nmajorversion=7\nminorversion=23\nbuildversion=3822\n",
         AddonPackages::ECompatibility::Foreign},
        {"family=3\nhash=290671\nmajorversion=7\nminorversion=23\nbuildversion=3822\n",
         AddonPackages::ECompatibility::Foreign},
    };
    const QString path = m_sPackage + QStringLiteral("studio.praddon");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        writeFile(path, QByteArray("[Addon]\nname=studio\n") + c.description);
        EXPECT_EQ(AddonPackages::CheckCompatibility(path, CAddonTable::ReadInfo(path)), c.expected);
    }
}

TEST_F(AddonPackageFiles, OtherAddonsFilesAreNeverReplaced)
{
    const SAddonInfo first = WritePackage({}, {QStringLiteral("wood.dat")}, QStringLiteral("first"));
    ASSERT_EQ(Install(first), AddonPackages::EInstall::Installed);
    // The second package would otherwise still carry the first one's files, because WritePackage
    // does not clear the folder.
    QDir(m_sPackage).removeRecursively();

    // A second addon with a texture of the same name and other content: the installed
    // file stays, and both records list it.
    SAddonInfo second = WritePackage({}, {}, QStringLiteral("second"));
    writeFile(m_sPackage + QStringLiteral("textures/wood.dat"), "a larger wood texture");
    ASSERT_EQ(Install(second), AddonPackages::EInstall::Installed);
    const QString wood = Addons() + QStringLiteral("textures/wood.dat");
    EXPECT_EQ(readFile(wood), "wood.dat");
    for (const char *name : {"first.ini", "second.ini"}) {
        QSettings record(Addons() + QLatin1String(name), QSettings::IniFormat);
        // With no presets the texture is the third entry, after the description at 0 and the
        // catalogue at 1.
        EXPECT_EQ(record.value(QStringLiteral("name2")).toString(), wood) << name;
        // The recorded size is that of the installed file, 8 bytes for "wood.dat", and not the 21
        // bytes of the second package's own texture.
        EXPECT_EQ(record.value(QStringLiteral("size2")).toInt(), 8) << name;
    }

    // A third whose catalogue has the first's name is refused whole.
    SAddonInfo third = WritePackage({}, {}, QStringLiteral("third"));
    third.ppxml = QStringLiteral("first.xml");
    writeFile(m_sPackage + QStringLiteral("xml/first.xml"), "<operators><!-- third --></operators>");
    // A texture name that is already taken is tolerated and the installed file kept, but a
    // catalogue name held by another addon refuses the whole package. Neither the third's
    // description nor its record may remain.
    EXPECT_EQ(Install(third), AddonPackages::EInstall::Conflict);
    EXPECT_EQ(readFile(Addons() + QStringLiteral("xml/first.xml")), "<operators/>");
    EXPECT_FALSE(QFileInfo::exists(Addons() + QStringLiteral("third.ini")));
    EXPECT_FALSE(QFileInfo::exists(Addons() + QStringLiteral("third.praddon")));
}

TEST_F(AddonPackageFiles, RemovalDeletesOnlyInsideTheAddonFolder)
{
    const SAddonInfo info = WritePackage({QStringLiteral("p.ini")}, {});
    ASSERT_EQ(Install(info), AddonPackages::EInstall::Installed);
    // A record edited by hand that marks files outside "Addons/" for removal.
    const QString options = m_sUser + QStringLiteral("options.ini");
    writeFile(options, "[General]\n");
    {
        // QSettings writes its changes at the latest when it is destroyed, so the block makes sure
        // they are on disk before Remove reads the record.
        QSettings record(Addons() + QStringLiteral("studio.ini"), QSettings::IniFormat);
        // The install wrote three entries, numbered 0 to 2. The count has to be raised to 5 for
        // the added entries 3 and 4 to be read at all.
        record.setValue(QStringLiteral("Amount"), 5);
        record.setValue(QStringLiteral("name3"), options);
        record.setValue(QStringLiteral("remove3"), true);
        // This path begins with the addon folder but climbs out of it: "xml/.." is "Addons" and
        // the next ".." is the user folder, which leads to the same options.ini. Comparing the
        // start of the text is not enough to tell that it lies outside.
        record.setValue(QStringLiteral("name4"), Addons() + QStringLiteral("xml/../../options.ini"));
        record.setValue(QStringLiteral("remove4"), true);
    }
    // Entries that point outside are passed over without making the removal fail as a whole.
    EXPECT_TRUE(AddonPackages::Remove(QStringLiteral("studio.praddon"), m_sUser));
    EXPECT_TRUE(QFileInfo::exists(options));
    EXPECT_FALSE(QFileInfo::exists(Addons() + QStringLiteral("studio.praddon")));
    EXPECT_FALSE(QFileInfo::exists(Addons() + QStringLiteral("xml/studio.xml")));
    EXPECT_FALSE(QFileInfo::exists(Addons() + QStringLiteral("studio.ini")));
    // The preset file goes at the next start.
    EXPECT_TRUE(QFileInfo::exists(Addons() + QStringLiteral("settings/p.ini")));

    // No record, or one that names nothing: nothing is removed.
    EXPECT_FALSE(AddonPackages::Remove(QStringLiteral("studio.praddon"), m_sUser));
    writeFile(Addons() + QStringLiteral("empty.praddon"), "[Addon]\n");
    writeFile(Addons() + QStringLiteral("empty.ini"), "[General]\nAmount=0\n");
    EXPECT_FALSE(AddonPackages::Remove(QStringLiteral("empty.praddon"), m_sUser));
    EXPECT_TRUE(QFileInfo::exists(Addons() + QStringLiteral("empty.praddon")));
}

TEST_F(AddonPackageFiles, CleanUpKeepsListedFilesAndTheirImages)
{
    // No addon folder at all: the headings, the four folders and the separator.
    testing::internal::CaptureStdout();
    AddonPackages::RemoveUnusedFiles(m_sUser);
    // All four folders are logged although none exists. The three subfolders come before "Addons/"
    // itself, since a folder can only be removed once it is empty.
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              QStringLiteral("Removing unused Addon files...\nRemoving unused Addon directories...\n") + Addons() +
                  QStringLiteral("textures/\n") + Addons() + QStringLiteral("settings/\n") + Addons() +
                  QStringLiteral("xml/\n") + Addons() + QLatin1Char('\n') + QString(61, QLatin1Char('_')) +
                  QLatin1Char('\n'));

    const SAddonInfo info = WritePackage({QStringLiteral("p.ini")}, {QStringLiteral("wood.dat")});
    ASSERT_EQ(Install(info), AddonPackages::EInstall::Installed);
    // The two images share the base name of the listed "wood.dat" and have to stay. "other.dat"
    // and "old.ini" match no entry of any record and have to go.
    for (const char *name : {"textures/wood.jpg", "textures/wood.tif", "textures/other.dat", "settings/old.ini"})
        writeFile(Addons() + QLatin1String(name), "x");
    testing::internal::CaptureStdout();
    AddonPackages::RemoveUnusedFiles(m_sUser);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(QDir(Addons() + QStringLiteral("textures")).entryList(QDir::Files),
              (QStringList{"wood.dat", "wood.jpg", "wood.tif"}));
    EXPECT_EQ(QDir(Addons() + QStringLiteral("settings")).entryList(QDir::Files), QStringList{"p.ini"});
    EXPECT_TRUE(log.contains(QStringLiteral(" Removing: ") + Addons() + QStringLiteral("textures/other.dat\n")));

    // A texture folder that is a link elsewhere: what lies there is not the addons'.
    const QString elsewhere = m_sUser + QStringLiteral("../elsewhere/");
    writeFile(elsewhere + QStringLiteral("keep.dat"), "keep");
    // The real folder has to go first, as the link cannot be created while its name is taken.
    QDir(Addons() + QStringLiteral("textures")).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, Addons() + QStringLiteral("textures")));
    testing::internal::CaptureStdout();
    AddonPackages::RemoveUnusedFiles(m_sUser);
    // The text is not needed, but the capture must be ended before another one can start.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("keep.dat")));
}

// Empty folders are what the clean-up removes, so a pass that followed either link would delete
// folders that belong to someone else.
TEST_F(AddonPackageFiles, CleanUpStaysOutOfLinkedFolders)
{
    // "Addons" a link to a folder of the user's that holds empty folders of the addons'
    // names, and "Addons/xml" of a real addon folder a link to another empty folder.
    const QString foreign = m_sUser + QStringLiteral("../foreign/");
    for (const char *name : {"textures", "settings", "xml"})
        QDir().mkpath(foreign + QLatin1String(name));
    ASSERT_TRUE(QFile::link(foreign, m_sUser + QStringLiteral("Addons")));
    const QString otherUser = m_sUser + QStringLiteral("../other/");
    QDir().mkpath(otherUser + QStringLiteral("Addons/textures"));
    const QString empty = m_sUser + QStringLiteral("../empty/");
    QDir().mkpath(empty);
    ASSERT_TRUE(QFile::link(empty, otherUser + QStringLiteral("Addons/xml")));

    for (const QString &user : {m_sUser, otherUser}) {
        testing::internal::CaptureStdout();
        AddonPackages::RemoveUnusedFiles(user);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        // A normal pass logs the "xml/" folder even if it does not exist, as the test above shows.
        // Its absence here means that the folder was skipped, for the first user because "Addons"
        // is a link and for the second because "xml" is.
        EXPECT_FALSE(log.contains(QStringLiteral("/xml/\n"))) << log.toStdString();
    }
    for (const char *name : {"textures", "settings", "xml"})
        EXPECT_TRUE(QFileInfo(foreign + QLatin1String(name)).isDir()) << name;
    EXPECT_TRUE(QFileInfo(m_sUser + QStringLiteral("Addons")).isSymLink());
    // Nor does a removal delete what an install record behind the link names, or the record.
    writeFile(foreign + QStringLiteral("studio.praddon"), "[Addon]\n");
    {
        QSettings record(foreign + QStringLiteral("studio.ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("Amount"), 1);
        // Read as text, this path lies inside the user's "Addons/"; only the link in the middle
        // takes it elsewhere. Remove has to notice the link and not just compare paths.
        record.setValue(QStringLiteral("name0"), m_sUser + QStringLiteral("Addons/studio.praddon"));
        record.setValue(QStringLiteral("remove0"), true);
    }
    EXPECT_FALSE(AddonPackages::Remove(QStringLiteral("studio.praddon"), m_sUser));
    EXPECT_TRUE(QFileInfo::exists(foreign + QStringLiteral("studio.praddon")));
    EXPECT_TRUE(QFileInfo::exists(foreign + QStringLiteral("studio.ini")));
    EXPECT_TRUE(QFileInfo(empty).isDir());
    // The other user's own empty folder goes; the link stays, as does its folder.
    EXPECT_FALSE(QFileInfo::exists(otherUser + QStringLiteral("Addons/textures")));
    // The link is checked as well as its target: deleting it would leave the target folder
    // untouched and yet change what the user had set up.
    EXPECT_TRUE(QFileInfo(otherUser + QStringLiteral("Addons/xml")).isSymLink());
}

} // namespace addon_packages_test
