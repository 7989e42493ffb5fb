/*
 * Checks that redirected standard output gathers C stdio and iostream text in one file, and that
 * restoring ends this.
 */
#include "platform/stdout_redirect.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <iostream>

namespace stdout_redirect_test {

using namespace qm::platform;

TEST(StdoutRedirect, EveryWriterFollowsTheSwitchAndComesBack)
{
    const QString log = QStringLiteral("redirect.log");
    // Old content makes the exact comparison below fail unless redirecting empties the file first.
    QFile stale(log);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("from an earlier run\n");
    stale.close();

    StdoutRedirect redirect;
    ASSERT_TRUE(redirect.redirectTo(log));
    EXPECT_FALSE(redirect.redirectTo(QStringLiteral("other.log")));
    std::printf("printf line\n");
    std::cout << "stream line" << std::endl;
    redirect.restore();
    std::printf("after restore\n");
    // Without this flush the last line could still sit in the stdio buffer when the file is read,
    // hiding a restore that had no effect.
    std::fflush(stdout);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("printf line\nstream line\n"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("other.log")));
    EXPECT_FALSE(redirect.redirectTo(QStringLiteral("missing/folder/x.log")));
    EXPECT_FALSE(redirect.isActive());
}

} // namespace stdout_redirect_test
