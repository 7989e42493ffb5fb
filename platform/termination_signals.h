#pragma once
// The system's requests to end the program (SIGTERM from a session logout or a process
// manager, SIGINT from Ctrl+C in a terminal, SIGHUP when the terminal goes away) arrive
// as a Qt signal on the thread that created the object, so that the program can close
// its window and save its state as on a normal exit instead of dying on the spot.

#include <QObject>

class QSocketNotifier;

namespace qm::platform
{

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Catches the signals from now on, before any Qt object exists: a request that comes
    // while the program starts is kept (lastSignal) and reaches the object once it is
    // built and its thread's event loop runs. Async-signal-safe code only; needs no
    // application object. Calling it again changes nothing.
    static void catchSignals();
    // The last signal caught since the handlers were installed; 0 for none.
    static int lastSignal();

    // Installs the handlers unless catchSignals() did; at most one object may exist at a
    // time.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the handlers from before catchSignals() back.
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_pNotifier = nullptr;
};

} // namespace qm::platform
