// Construction order and destruction of the main window.

#include "shell/main_window.h"

#include "selectivepainter/selective_painter.h"
#include "tools/stencil_painter.h"

#include "foundation/timed_steps.h"

#include "colormodule/color_controls.h"
#include "model/exposure_series.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "raw/raw_module.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/application_cursors.h"
#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "foundation/program_state.h"
#include "foundation/session_end.h"
#include "model/exposure_series.h"

#include <QApplication>
#include <QDockWidget>
#include <QIcon>
#include <QSessionManager>

#include <utility>

HDRMainWindow *g_pMainWindow = nullptr;

// The icon theme and the program's pictures live in the app library; a static library's
// resources must be registered explicitly or the linker drops them.
static void RegisterIconTheme()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)registered;
}

HDRMainWindow::HDRMainWindow(bool /*openCLFailed*/, const QString &arguments, const QString &windowsVersion)
    : m_sWindowsVersion(windowsVersion)
{
    const double initStamp = MP_GetTimeStamp();
    // Docks and windows built below may already reach the window.
    g_pMainWindow = this;
    g_MainWindowHooks = this;
    PP_SetHost(this);
    setDockOptions(QMainWindow::DockOptions());
    setMinimumSize(1360, 750);
    m_uStartTime = Helper::GetUtcTimeStamp();

    m_sUserDataPath = Helper::UserFolder();
    MP_UI_SetDockResetFlag(0);
    PrintStepSeparator();
    RunTimedStep("LoadAllProductSeriesIniInformation", [this] { LoadAllProductSeriesIniInformation(); });
    m_sHomepageUrl = tr("HomepageURL NEUTRAL");
    // Before any dock: the docks take up the catalogues and presets of the active addons.
    RunTimedStep("AddonLoadAllInformation", [this] { AddonLoadAllInformation(); });

    LoadApplicationCursors();
    RunTimedStep("Create m_pHDRStatistic", [this] { CreateStatistics(); });
    RunTimedStep("setStyleSheetFromCSS", [this] {
        ReadStyleFromFolderSettings();
        ApplyStyleSheet();
        RegisterIconTheme();
        QIcon::setThemeName(QStringLiteral("silk"));
    });
    RunTimedStep("createOptionsWindow", [this] { CreateOptions(); });
    CreateCommands();
    setContextMenuPolicy(Qt::NoContextMenu);

    CreateWorkDocks();
    RunTimedStep("createStartScreen", [this] { CreateStartScreen(); });
    CreateInfoDocks();
    CreateToolWindows();
    CreateInfoWindows();
    CreateImageView();
    RunTimedStep("createShortCuts", [this] { CreateShortcuts(); });
    CreateFileDialogFilters();
    ConnectProjectCommands();
    ConnectUndoCommands();

    UpdateWindowTitle();
    setAcceptDrops(true);
    restoreDefaultWindowState();
    // The start does not count as the user's reset.
    addStatistic(QStringLiteral("m_iWindowsResetted"), -1);
    SaveWindowState(false);
    HideWorkArea();
    MP_UI_SetPickerRadius(PickerRadiusForScreenWidth(MP_UI_GetScreenWidth()));
    ShowStartPage();
    PrintStepTime(initStamp, "MainWindow Init");
    qApp->installEventFilter(this);

#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { CommitSessionData(); });
#endif
    LoadStartDocument(arguments);
    RemoveLeftoversOfCrashedWrites();
    StartDownloads();
}

HDRMainWindow::~HDRMainWindow()
{
    // What is built on first use is not built on the way out.
    m_bBuildOnDemand = false;
    // The docks outlive this body (QWidget's destructor deletes them) and report their
    // hiding on the way: no slot of this window may run once its own part is gone.
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        disconnect(dock, nullptr, this, nullptr);
    // The calculations beside the window end before the document they read goes: the preset
    // pictures finish the one they render, then the RAW module's preview is aborted (the
    // engine's abort would cut a preset picture short too) and waited for.
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();
    if (m_pRawModule)
        m_pRawModule->EndCalculation();
    // The document is the window's own; what showed or calculated it goes with it.
    m_pShownExposure = nullptr;
    m_pCurrentPostProcessing = nullptr;
    delete std::exchange(m_pExposureSeries, nullptr);
    delete std::exchange(m_pStencilPainter, nullptr);
    if (g_pSelectivePainter == m_pSelectivePainter)
        g_pSelectivePainter = nullptr;
    delete std::exchange(m_pSelectivePainter, nullptr);
    if (sorvaneComboBox && !sorvaneComboBox->parent())
        delete sorvaneComboBox;
    PP_SetHost(nullptr);
    if (g_MainWindowHooks == this)
        g_MainWindowHooks = nullptr;
    if (g_InfoDock == m_pInfoDockWidget)
        g_InfoDock = nullptr;
    if (g_pHDRStatistic == m_pHDRStatistic.get())
        g_pHDRStatistic = nullptr;
    g_pMainWindow = nullptr;
    // The mode belonged to this window's hand-over.
    if (IsFilterPluginMode())
        CProgramState::Instance()->m_bFilterPluginMode = false;
    // So did the end of its session.
    if (m_bTerminationRequested)
        CSessionEnd::Clear();
}

bool HDRMainWindow::addStatistic(const QString &counter, int amount)
{
    if (!m_pHDRStatistic)
        return false;
    m_pHDRStatistic->Add(counter, amount);
    return true;
}

int HDRMainWindow::PickerRadiusForScreenWidth(int screenWidth)
{
    const int d = screenWidth < 2560 ? 60 : (screenWidth < 3840 ? 140 : 250);
    return d / 50 + 4;
}
