// The program's entry: from the process start to the event loop around the main window
// and back. A second start hands its command line to the running instance and ends; an
// installer's language-only run stores the language and ends. Every other start logs
// its steps to "startup.log" in the user folder until the event loop runs.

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
#include "opencl/opencl_manager.h"
#include "platform/tsan_child_processes.h"

#include "platform/termination_signals.h"

#include <QDesktopServices>
#include <QDir>
#include <QSessionManager>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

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

} // namespace

int main(int argc, char **argv)
{
    const double startStamp = MP_GetTimeStamp();
    const QString key = SingleInstanceKey();
    HDRApplication app(argc, argv, key);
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
        app.sendMessage(argumentText);
        return 0;
    }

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
    splash.show();
    splash.showMessage(QCoreApplication::translate("SplashScreen", "Initialisiere System") + QLatin1Char('\n'),
                       Qt::AlignHCenter | Qt::AlignBottom, QColor(255, 255, 255, 255));
    QCoreApplication::processEvents();

    // This system reports no Windows version value.
    const QString windowsVersion = WindowsVersionText(0);
    std::printf("%s\n", qPrintable(windowsVersion));
    std::printf("QSysInfo::WindowsVersion: %d\n", 0);

    StartEngine(programFolder);
    InstallImageLibraryMessages();
    const bool openCLFailed = SetUpCalculationModes(programFolder);
    std::printf("Argc: %d Argv: %s\n", argc, qPrintable(argumentText));
    registerProjectFileType();

    auto window = std::make_unique<HDRMainWindow>(openCLFailed, argumentText, windowsVersion);
    QObject::connect(app.Messages(), &CSecondStartMessages::messageAvailable, window.get(),
                     &HDRMainWindow::receiveMessage);
    QTimer::singleShot(kSplashMs, &splash, &QWidget::close);
    QTimer::singleShot(kSplashMs, window.get(), &QWidget::show);
    // A logout or Ctrl+C closes the window as the user would, so the layout is saved, once
    // the work under way has ended; the unsaved work goes into the recovery project. The
    // program then ends, whatever other window is still open.
    const auto endSession = [&] {
        splash.close();
        window->RequestTermination();
    };
    qm::platform::TerminationSignals termination;
    QObject::connect(&termination, &qm::platform::TerminationSignals::terminationRequested, window.get(), endSession);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop's session manager asks before a logout: the same end as a signal's.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(), [&](QSessionManager &) { endSession(); });
#endif
    QObject::connect(window.get(), &HDRMainWindow::terminationFinished, &app, [] { QCoreApplication::exit(0); });

    PrintStepSeparator();
    std::printf("Starting...\n");
    closeStartupLog();
    std::printf("Startup-Time: %d ms\n", static_cast<int>(MP_GetElapsedMs(startStamp)));
    std::fflush(stdout);

    const int result = app.exec();

    // The window ends the calculations that run beside it (the RAW module's preview, the
    // preset pictures) before the engine and OpenCL they use are torn down.
    window.reset();
    MP_SetProgressReporter(nullptr);
    MP_UI_Exit();
    OpenCLManager::releaseInstance();
    CProgramState::Destroy();
    CGlobalState::Release();
    ReleaseApplicationCursors();
    return result;
}
