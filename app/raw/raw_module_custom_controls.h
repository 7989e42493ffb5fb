#pragma once
// The three rows of the group panel that are more than one value control: the
// white-balance colour picker (item 4), the rotate picker (item 72) and the grid (item 68).
// The pickers own the value controls of items 1, 2, 3 and 71 as parts of their rows; the
// grid's settings and the rotate picker's circle and line width live only here (not in the
// value block) and return to their defaults at every opening.

#include "raw/raw_module_controls.h"

#include <QColor>
#include <QPixmap>

class QLabel;

namespace GUI
{
class CPushButton;
class CSlider;
} // namespace GUI

class CRawModuleColorPicker : public CRawModuleCustomControl
{
    Q_OBJECT
public:
    CRawModuleColorPicker(CRawModuleControls *panel, int group, const SRawModuleCustomControlDesc &desc);

    void UpdateControl() override;

    GUI::CPushButton *PickButton() const { return m_pPickButton; }
    GUI::CPushButton *ResetButton() const { return m_pResetButton; }
    QColor ShownColor() const { return m_Color; }

signals:
    void SigControlUpdate();
    void SigPickColor(bool bState);

public slots:
    void OnControlUpdated();
    void OnPickColor(bool bState);
    void OnSetColor(QColor Color);
    void OnResetColor();

private:
    CRawModuleSpinBox *SpinBox(int item) const;

    CRawModuleControls *m_pPanel;
    GUI::CPushButton *m_pPickButton;
    GUI::CPushButton *m_pResetButton;
    QLabel *m_pSwatch;
    QPixmap m_Pixmap;
    QColor m_Color;
};

class CRawModuleRotatePicker : public CRawModuleCustomControl
{
    Q_OBJECT
public:
    CRawModuleRotatePicker(CRawModuleControls *panel, int group, const SRawModuleCustomControlDesc &desc);

    void SetDefaults() override;
    void UpdateControl() override;

    GUI::CPushButton *PickButton() const { return m_pPickButton; }
    GUI::CPushButton *CircleButton() const { return m_pCircleButton; }

    bool bRotateCircle = true; // the preview shows the angle circle while picking
    int iLineWidth = 1;        // pen width of the angle line, pixels

signals:
    void SigUpdate(quint32 uiUpdateFlags);
    void SigControlUpdate();
    void SigPickRotate(bool bState);

public slots:
    void OnControlUpdated();
    void OnPickRotate(bool bState);
    void OnSetRotate(int iRotate);
    void OnRotateCircle(bool bState);

private:
    CRawModuleControls *m_pPanel;
    GUI::CPushButton *m_pPickButton;
    GUI::CPushButton *m_pCircleButton;
};

class CRawModuleGridControl : public CRawModuleCustomControl
{
    Q_OBJECT
public:
    CRawModuleGridControl(CRawModuleControls *panel, int group, const SRawModuleCustomControlDesc &desc);

    void SetDefaults() override;
    void UpdateControl() override;

    GUI::CPushButton *GridButton() const { return m_pGridButton; }
    GUI::CSlider *SizeSlider() const { return m_pSizeSlider; }
    GUI::CSlider *OpacitySlider() const { return m_pOpacitySlider; }

    bool bGridEnabled = false;
    float fGridSize = 0.5f;    // relative 0..1
    float fGridOpacity = 0.5f; // relative 0..1

signals:
    void SigUpdate(quint32 uiUpdateFlags);

public slots:
    void OnGridEnable(bool bState);
    void OnGridSize();
    void OnGridOpacity();

private:
    GUI::CPushButton *m_pGridButton;
    GUI::CSlider *m_pSizeSlider;
    GUI::CSlider *m_pOpacitySlider;
};
