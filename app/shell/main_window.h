#pragma once
// The main window: the program's only top-level frame and its composition root. The
// constructor builds, in a fixed and timed order, everything the user sees and most of
// what the program keeps while it runs; afterwards docks and windows reach the current
// document, the options and each other through g_pMainWindow and the members below.
//
// The member definitions are split by concern:
//   main_window.cpp          construction order, destruction, the hooks
//   main_window_services.cpp statistics and start time, options, start screen, filters
//   main_window_docks.cpp    docks, tool windows and the image view
//   main_window_state.cpp    window layout: default, saved and restored, work area
//   main_window_title.cpp    the window title
//   main_window_projects.cpp project files: writing, reading, save and open commands,
//                            the recovery project
//   main_window_dispatch.cpp command line, a second start's message, dropped files
//   main_window_reset.cpp    emptying the document, the save question, closing
//   main_window_actions.cpp  the commands: actions, logo button, sibling box, send-to menu
//   main_window_menus.cpp    the menu bar
//   main_window_images.cpp   the images docks and windows work on, filter plug-in mode
//   main_window_calculation.cpp  changed settings into the shown result, work stages
//   main_window_display.cpp  the shown exposure or series picture and its histogram
//   main_window_save.cpp     the save-result dialog
//   main_window_view.cpp     the central image view: requests, hooks, its switches
//   main_window_loading.cpp  image files opened as the document, the views after a load
//   main_window_geometry.cpp mirror, flip and rotation of the source images
//
// Docks, tool windows, actions and tool bars whose classes the program does not have yet
// are null members: each area has its composition function, which creates what exists.

#include "foundation/statistic.h"
#include "shell/main_window_hooks.h"

#include "hdr/rgb16_packing.h"
#include "pipeline/pipeline_hooks.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class COptionsModel;
class CPostProcessing;
class HDRInfoDockWidget;
class HDRStatisticWindow;
class QAction;
class QMenu;
class QToolBar;
namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

// Classes of the document and of docks and windows still to come.
class CExposure;
class IExposure;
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
class HDRPresetGroupBox;
struct SExp;
using VecSExp = QVector<SExp>;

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
    IPostProcessingDockAccess *dock() override;
    IPostProcessingDockStyle *PostProcessingDockStyle() override;
    IPresetsDockStyle *PresetsDockStyle() override;
    void ClearGreyPreview() override { m_bGreyPreview = false; }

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

    // ---- Projects
    // Saves the work as a project at path when there is work to save (the save-as
    // action is enabled); false when nothing was saved.
    bool SaveRecoveryProject(const QString &path);
    // Writes the project to the current project path: the header keys and every project
    // participant. The project file and data folder are replaced only once the new ones
    // are complete, so an earlier project under that name survives a failed save, which
    // is reported. False when it could not be written.
    bool WriteProject();
    // Reads the project at the current project path into the emptied document. A refused
    // or incomplete project empties the path; what a project holds of use is loaded and
    // what it does not is listed to the user. False when no document was loaded.
    bool ReadProject();
    QString GetProjectPath() const { return m_sProjectPath; }
    // The work changed since it was loaded or saved (the save-project action is enabled).
    bool HasUnsavedChanges() const;
    // The load dispatcher: the command line, a second start's message or the recovery
    // project. allowFilterPluginMode only for the call at start-up.
    void InterpretReceivedMessage(QString text, bool allowFilterPluginMode);
    // Folder operations of projects and undo points; none follows a symbolic link.
    bool copyDir(const QString &source, const QString &destination, bool override);
    bool removeDir(const QString &dirName);
    bool removeAllFilesInDir(const QString &dirName);
    // The question whether to save the work: 1 saved ("Ja"), 0 not ("Nein", or not asked
    // for an example project or with the questions off), -1 cancelled.
    int AskSaveProject();
    // After a document was loaded: the docks of the exposure stage for a project that
    // was saved in it, else the post-processing stage; the document's commands enabled.
    void SetupViewsAfterLoad(bool fromProject, bool postProcessing);

    // ---- The document
    // Takes the series over as the current document (the previous one is deleted), makes
    // its HDR image and shows it in the exposure stage. Null empties the document.
    void SetExposureSeries(CExposureSeries *series);
    CExposureSeries *GetExposureSeries() const { return m_pExposureSeries; }
    CPostProcessing *GetCurrentPostProcessing() const { return m_pCurrentPostProcessing; }

    // ---- Current images: RGB48 pointers into buffers of the series or the pipeline,
    // valid until the next calculation; null and 0 x 0 without a series.
    uint16_t *GetCurrentImage(int *width, int *height) const;
    uint16_t *GetSeriesImage(int *width, int *height) const;
    uint16_t *GetMasterImage(int *width, int *height) const;
    uint16_t *GetPostProcessingResult(int *width, int *height) const;
    static void CreateImagePixmap(QPixmap &pixmap, const uint16_t *image, int width, int height);

    // ---- Filter plug-in mode
    bool IsFilterPluginMode() const;
    void SetImportApplication(const QString &application, const QString &pluginType);
    // Types 0 to 5; any other shows nothing.
    void ShowFilterPluginRefusal(int type);

    // ---- Calculation control
    // Dock layout of work stage 1 to 4; any other mode hides the work docks.
    void SetViewMode(int mode);
    void RecalcHDR(bool showSeries, bool fullSizeOnlyWhenBusy);
    void ResetDeGhosting(bool operatorUpdate);
    void ForceOperatorUpdate();
    bool ApplyHDROperatorToSeries();
    // Show delay of a progress display in milliseconds: 500 up to the preview size, 0 above.
    int GetProgressDelay() const;
    void FitToScreenIfPending();
    // The calculation guard: the preset previews pause while any calculation runs.
    void PausePresetPreviews();
    void ResumePresetPreviews();

    // ---- Opening image files. Each loader hands its readable files to the series'
    // loading road; a series that receives an exposure replaces the document and is
    // shown, otherwise the document stays. False when nothing was loaded.
    // bForceNewProject: the loaded document is replaced (it always is while the window
    // has no project reset).
    // One file; an empty path asks for it in the open-image dialog.
    bool loadImage(QString FilePath, bool bForceNewProject);
    // A list of files (side files such as ".txt" or ".xmp" left out); an empty list asks
    // for them in the series dialog. Unreadable files are reported and left out.
    bool loadExposureLatitude(QStringList FilePaths, bool bForceNewProject);
    // The checked list into a new series with the HDR operator's settings, under a
    // progress display of the steps the RAW development window asks for.
    bool loadExposureLatitudeVecSExp(VecSExp &vSExp, bool bForceNewProject);

    // ---- Displayed image and histogram
    void updateExposureDisplay(bool useShownExposure, bool showPicture, bool dockFlag) override;
    // exposure null and fromResult set: the histogram of the post-processing result.
    // Width and height -1: the image's own size.
    void DrawHistogram(IExposure *exposure, bool fromResult, int width, int height, bool intoDock);

public slots:
    // A second start's command line.
    void receiveMessage(QString message);

    // ---- Projects
    // Empties the document after the save question; false when the user cancelled it.
    bool resetProject();
    bool newProject();
    bool newProjectFromAction();
    void saveProject();
    void saveProjectAs();
    void saveProjectUndo();
    // An empty path asks for the project in the open dialog.
    void openProject(QString FilePath);
    void openProject() { openProject(QString()); }
    void openProjectFromAction();
    void exampleProject();
    void restoreDefaultWindowState();
    void resetWindowState();

    // ---- Commands
    void exit();
    void statistic();
    void showInfoClicked();
    // An empty path asks for one; bSendTo marks the hand-over to an external program
    // (nothing is remembered and the preview question names it).
    void saveResultImage(const QString &FilePath, bool bSendTo) override;
    void saveResultImage(QString FilePath);
    void saveResultImage();
    void loadImageFromAction();
    void frameColorClicked(bool bAmbient);

    // ---- Calculation control
    void updateCurrentPostProcessing();
    void updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox);
    void updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox, bool bPreview);
    void previewModeToggled(bool bEnabled) override;
    void realTimeModeToggled(bool bEnabled) override;
    void refreshClicked() override;
    void operatorUpdated();
    void operatorUpdatedForced();
    void editExposureLatitude();
    void editWeightMaps();
    void postProcessing();
    void highlightPresetsDockWidget();
    void highlightPostProcessingDockWidget();

    // ---- Displayed image
    void showResultImage();
    void displayExposureColour(CExposure *exposure);
    void displayExposureWeightmap(CExposure *exposure);
    void weightSliderUpdated();
    void updateHistogram();

    // ---- The image view's switches
    void showLimitsClicked();
    void showHeatmapClicked();
    void geometryClicked();
    void alignScrollClicked();
    void alignRotateClicked();
    void alignZoomClicked();
    void alignDetailClicked();
    void alignMikroClicked();

    // ---- Geometry of the source images
    void Mirror() override;
    void Flip() override;
    void RotateLeft() override;
    void RotateRight() override;
    void OnImageCrop() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // ---- Composition, in the order of construction
    void CreateStatistics();
    void CreateOptions();
    // Actions, menus and tool bars.
    void CreateCommands();
    void createActions();
    void createMenus();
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

    // Enables a command, unless what it calls is not built yet: such commands stay
    // disabled rather than do nothing.
    void SetCommandEnabled(QAction *action, bool enabled);
    // The actions that a shown document enables.
    QList<QAction *> ResultActions() const;
    // The exposure stage: the exposure dock is visible.
    bool IsExposureStage() const;
    // The series image of the current mode with its size; null and 0 x 0 without one.
    uint16_t *SeriesImageOfMode(int *width, int *height) const;
    // The step count and the steps of a post-processing run, announced to the progress
    // service.
    int PostProcessingStepCount() const;
    void AnnouncePostProcessingSteps() const;
    // Points the post-processing at the series and renders its full result from the
    // series image of the current mode.
    void RunPostProcessing(CPostProcessing *postProcessing, bool small);
    bool CalcSeriesHDRImage(bool force, bool fullSizeOnlyWhenBusy);
    // The HDR operator's settings into the series and, when they changed (or with force
    // in any case), the HDR image anew: at once in real-time mode, else on request.
    void ApplyOperatorChange(bool force);
    // Runs a pipeline or HDR calculation; calculation requests that arrive meanwhile are
    // deferred and run, in order, when the outermost run is over.
    void RunCalculation(const std::function<void()> &run);
    // True when a run is in progress: the request is kept for later.
    bool DeferWhileRunning(const char *request, std::function<void()> call);
    void setProgress(int step, float fraction) override;
    void addProgressMessage(int step, const QString &text, int severity, float progress) override;
    void ShowResultPicture();
    // The histogram dock's picture size.
    QSize HistogramSize() const;

    // ---- Projects
    // Connects the project commands and enables the example projects that exist.
    void ConnectProjectCommands();
    // Empties the document; with askSave, after the save question (false when cancelled).
    bool ResetDocument(bool askSave);
    void ShowProjectRefusal(const QString &text);

    // ---- What the document model asks of the window
    void enableSaveProject() override { SetCommandEnabled(saveProjectAct, true); }
    int advanceRunCounter() override { return ++m_iChangeCount; }
    int projectPackMode() const override { return m_iSaveMode; }
    bool imageViewSize(int *width, int *height) const override;
    void refreshCompareDockAfterHDR() override;
    void reportUsageEvent(const QString &key) override { ReportUsageEvent(key); }
    // Makes the series the document (the previous one is deleted) and shows it; its image
    // is calculated first with calculate, else it has one.
    void TakeExposureSeries(CExposureSeries *series, bool calculate);

    // ---- The central view (no-ops while the window has none)
    bool HasImageView() const override;
    bool HasCurrentExposureSeries() const override { return m_pExposureSeries != nullptr; }
    bool HasCurrentPostProcessingSet() const override { return m_pCurrentPostProcessing != nullptr; }
    void UpdateImageViewFrameColor() override;
    void OnSwapImage(bool showSource) override;
    QPixmap GetSourcePixmap() override;
    QPixmap GetCurrentPixmap() override;
    void CountResultChange() override;
    bool IsGreyPreview() const override;
    QSize CurrentSeriesSize(bool previewSize) const override;
    void UpdateRadar(float x, float y) override;
    // Shows the picture, and with it the view and its tool bar.
    void ViewSetPixmap(const QPixmap &pixmap);
    void ViewClearImage();
    void setRecalcEnabled(bool enabled) override;
    void setSkipNextEnable(bool skip) override;
    void ViewActualSize();
    void ViewFitToScreen();
    void ViewDisableShowLimits();
    void ViewShowLimitsButton();
    // The view shows its histogram picture instead of the image.
    bool ViewShowsHistogram() const;
    // Toggles the view's preview-mode button, which switches the mode at once.
    void TogglePreviewModeButton();
    // Recalculates the current post-processing even when no setting changed.
    void RefreshPostProcessingForced();
    // The frame of the four geometry transforms: progress, counter, the series
    // operation, then the recalculation.
    void TransformSourceImages(uint32_t step, const char *title, const char *counter,
                               int (CExposureSeries::*operation)());
    void fitToScreenIfPending() override { FitToScreenIfPending(); }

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
    int m_iSaveMode = MP_PACKMODE_STORAGE; // stored as "SaveMode"; exact, so saving loses nothing
    bool m_bExampleProject = false;        // the project is an example and is not overwritten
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
    bool m_bRunInProgress = false;
    struct SDeferredRequest {
        const char *name;
        std::function<void()> call;
    };
    std::vector<SDeferredRequest> m_DeferredRequests;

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

    // ---- Commands, children of the window
    QAction *newProjectAct = nullptr;
    QAction *openProjectAct = nullptr;
    std::array<QAction *, 3> exampleActs{}; // example projects 1 to 3
    QAction *saveProjectAct = nullptr;
    QAction *saveProjectAsAct = nullptr;
    QAction *loadImageAct = nullptr;
    QAction *exposureSeriesBrowseAct = nullptr;
    QAction *historyShowAct = nullptr;
    QAction *saveResultImageAct = nullptr;
    QAction *printResultImageAct = nullptr;
    QAction *clipboardResultImageAct = nullptr;
    QAction *sendResultImageToSorvaneAct = nullptr;
    QAction *sendResultImageToAct = nullptr;
    std::array<QAction *, 12> sendResultImageToNoActs{}; // external editors 1 to 12
    QAction *createExposureSeriesAct = nullptr;
    QAction *setUndoAct = nullptr;
    QAction *getUndoAct = nullptr;
    QAction *timelineWindowAct = nullptr;
    QAction *sequencePlayerAct = nullptr;
    QAction *panoramaViewAct = nullptr;
    QAction *compareWindowAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *postProcessingAct = nullptr;
    QAction *rawDevelopmentAct = nullptr;
    QAction *restoreDefaultWindowStateAct = nullptr;
    QAction *propertiesAct = nullptr;
    QAction *resetInterfaceSettingsAct = nullptr;
    QAction *resetGfxCalcSettingsAct = nullptr;
    QAction *homepageAct = nullptr;
    QAction *statisticAct = nullptr;
    QAction *benchmarkAct = nullptr;
    QAction *updateCheckAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *shortcutAct = nullptr;
    QAction *rawformatAct = nullptr;
    QAction *showInfoAct = nullptr;
    QAction *showExifAct = nullptr;
    QAction *showHistogramAct = nullptr;     // tool bar
    QAction *showFullscreenAct = nullptr;
    QAction *showHistogramMenuAct = nullptr; // menu
    QAction *frameColorAct = nullptr;
    QAction *importAddonAct = nullptr;
    QAction *removeAddonAct = nullptr;
    QAction *infoAddonAct = nullptr;
    // The style, font family and font size entries are the interface style's menus.
    QSet<QAction *> m_CommandsNotBuilt;
    // Handed to the tool bar, which takes them over; the box is deleted with the window
    // while no tool bar holds it.
    GUI::CPushButton *brennickLogoButton = nullptr;
    QPointer<GUI::CComboBox> sorvaneComboBox;
    // Reached only through sendResultImageToAct.
    QMenu *sendResultImageToMenu = nullptr;
    // The sibling programs of the product family, in the order of the tool bar's box.
    QStringList m_SorvanePrograms;

    // ---- Menus
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *extrasMenu = nullptr;
    QMenu *addonsMenu = nullptr;
    QMenu *informationMenu = nullptr;
    QMenu *projectMenu = nullptr;
    QMenu *resetMenu = nullptr;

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

// The number of calculation slots running (they nest); the preset previews wait while it
// is above 0.
extern int g_iPresetPreviewPause;

// The one main window; set first thing in its constructor, null before and after.
extern HDRMainWindow *g_pMainWindow;
