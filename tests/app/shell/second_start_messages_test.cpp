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

TEST(SecondStartMessages, TextsWaitUntilTheWindowListensAndGoOutInOrderOneAtATime)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path(), 10);
    ASSERT_EQ(first.role(), SingleInstance::Role::First) << first.errorString().toStdString();
    SingleInstance second(folder.path(), 10);
    ASSERT_EQ(second.role(), SingleInstance::Role::Second);
    CSecondStartMessages messages(&first, 10, nullptr);

    // Sent while the first instance is still starting: its event loop runs (the splash,
    // a question) with nobody listening yet. The sender is not kept waiting for that.
    ASSERT_TRUE(second.sendMessage(QStringLiteral("/pictures/a.png"), 5000)) << second.errorString().toStdString();
    messages.Deliver(QStringLiteral("/pictures/b.png")); // a file-open event
    ASSERT_TRUE(second.sendMessage(QStringLiteral("/pictures/c.png"), 5000)) << second.errorString().toStdString();
    QTest::qWait(100);

    // The window connects: all arrive, once each, in the order they came. A text's
    // receiver runs the event loop (its load, its question); the next text waits until it
    // has returned.
    QStringList received;
    bool inside = false, nested = false;
    QObject window;
    QObject::connect(&messages, &CSecondStartMessages::messageAvailable, &window, [&](const QString &message) {
        nested = nested || inside;
        inside = true;
        received << message;
        QTest::qWait(30);
        inside = false;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 3; }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(received, (QStringList{QStringLiteral("/pictures/a.png"), QStringLiteral("/pictures/b.png"),
                                     QStringLiteral("/pictures/c.png")}));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(first.takeMessage().has_value());

    // From now on a text goes on as it comes.
    ASSERT_TRUE(second.sendMessage(QStringLiteral("/pictures/d.png"), 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 4; }, 2000));
    EXPECT_EQ(received.last(), QStringLiteral("/pictures/d.png"));
    QTest::qWait(50);
    EXPECT_EQ(received.size(), 4) << "a text goes on once";
}

TEST(SecondStartMessages, WithoutASingleInstanceFileOpenTextsStillArrive)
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
