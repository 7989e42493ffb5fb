#pragma once
// What the foundation reaches through the main window: the info action, the window
// geometry, the interface style and the file-dialog memory, and the docks that a style
// switch refreshes. The main window derives from this interface and registers itself in
// g_MainWindowHooks as soon as its constructor begins.

#include "foundation/file_dialog_memory.h"
#include "foundation/interface_style.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CGeometryPainter;
class CSelectivePainter;
class CSRCompareWindow;
class CStencilPainter;
class HDRAlgorithmBrowser;
class HDRGradientWindow;
class QAbstractSlider;
class QAction;
struct SRawModuleData;
class QPixmap;
class QSize;
class QString;
class QWidget;
class IOperatorDockStyle;
class IPostProcessingDockStyle;
class IPresetsDockStyle;

class IMainWindowHooks : public CInterfaceStyle, public CFileDialogMemory
{
public:
    ~IMainWindowHooks() override = default;

    virtual QWidget *MainWindowWidget() = 0;
    // Checkable; checked means that the info dock is shown.
    virtual QAction *InfoAction() = 0;

    // Sets the info action without signals, then shows the info dock exactly when the
    // action is enabled and checked.
    virtual void SetInfoShown(bool shown);
    virtual void showInfoClickedExternal(bool show);
    virtual void infoDockClosed();

    // The docks and views a style switch refreshes; null or false while absent.
    virtual IOperatorDockStyle *OperatorDockStyle() { return nullptr; }
    virtual IPresetsDockStyle *PresetsDockStyle() { return nullptr; }
    virtual IPostProcessingDockStyle *PostProcessingDockStyle() { return nullptr; }
    virtual bool HasImageView() const { return false; }
    // Repaints the central image view, when there is one.
    virtual void RepaintImageView() {}
    virtual bool HasCurrentExposureSeries() const { return false; }
    // The files the document's pictures were loaded from (every exposure's, a video's):
    // the save dialogs name them before one is replaced.
    virtual QStringList SourcePicturePaths() const { return QStringList(); }
    // The number of exposures of the current series; 0 without one.
    virtual int CurrentExposureCount() const { return 0; }
    // Develops every exposure of the current series with the RAW module's value block,
    // then recalculates; nothing without a series.
    virtual void ApplyRawModuleData(const SRawModuleData & /*values*/) {}
    virtual bool HasCurrentPostProcessingSet() const { return false; }
    // The image view's frame colour with its current ambient setting.
    virtual void UpdateImageViewFrameColor() {}
    virtual void updateExposureDisplay(bool, bool, bool) {}
    // Repaints the compare view when its dock is visible; true when it did.
    virtual bool UpdateCompareDockIfVisible() { return false; }
    virtual void OnSwapImage(bool /*showSource*/) {}

    // ---- What the image view asks of the main window. The defaults stand for a window
    // without a document: nothing to recalculate, transform, save or show.
    virtual void previewModeToggled(bool /*enabled*/) {}
    virtual void realTimeModeToggled(bool /*enabled*/) {}
    virtual void refreshClicked() {}
    virtual void OnImageCrop() {}
    virtual void Mirror() {}
    virtual void Flip() {}
    virtual void RotateLeft() {}
    virtual void RotateRight() {}
    // An empty path asks the user for the file.
    virtual void saveResultImage(const QString & /*path*/, bool /*flag*/) {}
    // The unprocessed source picture and the picture normally shown; null without a series.
    virtual QPixmap GetSourcePixmap();
    virtual QPixmap GetCurrentPixmap();
    // The work changed (what a project of it stores): enables saving the project, adds 1
    // to the change count (above 2 the timeline entries lose their highlight) and
    // refreshes the caption; nothing while a view-only scope is held (view_only_work.h).
    virtual void MarkWorkChanged() {}
    // Set from the start of a project reset until the preset previews restart: the view
    // then paints its picture in grey.
    virtual bool IsGreyPreview() const { return false; }
    // The current series' width and height at preview or at full size; empty without one.
    virtual QSize CurrentSeriesSize(bool previewSize) const;
    // Moves the post-processing dock's magnifier to (x, y) in 0..1; nothing without the dock.
    virtual void UpdateRadar(float /*x*/, float /*y*/) {}
    // The cursor is on the main view's picture (between its enter and leave events).
    virtual bool IsPointerOverImageView() const { return false; }
    // Usage events ("0303_BorderPixel", ...); nothing is reported.
    virtual void ReportUsageEvent(const QString & /*key*/) {}

    // The user data folder, absolute and ending with "/"; empty while there is none.
    virtual QString GetUserDataPath() const { return QString(); }
    // Addon records 0..127: whether one is active, and the file name of its operator
    // catalogue below "Addons/xml/" in the user data folder (empty when it has none).
    virtual bool IsAddonActive(int /*index*/) const { return false; }
    virtual QString GetAddonOperatorXml(int /*index*/) const;
    // The text the addon's preset files in "Addons/settings/" of the user data folder
    // begin with; empty when it has none.
    virtual QString GetAddonPresetsPrefix(int /*index*/) const;

    // The texture slot the user picks for a texture parameter's slider in the texture
    // selector (its value when nothing is picked); -1 while there is no selector.
    virtual int SelectTexture(QAbstractSlider * /*slider*/) { return -1; }
    // Adds to a usage counter; false while there are no statistics.
    virtual bool addStatistic(const QString & /*counter*/, int /*amount*/) { return false; }
    // The maker's home page in the web browser.
    virtual void OpenHomepage() {}
    // ---- What the docks' tools ask of the document: RGB48 pictures (6 bytes a pixel),
    // valid until the next calculation; null and 0 x 0 without a series.
    // The picture shown as the result, the master exposure's picture (both at the size of
    // the preview mode) and the post-processing result buffer.
    virtual uint16_t *GetCurrentImage(int *width, int *height) const;
    virtual uint16_t *GetMasterImage(int *width, int *height) const;
    // The current series' own image at the size of the preview mode.
    virtual uint16_t *GetSeriesImage(int *width, int *height) const;
    virtual uint16_t *GetPostProcessingResult(int *width, int *height) const;
    // The post-processing result as the screen shows it, with the focus-peaking marks,
    // which nothing written to a file or handed on may carry; for views only.
    virtual const uint16_t *GetScreenResult(int *width, int *height) const
    {
        return GetPostProcessingResult(width, height);
    }
    // Writes an RGB48 picture through the image writer with the master file's metadata;
    // quality 100 takes the options' JPEG quality. False when nothing was written.
    virtual bool SaveImageFile(const QString & /*path*/, const uint16_t * /*image*/, int /*width*/, int /*height*/,
                               int /*quality*/)
    {
        return false;
    }
    // The series' HDR image calculated anew (as after a change of its exposures).
    virtual void RecalcHDRImage() {}
    // Brackets a calculation made outside the main window's own: the preset previews
    // wait for it, as they do for the window's calculations. Calls nest.
    virtual void PausePresetPreviews() {}
    virtual void ResumePresetPreviews() {}
    // Saves an undo point of the current state.
    virtual void SetUndoPoint() {}
    // The tools before whose opening the options can ask for an undo point.
    enum class EUndoBefore { RawDevelopment, StencilPainter, SelectivePainter };
    // Saves an undo point when the options ask for one before the tool; called first
    // thing when the tool is opened.
    virtual void SetUndoPointBefore(EUndoBefore /*tool*/) {}
    // The web animation and movie exports of the current result (JPEG quality 10..100).
    virtual void SaveWebAnimation(int /*quality*/, QString /*author*/, QString /*title*/) {}
    virtual void SaveAnimationMovie(int /*quality*/, QString /*author*/, QString /*title*/) {}
    // The one variant browser; null while there is none.
    virtual HDRAlgorithmBrowser *AlgorithmBrowser() { return nullptr; }
    // The painters and the gradient presets of the geometry shapes; null while absent.
    virtual CGeometryPainter *GeometryPainter() { return nullptr; }
    virtual HDRGradientWindow *GradientWindow() { return nullptr; }
    virtual CStencilPainter *StencilPainter() { return nullptr; }
    virtual CSelectivePainter *SelectivePainter() { return nullptr; }
    // The compare window of an original and its processed image; null while absent.
    virtual CSRCompareWindow *SRCompareWindow() { return nullptr; }
    // Ends the grey picture of a project reset: the view shows the processed picture.
    virtual void ClearGreyPreview() {}
    // The post-processing stage is in front (its command "Tonemapping/Post-Processing" is
    // checked).
    virtual bool IsPostProcessingStageActive() const { return false; }

    // ---- What the post-processing dock asks of the main window (the shown result and the
    // pipeline's result buffer are the images above).
    // Toggles the view's preview-mode button, which recalculates at the other size.
    virtual void TogglePreviewModeButton() {}
    virtual void SaveFocusPeakingMask(int /*width*/, int /*height*/, const uint16_t * /*picture*/) {}
    // ---- What the selective painter asks of the main window.
    // Asks for a file ("Maske speichern") and writes the mono16 mask as a grey picture.
    virtual void SaveMask(int /*width*/, int /*height*/, const uint16_t * /*mask*/) {}
    // The filter of the open-image dialog; empty without a main window.
    virtual QString ImageFileFilter() const { return QString(); }
    // Hands the result back to the host whose plug-in started the program.
    virtual void SendResultToPluginHost() {}
    // Closes the main window, which ends the program.
    virtual void exit() {}
    // The same without the save question, for that close only: a close that does not
    // happen gives the question back.
    virtual void ExitWithoutSaveQuestion() {}
    // The curve-file dialogs of the position picker; empty when cancelled.
    virtual QString SelectCurveFileToLoad();
    virtual QString SelectCurveFileToSave();

protected:
    QWidget *StyleSheetHost() override { return MainWindowWidget(); }
    void RefreshImageViewFrame() override { UpdateImageViewFrameColor(); }
    void RefreshOperatorDock() override;
    void RefreshPresetsDock() override;
    void RefreshPostProcessingDock() override;
    void RefreshCompareDock() override;
    void RefreshShownImage() override;
};

// Null until the main window exists.
extern IMainWindowHooks *g_MainWindowHooks;
