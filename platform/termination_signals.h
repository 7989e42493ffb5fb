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
    // Installs the handlers; at most one object may exist at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_pNotifier = nullptr;
};

} // namespace qm::platform
