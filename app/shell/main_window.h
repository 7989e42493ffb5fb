#pragma once
// The main window: the program's only top-level frame and its composition root. The
// constructor builds, in a fixed and timed order, everything the user sees and most of
// what the program keeps while it runs; afterwards docks and windows reach the current
// document, the options and each other through g_pMainWindow and the members below.
//
// The member definitions are split by concern:
//   main_window.cpp          construction order, destruction, close, the hooks
//   main_window_services.cpp statistics and start time, options, start screen, filters
//   main_window_docks.cpp    docks, tool windows and the image view
//   main_window_state.cpp    window layout: default, saved and restored, work area
//   main_window_title.cpp    the window title
//   main_window_projects.cpp recovery project, command line and messages, project file
//
// Docks, tool windows, actions and tool bars whose classes the program does not have yet
// are null members: each area has its composition function, which creates what exists.

#include "foundation/statistic.h"
#include "shell/main_window_hooks.h"

#include "pipeline/pipeline_hooks.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class COptionsModel;
class CPostProcessing;
class HDRInfoDockWidget;
class HDRStatisticWindow;
class QAction;
class QToolBar;

// Classes of the document and of docks and windows still to come.
class CExposure;
class CExposureSeries;
class HDRExposureDockWidget;
class HDROperatorDockWidget;
class HDRExifDockwidget;
class HDRHistogramDockWidget;
class HDRPostProcessingDockWidget;
class HDRPresetsDockWidget;
class CCompareDockWidget;
class HDRTimelineDockWidget;
class HDROptionsWindow;
class HDRWelcomeWindow;
class HDRRAWDevelopmentWindow;
class HDRAboutWindow;
class HDRShortcutWindow;
class HDRRawformatWindow;
class HDRTMStyleWindow;
class HDRGrainDefaultWindow;
class HDRGradientWindow;
class HDRStyleSelectWindow;
class HDRPanoramaView;
class HDRHistoryView;
class HDRAlgorithmBrowser;
class CGeometryPainter;
class CStencilPainter;
class CSequencePlayer;
class CRawModule;
class CSelectivePainter;
class CSRCompareWindow;
class CTextureSelector;
class HDRBenchmarkWindow;
class CCropWindow;
class HDRBatchWindow;
class HDRPresetCombineWindow;
class HDRImagePreview;

// What the window title is made of, read at the moment of the call.
struct SWindowTitleInputs {
    bool batchMode = false;
    QString pluginType;
    bool videoLoaded = false;
    QString videoFilePath;
    QString projectPath;
    bool unsavedChanges = false; // the save-project action is enabled
    bool hasSeries = false;
    QString masterFilePath; // empty when the series has no master
    int exposureCount = 0;
};

class HDRMainWindow : public QMainWindow, public IMainWindowHooks, public IPostProcessingHost
{
    Q_OBJECT

public:
    // openCLFailed has no effect on the window; arguments is the command line joined
    // with single blanks; windowsVersion is shown by the benchmark report. The window is
    // left hidden: start-up shows it.
    HDRMainWindow(bool openCLFailed, const QString &arguments, const QString &windowsVersion);
    ~HDRMainWindow() override;

    // ---- What the foundation reaches through the window
    QWidget *MainWindowWidget() override { return this; }
    QAction *InfoAction() override { return showInfoAct; }

    // ---- What the pipeline reaches through the window
    void updateWindowTitle() override { UpdateWindowTitle(); }
    bool addStatistic(const QString &counter, int amount) override;

    // ---- Services
    // The user folder, ending with "/".
    QString GetUserDataPath() const { return m_sUserDataPath; }
    QString GetWindowsVersionText() const { return m_sWindowsVersion; }
    QString GetOpenCLDeviceName() const { return m_sOpenCLDeviceName; }
    HDRStatistic *Statistic() const { return m_pHDRStatistic.get(); }
    // Engine picker radius d / 50 + 4 for the screen class of that width.
    static int PickerRadiusForScreenWidth(int screenWidth);

    // ---- Window layout ("window.ini" in the user folder)
    // true writes the layout, false restores it.
    void SaveWindowState(bool save);
    void HideWorkArea();

    // ---- Title
    void UpdateWindowTitle();
    // The title for the inputs; nothing while batch processing runs (the title stays).
    static std::optional<QString> ComposeWindowTitle(const SWindowTitleInputs &inputs);

    // ---- Projects and command line
    // Saves the work as a project at path when there is work to save (the save-as
    // action is enabled); false when nothing was saved.
    bool SaveRecoveryProject(const QString &path);
    // Writes the project to the current project path: the header keys and every project
    // participant. The project file is replaced only once it is complete, so an earlier
    // file under that name survives a failed save. False when it could not be written.
    bool WriteProject();
    // The load dispatcher: the command line, a second start's message or the recovery
    // project. allowFilterPluginMode only for the call at start-up.
    void InterpretReceivedMessage(QString text, bool allowFilterPluginMode);
    // Removes a folder with all it holds; true when it is gone.
    bool removeDir(const QString &dirName);

public slots:
    // A second start's command line.
    void receiveMessage(QString message);
    void restoreDefaultWindowState();
    void resetWindowState();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // ---- Composition, in the order of construction
    void CreateStatistics();
    void CreateOptions();
    // Actions, menus and tool bars.
    void CreateCommands();
    // The exposure, HDR operator, EXIF, histogram, post-processing and presets docks.
    void CreateWorkDocks();
    void CreateStartScreen();
    void CreateInfoDocks();
    void CreateToolWindows();
    void CreateImageView();
    void CreateFileDialogFilters();
    // Offers the recovery project when there are no arguments, then hands the text to
    // the load dispatcher.
    void LoadStartDocument(const QString &arguments);

    bool IsInfoActionEnabled() const;
    QString WindowStateFilePath() const;
    QString RecoveryProjectPath() const;

    // ---- Document and work state
    CExposureSeries *m_pExposureSeries = nullptr; // owned; the current document
    CPostProcessing *m_pCurrentPostProcessing = nullptr;
    CExposure *m_pShownExposure = nullptr;
    bool m_bShownExposureColour = false;
    QString m_sProjectPath;
    int m_iUndoLevel = -1;
    int m_iHighestUndoLevel = -1;
    int m_iChangeCount = 0;
    bool m_bUndoSaved = false;
    int m_iSaveMode = 8;
    bool m_bVideoLoaded = false;
    QString m_sVideoFilePath;
    QString m_sSourcePath;
    QString m_sImportApplication;
    QString m_sPluginType; // "FILTER": filter plug-in mode
    QString m_sExportImage;
    QString m_sImportPath;
    QString m_sExportPath;
    bool m_bFitToScreenPending = true;
    bool m_bWelcomeShown = false;
    bool m_bGreyPreview = true;

    // ---- Docks
    HDRExposureDockWidget *m_pExposureSeriesDock = nullptr;
    HDROperatorDockWidget *m_pHDROperatorDock = nullptr;
    HDRExifDockwidget *m_pExifDock = nullptr;
    HDRHistogramDockWidget *m_pHistogramDock = nullptr;
    HDRPostProcessingDockWidget *m_pPostProcessingDockWidget = nullptr;
    HDRPresetsDockWidget *m_pPresetsDockWidget = nullptr;
    HDRInfoDockWidget *m_pInfoDockWidget = nullptr;
    HDRInfoDockWidget *m_pInfoDockWidgetStart = nullptr;
    CCompareDockWidget *m_pCompareDock = nullptr;
    HDRTimelineDockWidget *m_pTimelineDock = nullptr;

    // ---- Tool windows (hidden dialogs)
    HDROptionsWindow *m_pOptionsWindow = nullptr;
    HDRWelcomeWindow *m_pWelcomeWindow = nullptr;
    HDRRAWDevelopmentWindow *m_pRAWDevelopmentWindow = nullptr;
    HDRAboutWindow *m_pAboutWindow = nullptr;
    HDRShortcutWindow *m_pShortcutWindow = nullptr;
    HDRRawformatWindow *m_pRawformatWindow = nullptr;
    HDRTMStyleWindow *m_pTMStyleWindow = nullptr;
    HDRGrainDefaultWindow *m_pGrainDefaultWindow = nullptr;
    HDRGradientWindow *m_pGradientWindow = nullptr;
    HDRStyleSelectWindow *m_pStyleSelectWindow = nullptr;
    HDRPanoramaView *m_pPanoramaView = nullptr;
    HDRHistoryView *m_pHistoryView = nullptr;
    HDRAlgorithmBrowser *m_pAlgorithmBrowser = nullptr;
    CGeometryPainter *m_pGeometryPainter = nullptr;
    CStencilPainter *m_pStencilPainter = nullptr;
    CSequencePlayer *m_pSequencePlayer = nullptr;
    CRawModule *m_pRawModule = nullptr;
    CSelectivePainter *m_pSelectivePainter = nullptr;
    CSRCompareWindow *m_pSRCompareWindow = nullptr;
    CTextureSelector *m_pTextureSelector = nullptr;
    HDRStatisticWindow *m_pStatisticWindow = nullptr;
    HDRBenchmarkWindow *m_pBenchmarkWindow = nullptr;
    CCropWindow *m_pCropWindow = nullptr;
    HDRBatchWindow *m_pBatchWindow = nullptr;
    HDRPresetCombineWindow *m_pPresetCombineWindow = nullptr;

    // ---- Frame and controls
    HDRImagePreview *m_pImagePreview = nullptr; // central widget
    QToolBar *m_pToolBar = nullptr;
    QToolBar *m_pToolBarImage = nullptr;
    // The actions the layout, the title and the projects read; created with all others.
    QAction *showInfoAct = nullptr;
    QAction *showExifAct = nullptr;
    QAction *showHistogramAct = nullptr;     // tool bar
    QAction *showHistogramMenuAct = nullptr; // menu
    QAction *frameColorAct = nullptr;
    QAction *compareWindowAct = nullptr;
    QAction *timelineWindowAct = nullptr;
    QAction *saveProjectAct = nullptr;
    QAction *saveProjectAsAct = nullptr;

    // ---- Services and settings
    std::unique_ptr<HDRStatistic> m_pHDRStatistic;
    // The options until their window exists; registered as the program's options.
    COptionsModel *m_pOptionsModel = nullptr;
    QString m_sUserDataPath;
    QString m_sHomepageUrl;
    QString m_sWelcomeText;
    QString m_sStartPageHtml;
    QString m_sVideoFileFilter;
    QString m_sImageFileFilter;
    QString m_sSaveImageFileFilter;
    QString m_sSaveImage32FileFilter;
    QString m_sOpenProjectFileFilter;
    QString m_sSaveProjectFileFilter;
    QString m_sWindowsVersion;
    QString m_sOpenCLDeviceName;
    uint32_t m_uStartTime = 0; // UTC seconds
    uint32_t m_uCloseTime = 0;
    double m_dInitDoneStamp = 0.0;
};

// The one main window; set first thing in its constructor, null before and after.
extern HDRMainWindow *g_pMainWindow;
