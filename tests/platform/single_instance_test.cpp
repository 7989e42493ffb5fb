#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <thread>
#include <vector>

namespace single_instance_test
{

using qm::platform::SingleInstance;
using Role = SingleInstance::Role;

constexpr int kPollMs = 10;
constexpr int kTimeoutMs = 5000;

// What the first instance takes until it has the expected number of texts (or five
// seconds passed), in order.
QStringList TakenWithin(SingleInstance &first, int expected, int timeoutMs = 5000)
{
    QStringList taken;
    QElapsedTimer clock;
    clock.start();
    while (taken.size() < expected && clock.elapsed() < timeoutMs) {
        if (const std::optional<QString> message = first.takeMessage())
            taken << *message;
        else
            QThread::msleep(5);
    }
    return taken;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A first instance that hangs: it holds the lock and has opened its mailbox once, and
// takes nothing.
class HangingFirst
{
public:
    explicit HangingFirst(const QString &folder)
    {
        {
            SingleInstance opened(folder, kPollMs);
            EXPECT_EQ(opened.role(), Role::First);
            m_sMailbox = opened.mailboxFilePath();
            // Its first look starts the mailbox.
            QElapsedTimer clock;
            clock.start();
            while (FileBytes(m_sMailbox).isEmpty() && clock.elapsed() < 5000)
                QThread::msleep(5);
            m_iFd = ::open(QFile::encodeName(opened.lockFilePath()).constData(), O_RDWR | O_CLOEXEC);
        }
        EXPECT_EQ(::flock(m_iFd, LOCK_EX | LOCK_NB), 0);
    }
    ~HangingFirst() { End(); }
    void End()
    {
        if (m_iFd >= 0)
            ::close(m_iFd);
        m_iFd = -1;
    }
    QByteArray Mailbox() const { return FileBytes(m_sMailbox); }

private:
    int m_iFd = -1;
    QString m_sMailbox;
};

TEST(SingleInstance, SecondStartsHandTheirTextsToTheFirstEachWhole)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path(), kPollMs);
    ASSERT_EQ(first.role(), Role::First) << first.errorString().toStdString();
    EXPECT_TRUE(first.errorString().isEmpty()) << first.errorString().toStdString();
    EXPECT_FALSE(first.sendMessage(QStringLiteral("to nobody"), kTimeoutMs));

    // One after another: each waits until its text was taken, and they come in order. Any
    // text survives the trip whole: characters outside Latin-1, line breaks, an empty
    // text, one far longer than a page.
    const QStringList texts = {QStringLiteral("/home/ü/a b.ppm  \u20ac \u65e5"), QStringLiteral("line\nbreak\n"),
                               QString(), QString(300000, QLatin1Char('x')) + QStringLiteral("end")};
    for (const QString &text : texts) {
        SingleInstance second(folder.path(), kPollMs);
        ASSERT_EQ(second.role(), Role::Second);
        EXPECT_FALSE(second.takeMessage().has_value());
        EXPECT_TRUE(second.sendMessage(text, kTimeoutMs)) << second.errorString().toStdString();
    }
    EXPECT_EQ(TakenWithin(first, int(texts.size())), texts);
    EXPECT_FALSE(first.takeMessage().has_value());

    // Many at once: every one arrives once, none replaces another.
    std::vector<std::thread> senders;
    std::vector<int> sent(8, 0);
    for (int i = 0; i < 8; ++i)
        senders.emplace_back([&, i] {
            SingleInstance second(folder.path(), kPollMs);
            sent[i] = second.sendMessage(QStringLiteral("file %1").arg(i), kTimeoutMs);
        });
    QStringList taken = TakenWithin(first, 8);
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(sent, std::vector<int>(8, 1));
    taken.sort();
    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << QStringLiteral("file %1").arg(i);
    EXPECT_EQ(taken, expected);

    // A text longer than a hand-over carries is refused whole, never cut.
    SingleInstance second(folder.path(), kPollMs);
    EXPECT_FALSE(second.sendMessage(QString(SingleInstance::kMessageLimit + 1, QLatin1Char('y')), kTimeoutMs));
    EXPECT_TRUE(second.errorString().contains(QStringLiteral("longer than"))) << second.errorString().toStdString();
    QThread::msleep(5 * kPollMs);
    EXPECT_FALSE(first.takeMessage().has_value());
}

TEST(SingleInstance, ATextNobodyTakesIsWithdrawnAndTheNextFirstGetsWhatStillWaits)
{
    QTemporaryDir folder;
    HangingFirst hanging(folder.path());
    {
        SingleInstance second(folder.path(), kPollMs);
        ASSERT_EQ(second.role(), Role::Second);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(second.sendMessage(QStringLiteral("never taken.png"), 300));
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_TRUE(second.errorString().contains(QStringLiteral("did not take it within 300 ms")))
            << second.errorString().toStdString();
        EXPECT_FALSE(hanging.Mailbox().contains("never taken.png")) << "withdrawn";
    }

    // A sender still waits when the hanging instance ends and another starts: its text goes
    // to the new one, once.
    bool sent = false;
    std::thread sender([&] {
        SingleInstance second(folder.path(), kPollMs);
        EXPECT_EQ(second.role(), Role::Second);
        sent = second.sendMessage(QStringLiteral("waiting.png"), kTimeoutMs);
    });
    QElapsedTimer clock;
    clock.start();
    while (!hanging.Mailbox().contains("waiting.png") && clock.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_TRUE(hanging.Mailbox().contains("waiting.png"));
    hanging.End();
    SingleInstance next(folder.path(), kPollMs);
    ASSERT_EQ(next.role(), Role::First);
    EXPECT_EQ(TakenWithin(next, 1), QStringList{QStringLiteral("waiting.png")});
    sender.join();
    EXPECT_TRUE(sent);
    QThread::msleep(10 * kPollMs);
    EXPECT_FALSE(next.takeMessage().has_value());
}

// What an ended run left in the mailbox, whole or damaged, is not delivered, and the
// hand-over works on.
TEST(SingleInstance, ALeftOrDamagedMailboxIsStartedAfresh)
{
    const struct {
        const char *what;
        QByteArray bytes;
        qint64 size; // a file this large when set
    } cases[] = {
        {"another run's text",
         QByteArrayLiteral("QMMAILBOX1 00000000000000aa 0000000000000002 0000000000000000\n"
                           "0000000000000001 000000000000000a\nstale text\n"),
         0},
        {"garbage", QByteArrayLiteral("\x01\x02 not a mailbox at all"), 0},
        {"a record cut short",
         QByteArrayLiteral("QMMAILBOX1 00000000000000aa 0000000000000002 0000000000000000\n"
                           "0000000000000001 00000000ffffffff\nstale"),
         0},
        {"a record's head with nothing after it",
         QByteArrayLiteral("QMMAILBOX1 00000000000000aa 0000000000000002 0000000000000000\n"
                           "0000000000000001 0000000000000000\n"),
         0},
        {"a file larger than any mailbox", QByteArray(), SingleInstance::kMailboxLimit + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        {
            QFile mailbox(folder.filePath(QLatin1String(SingleInstance::kMailboxFileName)));
            ASSERT_TRUE(mailbox.open(QIODevice::WriteOnly));
            mailbox.write(c.bytes);
            if (c.size) {
                ASSERT_TRUE(mailbox.resize(c.size));
            }
        }
        SingleInstance first(folder.path(), kPollMs);
        ASSERT_EQ(first.role(), Role::First);
        SingleInstance second(folder.path(), kPollMs);
        ASSERT_TRUE(second.sendMessage(QStringLiteral("fresh"), kTimeoutMs)) << second.errorString().toStdString();
        EXPECT_EQ(TakenWithin(first, 1), QStringList{QStringLiteral("fresh")});
        QThread::msleep(5 * kPollMs);
        EXPECT_FALSE(first.takeMessage().has_value());
        EXPECT_LT(QFileInfo(first.mailboxFilePath()).size(), 100);
    }
}

// One data folder has one instance, whatever name reaches it and whatever runtime folder
// the session has: the lock lies in the folder's real path. Another folder runs its own.
TEST(SingleInstance, TheLockIsTakenOnTheDataFoldersRealPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("real/home/Quillmere 7"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real/home")), root.filePath(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("linked parent"))));
    const QString real = QFileInfo(root.filePath(QStringLiteral("real/home/Quillmere 7"))).canonicalFilePath();
    SingleInstance first(root.filePath(QStringLiteral("linked/Quillmere 7/")), kPollMs);
    ASSERT_EQ(first.role(), Role::First) << first.errorString().toStdString();
    EXPECT_EQ(first.lockFilePath(), real + QStringLiteral("/instance.lock"));
    EXPECT_EQ(first.mailboxFilePath(), real + QStringLiteral("/instance.mailbox"));

    const struct {
        const char *folder;
        Role role;
    } cases[] = {
        {"real/home/Quillmere 7", Role::Second},
        {"linked parent/home/Quillmere 7/", Role::Second},
        {"real/home/../home/Quillmere 7", Role::Second},
        // Made by the start that needs it.
        {"real/new home/Quillmere 7", Role::First},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        SingleInstance next(root.filePath(QLatin1String(c.folder)), kPollMs);
        EXPECT_EQ(next.role(), c.role) << next.errorString().toStdString();
        if (c.role == Role::Second) {
            EXPECT_TRUE(next.sendMessage(QLatin1String(c.folder), kTimeoutMs)) << next.errorString().toStdString();
            EXPECT_EQ(TakenWithin(first, 1), QStringList{QLatin1String(c.folder)});
        }
    }
}

// A link where a file of the program's stood is never followed: nothing is made or locked
// where it points. Without its lock the program runs alone; without its mailbox it is
// still the one instance, and a later start says that it could not hand over.
TEST(SingleInstance, ALinkInTheLockOrMailboxsPlaceIsNotFollowed)
{
    for (const char *name : {SingleInstance::kLockFileName, SingleInstance::kMailboxFileName}) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QFile::link(target, folder.filePath(QLatin1String(name))));
        SingleInstance first(folder.path(), kPollMs);
        EXPECT_FALSE(first.errorString().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
        SingleInstance second(folder.path(), kPollMs);
        if (QLatin1String(name) == QLatin1String(SingleInstance::kLockFileName)) {
            EXPECT_EQ(first.role(), Role::Unprotected);
            EXPECT_EQ(second.role(), Role::Unprotected);
            continue;
        }
        EXPECT_EQ(first.role(), Role::First);
        ASSERT_EQ(second.role(), Role::Second);
        EXPECT_FALSE(second.sendMessage(QStringLiteral("x.png"), 200));
        EXPECT_TRUE(second.errorString().contains(QStringLiteral("Too many levels of symbolic links")))
            << second.errorString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

} // namespace single_instance_test
