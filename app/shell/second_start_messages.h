#pragma once
// The texts that reach the running instance from outside: a second start's command line,
// taken from the single-instance mailbox, and the files of the desktop's file-open events.
// A text waits here, in the order it came, until someone listens to messageAvailable: the
// mailbox is read from the first instance's start on, long before its window exists, and
// start-up runs the event loop early (the splash, the recovery question), so a text handed
// on then would reach no one. Texts go out one at a time: the next only once the receiver
// has returned from the one before.

#include <QObject>
#include <QString>
#include <QStringList>

class QMetaMethod;
class QTimer;

namespace qm::platform
{
class SingleInstance;
}

class CSecondStartMessages : public QObject
{
    Q_OBJECT

public:
    // instance: the first instance's single-instance object, polled every pollMs; null
    // when this instance receives none (file-open texts still pass).
    CSecondStartMessages(qm::platform::SingleInstance *instance, int pollMs, QObject *parent = nullptr);
    // What nobody took is named in the log.
    ~CSecondStartMessages() override;

    // A text from elsewhere, handed on like a second start's.
    void Deliver(const QString &message);

signals:
    void messageAvailable(QString message);

public slots:
    // Hands on what waits, when someone listens.
    void checkForMessage();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    bool IsListenedTo() const;
    // What the single-instance object has taken joins the texts held here.
    void TakeFromInstance();

    qm::platform::SingleInstance *m_pInstance = nullptr;
    QStringList m_Held;
    bool m_bHandingOn = false;
};
