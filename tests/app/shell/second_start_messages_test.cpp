// The texts handed to the running instance wait until its window listens: start-up runs
// the event loop long before the window is connected.

#include "shell/second_start_messages.h"

#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace second_start_messages_test {

using qm::platform::SingleInstance;

TEST(SecondStartMessages, ATextWaitsUntilTheWindowListens)
{
    QTemporaryDir folder;
    const QString key = QStringLiteral("SECOND_START_MESSAGES_TEST");
    SingleInstance first(key, folder.path());
    ASSERT_EQ(first.role(), SingleInstance::Role::First) << first.errorString().toStdString();
    SingleInstance second(key, folder.path());
    ASSERT_EQ(second.role(), SingleInstance::Role::Second);
    CSecondStartMessages messages(&first, 10, nullptr);

    // Sent while the first instance is still starting: its event loop runs (the splash,
    // a question) with nobody listening yet.
    ASSERT_TRUE(second.sendMessage(QStringLiteral("/pictures/a.png")));
    messages.Deliver(QStringLiteral("/pictures/b.png")); // a file-open event
    QTest::qWait(100);
    EXPECT_EQ(first.pendingMessage(), QStringLiteral("/pictures/a.png")) << "taken before anyone listened";

    // The window connects: both arrive, once each.
    QStringList received;
    QObject window;
    QObject::connect(&messages, &CSecondStartMessages::messageAvailable, &window,
                     [&received](const QString &message) { received << message; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, 2000));
    EXPECT_EQ(received, (QStringList{QStringLiteral("/pictures/b.png"), QStringLiteral("/pictures/a.png")}));
    EXPECT_FALSE(first.pendingMessage().has_value());

    // From now on a text goes on as it comes.
    ASSERT_TRUE(second.sendMessage(QStringLiteral("/pictures/c.png")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 3; }, 2000));
    EXPECT_EQ(received.last(), QStringLiteral("/pictures/c.png"));
    QTest::qWait(50);
    EXPECT_EQ(received.size(), 3) << "a text goes on once";
}

TEST(SecondStartMessages, WithoutASegmentFileOpenTextsStillArrive)
{
    CSecondStartMessages messages(nullptr, 10, nullptr);
    messages.Deliver(QStringLiteral("/pictures/early.png"));
    QSignalSpy spy(&messages, &CSecondStartMessages::messageAvailable);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 2000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/pictures/early.png"));
    messages.Deliver(QStringLiteral("/pictures/later.png"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("/pictures/later.png"));
}

} // namespace second_start_messages_test
