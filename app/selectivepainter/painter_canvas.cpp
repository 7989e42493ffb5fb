/*
 * Shows a photograph with its mask and pick overlay in a label widget, and turns zooming, panning
 * and mouse buttons into view changes or calls on the painter. UpdateImage converts the host's
 * 16-bit picture into m_Image, and UpdateGeometry places it according to zoom and centre. Drawing
 * and the conversions from widget points to image pixels both depend on the resulting
 * m_DisplayRect, so they have nothing to work with until it is set. Zoom and pan commands go
 * through SetZoom, which limits the values, recomputes the geometry and then emits the signals. A
 * mouse press opens a block on the painter and the release closes it, while the flag bits sent
 * with SigUpdate have the meanings that Update gives them.
 */
#include "selectivepainter/painter_canvas.h"

#include "foundation/GUI/metrics.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "selectivepainter/painter.h"
#include "views/display_conversion.h"

#include <QMetaType>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// 1 / 1.1 as the zoom-out step.
constexpr float kSePaCanvasZoomOut = 0.9090909f;
constexpr float kSePaCanvasZoomIn = 1.1f;

// The static initialiser runs once, at the first call. Both spellings are registered because Qt
// looks up the argument type of a queued signal by the name written in its signature.
void sePaCanvasRegisterTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<Helper::CRectF>("Helper::CRectF");
        qRegisterMetaType<Helper::CRectF>("CRectF");
        return true;
    }();
    (void)registered;
}

// The centre range on one axis for a scaled image of `scaled` pixels in a view of `view`
// pixels, with the low and high ends of the image's offset; an axis whose image is not
// wider than the view keeps the centre at 0.5.
struct SSePaCanvasAxis {
    int low = 0;
    int high = 0;
    double minCentre = 0.5;
    double maxCentre = 0.5;
};

// Example for a view of 100 and a scaled image of 300: slack is -200, low -250, high 50 and range
// 300, so the centre may run from 50/300 to 250/300. UpdateGeometry interpolates with 1 - centre,
// so these ends give offsets 0 and -200, where the left or right edge of the image meets that of
// the view. With a scaled size of 60, low is -10 and high 50, and the fixed centre 0.5 gives
// offset 20, equal margins.
SSePaCanvasAxis sePaCanvasAxis(int view, int scaled)
{
    SSePaCanvasAxis axis;
    const int slack = view - scaled;
    axis.low = slack + Helper::Round(float(-view) / 2.0f);
    axis.high = Helper::Round(float(view) / 2.0f);
    if (slack < 0) {
        const int range = axis.high - axis.low;
        axis.minCentre = range > 0 ? std::clamp(double(slack - axis.low) / double(range), 0.0, 1.0) : 0.0;
        axis.maxCentre = range > 0 ? std::clamp(double(-axis.low) / double(range), 0.0, 1.0) : 0.0;
    }
    return axis;
}

// Half-open, so a coordinate of exactly 1.0 lies outside; a coordinate that is no number fails the
// comparisons too.
bool sePaCanvasInUnitSquare(const QPointF &p)
{
    return p.x() >= 0.0 && p.x() < 1.0 && p.y() >= 0.0 && p.y() < 1.0;
}

} // namespace

CSePa_Image::CSePa_Image(QWidget *owner, const ISePa_ImageHost *host) : GUI::iCBaseLabel(owner), m_pHost(host)
{
    sePaCanvasRegisterTypes();
    setObjectName(QStringLiteral("SePa_Image"));
    // Without tracking, Qt delivers move events only while a button is held, and the brush cursor
    // could not follow a free pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    SetBorderWidth(0);
    Reset();
}

// Returns the view state to fit size and centred, but keeps m_Image. The display rectangle stays
// empty until the next UpdateGeometry, and until then paintEvent draws only the background. The
// position (-1, -1) means no pointer; ToImageRelPos and ToImagePixel answer it with (-1, -1).
void CSePa_Image::Reset()
{
    m_fZoom = 1.0f;
    m_fDisplayScale = m_fFitScale = 1.0f;
    m_dFitRatioX = m_dFitRatioY = 1.0;
    m_dCentreX = m_dCentreY = 0.5;
    m_bPanning = m_bMovedBeyondThreshold = m_bShowOriginal = false;
    m_CursorPos = m_PointerPos = m_LastPressPos = QPoint(-1, -1);
    m_PressPos = m_Offset = QPoint(0, 0);
    m_dLastRelX = m_dLastRelY = 0.0;
    m_DisplayRect = QRect();
    m_ZoomArea = Helper::CRectF(0, 0, 0, 0);
    m_PreviousBrushRect = m_BrushRect = QRect();
}

void CSePa_Image::ReleaseImage()
{
    // The image goes first because it borrows the memory of the conversion buffer.
    m_Image = QImage();
    m_ConversionBuffer.Destroy();
}

// Derives the placement from the view size, the image size, m_fZoom and the centre. The results
// are reset first, so each early return leaves an empty rectangle and scales of 1 instead of
// values from an earlier image. Call it after a change to any of these inputs.
void CSePa_Image::UpdateGeometry()
{
    m_fDisplayScale = m_fFitScale = 1.0f;
    m_DisplayRect = QRect();
    m_dFitRatioX = m_dFitRatioY = 1.0;
    m_ZoomArea = Helper::CRectF(0, 0, 0, 0);

    const QRect view = GetImageRect();
    if (view.isEmpty() || !(m_fZoom > 0.0f) || m_Image.isNull())
        return;
    const QSize fitted = Helper::FitToAspectRatio(view.size(), m_Image.size(), 0);
    if (fitted.isEmpty())
        return;
    // How much wider or higher the view is than the fitted image; PanStep needs this to turn
    // pointer travel into centre travel.
    m_dFitRatioX = float(view.width()) / float(fitted.width());
    m_dFitRatioY = float(view.height()) / float(fitted.height());

    // Zoom is relative to the fitted size: 1 shows the whole image, whatever its resolution.
    const QSize scaled(Helper::Round(float(fitted.width()) * m_fZoom), Helper::Round(float(fitted.height()) * m_fZoom));
    const SSePaCanvasAxis axisX = sePaCanvasAxis(view.width(), scaled.width());
    const SSePaCanvasAxis axisY = sePaCanvasAxis(view.height(), scaled.height());
    const QPointF centre = Helper::Clamp(QPointF(m_dCentreX, m_dCentreY), QPointF(axisX.minCentre, axisY.minCentre),
                                         QPointF(axisX.maxCentre, axisY.maxCentre));
    // The limited centre is stored back, so the next pan step starts from what is really shown.
    m_dCentreX = centre.x();
    m_dCentreY = centre.y();
    m_Offset = QPoint(Helper::Interpolate(axisX.low, axisX.high, float(1.0 - m_dCentreX)),
                      Helper::Interpolate(axisY.low, axisY.high, float(1.0 - m_dCentreY)));
    m_DisplayRect = QRect(view.topLeft(), scaled).translated(m_Offset);

    // Beside a centred image the visible part is the image less nothing; inside a larger
    // one it starts where the view's edge cuts it.
    const int dx = m_DisplayRect.left() - view.left();
    const int dy = m_DisplayRect.top() - view.top();
    const int visibleWidth = dx < 0 ? view.width() : view.width() - 2 * dx;
    const int visibleHeight = dy < 0 ? view.height() : view.height() - 2 * dy;
    // Left, top, width and height as fractions of the scaled image. For a view 800 wide and a
    // scaled width of 1600 at dx = -400, the area starts at 0.25 and is 0.5 wide.
    m_ZoomArea =
        Helper::CRectF(dx < 0 ? double(-dx) / scaled.width() : 0.0, dy < 0 ? double(-dy) / scaled.height() : 0.0,
                       double(visibleWidth) / scaled.width(), double(visibleHeight) / scaled.height());

    m_fDisplayScale = GetDisplayScale(scaled);
    m_fFitScale = GetDisplayScale(fitted);
}

// Selects the bit that makes Update act again at the cursor position, since after a zoom or pan
// another part of the image lies under a pointer that has not moved.
quint32 CSePa_Image::ZoomUpdateFlags() const
{
    const int mode = PainterMode();
    if (mode >= 1 && mode <= 5)
        return 4;
    return mode == 6 ? 8 : 0;
}

void CSePa_Image::SetZoom(const QPointF &centre, float zoom)
{
    // A centre that is no number keeps the middle; the geometry clamps every other one.
    m_dCentreX = std::isfinite(centre.x()) ? centre.x() : 0.5;
    m_dCentreY = std::isfinite(centre.y()) ? centre.y() : 0.5;
    const float maxZoom = GetMaxZoom();
    // GetMaxZoom returns 0 when there is no image or no view, which can be below the minimum zoom;
    // ordering the two bounds keeps the low <= high that std::clamp requires. NaN is handled apart
    // because std::clamp would pass it through.
    const float low = std::min(GUI::MinZoom(), maxZoom);
    const float high = std::max(GUI::MinZoom(), maxZoom);
    m_fZoom = std::isnan(zoom) ? low : std::clamp(zoom, low, high);
    // The geometry comes before the signals, so that receivers get the new zoom area.
    UpdateGeometry();
    emit SigSetZoomAera(m_ZoomArea);
    emit SigUpdate(ZoomUpdateFlags());
}

// The ratio of the tighter axis is the zoom at which one image pixel covers one view pixel. An
// image of 6000x4000 in a view of 1000x800 has ratios 6 and 5, so the limit is 6 times
// GUI::MaxZoom(). The result is at least 1 for a loaded image, which keeps the fitted size
// reachable.
float CSePa_Image::GetMaxZoom() const
{
    const QRect view = GetImageRect();
    if (view.isEmpty() || m_Image.isNull())
        return 0.0f;
    const float ratio =
        std::max(float(m_Image.width()) / float(view.width()), float(m_Image.height()) / float(view.height()));
    return std::max(1.0f, GUI::MaxZoom() * ratio);
}

// Zoom at which an image pixel covers m view pixels, but never less than the fitted size. An image
// smaller than the view therefore stays at 1 for m = 1.
float CSePa_Image::GetZoomForMagnification(float m) const
{
    const QRect view = GetImageRect();
    float ratio = 0.0f;
    if (!view.isEmpty() && !m_Image.isNull())
        ratio = std::max(float(m_Image.width()) / float(view.width()), float(m_Image.height()) / float(view.height()));
    return std::max(1.0f, ratio * m);
}

// View pixels per image pixel, as the mean of both axes because rounding can make them differ
// slightly.
float CSePa_Image::GetDisplayScale(const QSize &size) const
{
    if (size.width() <= 0 || size.height() <= 0 || m_Image.isNull())
        return 1.0f;
    return (float(size.width()) / float(m_Image.width()) + float(size.height()) / float(m_Image.height())) / 2.0f;
}

// Maps t from 0..1 onto the zoom logarithmically, so equal steps of t multiply the zoom by equal
// factors. With a maximum of 16, t = 0.5 gives zoom 4.
void CSePa_Image::SetRelativeZoom(float t)
{
    const float steps = Helper::LogBase(kSePaCanvasZoomIn, GetMaxZoom());
    SetZoom(GetZoomCenter(), std::pow(kSePaCanvasZoomIn, std::clamp(t * steps, 0.0f, steps)));
}

float CSePa_Image::GetRelativeZoom() const
{
    const float steps = Helper::LogBase(kSePaCanvasZoomIn, GetMaxZoom());
    // A maximum zoom of 1 gives 0 steps; returning here avoids dividing by zero.
    if (!(steps > 0.0f))
        return 0.0f;
    return std::clamp(Helper::LogBase(kSePaCanvasZoomIn, m_fZoom) / steps, 0.0f, 1.0f);
}

// Position within the whole scaled image, including parts outside the view. A point beside the
// image gives a value below 0 or above 1, so callers must check the range where it matters.
QPointF CSePa_Image::ToImageRelPos(const QPoint &point) const
{
    const QRect contents = GetContentsRect();
    if (point.x() < 0 || point.y() < 0 || m_DisplayRect.isEmpty() || contents.isEmpty())
        return QPointF(-1, -1);
    const QPointF t = ToRelativePos(point);
    const int x = Helper::Interpolate(-m_DisplayRect.left(), contents.width() - 1 - m_DisplayRect.left(), float(t.x()));
    const int y = Helper::Interpolate(-m_DisplayRect.top(), contents.height() - 1 - m_DisplayRect.top(), float(t.y()));
    return QPointF(double(x) / m_DisplayRect.width(), double(y) / m_DisplayRect.height());
}

QPoint CSePa_Image::ToImagePixel(const QPoint &point) const
{
    // Without a placed image there is no pixel under any point (not the corner pixel).
    if (point.x() < 0 || point.y() < 0 || m_Image.isNull() || m_DisplayRect.isEmpty() || GetContentsRect().isEmpty())
        return QPoint(-1, -1);
    const QPointF rel = ToImageRelPos(point);
    const QPoint pixel(Helper::Round(float(m_Image.width() * rel.x())),
                       Helper::Round(float(m_Image.height() * rel.y())));
    // Rounding can reach one past the end: for a width of 4000, 0.9999 gives 3999.6, rounds to
    // 4000 and is limited to 3999. A point beside the image becomes the nearest edge pixel.
    return Helper::Clamp(pixel, QPoint(0, 0), QPoint(m_Image.width() - 1, m_Image.height() - 1));
}

QRect CSePa_Image::GetVisibleImageRect() const
{
    const QRect view = GetImageRect();
    if (view.isEmpty() || m_DisplayRect.isEmpty())
        return QRect();
    return view.intersected(m_DisplayRect);
}

// Rebuilds m_Image from the unpainted picture or the composite result, as m_bShowOriginal tells.
// When the host has no picture, the previous image and geometry stay.
void CSePa_Image::UpdateImage()
{
    int width = 0, height = 0;
    const uint16_t *source = nullptr;
    if (m_pHost)
        source = m_bShowOriginal ? m_pHost->CurrentImage(&width, &height) : m_pHost->CompositeResult(&width, &height);
    if (!source || width <= 0 || height <= 0)
        return;
    m_ConversionBuffer.Create(QSize(width, height), Helper::eCP_ON_CREATE);
    quint32 *pixels = m_ConversionBuffer.HandleClearPolicy();
    MP_UI_ConvertRGB48ToARGB32(width, height, source, pixels);
    // This QImage constructor does not copy: m_Image points into m_ConversionBuffer, so it must be
    // set again whenever the buffer is recreated, and the buffer must outlive it.
    m_Image = QImage(reinterpret_cast<const uchar *>(pixels), width, height, 4 * width, QImage::Format_RGB32);
    UpdateGeometry();
}

void CSePa_Image::ZoomBy(float factor)
{
    if (isVisible() && !IsPickingPerspective())
        SetZoom(GetZoomCenter(), m_fZoom * factor);
}

void CSePa_Image::OnZoomIn()
{
    ZoomBy(kSePaCanvasZoomIn);
}

void CSePa_Image::OnZoomOut()
{
    ZoomBy(kSePaCanvasZoomOut);
}

void CSePa_Image::OnWheel(int iDelta)
{
    ZoomBy(iDelta < 0 ? kSePaCanvasZoomOut : kSePaCanvasZoomIn);
}

void CSePa_Image::OnZoomMin()
{
    SetZoom(GetZoomCenter(), 1.0f);
}

void CSePa_Image::OnSetZoomCenter(QPointF rfPntCenterRel)
{
    if (isVisible())
        SetZoom(rfPntCenterRel, m_fZoom);
}

// Switches between fit and 1:1. From the fitted size it zooms in only when the click lies on the
// image, which then becomes the centre; from any other zoom it goes back to fit.
void CSePa_Image::OnDoubleClick(QPointF rfPntImageRel)
{
    if (!isVisible())
        return;
    if (Helper::FuzzyEqual(m_fZoom, 1.0f)) {
        if (sePaCanvasInUnitSquare(rfPntImageRel))
            SetZoom(rfPntImageRel, GetZoomForMagnification(1.0f));
    } else {
        SetZoom(GetZoomCenter(), 1.0f);
    }
}

void CSePa_Image::OnZoom1To1()
{
    if (!isVisible())
        return;
    const QPointF centre = GetZoomCenter();
    SetZoom(sePaCanvasInUnitSquare(centre) ? centre : QPointF(0.5, 0.5), GetZoomForMagnification(1.0f));
}

// Moves the centre against the pointer by the fraction of the scaled image that the pointer
// crossed. With a view 800 wide, a fitted width of 400 and zoom 4, a relative move of 0.1 gives
// 0.1 * 2 / 4 = 0.05, which is 80 of 1600 pixels.
void CSePa_Image::PanStep(const QPoint &position)
{
    const QPointF rel = ToRelativePos(position);
    const QPointF centre(m_dCentreX - (rel.x() - m_dLastRelX) * m_dFitRatioX / m_fZoom,
                         m_dCentreY - (rel.y() - m_dLastRelY) * m_dFitRatioY / m_fZoom);
    // Stored even when SetZoom limits the centre, so a drag past the edge takes effect at once
    // when it turns back.
    m_dLastRelX = rel.x();
    m_dLastRelY = rel.y();
    SetZoom(centre, m_fZoom);
}

// Bits: 0x01 rebuilds the picture, 0x04 paints a dab in brush modes, 0x08 picks in pick mode, and
// 0x20 without 0x01 limits the repaint to the brush region. Dab and pick come before the rebuild,
// so they use the geometry the user was looking at.
void CSePa_Image::Update(quint32 flags)
{
    CSePa_Painter *painter = HostPainter();
    const int mode = PainterMode();
    if (painter && IsBrushMode() && (flags & 0x04)) {
        painter->PrepareDab(m_CursorPos, ToImagePixel(m_CursorPos));
        painter->PaintDab();
    }
    if (painter && mode == CSePa_Painter::eModePick && (flags & 0x08))
        painter->Pick(ToImagePixel(m_CursorPos), true);
    if (flags & 0x01)
        UpdateImage();
    UpdateCursorShape();
    UpdateBrushRect();
    const QRegion brushRegion = GetBrushRegion();
    if ((flags & 0x21) == 0x20 && !brushRegion.isEmpty())
        repaint(brushRegion);
    else
        repaint();
}

CSePa_Painter *CSePa_Image::HostPainter() const
{
    return m_pHost ? m_pHost->Painter() : nullptr;
}

void CSePa_Image::DrawLayers(QPainter &painter, const QRect &visible) const
{
    // Only the part of the picture that the view shows is scaled.
    const double scaleX = double(m_Image.width()) / m_DisplayRect.width();
    const double scaleY = double(m_Image.height()) / m_DisplayRect.height();
    // The visible part in image pixels. For an image 4000 wide shown 2000 wide from -500, scaleX
    // is 2; a view starting at 0 and 800 wide reads from pixel 1000 over 1600 pixels.
    const QRectF source((visible.left() - m_DisplayRect.left()) * scaleX,
                        (visible.top() - m_DisplayRect.top()) * scaleY, visible.width() * scaleX,
                        visible.height() * scaleY);
    painter.save();
    painter.setClipRect(visible);
    // Smoothing applies only when the picture is shrunk; at 1:1 and above the single pixels stay
    // sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_fDisplayScale < 1.0f);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(visible), m_Image, source);
    // Layers of another size than the picture belong to another image and are left out.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (const QImage *mask = m_pHost ? m_pHost->MaskImage() : nullptr;
        mask && !mask->isNull() && mask->rect() == m_Image.rect()) {
        painter.setOpacity(std::clamp(double(m_pHost->MaskOpacity()), 0.0, 1.0));
        painter.drawImage(QRectF(visible), *mask, source);
    }
    if (PainterMode() == CSePa_Painter::eModePick) {
        const QImage *overlay = m_pHost ? m_pHost->OverlayImage() : nullptr;
        if (overlay && !overlay->isNull() && overlay->size() == m_Image.size()) {
            painter.setOpacity(1.0);
            painter.drawImage(QRectF(visible), *overlay, source);
        }
    }
    // Clip and opacity must not reach the brush cursor and help lines that paintEvent draws next
    // with the same painter.
    painter.restore();
}

void CSePa_Image::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.fillRect(GetContentsRect(), GUI::GetStyleBackgroundColor());
    const QRect visible = GetVisibleImageRect();
    if (m_Image.isNull() || visible.isEmpty())
        return;
    DrawLayers(painter, visible);

    if (IsBrushMode()) {
        if (!m_bMovedBeyondThreshold)
            DrawBrushCursor(painter);
    } else if (IsPickingPerspective() && visible.contains(m_PointerPos)) {
        // On a small picture the help lines would only clutter it.
        if (std::min(m_DisplayRect.width(), m_DisplayRect.height()) > 300)
            DrawPerspectiveHelpers(painter);
        DrawPickLine(painter);
    }
}

void CSePa_Image::resizeEvent(QResizeEvent *event)
{
    GUI::iCBaseLabel::resizeEvent(event);
    // The zoom factor is relative to the fitted size, so it is kept and the picture scales with
    // the widget.
    UpdateGeometry();
    emit SigSetZoomAera(m_ZoomArea);
}

void CSePa_Image::StartPan(const QPoint &position)
{
    m_bPanning = true;
    m_bMovedBeyondThreshold = false;
    m_PressPos = position;
    // Recording the start position makes the first PanStep measure from here; otherwise the
    // picture would jump.
    const QPointF rel = ToRelativePos(position);
    m_dLastRelX = rel.x();
    m_dLastRelY = rel.y();
}

void CSePa_Image::mousePressEvent(QMouseEvent *event)
{
    // While a pan runs, a press of another button neither restarts it nor opens a painter block.
    if (m_bPanning) {
        GUI::iCBaseLabel::mousePressEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    CSePa_Painter *painter = HostPainter();
    const int mode = PainterMode();
    quint32 flags = 0;
    if (GetVisibleImageRect().contains(position)) {
        if (event->button() == Qt::LeftButton) {
            if (IsBrushMode()) {
                if (painter) {
                    // The block is opened first so that the first dab belongs to it.
                    painter->BeginDrawBlock();
                    painter->PaintDab();
                }
            } else if (mode == CSePa_Painter::eModePick || mode == CSePa_Painter::eModeFill) {
                // A second press on the very same pixel starts no block until the pointer moves.
                if (painter && position != m_LastPressPos) {
                    if (mode == CSePa_Painter::eModePick)
                        painter->BeginPickBlock();
                    else
                        painter->BeginFillBlock();
                }
            } else if (IsPickingPerspective()) {
                std::printf("CSePa_Image::mousePressEvent() -> Begin pick perspective.\n");
                std::fflush(stdout);
            } else {
                StartPan(position);
            }
        } else if (event->button() == Qt::RightButton) {
            // The right button holds the unpainted image up until it is released.
            m_bShowOriginal = true;
            StartPan(position);
            flags = 1;
        }
    }
    m_LastPressPos = position;
    emit SigUpdate(flags);
    GUI::iCBaseLabel::mousePressEvent(event);
}

// Finishes what the press began. Block states are checked because a release can arrive without a
// block, for instance after a press beside the image. Letting go beside the image still closes an
// open pick or fill block, but without the final Pick or Fill call.
void CSePa_Image::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    CSePa_Painter *painter = HostPainter();
    const int mode = PainterMode();
    const bool onImage = GetVisibleImageRect().contains(position);
    quint32 flags = 0;
    if (m_bPanning) {
        m_bPanning = false;
        m_bMovedBeyondThreshold = false;
        flags = 4;
    } else if (IsBrushMode()) {
        if (painter && painter->GetBlockState() == CSePa_Painter::eBlockDraw)
            flags = painter->EndDrawBlock() ? 1 : 0;
    } else if (mode == CSePa_Painter::eModePick) {
        if (painter && painter->GetBlockState() == CSePa_Painter::eBlockPick) {
            if (onImage)
                painter->Pick(ToImagePixel(position), false);
            // The picture is rebuilt only when the painter returns true for the block, as with the
            // draw and fill blocks.
            flags = painter->EndPickBlock() ? 1 : 0;
        }
    } else if (mode == CSePa_Painter::eModeFill) {
        if (painter && painter->GetBlockState() == CSePa_Painter::eBlockFill) {
            if (onImage)
                painter->Fill(ToImagePixel(position));
            flags = painter->EndFillBlock() ? 1 : 0;
        }
    } else if (const int pick = PerspectivePickMode(); pick != 0 && GetVisibleImageRect().contains(m_PointerPos)) {
        std::printf("CSePa_Image::mouseReleaseEvent() -> End pick perspective.\n");
        std::fflush(stdout);
        // The line lies where the pointer last was on the image, not where it was let go.
        const QPointF rel = ToImageRelPos(m_PointerPos);
        emit SigSetPerspective(pick == 1 ? float(rel.x()) : pick == 2 ? float(rel.y()) : 0.0f);
        flags = 1;
    }
    if (m_bShowOriginal) {
        // Cleared before SigUpdate, so that a rebuild takes the composite result again. A right
        // press also starts a pan, so flags is 4 here and becomes 5, the bits 0x04 and 0x01.
        m_bShowOriginal = false;
        flags += 1;
    }
    emit SigUpdate(flags);
    GUI::iCBaseLabel::mouseReleaseEvent(event);
}
