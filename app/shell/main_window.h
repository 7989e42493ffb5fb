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
//   main_window_outside_requests.cpp  what arrives from outside while work is under way
//                            (files, a termination request) waits until it has ended
//   main_window_document_reset.cpp  emptying the document, the save question, closing
//   main_window_actions.cpp  the commands: actions, logo button, sibling box, send-to menu
//   main_window_menus.cpp    the menu bar
//   main_window_images.cpp   the images docks and windows work on, filter plug-in mode
//   main_window_calculation.cpp  changed settings into the shown result, work stages
//   main_window_display.cpp  the shown exposure or series picture and its histogram
//   main_window_save.cpp     the save-result dialog
//   main_window_view.cpp     the central image view: requests, hooks, its switches
//   main_window_loading.cpp  image files opened as the document, the views after a load
//   main_window_geometry.cpp mirror, flip, rotation and crop of the source images
//   main_window_toolbars.cpp the two tool bars and the start page
//   main_window_events.cpp   the application-wide event filter and dragged files
//   main_window_shortcuts.cpp    the keys of "shortcuts.ini" on actions, view and windows
//   main_window_dock_slots.cpp   tool windows and docks opened, closed and kept in step
//   main_window_exposures.cpp    the exposure dock's edits of the series
//   main_window_send_to.cpp  the result handed to external editors, sibling programs
//                            and the host's plug-in
//   main_window_print.cpp    clipboard and printing
//   main_window_series_export.cpp  the exposures of a series as layer files
//   main_window_save_dialogs.cpp   masks, depth maps and curve files
//   main_window_series_analysis.cpp  badly exposed and blurred exposures found and deactivated
//   main_window_significance.cpp     exposures that add nothing found and removed
//   main_window_series_from_image.cpp  a bracketed series written from the shown image
//   main_window_downloads.cpp  the update check, the news and the logo button
//   main_window_about.cpp    the about window and the home page
//   main_window_reset.cpp    the resets of the interface and of the calculation settings
//   main_window_animation.cpp      the before-and-after web animation and movie
//   main_window_stacking.cpp       image stacking of bias, dark, flat and light frames
//   main_window_sharpness_check.cpp  the sharpness check of light frames before stacking
//   main_window_batch.cpp    the batch window: batch processing and the image browser
//   main_window_raw_module.cpp   the RAW adjustment module and its hand-over
//   main_window_measuring_module.cpp  the measuring module, opened from the Extras menu
//
// Docks, tool windows, actions and tool bars whose classes the program does not have yet
// are null members: each area has its composition function, which creates what exists.

#include "addons/addon_table.h"
#include "foundation/main_window_hooks.h"
#include "foundation/statistic.h"

#include "hdr/hdr_dock_host.h"
#include "hdr/rgb16_packing.h"
#include "pipeline/pipeline_hooks.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class COptionsModel;
class CPostProcessing;
class HDRInfoDockWidget;
class HDRStatisticWindow;
class QAbstractSlider;
class QAction;
class QDragEnterEvent;
class QSettings;
class QMenu;
class QShortcut;
class QTimer;
class QToolBar;
class QUrl;
class CShortcutManager;
class FileDownloader;
struct SCropData;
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
class CColorModule;
class CMeasuringModule;
class CSelectivePainter;
class CSePa_ShortcutKeys;
struct SRawModuleShortcutKeys;
namespace ColorModule
{
struct SColorModuleShortcutKeys;
}
class CProjectPlace;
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
    bool unsavedChanges = false; // HasUnsavedChanges
    bool hasSeries = false;
    QString masterFilePath; // empty when the series has no master
    int exposureCount = 0;
};

class HDRMainWindow : public QMainWindow, public IMainWindowHooks, public IPostProcessingHost, public IHDRDockHost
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
    IStyleSelectWindow *StyleSelectWindow() override;
    QAction *InfoAction() override { return showInfoAct; }

    // ---- What the pipeline reaches through the window
    void updateWindowTitle() override { UpdateWindowTitle(); }
    bool addStatistic(const QString &counter, int amount) override;
    IPostProcessingDockAccess *dock() override;
    // The focus-peaking marks in the mark colour blue.
    void calcFocusPeakingOverlay(uint16_t *image, int width, int height, int threshold) override;
    // The selective painter's layers on the result in place, against the series' image.
    void runSelectivePainter(uint16_t *image, int width, int height) override;
    // The stencil painter's corrections on the result in place.
    void applyStencils(uint16_t *image, int width, int height) override;
    // The painter's layers and the stencil table, as the two passes above will read them.
    void feedRunStamp(PP_RunStamp &stamp, bool painterPass, bool stencilPass) override;
    IPostProcessingDockStyle *PostProcessingDockStyle() override;
    IPresetsDockStyle *PresetsDockStyle() override;
    IOperatorDockStyle *OperatorDockStyle() override;
    void ClearGreyPreview() override { m_bGreyPreview = false; }
    bool IsPostProcessingStageActive() const override;

    // ---- Services
    // The user folder, ending with "/".
    QString GetUserDataPath() const override { return m_sUserDataPath; }

    // ---- Textures (main_window_textures.cpp). Loads one texture into its slot, when the
    // slot is marked as needed: from the addon textures, the user's or the program's, a
    // ".tif" or ".jpg" of the base name before the ".dat" file; see CTextureLoading.
    void LoadTexture(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                     bool reduceToRGB24);
    // The system texture catalogue and the selective painter's set, loaded once per run on
    // first need (the first document, or the batch window's first showing) under a
    // progress window; a call while they load or after is ignored.
    void LoadAllTextures();
    bool TexturesLoaded() const { return m_bTexturesLoaded; }
    // The slot the texture selector returns for the slider (its value without a press).
    int SelectTexture(QAbstractSlider *slider) override;
    // Marks a slot of the selective painter's texture set (ids 800..863) as needed and
    // loads it as 1024 x 1024 8-bit RGB; nothing outside the set. The set's other commands
    // (creating, removing, databases, export) are PainterTextures', which the texture
    // selector calls.
    void LoadSelectivePainterTexture(int textureId);
    // The addons read at this start (the table does not change while the program runs).
    bool IsAddonActive(int index) const override { return m_Addons.IsActive(index); }
    QString GetAddonOperatorXml(int index) const override { return m_Addons.OperatorXml(index); }
    QString GetAddonPresetsPrefix(int index) const override { return m_Addons.PresetsPrefix(index); }
    // The description at path over the defaults; a missing or unreadable file leaves them.
    static void ReadAddonInfo(const QString &path, SAddonInfo &info) { info = CAddonTable::ReadInfo(path); }
    // Installs the addon package whose description (".praddon") lies at path into the
    // user folder; it takes effect at the next start. An empty path does nothing.
    void ImportAddon(const QString &path);
    QString GetWindowsVersionText() const { return m_sWindowsVersion; }
    QString GetOpenCLDeviceName() const { return m_sOpenCLDeviceName; }
    HDRStatistic *Statistic() const { return m_pHDRStatistic.get(); }
    // Engine picker radius d / 50 + 4 for the screen class of that width.
    static int PickerRadiusForScreenWidth(int screenWidth);

    // ---- Window layout ("window.ini" in the user folder)
    // true writes the layout, false restores it.
    void SaveWindowState(bool save);
    void HideWorkArea();
    // The EXIF, histogram and compare docks as their actions say, while a document is
    // shown in the visible window; hidden otherwise.
    void ShowDocumentDocks();

    // ---- Title
    void UpdateWindowTitle();
    // The title for the inputs; nothing while batch processing runs (the title stays).
    static std::optional<QString> ComposeWindowTitle(const SWindowTitleInputs &inputs);

    // ---- Projects
    // Saves the work as a project at path when there is work to save (the save-as
    // action is enabled); false when nothing was saved. The project file the work belongs
    // to is noted in the data folder, so that the recovered work saves back into it.
    bool SaveRecoveryProject(const QString &path);
    // Writes the project to the current project path: the header keys and every project
    // participant. The project file and data folder are replaced only together, once the
    // new ones are complete and on the disk, so an earlier project under that name survives
    // a failed save byte for byte. A failure is reported to the user in the progress window
    // (the file and the cause), or only in the log for the recovery project at the end of
    // a session, when no one may be there to answer a window. False when it could not be
    // written; the unsaved mark then stays.
    enum class EProjectWriteReport { ToUser, LogOnly };
    bool WriteProject(EProjectWriteReport report = EProjectWriteReport::ToUser);
    // Reads the project at the current project path into the emptied document. A refused
    // or incomplete project empties the path; what a project holds of use is loaded and
    // what it does not is listed to the user. False when no document was loaded.
    bool ReadProject();
    QString GetProjectPath() const { return m_sProjectPath; }

    // ---- History: "History/" of the user folder, one ini file and one thumbnail per entry
    // (main_window_history.cpp). Entries are numbered from 1; "index.ini" holds the newest.
    QString GetHistoryFolder() const;
    int GetHistoryIndex() const;
    void SetHistoryIndex(int index) const;
    QString GetHistoryEntryPath(int number) const;
    bool IsHistoryProjectEntry(int number) const;
    // An entry counts when it is of this program and every file it names still exists.
    bool IsValidHistoryEntryFile(const QString &path) const;
    bool IsValidHistoryEntry(int number) const;
    QString GetHistoryEntryDateTime(const QString &path) const;
    int GetHistoryEntryImageCount(const QString &path) const;
    int GetHistoryEntryDayNumber(const QString &path) const;
    QString GetHistoryEntryCameraData(const QString &path) const;
    QString GetHistoryEntryProjectPath(const QString &path) const;
    int GetHistoryEntryWidth(const QString &path) const;
    int GetHistoryEntryHeight(const QString &path) const;
    QStringList GetHistoryEntryImagePaths(const QString &path) const;
    // Appends the valid entries, oldest first; either list may be null.
    void CreateHistoryLists(QStringList *projectList, QStringList *imageList, bool wantProjects, bool wantImages,
                            bool showProgress);
    void ClearHistory() const;
    // Records the document as a new entry: a saved project or a loaded image set. Older
    // equal entries are dropped and the oldest beyond the limits removed.
    void AddHistoryEntry(bool isProject);
    void RemoveDuplicateHistoryEntries(int number) const;
    void CleanupHistoryEntries();
    // After a load: an image entry once the series has a master image with a width.
    void RecordLoadInHistory();
    // Asks whether files that read only in part ("name: message" each) are loaded all the
    // same; true for yes.
    bool AcceptDamagedImage(const QStringList &reports);
    // Loads a chosen entry (its images as a new series, or its project) without recording it.
    void LoadHistoryEntry(const QString &entryPath);
    static constexpr int kHistoryProjectLimit = 100;
    static constexpr int kHistoryImageLimit = 250;
    // The work changed since it was loaded, saved or started: the one answer that the
    // title's "*", the save-project command and the save question before the work is
    // replaced all follow.
    bool HasUnsavedChanges() const { return m_bWorkChanged; }
    // Sets that answer, with the save-project command and the title.
    void SetWorkChanged(bool changed);
    // The load dispatcher: the command line, a second start's message or the recovery
    // project. allowFilterPluginMode only for the call at start-up. While work is under way
    // (IsDocumentBusy) the text waits until it has ended.
    void InterpretReceivedMessage(QString text, bool allowFilterPluginMode);

    // ---- Requests from outside the window's own work (main_window_outside_requests.cpp)
    // Work is under way that reads the document and lets the event loop run: a
    // calculation, a load, the texture loading, a progress window, a slider playback or
    // gallery run, a question or a modal tool window. A file handed in from outside, a
    // close of the window and a termination request wait until it has ended.
    bool IsDocumentBusy() const;
    // A logout or an interrupt: the end of the session. Every work under way is asked to
    // end through its own abort (a post-processing run through the engine's abort, a
    // slider playback, a gallery run, a batch run after the picture it works on, the RAW
    // preview and the preset pictures), and every window and painter page closes as its
    // Cancel would, never through a question. Once the work has ended the unsaved work goes
    // into the recovery project, which the next start offers (a project that cannot be
    // written is only logged), and the window closes and reports terminationFinished. A
    // second request meanwhile changes nothing; none is needed.
    void RequestTermination();
    bool IsTerminationRequested() const { return m_bTerminationRequested; }
    // The session manager's commit-data request before a logout: the unsaved work goes into
    // the recovery project without a question (once the work under way has ended), and the
    // window stays as it was, the work still unsaved under its own project name, as the
    // logout may yet be cancelled. Ending the program is left to the session manager (a
    // signal, or its quit, which the window takes as RequestTermination).
    void CommitSessionData();
    // A plug-in's hand-over file ".lif": checked, and its images loaded as one series; the
    // hand-over state is kept only when they loaded. A "FILTER" file only with
    // allowFilterPluginMode. True when the images were loaded.
    bool LoadHandOverFile(const QString &path, bool allowFilterPluginMode);
    // A video turned into still frames by the external ffmpeg, loaded as one series, the
    // last frame first. No menu entry leads here.
    void loadVideoExposureLatitudeFromAction(bool bForceNewProject = true);
    // Folder operations of projects and undo points; none follows a symbolic link.
    bool copyDir(const QString &source, const QString &destination, bool override);
    bool removeDir(const QString &dirName);
    bool removeAllFilesInDir(const QString &dirName);
    // The question whether to save the work: 1 saved ("Ja"), 0 not ("Nein", or not asked
    // for an example project or with the questions off), -1 cancelled, also when "Ja"
    // did not save (a cancelled save dialog, a failed write).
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
    bool SaveImageFile(const QString &path, const uint16_t *image, int width, int height, int quality) override;
    void RecalcHDRImage() override { RecalcHDR(false, false); }
    HDRAlgorithmBrowser *AlgorithmBrowser() override { return m_pAlgorithmBrowser; }
    CGeometryPainter *GeometryPainter() override { return m_pGeometryPainter; }
    HDRGradientWindow *GradientWindow() override { return m_pGradientWindow; }
    CStencilPainter *StencilPainter() override { return m_pStencilPainter; }
    // Built on first use (main_window_docks.cpp).
    CSelectivePainter *SelectivePainter() override;
    CSRCompareWindow *SRCompareWindow() override { return m_pSRCompareWindow; }

    // ---- Current images: RGB48 pointers into buffers of the series or the pipeline,
    // valid until the next calculation; null and 0 x 0 without a series.
    uint16_t *GetCurrentImage(int *width, int *height) const override;
    uint16_t *GetSeriesImage(int *width, int *height) const override;
    uint16_t *GetMasterImage(int *width, int *height) const override;
    uint16_t *GetPostProcessingResult(int *width, int *height) const override;
    const uint16_t *GetScreenResult(int *width, int *height) const override;
    static void CreateImagePixmap(QPixmap &pixmap, const uint16_t *image, int width, int height);

    // ---- Filter plug-in mode
    bool IsFilterPluginMode() const;
    void SetImportApplication(const QString &application, const QString &pluginType);
    // Sends the result to the stored host ("Lightroom", "Photoshop", "Photoshop Elements"),
    // with preview mode off for the sending; nothing for any other host. The export
    // buttons of both docks lead here, whichever of them is pressed.
    void ReturnResultToHost();
    void SendResultToPluginHost() override { ReturnResultToHost(); }
    void ExportToImportApplication() override { ReturnResultToHost(); }
    // What a plug-in hand-over file gives: the host's source image, the plug-in type
    // ("FILTER" for filter plug-in mode), and the file name and folder under which the
    // host expects the result.
    void SetPluginHandOver(const QString &sourcePath, const QString &pluginType, const QString &exportImage,
                           const QString &exportPath);
    // Set while an example project is open: it cannot be exported or overwritten.
    void SetExampleProjectOpen(bool open) { m_bExampleProject = open; }
    // Types 0 to 5; any other shows nothing.
    void ShowFilterPluginRefusal(int type);
    // The plug-in type of the hand-over, and with it the program state's filter plug-in
    // flag that the series' size rule reads.
    void SetPluginType(const QString &pluginType);

    // ---- Calculation control
    // Dock layout of work stage 1 to 4; any other mode hides the work docks.
    void SetViewMode(int mode);
    void RecalcHDR(bool showSeries, bool fullSizeOnlyWhenBusy) override;
    // The de-ghosting corrections anew from the RAW development settings.
    void RecalcDeGhosting(bool operatorUpdate) override;
    void ResetDeGhosting(bool operatorUpdate) override;
    void ForceOperatorUpdate() override;
    bool ApplyHDROperatorToSeries();
    // Show delay of a progress display in milliseconds: 500 up to the preview size, 0 above.
    int GetProgressDelay() const;
    void FitToScreenIfPending();
    // The calculation guard: the preset previews pause while any calculation runs.
    void PausePresetPreviews() override;
    void ResumePresetPreviews() override;

    // ---- Opening image files. Each loader hands its readable files to the series'
    // loading road; a series that receives an exposure replaces the document and is
    // shown, otherwise the document stays. False when nothing was loaded.
    // bForceNewProject: the loaded document is replaced (it always is while the window
    // has no project reset).
    // One file; an empty path asks for it in the open-image dialog.
    bool loadImage(QString FilePath, bool bForceNewProject);
    // Several names typed into the open-image dialog: tells that only the first is
    // loaded; false when the user would rather load none.
    bool ConfirmFirstOfSeveralFiles(const QStringList &chosen);
    // A list of files (side files such as ".txt" or ".xmp" left out); an empty list asks
    // for them in the series dialog. Unreadable files are reported and left out.
    bool loadExposureLatitude(QStringList FilePaths, bool bForceNewProject);
    // The checked list into a new series with the HDR operator's settings, under a
    // progress display of the steps the RAW development window asks for.
    bool loadExposureLatitudeVecSExp(VecSExp &vSExp, bool bForceNewProject);

    // ---- Handing the result to other programs
    // Starts the program on its own, not watched; false when it could not be started. A
    // desktop entry (".desktop") starts the application it describes on the arguments,
    // which are then the files to open.
    bool StartDetached(const QString &program, const QStringList &arguments);
    // The twelve send-to entries take the names the options give the external editors.
    void UpdateSendToActionTexts();

    // ---- Save dialogs for secondary data. The three pictures are written through the
    // image writer without metadata; the two curve dialogs only choose a name.
    // The current series' depth map (RGB16) as a grey picture of its green channel;
    // nothing without one.
    void SaveDepthMap();
    void SaveDepthMap(int width, int height, const uint16_t *depthMap);
    // The picture unchanged; nothing for a null picture or a size below 1.
    void SaveFocusPeakingMask(int width, int height, const uint16_t *picture) override;
    // A mono16 mask as a grey picture.
    void SaveMask(int width, int height, const uint16_t *mask) override;
    QString ImageFileFilter() const override { return m_sImageFileFilter; }
    // The chosen curve file; empty when cancelled.
    QString SelectCurveFileToLoad() override;
    QString SelectCurveFileToSave() override;

    // ---- Series tools, asked for by the exposure dock
    // Measures every loaded exposure at full size for brightness and sharpness, reports
    // the conspicuous active ones and deactivates them on request; the HDR image is then
    // made again.
    void AnalyseExposureSeries();
    // Finds the active, loaded exposures that add nothing to the HDR image, by weight or
    // by content, and removes them on request; the rest can be loaded again.
    void RemoveUnusedExposures();
    // The sharpness check of light frames: measures the frames, reports and may remove
    // the blurred ones from the list; false when the user cancelled the stacking.
    bool CheckLightFrameSharpness(QStringList &frames, int storedCheck, int storedLimit, bool useLast);
    // Detail-weighted mean of the relative local contrast of the RGB48 image (w x h), in
    // middle tones and inside the rectangle (right and bottom exclusive); detail is a
    // w x h plane. 0 when nothing is measured or the engine's scratch memory is short.
    static double CalcDetailSharpness(const uint16_t *image, const uint16_t *detail, int w, int h, int left, int right,
                                      int top, int bottom);
    // Mean of the w x h values of the plane.
    static double CalcMeanWeight(const uint16_t *plane, int w, int h);

    // ---- Update check and home page
    // The update notice of the last version file; asked from the menu, also the box that
    // the program is current.
    void ShowUpdateInformation(bool fromMenu);
    // The text that replaces "CODE_HOMEPAGEURL".
    QString GetHomepageCode() const { return m_sHomepageUrl; }

    // ---- The batch window, built at start-up, and the RAW adjustment module, built on first
    // use (opening it, a project): the window takes the one it is given over (as its child);
    // until then the batch commands do nothing, and the image browser's command stays
    // disabled.
    void AttachBatchWindow(HDRBatchWindow *window);
    void AttachRawModule(CRawModule *module);
    HDRBatchWindow *BatchWindow() const { return m_pBatchWindow; }
    CRawModule *RawModule();
    // The options window, built when it first opens; the options themselves are read at
    // start.
    HDROptionsWindow *OptionsWindow();
    // The window that combines two presets into one, built when it first opens.
    HDRPresetCombineWindow *PresetCombineWindow();
    // The measuring module, made when its command first opens it; null until then.
    CMeasuringModule *MeasuringModuleWindow() const { return m_pMeasuringModule; }

    // ---- Image stacking
    // Averages a sequence of bias, dark, flat or light frames that the user picks into
    // one master frame and lets the user save it in one or more formats. Returns the
    // path of the last file saved (as the image writer names it), or an empty text when
    // the user cancelled or nothing was saved.
    QString StackImageSequence();

    // ---- Displayed image and histogram
    void updateExposureDisplay(bool useShownExposure, bool showPicture, bool dockFlag) override;
    // exposure null and fromResult set: the histogram of the post-processing result.
    // Width and height -1: the image's own size.
    void DrawHistogram(IExposure *exposure, bool fromResult, int width, int height, bool intoDock);

    // ---- Tool bars, start page and frame events
    // Empties the main tool bar and fills it with the work set (true) or the start set.
    void FillToolBar(bool work);
    void BuildStartPageHtml();
    QString GetStartPageHtml() const { return m_sStartPageHtml; }
    // Installed on the application: tool tips only while the options allow them, no
    // wheel on plain combo boxes, Escape leaves the hidden interface.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // ---- Undo points
    // Writes the point of the next level: the document as a project in the level's folder
    // of the user folder, with its preview, thumbnail and caption. The window's project
    // path and modified mark stay as they were. False when the point's project could not
    // be written: then no point was added (the writer has told the user why).
    bool WriteUndoPoint();
    // Replaces the document by the point of the level; the points stay as they are. A
    // point that cannot be read leaves the document as it was (the user is told); false
    // when the document was not replaced.
    bool LoadUndoPoint(int level);
    // Whether the point's project is there, of a format this program reads, and holds
    // its image data whole: what loading needs before it empties the document.
    bool UndoPointReadable(int level) const;
    // A negative level becomes -1 (no point); the get-undo command follows the level.
    void SetUndoLevel(int level);
    int GetUndoLevel() const { return m_iUndoLevel; }
    HDRTimelineDockWidget *TimelineDock() const { return m_pTimelineDock; }
    // Removes the oldest points while the options' limits on their number and on the free
    // disk space are exceeded, after asking when ask is set and the questions are on.
    void CheckUndoSpace(bool ask);

    // ---- Tool windows and docks
    // Shows the timeline dock while it has entries and hides it when it has none.
    void SyncTimelineAction();
    // The picture size of the timeline's hover preview: a third of the screen width, 4:3.
    void GetTimelinePreviewSize(int *width, int *height);
    // The variant browser the docks fill with renderings of one choice; null while absent.
    HDRAlgorithmBrowser *AlgorithmBrowser() const { return m_pAlgorithmBrowser; }
    void EmptyFunction() {}

signals:
    // The window closed for a termination request: the program may end.
    void terminationFinished();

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
    // A new undo point, then the storage limits kept.
    void setUndo();
    // Loads the newest undo point and removes it.
    void getUndo();
    // Removes every undo folder of the user folder; when the window closes.
    void clearUndo();
    // Removes the point of the level; the later ones move down by one. A point that
    // cannot be removed stays, with every level as it was, and the user is told.
    void RemoveUndoPoint(int level);
    // The timeline's load button: the current work kept as a point first when it has
    // changed enough, then the point of the level loaded (none for a negative level).
    // When that point cannot be written nothing is loaded, and the user is told.
    void LoadTimelineEntry(int level);
    // An empty path asks for the project in the open dialog.
    void openProject(QString FilePath);
    void openProject() { openProject(QString()); }
    void openProjectFromAction();
    void exampleProject();
    // The history viewer, run modally; the entry chosen in it is loaded.
    void historyShow();
    void restoreDefaultWindowState();
    void resetWindowState();
    // A work dock brought to the front selects its view mode (1 to 4).
    void dockVisibilityChanged(bool visible);

    // ---- Commands
    void exit() override;
    void ExitWithoutSaveQuestion() override;
    void statistic();
    void showInfoClicked();
    // An empty path asks for one; bSendTo marks the hand-over to an external program
    // (nothing is remembered and the preview question names it).
    void saveResultImage(const QString &FilePath, bool bSendTo) override;
    void saveResultImage(QString FilePath);
    void saveResultImage();
    void loadImageFromAction();
    void frameColorClicked(bool bAmbient);

    // ---- Send-to: the result saved and handed to another program
    void saveResultImageAndSendTo(QString ExternalEditor, bool useOriginalPath, QString format);
    // To the options' selected external editor.
    void sendResultImageTo();
    void sendResultImageToAction();
    // The send-to submenu's entries: editor slot n - 1 becomes the selected one.
    void sendResultImageToNo1Action();
    void sendResultImageToNo2Action();
    void sendResultImageToNo3Action();
    void sendResultImageToNo4Action();
    void sendResultImageToNo5Action();
    void sendResultImageToNo6Action();
    void sendResultImageToNo7Action();
    void sendResultImageToNo8Action();
    void sendResultImageToNo9Action();
    void sendResultImageToNo10Action();
    void sendResultImageToNo11Action();
    void sendResultImageToNo12Action();
    // The same without the filter plug-in check; reached through the meta-object only.
    void sendResultImageToNo1();
    void sendResultImageToNo2();
    void sendResultImageToNo3();
    void sendResultImageToNo4();
    void sendResultImageToNo5();
    void sendResultImageToNo6();
    void sendResultImageToNo7();
    void sendResultImageToNo8();
    void sendResultImageToNo9();
    void sendResultImageToNo10();
    void sendResultImageToNo11();
    void sendResultImageToNo12();
    // To the sibling program chosen in the tool bar's box.
    void sendResultImageToSorvane();
    void SelectedSorvaneComboBoxChanged(int index);

    // ---- Clipboard and printing
    void clipboardResultImage();
    void printResultImage();

    // ---- Information menu, logo button and resets
    void about();
    void homepage();
    void OpenHomepage() override;
    void updateCheckOnMenu();
    void brennickLogo();
    void resetInterfaceSettings();
    void resetGfxCalcSettings();
    // A series of 3 to 11 images written from the shown one; an empty path asks for it.
    void createExposureSeries();
    void createExposureSeries(QString FilePath);
    // The series tools as the exposure dock asks for them; the analysis is counted.
    void analyseExposureSeries();
    void removeUnused();

    // ---- The before-and-after animation of the post-processing dock's web-animation
    // panel: quality is the JPEG quality of the frames, author and title make the page's
    // headline and the movie's caption.
    // A folder with the frames and "Web.html", opened in the browser.
    void SaveWebAnimation(int quality, QString author, QString title) override;
    // A QuickTime movie of 800 x 600 pixels, opened with the desktop's player.
    void SaveAnimationMovie(int quality, QString author, QString title) override;

    // ---- The batch window; each ends with the window closed and the document it chose
    // loaded, or an empty document. A cancelled save question opens nothing.
    void batchProcessing();
    // Batch processing that saves the fused 32-bit HDR images.
    void batchProcessingHDR32();
    // The batch window as image browser.
    void exposureSeriesBrowse();
    // The RAW adjustment module on the current document, with an undo point first when the
    // options ask for one ("RAW-Modul..." in the Extras menu).
    void rawModule();
    // The Extras menu's command for it, enabled while a series with an exposure is loaded.
    QAction *CreateRawModuleAction();

    // ---- Image stacking: stacks the frames the user picks and offers to load the saved
    // result as a new single image. No menu entry or tool-bar button leads here.
    void loadAndStackImages();

    // ---- Tool windows and docks
    void shortcut();
    void rawformat();
    void rawDevelopment();
    // Opens the RAW development window modally; true when it was left with Continue.
    bool OpenRAWDevelopmentWindow();
    // Before a new list of exposures is loaded without a series: false when the RAW
    // development window was shown and left without Continue, which abandons the load.
    bool ConfirmRAWDevelopmentBeforeLoad();
    void benchmark();
    // The colour module over the current post-processing result ("Farbmodul..." in the
    // Extras menu); without a result only a notice shows. Closing it changes nothing.
    void colourModule();
    QAction *CreateColourModuleAction();
    // Opens the measuring module over the post-processing result; without one, says so.
    void measuringModule();
    void sequencePlayer();
    void panoramaView();
    void presetCombineClicked();
    void help();
    void showWelcomeWindow();
    void OnCompareWindowAct();
    void OnCompareWindowClosed();
    void OnTimelineWindowAct();
    void OnTimelineWindowClosed();
    void showExifClicked();
    void exifDockClosed();
    void showHistogramClicked();
    void histogramDockClosed();
    void showFullscreenClicked();
    // Part of the slot interface with nothing behind them.
    void brushOpacitySliderUpdated() {}
    void brushSliderUpdated() {}
    void weightDrawQuit() {}
    void SetPaintPanoramaActionByMode() {}
    void setDefaultTonemappingStyleMode() {}
    void showInitialTonemappingStyleModeWindow() {}
    void showInitialTonemappingStyleModeWindowFromMenu() {}
    void setDefaultGrainEngineMode() {}
    void showInitialGrainEngineModeWindow() {}
    void showInitialGrainEngineModeWindowFromMenu() {}
    void loadVideo(QString, bool) {}
    void loadVideo(QString) {}
    void loadVideo() {}
    void saveVideo(QString) {}
    void saveVideo() {}
    void editWeightMapsAction(bool) {}
    void editWeightMapsAction() {}
    void resetTMSTyleSettings() {}
    void resetGrainEngineModeSettings() {}
    void htmlhelp() {}
    void onlineStatistic() {}
    void paintColorSelect() {}
    void paintBrush() {}
    void paintStamp() {}
    void paintSoften() {}
    void paintFlat() {}
    void paintErase() {}
    void paintSizeSelect() {}
    void paintSizePlusMinus() {}
    void paintPanoramaClicked() {}
    void paintDeGhostFull() {}
    void paintEraseFull() {}

    // ---- Exposure editing, asked for by the exposure dock
    void activateExposure(CExposure *pExposure, bool bActive);
    void syntheticExposure(CExposure *pExposure);
    void deleteExposure(CExposure *pExposure);
    void globalWeightChanged(CExposure *pExposure, float fGlobalWeight);
    void synExposureValueChanged(CExposure *pExposure, float fExposureValue);
    void InvertExposureOrder() override;
    // Activates every n-th exposure (from the first) and deactivates the others.
    void SkipImages(int n) override;
    void ActivateAllExposures() override;
    void RefreshExposureDock() override;
    // The exposure box's hand-overs: the post-processing dock runs the painter on the
    // transfer buffer.
    void OpenSelectivePainter(bool showTransferWindow, bool showTransferDirect) override;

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
    void properties();
    // The histogram drawn large in the image view.
    void showHistogram();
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
    // The crop window's selection as a pixel rectangle of at least 500 x 500 pixels (as
    // far as the series reaches): 0 when it was that large, -9 when it was widened, -2
    // without crop data or series (then 0, 500, 0, 500). Null outputs are skipped.
    qint32 CalcCropRectCoordsFromCropData(SCropData *CropData, qint32 *x1, qint32 *x2, qint32 *y1, qint32 *y2);
    // Crops the series to that rectangle, telling the user when it had to be widened.
    void CropExposureSeriesFromCropData(SCropData *CropData);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    // Every exposure of the series as a TIFF file of its own, then opened in the
    // selected external editor; an empty path asks for one.
    void exportExposureSeries(QString FilePath);
    void exportExposureSeries();
    // The replies of the update check.
    void getDownloadedVersionText();
    void getDownloadedStatText();

private:
    // ---- Composition, in the order of construction
    void CreateStatistics();
    void CreateOptions();
    // Tells the user, once the window shows, that "options.ini" was damaged and which
    // lines its reading passed over.
    void ShowOptionsFileDamage();
    // Actions, menus and tool bars.
    void CreateCommands();
    void createActions();
    void createMenus();
    // The exposure, HDR operator, EXIF, histogram, post-processing and presets docks.
    void CreateWorkDocks();
    void CreateStartScreen();
    void CreateInfoDocks();
    void CreateToolWindows();
    // The benchmark, shortcut overview, style, style preset and welcome windows.
    void CreateInfoWindows();
    void CreateHistoryView();
    void CreateImageView();
    void CreateFileDialogFilters();
    void CreateToolBars();
    void CreateShortcuts();
    // The start page into both information docks, whose links run the window's commands.
    void ShowStartPage();
    // The start page's links: opening an image, a project or a recent project.
    void StartPageLinkClicked(const QUrl &link);
    // Projects the user opened or saved, newest first; only files that still exist.
    QStringList RecentProjects() const;
    void AddRecentProject(const QString &path);
    // Offers the recovery project when there are no arguments, then hands the text to
    // the load dispatcher.
    void LoadStartDocument(const QString &arguments);
    // The project file whose work the recovery project holds, as SaveRecoveryProject noted
    // it; empty when there is none or the file is gone.
    QString RecoveredProjectFile() const;
    // A recovery project of CommitSessionData's that the work has since outgrown (the window
    // closes with the work saved or discarded) is removed, so that the next start does not
    // offer older work.
    void DropSessionRecoveryProject();
    // What writes of an earlier run that never ended left in the program's folders; called
    // once the recovery project has been offered (and loaded) as the crash left it.
    void RemoveLeftoversOfCrashedWrites();

    // Enables a command, unless what it calls is not built yet: such commands stay
    // disabled rather than do nothing.
    void SetCommandEnabled(QAction *action, bool enabled);
    // The actions that a shown document enables.
    QList<QAction *> ResultActions() const;
    // The exposure stage: the exposure dock is visible.
    bool IsExposureStage() const;
    // The series image of the current mode with its size; null and 0 x 0 without one.
    uint16_t *SeriesImageOfMode(int *width, int *height) const;
    // The result picture of the current stage and mode: the series image in the exposure
    // stage, else the post-processing result when it has the series image's size; null
    // and the size otherwise.
    const uint16_t *ResultPixelsOfMode(int *width, int *height) const;
    // The save-result dialog's work; true when the file was written.
    bool WriteResultImage(QString FilePath, bool bSendTo);
    // The series' proposed file name (at most 30 characters), else "MyImage" translated.
    QString ResultBaseName() const;
    // Where a save dialog for results opens: the options' results folder, else the folder
    // last chosen, else the master picture's folder (never the program's own folder).
    QString ResultSaveFolder() const;
    // The save dialog of image files, through the shared save step: a typed ending that
    // the writer knows chooses the format itself, any other name gets the chosen filter's
    // first ending. filesWritten: the files a save to the path writes, when not the path
    // alone; sourcePictures: pictures besides the document's that the question names;
    // keepTypedEnding: a name typed with any ending keeps it (the writer then says when it
    // cannot write that format) and only a name without one is completed.
    // Empty when cancelled; *filter is the preselected filter, then the chosen one.
    QString AskImageSavePath(const QString &caption, const QString &start, const QString &filters, QString *filter,
                             const std::function<QStringList(const QString &)> &filesWritten = {},
                             const QStringList &sourcePictures = {}, bool keepTypedEnding = false);
    // ---- Save dialogs
    // The image save dialog of the secondary pictures; sourceFolderFirst: during a
    // plug-in hand-over it opens in the host's source folder. Empty when cancelled.
    QString AskImageFileName(const QString &caption, const QString &preselectedFilter, const QString &proposedName,
                             bool sourceFolderFirst);
    // Writes a grey RGB16 picture, each pixel's three channels grey(pixel), under a
    // progress display with the message and the title (translation keys).
    void SaveGreyPicture(const QString &path, int width, int height, const std::function<uint16_t(size_t)> &grey,
                         const char *message, const char *title);
    QString CurveFileFolder() const;
    // ---- Update check and resets
    // Asks the installation's server for the version file and the statistics text.
    void StartDownloads();
    // More time than a reply may take has passed since the window was built.
    bool IsDownloadReplyLate() const;
    // The security query of a reset, while the options want one; true to go on.
    bool ConfirmReset(const QString &title, const QString &question);

    // ---- Before-and-after animation
    // The picture before post-processing and the result of the current mode, of one
    // size; false (with a message when the result is missing) when there are none.
    bool AnimationSources(const uint16_t **before, const uint16_t **result, int *width, int *height);
    QString AnimationStartFolder() const;
    // ---- Image stacking
    // Writes one answer of the stacking questions into "laststackingoptions.ini" as soon as
    // it is given (into an emptied file when fresh); a file that cannot be written whole
    // stays as it was, and the user is told.
    void StoreStackingAnswer(const QString &key, int value, bool fresh = false);
    // The save loop of the stacked result; the path of the last file saved, empty when none.
    QString SaveStackedResult(const uint16_t *image, const float *imageFloat, int width, int height,
                              const QString &masterPath, int frameCount, int kind, const QStringList &frames);
    // ---- Batch window
    // Runs the batch window in the mode and loads its outcome.
    void RunBatchWindow(int browserMode, int hdr32Mode);
    // The box for a command whose window this version does not have.
    void ShowNotAvailable(const QString &text);
    // The Extras menu's "Messmodul..." command.
    QAction *CreateMeasuringModuleAction();
    // ---- Addons (the table is read once, here; imports and removals wait for a restart)
    void AddonLoadAllInformation();
    void RemoveUnusedAddonFiles();
    void LoadAddons();
    void importAddonClicked();
    void infoAddonClicked();
    void removeAddonClicked();
    // A one-button box of the addon commands.
    void ShowAddonNotice(bool warning, const QString &title, const QString &text, bool richText = false);
    // ---- Send-to
    void LoadAllProductSeriesIniInformation();
    void LoadSelectedSorvaneProgram();
    void SaveSelectedSorvaneProgram();
    // Editor slot 0..11 becomes the selected one, then the result goes to it; with
    // fromMenu the filter plug-in mode refuses first.
    void SendToEditorSlot(int slot, bool fromMenu);
    // The box shown while an example project is open; true when it was shown.
    bool RefuseExampleProjectExport();
    // The options' program chooser for the selected editor slot; the options are stored
    // when a program was chosen. The selected editor afterwards, empty when none.
    QString AskForSelectedEditor();
    // A warning box of the main window with its one "Ok" button.
    void ShowWarningBox(const QString &title, const QString &text);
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
    // ---- Requests from outside, kept while work is under way
    // Keeps the request, behind those that came before it, until no work is under way.
    void DeferOutsideRequest(const char *name, std::function<void()> call);
    // Looks every 100 ms whether what waits can be served.
    void WatchOutsideRequests();
    // Runs the oldest request that waits once the work under way has ended, one per look,
    // so that each runs as it would have alone; at the end of the session it first asks
    // that work to end.
    void ServeOutsideRequests();
    // Asks the work under way to end through its own abort and closes the modal window on
    // top as cancelled (a progress window goes with its work); a progress window's
    // continue prompt is answered.
    void EndWorkForTermination();
    // The work has ended: the recovery project, the window closed, terminationFinished.
    void FinishTermination();
    // A drop's files, once no work is under way.
    void OpenDroppedUrls(const QList<QUrl> &urls);
    void setProgress(int step, float fraction) override;
    void addProgressMessage(int step, const QString &text, int severity, float progress) override;
    void ShowResultPicture();
    // The histogram dock's picture size.
    QSize HistogramSize() const;

    // ---- Projects
    // Connects the project commands and enables the example projects that exist.
    void ConnectProjectCommands();
    void ConnectUndoCommands();
    // The estimate of the oldest points to remove under the limits; -1 when none.
    int CountUndoPointsToRemove(int maxLevels, double minFreeGB) const;
    void SetUndoPoint() override { setUndo(); }
    void SetUndoPointBefore(EUndoBefore tool) override;
    // The timeline's entries after a project brought its undo points back.
    void RestoreTimelineEntries();
    // After a new result: the highlight of a freshly written point goes.
    void ResetTimelineHighlights();
    // Empties the document; with askSave, after the save question (false when cancelled).
    bool ResetDocument(bool askSave);
    // The tool windows of the document, closed by the reset before anything else.
    void CloseDocumentWindows();
    // Those of the windows of CreateInfoWindows that are open (the benchmark as if left).
    void CloseInfoWindows();
    // The save question before the work is replaced, when it has unsaved changes and
    // the questions are on; false when the work is to stay.
    bool MayDiscardWork();
    // Why the project at the path cannot be opened; empty when it can.
    QString ProjectOpenRefusal(const QString &path) const;
    void ShowProjectRefusal(const QString &text);
    // Removes the point of the level without a word; false, with the folders and the
    // levels as they were, when its folder could not be taken out of the row: refusal
    // (when given) then tells the user which point stayed and why.
    bool TakeOutUndoPoint(int level, QString *refusal = nullptr);

    // ---- What the document model asks of the window
    // A calculation of a new result is a change of the work, unless a step that only
    // looks at the work holds a view-only scope; the mark counts the change itself.
    void enableSaveProject() override { MarkWorkChanged(); }
    int advanceRunCounter() override { return m_iChangeCount; }
    int projectPackMode() const override { return m_iSaveMode; }
    QString pluginSourceApplication() const override { return m_sImportApplication; }
    bool imageViewSize(int *width, int *height) const override;
    void refreshCompareDockAfterHDR() override;
    bool UpdateCompareDockIfVisible() override;
    void reportUsageEvent(const QString &key) override { ReportUsageEvent(key); }
    // The protection masks of the toning, virtual-detail, grain and optimiser passes.
    void calcPresetMask(CExposureSeries *series, uint16_t *image, int width, int height, int fullWidth,
                        int fullHeight, int code) override;
    // Makes the series the document (the previous one is deleted) and shows it; its image
    // is calculated first with calculate, else it has one.
    void TakeExposureSeries(CExposureSeries *series, bool calculate);

    // ---- The central view (no-ops while the window has none)
    bool HasImageView() const override;
    bool HasCurrentExposureSeries() const override { return m_pExposureSeries != nullptr; }
    QStringList SourcePicturePaths() const override;
    int CurrentExposureCount() const override;
    // Under a progress display the series' exposures developed with the block, then the
    // HDR image and the post-processing calculated anew.
    void ApplyRawModuleData(const SRawModuleData &values) override;
    bool HasCurrentPostProcessingSet() const override { return m_pCurrentPostProcessing != nullptr; }
    void UpdateImageViewFrameColor() override;
    void OnSwapImage(bool showSource) override;
    QPixmap GetSourcePixmap() override;
    QPixmap GetCurrentPixmap() override;
    void MarkWorkChanged() override;
    bool IsGreyPreview() const override;
    QSize CurrentSeriesSize(bool previewSize) const override;
    void UpdateRadar(float x, float y) override;
    bool IsPointerOverImageView() const override;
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
    void TogglePreviewModeButton() override;
    void SaveImageViewState() override;
    void RestoreImageViewState() override;
    bool IsPreviewModeButtonVisible() const override;
    // Recalculates the current post-processing even when no setting changed, also with
    // real-time mode off.
    void RefreshPostProcessingForced();
    // The frame of the four geometry transforms: progress, counter, the series
    // operation, the same transform of the selective painter's masks, then the
    // recalculation.
    void TransformSourceImages(uint32_t step, const char *title, const char *counter,
                               int (CExposureSeries::*operation)(), void (CSelectivePainter::*masks)());
    void fitToScreenIfPending() override { FitToScreenIfPending(); }

    // In the post-processing stage the preset previews stop until the next recalculation
    // restarts them.
    void StopPresetPreviewsInPostProcessing();
    // Runs a tool window with the preset previews stopped in the post-processing stage.
    void RunWithPreviewsPaused(const std::function<void()> &run);
    // The exposure is one of the current series.
    bool IsExposureOfSeries(const CExposure *exposure) const;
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
    bool m_bWorkChanged = false; // HasUnsavedChanges
    bool m_bUndoSaved = false;
    bool m_bIsActualProjectUndo = false; // while an undo point's project is written
    bool m_bLoadingUndoPoint = false;    // while an undo point's project is read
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
    // The warning before a video conversion shows until it was accepted once.
    bool m_bVideoWarningArmed = true;
    bool m_bGreyPreview = true;
    bool m_bRunInProgress = false;
    bool m_bFirstBatchProcessing = true; // the information box shows on the first call of a run
    struct SDeferredRequest {
        const char *name;
        std::function<void()> call;
    };
    std::vector<SDeferredRequest> m_DeferredRequests;
    // What arrived from outside while work was under way, oldest first; looked at every
    // 100 ms.
    std::deque<SDeferredRequest> m_PendingOutsideRequests;
    QTimer *m_pOutsideRequestTimer = nullptr;
    bool m_bCloseRequested = false; // a close that came during work, repeated after it
    // The save question's switch as it was before a close without it, while that close is
    // tried (also while it waits for work under way); -1 when none is.
    int m_iAskSaveBeforeExit = -1;
    // Gives the save question its switch back once the close without it has been tried.
    void EndExitWithoutSaveQuestion();
    bool m_bFreeOnLastLook = false;
    bool m_bServingOutsideRequest = false;
    bool m_bTerminationRequested = false;
    bool m_bFinishingTermination = false; // the recovery project and the close under way
    bool m_bSessionRecoveryWritten = false; // CommitSessionData wrote the recovery project
    double m_dTerminationStamp = 0.0;     // when the end of the session was asked for
    // A tool window that refused the close at the end of the session, and since when.
    QPointer<QWidget> m_pRefusingTool;
    double m_dRefusingSince = 0.0;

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
    CMeasuringModule *m_pMeasuringModule = nullptr;
    CSelectivePainter *m_pSelectivePainter = nullptr;
    CSRCompareWindow *m_pSRCompareWindow = nullptr;
    CTextureSelector *m_pTextureSelector = nullptr;
    HDRStatisticWindow *m_pStatisticWindow = nullptr;
    HDRBenchmarkWindow *m_pBenchmarkWindow = nullptr;
    CColorModule *m_pColourModule = nullptr; // made at its first opening
    CCropWindow *m_pCropWindow = nullptr;
    HDRBatchWindow *m_pBatchWindow = nullptr;
    HDRPresetCombineWindow *m_pPresetCombineWindow = nullptr;

    // ---- Frame and controls
    HDRImagePreview *m_pImagePreview = nullptr; // central widget
    QToolBar *m_pToolBar = nullptr;
    QToolBar *m_pToolBarImage = nullptr;
    // Keys of "shortcuts.ini" (category "Other"); null when not configured.
    QShortcut *m_pZoomInShortcut = nullptr;
    QShortcut *m_pZoomOutShortcut = nullptr;
    QShortcut *m_pZoomFitToScreenShortcut = nullptr;
    QShortcut *m_pZoomActualSizeShortcut = nullptr;
    QShortcut *m_pRealtimeModeShortcut = nullptr;
    QShortcut *m_pMagnifierLockShortcut = nullptr;
    // Alive only while the shortcuts are read.
    CShortcutManager *m_pShortcutManager = nullptr;
    // The keys of the windows built on first use, read with all the others at start.
    std::unique_ptr<CSePa_ShortcutKeys> m_pSelectivePainterKeys;
    std::unique_ptr<SRawModuleShortcutKeys> m_pRawModuleKeys;
    std::unique_ptr<ColorModule::SColorModuleShortcutKeys> m_pColourModuleKeys;
    // Their places among the project's participants, taken at start where the parts stood
    // when they were built with the window.
    std::unique_ptr<CProjectPlace> m_pRawModulePlace;
    std::unique_ptr<CProjectPlace> m_pSelectivePainterPlace;
    // Off once the window is being destroyed: nothing is built on demand any more.
    bool m_bBuildOnDemand = true;
    // The window has been shown (the start-up shows it after the splash).
    bool m_bShownOnce = false;
    // The hidden-interface mode: what it hid, to show again when it ends.
    QRect m_rectNormalGeometry;
    bool m_bNormalGeometryMaximized = false;
    std::array<bool, 10> m_bVisibleBeforeFullscreen{};
    std::array<bool, 6> m_bEnabledBeforeFullscreen{};

    // ---- Commands, children of the window
    QAction *newProjectAct = nullptr;
    QAction *openProjectAct = nullptr;
    std::array<QAction *, 3> exampleActs{}; // example projects 1 to 3
    QAction *saveProjectAct = nullptr;
    QAction *saveProjectAsAct = nullptr;
    QAction *loadImageAct = nullptr;
    QAction *exposureSeriesBrowseAct = nullptr;
    QAction *batchProcessingAct = nullptr;
    QAction *batchProcessingHDR32Act = nullptr;
    QAction *historyShowAct = nullptr;
    QAction *saveResultImageAct = nullptr;
    QAction *printResultImageAct = nullptr;
    QAction *clipboardResultImageAct = nullptr;
    QAction *sendResultImageToSorvaneAct = nullptr;
    QAction *sendResultImageToAct = nullptr;
    std::array<QAction *, 12> sendResultImageToNoActs{}; // external editors 1 to 12
    QAction *createExposureSeriesAct = nullptr;
    QAction *analyseExposureSeriesAct = nullptr;
    QAction *removeUnusedExposuresAct = nullptr;
    QAction *setUndoAct = nullptr;
    QAction *getUndoAct = nullptr;
    QAction *timelineWindowAct = nullptr;
    QAction *sequencePlayerAct = nullptr;
    QAction *panoramaViewAct = nullptr;
    QAction *compareWindowAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *postProcessingAct = nullptr;
    QAction *rawDevelopmentAct = nullptr;
    QAction *rawModuleAct = nullptr;
    QAction *restoreDefaultWindowStateAct = nullptr;
    QAction *propertiesAct = nullptr;
    QAction *resetInterfaceSettingsAct = nullptr;
    QAction *resetGfxCalcSettingsAct = nullptr;
    QAction *homepageAct = nullptr;
    QAction *statisticAct = nullptr;
    QAction *benchmarkAct = nullptr;
    QAction *colourModuleAct = nullptr;
    QAction *measuringModuleAct = nullptr;
    QAction *updateCheckAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *shortcutAct = nullptr;
    QAction *rawformatAct = nullptr;
    QAction *showInfoAct = nullptr;
    QAction *showExifAct = nullptr;
    QAction *showHistogramAct = nullptr; // tool bar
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
    // The tool bar's places of the logo button and the sibling box, made once, so that
    // refilling the bar never gives a widget a second owner.
    QAction *m_pLogoButtonAction = nullptr;
    QAction *m_pSorvaneComboAction = nullptr;
    // Reached only through sendResultImageToAct.
    QMenu *sendResultImageToMenu = nullptr;
    // The sibling programs of the product family, in the order of the tool bar's box:
    // their names and the executables started.
    QStringList m_sFamilyProgramNames;
    QStringList m_sFamilyProgramPaths;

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
    // The damaged lines of "options.ini" found at start-up, until the user has been told.
    QString m_sOptionsFileDamage;
    QString m_sUserDataPath;
    CAddonTable m_Addons;
    // The description names imported and removed in this run, most recent last.
    QStringList m_AddonsImported;
    QStringList m_AddonsRemoved;
    // Set once the texture catalogue has been loaded; never cleared.
    bool m_bTexturesLoaded = false;
    bool m_bTexturesLoading = false;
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
    // The update check: its two requests, the last version text, the notice it gave and
    // the news for the logo button.
    FileDownloader *m_pVersionDownloader = nullptr;
    FileDownloader *m_pStatDownloader = nullptr;
    QString m_sDownloadedVersionText;
    QString m_sUpdateInfoText;
    QString m_sNewsText;
    uint32_t m_uStartTime = 0; // UTC seconds
    uint32_t m_uCloseTime = 0;
    double m_dInitDoneStamp = 0.0;
};

// The one main window; set first thing in its constructor, null before and after.
extern HDRMainWindow *g_pMainWindow;
