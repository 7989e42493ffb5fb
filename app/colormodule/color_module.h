#pragma once
// The colour module's window: the zoom view with its overview, histogram and display
// sections, the layer list and a bottom bar around one calculation. The module turns the
// layer records into the engine's record, recalculates its result (or the picture the
// open layer's mask is made from) from the main window's post-processing result, skips a
// calculation whose engine inputs equal the last one of its target, and hands every update
// flag of its widgets to all sections.
//
// The module only shows its recolouring: closing it leaves the main window's picture as it
// was. Its two buffers take the size of the main window's result when the window opens.

#include "colormodule/color_controls.h"
#include "colormodule/zoom_image.h"
#include "foundation/GUI/dialog.h"
#include "foundation/GUI/section_frames.h"
#include "foundation/Helper/image_buffers.h"
#include "operators/tone/colour_module.h"

#include <QColor>

#include <vector>

class QPushButton;
class QShortcut;

namespace GUI
{
class CButtonGroup;
class CColorElement;
class CSlider;
} // namespace GUI

class CColorModule;

namespace ColorModule
{

class CRadarImage;
class CHistogrammImage;

// The calculation targets of a CMEffectParams record.
enum ECalcTarget : int32_t { eRESULT = 2, eMASK = 3 };

// The section that holds the zoom view; never disabled by a pick.
class CImageControls : public GUI::CLocalSectionFrame
{
    Q_OBJECT
public:
    CImageControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent = nullptr);
    CImage *Image() const { return m_pImage; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }

private:
    CColorModule *m_pModule;
    CImage *m_pImage = nullptr;
};

// The overview of the whole picture, the 1:1 button and the zoom slider.
class CRadarControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    CRadarControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent = nullptr);
    CRadarImage *Radar() const { return m_pRadar; }
    QPushButton *OneToOneButton() const { return m_pOneToOne; }
    GUI::CSlider *ZoomSlider() const { return m_pZoomSlider; }
    bool DisabledWhilePicking() const { return m_bDisabledWhilePicking; }
    void UpdateControls();

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }
    void OnZoom();

private:
    CColorModule *m_pModule;
    bool m_bDisabledWhilePicking = true;
    CRadarImage *m_pRadar = nullptr;
    QPushButton *m_pOneToOne = nullptr;
    GUI::CSlider *m_pZoomSlider = nullptr;
};

// The histogram of the module's result and the colour under the mouse.
class CHistogrammControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    CHistogrammControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent = nullptr);
    CHistogrammImage *Histogram() const { return m_pHistogram; }
    GUI::CColorElement *ColorDisplay(int index) const;
    bool DisabledWhilePicking() const { return m_bDisabledWhilePicking; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnSetMouseColor(bool visible, QColor colour);

private:
    CColorModule *m_pModule;
    // The colour under the mouse stays readable while the user picks.
    bool m_bDisabledWhilePicking = false;
    CHistogrammImage *m_pHistogram = nullptr;
    GUI::CColorElement *m_pColorDisplays[3] = {nullptr, nullptr, nullptr};
};

// The realtime switch and the colours of the two mask overlays.
class CDisplayControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    static constexpr int kModifiedMaskColors = 8;

    CDisplayControls(CColorModule *module, QWidget *parent = nullptr);

    // The overlay colour of a modified-mask button id (white for any other id), and of
    // the pickable-mask value (0 black, 1 white, black for any other value).
    static QColor GetModifiedMaskColor(int id);
    static QColor GetPickableMaskColor(int value);

    bool Realtime() const { return m_bRealtime; }
    int PickableMaskColor() const { return m_iPickableMaskColor; }
    int ModifiedMaskColorId() const { return m_iModifiedMaskColor; }
    bool DisabledWhilePicking() const { return m_bDisabledWhilePicking; }
    QPushButton *RealtimeButton() const { return m_pRealtime; }
    QPushButton *PickableMaskButton() const { return m_pPickableMask; }
    QPushButton *ModifiedMaskButton(int id) const;
    void UpdateControls();

signals:
    void SigUpdate(uint flags);

public slots:
    void OnRealtimeUpdate(bool on);
    void OnMMColorChanged(int id);
    void OnPMColorChanged(bool white);

private:
    CColorModule *m_pModule;
    bool m_bDisabledWhilePicking = true;
    bool m_bRealtime = false;
    int m_iPickableMaskColor = 0;
    int m_iModifiedMaskColor = 1;
    QPushButton *m_pRealtime = nullptr;
    QPushButton *m_pPickableMask = nullptr;
    QPushButton *m_pModifiedMask[kModifiedMaskColors] = {};
    GUI::CButtonGroup *m_pModifiedMaskGroup = nullptr;
};

// The bottom bar.
class CPageControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    CPageControls(CColorModule *module, QWidget *parent = nullptr);
    QPushButton *CloseButton() const { return m_pClose; }
    bool DisabledWhilePicking() const { return m_bDisabledWhilePicking; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags) { emit SigUpdate(flags); }

private:
    CColorModule *m_pModule;
    bool m_bDisabledWhilePicking = true;
    QPushButton *m_pClose = nullptr;
};

} // namespace ColorModule

class CColorModule : public GUI::CDialog, public ColorModule::IColorControlsOwner, public ColorModule::IZoomImageOwner
{
    Q_OBJECT
public:
    explicit CColorModule(QWidget *parent = nullptr);
    ~CColorModule() override;

    // Sizes both module buffers to the main window's post-processing result and clears the
    // calculation caches; false (nothing changed) while there is no result. Throws what
    // the buffers throw for a size that cannot be had.
    bool PrepareForResult();
    // Frees both module buffers and the zoom view's pictures; the caches are cleared with
    // them.
    void ReleaseBuffers();
    void ClearCaches();

    // Some layer picks a source or a destination colour.
    bool IsPicking() const override;
    // The engine record of the first n layers (n < 0: all) for the result or the mask
    // source. Throws Helper::CExceptionInvalidImageMetric when the main window's result and
    // the module buffer differ in size.
    CMEffectParams &PrepareCalcData(int n, bool mask);
    // Runs the engine on the record unless it equals the last record of its target; false
    // when the engine failed (the cache stays as it was).
    bool CalcImage(CMEffectParams &params);
    void UpdateControls(unsigned flags);

    ColorModule::CImage *Image() const { return m_pImageControls->Image(); }
    ColorModule::CImageControls *ImageControls() const { return m_pImageControls; }
    ColorModule::CRadarControls *RadarControls() const { return m_pRadarControls; }
    ColorModule::CHistogrammControls *HistogrammControls() const { return m_pHistogrammControls; }
    ColorModule::CDisplayControls *DisplayControls() const { return m_pDisplayControls; }
    ColorModule::CColorControls *ColorControls() const { return m_pColorControls; }
    ColorModule::CPageControls *PageControls() const { return m_pPageControls; }
    QShortcut *AbortShortcut() const { return m_pAbortShortcut; }
    bool IsCacheValid(int target) const;

    // ColorModule::IColorControlsOwner
    void SetAbortShortcutEnabled(bool on) override;
    bool IsAbortShortcutEnabled() const override;
    void SetShowColorWheel(bool show) override;
    void SaveModifiedMask() override;
    bool Realtime() const override;

    // ColorModule::IZoomImageOwner
    ColorModule::SImageView ModuleResult() override;
    ColorModule::SImageView MaskSource() override;
    ColorModule::SImageView ProgramResult() override;
    std::vector<SColorLayerData> LayerData() const override;
    int PickingSrcLayer() const override;
    int PickingDstLayer() const override;
    int OpenLayer() const override;
    bool IsShowingModifiedMask() const override;
    QColor PickableMaskColor() const override;
    QColor ModifiedMaskColor() const override;
    // A size mismatch is shown to the user; the previous picture stays.
    bool CalcLayers(int target, int count) override;

public slots:
    void reject() override;
    // Every way out (the close button, the close box, Escape, the program's close) ends
    // the picks first.
    void done(int result) override;
    void OnAbort();
    void OnClose();
    void OnUpdate(uint flags);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct SCalcCache {
        CMEffectParams params;
        bool valid = false;
    };

    static ColorModule::SImageView BufferView(Helper::CRGB48Buffer &buffer);
    void ApplyPickDisable(QWidget *section, bool disabledWhilePicking) const;

    ColorModule::CImageControls *m_pImageControls = nullptr;
    ColorModule::CRadarControls *m_pRadarControls = nullptr;
    ColorModule::CHistogrammControls *m_pHistogrammControls = nullptr;
    ColorModule::CDisplayControls *m_pDisplayControls = nullptr;
    ColorModule::CColorControls *m_pColorControls = nullptr;
    ColorModule::CPageControls *m_pPageControls = nullptr;
    Helper::CRGB48Buffer m_ResultBuffer;
    Helper::CRGB48Buffer m_MaskSourceBuffer;
    CMEffectParams m_CalcParams;
    QShortcut *m_pAbortShortcut = nullptr;
    SCalcCache m_ResultCache;
    SCalcCache m_MaskCache;
};
