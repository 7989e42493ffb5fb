#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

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

} // namespace termination_signals_test
