#include "foundation/GUI/message_helpers.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/main_window_hooks.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "foundation/session_end.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSplashScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace GUI
{

namespace
{

void Log(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Without options nothing is suppressed.
bool SecurityQueriesShown()
{
    return !g_OptionSwitches || g_OptionSwitches->AlwaysShowSecurityQueries();
}

bool InformationShown()
{
    return !g_OptionSwitches || g_OptionSwitches->AlwaysShowInformation();
}

void ShowNotice(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                const QString &buttonCaption)
{
    HDRMessageBox box(parent, icon, title, text, QString(), buttonCaption);
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

QString WriteFailureNoticeText(const QString &path, const QString &cause, bool earlierKept)
{
    QString text = QCoreApplication::translate("GUI", "Die Datei %1 konnte nicht geschrieben werden.")
                       .arg(QDir::toNativeSeparators(path));
    if (!cause.isEmpty())
        text += QLatin1Char('\n') + QCoreApplication::translate("GUI", "Ursache: %1").arg(cause);
    if (earlierKept)
        text += QLatin1Char('\n') +
                QCoreApplication::translate("GUI", "Eine vorher gespeicherte Fassung der Datei ist unverändert.");
    return text;
}

struct SWriteFailureNotice {
    QPointer<QWidget> parent;
    QString path;
    QString cause;
    bool earlierKept = false;
};

// Notices raised while a progress window is up, shown when it is gone.
QList<SWriteFailureNotice> &HeldBackWriteFailures()
{
    static QList<SWriteFailureNotice> notices;
    return notices;
}

// On the GUI thread. A notice held back for a progress window goes above the main window,
// which stays: a modal window in front may be one that is deleted as it closes.
void ShowWriteFailureNotice(const SWriteFailureNotice &notice, bool heldBack = false)
{
    // A file written again and again (a counter, a remembered folder) gets one box, not one
    // per attempt, until the user closes it.
    static QSet<QString> shown;
    // At the end of the session nobody reads it: the log line is what stays.
    if (shown.contains(notice.path) || CSessionEnd::IsEnding())
        return;
    // At start-up the splash screen stands where the main window will show: a box shown now
    // would end up beneath that window. It waits for the window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
            return window->isVisible() && qobject_cast<const QSplashScreen *>(window);
        })) {
        QTimer::singleShot(250, QCoreApplication::instance(),
                           [notice, heldBack] { ShowWriteFailureNotice(notice, heldBack); });
        return;
    }
    // A progress window is modal and deletes what is made above it when it goes: the
    // notice waits for it (the service shows it then) and comes above the main window.
    if (g_ProgressThread) {
        QList<SWriteFailureNotice> &heldBack = HeldBackWriteFailures();
        const bool held = std::any_of(heldBack.cbegin(), heldBack.cend(),
                                      [&](const SWriteFailureNotice &other) { return other.path == notice.path; });
        if (!held)
            heldBack.append(notice);
        return;
    }
    // Above a modal window, whose input block would otherwise hold the box's button too.
    QWidget *owner = heldBack && g_MainWindowHooks ? g_MainWindowHooks->MainWindowWidget() : nullptr;
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (!owner)
        owner = notice.parent;
    if (!owner && g_MainWindowHooks)
        owner = g_MainWindowHooks->MainWindowWidget();
    auto *box =
        new HDRMessageBox(owner, QMessageBox::Warning, QCoreApplication::translate("GUI", "Datei nicht geschrieben"),
                          WriteFailureNoticeText(notice.path, notice.cause, notice.earlierKept), QString(),
                          QCoreApplication::translate("GUI", "Ok"));
    box->setObjectName(QStringLiteral("writeFailureNotice"));
    box->setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A notice left open must not keep the program running once its main window closed.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    shown.insert(notice.path);
    QObject::connect(box, &QObject::destroyed, [path = notice.path] { shown.remove(path); });
    box->show();
}

} // namespace

bool SecurityQuery(QWidget *parent, const QString &title, const QString &text, const QString &yesCaption,
                   const QString &noCaption, bool show, bool suppressible)
{
    if (!show)
        return true;
    if (suppressible && !SecurityQueriesShown()) {
        Log("GUI::SecurityQuery() -> Security query suppressed.");
        return true;
    }
    HDRMessageBox box(parent, QMessageBox::Question, title, text, yesCaption, noCaption);
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    box.exec();
    return box.IsYesClicked();
}

void Information(QWidget *parent, const QString &title, const QString &text, const QString &buttonCaption, bool show,
                 bool suppressible)
{
    if (!show)
        return;
    if (suppressible && !InformationShown()) {
        Log("GUI::Information() -> Information suppressed.");
        return;
    }
    ShowNotice(parent, QMessageBox::Information, title, text, buttonCaption);
}

void Critical(QWidget *parent, const QString &title, const QString &text, const QString &buttonCaption, bool show)
{
    if (!show)
        return;
    ShowNotice(parent, QMessageBox::Critical, title, text, buttonCaption);
}

QString WriteFailureText(const QString &asked, const QString &cause, bool earlierKept)
{
    // Behind a link, the file the write would have replaced.
    const QString path = Helper::FileWrittenFor(asked);
    // A file that is not there had no earlier version to keep.
    return WriteFailureNoticeText(path, cause, earlierKept && QFileInfo(path).isFile());
}

void ShowWriteFailure(QWidget *parent, const QString &asked, const QString &cause)
{
    const QString path = Helper::FileWrittenFor(asked);
    std::printf("Write failed: %s: %s\n", qPrintable(path), qPrintable(cause));
    std::fflush(stdout);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The writer failed as a whole: a file there now is the earlier one, unchanged.
    const SWriteFailureNotice notice{QPointer<QWidget>(parent), path, cause, QFileInfo(path).isFile()};
    // Shown from the event loop, also when raised on the GUI thread: at start-up that is
    // after the user's language is loaded (the texts are translated when the box is made),
    // and a worker thread never makes a widget.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [notice] { ShowWriteFailureNotice(notice); }, Qt::QueuedConnection);
}

void ShowWriteFailuresHeldBack()
{
    const QList<SWriteFailureNotice> notices = std::exchange(HeldBackWriteFailures(), {});
    for (const SWriteFailureNotice &notice : notices)
        ShowWriteFailureNotice(notice, true);
}

bool UpdateSettingsFile(const QString &path, const std::function<void(QSettings &)> &fill, QWidget *parent)
{
    QString cause;
    if (Helper::UpdateIniFileAtomically(path, fill, &cause, Helper::FileAccess::Private))
        return true;
    ShowWriteFailure(parent, path, cause);
    return false;
}

void ShowSystemError(const std::exception &error)
{
    Critical(
        nullptr, QCoreApplication::translate("GUI", "Critical Error"),
        QCoreApplication::translate("GUI", "A system error has occurred: %1").arg(QString::fromLocal8Bit(error.what())),
        QCoreApplication::translate("GUI", "Ok"));
}

QString GetText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                const QString &okCaption, const QString &cancelCaption)
{
    HDRInputDialog dialog(parent, title, label, text, okCaption, cancelCaption);
    dialog.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::TextInput));
    if (dialog.exec() == QDialog::Accepted)
        return dialog.textValue();
    return QString();
}

QString GetDefaultDialogPath(QWidget *)
{
    const QString projectFolder = g_OptionSwitches ? g_OptionSwitches->GetProjectFolder() : QString();
    if (!projectFolder.isEmpty())
        return projectFolder;
    return CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"));
}

} // namespace GUI
