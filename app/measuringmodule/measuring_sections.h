#pragma once
// The sections of the measuring module around its zoom view: the reference-image and
// profile choice at the top, the overview with the 1:1 button and the zoom slider, the
// measuring controls (a layer-set file that holds no layers; their layer operations do
// nothing, as no measurement is defined) and the bottom bar.

#include "colormodule/color_controls.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/section_frames.h"

#include <QColor>
#include <QPointF>

class CMeasuringModule;
class QPushButton;

namespace GUI
{
class CCheckBox;
class CComboBox;
class CSlider;
} // namespace GUI

namespace MeasuringModule
{

class CImage;
class CRadarImage;

// The title of a section.
class CHeadlineButton : public GUI::CPushButton
{
    Q_OBJECT
public:
    explicit CHeadlineButton(const QString &text, QWidget *parent = nullptr);
};

// Keeps its scroll position while the section is disabled, as the colour module's list.
using CScrollArea = ColorModule::CScrollArea;

class CImageControls : public GUI::CLocalSectionFrame
{
    Q_OBJECT
public:
    CImageControls(CMeasuringModule *module, QWidget *parent = nullptr);
    CImage *Image() const { return m_pImage; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }

private:
    CImage *m_pImage;
};

class CRadarControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    CRadarControls(CMeasuringModule *module, CImage *view, QWidget *parent = nullptr);

    // Rebuilds (flag 4) and repaints (flag 8) the overview; the 1:1 button and the zoom
    // slider follow the view's zoom.
    void UpdateControls(unsigned flags);

    CRadarImage *Radar() const { return m_pRadar; }
    QPushButton *OneToOneButton() const { return m_pOneToOne; }
    GUI::CSlider *ZoomSlider() const { return m_pZoom; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }
    void OnZoom();

private:
    CImage *m_pView;
    CRadarImage *m_pRadar;
    GUI::CPushButton *m_pOneToOne;
    GUI::CSlider *m_pZoom;
};

class CMeasuringControls : public CScrollArea
{
    Q_OBJECT
public:
    explicit CMeasuringControls(QWidget *parent = nullptr);
    QPushButton *SaveButton() const { return m_pSaveButton; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }
    // Writes a layer-set file of the colour module's kind that holds no layer.
    void OnSaveLayerSettings();
    // The layer operations of a measurement: none is defined, so they do nothing.
    void OnAddLayer() {}
    void OnLoadLayerSettings() {}
    void OnRemoveLayer(int) {}
    void OnMoveLayerUp(int) {}
    void OnMoveLayerDown(int) {}
    void OnSetSrcColor(QColor, QPointF) {}
    void OnSetDstColor(QColor, QPointF) {}
    void OnSCOpenLayer(int) {}
    void OnSCNewLayer() {}
    void OnSCDeleteLayer() {}
    void OnSCPickSourceColor() {}
    void OnSCPickDestinationColor() {}
    void OnSCInvertSelection() {}
    void OnSCCopy() {}
    void OnSCPaste() {}
    void OnSCShowMask() {}
    void OnSCSaveMask() {}
    void OnSCResetLayer() {}
    void OnSCMoveLayerUp() {}
    void OnSCMoveLayerDown() {}

private:
    QPushButton *m_pSaveButton;
};

class CTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    CTopControls(CImage *view, QWidget *parent = nullptr);

    bool IsShowingReference() const { return m_bShowReference; }
    int Profile() const { return m_iProfile; }
    GUI::CCheckBox *ShowReferenceBox() const { return m_pShowReference; }
    QPushButton *LoadButton() const { return m_pLoad; }
    GUI::CComboBox *ProfileBox() const { return m_pProfiles; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnShowReferenceImage();
    void OnLoadReferenceImage();
    void OnProfileSelected(int index);

private:
    CImage *m_pView;
    GUI::CCheckBox *m_pShowReference;
    bool m_bShowReference = false;
    GUI::CPushButton *m_pLoad;
    GUI::CComboBox *m_pProfiles;
    int m_iProfile = 0;
};

class CPageControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CPageControls(QWidget *parent = nullptr);
    QPushButton *CloseButton() const { return m_pClose; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }

private:
    GUI::CPushButton *m_pClose;
};

} // namespace MeasuringModule
