#include "foundation/GUI/message_helpers.h"

#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"

#include <QCoreApplication>

#include <cstdio>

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
