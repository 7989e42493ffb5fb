/*
 * Exercises writing an INI file through a callback that fills a QSettings, where the target
 * changes only if the whole write succeeds. The steps run on one path and build on each other:
 * version 1, a writer that throws, version 3, a folder that does not exist and a write cut off by
 * a size limit. Each later check therefore reads what the last successful step left behind.
 * Listing the folder shows that project.ini stands alone in it.
 */
#include "foundation/Helper/atomic_files.h"

#include "app/files/file_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <stdexcept>

namespace atomic_files_test {

// Hidden files are listed too, so a leftover temporary file with a leading dot would also break
// the comparison.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

TEST(AtomicFiles, IniFileIsReplacedWholeOrNotAtAll)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/atomic");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/project.ini");

    ASSERT_TRUE(Helper::WriteIniFileAtomically(path, [](QSettings &s) {
        s.setValue(QStringLiteral("Version"), 1);
        s.setValue(QStringLiteral("Old"), true);
    }));
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("project.ini")}));

    // A writer that fails half-way leaves the earlier file and nothing else.
    EXPECT_THROW(Helper::WriteIniFileAtomically(path,
                                                [](QSettings &s) {
                                                    s.setValue(QStringLiteral("Version"), 2);
                                                    throw std::runtime_error("participant failed");
                                                }),
                 std::runtime_error);
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("project.ini")}));
    // Version 2 was set before the throw, so reading 1 shows that the half-filled settings never
    // reached the target.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Version")).toInt(), 1);

    // A complete write replaces every key: none of the old file is kept.
    ASSERT_TRUE(Helper::WriteIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Version"), 3); }));
    const QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Version")).toInt(), 3);
    EXPECT_FALSE(written.contains(QStringLiteral("Old")));
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("project.ini")}));

    // The folder is not created on demand, and the failure comes back as false, not as an
    // exception.
    EXPECT_FALSE(Helper::WriteIniFileAtomically(folder + QStringLiteral("/missing/x.ini"), [](QSettings &) {}));

    // A file cut short by a full disk is no file: Qt's writer reports it as written.
    {
        // The twenty values alone hold 20 * 22 = 440 characters, well over the limit of 100. The
        // block ends the limit before the file is read again.
        qm_test::ScopedFileSizeLimit limit(100);
        EXPECT_FALSE(Helper::WriteIniFileAtomically(path, [](QSettings &s) {
            for (int key = 0; key < 20; ++key)
                s.setValue(QStringLiteral("Key%1").arg(key), QStringLiteral("a value of some length"));
        }));
    }
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("project.ini")}));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Version")).toInt(), 3);
}

} // namespace atomic_files_test
