#pragma once
// The dock "HDR Algorithmen", in which the user chooses how an exposure series is merged:
// the HDR method from the HDR operator catalogue (":/operators/HDROperators.xml") with its
// parameter sliders, an HDR preset, the fusion mode, scenario and sums, de-ghosting, the
// compression of the dynamic range and the depth map, and, when the program works for a
// host application's plug-in, the buttons that hand the result back.
//
// Only the preset group (and the export buttons of a plug-in host) is ever shown; every
// other control is built, connected and kept up to date while hidden, since the
// calculation, the projects and the RAW development settings read it. The dock never
// calculates: each change ends in operatorUpdated() or operatorUpdatedForced(), on which
// the main window copies the kernel name and parameters into the series and recalculates.
//
// The member definitions are split by concern:
//   operator_dock.cpp           construction from the catalogue, read-outs, resets
//   operator_dock_presets.cpp   the HDR method presets
//   operator_dock_slots.cpp     operator, parameter, fusion, depth-map and export slots
//   operator_dock_deghost.cpp   the de-ghosting group and its slots
//   operator_dock_dynamic.cpp   the compression of the dynamic range
//   operator_dock_project.cpp   the project keys

#include "hdr/operator_dock_style.h"

#include "foundation/dock_widgets.h"
#include "foundation/project_participants.h"

#include <QLabel>
#include <QListWidget>
#include <QStringList>

#include <array>
#include <vector>

class HDRSlider;
struct SDeGhostControls;
class IHDRDockHost;
class QAction;
class QDomDocument;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class _QLabel;
namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

// The operator list: a context menu on an item offers "zurücksetzen", which reports the
// item.
class _QListWidgetWithContextMenu : public QListWidget
{
    Q_OBJECT
public:
    explicit _QListWidgetWithContextMenu(QWidget *parent);

    QAction *m_pResetAction = nullptr;
    QListWidgetItem *m_pContextItem = nullptr; // under the cursor at the last menu; not owned

signals:
    void itemContextResetClicked(QListWidgetItem *pListWidgetItem);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void contextClick();
};

// The picture of the de-ghosting gradient: drawn again from the dock's settings before
// each paint.
class gradientQLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One HDR method preset: the list row of its operator (-1 none) and the relative
// positions of that operator's parameter slots 0 to 4.
struct SHDRPreset {
    float operatorRow;
    float positions[5];
};
// Row 0 stands for "no preset"; preset combo item i is row i + 1.
constexpr int kHDRPresetRows = 79;
extern const SHDRPreset g_HDRPresetTable[kHDRPresetRows];

class HDROperatorDockWidget : public HDRDockWidget, public IProject, public IOperatorDockStyle
{
    Q_OBJECT
public:
    static constexpr int kMaxParameters = 11;
    static constexpr int kParameterColumns = 256;

    // The parent is the main window: the dock's two signals go to its slots of the same
    // names, and it carries out what the de-ghosting and export controls ask for.
    HDROperatorDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HDROperatorDockWidget() override;

    // ---- Read-outs for the calculation (also from the batch window's thread).
    // The current operator's kernel name.
    QString GetCurrentKernel() const;
    // Zeroes the block and sets [i][0] to the relative position of the current
    // operator's slider in slot i (0 for an empty slot).
    void GetParameters(float parameters[kMaxParameters][kParameterColumns]) const;
    // The relative position of the slider "Kompression".
    float GetCompression() const;

    // ---- Presets.
    // True when the operator or its slot 0..4 sliders no longer match the current preset.
    bool IsPresetModified() const;
    // Preset item 3 (with its signal, so that it is applied when the index changes).
    void ResetPreset();
    // The names of the HDR methods (the presets), in the order they are offered, and the
    // current one.
    QStringList MethodNames() const;
    QString CurrentMethodName() const;
    // Chooses the method of that name (letter case ignored) and applies it as the user's
    // choice would, with the dock's own signals held back: the next calculation takes it,
    // the document is not recalculated now. False when no method has that name.
    bool SelectMethod(const QString &name);
    // The depth map's sliders at their defaults and its inversion off, without signals:
    // the next calculation takes them.
    void ResetDepthMap();

    // ---- Resets and styles.
    // Every operator's sliders to their defaults, list row 1 (row 0 for a single
    // operator), the compression to its default.
    void ResetAllOperators();
    // The dock as it starts: every operator reset, and the operator and preset that a
    // new dock settles on. Whatever the last work left, the fall-back then leaves the
    // preset where a new dock's does (item 0 with the shipped catalogue), so the document
    // reset's ResetPreset changes it and applies its preset in full: every new work
    // starts from the same HDR settings. Only the dock's own signals are held back.
    void ResetParameters();
    void ResetOperatorParameters(int row);
    void SetImportApplication(const QString &application, const QString &pluginType);
    void SetExportButtonStyles();
    void UpdateParameterStyleSheet();
    void UpdateSmoothingComboBox();
    void UpdateFusionModeButtons();

    // ---- De-ghosting.
    // Takes the RAW development settings' de-ghosting values, without a signal of the
    // dock; the gradient buttons end unchecked.
    void SetDeGhostValuesFromRAWDevelopment();
    // The method combo is enabled exactly while the group and "use local MTB" are on.
    void UpdateLocalMethodEnabled();
    // The de-ghosting controls as the two sides share them.
    SDeGhostControls DeGhostControls() const;

    // ---- Dynamic range.
    void UpdateSigmoidCurve();
    void UpdateDynamicRangeLabel();
    // Searches the compression from the average luminance of the series image.
    void OptimizeSigmoid(float exponent);

    // The catalogue that docks built from now on read; empty: the program's own.
    static void SetCataloguePath(const QString &path);

    int OperatorCount() const { return int(m_iOperatorCount); }
    HDRSlider *ParameterSlider(int row, int slot) const;

    void GetHelpText(QString &text) override;
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    // IOperatorDockStyle
    void RefreshPanelStyle() override { UpdateParameterStyleSheet(); }
    void RefreshButtonStyles() override { SetExportButtonStyles(); }
    bool IsDockVisible() const override { return isVisible(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void operatorUpdated();
    void operatorUpdatedForced();

public slots:
    void deGhostGroupBoxClicked();
    void deGhostLocalCheckBoxClicked();
    void deGhostLocalComboBoxIndexChanged(int index);
    void deGhostPanoramaCheckBoxClicked();
    void deGhostSliderValueChanged();
    void deGhostBlendSliderValueChanged();
    void deghostOptimizeButtonClicked() {}
    void deGhostGradientSliderValueChanged();
    void deGhostGradientMinimumSliderValueChanged();
    void deGhostGradientResetButtonClicked();
    void deGhostGradientButtonClicked();
    void deGhostGradientLabelUpdate();
    void hdrFusionButtonClicked();
    void fusionMetricComboBoxIndexChanged(int index);
    void fusionComboBoxIndexChanged(int index);
    void comboBoxIndexChanged(int index);
    void hdrFusionSumButtonClicked();

private slots:
    void operatorSelected(int index);
    void parameterSliderValueChanged();
    void depthmapSmoothSliderValueChanged();
    void depthmapErodeSliderValueChanged();
    void depthmapInvertButtonClicked();
    void depthmapSaveButtonClicked();
    void sigmoidSliderValueChanged();
    void sigmoidDarkButtonClicked();
    void sigmoidOptimalButtonClicked();
    void sigmoidBrightButtonClicked();
    void bwCheckBoxChanged();
    void itemDoubleClicked(QListWidgetItem *item);
    void listItemEntered(QListWidgetItem *item);
    void smoothingSelected(int index);
    void exportLRButtonClicked();
    void exportPSButtonClicked();
    void exportPSEButtonClicked();
    void exportCancelButtonClicked();

private:
    // Construction steps, in layout order.
    void BuildExportButtons();
    void BuildFusionGroups();
    void BuildOperatorList(const QDomDocument &catalogue);
    void BuildPresetGroup();
    void BuildParameterPages(const QDomDocument &catalogue);
    void BuildDeGhostGroup();
    void BuildDepthMapGroup();
    void BuildDynamicGroup();

    // The de-ghosting values to the RAW development settings, which the calculation reads.
    void HandDeGhostValuesOver();
    // The gradient buttons as direction bits 1, 2, 4 ... 128.
    int DeGhostGradientFlags() const;
    // Preset item 0, with its signal, when the current preset no longer matches.
    void FallBackToFirstPreset();
    void ReportUsageEvent(const QString &key) const;
    // The dock as high as its shown controls need, never lower than its usual 90 pixels:
    // the preset group must not hide behind a scroll bar under a taller title bar, nor
    // the preset box behind the export buttons of a plug-in hand-over.
    void FitHeightToContents();
    static constexpr int kDockHeight = 90;

    IHDRDockHost *m_pHost = nullptr;

    QGroupBox *m_pPresetGroupBox = nullptr;
    GUI::CComboBox *m_pPresetComboBox = nullptr;
    _QListWidgetWithContextMenu *m_pOperatorListWidget = nullptr;
    QGroupBox *m_pSmoothingGroupBox = nullptr;
    GUI::CComboBox *m_pSmoothingComboBox = nullptr;
    QGroupBox *m_pParameterGroupBox = nullptr;
    QStackedWidget *m_pParameterStackedWidget = nullptr;
    // One row of kMaxParameters slots per listed operator; null where no slider stands.
    std::vector<std::array<HDRSlider *, kMaxParameters>> m_pParameterSliders;
    GUI::CPushButton *m_pExportLRButton = nullptr;
    GUI::CPushButton *m_pExportPSButton = nullptr;
    GUI::CPushButton *m_pExportPSEButton = nullptr;
    GUI::CPushButton *m_pExportCancelButton = nullptr;
    QGroupBox *m_pHDRFusionGroupBox = nullptr;
    GUI::CComboBox *m_pFusionComboBox = nullptr;
    GUI::CPushButton *m_pHDRMode1Button = nullptr;
    GUI::CPushButton *m_pHDRMode2Button = nullptr;
    _QLabel *m_pFusionMetricLabel = nullptr;
    GUI::CComboBox *m_pFusionMetricComboBox = nullptr;
    QGroupBox *m_pFusionSumGroupBox = nullptr;
    GUI::CPushButton *m_pFusionSum1Button = nullptr;
    GUI::CPushButton *m_pFusionSum2Button = nullptr;
    GUI::CPushButton *m_pFusionSum3Button = nullptr;
    GUI::CPushButton *m_pFusionSharpButton = nullptr;
    QGroupBox *m_pSigmoidGroupBox = nullptr;
    HDRSlider *m_pSigmoidSlider = nullptr;
    _QLabel *m_pSigmoidCurveLabel = nullptr;
    QPushButton *m_pSigmoidDarkButton = nullptr;
    QPushButton *m_pSigmoidOptimalButton = nullptr;
    QPushButton *m_pSigmoidBrightButton = nullptr;
    QLabel *m_pDynamicRangeLabel = nullptr;
    QGroupBox *m_pDeGhostGroupBox = nullptr;
    QCheckBox *m_pDeGhostLocalCheckBox = nullptr;
    GUI::CComboBox *m_pDeGhostLocalComboBox = nullptr;
    HDRSlider *m_pDeGhostBlendSlider = nullptr;
    HDRSlider *m_pDeGhostSlider = nullptr;
    QCheckBox *m_pDeGhostPanoramaCheckBox = nullptr;
    GUI::CPushButton *m_pDeGhostGradientResetButton = nullptr;
    QLabel *m_pDeGhostGradientTitleLabel = nullptr;
    std::array<GUI::CPushButton *, 8> m_pDeGhostGradientButtons{};
    gradientQLabel *m_pDeGhostGradientLabel = nullptr;
    HDRSlider *m_pDeGhostGradientSlider = nullptr;
    HDRSlider *m_pDeGhostGradientMinimumSlider = nullptr;
    QGroupBox *m_pDepthmapGroupBox = nullptr;
    HDRSlider *m_pDepthmapSmoothSlider = nullptr;
    HDRSlider *m_pDepthmapErodeSlider = nullptr;
    GUI::CPushButton *m_pDepthmapInvertButton = nullptr;
    GUI::CPushButton *m_pDepthmapSaveButton = nullptr;
    unsigned m_iOperatorCount = 0;

    // What the gradient picture was last drawn for; it is drawn again only when this
    // changes, as setting the picture asks for another paint.
    struct SGradientPicture {
        int flags = -1;
        float exponent = 0.0f;
        float floor = 0.0f;
        QSize size;
    } m_DrawnGradient;
};

// The one HDR operator dock, set at the end of its construction; null before and after.
extern HDROperatorDockWidget *g_pHDROperatorDock;
