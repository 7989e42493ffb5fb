#pragma once
// Modal questions, notices and text input of the tool windows. Questions and notices
// honour the options switches that suppress them; a suppressed question answers yes,
// so a caller that must not proceed without consent passes suppressible = false.

#include <QString>

#include <exception>

class QWidget;

namespace GUI
{

bool SecurityQuery(QWidget *parent, const QString &title, const QString &text, const QString &yesCaption,
                   const QString &noCaption, bool show = true, bool suppressible = true);
void Information(QWidget *parent, const QString &title, const QString &text, const QString &buttonCaption,
                 bool show = true, bool suppressible = true);
// Never suppressed.
void Critical(QWidget *parent, const QString &title, const QString &text, const QString &buttonCaption,
              bool show = true);
// "A system error has occurred: " and the exception's text; recovery is the caller's.
void ShowSystemError(const std::exception &error);
// The entered text, or a null text when cancelled.
QString GetText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                const QString &okCaption, const QString &cancelCaption);
// The options' project folder, else the folder the file dialogs remember.
QString GetDefaultDialogPath(QWidget *unused = nullptr);

} // namespace GUI
