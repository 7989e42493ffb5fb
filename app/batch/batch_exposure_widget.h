#pragma once
// One found series in the batch window's list: a group box whose check box marks the
// series active, a row of thumbnails of its images and, at the right, a preview of the
// series as it will come out (fused with the current HDR method, post-processed with the
// chosen preset). Resting the pointer on a picture shows it enlarged in the list's popup;
// the context menu opens the series as the document or takes it out of the batch.

#include "hdr/exposure_label.h"
#include "model/exposure_series.h"

#include <QGroupBox>
#include <QVarLengthArray>

class CPostProcessing;
class HDROperatorDockWidget;
class HDRPresetsDockWidget;
class QAction;
class QLabel;

// A thumbnail that paints its picture scaled into the label, centred, and nothing else.
class _HDRExposureLabel : public HDRExposureLabel
{
    Q_OBJECT
public:
    explicit _HDRExposureLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The preview of the processed series; a double click asks to open the series.
class HDRPreviewLabel : public _HDRExposureLabel
{
    Q_OBJECT
public:
    explicit HDRPreviewLabel(QWidget *parent = nullptr);

signals:
    void SigDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class HDRBatchExposureWidget : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int kThumbnailCount = 15;

    // browserMode 1: no check box, and the menu only opens the series.
    explicit HDRBatchExposureWidget(int browserMode);
    ~HDRBatchExposureWidget() override;

    // Adds the exposure (the series owns it then); true when the series took it.
    bool AddExposure(CExposure *exposure);
    // Thumbnails, preview picture and title from the series; force changes nothing for
    // series of up to three exposures.
    void UpdateThumbnails(bool force);
    // The title: the first exposure's file name with its last "." made "_".
    void UpdateTitle();
    // m_Files from the series: one entry per exposure with its file path.
    void BuildFileList();
    VecSExp GetFileList() const { return m_Files; }
    void ReleaseSeries();

    // Fuses (with fuse) and post-processes the preview of the series, when it is shown
    // and holds an image.
    void CalcPreview(bool fuse);
    void FusePreview();
    // Runs the chosen preset on the series' preview image; the result stays in the
    // thumbnail result buffer.
    void PostProcess();

    // The label among the thumbnails that hold an exposure and the preview; null else.
    QLabel *FindLabel(QObject *sender) const;
    HDRPreviewLabel *PreviewLabel() const { return m_pPreviewLabel; }

    // The chosen preset's settings (the box at g_iBatchPresetIndex); null without one.
    static CPostProcessing *PresetPostProcessing();
    // The docks whose HDR method and presets the batch uses; set by the batch window.
    static HDROperatorDockWidget *s_pOperatorDock;
    static HDRPresetsDockWidget *s_pPresetsDock;

    CExposureSeries *m_pSeries = nullptr;
    QVarLengthArray<HDRExposureLabel *, 256> m_Labels;
    HDRPreviewLabel *m_pPreviewLabel = nullptr;
    VecSExp m_Files;
    bool m_bReady = false;
    // Taken out of the batch (processed, or removed by the user): unchecked, hidden and
    // without series for good.
    bool m_bDisabled = false;
    int m_iBrowserModeFlag = 0;
    QAction *m_pOpenAsProjectAction = nullptr;
    QAction *m_pDeactivateAction = nullptr;
    QAction *m_pRemoveSeriesAction = nullptr;

signals:
    void openSeriesAsProject();
    void removeSeries();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void contextMenuClicked();
    void labelEntered();
    void labelLeft();
    void OnPreviewDoubleClicked();
};

// The popup that shows a thumbnail enlarged, the label it shows, and whether a series'
// context menu is open (the popup stays away meanwhile).
extern QLabel *g_pBatchPreviewPopup;
extern QLabel *g_pBatchPopupSource;
extern bool g_bBatchContextMenuOpen;
// Position of the chosen preset box in the presets dock.
extern int g_iBatchPresetIndex;
