#pragma once
// The post-processing dock: where the user assembles the operator stack and sets the
// special areas of the monochrome conversion. Most areas keep no settings of their own:
// the pipeline asks the dock's queries at every run, which read the controls as they
// stand, so a slot only marks the current settings as changed and asks the main window
// for a new result (the recalculation round-trip, RecalculateAfterChange).
//
// The member definitions are split by concern:
//   post_processing_dock.cpp           construction, area conventions, the round-trip,
//                                      the current settings
//   post_processing_dock_catalogue.cpp the operator catalogue, its two list sections and
//                                      their filters
//   post_processing_dock_stack.cpp     the selected filters group, the stack slots and
//                                      the editing mode
//   post_processing_dock_grey.cpp      the grey conversion area
//   post_processing_dock_film.cpp      the global intensity and the film type area
//   post_processing_dock_protection.cpp the list of protection masks
//   post_processing_dock_optimizer.cpp the optimizer assistant and its learned trends
//   post_processing_dock_color_tones.cpp the colour tones area
//   post_processing_dock_virtual_detail.cpp the virtual detail area
//   post_processing_dock_grain.cpp     the film grain area
//   post_processing_dock_focus_peaking.cpp the focus peaking area
//   post_processing_dock_hsl_blend.cpp the luminance blending area
//   post_processing_dock_local_adjustments.cpp the local adjustments area and the
//                                      host plug-in's export buttons
//   post_processing_dock_info.cpp      the information assistant of the expert mode
//   post_processing_dock_project.cpp   the dock's part of a project and the expanded
//                                      state of its sections between runs
//   post_processing_dock_radar.cpp     the magnifier
//   post_processing_dock_structure.cpp the structure assistant (built hidden)

#include "foundation/dock_widgets.h"
#include "foundation/project_participants.h"
#include "foundation/dock_style_interfaces.h"
#include "postprocessing/film_type_table.h"
#include "postprocessing/operator_catalogue.h"
#include "postprocessing/parameter_widgets.h"

#include "pipeline/pipeline_hooks.h"

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QVarLengthArray>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CPostProcessing;
class HDRCollapsible;
class HDRPostProcessListWidget;
class HDRPositionPicker;
class HDRSlider;
class HDRTonemappingListWidget;
class IPresetsDockLink;
class QCheckBox;
class QComboBox;
class QDomDocument;
class QGroupBox;
class QHBoxLayout;
class QListWidgetItem;
class QLabel;
class QPushButton;
class QSettings;
class QStackedWidget;
class QVBoxLayout;
class _QListWidget;
class _QRadarLabel;

namespace GUI
{
class CComboBox;
class CLineEdit;
class CPushButton;
} // namespace GUI

class HDRPostProcessingDockWidget : public HDRDockWidget,
                                    public IProject,
                                    public IPostProcessingDockAccess,
                                    public IPostProcessingDockStyle
{
    Q_OBJECT
public:
    HDRPostProcessingDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~HDRPostProcessingDockWidget() override;

    void GetHelpText(QString &text) override;

    // The settings being edited (a preset box's, not owned); null until the main window
    // makes a preset current. Taking a set over hands it the dock's colour filter and
    // film type and shows its operators in the stack list.
    void setCurrentPostProcessing(CPostProcessing *set);
    CPostProcessing *currentPostProcessing() const { return m_pPostProcessing; }
    // Null while there is no presets dock.
    void SetPresetsDock(IPresetsDockLink *presets) { m_pPresetsDock = presets; }

    // ---- What the pipeline asks at every run
    bool hasKernel(const QString &kernel) const override;
    QVector<uint32_t> parameterKinds(const QString &kernel) const override;
    int getGreyColorSpace() const override;
    void getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen, float *green,
                                float *greenCyan, float *cyan, float *cyanBlue, float *blue, float *bluePurple,
                                float *purple, float *magenta, float *magentaRed) const override;
    float getColorFilterHue() const override;
    float getColorFilterStrength() const override;
    float getPPIntensity() const override;
    int getFilmType() const override;
    float getFilmTypeIntensity() const override;
    float getFilmTypeGraining() const override;
    bool getFilmTypeValues(int id, float values[25]) const override;
    // Optimizers: the switches, the user's offsets, the shared opacity, type and
    // protection, and the estimates each run reports back.
    bool isOptimizerOn(EOptimizer optimizer) const override;
    float getOptimizerOffset(EOptimizer optimizer) const override;
    float getOptimizerOpacity() const override;
    int getOptimizerType() const override;
    int getOptimizerProtectCode() const override;
    void setDeNoiseEstimate(float estimate) override { SetDenoiseOptimizerEstimate(estimate); }
    void setGammaEstimate(float estimate) override { SetGammaOptimizerEstimate(estimate); }
    void setContrastEstimate(float estimate) override { SetContrastOptimizerEstimate(estimate); }
    void setSharpenEstimate(float estimate) override { SetSharpenOptimizerEstimate(estimate); }
    // Film grain.
    int getGrainPasses() const override;
    int getGrainColorSpace() const override { return getGrainSpace(); }
    bool isGrainOn(EGrain grain) const override;
    int getGrainProtectCode(EGrain grain) const override;
    float getGrainISO(EGrain grain) const override;
    float getGrainRandomValue(EGrain grain) const override;
    int getAnalogGrainForm() const override;
    int getAnalogGrainMask() const override;
    float getAnalogGrainSize() const override;
    float getFractalGrainIterations() const override;
    // Colour tones: the checked preset (the highest when several are), the relative
    // positions of the opacity, saturation and hue sliders and the protection.
    int getColorTonesType() const override;
    float getColorTonesOpacity() const override;
    float getColorTonesSaturation() const override;
    float getColorTonesHue() const override;
    int getColorTonesProtectCode() const override;
    // Virtual detail: bit i for category button i + 1; the relative positions of the
    // strength slider and the seven colour sliders.
    unsigned getVirtualDetailCategories() const override;
    void getVirtualDetailValues(float *strength, float colours[7]) const override;
    void getVirtualDetailValues(float *strength, float *grey, float *red, float *yellow, float *green, float *cyan,
                                float *blue, float *purple) const;
    int getVirtualDetailProtectCode() const override;
    // Focus peaking: the on/off button and the threshold's relative position.
    bool isFocusPeakingActive() const;
    bool isFocusPeakingOn() const override { return isFocusPeakingActive(); }
    float getFocusPeakingThreshold() const override;
    // Luminance blending: the intensity's relative position and the model row 0..3.
    float getHSLBlendValue() const override;
    int getHSLBlendMethod() const override;
    // Local adjustments applied right after the intensity blend.
    bool isSelectivePainterOptimize() const override;

    // ---- The dock's part of a project (keys "PostProcessingDock/..."); the data folder
    // is not used. Loading sets the controls quietly and recalculates nothing: the
    // project reader recalculates once every participant has loaded.
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;
    // The expanded state of the sections between runs, in "collapsibles.ini"; the main
    // window restores it once after building the dock and stores it when it closes.
    void LoadCollapsibleStates();
    void SaveCollapsibleStates();
    // The dock's part of the reset for a new project (post_processing_dock_state.cpp):
    // every filter category shown again, the selective painter on without its optimizer.
    void ResetFilterCategories();
    void ResetSelectivePainterButtons();
    // The magnifier back to the middle of the image, split view, unlocked; nothing redrawn.
    void ResetRadarState();
    // The magnifier's picture without images.
    void ResetRadarPicture();

    // ---- Magnifier
    // Moves the magnifier to the relative image position (x, y) in 0..1 unless it is
    // locked, and redraws it; (-1, -1) redraws at the current position. The picture is
    // kept while the series image and the result differ in size or one is missing.
    void updateRadar(float x, float y);
    // The section's tooltip with the lock shortcut's key text put in.
    void setRadarToolTip(const QString &keyText);

    // ---- Structure assistant
    // Selects class 0..10 in the controls only: no slider moves, nothing is handed on or
    // recalculated. Any other value leaves no class checked.
    void setStructureType(int n);
    // The last checked class, 0 when none is.
    int getStructureType() const;
    // Relative positions of the smoothing and the four value sliders, set quietly.
    void setStructureSliders(float smoothing, float value1, float value2, float value3, float value4);

    // ---- What a style switch refreshes
    // The host-export buttons carry the green and red styles.
    void RefreshButtonStyles() override;
    bool IsDockVisible() const override { return isVisible(); }
    void RepaintDock() override { repaint(); }

    // ---- The catalogue
    // Index of the first catalogue operator with the id; 0 when none has it.
    int findOperatorRow(uint32_t id) const;
    // The catalogue index of a stack row's operator.
    int operatorIndexOfRow(int row) const;
    // Appends the blend modes with their mode numbers as item data, separators between
    // the groups; "Blendmode Normal" (0) first.
    static void fillBlendModeComboBox(QComboBox *combo);
    // A stack row's item keeps the name of its layer icon under this role.
    static constexpr int eLayerIconRole = Qt::UserRole + 1;
    const COperatorCatalogue &Catalogue() const { return m_OperatorCatalogue; }

    // ---- Updates of the areas, also run when a project is loaded
    // Titles of the catalogue sections and of the selected filters group with their
    // counts, and the height of the stack list.
    void updateListHeader();
    void SetupDockWidgetByMode();
    void updateColorSpectrumVisibility();
    void updateColorSpectrumResetButton();
    void resetColorSpectrumSliders();
    void updateColorFilterResetButton();
    // Shows the film type's controls and gives it full intensity and its own graining.
    void handleFilmTypIndexChanged();
    void SetFilmTypPrePost();
    // Tells once, while informations are to be shown, that the global intensity (the
    // preset's opacity) stays as set.
    void showPresetOpacityNotice();

    // ---- Protection masks: appends the 146 rows of the mask presets (109 masks with
    // their codes as item data and their icons, 37 separators), "ShProt: None" (0) first,
    // and shows up to 80 rows at once.
    static void fillSharpenProtectComboBox(QComboBox *combo);

    // ---- Optimizer assistant
    // The learned trend of the optimizer whose group in "optimizer.ini" is `name`: the
    // time-weighted mean of its newest 30 offsets; 0 without entries.
    static float ReadOptimizerTrend(const QString &name);
    // Every optimizer's trend from "optimizer.ini"; nothing else changes.
    void SetupOptimizerTrends();
    // Appends the offset of every optimizer that is on to "optimizer.ini", with the
    // time of the call, and reads the trends again. Called when a result save starts.
    void SaveOptimizerTrends();
    // Deletes "optimizer.ini", sets offsets and trends to 0, puts the sliders back on
    // their estimates and the opacity to 100 %, and recalculates while the
    // post-processing stage is shown.
    void resetOptimizerTrends();
    // Estimates (0..1) that the pipeline measured: the slider then stands at estimate
    // plus offset, and resetting it brings it back to the estimate.
    void SetDenoiseOptimizerEstimate(float estimate);
    void SetGammaOptimizerEstimate(float estimate);
    void SetContrastOptimizerEstimate(float estimate);
    void SetColorOptimizerEstimate(float estimate);
    void SetSharpenOptimizerEstimate(float estimate);
    // Groove stops on #5f5f5f with a band from the estimate mark to the slider position:
    // #bfbfbf when the position is right of the mark, #9f9f9f when left of it.
    static QString MakeOptimizerGrooveGradient(float mark, float pos);
    void updateOptimizerSliders();
    void updateOptimizeAllButtons();
    void updateOptimizerResetButton();
    bool isDenoiseOptimizerActive() const;
    bool isOtherOptimizerActive() const;
    // All five on, each starting at its learned trend; or all off. No recalculation.
    void optimizeAllOn();
    void optimizeAllOff();
    // The switches, offsets and trends, kept while the batch window is shown.
    void SaveOptimizerState();
    void restoreOptimizerState();

    // ---- Film grain
    void updateGrainControls();
    void resetGrainAnalog();
    void resetGrainFraktal();
    void resetGrainQuality();
    void resetGrainSpace();
    // 0 RGB, 1 HSV, 2 HSL.
    int getGrainSpace() const;

    // ---- Colour tones
    // The toning colour at the hue slider's position and the colour half-way round the
    // six-colour circle; each pointer may be null.
    void getColorTonesColors(float *red, float *green, float *blue, float *oppositeRed, float *oppositeGreen,
                             float *oppositeBlue) const;
    // Each channel raised to saturation + 0.01, then scaled to length 1 (a length below
    // 0.001 counts as 0.001); each pointer may be null.
    static void normalizeToneColor(float red, float green, float blue, float saturation, float *outRed, float *outGreen,
                                   float *outBlue);
    void updateColorTonesControls();
    void updateColorTonesGradient();

    // ---- Focus peaking
    // The threshold as the engine takes it: relative position x 65535, truncated.
    int FocusPeakingThreshold() const;
    void updateFocusPeakingControls();
    // Off, threshold back to 25, no recalculation; a new work starts so.
    void resetFocusPeaking();
    // Draws the sharpness distribution of the shown result into the area's picture.
    void updateFocusPeakingHistogram() override;

    // ---- Luminance blending
    void updateHSLBlendResetButton();

    // ---- Host plug-in: shows the export button of that host and, for a filter plug-in,
    // the cancel button (exact, case-sensitive comparisons).
    void SetImportApplication(const QString &host, const QString &pluginType);

    // ---- Information assistant: one row per active special area, the note when none.
    void RecalcExpertInfoArea();

    // ---- Virtual detail
    bool isVirtualDetailActive() const;
    void updateVirtualDetailControls();
    // Preset row 0, no category, no protection, sliders at their defaults; no signal.
    void resetVirtualDetail();

signals:
    // The main window recalculates the current settings.
    void updateCurrentPostProcessing();

public slots:
    // ---- Catalogue sections
    void removeFilterButtonMargins();
    void filterTMImportanceButtonClicked();
    void filterImportanceButtonClicked();
    void filterButtonClicked();
    void updateFilterList();
    void updateFilterTMList();
    void listItemEntered(QListWidgetItem *item);

    // ---- Selected filters and editing mode
    void choosenFilterButtonClicked();
    QListWidgetItem *addOperator(QListWidgetItem *pListWidgetItem, bool bSelect = true);
    QListWidgetItem *addNewOperator(QListWidgetItem *pListWidgetItem);
    QListWidgetItem *copyOperator(QListWidgetItem *pListWidgetItem);
    void removeOperator(QListWidgetItem *pListWidgetItem);
    void removeAllOperators();
    void resetOperator(QListWidgetItem *pListWidgetItem);
    void operatorItemChanged(QListWidgetItem *pListWidgetItem);
    void selectOperator(int row);
    void operatorOrderChanged();
    void parameterValueChanged();
    void opactiySpinBoxValueChanged();
    void modeButtonClicked();
    void finishModeButtonClicked();

    // ---- Grey conversion
    void greycolorspaceButtonClicked();
    void farbspektrumSliderRedChanged();
    void farbspektrumSliderOrangeChanged();
    void farbspektrumSliderYellowChanged();
    void farbspektrumSliderGreenChanged();
    void farbspektrumSliderCyanChanged();
    void farbspektrumSliderBlueChanged();
    void farbspektrumSliderPurpleChanged();
    void farbspektrumSliderMagentaChanged();
    void farbspektrumSliderChanged();
    void farbspectrumButtonClicked();
    void farbspectrumResetButtonClicked();
    void greyScaleColorSliderChanged();
    void greyScaleIntensitySliderChanged();
    void farbfilterButtonClicked();
    void GreyScaleChanged();

    // ---- Global intensity and film type
    void PPIntensityChanged();
    void filmTypResetButtonClicked();
    void filmTypIndexChanged();
    void filmTypIntensitySliderChanged();
    void filmTypGrainingSliderChanged();
    void filmTypPreButtonClicked();
    void filmTypPostButtonClicked();

    // ---- Optimizer assistant
    void optimizeTypComboBoxChanged(int index);
    void optimizeResetButtonClicked();
    void optimizeAllActiveButtonClicked();
    void optimizeAllInActiveButtonClicked();
    void optimizeOpacitySliderChanged();
    void optimizerProtectComboBoxChanged(int index);
    void optimizeDenoiseButtonClicked();
    void optimizeGammaButtonClicked();
    void optimizeContrastButtonClicked();
    void optimizeColorButtonClicked();
    void optimizeSharpenButtonClicked();
    void optimizeDenoiseSliderChanged();
    void optimizeGammaSliderChanged();
    void optimizeContrastSliderChanged();
    void optimizeColorSliderChanged();
    void optimizeSharpenSliderChanged();

    // ---- Colour tones
    void colortonesButtonClicked();
    void ColorTonesChanged();
    void colorTonesProtectComboBoxChanged(int index);

    // ---- Virtual detail
    void virtualDetailComboBoxChanged(int index);
    void virtualDetailCatButtonClicked();
    void virtualDetailSliderChanged();
    void virtualDetailProtectComboBoxChanged(int index);
    void virtualDetailResetButtonClicked();

    // ---- Film grain
    void GrainQualityComboBoxClicked();
    void GrainSpaceButtonClicked();
    void GrainAnalogResetButtonClicked();
    void GrainAnalogButtonClicked();
    void GrainAnalogRandomButtonClicked();
    void GrainAnalogProtectComboBoxChanged(int index);
    void GrainAnalogFormButtonClicked();
    void GrainAnalogISOSliderChanged();
    void GrainAnalogSizeSliderChanged();
    void GrainAnalogMaskButtonClicked();
    void GrainFraktalResetButtonClicked();
    void GrainFraktalButtonClicked();
    void GrainFraktalRandomButtonClicked();
    void GrainFraktalProtectComboBoxChanged(int index);
    void GrainFraktalISOSliderChanged();
    void GrainFraktalIterationSliderChanged();

    // ---- Geometry shapes and real-time playback of the selected operator
    // (post_processing_dock_geometry.cpp); the button is the sender.
    void geometryButtonPressed();
    void sliderButtonPressed();
    // A texture parameter's button: the texture selector picks the slider's value.
    void textureButtonPressed();

    // ---- Light effect area (post_processing_dock_light_effect.cpp)
    void updateTonemappingMultipleButtons();
    void tonemappingMultipleButtonClicked();
    void tonemappingEdgeProtectSliderClicked();

    // ---- Web animation area (post_processing_dock_web_animation.cpp)
    void webAnimSaveButtonClicked();
    void webAnimVideoSaveButtonClicked();

    // ---- Engine-wide switches of the selected filters group
    // (post_processing_dock_switches.cpp)
    void panoramaModeClicked();
    void radiusDisplayClicked();

    // ---- Painters and the copy to the source (post_processing_dock_painters.cpp)
    void stencilOpenButtonClicked();
    void stencilActiveButtonClicked();
    void copyToOriginalClicked();
    void selectivePainterOpen(bool bShowTransferWindow, bool bShowTransferDirectOpen);
    void selectivePainterOpenButtonClicked();
    void selectivePainterActiveButtonClicked();
    // The shown result, or its channel average as a mask, handed to the selective painter.
    void selectivePainterOpenTransferImage();
    void selectivePainterOpenTransferMask();

    // ---- Variant browsers (post_processing_dock_browsers.cpp)
    void greyScaleColorSpaceBrowserButtonClicked();
    void filmTypeTypBrowserButtonClicked();
    void layermodeTypBrowserButtonClicked();
    void optimizeTypBrowserButtonClicked();

    // ---- Focus peaking
    void focusPeakingButtonClicked();
    void focusPeakingValueSliderChanged();
    void focusPeakingResetButtonClicked();
    void focusPeakingSaveMaskButtonClicked();
    void focusPeakingTransferMaskButtonClicked();

    // ---- Luminance blending
    void hslblendComboBoxChanged(int index);
    void hslblendSliderChanged();
    void hslblendResetButtonClicked();

    // ---- Local adjustments and the host plug-in's export
    void selectivePainterOptimizerButtonClicked();
    void selectivePainterLUTButtonClicked();
    void exportLRButtonClicked();
    void exportPSButtonClicked();
    void exportPSEButtonClicked();
    void exportCancelButtonClicked();

    // ---- Information assistant
    void infoAreaClearButtonClicked();

    // ---- Magnifier (post_processing_dock_radar.cpp)
    void RadarLabelClicked();
    void radarTypIndexChanged();
    // The lock shortcut: only while the dock is shown and the cursor is on the main
    // view's picture.
    void OnRadarLock();
    void RadarWindowButtonClicked();

    // ---- Structure assistant (post_processing_dock_structure.cpp)
    void structureTypButtonClicked();
    void structureSliderChanged();
    void structureTypToZeroButtonClicked();
    void structureTypToFullButtonClicked();

private:
    // One variant browser run: the choices of one setting, each applied and rendered,
    // shown in the variant browser; the picked one (or the one at the start) applied.
    struct SVariantRun {
        const char *usageKey = "";
        int choices = 0;
        int current = 0; // the choice at the start, the browser's reference
        std::function<void()> before; // after the preview mode is set, before rendering
        std::function<float(int)> progress; // null: (choice + 1) / choices
        std::function<bool(int)> skipped;   // null: none is skipped
        std::function<void(int)> apply;     // applies a choice and recalculates
        std::function<QString(int)> caption;
        std::function<void(int)> applyFinal;
        std::function<void()> finalRecalculation; // before the common recalculation
        bool logCreateImages = false;
        bool restartPreviews = true;
    };
    // The browser's result: the picked variant, -1 without a pick, -2 after a reset.
    int RunVariantBrowser(const SVariantRun &run);

    // Stack operators, optimizers, virtual detail, stencils, grain, film type and the
    // reset buttons of the further areas back to their defaults.
    void resetAreasAfterCopyToSource();
    void TransferToSelectivePainter(bool mask);
    // The focus peaking mask of the shown result at full size (grey in all three channels),
    // handed to use; preview mode is left for it and restored afterwards. Nothing is handed
    // over without a result or without the memory for the mask.
    void WithFullSizeFocusPeakingMask(const std::function<void(int width, int height, const uint16_t *mask)> &use);
    // Both changed flags of the current settings, and the main window recalculates.
    void MarkChangedAndRecalculate();
    // Before a painter opens: the view state kept, the result calculated again at full size
    // (out of preview mode where it was on) and the preset previews paused. True when the
    // preview mode was on, so that the caller turns it back on afterwards.
    bool RecalculateAtFullSizeForPainter();
    // Ends the preset previews' pause that the above began, restarting them when shown.
    void EndPresetPreviewPauseForPainter();
    // After a painter: with recalculate the result calculated again (back in preview mode
    // when it was on), the view state restored and the pause ended.
    void ShowResultAfterPainter(bool recalculate, bool previewMode);

    // Every paste button enabled and the picker's 32 shapes into the clipboard.
    static constexpr unsigned kGeometryShapes = 32;
    void CopyGeometryToClipboard(const HDRPositionPicker *picker);

    // The variants of the round-trip that follows a change.
    enum class ERecalculation {
        Paused,           // preset previews paused around the calculation
        Unpaused,         // calculated at once
        OperatorListEdit, // a change a preset file holds: the preset may be reset or saved
    };
    // Marks the current settings as changed and asks for a new result; without current
    // settings only the preset previews are paused and restarted (Paused).
    void RecalculateAfterChange(ERecalculation variant);
    // The key of the user action to the main window's usage hook.
    static void ReportUsageEvent(const char *key);
    // A question before a destructive step; true only for "Ja". Without the option
    // "Sicherheitsabfragen immer anzeigen" nothing is asked and the answer is yes.
    bool AskConfirmation(const QString &title, const QString &text);

    // ---- Area conventions
    // 60, 140 or 250 pixels for a screen below 2560, below 3840, from 3840 pixels wide.
    static int ExtraWidth();
    static bool IsLargeScreen();
    static QString ToolTipText(const QString &text);
    // An area box of the column: its width for the screen and its place at the end.
    void AddAreaBox(QGroupBox *box);
    GUI::CPushButton *NewIconButton(const char *icon, const QString &toolTip);
    // Connects the signal to the main window's slot that brings the post-processing
    // stage to the front; a window without that slot is left alone.
    static void ConnectHighlight(QObject *sender, const char *signal, QWidget *mainWindow);
    // The inner slider takes a key step at most every 400 ms.
    static void SetKeyInterval(HDRSlider *slider);

    // ---- Builders, in the order the constructor runs them
    void InitializeEditingMode();
    void InitializeTonemappingPostprocessList();
    void InitializeGreyConversion();
    void InitializeFilmtypes();
    void InitializeOptimizerArea();
    void InitializeColorTones();
    void InitializeVirtualDetailArea();
    void InitializeGrainEngine();
    void InitializeSelectivePainter();
    void InitializeStencilPainter();
    void InitializeFocusPeakingArea();
    void InitializeHSLBlendArea();
    void InitializeExportArea();
    void InitializeExpertInfoArea();
    void InitializeWebAnimArea();
    void InitializeMultipleTonemapping();
    void InitializeStructureDetection();
    void InitializeRadarLabel();
    // W x H of the magnifier's picture: 230 + extra by (690 + 3 extra) / 4.
    static QSize RadarPictureSize();
    // Shows W x H pixels of 32-bit ARGB as the magnifier's picture.
    void ShowRadarPixels(const uint32_t *pixels);
    // The sections whose expanded state "collapsibles.ini" keeps, with their keys.
    std::array<std::pair<const char *, HDRCollapsible *>, 2> CollapsibleSections() const;
    // The four value sliders' positions into the class's stored row.
    void StoreStructureValues(int structureClass);
    // The eleven structure values to every preset box.
    void HandOnStructureParameters(int structureClass);
    // The zero and full buttons: all four value sliders to the position, unless there.
    void SetStructureValuesTo(float position);
    // 0 daylight, 1 dusk, 2 night, from the light effect area's buttons.
    int CheckedTonemappingMultiple() const;
    // Daylight without edge protection, as every project starts.
    void ResetLightEffect();
    // A project's structure class with its values and the magnifier's place, mode and
    // lock; a key the project lacks takes a new project's value.
    void LoadStructureAndMagnifier(QSettings *projectSettings);
    // The JPEG quality 10..100 of the web animation area's slider.
    int WebAnimQuality() const;
    void InitializeFilterStack(QWidget *mainWindow);
    // Appends the offered operators of one catalogue document with their list items,
    // parameter pages and controls.
    void AddEffectsToStackedWidget(const QDomDocument &document);
    // The catalogues of the active addons, after the built-in one.
    void AddAddonEffectsToStackedWidget();
    void AddEffectsToListWidgets();

    // ---- Parameter pages
    // Milliseconds and counts of the controls built, by element name.
    struct SCatalogueTimings {
        enum { eCombo, eGeometry, eSlider, eSpline, eLine, ePosition, eColor, eKinds };
        double ms[eKinds] = {};
        int counts[eKinds] = {};
    };
    // Registers operator record's page: the page itself, the textures its sliders may
    // choose and the counts of its controls. The controls are built when the page is
    // first needed (ParameterWidgets): a catalogue of hundreds of operators took most of
    // the program's start in building pages of which a session shows a few.
    void AddParameterPage(const SPPOperator &record, const QDomElement &op, SCatalogueTimings &timings);
    // The controls of operator index's page, built on first use.
    const SParameterWidgets &ParameterWidgets(int index) const;
    void BuildParameterControls(int index);
    static void PrintCatalogueTimings(const SCatalogueTimings &timings, double initMs, int examined, double baseMs,
                                      int accepted);
    // A stack entry of catalogue operator index with the defaults of its controls.
    SPPOperator NewStackEntry(int index) const;
    // Shows the entry's values in the controls of operator index without their change
    // signals; true when one of its sliders is a radius.
    bool LoadEntryIntoControls(int index, const SPPOperator &entry);
    void decorateOperatorItem(QListWidgetItem *item, uint16_t status);
    void decorateOperatorItems();
    void clearOperatorStack();

    // The catalogue record of a list item; the first record for an id the catalogue
    // lacks. Only while the catalogue holds operators.
    const SPPOperator &OperatorOf(const QListWidgetItem *item) const;

    // ---- Stack helpers
    // Appends the entry to the current settings and a copy of the item, selected, to the
    // stack list; the new item.
    QListWidgetItem *AppendStackEntry(QListWidgetItem *item, const SPPOperator &entry);
    void UpdateParameterStackVisibility();
    void RebuildActiveStates();
    // The operator entries of the current settings, null without current settings.
    QVector<SPPOperator> *StackEntries() const;

    // ---- Area helpers
    // A combo box of the protection masks with its tooltip, height and slot.
    GUI::CComboBox *NewProtectComboBox(const char *name, const QString &toolTip,
                                       void (HDRPostProcessingDockWidget::*slot)(int));
    // A label centred in bold, as the areas' headings are.
    QLabel *NewHeadingLabel(const QString &text, int pixelSize);
    // A fixed-height empty label that keeps two controls apart.
    QLabel *NewSpacerLabel(int height);
    // The item data of the combo's current row; separators read 0.
    static int CurrentCode(const QComboBox *combo);
    // Checks the sender and unchecks the others of its group; true when the sender is
    // one of them and was checked by the click (not a click on the chosen one).
    bool ChooseExclusive(GUI::CPushButton *const *buttons, int count);
    // A new random value for the grain from the old one, through the engine's generator.
    static float NextGrainRandomValue(float value);

    // ---- Optimizer helpers
    void SetOptimizerEstimate(int index, float estimate);
    void OptimizerButtonClicked(int index);
    void OptimizerSliderChanged(int index);

    CPostProcessing *m_pPostProcessing = nullptr;
    IPresetsDockLink *m_pPresetsDock = nullptr;

    // ---- Catalogue: one entry per catalogue operator, in catalogue order
    COperatorCatalogue m_OperatorCatalogue;
    QVarLengthArray<QListWidgetItem *, 256> m_OperatorItems; // not in a list until filled in
    QStringList m_OperatorTypes;                             // in order of first appearance
    QMap<QString, QList<QListWidgetItem *>> m_OperatorItemsByType;
    QVector<SParameterWidgets> m_ParameterWidgets;
    // Per catalogue operator: its page, the catalogue element its controls are built from
    // and whether they have been.
    struct SParameterPage {
        QPointer<QGroupBox> Page;
        QDomElement Element;
        bool Built = false;
    };
    QVector<SParameterPage> m_ParameterPages;
    SCatalogueTimings m_LateControlTimings; // of the controls built after start-up
    bool m_bPickersFollowImage = false;     // once a set was given, new pickers fit its image
    bool m_bGeometryCopied = false;         // a shape was copied: new paste buttons are enabled

    // ---- Catalogue sections
    HDRCollapsible *m_pTonemappingGroupBox = nullptr;
    QPushButton *m_pTMImportanceButtons[3] = {}; // All, 1, 2
    HDRTonemappingListWidget *m_pTonemappingList = nullptr;
    HDRCollapsible *m_pPostProcessGroupBox = nullptr;
    QPushButton *m_pImportanceButtons[4] = {}; // All, 1, 2, 3
    // The category toggles' row is placed in no widget, so no widget deletes it.
    std::unique_ptr<QHBoxLayout> m_pFilterButtonLayout;
    GUI::CPushButton *m_pFilterAllButton = nullptr;
    QPushButton *m_pFilterMaskButton = nullptr;
    QPushButton *m_pFilterEnhanceButton = nullptr;
    QPushButton *m_pFilterGeometryButton = nullptr;
    QPushButton *m_pFilterExposureButton = nullptr;
    QPushButton *m_pFilterColorizeButton = nullptr;
    QPushButton *m_pFilterSmoothButton = nullptr;
    QPushButton *m_pFilterArtisticButton = nullptr;
    QPushButton *m_pFilterPanoramaButton = nullptr;
    GUI::CPushButton *m_pFilterNoneButton = nullptr;
    GUI::CLineEdit *m_pSearchEdit = nullptr;
    HDRPostProcessListWidget *m_pFilterList = nullptr;

    // ---- Selected filters and editing mode
    QGroupBox *m_pFilterStackGroupBox = nullptr;
    GUI::CPushButton *m_pStackAllActivateButton = nullptr;
    GUI::CPushButton *m_pStackAllToggleButton = nullptr;
    GUI::CPushButton *m_pStackAllSingleButton = nullptr;
    GUI::CPushButton *m_pStackAllDeactivateButton = nullptr;
    _QListWidget *m_pStackList = nullptr;
    QVarLengthArray<uint8_t, 256> m_StackActiveStates; // 1 per checked row
    HDRSlider *m_pPPIntensitySlider = nullptr;
    QCheckBox *m_pPanoramaModeCheckBox = nullptr;
    GUI::CPushButton *m_pRadiusDisplayButton = nullptr;
    GUI::CPushButton *m_pCopyToOriginalButton = nullptr;
    GUI::CPushButton *m_pSelectivePainterOpenButton = nullptr;
    GUI::CPushButton *m_pSelectivePainterActiveButton = nullptr; // checked: the painter's pass runs
    GUI::CPushButton *m_pTransferImageButton = nullptr;
    GUI::CPushButton *m_pTransferMaskButton = nullptr;
    QStackedWidget *m_pParameterStack = nullptr;
    QPushButton *m_pFinishModeButton = nullptr;
    QPushButton *m_pExpertModeButton = nullptr;

    // ---- Grey conversion
    QGroupBox *m_pGreyConversionGroupBox = nullptr;
    GUI::CPushButton *m_pGreyColorSpaceBrowserButton = nullptr;
    QPushButton *m_pGreyColorSpace[4] = {}; // RGB, HSV, HSL, HSY
    GUI::CPushButton *m_pColorSpectrumResetButton = nullptr;
    GUI::CPushButton *m_pColorSpectrum = nullptr;
    // Red, orange, yellow, yellow-green, green, green-cyan, cyan, cyan-blue, blue,
    // blue-purple, purple, magenta, magenta-red.
    HDRSlider *m_pColorSpectrumSliders[13] = {};
    GUI::CPushButton *m_pColorFilterResetButton = nullptr;
    // Neutral, red, orange, yellow, green, cyan, blue, violet.
    GUI::CPushButton *m_pColorFilterButtons[8] = {};
    HDRSlider *m_pGreyScaleColorSlider = nullptr;
    HDRSlider *m_pGreyScaleIntensitySlider = nullptr;

    // ---- Film type
    QGroupBox *m_pFilmTypGroupBox = nullptr;
    GUI::CPushButton *m_pFilmTypResetButton = nullptr;
    GUI::CPushButton *m_pFilmTypBrowserButton = nullptr;
    GUI::CComboBox *m_pFilmTypComboBox = nullptr;
    GUI::CPushButton *m_pFilmTypPreButton = nullptr;
    GUI::CPushButton *m_pFilmTypPostButton = nullptr;
    HDRSlider *m_pFilmTypIntensitySlider = nullptr;
    HDRSlider *m_pFilmTypGrainingSlider = nullptr;
    CFilmTypeTable m_FilmTypes;

    // ---- Optimizer assistant: DeNoise, Gamma, Contrast, Color, Sharpen
    struct SOptimizerControl {
        GUI::CPushButton *button = nullptr; // checked: the optimizer is on
        HDRSlider *slider = nullptr;
        float estimate = 0.5f; // the pipeline's last estimate, 0..1
        float offset = 0.0f;   // the user's shift from the estimate, in relative slider units
        float trend = 0.0f;    // learned from "optimizer.ini", the same units
        bool savedOn = false;
        float savedOffset = 0.0f;
        float savedTrend = 0.0f;
    };
    static constexpr int kOptimizerCount = 5;
    SOptimizerControl m_Optimizers[kOptimizerCount];
    QGroupBox *m_pOptimizerGroupBox = nullptr;
    GUI::CPushButton *m_pOptimizeTypBrowserButton = nullptr;
    GUI::CComboBox *m_pOptimizeTypComboBox = nullptr;
    GUI::CPushButton *m_pOptimizeResetButton = nullptr;
    QPushButton *m_pOptimizeAllActiveButton = nullptr;
    QPushButton *m_pOptimizeAllInActiveButton = nullptr;
    HDRSlider *m_pOptimizeOpacitySlider = nullptr;
    QLabel *m_pOptimizeProtectLabel = nullptr;
    GUI::CComboBox *m_pOptimizeProtectComboBox = nullptr;
    QLabel *m_pOptimizeSpacerLabel = nullptr;

    // ---- Colour tones
    QGroupBox *m_pColorTonesGroupBox = nullptr;
    GUI::CPushButton *m_pColorTonesResetButton = nullptr;
    GUI::CPushButton *m_pColorTonesTypButtons[8] = {};
    QLabel *m_pColorTonesSpacerLabel = nullptr;
    QLabel *m_pColorTonesProtectLabel = nullptr;
    GUI::CComboBox *m_pColorTonesProtectComboBox = nullptr;
    QLabel *m_pColorTonesBottomSpacerLabel = nullptr;
    HDRSlider *m_pColorTonesSlider1 = nullptr; // opacity 0..100 %
    HDRSlider *m_pColorTonesSlider2 = nullptr; // saturation 0..100 %
    HDRSlider *m_pColorTonesSlider3 = nullptr; // hue 0..360

    // ---- Virtual detail
    QGroupBox *m_pVirtualDetailGroupBox = nullptr;
    GUI::CPushButton *m_pVirtualDetailResetButton = nullptr;
    GUI::CComboBox *m_pVirtualDetailComboBox = nullptr;
    // Portrait, landscape, technic, animal, architecture, flower, mountain, document.
    GUI::CPushButton *m_pVirtualDetailCatButtons[8] = {};
    QLabel *m_pVirtualDetailProtectLabel = nullptr;
    GUI::CComboBox *m_pVirtualDetailProtectComboBox = nullptr;
    QLabel *m_pVirtualDetailColorLabel = nullptr;
    QLabel *m_pVirtualDetailSpacerLabels[2] = {};
    // Strength, grey, red, yellow, green, cyan, blue, purple.
    HDRSlider *m_pVirtualDetailSliders[8] = {};

    // ---- Film grain
    QGroupBox *m_pGrainGroupBox = nullptr;
    GUI::CComboBox *m_pGrainQualityComboBox = nullptr;
    GUI::CPushButton *m_pGrainSpaceButtons[3] = {}; // RGB, HSV, HSL
    GUI::CPushButton *m_pGrainAnalogResetButton = nullptr;
    GUI::CPushButton *m_pGrainAnalogButton = nullptr;
    GUI::CPushButton *m_pGrainAnalogRandomButton = nullptr;
    float m_pGrainAnalogRandomValue = 0.5f;
    GUI::CComboBox *m_pGrainAnalogProtectComboBox = nullptr;
    GUI::CPushButton *m_pGrainAnalogFormButtons[6] = {};
    HDRSlider *m_pGrainAnalogISOSlider = nullptr;
    HDRSlider *m_pGrainAnalogSizeSlider = nullptr;
    // Whole image, highlights, shadows, highlights and shadows.
    GUI::CPushButton *m_pGrainAnalogMaskButtons[4] = {};
    GUI::CPushButton *m_pGrainFraktalResetButton = nullptr;
    GUI::CPushButton *m_pGrainFraktalButton = nullptr;
    GUI::CPushButton *m_pGrainFraktalRandomButton = nullptr;
    float m_pGrainFraktalRandomValue = 0.5f;
    GUI::CComboBox *m_pGrainFraktalProtectComboBox = nullptr;
    HDRSlider *m_pGrainFraktalISOSlider = nullptr;
    HDRSlider *m_pGrainFraktalIterationSlider = nullptr;
    // Shared by every operator; all shapes unused until the first copy.
    float m_GeometryClipboard[kGeometryShapes][8] = {};

    // ---- Focus peaking
    QGroupBox *m_pFocusPeakingGroupBox = nullptr;
    GUI::CPushButton *m_pFocusPeakingResetButton = nullptr;
    GUI::CPushButton *m_pFocusPeakingButton = nullptr;
    GUI::CPushButton *m_pFocusPeakingTransferMaskButton = nullptr;
    GUI::CPushButton *m_pFocusPeakingSaveMaskButton = nullptr;
    HDRSlider *m_pFocusPeakingValueSlider = nullptr;
    QLabel *m_pFocusPeakingHistogramLabel = nullptr;

    // ---- Luminance blending
    QGroupBox *m_pHSLBlendGroupBox = nullptr;
    GUI::CPushButton *m_pHSLBlendResetButton = nullptr;
    GUI::CComboBox *m_pHSLBlendComboBox = nullptr;
    HDRSlider *m_pHSLBlendSlider = nullptr;

    // ---- Local adjustments
    QGroupBox *m_pSelectivePainterGroupBox = nullptr;
    // The manual corrections area: the stencil painter's opener and the stencil pass.
    QGroupBox *m_pStencilGroupBox = nullptr;
    QPushButton *m_pStencilOpenButton = nullptr;
    GUI::CPushButton *m_pStencilActiveButton = nullptr; // checked: the stencil pass runs
    GUI::CPushButton *m_pSelectivePainterOptimizerButton = nullptr;
    GUI::CPushButton *m_pSelectivePainterTransferImageButton = nullptr;
    GUI::CPushButton *m_pSelectivePainterTransferMaskButton = nullptr;

    // ---- Host plug-in export, in the title bar
    QPushButton *m_pExportLRButton = nullptr;
    QPushButton *m_pExportPSButton = nullptr;
    QPushButton *m_pExportPSEButton = nullptr;
    QPushButton *m_pExportCancelButton = nullptr;

    // ---- Information assistant: per row the indicator, the label and the clear button.
    static constexpr int kInfoRowCount = 10;
    QGroupBox *m_pExpertInfoGroupBox = nullptr;

    // Light effect area (built hidden).
    QGroupBox *m_pTonemappingMultipleGroupBox = nullptr;
    QPushButton *m_pTonemappingMultipleDayButton = nullptr;
    QPushButton *m_pTonemappingMultipleDuskButton = nullptr;
    QPushButton *m_pTonemappingMultipleNightButton = nullptr;
    HDRSlider *m_pTonemappingEdgeProtectSlider = nullptr;

    // Structure assistant (built hidden).
    static constexpr int kStructureClassCount = 11;
    QGroupBox *m_pStructureGroupBox = nullptr;
    GUI::CPushButton *m_pStructureTypeButtons[kStructureClassCount] = {};
    GUI::CPushButton *m_pStructureShowButton = nullptr;
    GUI::CPushButton *m_pStructureToZeroButton = nullptr;
    GUI::CPushButton *m_pStructureToFullButton = nullptr;
    QWidget *m_pStructureSeparator1 = nullptr;
    QWidget *m_pStructureSeparator2 = nullptr;
    HDRSlider *m_pStructureValueSliders[4] = {};
    HDRSlider *m_pStructureSmoothSlider = nullptr;
    uint32_t m_StructureColors[4] = {}; // 0x00RRGGBB
    // Per class, the value sliders' relative positions last used with it; row 0 is scratch.
    float m_StructureRecoverValues[kStructureClassCount][4] = {};

    // Magnifier.
    HDRCollapsible *m_pRadarGroupBox = nullptr;
    GUI::CPushButton *m_pRadarWindowButton = nullptr;
    _QRadarLabel *m_pRadarLabel = nullptr;
    int m_iRadarMode = 0;                               // 0 split view, 1 side by side
    float m_RadarActualX = 0.5f, m_RadarActualY = 0.5f; // the centre, relative to the image
    bool m_bRadarLocked = false;
    float m_RadarLastX = 0.5f, m_RadarLastY = 0.5f; // as last handed to updateRadar (also -1)

    // Web animation area (built hidden).
    QGroupBox *m_pWebAnimGroupBox = nullptr;
    GUI::CLineEdit *m_pWebAnimTitleEdit = nullptr;
    GUI::CLineEdit *m_pWebAnimAuthorEdit = nullptr;
    HDRSlider *m_pWebAnimQualitySlider = nullptr;
    QPushButton *m_pInfoIndicatorButtons[kInfoRowCount] = {};
    QLabel *m_pInfoLabels[kInfoRowCount] = {};
    QPushButton *m_pInfoClearButtons[kInfoRowCount] = {};
    QLabel *m_pInfoNoneLabel = nullptr;

    // The dock lives as long as the program run: the notice shows once per run.
    bool m_bPresetOpacityNoticeShown = false;
};

// The one post-processing dock; set by its constructor before its areas are built, null
// before and after.
extern HDRPostProcessingDockWidget *g_pPostProcessingDock;
