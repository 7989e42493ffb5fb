#pragma once
// The steps of the program's start that main() runs before the main window exists, each
// on its own so that it can be checked alone.

#include <QString>
#include <QStringList>

class QPixmap;

// "VELQUIN_SORVANE_7_2_28B15F1D": the program's ID, which the start-up log names.
QString SingleInstanceKey();

// The name of a Windows version value ("Windows 7" for 144); empty outside the table.
QString WindowsVersionName(int versionValue);
// The name, or "Windows" outside the table, followed by " (x64 Client)". Linux has no
// such value; it passes 0.
QString WindowsVersionText(int versionValue);

// The arguments after the program name in the system's 8-bit encoding, joined with one
// blank and not quoted; relative file names made absolute against the current folder.
QString ArgumentText(int argc, char **argv);

// The language-only run of an installer ("-InitializeAndExit" as the first argument):
// whether the arguments ask for it, and the locale its second argument names ("-Lang_DE",
// "-Lang_EN", "-Lang_FR"; empty for anything else).
bool IsLanguageOnlyRun(const QStringList &arguments);
QString LanguageOnlyRunLocale(const QStringList &arguments);

// The installation's web page ("openbrowserpage" of "settings/link_velquin.ini" below the
// program folder), counted in "oem.ini" of the user folder: the address while the count
// is at most 2, else empty. An empty or missing address leaves "oem.ini" alone.
QString InstallationPageToOpen(const QString &programFolder);

// Standard output goes to "startup.log" of the user folder (emptied first) until
// closeStartupLog(); when the file cannot be opened the lines stay on standard output.
void openStartupLog();
void closeStartupLog();

// Runs the OpenCL check program and waits at most timeoutMs for it: its exit code, -1
// when it crashed or was stopped after the time limit, -2 when it could not be started.
int RunOpenCLCheck(const QString &programPath, int timeoutMs);
// Chooses the calculation modes: the processor always, the graphics card when the check
// program and the OpenCL set-up succeed. Prints its steps. Returns the OpenCL failure flag.
bool SetUpCalculationModes(const QString &programFolder);

// The splash picture: "images/velquinstartup.png" below the program folder when the
// installation supplies one, else the program's own drawing.
QPixmap SplashPicture(const QString &programFolder);
