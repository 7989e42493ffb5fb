#pragma once
// The texts that reach the running instance from outside: a second start's command line,
// left in the single-instance segment, and the files of the desktop's file-open events.
// A text waits, in the segment or here, until someone listens to messageAvailable: the
// first instance starts polling before its window exists, and start-up runs the event
// loop early (the splash, the recovery question), so a text taken then would reach no
// one.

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
    // instance: the first instance's segment, polled every pollMs; null when this
    // instance receives none (file-open texts still pass).
    CSecondStartMessages(qm::platform::SingleInstance *instance, int pollMs, QObject *parent = nullptr);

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

    qm::platform::SingleInstance *m_pInstance = nullptr;
    QStringList m_Held;
};
