// The program's entry point. A minimal start until the application shell stands: it
// starts Qt and the engine, shows an empty main window and runs the event loop, then
// tears the engine down.

#include "addons/texture_loading.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "files/freeimage_files.h"
#include "foundation/global_state.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QThread>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellamor"));
    QApplication::setApplicationName(QStringLiteral("Quillmere 7"));

    CProgramState::Instance()->InitLanguage();
    QCoreApplication::installTranslator(CProgramState::Instance()->Translator());

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1920, 1080);
    const QByteArray texturesPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("textures")).toLocal8Bit();
    MP_UI_Init(texturesPath.constData(), QThread::idealThreadCount(), screen.width(), screen.height());
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_CPU, 1073741824.0);
    MP_UI_SetCalcMode(MP_CALCMODE_CPU);
    CTextureLoading::LoadColorSchemeTextures({QString::fromLocal8Bit(texturesPath)});
    MP_SetProgressReporter(&HDRProgressThread::ReportEngineProgress);
    FreeImage_SetOutputMessage(&FreeImageOutputMessage);

    int result = 0;
    {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Quillmere 7"));
        window.setCentralWidget(new QLabel(QStringLiteral("Quillmere 7"), &window));
        window.resize(1024, 700);
        window.show();
        result = app.exec();
    }
    MP_SetProgressReporter(nullptr);
    MP_UI_Exit();
    CProgramState::Destroy();
    CGlobalState::Release();
    return result;
}
