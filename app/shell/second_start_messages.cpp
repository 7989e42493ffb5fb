#include "shell/second_start_messages.h"

#include "platform/single_instance.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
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
    TakeFromInstance();
    m_Held << message;
    checkForMessage();
}

void CSecondStartMessages::TakeFromInstance()
{
    while (const std::optional<QString> message = m_pInstance ? m_pInstance->takeMessage() : std::nullopt)
        m_Held << *message;
}

void CSecondStartMessages::checkForMessage()
{
    // In the order they came, whether anyone listens yet or not.
    TakeFromInstance();
    // A text handed on runs the event loop (its load, its question), where this could be
    // called again: the texts go out one after another.
    if (m_bHandingOn)
        return;
    m_bHandingOn = true;
    const auto handedOn = qScopeGuard([this] { m_bHandingOn = false; });
    while (IsListenedTo() && !m_Held.isEmpty()) {
        emit messageAvailable(m_Held.takeFirst());
        TakeFromInstance();
    }
}

CSecondStartMessages::~CSecondStartMessages()
{
    // The program ends before its window took these: said, so that they are not lost
    // without a word.
    TakeFromInstance();
    for (const QString &message : std::as_const(m_Held))
        std::printf("Message dropped, the program ends: %s\n", message.toLocal8Bit().constData());
    if (!m_Held.isEmpty())
        std::fflush(stdout);
}

void CSecondStartMessages::connectNotify(const QMetaMethod &signal)
{
    // Held texts go out once the first listener's connection is complete.
    if (signal == QMetaMethod::fromSignal(&CSecondStartMessages::messageAvailable) && !m_Held.isEmpty())
        QTimer::singleShot(0, this, &CSecondStartMessages::checkForMessage);
    QObject::connectNotify(signal);
}
