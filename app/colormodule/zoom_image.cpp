/*
 * Shows the module's result, the program's result or a colour wheel, with zoom, mask overlay,
 * colour picking and a loupe. Update is the central path: its flags recalculate layers, rebuild
 * the view picture and then the overlay, after which cursor, loupe and reported colour follow.
 * UpdateGeometry derives the displayed rectangle and visible area from zoom, centre, widget size
 * and picture, so it must run after one of these changes. Mouse positions become fractions of the
 * picture in MapToImageRel and pixels in RelToPixel. The view, overlay and wheel images point into
 * buffers and must be replaced along with them.
 */
#include "colormodule/zoom_image.h"

#include "colormodule/color_layer_data.h"
#include "colormodule/color_wheel_drawing.h"
#include "foundation/GUI/kit_log.h"
#include "foundation/GUI/metrics.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/application_cursors.h"
#include "foundation/main_window_hooks.h"
#include "operators/tone/colour_module.h"
#include "views/display_conversion.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kZoomImageStepIn = 1.1f;
// The reciprocal of the step in, so one step in and one step out cancel: 2.0 goes to 2.2 and back
// to 2.0.
constexpr float kZoomImageStepOut = 0.9090909f;
// An odd count gives the loupe a middle cell, which UpdateLoupe places on the mouse position.
constexpr int kZoomImageLoupeCells = 7;
constexpr int kZoomImageTargetResult = 2;
constexpr int kZoomImageTargetMask = 3;

} // namespace

namespace ColorModule
{

CImage::CImage(IZoomImageOwner *owner, QWidget *parent) : GUI::CBaseLabel(parent), m_pOwner(owner)
{
    // Without tracking, move events arrive only while a button is held, and cursor, loupe and
    // reported colour would not follow a free mouse.
    setMouseTracking(true);
    // A window of its own, without a parent that would delete it, so the destructor has to.
    m_pLoupe = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_pLoupe->setObjectName(QStringLiteral("colorModuleLoupe"));
    m_pLoupe->setScaledContents(true);
    m_pLoupe->resize(GUI::ScaledSize(70, 1.0f), GUI::ScaledSize(70, 1.0f));
    m_LoupePicture = QImage(kZoomImageLoupeCells, kZoomImageLoupeCells, QImage::Format_ARGB32);
}

CImage::~CImage()
{
    delete m_pLoupe;
}

QWidget *CImage::Loupe() const
{
    return m_pLoupe;
}

// ---- Zoom geometry

float CImage::GetZoomForScale(float scale) const
{
    // Zoom 1 is the picture fitted to the view, so a given scale needs the larger of the two side
    // ratios. A 4000 by 2000 picture in a 1000 by 800 view has ratios 4 and 2.5; it fits at 1000
    // by 500, and zoom 4 shows it at scale 1.
    const QRectF r = GetImageRect();
    if (r.isEmpty() || m_ViewPicture.isNull())
        return GUI::MinZoom();
    const float pw = float(m_ViewPicture.width());
    const float ph = float(m_ViewPicture.height());
    return std::max({pw / float(r.width()) * scale, ph / float(r.height()) * scale, GUI::MinZoom()});
}

// GUI::MaxZoom() is a limit on the scale, not on the zoom, so it is converted as in
// GetZoomForScale. The maximum therefore changes with the picture and the widget size, and is 0
// without a picture.
float CImage::GetMaxZoom() const
{
    const QRectF r = GetImageRect();
    if (r.isEmpty() || m_ViewPicture.isNull())
        return 0.0f;
    const float pw = float(m_ViewPicture.width());
    const float ph = float(m_ViewPicture.height());
    return std::max({pw / float(r.width()) * GUI::MaxZoom(), ph / float(r.height()) * GUI::MaxZoom(), GUI::MinZoom()});
}

// Screen units per picture pixel, averaged over both axes because rounding can make them differ
// slightly.
float CImage::DisplayMagnification(float width, float height) const
{
    if (width <= 0.0f || height <= 0.0f || m_ViewPicture.isNull())
        return 1.0f;
    return (width / float(m_ViewPicture.width()) + height / float(m_ViewPicture.height())) / 2.0f;
}

void CImage::UpdateGeometry()
{
    // Everything derived is reset first. An early return then leaves an empty m_DisplayedRect,
    // which stops painting and makes MapToImageRel answer (-1, -1).
    m_fMagnification = m_fMagnificationAt1 = 1.0f;
    m_ImageOffset = QPointF(0.0, 0.0);
    m_FitScale = QPointF(1.0, 1.0);
    m_DisplayedRect = QRectF();
    m_ZoomArea = QRectF();
    const QRectF r = GetImageRect();
    if (!(m_fZoom > 0.0f) || r.isEmpty() || m_ViewPicture.isNull())
        return;
    const QSizeF fitted = Helper::FitToAspectRatio(r.size(), QSizeF(m_ViewPicture.size()), 0);
    const float fw = float(fitted.width());
    const float fh = float(fitted.height());
    if (!(fw > 0.0f && fh > 0.0f))
        return;
    const float rw = float(r.width());
    const float rh = float(r.height());
    m_FitScale = QPointF(rw / fw, rh / fh);
    const float sw = fw * m_fZoom;
    const float sh = fh * m_fZoom;

    // A picture larger than the view never shows anything beyond its edges; a smaller one
    // stays centred.
    const auto bounds = [](float view, float shown) {
        if (view - shown < 0.0f)
            return std::pair{Helper::BoundedClamp(view / 2.0f / shown, 0.0f, 1.0f),
                             Helper::BoundedClamp(1.0f - view / 2.0f / shown, 0.0f, 1.0f)};
        return std::pair{0.5f, 0.5f};
    };
    const auto [loX, hiX] = bounds(rw, sw);
    const auto [loY, hiY] = bounds(rh, sh);
    // The limited centre is stored, so a request beyond the edge does not linger and later moves
    // start from what is really shown.
    m_ZoomCentre = Helper::Clamp(m_ZoomCentre, QPointF(loX, loY), QPointF(hiX, hiY));

    // Puts the centre in the middle of the view. For view 100 and shown 400, centre 0.125 gives
    // offset 0 and centre 0.875 gives -300, where the right edge of the picture meets that of the
    // view.
    const float ox = Helper::BoundedClamp(rw / 2.0f - float(m_ZoomCentre.x()) * sw, rw / 2.0f - sw, rw / 2.0f);
    const float oy = Helper::BoundedClamp(rh / 2.0f - float(m_ZoomCentre.y()) * sh, rh / 2.0f - sh, rh / 2.0f);
    m_ImageOffset = QPointF(ox, oy);
    m_DisplayedRect = QRectF(r.x() + ox, r.y() + oy, sw, sh);
    m_fMagnification = DisplayMagnification(sw, sh);
    m_fMagnificationAt1 = DisplayMagnification(fw, fh);

    // A negative offset is the part hidden before the view: -300 of 400 starts at 0.75 and shows
    // 0.25. A positive offset is a margin on both sides, so it is taken off twice and the visible
    // share becomes 1.
    const auto axis = [](float d, float view, float shown) {
        const float start = d < 0.0f ? -d / shown : 0.0f;
        const float visible = d >= 0.0f ? view - 2.0f * d : view;
        return std::pair{start, visible / shown};
    };
    const auto [ax, aw] = axis(float(m_DisplayedRect.x() - r.x()), rw, sw);
    const auto [ay, ah] = axis(float(m_DisplayedRect.y() - r.y()), rh, sh);
    m_ZoomArea = QRectF(ax, ay, aw, ah);
}

// The one path by which zoom requests take effect. The zoom is limited before UpdateGeometry,
// which in turn limits the centre, so the signal carries the area actually shown and not the one
// asked for.
void CImage::SetZoomParamRel(const QPointF &centreRel, float zoom)
{
    m_ZoomCentre = centreRel;
    m_fZoom = Helper::BoundedClamp(zoom, GUI::MinZoom(), GetMaxZoom());
    UpdateGeometry();
    emit SigSetZoomArea(m_ZoomArea);
    update();
}

// A logarithmic scale makes each zoom step an equal distance. With a maximum of 1.1^20, about
// 6.73, a zoom of 1.1^10, about 2.59, gives 0.5. The base must stay the same as in
// SetRelativeZoom, its inverse.
float CImage::GetRelativeZoom() const
{
    const float top = Helper::LogBase(1.1f, GetMaxZoom());
    // Written as a negation so that NaN also ends here, besides a maximum zoom that leaves no
    // range to divide by.
    if (!(top > 0.0f))
        return 0.0f;
    return Helper::BoundedClamp(Helper::LogBase(1.1f, m_fZoom) / top, 0.0f, 1.0f);
}

void CImage::SetRelativeZoom(float relative)
{
    const float top = Helper::LogBase(1.1f, GetMaxZoom());
    const float e = Helper::BoundedClamp(relative * top, 0.0f, top);
    SetZoomParamRel(m_ZoomCentre, std::pow(1.1f, e));
    // No flag is set because a new zoom needs no recalculation; Update(0) refreshes just cursor,
    // loupe and reported colour.
    emit SigUpdate(0);
}

void CImage::ZoomTo(float zoom)
{
    SetZoomParamRel(m_ZoomCentre, zoom);
    emit SigUpdate(0);
}

void CImage::OnSetZoomCenter(QPointF centre)
{
    // The centre may lie outside 0 to 1 here; UpdateGeometry limits it.
    if (isVisible())
        SetZoomParamRel(centre, m_fZoom);
}

void CImage::OnWheel(int delta)
{
    if (isVisible())
        ZoomTo(m_fZoom * (delta < 0 ? kZoomImageStepOut : kZoomImageStepIn));
}

void CImage::OnZoomIn()
{
    if (isVisible())
        ZoomTo(m_fZoom * kZoomImageStepIn);
}

void CImage::OnZoomOut()
{
    if (isVisible())
        ZoomTo(m_fZoom * kZoomImageStepOut);
}

void CImage::OnZoom1To1()
{
    if (isVisible())
        ZoomTo(GetZoomForScale(1.0f));
}

void CImage::OnDoubleClick(QPointF pos)
{
    if (!isVisible() || !IsOnImage(pos))
        return;
    // Toggles between the smallest zoom and scale 1 around the clicked point. The comparison is
    // fuzzy because the zoom is the product of float steps.
    if (Helper::FuzzyEqual(m_fZoom, GUI::MinZoom()))
        SetZoomParamRel(MapToImageRel(pos), GetZoomForScale(1.0f));
    else
        SetZoomParamRel(m_ZoomCentre, GUI::MinZoom());
}

void CImage::OnSaveModifiedMask()
{
    // The mask is made afresh because m_MaskBuffer also serves GeneratePickableMask and may hold
    // that mask instead.
    if (!CreateModifiedMask())
        return;
    const QSize size = m_MaskBuffer.Size();
    const quint16 *mask = m_MaskBuffer.HandleClearPolicy();
    if (mask && size.width() > 0 && size.height() > 0 && g_MainWindowHooks)
        g_MainWindowHooks->SaveMask(size.width(), size.height(), mask);
}

// ---- Positions and colours

QPointF CImage::MapToImageRel(const QPointF &p) const
{
    // Gives (-1, -1) when nothing is displayed. Points beside the picture give values outside 0 to
    // 1, which are not limited here.
    const QRectF contents = GetContentsRectF();
    if (m_DisplayedRect.isEmpty() || contents.isEmpty())
        return QPointF(-1.0, -1.0);
    const QPointF rel = ToRelativePos(p - contents.topLeft());
    // Both this position and the displayed rectangle are taken relative to the contents corner
    // before they are subtracted.
    const QPointF inside(rel.x() * contents.width(), rel.y() * contents.height());
    const QPointF onPicture = inside - (m_DisplayedRect.topLeft() - contents.topLeft());
    return QPointF(onPicture.x() / m_DisplayedRect.width(), onPicture.y() / m_DisplayedRect.height());
}

QPointF CImage::RelToPixel(const QPointF &rel) const
{
    if (m_ViewPicture.isNull())
        return QPointF(0.0, 0.0);
    const int pw = m_ViewPicture.width();
    const int ph = m_ViewPicture.height();
    // Truncates, then limits to the last pixel: in a width of 400, 0.875 is pixel 350 and 1.0
    // would be 400 but becomes 399. Positions off the picture end on its edge.
    return QPointF(Helper::BoundedClamp(int(double(pw) * rel.x()), 0, pw - 1),
                   Helper::BoundedClamp(int(double(ph) * rel.y()), 0, ph - 1));
}

bool CImage::GetPixelColor(QColor &colour, const QImage &picture, bool keepAlpha, const QPointF &rel) const
{
    colour = QColor(0, 0, 0);
    if (picture.isNull())
        return false;
    const QPoint pixel = RelToPixel(rel).toPoint();
    // The pixel was computed from the size of m_ViewPicture, so a picture of another size, such as
    // an older overlay, may not contain it.
    if (!picture.rect().contains(pixel))
        return false;
    colour = QColor::fromRgba(picture.pixel(pixel));
    if (!keepAlpha)
        colour.setAlpha(255);
    return true;
}

bool CImage::IsPickable(const QPointF &rel) const
{
    // Source picking takes precedence over destination picking. It depends on the overlay, so
    // nothing is pickable until UpdateMaskOverlay has built one.
    if (m_pOwner->PickingSrcLayer() >= 0) {
        // The pickable mask leaves pickable pixels transparent.
        QColor colour;
        return GetPixelColor(colour, m_OverlayPicture, true, rel) && colour.alphaF() < 0.5f;
    }
    if (m_pOwner->PickingDstLayer() >= 0) {
        QColor colour;
        // Value 0 is black, as around the painted wheel, so that background cannot be picked.
        return GetPixelColor(colour, m_ViewPicture, false, rel) && colour.value() > 0;
    }
    return false;
}

bool CImage::IsOnImage(const QPointF &p) const
{
    // Both tests are needed: a zoomed picture reaches beyond the contents, and a small one leaves
    // margins inside them.
    return GetContentsRectF().contains(p) && m_DisplayedRect.contains(p);
}

// ---- Pictures

bool CImage::CreateColorWheelImage()
{
    const QRectF r = GetImageRect();
    const int n = int(std::min(r.width(), r.height()));
    GUI::KitLog(QStringLiteral("ColorModule::CImage::CreateColorWheelImage() -> Size: %1").arg(n));
    if (n <= 0)
        throw Helper::CExceptionInvalidParameter();
    // The view may be showing the wheel: it must not keep viewing the buffer replaced here.
    const bool shown = !m_WheelPicture.isNull() && m_ViewPicture.constBits() == m_WheelPicture.constBits();
    m_WheelBuffer.Create(QSize(n, n), Helper::eCP_ON_CREATE);
    quint32 *pixels = m_WheelBuffer.HandleClearPolicy();
    std::memset(pixels, 0, size_t(n) * size_t(n) * sizeof(quint32));
    m_WheelPicture = QImage(reinterpret_cast<uchar *>(pixels), n, n, 4 * n, QImage::Format_RGB32);
    // A full disc, white in the middle and fully saturated at the rim. With n = 200 its radius is
    // 90; up to n = 20 the margin leaves no radius, so the picture stays black and the result is
    // false.
    const bool painted = Helper::DrawColorWheel(m_WheelPicture, 10, 0.0f, 1.0f, 0.0f, 1.0f, true, true);
    // Sharing has to follow the painting. QImage detaches on write when its data is shared, so
    // painting afterwards would go to a private copy and the view would stay black.
    if (shown) {
        m_ViewPicture = m_WheelPicture;
        UpdateGeometry();
    }
    return painted;
}

bool CImage::UpdateViewPicture()
{
    if (m_bShowColorWheel) {
        if (m_WheelPicture.isNull())
            return false;
        // The wheel is shown whole; the picture's zoom comes back with the next picture.
        m_fSavedZoom = m_fZoom;
        m_fZoom = 1.0f;
        m_ViewPicture = m_WheelPicture;
        UpdateGeometry();
        return true;
    }
    // A positive value is a zoom put aside while the wheel was shown. It is set to -1 once used,
    // so later updates keep the zoom the user has chosen since.
    if (m_fSavedZoom > 0.0f) {
        m_fZoom = m_fSavedZoom;
        m_fSavedZoom = -1.0f;
    }
    const SImageView source = m_bShowProgramResult ? m_pOwner->ProgramResult() : m_pOwner->ModuleResult();
    if (!source.IsValid())
        return false;
    const QSize size(source.width, source.height);
    if (m_ViewBuffer.Size() != size)
        m_ViewBuffer.Create(size, Helper::eCP_ON_CREATE);
    quint32 *pixels = m_ViewBuffer.HandleClearPolicy();
    MP_UI_ConvertRGB48ToARGB32(source.width, source.height, source.data, pixels);
    m_ViewPicture =
        QImage(reinterpret_cast<uchar *>(pixels), source.width, source.height, 4 * source.width, QImage::Format_ARGB32);
    // Has to follow the assignment, as the geometry depends on the size of the new picture.
    UpdateGeometry();
    return true;
}

bool CImage::GeneratePickableMask()
{
    GUI::KitLog(QStringLiteral("ColorModule::CImage::GeneratePickableMask()"));
    const SImageView result = m_pOwner->ModuleResult();
    if (!result.IsValid())
        return false;
    const QSize size(result.width, result.height);
    if (m_MaskBuffer.Size() != size)
        m_MaskBuffer.Create(size, Helper::eCP_ON_CREATE);
    quint16 *mask = m_MaskBuffer.HandleClearPolicy();
    // The casts come before the multiplication: 50000 by 50000 pixels would overflow an int.
    std::memset(mask, 0, size_t(result.width) * size_t(result.height) * sizeof(quint16));
    // Pixels with saturation and value of at least 0.1 are pickable (mask 0).
    return MP_CM_CreateGrey16MaskByPickablilty(0.1f, 1.0f, 0.1f, 1.0f, result.data, mask, result.width,
                                               result.height) == 0;
}

bool CImage::CreateModifiedMask()
{
    // A local copy, so the reference to the open layer taken below stays valid across CalcLayers.
    const std::vector<SColorLayerData> layers = m_pOwner->LayerData();
    const int open = m_pOwner->OpenLayer();
    if (open < 0 || open >= int(layers.size()) || !layers[size_t(open)].m_bActive)
        return false;
    // This first view supplies just the size for the mask; its pixels are not used.
    SImageView source = m_pOwner->MaskSource();
    if (!source.IsValid())
        return false;
    const QSize size(source.width, source.height);
    if (m_MaskBuffer.Size() != size)
        m_MaskBuffer.Create(size, Helper::eCP_ON_CREATE);
    quint16 *mask = m_MaskBuffer.HandleClearPolicy();
    std::memset(mask, 0, size_t(source.width) * size_t(source.height) * sizeof(quint16));
    // The mask shows what the open layer selects in the picture it receives: the program's
    // result with the active layers before it.
    if (!m_pOwner->CalcLayers(kZoomImageTargetMask, open))
        return false;
    // Fetched again because the calculation may have changed the source. The mask was sized for
    // the earlier picture, so another size must end here or the mask would be written out of
    // bounds.
    source = m_pOwner->MaskSource();
    if (!source.IsValid() || QSize(source.width, source.height) != size)
        return false;
    const SColorLayerData &d = layers[size_t(open)];
    return MP_CM_CreateGrey16MaskBySelection(d.m_fSrcHueMin, d.m_fSrcHueMax, d.m_fSrcSatMin, d.m_fSrcSatMax,
                                             d.m_fSrcVal, d.m_fSrcSoftness, d.m_bInverted, source.data, mask,
                                             source.width, source.height) == 0;
}

bool CImage::UpdateMaskOverlay()
{
    const SImageView result = m_pOwner->ModuleResult();
    const SImageView source = m_pOwner->MaskSource();
    if (!result.IsValid() || !source.IsValid() || result.width != source.width || result.height != source.height)
        return false;
    QColor colour;
    // Both masks share m_MaskBuffer, so one of them is shown at a time and source picking wins. On
    // a false return the previous overlay stays; paintEvent decides whether it is drawn.
    if (m_pOwner->PickingSrcLayer() >= 0) {
        if (!GeneratePickableMask())
            return false;
        colour = m_pOwner->PickableMaskColor();
    } else if (m_pOwner->IsShowingModifiedMask() && CreateModifiedMask()) {
        colour = m_pOwner->ModifiedMaskColor();
    } else {
        return false;
    }
    const QSize size = m_MaskBuffer.Size();
    const quint16 *mask = m_MaskBuffer.HandleClearPolicy();
    if (!mask || size.isEmpty())
        return false;
    if (m_OverlayBuffer.Size() != size)
        m_OverlayBuffer.Create(size, Helper::eCP_ON_CREATE);
    quint32 *overlay = m_OverlayBuffer.HandleClearPolicy();
    // Alpha from the mask level, the colour scaled by it (premultiplied).
    const size_t count = size_t(size.width()) * size_t(size.height());
    for (size_t i = 0; i < count; ++i) {
        // Keeps the high byte, so 65535 becomes 255. At level 128 a red of 200 is stored as 200 *
        // 128 / 255 = 100, since a premultiplied channel must not exceed its alpha.
        const int level = mask[i] >> 8;
        overlay[i] =
            qRgba(colour.red() * level / 255, colour.green() * level / 255, colour.blue() * level / 255, level);
    }
    m_OverlayPicture = QImage(reinterpret_cast<uchar *>(overlay), size.width(), size.height(), 4 * size.width(),
                              QImage::Format_ARGB32_Premultiplied);
    return true;
}

// ---- Update

void CImage::Update(unsigned flags)
{
    if (flags & 128u)
        CreateColorWheelImage();
    if (flags & 1u) {
        // The result with the layers the user is looking at.
        const int picking = m_pOwner->PickingSrcLayer();
        const int open = m_pOwner->OpenLayer();
        // Picking for layer 2 gives 2, the layers before it, so the source colour is the one that
        // layer receives. An open layer 2 gives 3, which includes its own effect; with neither the
        // count is -1.
        const int count = picking >= 0 ? picking : (open >= 0 ? open + 1 : -1);
        m_pOwner->CalcLayers(kZoomImageTargetResult, count);
    }
    bool changed = false;
    if (flags & 2u)
        changed = UpdateViewPicture() || changed;
    // The call stands left of the || so that a view picture already changed cannot skip the
    // overlay.
    if (flags & 64u)
        changed = UpdateMaskOverlay() || changed;
    UpdateCursor();
    UpdateLoupe();
    if (changed || (flags & 4u))
        repaint();
    ReportMouseColor();
}

void CImage::ReportMouseColor()
{
    // Asks for the current cursor position, because Update also comes here without a mouse event.
    const QPointF position = mapFromGlobal(QCursor::pos());
    QColor colour(0, 0, 0);
    bool visible = false;
    if (m_bMouseOver && !m_ViewPicture.isNull()) {
        const QPoint pixel = RelToPixel(MapToImageRel(position)).toPoint();
        if (m_ViewPicture.rect().contains(pixel)) {
            colour = QColor::fromRgb(m_ViewPicture.pixel(pixel));
            visible = true;
        }
    }
    emit SigMouseColor(visible, colour);
}

void CImage::UpdateCursor()
{
    // The application keeps override cursors on a stack. One is pushed at the first need and then
    // changed in place, so a single restore removes it.
    const bool picking = m_pOwner->PickingSrcLayer() >= 0 || m_pOwner->PickingDstLayer() >= 0;
    if (m_bMouseOver && picking) {
        const QCursor wanted =
            IsPickable(MapToImageRel(m_MousePos)) ? QCursor(g_CursorPipette.Get()) : QCursor(Qt::ForbiddenCursor);
        const QCursor *active = QApplication::overrideCursor();
        if (!active)
            QApplication::setOverrideCursor(wanted);
        else if (active->shape() != wanted.shape() || active->pixmap().cacheKey() != wanted.pixmap().cacheKey())
            QApplication::changeOverrideCursor(wanted);
        m_bCursorOverridden = true;
    } else if (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        m_bCursorOverridden = false;
    }
}

void CImage::EndPickDisplay()
{
    // With the flag cleared, cursor and loupe stay off until the mouse enters or moves over the
    // view again.
    m_bMouseOver = false;
    if (m_bCursorOverridden && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_bCursorOverridden = false;
    m_pLoupe->hide();
}

void CImage::ReleasePictures()
{
    // The images go first because they point into the buffers destroyed below. The loupe picture
    // owns its pixels and stays.
    m_ViewPicture = QImage();
    m_OverlayPicture = QImage();
    m_WheelPicture = QImage();
    m_ViewBuffer.Destroy();
    m_OverlayBuffer.Destroy();
    m_MaskBuffer.Destroy();
    m_WheelBuffer.Destroy();
    UpdateGeometry();
}

void CImage::UpdateLoupe()
{
    if (!(m_bMouseOver && m_fMagnification <= 5.0f && m_pOwner->PickingSrcLayer() >= 0)) {
        m_pLoupe->hide();
        return;
    }
    m_pLoupe->move(QCursor::pos() + QPoint(10, 10));
    const QColor maskColour = m_pOwner->PickableMaskColor();
    m_LoupePicture.fill(QColor(0, 0, 0));
    const QRectF contents = GetContentsRectF();
    for (int i = 0; i < kZoomImageLoupeCells; ++i)
        for (int j = 0; j < kZoomImageLoupeCells; ++j) {
            // Cell (3, 3) is the mouse position. The cells lie one widget unit apart, not one
            // picture pixel, so neighbouring cells can show the same pixel.
            const QPointF point(m_MousePos.x() - 3 + j, m_MousePos.y() - 3 + i);
            if (!contents.contains(point) || !m_DisplayedRect.contains(point))
                continue;
            const QPointF rel = MapToImageRel(point);
            QColor colour = maskColour;
            // Cells that cannot be picked keep the mask colour, and those off the picture keep the
            // black fill.
            if (m_bMouseOver && IsPickable(rel))
                GetPixelColor(colour, m_ViewPicture, false, rel);
            m_LoupePicture.setPixelColor(j, i, colour);
        }
    m_pLoupe->setPixmap(QPixmap::fromImage(m_LoupePicture));
    m_pLoupe->show();
    m_pLoupe->repaint();
}

// ---- Painting and the mouse

void CImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), QColor(0, 0, 0));
    if (m_ViewPicture.isNull() || m_DisplayedRect.isEmpty())
        return;
    // A zoomed picture is larger than the view and would otherwise be painted over the widget's
    // margins.
    painter.setClipRect(GetImageRect());
    painter.drawImage(m_DisplayedRect, m_ViewPicture);
    // The overlay is not cleared when picking ends or the picture changes, so both the mode and
    // the size are checked before it is drawn.
    if (!m_OverlayPicture.isNull() && m_OverlayPicture.size() == m_ViewPicture.size() &&
        (m_pOwner->PickingSrcLayer() >= 0 || m_pOwner->IsShowingModifiedMask()))
        painter.drawImage(m_DisplayedRect, m_OverlayPicture);
}

void CImage::resizeEvent(QResizeEvent *event)
{
    GUI::CBaseLabel::resizeEvent(event);
    // The zoom is relative to the fitted size, so the picture grows and shrinks with the widget.
    UpdateGeometry();
}

void CImage::mouseMoveEvent(QMouseEvent *event)
{
    // Set here as well as on entering, because EndPickDisplay clears it while the mouse may still
    // be over the view. Flag and position must be current before the three updates below read
    // them.
    m_bMouseOver = true;
    m_MousePos = event->position();
    UpdateCursor();
    UpdateLoupe();
    ReportMouseColor();
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CImage::mousePressEvent(QMouseEvent *event)
{
    m_MousePos = event->position();
    if (event->button() == Qt::LeftButton) {
        const QPointF rel = MapToImageRel(m_MousePos);
        QColor colour;
        // The colour is read from the view picture without the overlay, so the mask tint never
        // enters the picked colour.
        if (IsPickable(rel) && GetPixelColor(colour, m_ViewPicture, false, rel)) {
            if (m_pOwner->PickingSrcLayer() >= 0)
                emit SigSetSrcColor(colour, rel);
            else if (m_pOwner->PickingDstLayer() >= 0)
                emit SigSetDstColor(colour, rel);
        }
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

void CImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    OnDoubleClick(event->position());
    GUI::CBaseLabel::mouseDoubleClickEvent(event);
}

void CImage::wheelEvent(QWheelEvent *event)
{
    OnWheel(event->angleDelta().y());
    event->accept();
}

void CImage::enterEvent(QEnterEvent *event)
{
    m_bMouseOver = true;
    GUI::CBaseLabel::enterEvent(event);
}

void CImage::leaveEvent(QEvent *event)
{
    // Cleared first, which makes the calls below drop the override cursor, hide the loupe and
    // report that no colour is visible.
    m_bMouseOver = false;
    UpdateCursor();
    UpdateLoupe();
    ReportMouseColor();
    GUI::CBaseLabel::leaveEvent(event);
}

} // namespace ColorModule
