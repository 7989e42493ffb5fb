#pragma once
// The narrow panels beside the selective painter's mask panel: the navigator panel with
// the overview and the zoom controls, the mask display panel that sets how the mask
// overlay is drawn, and the bottom frame with the window's close button. Each is 300 + E
// pixels wide, E growing with the screen the program started on.

#include "foundation/GUI/section_frames.h"

#include <QColor>
#include <QString>

class CSelectivePainter;
class CSePa_Image;
class CSePa_Radar;
class HDRCollapsible;
class QButtonGroup;
class QPushButton;
class QSettings;

namespace GUI
{
class CPushButton;
class CSlider;
} // namespace GUI

// A side panel: its frame plus the painter window that owns it.
template <class TBase> class CSePa_ControlBase : public TBase
{
public:
    CSePa_ControlBase(QWidget *parent, CSelectivePainter *window) : TBase(parent), m_pSelectivePainter(window) {}

protected:
    CSelectivePainter *m_pSelectivePainter = nullptr;
};

// 300 + E: E is 60 below a screen width of 2560, 140 below 3840 and 250 from there.
int SePaPanelWidth();

class CSePa_MainControls : public CSePa_ControlBase<GUI::CGlobalSectionFrame>
{
    Q_OBJECT
public:
    // The zoom controls drive canvas, the window's canvas.
    CSePa_MainControls(QWidget *parent, CSelectivePainter *window, CSePa_Image *canvas);

    // Start of work on an image: an empty overview and the section as the user left it.
    void Init();
    // End of a showing: the section's state stored, the overview emptied.
    void DeInit();
    // Draws the main window's current result, fitted into the overview. Throws
    // Helper::CExceptionInvalidParameter when the fitted picture would be empty.
    void RenderRadarImage();
    // Flag 2 renders the overview anew; the zoom slider follows the canvas silently, and the
    // 1:1 button is usable while the canvas is not at 1:1.
    void Update(quint32 flags);

    CSePa_Radar *GetRadar() const { return m_pRadar; }
    HDRCollapsible *GetRadarSection() const { return m_pRadarSection; }

public slots:
    void OnZoom();

signals:
    void SigUpdate(quint32 flags);

private:
    CSePa_Image *m_pCanvas = nullptr;
    HDRCollapsible *m_pRadarSection = nullptr;
    CSePa_Radar *m_pRadar = nullptr;
    GUI::CPushButton *m_pZoom1To1Button = nullptr;
    GUI::CSlider *m_pZoomSlider = nullptr;
};

class CSePa_MaskDisplayControls : public CSePa_ControlBase<GUI::CGlobalSectionFrame>
{
    Q_OBJECT
public:
    static constexpr int eMaskColors = 8;

    CSePa_MaskDisplayControls(QWidget *parent, CSelectivePainter *window = nullptr);

    // The opaque colour the mask is drawn in, for the current colour index.
    QColor GetMaskColor() const;
    // The colour of a colour index; an index outside 0..7 draws white.
    static QColor sGetMaskColor(int index);
    // The opacity slider's groove runs from dark grey to the mask colour at three quarters.
    void UpdateOpacityGradient();
    // The window's refresh: the slider shows the opacity (silently) and is usable only while
    // no overwrite holds the opacity at an extreme.
    void Update(quint32 flags);
    // Opacity 0.5, no overwrite, colour index 3 with its button checked.
    void Reset();

    float GetMaskOpacity() const { return m_fMaskOpacity; }
    float GetOpacityOverwrite() const { return m_fOpacityOverwrite; }
    bool IsOpacityOverwriteOn() const { return m_bOpacityOverwrite; }
    // What the canvas draws the overlay with.
    float GetOverlayOpacity() const { return m_bOpacityOverwrite ? m_fOpacityOverwrite : m_fMaskOpacity; }
    int GetMaskColorIndex() const { return m_iMaskColor; }

    void tSave(QSettings *settings) const;
    // Values outside their ranges are held to them; a missing or unreadable key keeps the
    // current value.
    void tLoad(QSettings *settings);
    // The opacity and colour index a project brought (held to their ranges), with the
    // colour's button checked and the slider refreshed.
    void SetDisplayValues(float opacity, int colorIndex);

public slots:
    void OnMaskOpacity();
    void OnOpacityOverwriteMin();
    void OnOpacityOverwriteMax();
    void OnMaskColorChanged(int iButtonId);

signals:
    void SigUpdate(quint32 flags);
    // The overlay is to be drawn in the new colour.
    void SigMaskColorChanged(QColor color);

private:
    void OverwriteOpacity(float value);

    GUI::CSlider *m_pOpacitySlider = nullptr;
    GUI::CPushButton *m_pColorButtons[eMaskColors] = {};
    QButtonGroup *m_pColorGroup = nullptr;
    float m_fMaskOpacity = 0.5f;
    float m_fOpacityOverwrite = 0.0f;
    bool m_bOpacityOverwrite = false;
    int m_iMaskColor = 3;
};

class CSePa_PageControls : public CSePa_ControlBase<GUI::CGlobalSectionFrame>
{
    Q_OBJECT
public:
    // The button closes window as accepted.
    CSePa_PageControls(QWidget *parent, CSelectivePainter *window);

    QPushButton *GetCloseButton() const { return m_pCloseButton; }

private:
    QPushButton *m_pCloseButton = nullptr;
};
