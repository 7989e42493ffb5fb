#pragma once
// Modal questions, notices and text input of the tool windows. Questions and notices
// honour the options switches that suppress them; a suppressed question answers yes,
// so a caller that must not proceed without consent passes suppressible = false.
// A file that could not be written is reported by a notice that never waits.

#include <QString>

#include <exception>
#include <functional>

class QSettings;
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
// The file that could not be written (behind a link, the file the link points to), why (the
// system's text; may be empty) and, unless the file is a part of something larger that says
// so itself or there is no such file, that an earlier version of it is unchanged.
QString WriteFailureText(const QString &path, const QString &cause, bool earlierKept = true);
// Tells the user of a file that could not be written (named as above), in a box that does not wait for an
// answer (so that a write at the end of a session or from a worker thread never blocks),
// above the window in front or the parent; never suppressed. The line goes to the log at
// once; the box comes from the event loop, in the user's language also at start-up. While a
// progress window is up the box waits for its end and then shows above the main window.
void ShowWriteFailure(QWidget *parent, const QString &path, const QString &cause);
// Shows the notices held back while a progress window was up; the progress service calls
// it when its window is gone.
void ShowWriteFailuresHeldBack();
// Changes keys of one of the program's own settings files, keeping its other keys: the
// file is replaced whole or not at all, and a failure is shown as above. False then.
bool UpdateSettingsFile(const QString &path, const std::function<void(QSettings &)> &fill, QWidget *parent = nullptr);
// "A system error has occurred: " and the exception's text; recovery is the caller's.
void ShowSystemError(const std::exception &error);
// The entered text, or a null text when cancelled.
QString GetText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                const QString &okCaption, const QString &cancelCaption);
// The options' project folder, else the folder the file dialogs remember.
QString GetDefaultDialogPath(QWidget *unused = nullptr);

} // namespace GUI
