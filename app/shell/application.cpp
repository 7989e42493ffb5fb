#include "shell/application.h"

#include "foundation/Helper/user_folder.h"
#include "foundation/program_version.h"
#include "shell/main_window.h"
#include "shell/second_start_messages.h"

#include "core/engine_state.h"

#include "platform/single_instance.h"

#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSysInfo>

#include <new>
#include <typeinfo>
#include <utility>

namespace
{

constexpr int kMessagePollMs = 100;
// How long a second start waits for the running instance to take its command line: it
// reads its mailbox every 100 ms on a thread of its own, whatever its window is doing.
constexpr int kHandOverTimeoutMs = 10000;

} // namespace

HDRApplication::HDRApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installEventFilter(this);
    // One instance per user data folder, whatever runtime folder the session has: a start
    // with another home folder runs on its own.
    m_pSingleInstance = std::make_unique<qm::platform::SingleInstance>(Helper::UserFolder(), kMessagePollMs);
    switch (m_pSingleInstance->role()) {
    case qm::platform::SingleInstance::Role::Second:
        m_bIsRunning = true;
        break;
    case qm::platform::SingleInstance::Role::First:
        m_pMessages = new CSecondStartMessages(m_pSingleInstance.get(), kMessagePollMs, this);
        // Without a mailbox later starts cannot hand over, and say so.
        if (!m_pSingleInstance->errorString().isEmpty())
            qDebug("Single instance without messages: %s", qPrintable(m_pSingleInstance->errorString()));
        break;
    case qm::platform::SingleInstance::Role::Unprotected:
        // Runs on without single-instance protection; a later start will not find it.
        qDebug("Unable to create single instance.");
        qDebug("%s", qPrintable(m_pSingleInstance->errorString()));
        break;
    }
    if (!m_pMessages)
        m_pMessages = new CSecondStartMessages(nullptr, kMessagePollMs, this);
    m_sOperatingSystem = OperatingSystemText();
}

HDRApplication::~HDRApplication()
{
    // The messages read from the single-instance object, which goes before the children.
    delete std::exchange(m_pMessages, nullptr);
}

bool HDRApplication::sendMessage(const QString &message)
{
    if (!m_bIsRunning)
        return false;
    return m_pSingleInstance->sendMessage(message, kHandOverTimeoutMs);
}

QString HDRApplication::sendError() const
{
    return m_pSingleInstance->errorString();
}

QString HDRApplication::OperatingSystemText()
{
    return tr("Betriebssystem") + QStringLiteral(": ") + QSysInfo::prettyProductName();
}

QString HDRApplication::CrashMessage(bool outOfMemory, const QString &operatingSystem, bool projectSaved,
                                     const QString &detail)
{
    const QString blankLine = QStringLiteral("\n\n");
    QString text = tr("Client Version") + QStringLiteral(": ") + QLatin1String(kProgramVersionText) +
                   QStringLiteral(" (64-Bit)") + QLatin1Char('\n') + operatingSystem + blankLine;
    text += (outOfMemory ? tr("Ein schwerwiegender Speicherfehler ist aufgetreten")
                         : tr("Ein schwerwiegender Fehler ist aufgetreten")) +
            blankLine;
    if (projectSaved)
        text += tr("Eine Projektdatei wurde gespeichert - dieses Projekt wird mit dem nächsten regulären "
                   "Programmstart automatisch geladen.") +
                blankLine;
    if (outOfMemory)
        text += detail;
    return text;
}

bool HDRApplication::SwallowWhileBusy(QEvent *event)
{
    if (MP_UI_GetRealtimePreview() != 1 && MP_UI_GetBrowseMode() <= 0)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A slider playback tells the user over the picture to stop it with the space bar,
        // which is also a key of the real-time mode: the key is kept from that shortcut, so
        // that it arrives as the key press below.
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space || MP_UI_GetRealtimePreview() != 1)
            return false;
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Escape && !(key == Qt::Key_Space && MP_UI_GetRealtimePreview() == 1))
            return false;
        MP_UI_SetEscapePressed(1);
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool HDRApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        // A file handed over by the desktop is opened as a second start's file would be.
        m_sFileOpenPath = static_cast<QFileOpenEvent *>(event)->file();
        m_pMessages->Deliver(m_sFileOpenPath);
        return true;
    }
    return QApplication::event(event);
}

bool HDRApplication::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = QApplication::eventFilter(watched, event);
    return SwallowWhileBusy(event) || handled;
}

bool HDRApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &error) {
        HandleException(true, QString::asprintf("Error %s sending event %s to object %s (%s)", error.what(),
                                                typeid(*event).name(), receiver->objectName().toLocal8Bit().constData(),
                                                typeid(*receiver).name()));
    } catch (...) {
        HandleException(false, QString());
    }
    return false;
}

void HDRApplication::HandleException(bool outOfMemory, const QString &detail)
{
    // A second exception while the first is being reported only ends the loop.
    static bool s_bHandling = false;
    if (!s_bHandling) {
        s_bHandling = true;
        bool saved = false;
        if (g_pMainWindow) {
            try {
                saved = g_pMainWindow->SaveRecoveryProject(
                    g_pMainWindow->GetUserDataPath() + QStringLiteral("Recover") + QLatin1String(kProjectExtension));
            } catch (...) {
                saved = false;
            }
        }
        QMessageBox box;
        box.setText(CrashMessage(outOfMemory, m_sOperatingSystem, saved, detail));
        box.exec();
        s_bHandling = false;
    }
    exit(0);
}
