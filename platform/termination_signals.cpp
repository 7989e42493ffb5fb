#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qm::platform
{

namespace
{

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only write to a descriptor: the number goes down one end of the
// pair and the event loop reads it from the other.
int g_signalSockets[2] = {-1, -1};
struct sigaction g_previous[std::size(kSignals)];
bool g_catching = false;
volatile std::sig_atomic_t g_lastSignal = 0;

void handleSignal(int signalNumber)
{
    // The handler interrupts code that may be about to read errno: a write to a full pair
    // (the loop has not read the earlier numbers yet) must not leave EAGAIN there.
    const int keptErrno = errno;
    g_lastSignal = signalNumber;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &number, 1);
    errno = keptErrno;
}

} // namespace

void TerminationSignals::catchSignals()
{
    if (g_catching)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0)
        return;
    g_lastSignal = 0;
    struct sigaction action {
    };
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_catching = true;
}

int TerminationSignals::lastSignal()
{
    return g_lastSignal;
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    catchSignals();
    if (!g_catching)
        return;
    // A number written before now waits in the pair: the notifier reports it at once.
    m_pNotifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!g_catching)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_pNotifier;
    ::close(g_signalSockets[0]);
    ::close(g_signalSockets[1]);
    g_signalSockets[0] = g_signalSockets[1] = -1;
    g_catching = false;
    g_lastSignal = 0;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    while (::read(g_signalSockets[1], &number, 1) == 1)
        emit terminationRequested(number);
}

} // namespace qm::platform
