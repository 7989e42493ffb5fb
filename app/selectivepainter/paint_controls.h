#pragma once
// The paint bar of the selective painter: seven paint-mode buttons, the brush-type and
// pick-mode buttons, four sliders (brush size or pick tolerance, opacity, edge detection,
// softness) and the save and load of brush settings. The bar owns the brush of every
// mask (one paint parameter per mask slot); its sliders edit the parameter of the mask
// selected in the window.
//
// Painter modes: 0 inactive, 1 add, 2 add clip, 3 subtract, 4 subtract clip, 5 smooth
// (modes 1..5 paint with the brush stamp), 6 pick (masks from a picked position), 8 fill.
// The mode changes only through the mode buttons (OnEdit) and OnStopPainting.
//
// Update flags of SigUpdate, as the window passes them to its canvas and panels: 4 rebuild
// the brush cursor at the canvas cursor, 8 run the pick preview, 0x20 repaint only the
// brush region; 0 repaints.

#include "foundation/GUI/section_frames.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/paint_param.h"

#include <QtGlobal>

#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QSettings;
class QShortcut;

namespace GUI
{
class CButtonGroup;
class CPushButton;
class COpacityPushButton;
class CPushButtonHideCapsule;
class CSlider;
class CSliderHideCapsule;
} // namespace GUI

// What the bar asks of its window. The defaults stand for a window without mask
// selection and without image, whose painting page is shown.
class ISePa_PaintControlsHost
{
public:
    virtual ~ISePa_PaintControlsHost() = default;
    // The mask selected in the mask container; type -1 for none.
    virtual CSePa_MaskDescription GetSelectedMask() const { return {}; }
    // Whether the centre shows the canvas (not the texture selector or colour wheel).
    virtual bool IsPaintingPageShown() const { return true; }
    // The size of the current result image; false without one.
    virtual bool GetCurrentImageSize(int *width, int *height) const
    {
        *width = *height = 0;
        return false;
    }
};

class CSePa_Painter;

class QLabel;

class CSePa_PaintControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    // host may be null (see ISePa_PaintControlsHost's defaults); painter may be null, then
    // the bar keeps the mode itself.
    CSePa_PaintControls(QWidget *window, const ISePa_PaintControlsHost *host, CSePa_Painter *painter = nullptr);
    ~CSePa_PaintControls() override;

    // Every parameter of the mask types back to its defaults, unadapted (the spare one of
    // type 0 keeps its state).
    void ResetPaintParams();
    // Fits the brush size range of every mask type's parameter to the current image (to
    // 2..707 without one) and unchecks the mode buttons without a signal.
    void AdaptPaintParams();

    // Shows the controls of the painter mode in the capsules (none while another centre
    // page is shown) and loads the controls from the current parameter, without signals.
    // The window calls it for every update.
    void UpdateControls();

    // The parameter of a mask (type 0..5, mask key); null when there is none.
    CSePa_PaintParam *GetPaintParam(int type, int maskKey);
    // The parameter of the selected mask, or the spare one of type 0 when none is selected.
    CSePa_PaintParam &GetCurrentParam();
    const std::vector<CSePa_PaintParam> &GetPaintParams() const { return m_Params; }
    // The painter's mode (see the modes above) and the data id the bar gave it (-1).
    int GetPainterMode() const;
    int GetPainterDataId() const;

    // What the window's keyboard shortcuts reach. The mode button at index 0..6 (null
    // outside). The brush type button at index 0..2 and the sliders as their capsules hold
    // them at the bar's index for them: null (with the capsule's log line) when the capsule
    // has nothing there.
    enum ECapsuleSlider { eSliderBrushSize, eSliderOpacity, eSliderEdgeDetect, eSliderSoftness };
    QAbstractButton *GetModeButton(int index) const;
    QPushButton *GetBrushTypeButton(int index) const;
    GUI::CSlider *GetCapsuleSlider(ECapsuleSlider slider) const;

    // Project data: the paint values of every enabled mask in its parameter's group
    // (adapted parameters only on save).
    void tSave(QSettings &settings) const;
    void tLoad(QSettings &settings, const SSePa_Version &version);

    // Writes or reads the current parameter's brush settings file; false when nothing was
    // written or read.
    bool SaveBrushSettings(const QString &path, QString *cause = nullptr);
    bool LoadBrushSettings(const QString &path);

signals:
    void SigUpdate(quint32 flags);

public slots:
    void OnEdit(int iButtonId);
    void OnStopPainting();
    void OnRestoreEditFocus();
    void OnBrushMode(int iButtonId);
    void OnPickMode(int iButtonId);
    void OnBrushSize();
    void OnTolerance();
    void OnOpacity();
    void OnEdgeDetect();
    void OnSoftness();
    void OnSave();
    void OnLoad();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceModeHint();
    void CreateModeButtons(QHBoxLayout *bar);
    void CreateBrushButtons(QHBoxLayout *bar);
    void CreateSliders(QHBoxLayout *bar, int spacing);
    void CreateFileButtons(QHBoxLayout *bar);
    GUI::CSlider *CreateSlider(const QString &caption, const QString &unit, int minimum, int maximum,
                               const QString &toolTipKey);
    GUI::COpacityPushButton *CreateBrushButton(const char *icon, const char *toolTipKey, const QString &name);

    const ISePa_PaintControlsHost *m_pHost;
    CSePa_Painter *m_pPainter;
    // The mode and data id while the bar has no painter.
    int m_iOwnMode = 0;
    int m_iOwnDataId = -1;
    std::vector<CSePa_PaintParam> m_Params;

    QShortcut *m_pEscape = nullptr;
    GUI::CButtonGroup *m_pModeGroup = nullptr;
    GUI::CButtonGroup *m_pBrushTypeGroup = nullptr;
    GUI::CButtonGroup *m_pPickModeGroup = nullptr;
    std::vector<GUI::CPushButton *> m_ModeButtons;
    GUI::CPushButtonHideCapsule *m_pButtonCapsules[3] = {};
    GUI::CSliderHideCapsule *m_pSliderCapsules[4] = {};
    // Stands in for the sliders while no brush is chosen: the painter draws nothing then,
    // and a press on the canvas only moves the view.
    QLabel *m_pModeHint = nullptr;
    GUI::CSlider *m_pBrushSize = nullptr;
    GUI::CSlider *m_pTolerance = nullptr;
    GUI::CSlider *m_pOpacity = nullptr;
    GUI::CSlider *m_pEdgeDetect = nullptr;
    GUI::CSlider *m_pSoftness = nullptr;
    // The index each kind of control has in its capsule.
    int m_iBrushTypeIdx = -1;
    int m_iPickModeIdx = -1;
    int m_iBrushSizeIdx = -1;
    int m_iToleranceIdx = -1;
    int m_iOpacityIdx = -1;
    int m_iEdgeDetectIdx = -1;
    int m_iSoftnessIdx = -1;
};
