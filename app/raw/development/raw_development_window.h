#pragma once
// The RAW development window: the settings with which RAW camera files are developed as
// they are loaded. Its controls are the settings; the document model, the loaders and the
// main window read them through the one instance (registered as the RAW import
// settings). They persist in "rawdev.ini", and the de-ghosting group is mirrored with the
// HDR operator dock. Only scaling, colour space, white balance and the RAW options are
// shown; the other groups are built, stored and read, but stay hidden.

#include "foundation/GUI/spin_boxes.h"
#include "foundation/dialog_bases.h"
#include "model/raw_import_settings.h"

#include <QLabel>

#include <array>
#include <atomic>

class HDRSlider;
struct SDeGhostControls;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

// The colour-temperature strip: a press or a drag picks 1000 + 15500 * x / width Kelvin.
class HDRWhiteBalanceLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void valueSelected(float fValue);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class QLineEdit;

class HDRWhiteBalanceSpinBox : public GUI::CSpinBox
{
    Q_OBJECT
public:
    using GUI::CSpinBox::CSpinBox;
    // The text field, whose textEdited() comes only from the user's typing.
    QLineEdit *Editor() const { return lineEdit(); }
    // While "automatisch" is chosen the field holds no temperature: it shows no number,
    // not even while it has the focus, and takes no step from the range's edge; a number
    // typed into it is taken as usual.
    void SetAutomatic(bool automatic);

signals:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;

private:
    bool m_bAutomatic = false;
};

class HDRRAWDevelopmentWindow : public HDRInfoDialog, public IRawImportSettings
{
    Q_OBJECT
public:
    explicit HDRRAWDevelopmentWindow(QWidget *parent);
    ~HDRRAWDevelopmentWindow() override;

    // 1..9: the first checked image type; 0 for none.
    int GetImageType() const;
    bool IsShowAgainChecked() const;

    void StoreGroupStates();
    void RestoreGroupStates();
    void ClearGroupStates();
    void SetDeGhostValuesFromOperatorDock(const SRawDeGhostValues &values);
    // The factory settings, written to "rawdev.ini" at once and handed to the dock.
    void ResetSettings();
    // False when the file could not be written whole (the user is told; the earlier file
    // stays as it was).
    bool SaveSettings(const QString &name);
    void LoadSettings(const QString &name);

    // ---- The RAW import settings, read by the model and the loaders.
    bool IsChecked(ERawCheck check) const override;
    int GetDenoiseQuality() const override;
    float GetDenoiseStrength() const override;
    float GetWhiteBalanceTemperature() const override { return m_fWhiteBalanceTemperature; }
    int GetColorspaceIndex() const override;
    double GetScalePercent() const override;
    int GetScaleMethod() const override;
    int GetAlignQuality() const override;
    int GetAlignInterpolation() const override;
    float GetAlignSearchRadius() const override;
    float GetAlignAccuracy() const override;
    float GetDeGhostIntensity() const override;
    float GetDeGhostSharpness() const override;
    float GetDeGhostGradient() const override;
    float GetDeGhostGradientMinimum() const override;
    SRawDeGhostValues GetDeGhostValues() const override;
    // The gradient shapes the operator dock chose; this window holds none of its own.
    void SetDeGhostValues(const SRawDeGhostValues &values) override { SetDeGhostValuesFromOperatorDock(values); }

    float m_fWhiteBalanceTemperature = -1.0f; // Kelvin; negative for "automatisch"
    bool m_bConfirmed = false;                // the last opening ended with Continue
    bool m_bSettingWhiteBalanceNumber = false; // the window sets the temperature field
    bool m_bWhiteBalanceNumberEdited = false;  // the user changed it since the window set it

signals:
    void closed();

public slots:
    void whiteBalanceSelected(int row);
    void whiteBalanceSelected(float fValue);
    void whiteBalanceSpinboxUpdated();
    void whiteBalanceSpinboxChanged();
    void alignmentAlgorithmSelected();
    void confirmClicked();
    void defaultClicked();
    void imageTypeClicked();
    void deGhostLocalClicked();
    void denoiseQualityClicked();
    void alignQualityClicked();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildTopRow(QVBoxLayout *column);
    QWidget *BuildScaleGroup();
    QWidget *BuildColorspaceGroup();
    QWidget *BuildWhiteBalanceGroup();
    QWidget *BuildRAWOptionsGroup();
    QWidget *BuildDenoiseGroup();
    QWidget *BuildOptimizeGroup();
    QWidget *BuildAlignmentGroup();
    QWidget *BuildDeGhostGroup();
    void BuildBottomRow(QVBoxLayout *column);
    void HideUnusedControls();
    void ConnectControls();
    void WatchCheckState(ERawCheck check, QObject *control);
    void CreateWhiteBalanceItem(const QString &text, int kelvin);
    // The temperature field set by the window itself, which is no edit of the user's.
    void SetWhiteBalanceNumber(int kelvin);
    void SetWhiteBalanceNumberStyle(bool hidden);
    void UpdateTemperatureStrip(float kelvin);
    void UpdateLocalMethodEnabled();
    // The de-ghosting controls as the two sides share them.
    SDeGhostControls DeGhostControls() const;
    void ApplyMTBSize();
    void SyncOperatorDock();
    // Every stored control by its key in "rawdev.ini".
    QObject *StoredControl(const QString &key) const;

    std::array<GUI::CPushButton *, 9> m_pTypeButtons{};
    QGroupBox *m_pImageTypeGroupBox = nullptr;

    QGroupBox *m_pScaleGroupBox = nullptr;
    GUI::CDoubleSpinBox *m_pScaleSpinBox = nullptr;
    GUI::CComboBox *m_pScaleComboBox = nullptr;

    QGroupBox *m_pColorspaceGroupBox = nullptr;
    GUI::CComboBox *m_pColorspaceComboBox = nullptr;

    QGroupBox *m_pWhiteBalanceGroupBox = nullptr;
    QListWidget *m_pWhiteBalanceListWidget = nullptr;
    HDRWhiteBalanceSpinBox *m_pWhiteBalanceSpinBox = nullptr;
    HDRWhiteBalanceLabel *m_pWhiteBalanceLabel = nullptr;

    QGroupBox *m_pRAWOptionsGroupBox = nullptr;
    QCheckBox *m_pRAWNormalizeCheckBox = nullptr;
    QCheckBox *m_pRAWjpgprvlumCheckBox = nullptr;
    QCheckBox *m_pRAWOptimizeCheckBox = nullptr;
    QCheckBox *m_pOrientationCheckBox = nullptr;

    QGroupBox *m_pDenoiseGroupBox = nullptr;
    std::array<QPushButton *, 3> m_pDenoiseQualityButtons{};
    HDRSlider *m_pDenoiseSlider = nullptr;
    QCheckBox *m_pDenoiseDarkCheckBox = nullptr;
    QCheckBox *m_pDenoiseHotPixelCheckBox = nullptr;

    QGroupBox *m_pOptimizeGroupBox = nullptr;
    QCheckBox *m_pOptimizeExposureCheckBox = nullptr;
    QCheckBox *m_pOptimizeDarkGreyCheckBox = nullptr;
    QCheckBox *m_pOptimizeLightsCheckBox = nullptr;
    QCheckBox *m_pOptimizeUseSensorDataCheckBox = nullptr;

    QGroupBox *m_pAlignmentGroupBox = nullptr;
    std::array<QPushButton *, 5> m_pAlignmentQualityButtons{};
    GUI::CComboBox *m_pAlignmentMTBsizeComboBox = nullptr;
    QCheckBox *m_pAlignmentAutoCropCheckBox = nullptr;
    GUI::CComboBox *m_pAlignmentReduceArtifactsComboBox = nullptr;
    QCheckBox *m_pAlignmentDisplacementCheckBox = nullptr;
    QCheckBox *m_pAlignmentRotateCheckBox = nullptr;
    QCheckBox *m_pAlignmentZoomCheckBox = nullptr;
    QCheckBox *m_pAlignmentDetailCheckBox = nullptr;
    QCheckBox *m_pAlignmentMicroDetailsCheckBox = nullptr;
    HDRSlider *m_pAlignmentPrecisionSlider = nullptr;
    HDRSlider *m_pAlignmentSearchRadiusSlider = nullptr;
    QCheckBox *m_pAlignmentAlignGeneticCheckBox = nullptr;

    QGroupBox *m_pDeGhostGroupBox = nullptr;
    QCheckBox *m_pDeGhostLocalCheckBox = nullptr;
    GUI::CComboBox *m_pDeGhostLocalComboBox = nullptr;
    HDRSlider *m_pDeGhostBlendSlider = nullptr;
    HDRSlider *m_pDeGhostSlider = nullptr;
    QCheckBox *m_pDeGhostPanoramaCheckBox = nullptr;
    QLabel *m_pDeGhostGradientLabel = nullptr;
    std::array<GUI::CPushButton *, 8> m_pDeGhostGradientButtons{};
    HDRSlider *m_pDeGhostGradientSlider = nullptr;
    HDRSlider *m_pDeGhostGradientMinimumSlider = nullptr;

    GUI::CPushButton *m_pDefaultButton = nullptr;
    QCheckBox *m_pShowAgainCheckBox = nullptr;
    GUI::CPushButton *m_pContinueButton = nullptr;

    // colour space, white balance, denoise, optimisation, alignment, de-ghosting
    std::array<bool, 6> m_bStoredGroupStates{};
    // The checked states the model reads, mirrored as they change: loading reads two of
    // them on its worker threads.
    std::array<std::atomic<bool>, size_t(ERawCheck::Count)> m_CheckStates{};
    bool m_bLarge = false; // screen width 3840 or more
    int m_iDeGhostGradientFlags = 0;
    bool m_bInfoTextKept = false; // the info dock's text was kept at the last show
};

// The one instance, from the end of its construction on.
extern HDRRAWDevelopmentWindow *g_pRAWDevelopmentWindow;
