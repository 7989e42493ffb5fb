#include "foundation/global_state.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

CGlobalState *g_GlobalState = nullptr;

void CGlobalState::Start(IGlobalStateReceiver *receiver)
{
    Release();
    if (!receiver)
        return;
    g_GlobalState = new CGlobalState(receiver);
    receiver->BeginCapture();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(g_GlobalState);
        g_GlobalState->m_bCapturing = true;
    }
}

void CGlobalState::Release()
{
    CGlobalState *current = std::exchange(g_GlobalState, nullptr);
    if (!current)
        return;
    // A receiver may start a new capture from inside its own callbacks: the object that
    // is running the filter must then outlive the call.
    if (current->m_iInReceiver > 0) {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(current);
        current->m_bCapturing = false;
        current->m_pReceiver = nullptr;
        current->deleteLater();
        return;
    }
    // Deleting the filter object also removes it from the application.
    delete current;
}

bool CGlobalState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Drop: {
        if (!m_bCapturing || !m_pReceiver)
            break;
        // Input from the window system reaches a widget's window first, which hands it on
        // to the widget under the pointer or with the focus: that second delivery is the
        // one the receiver judges, the first passes untouched.
        if (watched->isWindowType() && watched->inherits("QWidgetWindow"))
            break;
        IGlobalStateReceiver *receiver = m_pReceiver;
        ++m_iInReceiver;
        const bool endCapture = receiver->FilterEvent(watched, event);
        if (endCapture && m_bCapturing) {
            m_bCapturing = false;
            receiver->EndCapture();
            if (QCoreApplication *app = QCoreApplication::instance())
                app->removeEventFilter(this);
        }
        --m_iInReceiver;
        if (!endCapture)
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
