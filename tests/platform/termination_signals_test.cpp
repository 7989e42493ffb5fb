#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace termination_signals_test {

using namespace qm::platform;

TEST(TerminationSignals, ArriveAsQtSignalsOnTheEventLoop)
{
    TerminationSignals termination;
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    // Both arrive with the first pass of the event loop.
    spy.wait(2000);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
}

// The program catches the signals before its application object exists: a request from
// then is known at once and reaches the object once the event loop runs.
TEST(TerminationSignals, ARequestBeforeTheObjectWaitsForIt)
{
    TerminationSignals::catchSignals();
    std::raise(SIGHUP);
    EXPECT_EQ(TerminationSignals::lastSignal(), SIGHUP);
    TerminationSignals termination;
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    spy.wait(2000);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGHUP);
}

// A storm of signals that no event loop reads fills the handler's pipe, and every write
// after that fails. The code each signal interrupts still finds errno as it left it. In a
// child process of its own, which runs nothing but the handlers and the loop.
TEST(TerminationSignals, TheHandlerKeepsErrnoThroughAStormOfSignals)
{
    constexpr int kSignals = 5000;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        TerminationSignals::catchSignals();
        int changed = 0;
        for (int i = 0; i < kSignals; ++i) {
            errno = EDOM;
            // A signal a single-threaded process sends itself is handled before kill returns.
            ::kill(::getpid(), i % 2 ? SIGTERM : SIGINT);
            changed += errno != EDOM;
        }
        const bool sent = ::write(report[1], &changed, sizeof changed) == ssize_t(sizeof changed);
        ::_exit(sent && TerminationSignals::lastSignal() == SIGTERM ? 0 : 1);
    }
    ::close(report[1]);
    int changed = -1;
    const ssize_t received = ::read(report[0], &changed, sizeof changed);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(received, ssize_t(sizeof changed));
    EXPECT_EQ(changed, 0) << "errno changed after " << changed << " of " << kSignals << " signals";
}

} // namespace termination_signals_test
