#pragma once
// The large image view of the colour module: the module's result (or the program's
// current result, or a colour wheel while a destination colour is picked) at a zoom
// factor around a zoom centre. It reports the visible part as a relative zoom area,
// answers which colours may be picked, shows a 7 x 7 loupe beside the mouse while a
// source colour is picked, reports the colour under the mouse, and lays the pickable mask
// or the open layer's modified mask over the picture.
//
// Zoom 1 fits the picture into the view; the zoom centre is relative to the picture
// (0..1) and is held so that a picture smaller than the view stays centred and a larger
// one never shows anything beyond its edges.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/image_buffers.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

struct SColorLayerData;
class QLabel;

namespace ColorModule
{

// An RGB48 picture owned elsewhere; valid while it has data and a positive size.
struct SImageView {
    uint16_t *data = nullptr;
    int width = 0;
    int height = 0;
    bool IsValid() const { return data && width > 0 && height > 0; }
};

// What the view asks of the colour module around it: its pictures, its layers and their
// picks, the mask colours of its display controls and its calculation.
class IZoomImageOwner
{
public:
    virtual ~IZoomImageOwner() = default;
    virtual SImageView ModuleResult() = 0;
    virtual SImageView MaskSource() = 0;
    // The program's current result (shown instead of the module's on request).
    virtual SImageView ProgramResult() = 0;
    virtual std::vector<SColorLayerData> LayerData() const = 0;
    // Index of the layer that picks its source (destination) colour, or -1.
    virtual int PickingSrcLayer() const = 0;
    virtual int PickingDstLayer() const = 0;
    // Index of the open layer, or -1.
    virtual int OpenLayer() const = 0;
    virtual bool IsShowingModifiedMask() const = 0;
    virtual QColor PickableMaskColor() const = 0;
    virtual QColor ModifiedMaskColor() const = 0;
    // Calculates the result (target 2) or the mask source (target 3) from the program's
    // result with the first `count` layers (-1: all); false when it could not.
    virtual bool CalcLayers(int target, int count) = 0;
};

class CImage : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CImage(IZoomImageOwner *owner, QWidget *parent = nullptr);
    ~CImage() override;

    void Update(unsigned flags);

    void SetZoomParamRel(const QPointF &centreRel, float zoom);
    float GetRelativeZoom() const;
    void SetRelativeZoom(float relative);
    float GetZoomForScale(float scale) const;
    float GetMaxZoom() const;

    // Throws Helper::CExceptionInvalidParameter for a view without size.
    bool CreateColorWheelImage();
    bool GeneratePickableMask();
    bool CreateModifiedMask();
    bool UpdateViewPicture();
    bool UpdateMaskOverlay();

    QPointF MapToImageRel(const QPointF &widgetPos) const;
    QPointF RelToPixel(const QPointF &rel) const;
    bool GetPixelColor(QColor &colour, const QImage &picture, bool keepAlpha, const QPointF &rel) const;
    bool IsPickable(const QPointF &rel) const;
    bool IsOnImage(const QPointF &widgetPos) const;

    // Ends what a pick shows outside the view: the pipette or forbidden cursor it set over
    // the program and the loupe window.
    void EndPickDisplay();
    // Frees the view picture, the overlay, the mask and the wheel picture (the window is
    // closed); the next update builds them again.
    void ReleasePictures();

    void SetShowProgramResult(bool show) { m_bShowProgramResult = show; }
    void SetShowColorWheel(bool show) { m_bShowColorWheel = show; }
    bool IsShowingColorWheel() const { return m_bShowColorWheel; }

    float Zoom() const { return m_fZoom; }
    QPointF ZoomCentre() const { return m_ZoomCentre; }
    QRectF ZoomArea() const { return m_ZoomArea; }
    QRectF DisplayedRect() const { return m_DisplayedRect; }
    float Magnification() const { return m_fMagnification; }
    const QImage &ViewPicture() const { return m_ViewPicture; }
    const QImage &OverlayPicture() const { return m_OverlayPicture; }
    Helper::CMono16Buffer &MaskBuffer() { return m_MaskBuffer; }
    QWidget *Loupe() const;

signals:
    void SigUpdate(uint flags);
    void SigSetZoomArea(QRectF area);
    void SigSetSrcColor(QColor colour, QPointF posRel);
    void SigSetDstColor(QColor colour, QPointF posRel);
    void SigMouseColor(bool visible, QColor colour);

public slots:
    void OnSetZoomCenter(QPointF fPntCenterRel);
    void OnDoubleClick(QPointF rfPntPos);
    void OnWheel(int iDelta);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoom1To1();
    void OnSaveModifiedMask();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void UpdateGeometry();
    void UpdateCursor();
    void UpdateLoupe();
    void ReportMouseColor();
    float DisplayMagnification(float width, float height) const;
    void ZoomTo(float zoom);

    IZoomImageOwner *m_pOwner;
    Helper::CARGB32Buffer m_ViewBuffer;
    QImage m_ViewPicture;
    Helper::CMono16Buffer m_MaskBuffer;
    Helper::CARGB32Buffer m_OverlayBuffer;
    QImage m_OverlayPicture;
    Helper::CARGB32Buffer m_WheelBuffer;
    QImage m_WheelPicture;
    bool m_bMouseOver = false;
    bool m_bCursorOverridden = false; // the override cursor is this view's
    bool m_bShowProgramResult = false;
    bool m_bShowColorWheel = false;
    float m_fZoom = 1.0f;
    float m_fSavedZoom = -1.0f;
    float m_fMagnification = 1.0f;
    float m_fMagnificationAt1 = 1.0f;
    QPointF m_MousePos;
    QPointF m_ImageOffset;
    QPointF m_ZoomCentre = QPointF(0.5, 0.5);
    QPointF m_FitScale = QPointF(1.0, 1.0);
    QRectF m_DisplayedRect;
    QRectF m_ZoomArea;
    QLabel *m_pLoupe = nullptr;
    QImage m_LoupePicture;
};

} // namespace ColorModule
