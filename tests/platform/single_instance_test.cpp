#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace single_instance_test {

using qm::platform::SingleInstance;
using Role = SingleInstance::Role;

const QString kKey = QStringLiteral("SINGLE_INSTANCE_TEST");

// Leaves a segment under the key as a crashed owner leaves it: present, attached by
// nobody, holding whatever it held, and no lock on the lock file.
struct CrashLeftover {
    int id = -1;
    CrashLeftover(const QString &folder, size_t size, const QByteArray &content)
    {
        const QString keyFile = QDir(folder).filePath(kKey);
        QFile touch(keyFile);
        EXPECT_TRUE(touch.open(QIODevice::WriteOnly));
        // QSharedMemory names System V segments by ftok of the key file with 'Q'.
        id = shmget(ftok(QFile::encodeName(keyFile).constData(), 'Q'), size, IPC_CREAT | IPC_EXCL | 0600);
        EXPECT_GE(id, 0) << std::strerror(errno);
        void *memory = shmat(id, nullptr, 0);
        std::memcpy(memory, content.constData(), std::min<size_t>(size, content.size()));
        shmdt(memory);
    }
    ~CrashLeftover()
    {
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr); // gone already when the new owner dropped it
    }
};

TEST(SingleInstance, SecondInstanceHandsOneMessageToTheFirst)
{
    QTemporaryDir folder;
    SingleInstance first(kKey, folder.path());
    ASSERT_EQ(first.role(), Role::First) << first.errorString().toStdString();
    EXPECT_EQ(first.segmentSize(), SingleInstance::kSegmentSize);
    EXPECT_FALSE(first.pendingMessage().has_value());
    EXPECT_FALSE(first.sendMessage(QStringLiteral("to nobody")));

    SingleInstance second(kKey, folder.path());
    ASSERT_EQ(second.role(), Role::Second);
    EXPECT_FALSE(second.pendingMessage().has_value());

    // Any text survives the trip, characters outside Latin-1 included.
    const QString text = QStringLiteral("/home/ü/a b.ppm  \u20ac \u65e5");
    ASSERT_TRUE(second.sendMessage(text));
    EXPECT_EQ(first.pendingMessage(), text);
    EXPECT_EQ(first.pendingMessage(), text) << "the slot stays full until it is cleared";
    first.clearMessage();
    EXPECT_FALSE(first.pendingMessage().has_value());

    // A message not yet taken is replaced; an empty text is still a message.
    ASSERT_TRUE(second.sendMessage(QStringLiteral("earlier, longer message")));
    ASSERT_TRUE(second.sendMessage(QStringLiteral("later")));
    EXPECT_EQ(first.pendingMessage(), QStringLiteral("later"));
    first.clearMessage();
    ASSERT_TRUE(second.sendMessage(QString()));
    ASSERT_TRUE(first.pendingMessage().has_value());
    EXPECT_EQ(*first.pendingMessage(), QString());

    // A text longer than the segment is cut at its size.
    first.clearMessage();
    ASSERT_TRUE(second.sendMessage(QString(5000, QLatin1Char('x'))));
    EXPECT_EQ(first.pendingMessage(), QString(SingleInstance::kSegmentSize - 1, QLatin1Char('x')));
}

TEST(SingleInstance, EndedFirstInstanceLetsTheNextStartOwnTheKey)
{
    QTemporaryDir folder;
    {
        SingleInstance first(kKey, folder.path());
        ASSERT_EQ(first.role(), Role::First);
    }
    // The last one out removes the segment with its key file.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(kKey)));
    SingleInstance next(kKey, folder.path());
    EXPECT_EQ(next.role(), Role::First);
}

TEST(SingleInstance, CrashedOwnersSegmentIsTakenOverWithoutItsMessage)
{
    QTemporaryDir folder;
    // A full-size leftover still holding a message of the crashed run, and one too small
    // for any message: both become the new first instance's, the small one renewed.
    for (const size_t size : {size_t(SingleInstance::kSegmentSize), size_t(1)}) {
        SCOPED_TRACE(size);
        CrashLeftover leftover(folder.path(), size, QByteArray("1stale message\0", 15));
        SingleInstance first(kKey, folder.path());
        ASSERT_EQ(first.role(), Role::First) << first.errorString().toStdString();
        EXPECT_EQ(first.segmentSize(), SingleInstance::kSegmentSize);
        EXPECT_FALSE(first.pendingMessage().has_value());

        SingleInstance second(kKey, folder.path());
        ASSERT_EQ(second.role(), Role::Second);
        ASSERT_TRUE(second.sendMessage(QStringLiteral("fresh")));
        EXPECT_EQ(first.pendingMessage(), QStringLiteral("fresh"));
    }
}

// One data folder has one key, whatever name reaches it: a home folder through a symbolic
// link (the folder made or not yet), ".." steps, a trailing slash. Another folder has
// another key.
TEST(SingleInstance, TheKeyOfADataFolderIsTakenFromItsRealPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("real/home/Quillmere 7"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("real/new home"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real/home")), root.filePath(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("linked parent"))));
    const auto key = [&](const char *folder) {
        return SingleInstance::KeyForDataFolder(QStringLiteral("KEY"), root.filePath(QLatin1String(folder)));
    };
    const QString made = key("real/home/Quillmere 7/");
    const struct {
        const char *folder;
        bool same;
    } cases[] = {
        {"real/home/Quillmere 7", true},
        {"linked/Quillmere 7/", true},
        {"linked parent/home/Quillmere 7/", true},
        {"real/new home/../home/Quillmere 7/", true},
        {"real/new home/Quillmere 7/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(key(c.folder) == made, c.same) << c.folder;
    // A folder that does not exist yet (the first start) keys by the real path of the part
    // that does.
    EXPECT_EQ(key("linked parent/new home/Quillmere 7/"), key("real/new home/Quillmere 7/"));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("real/new home/Quillmere 7"))));
    EXPECT_TRUE(made.startsWith(QStringLiteral("KEY_")));
}

} // namespace single_instance_test
