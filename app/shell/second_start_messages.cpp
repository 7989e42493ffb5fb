#include "shell/second_start_messages.h"

#include "platform/single_instance.h"

#include <QMetaMethod>
#include <QTimer>

#include <optional>
#include <utility>

CSecondStartMessages::CSecondStartMessages(qm::platform::SingleInstance *instance, int pollMs, QObject *parent)
    : QObject(parent), m_pInstance(instance)
{
    if (!m_pInstance)
        return;
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CSecondStartMessages::checkForMessage);
    timer->start(pollMs);
}

bool CSecondStartMessages::IsListenedTo() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&CSecondStartMessages::messageAvailable));
}

void CSecondStartMessages::Deliver(const QString &message)
{
    if (IsListenedTo())
        emit messageAvailable(message);
    else
        m_Held << message;
}

void CSecondStartMessages::checkForMessage()
{
    if (!IsListenedTo())
        return;
    for (const QString &held : std::exchange(m_Held, {}))
        emit messageAvailable(held);
    if (!m_pInstance)
        return;
    // The slot is emptied only after the receiver has taken the text.
    if (const std::optional<QString> message = m_pInstance->pendingMessage()) {
        emit messageAvailable(*message);
        m_pInstance->clearMessage();
    }
}

void CSecondStartMessages::connectNotify(const QMetaMethod &signal)
{
    // Held texts go out once the first listener's connection is complete.
    if (signal == QMetaMethod::fromSignal(&CSecondStartMessages::messageAvailable) && !m_Held.isEmpty())
        QTimer::singleShot(0, this, &CSecondStartMessages::checkForMessage);
    QObject::connectNotify(signal);
}
