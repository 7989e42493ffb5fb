#pragma once
// The dock "Belichtungsreihe": the current series through one control box, filled with
// the series' first exposure; the weighting rule of the series (a choice of five weight
// presets that the HDR calculation applies before it runs); slots for operations on the
// whole series that the main window carries out; and one project key.
//
// The control box's requests leave through the dock's signals of the same names, which
// the main window connects to its slots; the dock's operations on the series reach the
// main window through IHDRDockHost, found in the parent.

#include "foundation/dock_widgets.h"
#include "foundation/project_participants.h"

class CExposure;
class CExposureSeries;
class HDRExposureGroupBox;
class IHDRDockHost;
namespace GUI
{
class CComboBox;
}

class HDRExposureDockWidget : public HDRDockWidget, public IProject
{
    Q_OBJECT
public:
    // The parent is the main window, which carries out what the dock asks for.
    HDRExposureDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HDRExposureDockWidget() override;

    // Fills the control box with the series' first exposure and names the count in the
    // title; null or an empty series empties it. With pixmapsOnly only the thumbnails of
    // the first exposure are drawn again.
    void RefreshFromSeries(CExposureSeries *series, bool pixmapsOnly);
    // Forgets which thumbnail was chosen, when the series has an exposure.
    void ClearAllSelectedExposureDockStates(CExposureSeries *series);
    // 0 for the control box, -1 for anything else.
    int GetGroupBoxIndex(QObject *box) const;
    void ScrollToTop();
    // Always 2: the master is the exposure closest to a base luminance.
    int GetMasterMode() const { return 2; }
    // 0 "custom" (the weights stay as set), 1 equal, 2 luminance, 3 congruence, 4 both.
    int GetWeightPresetIndex() const;

    void GetHelpText(QString &text) override;
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    IHDRDockHost *Host() const { return m_pHost; }
    HDRExposureGroupBox *GroupBox() const { return m_pGroupBox; }

signals:
    // The control box's requests, for the main window.
    void activateExposure(CExposure *pExposure, bool bActive);
    void syntheticExposure(CExposure *pExposure);
    void deleteExposure(CExposure *pExposure);
    void displayExposureColour(CExposure *pExposure);
    void displayExposureWeightmap(CExposure *pExposure);
    void globalWeightChanged(CExposure *pExposure, float fGlobalWeight);
    void synExposureValueChanged(CExposure *pExposure, float fExposureValue);

public slots:
    void resetLabelHighlights();
    void invertOrder();
    void removeUnused();
    void removeUnusedClear() {}
    void skipImagesNone();
    void skipImagesSecond();
    void skipImagesThird();
    void resetAnalyseExposureSeries();
    void analyseExposureSeries();
    void selectWeightColor() {}
    // Applies the weight preset to the current series at once.
    void comboBoxIndexChanged(int index);
    void weightPresetButtonClicked() {}
    void masterModeButtonClicked() {}
    // Without signals: the next HDR calculation applies the preset.
    void ResetPresetToIndex(int idx);
    // The analysis thresholds, through each pointer that is not null.
    void GetAnalyseExposureValues(float *sharpness, float *shadow, float *light);
    void SetWeightPresetButtonByComboBoxIndex() {}

private:
    HDRExposureGroupBox *m_pGroupBox = nullptr;
    int m_iGroupBoxCount = 0; // boxes filled by the last full refresh: 0 or 1
    GUI::CComboBox *m_pWeightPresetComboBox = nullptr;
    IHDRDockHost *m_pHost = nullptr;
    double m_dCreationStamp = 0.0;
};
