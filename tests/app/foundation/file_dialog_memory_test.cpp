/*
 * Checks that folders and name filters remembered from file dialogs come back as stored, and that
 * they read as empty while nothing is stored. The values live in ini files in the user folder, so
 * the fixture removes these files before each test. The tests write through the setters and read
 * back through the getters; the last one goes on to the default dialog path, where the project
 * folder ranks above the remembered one.
 */
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/file_dialog_memory.h"

#include "fake_main_window.h"

#include <gtest/gtest.h>

#include <QFile>

namespace file_dialog_memory_test {

class FileDialogMemory : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"lastsaveformat.ini", "lastfilefilter.ini", "lastvideofilefilter.ini"})
            QFile::remove(Helper::UserFilePath(QString::fromLatin1(name)));
    }
};

TEST_F(FileDialogMemory, EmptyBeforeAnyDialog)
{
    EXPECT_EQ(CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath")), QString());
    EXPECT_EQ(CFileDialogMemory::GetLastFileFilter(), QString());
    EXPECT_EQ(CFileDialogMemory::GetLastVideoFileFilter(), QString());
}

TEST_F(FileDialogMemory, StoresFolderOrPath)
{
    const QString key = QStringLiteral("lastDialogPath");
    struct Case {
        const char *path;
        bool cut;
        const char *stored;
    };
    // Backslashes come back as slashes, and a true cut drops the file name: "C:\Images\a.tif"
    // gives "C:/Images". "a.tif" has no folder part to fall back on and stays whole. The comma in
    // the last path must survive the store as part of one string.
    for (const Case &c :
         {Case{"C:\\Images\\a.tif", true, "C:/Images"}, Case{"C:\\Images\\a.tif", false, "C:/Images/a.tif"},
          Case{"a.tif", true, "a.tif"}, Case{"/home/u/Bilder, alt/b.png", true, "/home/u/Bilder, alt"}}) {
        CFileDialogMemory::SetLastDialogPath(QString::fromUtf8(c.path), key, c.cut);
        EXPECT_EQ(CFileDialogMemory::GetLastDialogPath(key), QString::fromUtf8(c.stored)) << c.path;
    }
    // The loop wrote to one key over and over; another key must still read as empty.
    EXPECT_EQ(CFileDialogMemory::GetLastDialogPath(QStringLiteral("otherKey")), QString());
}

TEST_F(FileDialogMemory, FiltersAreSeparate)
{
    const QString images = QStringLiteral("Bilder (*.tif *.jpg)");
    CFileDialogMemory::SetLastFileFilter(images);
    EXPECT_EQ(CFileDialogMemory::GetLastFileFilter(), images);
    EXPECT_EQ(CFileDialogMemory::GetLastVideoFileFilter(), QString());
    CFileDialogMemory::SetLastVideoFileFilter(QStringLiteral("Video (*.mp4)"));
    EXPECT_EQ(CFileDialogMemory::GetLastVideoFileFilter(), QStringLiteral("Video (*.mp4)"));
    EXPECT_EQ(CFileDialogMemory::GetLastFileFilter(), images);
}

TEST_F(FileDialogMemory, DefaultDialogPathPrefersTheProjectFolder)
{
    // The cut leaves "/data/shots". Registering options alone does not change the result; setting
    // projectFolder does.
    CFileDialogMemory::SetLastDialogPath(QStringLiteral("/data/shots/x.tif"), QStringLiteral("lastDialogPath"), true);
    EXPECT_EQ(GUI::GetDefaultDialogPath(), QStringLiteral("/data/shots")); // no options registered
    qm_test::ScopedOptions options;
    EXPECT_EQ(GUI::GetDefaultDialogPath(), QStringLiteral("/data/shots"));
    options.options.projectFolder = QStringLiteral("/projects");
    EXPECT_EQ(GUI::GetDefaultDialogPath(), QStringLiteral("/projects"));
}

} // namespace file_dialog_memory_test
