#pragma once
// The program's application object. Beside being the Qt application it keeps the program
// a single instance and carries the command line of a second start to the running one,
// swallows user input while the engine runs an interactive calculation (Escape then asks
// the engine to stop), takes file-open events, and catches every exception that escapes
// an event handler: it saves a recovery project, tells the user and ends the event loop
// in order.

#include <QApplication>
#include <QString>

#include <memory>

class CSecondStartMessages;

namespace qm::platform
{
class SingleInstance;
}

class HDRApplication : public QApplication
{
    Q_OBJECT

public:
    // argc by reference, as Qt keeps it.
    HDRApplication(int &argc, char **argv);
    ~HDRApplication() override;

    // Another instance held the user data folder when this one started.
    bool isRunning() const { return m_bIsRunning; }
    // Leaves the text for the running instance and waits until it has taken it, at most
    // ten seconds; false when none runs or it did not take the text (which is withdrawn
    // then), and sendError() says why.
    bool sendMessage(const QString &message);
    QString sendError() const;
    // The texts a second start or the desktop hands to this instance, kept until the
    // window listens.
    CSecondStartMessages *Messages() const { return m_pMessages; }

    // The file of the last file-open event; empty when none came.
    const QString &FileOpenPath() const { return m_sFileOpenPath; }

    // The operating system as the crash message names it.
    static QString OperatingSystemText();
    // The crash message: the version and operating system, the sentence for an
    // allocation failure or any other error, the recovery sentence when a project was
    // saved, and for an allocation failure the detail line.
    static QString CrashMessage(bool outOfMemory, const QString &operatingSystem, bool projectSaved,
                                const QString &detail);
    // While the engine runs an interactive calculation (real-time preview held, or a
    // browse window computing previews): true for the user input that is to be dropped.
    // Escape is dropped too and sets the engine's escape flag. Painting, timers and
    // queued calls always go through, so the windows keep repainting and worker threads
    // keep being served.
    static bool SwallowWhileBusy(QEvent *event);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void HandleException(bool outOfMemory, const QString &detail);

    QString m_sFileOpenPath;
    bool m_bIsRunning = false;
    // The single-instance lock on the user data folder, with its mailbox.
    std::unique_ptr<qm::platform::SingleInstance> m_pSingleInstance;
    QString m_sOperatingSystem;
    CSecondStartMessages *m_pMessages = nullptr;
};
