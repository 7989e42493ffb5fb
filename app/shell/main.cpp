// The program's entry: from the process start to the event loop around the main window
// and back. A second start hands its command line to the running instance and ends, with
// a failure and a word on standard error when the running one did not take it; an
// installer's language-only run stores the language and ends. Every other start logs
// its steps to "startup.log" in the user folder until the event loop runs. A logout or
// Ctrl+C at any moment of it ends the start in order.

#include "foundation/program_version.h"
#include "foundation/timed_steps.h"
#include "shell/application.h"
#include "shell/install_registration.h"
#include "shell/main_window.h"
#include "shell/second_start_messages.h"
#include "shell/startup.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/progress.h"
#include "files/freeimage_files.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/application_cursors.h"
#include "foundation/desktop_queries.h"
#include "foundation/global_state.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/session_end.h"
#include "opencl/opencl_manager.h"
#include "platform/tsan_child_processes.h"

#include "platform/termination_signals.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <memory>

namespace
{

// The splash closes and the window shows this long after the event loop starts.
constexpr int kSplashMs = 2500;

void StartEngine(const QString &programFolder)
{
    QRect screen = Helper::GetScreenGeometry();
    if (screen.isEmpty())
        screen = QRect(0, 0, 1920, 1080);
    const int idealThreadCount = QThread::idealThreadCount();
    const QByteArray texturesPath = (programFolder + QStringLiteral("/textures/")).toLocal8Bit();
    MP_UI_Init(texturesPath.constData(), idealThreadCount, screen.width(), screen.height());
    std::printf("Setting IdealThreadCount: %d (ReadValue: %d)\n", MP_UI_GetThreadCount(), idealThreadCount);
    std::printf("Setting Screen Resolution: %d x %d\n", MP_UI_GetScreenWidth(), MP_UI_GetScreenHeight());
    // The textures are loaded by the main window on first need.
    MP_SetProgressReporter(&HDRProgressThread::ReportEngineProgress);
}

// A termination request that came while the program started: nothing of the user's is
// open yet, so the start ends where it is, with a line in the log; the recovery project
// of an earlier run stays for the next start.
bool EndsDuringStartUp()
{
    const int signalNumber = qm::platform::TerminationSignals::lastSignal();
    if (signalNumber == 0)
        return false;
    std::printf("Termination requested during start-up (signal %d): the program ends\n", signalNumber);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const double startStamp = MP_GetTimeStamp();
    // A file-size limit makes a write fail like a full disk, which every writer reports
    // and survives, instead of ending the program on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    // A logout or Ctrl+C from now on is the program's to handle: caught before anything
    // is set up, it waits until the start-up can end in order.
    qm::platform::TerminationSignals::catchSignals();
    const QString key = SingleInstanceKey();
    HDRApplication app(argc, argv);
    qm::platform::TerminationSignals termination;
    QCoreApplication::setOrganizationName(QLatin1String(kOrganisationName));
    QCoreApplication::setApplicationName(QLatin1String(kProductName));

    writeInstallRegistration();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (IsLanguageOnlyRun(arguments)) {
        const QString locale = LanguageOnlyRunLocale(arguments);
        if (!locale.isEmpty())
            CProgramState::Instance()->SetLocale(locale);
        CProgramState::Destroy();
        return 0;
    }

    openStartupLog();
    std::printf("Programm-ID: %s\n", qPrintable(key));
    std::printf("Programm-Version: %d.%d.%d\n", kProgramVersionMajor, kProgramVersionMinor, kProgramVersionBuild);
    const QString argumentText = ArgumentText(argc, argv);
    if (app.isRunning()) {
        std::printf("Application already running: terminating\n");
        std::printf("SendMessage: %s\n", qPrintable(argumentText));
        std::fflush(stdout);
        if (app.sendMessage(argumentText))
            return 0;
        // A file manager or a script must see that nothing was opened.
        const QString failure =
            QStringLiteral("Not handed over to the running program (%1): %2").arg(app.sendError(), argumentText);
        std::printf("%s\n", qPrintable(failure));
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    // From here on every way out tears down what was set up, in this order; the window
    // ends the calculations that run beside it (the RAW module's preview, the preset
    // pictures) before the engine and OpenCL they use are torn down.
    std::unique_ptr<HDRMainWindow> window;
    const auto tearDown = [&window] {
        window.reset();
        MP_SetProgressReporter(nullptr);
        MP_UI_Exit();
        OpenCLManager::releaseInstance();
        CProgramState::Destroy();
        CGlobalState::Release();
        ReleaseApplicationCursors();
    };
    const auto endStartUp = [&] {
        QObject::disconnect(&termination, nullptr, nullptr, nullptr);
        closeStartupLog();
        tearDown();
        return 0;
    };
    if (EndsDuringStartUp())
        return endStartUp();

    Helper::UserFolder();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString programFolder = QDir::currentPath();
    const QString installationPage = InstallationPageToOpen(programFolder);
    if (!installationPage.isEmpty())
        QDesktopServices::openUrl(QUrl(installationPage));

    CProgramState::Instance()->InitLanguage();
    QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
    std::printf("\n");

    QSplashScreen splash(SplashPicture(programFolder));
    // Until the window is built a request only marks the session as ending: a question the
    // window's building shows (the recovery project's offer) closes unanswered, and the
    // start-up ends once the window stands. Afterwards the window ends the session.
    bool windowBuilt = false;
    QObject::connect(&termination, &qm::platform::TerminationSignals::terminationRequested, &app, [&] {
        splash.close();
        if (windowBuilt) {
            if (window)
                window->RequestTermination();
            return;
        }
        CSessionEnd::Begin();
        if (auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            question->reject();
    });
    splash.show();
    splash.showMessage(QCoreApplication::translate("SplashScreen", "Initialisiere System") + QLatin1Char('\n'),
                       Qt::AlignHCenter | Qt::AlignBottom, QColor(255, 255, 255, 255));
    QCoreApplication::processEvents();
    if (EndsDuringStartUp())
        return endStartUp();

    // This system reports no Windows version value.
    const QString windowsVersion = WindowsVersionText(0);
    std::printf("%s\n", qPrintable(windowsVersion));
    std::printf("QSysInfo::WindowsVersion: %d\n", 0);

    StartEngine(programFolder);
    InstallImageLibraryMessages();
    if (EndsDuringStartUp())
        return endStartUp();
    const bool openCLFailed = SetUpCalculationModes(programFolder);
    std::printf("Argc: %d Argv: %s\n", argc, qPrintable(argumentText));
    registerProjectFileType();
    if (EndsDuringStartUp())
        return endStartUp();

    window = std::make_unique<HDRMainWindow>(openCLFailed, argumentText, windowsVersion);
    // The window was never shown: it goes without its close, whose save question and
    // layout are for a window the user has worked in.
    if (EndsDuringStartUp())
        return endStartUp();
    windowBuilt = true;
    QObject::connect(app.Messages(), &CSecondStartMessages::messageAvailable, window.get(),
                     &HDRMainWindow::receiveMessage);
    QTimer::singleShot(kSplashMs, &splash, &QWidget::close);
    QTimer::singleShot(kSplashMs, window.get(), &QWidget::show);
    // A logout or Ctrl+C closes the window as the user would, so the layout is saved, once
    // the work under way has ended; the unsaved work goes into the recovery project. The
    // program then ends, whatever other window is still open. The session manager's own
    // requests reach the window directly (its commit-data request, its end of the session).
    QObject::connect(window.get(), &HDRMainWindow::terminationFinished, &app, [] { QCoreApplication::exit(0); });

    PrintStepSeparator();
    std::printf("Starting...\n");
    closeStartupLog();
    std::printf("Startup-Time: %d ms\n", static_cast<int>(MP_GetElapsedMs(startStamp)));
    std::fflush(stdout);

    const int result = app.exec();
    // The session has ended; a request during the teardown finds nothing left to end.
    QObject::disconnect(&termination, nullptr, nullptr, nullptr);
    tearDown();
    return result;
}
