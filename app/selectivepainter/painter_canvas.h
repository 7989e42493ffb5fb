#pragma once
// The selective painter's canvas: the large view of the painted result that the user zooms
// and pans. It keeps three coordinate systems apart: widget pixels, positions relative to
// the image (0..1 across its width and height, outside that range beside it) and image
// pixels.
//
// Zoom 1 shows the whole image fitted into the view; the maximum zoom gives one image
// pixel about GUI::MaxZoom() screen pixels. Every zoom or pan change passes through
// SetZoom, which recomputes the placement and reports the visible part of the image
// (SigSetZoomAera) to the navigator.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/Helper/rect_f.h"

#include "selectivepainter/brush_dab.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>

class CSePa_Painter;
class QPainter;

// What the canvas asks of the window it sits in.
class ISePa_ImageHost
{
public:
    virtual ~ISePa_ImageHost() = default;
    // The painter's active mode: 0 none, 1..5 the brush modes, 6 the position pick, 8 fill.
    virtual int PainterMode() const { return 0; }
    // The perspective pick of the centre pages: 0 off, 1 horizontal, 2 vertical.
    virtual int PerspectivePickMode() const { return 0; }
    // The painter's composite result (16-bit RGB); null when there is none.
    virtual const uint16_t *CompositeResult(int *width, int *height) const = 0;
    // The unpainted current image of the main window (16-bit RGB); null without one.
    virtual const uint16_t *CurrentImage(int *width, int *height) const = 0;
    // The painter's open block: 0 none, 1 draw, 2 pick, 4 fill.
    virtual int OpenBlock() const { return 0; }
    // The painter's brush cursor of the brush modes; null while it has none.
    virtual const SSePa_BrushDab *BrushCursor() const { return nullptr; }
    // Ends the pick preview: the mask container's overlay mask is cleared.
    virtual void ClearOverlayMask() const {}
    // Whether the mask panel shows the help lines of perspective pick mode 1 (horizontal)
    // or 2 (vertical).
    virtual bool PerspectiveHelperShown(int /*mode*/) const { return false; }
    // The painter whose draw, pick and fill blocks the mouse drives; null without one.
    virtual CSePa_Painter *Painter() const { return nullptr; }
    // The selected mask's display drawn over the picture and its opacity (0..1); null
    // without one.
    virtual const QImage *MaskImage() const { return nullptr; }
    virtual float MaskOpacity() const { return 1.0f; }
    // The pick preview drawn over the picture in the pick mode; null without one.
    virtual const QImage *OverlayImage() const { return nullptr; }
};

class CSePa_Image : public GUI::iCBaseLabel
{
    Q_OBJECT
public:
    // host may be null: then no mode, no pick and no picture.
    CSePa_Image(QWidget *owner, const ISePa_ImageHost *host);

    // The fitted view at the centre, with every pointer state cleared.
    void Reset();
    // Frees the shown picture and its storage.
    void ReleaseImage();

    // Sets centre (image-relative) and zoom, clamps both, recomputes the placement and
    // signals the visible area and the update flags.
    void SetZoom(const QPointF &centre, float zoom);
    void UpdateGeometry();

    // 0 without view or image; else at least 1.
    float GetMaxZoom() const;
    // The zoom at which one image pixel covers m screen pixels; at least 1.
    float GetZoomForMagnification(float m) const;
    // Screen pixels per image pixel when the image is shown at size.
    float GetDisplayScale(const QSize &size) const;
    // t = 0 the fitted view, 1 the maximum, logarithmic in between.
    void SetRelativeZoom(float t);
    float GetRelativeZoom() const;

    // (-1, -1) without a placed image or for a negative point; outside 0..1 beside it.
    QPointF ToImageRelPos(const QPoint &point) const;
    // Clamped into the image; (-1, -1) without a placed image or for a negative point.
    QPoint ToImagePixel(const QPoint &point) const;
    // The part of the view the image covers; null when none.
    QRect GetVisibleImageRect() const;

    // Reloads the shown picture from the host: the composite result, or the current image
    // while the right button holds the original up.
    void UpdateImage();

    // The window's update pass: 0x04 prepares and paints the brush dab at the cursor (brush
    // modes), 0x08 runs the pick preview there (pick mode), 0x01 reloads the picture, 0x20
    // without 0x01 repaints only the brush region. The repaint is immediate, so the last
    // dab is on screen before the next mouse event.
    void Update(quint32 flags);

    // The canvas cursor follows the pointer inside the visible image; while a draw block is
    // open it sticks to the image's border instead of leaving it. Clears the last press.
    void UpdateCursorPos(const QPoint &point);
    // The pipette over the image in the position pick, the fill cursor in the fill mode.
    void UpdateCursorShape();
    // Sets the application's override cursor, changes it to another one, or leaves it.
    static void SetOverrideCursor(const QCursor &cursor);
    // The brush cursor's square on screen, and the area to repaint for it (the last and the
    // current square, each grown by 2 pixels); empty outside the brush modes.
    void UpdateBrushRect();
    QRegion GetBrushRegion() const;
    // The line through the pointer that a perspective pick would set.
    void DrawPickLine(QPainter &painter) const;
    // Two mirrored fans of faint lines that converge on the pick line.
    void DrawPerspectiveHelpers(QPainter &painter) const;

    QPoint GetCursorPos() const { return m_CursorPos; }
    QPoint GetPointerPos() const { return m_PointerPos; }
    QPoint GetLastPressPos() const { return m_LastPressPos; }
    QRect GetBrushRect() const { return m_BrushRect; }
    QRect GetPreviousBrushRect() const { return m_PreviousBrushRect; }
    // A drag in a brush mode went 3 pixels or more from the press: no brush cursor is drawn.
    bool IsMovedBeyondThreshold() const { return m_bMovedBeyondThreshold; }

    float GetZoom() const { return m_fZoom; }
    QPointF GetZoomCenter() const { return QPointF(m_dCentreX, m_dCentreY); }
    float GetDisplayScale() const { return m_fDisplayScale; }
    float GetFitScale() const { return m_fFitScale; }
    QRect GetDisplayRect() const { return m_DisplayRect; }
    Helper::CRectF GetZoomArea() const { return m_ZoomArea; }
    bool IsPanning() const { return m_bPanning; }
    bool IsShowingOriginal() const { return m_bShowOriginal; }
    const QImage &GetImage() const { return m_Image; }

public slots:
    void OnSetZoomCenter(QPointF rfPntCenterRel);
    void OnDoubleClick(QPointF rfPntImageRel);
    void OnWheel(int iDelta);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoom1To1();
    void OnZoomMin();
    void OnHideOnMaskControls() {}
    void OnShowOnMaskControls() {}

signals:
    void SigImageEntered();
    void SigUpdate(quint32 flags);
    void SigSetZoomAera(Helper::CRectF area);
    void SigPickPerspective(int iMode);
    void SigSetPerspective(float fPosRel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool IsBrushMode() const { return PainterMode() >= 1 && PainterMode() <= 5; }
    int PerspectivePickMode() const { return m_pHost ? m_pHost->PerspectivePickMode() : 0; }
    // side 0 left or above the pick line, 1 right or below; dir set for the vertical line
    // of mode 1. fade drops as the pointer nears the image's edge on that side.
    void DrawHelperLineSet(QPainter &painter, int side, bool dir) const;
    int HelperLineX(float v, int side, bool dir, float &fade) const;
    int HelperLineY(float v, int side, bool dir, float &fade) const;
    void DrawBrushCursor(QPainter &painter) const;
    // The picture, the mask display and the pick preview, scaled into the visible area.
    void DrawLayers(QPainter &painter, const QRect &visible) const;
    CSePa_Painter *HostPainter() const;
    void StartPan(const QPoint &position);

    int PainterMode() const { return m_pHost ? m_pHost->PainterMode() : 0; }
    bool IsPickingPerspective() const { return m_pHost && m_pHost->PerspectivePickMode() != 0; }
    // The update flags a zoom or pan change sends in the painter's mode.
    quint32 ZoomUpdateFlags() const;
    // Zoom steps act only on a visible canvas outside a perspective pick.
    void ZoomBy(float factor);
    // Moves the centre so that the image follows the pointer one to one.
    void PanStep(const QPoint &position);

    const ISePa_ImageHost *m_pHost = nullptr;
    bool m_bPanning = false;
    bool m_bMovedBeyondThreshold = false;
    bool m_bShowOriginal = false;
    float m_fZoom = 1.0f;
    float m_fDisplayScale = 1.0f;
    float m_fFitScale = 1.0f;
    QPoint m_CursorPos = QPoint(-1, -1);
    QPoint m_PressPos = QPoint(0, 0);
    double m_dLastRelX = 0.0, m_dLastRelY = 0.0;
    double m_dCentreX = 0.5, m_dCentreY = 0.5;
    double m_dFitRatioX = 1.0, m_dFitRatioY = 1.0;
    QPoint m_PointerPos = QPoint(-1, -1);
    QPoint m_Offset = QPoint(0, 0);
    QPoint m_LastPressPos = QPoint(-1, -1);
    QRect m_DisplayRect;
    Helper::CRectF m_ZoomArea = Helper::CRectF(0, 0, 0, 0);
    QRect m_PreviousBrushRect, m_BrushRect;
    QImage m_Image;
    Helper::CARGB32Buffer m_ConversionBuffer;
};
