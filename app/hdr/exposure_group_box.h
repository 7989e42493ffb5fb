#pragma once
// The control box of one exposure of the current series, in the exposure dock: its title
// is the exposure's file name and its title check box the exposure's active state; two
// thumbnails (the colour picture and the weight map) switch the main view to that picture
// and back; two buttons hand the image or the weight mask to the selective painter; a
// "Master" marker, a delete button and the global-weight and exposure-value sliders.
//
// The box changes nothing of the document for its controls: each change leaves as a
// signal that carries the exposure, and the main window changes the exposure and
// recalculates. Only the hand-over to the selective painter and the two reorder slots
// act directly. The box never keeps a copy of the exposure's values: SetExposure reads
// them again every time, and the exposure must be refilled or emptied before a slot runs
// once the series has removed it.

#include <QGroupBox>

class CExposure;
class HDRExposureDockWidget;
class HDRExposureLabel;
class HDRSlider;
class IHDRDockHost;
class QCheckBox;
class QLabel;
namespace GUI
{
class CPushButton;
}

class HDRExposureGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    // Starts empty: no exposure, not checkable, unchecked and disabled.
    explicit HDRExposureGroupBox(QWidget *parent);
    ~HDRExposureGroupBox() override;

    // Fills the box from the exposure or empties it (null); with pixmapsOnly only the two
    // thumbnails are drawn again (nothing at all for null).
    void SetExposure(CExposure *exposure, bool pixmapsOnly);
    void SetLabelHighlights(bool colour, bool weightMap);

    CExposure *Exposure() const { return m_pExposure; }
    HDRSlider *GlobalWeightSlider() const { return m_pGlobalWeightSlider; }
    // Set by a thumbnail press to whether it turns that thumbnail's highlight on; cleared
    // by the dock.
    bool m_bDisplaySelected = false;

signals:
    void activateExposure(CExposure *pExposure, bool bActive);
    // Null asks for a new synthetic exposure, another exposure for its recomputation.
    void syntheticExposure(CExposure *pExposure);
    void deleteExposure(CExposure *pExposure);
    void displayExposureColour(CExposure *pExposure);
    void displayExposureWeightmap(CExposure *pExposure);
    void selectWeightColor();
    // 0..1 of the slider's range.
    void globalWeightChanged(CExposure *pExposure, float fGlobalWeight);
    // 0..1 of the slider's range: -100 is 0, 0 is 0.5, 100 is 1.
    void synExposureValueChanged(CExposure *pExposure, float fExposureValue);

public slots:
    void activateClicked(bool checked);
    void setMasterClicked() {}
    void syntheticClicked();
    void deleteClicked();
    void labelClicked();
    // Reached by name only: swap the shown exposure with its neighbour and recalculate.
    void upButtonClicked();
    void downButtonClicked();
    void selectivePainterOpenTransferImage();
    void selectivePainterOpenTransferMask();
    void sliderWeightValueChanged();
    void sliderSynExposureValueChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    HDRExposureDockWidget *Dock() const;
    IHDRDockHost *Host() const;
    void ShowThumbnails(CExposure *exposure);

    CExposure *m_pExposure = nullptr; // not owned
    QLabel *m_pMasterLabel = nullptr;
    QCheckBox *m_pSyntheticCheckBox = nullptr;
    GUI::CPushButton *m_pDeleteButton = nullptr;
    HDRExposureLabel *m_pColourLabel = nullptr;
    HDRExposureLabel *m_pWeightMapLabel = nullptr;
    GUI::CPushButton *m_pTransferImageButton = nullptr;
    GUI::CPushButton *m_pTransferMaskButton = nullptr;
    HDRSlider *m_pGlobalWeightSlider = nullptr;
    HDRSlider *m_pExposureValueSlider = nullptr;
    QWidget *m_pSpacerWidget = nullptr;
    bool m_bStyled = false;
};
