/*
 * Displays a developed exposure with zoom and panning, and lets the user take a colour or a line
 * angle from it. Mouse, wheel and shortcut handlers change the view state (mode, zoom, centre,
 * line) and emit SigUpdate, while UpdateImage passes requests on to the calculation and refreshes
 * the cursor and the reported colour. Painting starts with UpdateImageRect, and its m_rcImage also
 * maps mouse points to picture positions, so hit tests follow the last computed geometry. Picks
 * begin in OnPickColor or OnPickRotate, hold the module's input capture while they last and give
 * it back when the same slot is called with false.
 */
#include "raw/raw_module_preview_image.h"

#include "raw/raw_module.h"
#include "raw/raw_module_areas.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_custom_controls.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "foundation/application_cursors.h"
#include "foundation/shortcut_manager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The reciprocal of the zoom-in factor, so one step out undoes one step in unless a zoom limit cut
// the step short.
constexpr float kRawImageZoomOut = 0.9090909f;
constexpr float kRawImageZoomIn = 1.1f;
// Room for the waiting indicator's rings (40 + 5 pixels from the centre) and the border.
constexpr int kRawImageHintSide = 100;

// Flushes after each line so that the log is complete up to the moment of a crash, even when
// stdout is buffered.
void rawImageLog(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

CRawModuleImage::CRawModuleImage(CRawModule *parent) : CRawModuleLabel(parent, false), m_pModule(parent)
{
    setObjectName(QStringLiteral("raw_module_preview_image"));
    // Without tracking, moves arrive only while a button is down, and the cursor and the reported
    // colour could not follow a hovering mouse.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    SetBorderWidth(3.0f);
    Reset();
}

QSize CRawModuleImage::sizeHint() const
{
    return QSize(kRawImageHintSide, kRawImageHintSide);
}

QSize CRawModuleImage::minimumSizeHint() const
{
    return QSize(kRawImageHintSide, kRawImageHintSide);
}

// Returns the view state to its starting values. m_fLutGamma becomes 0 along with the zeroed
// table, so the next brightness other than 1 rebuilds the table before it is used.
void CRawModuleImage::Reset()
{
    ClearImages();
    ResetLabel();
    m_eMode = eMODE_NORMAL;
    m_bOverImage = false;
    m_bResetZoom = false;
    m_bGridDrawn = false;
    m_fZoom = GUI::MinZoom();
    m_fBrightness = 1.0f;
    m_ptCenter = QPointF(0.5, 0.5);
    m_szFitRatio = QSizeF(1.0, 1.0);
    m_ptDrag = QPointF(0.0, 0.0);
    m_rcImage = QRectF();
    m_iRotateStep = 1;
    m_iRotateBase = m_iRotateValue = m_iRotateMax = m_iRotateAxis = 0;
    m_bRotateInBounds = false;
    m_lnRotate = QLineF();
    m_fLutGamma = 0.0f;
    std::fill(std::begin(m_aBrightnessLut), std::end(m_aBrightnessLut), 0);
}

// The two composed images become null, which paintEvent takes as the sign to create them again at
// the current size.
void CRawModuleImage::ClearImages()
{
    m_imgFrame = QImage();
    m_imgOverlay = QImage();
    setPixmap(QPixmap());
}

void CRawModuleImage::UpdateImage(bool recalculate, int exposureIdx, const SRawModuleData &data)
{
    // This comes first because it sets the pending state tested below. Calculate returns at once
    // while another run is going and the request stays pending, so a later call to UpdateImage
    // tries again.
    RequestStep(recalculate);
    if (IsCalculating())
        Calculate(exposureIdx, data);
    else
        RefreshPickCursor();
    EmitMouseColor();
}

// changeOverrideCursor replaces the active override cursor and does nothing when none is set, so
// repeated calls during a pick do not pile up cursors.
void CRawModuleImage::RefreshPickCursor()
{
    if (m_eMode == eMODE_PICK_COLOR)
        QApplication::changeOverrideCursor(m_bOverImage ? g_CursorPipette.Get() : QCursor(Qt::ForbiddenCursor));
    else if (m_eMode == eMODE_PICK_ROTATE)
        QApplication::changeOverrideCursor(m_bOverImage ? g_CursorCross.Get() : QCursor(Qt::ForbiddenCursor));
}

QSize CRawModuleImage::PixmapSize() const
{
    return pixmap().size();
}

// ---- Zoom and geometry ----------------------------------------------------------------

float CRawModuleImage::GetMaxZoom() const
{
    const QRectF rect = GetImageRect();
    const QSize size = PixmapSize();
    if (rect.isEmpty() || size.isEmpty())
        return 0.0f;
    // Zoom is relative to the fitted picture, so the limit grows with the picture's size in
    // relation to the rectangle. A 6000 x 4000 picture in a 1200 x 800 rectangle may zoom to 5
    // times MaxZoom, where one picture pixel covers MaxZoom screen pixels. MinZoom is the floor,
    // which keeps the bounds of the clamp in SetZoom in order.
    const float most = GUI::MaxZoom();
    return std::max({most * float(size.width()) / float(rect.width()),
                     most * float(size.height()) / float(rect.height()), GUI::MinZoom()});
}

// The emptiness test matches the one in GetMaxZoom, so the 0 returned there for a missing picture
// does not reach the clamp as an upper bound.
void CRawModuleImage::SetZoom(float zoom)
{
    if (GetImageRect().isEmpty() || PixmapSize().isEmpty())
        return;
    m_fZoom = std::clamp(zoom, GUI::MinZoom(), GetMaxZoom());
}

void CRawModuleImage::ZoomBy(float factor)
{
    if (GetImageRect().isEmpty() || PixmapSize().isEmpty())
        return;
    SetZoom(factor * m_fZoom);
}

void CRawModuleImage::ZoomTo(QPointF ptRel, float scale)
{
    const QRectF rect = GetImageRect();
    const QSize size = PixmapSize();
    if (rect.isEmpty() || size.isEmpty())
        return;
    // The larger of the two ratios belongs to the side that limits the fit. For 6000 x 4000 in
    // 1200 x 800 and a scale of 1 both are 5, so zoom 5 shows the picture pixel for pixel. SetZoom
    // may still limit the result.
    SetZoom(std::max(float(size.width()) / float(rect.width()) * scale,
                     float(size.height()) / float(rect.height()) * scale));
    // Stored unclamped; UpdateImageRect pulls it inwards when this centre would uncover part of
    // the rectangle.
    m_ptCenter = ptRel;
}

// Derives the picture's place in the widget from zoom and centre. It writes back a corrected
// centre as well, so panning against an edge does not build up distance that must be undone later.
// On an early return m_rcImage stays empty, and MapToImage then reports that there is no picture.
void CRawModuleImage::UpdateImageRect()
{
    m_rcImage = QRectF();
    const QRectF rect = GetImageRect();
    const QSize size = PixmapSize();
    if (rect.isEmpty() || size.isEmpty() || m_fZoom <= 0.0f)
        return;
    const QSizeF fit = Helper::FitToAspectRatio(rect.size(), QSizeF(size), 0);
    if (fit.isEmpty())
        return;
    // Rectangle size over fitted size, at least 1 on the side with empty bands. mouseMoveEvent
    // needs it to turn a mouse step into a step within the zoomed picture.
    m_szFitRatio = QSizeF(rect.width() / fit.width(), rect.height() / fit.height());
    const double zw = fit.width() * m_fZoom;
    const double zh = fit.height() * m_fZoom;
    // The centre stays where the picture still covers the rectangle.
    const auto centred = [](double centre, double extent, double zoomed) {
        if (zoomed > extent) {
            // Half the visible share of the picture. With 1000 pixels of room and a zoomed width
            // of 4000 the margin is 0.125, so the centre stays within 0.125 to 0.875, and at 0.125
            // the left edge of the picture lies exactly on the left edge of the rectangle.
            const double margin = 0.5 * extent / zoomed;
            return std::clamp(centre, margin, 1.0 - margin);
        }
        // A picture no larger than the room has nothing to pan and is kept in the middle.
        return 0.5;
    };
    m_ptCenter.setX(centred(m_ptCenter.x(), rect.width(), zw));
    m_ptCenter.setY(centred(m_ptCenter.y(), rect.height(), zh));
    // Puts the picture point m_ptCenter on the middle of the rectangle. With a width of 1000, a
    // zoomed width of 4000 and a centre of 0.5, x is 500 - 2000 = -1500; a zoomed width of 800
    // gives 500 - 400 = 100, an equal band on both sides.
    const double x = std::clamp(0.5 * rect.width() - m_ptCenter.x() * zw, 0.5 * rect.width() - zw, 0.5 * rect.width());
    const double y =
        std::clamp(0.5 * rect.height() - m_ptCenter.y() * zh, 0.5 * rect.height() - zh, 0.5 * rect.height());
    m_rcImage = QRectF(rect.x() + x, rect.y() + y, zw, zh);
}

// Uses m_rcImage as UpdateImageRect last left it. With a picture from x = 100 and 800 wide, a
// point at 500 maps to 0.5 and one at 50 to -0.0625, so callers that need a position on the
// picture check IsInImage or clamp the result.
QPointF CRawModuleImage::MapToImage(QPoint pt) const
{
    if (GetImageRect().isEmpty() || m_rcImage.width() <= 0.0 || m_rcImage.height() <= 0.0)
        return QPointF(-1.0, -1.0);
    const QRect contents = contentsRect();
    const double x = std::clamp(double(pt.x()), 0.0, double(contents.width()));
    const double y = std::clamp(double(pt.y()), 0.0, double(contents.height()));
    return QPointF((x - m_rcImage.x()) / m_rcImage.width(), (y - m_rcImage.y()) / m_rcImage.height());
}

bool CRawModuleImage::IsInImage(QPoint pt) const
{
    // The second argument asks for points strictly inside, so the outermost pixels of the contents
    // do not count.
    if (!contentsRect().contains(pt, true))
        return false;
    const QPointF rel = MapToImage(pt);
    // The upper bound is exclusive because 1.0 would be the pixel after the last one. The (-1, -1)
    // of a missing picture fails here too.
    return rel.x() >= 0.0 && rel.x() < 1.0 && rel.y() >= 0.0 && rel.y() < 1.0;
}

// Runs from SetImage after the pixmap was replaced, also when the right button switches between
// the undeveloped and the developed picture, so the histogram follows what is on display.
void CRawModuleImage::ImageChanged(const Helper::SBufferView &view)
{
    if (m_pModule && m_pModule->HistogramAera() && m_pModule->HistogramAera()->Histogram())
        m_pModule->HistogramAera()->Histogram()->SetImage(view);
    if (!m_bResetZoom)
        return;
    // The reset requested by OnResetZoom waits until here because the zoom depends on the size of
    // the new pixmap. Preview mode shows the whole picture; otherwise the middle is shown pixel
    // for pixel.
    if (!m_pModule || m_pModule->IsPreviewMode())
        SetZoom(GUI::MinZoom());
    else
        ZoomTo(QPointF(0.5, 0.5), 1.0f);
    m_bResetZoom = false;
}

void CRawModuleImage::OnResetZoom()
{
    m_bResetZoom = true;
}

// ---- Colour under the mouse and picking -------------------------------------------------

bool CRawModuleImage::PickColorAt(QColor &color, QPointF ptRel) const
{
    // Set before the checks so that a caller that ignores the result gets black.
    color = QColor(0, 0, 0);
    const QPixmap picture = pixmap();
    if (!Helper::IsValidPixmap(&picture) || picture.width() < 1 || picture.height() < 1)
        return false;
    // Scales the position to a pixel index: 0.5 in a width of 600 gives 300, and 1.0 gives 600,
    // which the clamp brings back to the last column, 599.
    const int x = std::clamp(int(float(picture.width()) * float(ptRel.x())), 0, picture.width() - 1);
    const int y = std::clamp(int(float(picture.height()) * float(ptRel.y())), 0, picture.height() - 1);
    // Copies out a single pixel first, as converting the whole pixmap to an image on each mouse
    // move would be slow.
    color = picture.copy(x, y, 1, 1).toImage().pixelColor(0, 0);
    color.setAlpha(255);
    return true;
}

// Reads the global cursor position because it is called from UpdateImage, where no mouse event is
// at hand. While dragging or picking a rotation it reports false with black. The colour comes from
// the pixmap now on display, so it is the undeveloped one while the right button is held.
void CRawModuleImage::EmitMouseColor()
{
    const bool visible = (m_eMode == eMODE_NORMAL || m_eMode == eMODE_PICK_COLOR) && m_bOverImage;
    QColor color(0, 0, 0);
    if (visible)
        PickColorAt(color, MapToImage(mapFromGlobal(QCursor::pos())));
    emit SigMouseColor(visible, color);
}

// True is honoured only from normal mode and false only during a colour pick, so a repeated or
// late signal cannot disturb a drag or a rotation pick.
void CRawModuleImage::OnPickColor(bool bState)
{
    rawImageLog(QStringLiteral("CRawModuleImage::OnPickColor: %1").arg(bState ? 1 : 0));
    if (bState) {
        if (m_eMode != eMODE_NORMAL)
            return;
        m_eMode = eMODE_PICK_COLOR;
        if (m_pModule)
            m_pModule->BeginInputCapture(this);
        return;
    }
    if (m_eMode != eMODE_PICK_COLOR)
        return;
    EndPickColor();
    if (QWidget *under = QApplication::widgetAt(QCursor::pos()))
        under->update();
}

// If no pixel can be read, no signal goes out and the pick mode stays active for another click.
void CRawModuleImage::PickColor(QPointF ptRel)
{
    QColor color;
    if (!PickColorAt(color, ptRel))
        return;
    // The pick ends before the new colour asks for a recalculation, so that it can start.
    emit SigPickColor(false);
    emit SigSetColor(color);
}

void CRawModuleImage::EndPickColor()
{
    m_eMode = eMODE_NORMAL;
    if (m_pModule)
        m_pModule->EndInputCapture();
}

// Guarded like OnPickColor: a rotation pick starts only from normal mode, and false ends nothing
// but a rotation pick.
void CRawModuleImage::OnPickRotate(bool bState)
{
    rawImageLog(QStringLiteral("CRawModuleImage::OnPickRotate: %1").arg(bState ? 1 : 0));
    if (bState) {
        if (m_eMode == eMODE_NORMAL)
            StartPickingRotate();
        return;
    }
    if (m_eMode != eMODE_PICK_ROTATE)
        return;
    EndPickRotate();
    if (QWidget *under = QApplication::widgetAt(QCursor::pos()))
        under->update();
}

// Clears the results of an earlier pick. m_bRotateInBounds starts as false and is set by a mouse
// move, so a click without any movement yields no rotation.
void CRawModuleImage::StartPickingRotate()
{
    m_iRotateValue = m_iRotateBase = m_iRotateMax = m_iRotateAxis = 0;
    m_bRotateInBounds = false;
    m_iRotateStep = 1;
    m_eMode = eMODE_PICK_ROTATE;
    m_lnRotate = QLineF();
    if (m_pModule)
        m_pModule->BeginInputCapture(this);
    // The rotation slider gives the base and the largest magnitude; without it only a line
    // that needs no correction is accepted.
    CRawModuleControls *panel = m_pModule ? m_pModule->Controls() : nullptr;
    if (auto *slider = panel ? dynamic_cast<CRawModuleSlider *>(panel->FindControlByItem(71)) : nullptr) {
        m_iRotateBase = slider->GetValue();
        // Slider values are sixtieths of a degree, as CalcPickedRotate converts them. The smaller
        // magnitude makes the limit valid in both directions: a range of -600 to 900 gives 600,
        // which is 10 degrees.
        m_iRotateMax = std::min(std::abs(slider->Minimum()), std::abs(slider->Maximum()));
        rawImageLog(QStringLiteral("CRawModuleImage::StartPickingRotate() -> Max rotate: +-%1").arg(m_iRotateMax));
    }
}

void CRawModuleImage::EndPickRotate()
{
    // Step 0 is neither of the two point steps, so moves no longer change the line until
    // StartPickingRotate sets step 1 again.
    m_iRotateStep = 0;
    m_eMode = eMODE_NORMAL;
    if (m_pModule)
        m_pModule->EndInputCapture();
}

// Called on press and on release: step 1 anchors the line, step 2 takes the value that the last
// move calculated. Normally the press anchors and the release finishes, so the line is drawn with
// the button held.
void CRawModuleImage::PickRotate(QPoint pt)
{
    const QPixmap picture = pixmap();
    if (!Helper::IsValidPixmap(&picture) || picture.width() <= 0 || picture.height() <= 0) {
        emit SigPickRotate(false);
        return;
    }
    switch (m_iRotateStep) {
    case 1:
        m_iRotateStep = 2;
        m_lnRotate = QLineF(pt, pt);
        break;
    case 2:
        // Leaves step 2 before any signal goes out, so slots that run from here do not find the
        // line still open.
        m_iRotateStep = 0;
        if (m_bRotateInBounds)
            emit SigSetRotate(m_iRotateValue);
        else
            rawImageLog(QStringLiteral("CRawModuleImage::PickRotate -> Skipping rotate since angle is out of bounds."));
        emit SigPickRotate(false);
        break;
    default:
        emit SigPickRotate(false);
        break;
    }
}

// Returns the rotation value, in sixtieths of a degree, that brings the drawn line onto the
// nearest axis. QLineF angles run counter-clockwise from 3 o'clock, from 0 up to but not including
// 360. With a base of 0, a line at 3 degrees has d = -3 and gives 180, and one at 357 has d = 3
// and gives -180.
int CRawModuleImage::CalcPickedRotate()
{
    const double a = m_lnRotate.angle();
    const double c = m_iRotateBase / 60.0 + a;
    // The current rotation is included here, and the result places the sector in DrawRotateSector.
    // Sums below 0 or from 315 upwards belong to axis 0.
    m_iRotateAxis = c < 45.0 ? 0 : c < 135.0 ? 1 : c < 225.0 ? 2 : c < 315.0 ? 3 : 0;
    // The deviation from the nearest axis of the line's own angle.
    double d = 0.0;
    if (a < 45.0)
        d = -a;
    else if (a < 135.0)
        d = 90.0 - a;
    else if (a < 225.0)
        d = 180.0 - a;
    else if (a < 315.0)
        d = 270.0 - a;
    else if (a < 360.0)
        d = 360.0 - a;
    return m_iRotateBase - Helper::Round(float(d * 60.0));
}

// Asks for the end by signal and leaves m_eMode alone; EndPickColor or EndPickRotate changes it
// and releases the capture.
void CRawModuleImage::OnAbort()
{
    rawImageLog(QStringLiteral("CRawModuleImage::OnAbort - m_eMode: %1").arg(m_eMode));
    if (m_eMode == eMODE_PICK_COLOR)
        emit SigPickColor(false);
    else if (m_eMode == eMODE_PICK_ROTATE)
        emit SigPickRotate(false);
}

// ---- Mouse and zoom slots -------------------------------------------------------------------

void CRawModuleImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Updated before anything else because the panning below, the cursor and the drawing of the
    // rotation line depend on it.
    m_bOverImage = IsInImage(pos);
    if (m_eMode == eMODE_DRAG && m_fZoom > 0.0f) {
        const QPointF rel = ToRelativePos(pos);
        const QPointF step = rel - m_ptDrag;
        // Advanced even while the mouse is off the picture, so that the distance covered there
        // does not make the picture jump on return. With a fit ratio of 1 and zoom 2, a step of
        // 0.1 to the right moves the centre by 0.05 to the left.
        m_ptDrag = rel;
        // The picture follows the mouse.
        if (m_bOverImage)
            m_ptCenter -=
                QPointF(step.x() * m_szFitRatio.width() / m_fZoom, step.y() * m_szFitRatio.height() / m_fZoom);
    } else if (m_eMode == eMODE_PICK_ROTATE && m_iRotateStep == 2) {
        m_lnRotate.setP2(pos);
        m_iRotateValue = CalcPickedRotate();
        // The limit itself is accepted. DrawRotateLine shows the outcome in white or red before
        // the button is released.
        m_bRotateInBounds = std::abs(m_iRotateValue) <= m_iRotateMax;
    }
    emit SigUpdate(0);
    CRawModuleLabel::mouseMoveEvent(event);
}

void CRawModuleImage::leaveEvent(QEvent *event)
{
    // A mouse that has left sends no more moves, so the flag would otherwise keep its last value.
    m_bOverImage = false;
    emit SigUpdate(0);
    CRawModuleLabel::leaveEvent(event);
}

void CRawModuleImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A left press off the picture starts neither a drag nor a pick step.
    if (Helper::IsLeftButton(event->button()) && IsInImage(pos)) {
        if (m_eMode == eMODE_NORMAL) {
            m_eMode = eMODE_DRAG;
            m_ptDrag = ToRelativePos(pos);
        } else if (m_eMode == eMODE_PICK_COLOR) {
            PickColor(MapToImage(pos));
        } else if (m_eMode == eMODE_PICK_ROTATE) {
            PickRotate(pos);
        }
    } else if (Helper::IsRightButton(event->button())) {
        // The exposure before development while the button is held.
        if (m_eMode == eMODE_NORMAL)
            SetImage(Source());
        else if (m_eMode == eMODE_PICK_ROTATE)
            emit SigPickRotate(false);
    }
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
    CRawModuleLabel::mousePressEvent(event);
}

void CRawModuleImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (Helper::IsLeftButton(event->button())) {
        if (m_eMode == eMODE_DRAG) {
            // A drag ends wherever the button is released, also outside the picture.
            m_eMode = eMODE_NORMAL;
        } else if (m_eMode == eMODE_PICK_ROTATE) {
            // Releasing off the picture cancels the rotation pick.
            if (IsInImage(pos))
                PickRotate(pos);
            else
                emit SigPickRotate(false);
        }
    } else if (Helper::IsRightButton(event->button()) && m_eMode == eMODE_NORMAL && !IsCalculating()) {
        // Restores the developed picture after the right button. It is left out while a
        // calculation is pending, because the thread may be writing into that result;
        // OnCalcFinished shows it when the run ends.
        SetImage(Result());
    }
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
    CRawModuleLabel::mouseReleaseEvent(event);
}

void CRawModuleImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (Helper::IsLeftButton(event->button())) {
        const QPoint pos = event->position().toPoint();
        // Toggles between the fitted view and pixel for pixel at the clicked point, so a second
        // double click leads back.
        if (!Helper::FuzzyEqual(m_fZoom, GUI::MinZoom()))
            SetZoom(GUI::MinZoom());
        else if (IsInImage(pos))
            ZoomTo(MapToImage(pos), 1.0f);
        emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
    }
    CRawModuleLabel::mouseDoubleClickEvent(event);
}

void CRawModuleImage::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the delta counts in OnWheel, so deltas of 120 and 240 both zoom in by a
    // single factor of 1.1.
    OnWheel(event->angleDelta().y());
    CRawModuleLabel::wheelEvent(event);
}

void CRawModuleImage::OnWheel(int iDelta)
{
    // The zoom is locked during a drag or a pick. The rotation line is kept in widget pixels and
    // would no longer lie on the same picture detail after a zoom.
    if (m_eMode != eMODE_NORMAL)
        return;
    ZoomBy(iDelta < 0 ? kRawImageZoomOut : kRawImageZoomIn);
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleImage::OnZoomIn()
{
    if (m_eMode != eMODE_NORMAL)
        return;
    ZoomBy(kRawImageZoomIn);
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleImage::OnZoomOut()
{
    if (m_eMode != eMODE_NORMAL)
        return;
    ZoomBy(kRawImageZoomOut);
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

// Call it once per image: each call adds shortcuts, and Qt reports two enabled ones with the same
// key as ambiguous instead of activating either.
void CRawModuleImage::SetUpShortcuts(CRawModuleImage *image, const SRawModuleShortcutKeys &keys)
{
    if (!image)
        return;
    const auto shortcut = [image](const QKeySequence &key, void (CRawModuleImage::*slot)()) {
        if (key.isEmpty())
            return;
        // The image is the parent and deletes the shortcut with itself.
        auto *made = new QShortcut(key, image);
        // Active anywhere in the image's window, so the image does not need the keyboard focus.
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, image, slot);
    };
    shortcut(keys.zoomIn, &CRawModuleImage::OnZoomIn);
    shortcut(keys.zoomOut, &CRawModuleImage::OnZoomOut);
}

// ---- Painting ---------------------------------------------------------------------------

void CRawModuleImage::paintEvent(QPaintEvent *event)
{
    // Must come first, as zoom, centre or widget size may have changed since the last paint and
    // both the drawing and the mouse mapping rely on the rectangle.
    UpdateImageRect();
    const QRect contents = contentsRect();
    const QRectF imageRect = GetImageRect();
    const QColor background = GUI::GetStyleBackgroundColor();
    // The frame is kept between paints so that the last picture can stay visible during a
    // calculation. After a resize in that time it holds just the background until the result
    // arrives.
    if (m_imgFrame.isNull() || m_imgFrame.size() != contents.size()) {
        m_imgFrame = QImage(contents.size(), QImage::Format_RGB32);
        m_imgFrame.fill(background);
        rawImageLog(QStringLiteral("CRawModuleImage::paintEvent -> Image created ( %1 x %2 )")
                        .arg(m_imgFrame.width())
                        .arg(m_imgFrame.height()));
    }
    const QSize overlaySize = imageRect.size().toSize();
    m_bGridDrawn = false;
    if (m_imgOverlay.isNull() || m_imgOverlay.size() != overlaySize) {
        m_imgOverlay = QImage(overlaySize, QImage::Format_ARGB32);
        m_imgOverlay.fill(background);
        rawImageLog(QStringLiteral("CRawModuleImage::paintEvent -> Overlay image created ( %1 x %2 )")
                        .arg(m_imgOverlay.width())
                        .arg(m_imgOverlay.height()));
    }
    if (!m_imgFrame.isNull()) {
        QPainter frame(&m_imgFrame);
        frame.setCompositionMode(QPainter::CompositionMode_Source);
        // While a picture is pending the last one stays under the waiting indicator.
        if (!IsCalculating()) {
            frame.fillRect(m_imgFrame.rect(), background);
            GUI::DrawStyleBorder(this, &frame);
            DrawImage(frame);
            m_bGridDrawn = DrawGrid(frame);
        }
        if (m_eMode == eMODE_PICK_ROTATE) {
            // Keeps the rotation marks on the picture; the sector is drawn first so that the line
            // lies on top of it.
            frame.setClipRect(m_rcImage);
            if (m_iRotateStep == 2 && m_bOverImage && !m_lnRotate.isNull()) {
                DrawRotateSector(frame);
                DrawRotateLine(frame);
            }
        }
    }
    {
        // The inner scope ends this painter before the base class opens its own on the widget,
        // since Qt allows one active painter per device. The base class then draws the waiting
        // indicator on top.
        QPainter widget(this);
        widget.drawImage(contents.topLeft(), m_imgFrame);
    }
    CRawModuleLabel::paintEvent(event);
}

void CRawModuleImage::DrawImage(QPainter &painter)
{
    const QRectF imageRect = GetImageRect();
    const QPixmap picture = pixmap();
    if (imageRect.isEmpty() || !Helper::IsValidPixmap(&picture) || picture.size().isEmpty() || m_imgOverlay.isNull())
        return;
    painter.save();
    // What the picture does not cover stays transparent and lets the frame's background show
    // through.
    m_imgOverlay.fill(Qt::transparent);
    {
        QPainter overlay(&m_imgOverlay);
        overlay.setCompositionMode(QPainter::CompositionMode_Source);
        // Without smoothing, magnified picture pixels keep hard edges.
        overlay.setRenderHint(QPainter::SmoothPixmapTransform, false);
        overlay.drawPixmap(m_rcImage.translated(-imageRect.topLeft()), picture, QRectF(picture.rect()));
    }
    // Works on the composed copy after its painter has ended. The pixmap keeps its values, and
    // PickColorAt reads those.
    ApplyBrightness();
    // The caller's Source mode would overwrite the background with transparent pixels; restore()
    // brings that mode back for the grid.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.drawImage(imageRect.topLeft(), m_imgOverlay);
    painter.restore();
}

// Tabulates the gamma curve (i / 255) ^ (1 / brightness) and keeps it until the brightness
// changes. With brightness 2, entry 64 becomes the square root of 0.251 times 255, about 127.7,
// and is cut to 127. Entries 0 and 255 keep their values.
void CRawModuleImage::UpdateBrightnessTable()
{
    if (Helper::FuzzyEqual(m_fBrightness, m_fLutGamma))
        return;
    for (int i = 0; i < 256; ++i)
        m_aBrightnessLut[i] = std::min(255, int(std::pow(float(i) / 255.0f, 1.0f / m_fBrightness) * 255.0f));
    m_fLutGamma = m_fBrightness;
}

void CRawModuleImage::ApplyBrightness()
{
    // A gamma of 1 would change nothing, so the pass over all pixels is saved.
    if (Helper::FuzzyEqual(m_fBrightness, 1.0f) || m_imgOverlay.isNull())
        return;
    UpdateBrightnessTable();
    for (int y = 0; y < m_imgOverlay.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_imgOverlay.scanLine(y));
        for (int x = 0; x < m_imgOverlay.width(); ++x) {
            // The format is not premultiplied, so the channels can be looked up directly and the
            // alpha is carried over.
            const QRgb p = row[x];
            row[x] =
                qRgba(m_aBrightnessLut[qRed(p)], m_aBrightnessLut[qGreen(p)], m_aBrightnessLut[qBlue(p)], qAlpha(p));
        }
    }
}

void CRawModuleImage::DrawRotateSector(QPainter &painter)
{
    CRawModuleControls *panel = m_pModule ? m_pModule->Controls() : nullptr;
    auto *picker = panel ? dynamic_cast<CRawModuleRotatePicker *>(panel->FindControlByItem(72)) : nullptr;
    // The sector is hidden only by a picker that switches it off; without a picker it is drawn.
    if (picker && !picker->bRotateCircle)
        return;
    const double length = m_lnRotate.length();
    if (length < 50.0)
        return;
    painter.save();
    // The radius grows at a fifth of the line's length beyond 50 pixels: a line of 150 gives 100 *
    // 0.2 + 50 = 70.
    const double radius = std::max(length - 50.0, 0.0) * 0.2 + 50.0;
    const QRectF square(m_lnRotate.p1().x() - radius, m_lnRotate.p1().y() - radius, 2.0 * radius, 2.0 * radius);
    const int base = Helper::Round(float(m_iRotateBase) / 60.0f);
    // drawPie counts sixteenths of a degree counter-clockwise. The sector spans 40 degrees around
    // the direction whose picked value is 0: axis 1 with a base of 120 starts at 90 - 2 - 20 = 68
    // and ends at 108, with its middle at 88.
    const int start = (m_iRotateAxis * 90 - base - 20) * 16;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 3));
    painter.drawPie(square, start, 40 * 16);
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1));
    painter.drawPie(square, start, 40 * 16);
    painter.restore();
}

void CRawModuleImage::DrawRotateLine(QPainter &painter)
{
    CRawModuleControls *panel = m_pModule ? m_pModule->Controls() : nullptr;
    auto *picker = panel ? dynamic_cast<CRawModuleRotatePicker *>(panel->FindControlByItem(72)) : nullptr;
    const int width = picker ? picker->iLineWidth : 1;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A dark line two pixels wider goes underneath and leaves a rim that keeps the coloured line
    // visible on bright areas.
    painter.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), width + 2));
    painter.drawLine(m_lnRotate);
    // Red marks an angle beyond the slider's limit, which PickRotate will discard.
    painter.setPen(QPen(m_bRotateInBounds ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xFF, 0, 0), width));
    painter.drawLine(m_lnRotate);
    painter.restore();
}

// ---- Composition grid -------------------------------------------------------------------

bool CRawModuleImage::DrawGrid(QPainter &painter)
{
    const QRect contents = contentsRect();
    CRawModuleControls *panel = m_pModule ? m_pModule->Controls() : nullptr;
    if (!contents.isValid() || !panel || !panel->IsGridVisible())
        return false;
    auto *grid = dynamic_cast<CRawModuleGridControl *>(panel->FindControlByItem(68));
    const float size = grid ? grid->fGridSize : 0.0f;
    const float opacity = grid ? grid->fGridOpacity : 0.0f;
    // The size control moves the spacing between a sixtieth and a fifth of the smaller
    // side, finer at its low end.
    const float b = std::clamp(size * 0.85f + 0.15f, 0.15f, 1.0f);
    const int side = std::min(contents.width(), contents.height());
    // For a side of 600 the limits are 10 and 120. A size of 0.5 gives b = 0.575, squared about
    // 0.33, and so a spacing of roughly 46 pixels.
    int lo = side / 60;
    int hi = side / 5;
    // The spacing does not fall below 3 pixels, however small the widget, so the loops in
    // DrawGridLines advance.
    if (lo < 4)
        lo = 3;
    if (hi < 4)
        hi = 3;
    const int spacing = std::clamp(Helper::Interpolate(lo, hi, b * b), std::min(lo, hi), std::max(lo, hi));

    painter.save();
    painter.setClipRect(GetImageRect());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(opacity);
    DrawCenterLines(painter, QColor(0xFF, 0xFF, 0xFF));
    // The dark lines, one pixel to the right and down, act as a shadow under the white ones that
    // follow.
    DrawGridLines(painter, QColor(0x2E, 0x2E, 0x2E), QPoint(1, 1), spacing);
    DrawGridLines(painter, QColor(0xFF, 0xFF, 0xFF), QPoint(0, 0), spacing);
    painter.restore();
    return true;
}

// The lines mark the middle of the widget. Once zoomed in, the picture can be panned away from it,
// so they are left out.
void CRawModuleImage::DrawCenterLines(QPainter &painter, QColor color)
{
    if (!Helper::FuzzyEqual(m_fZoom, GUI::MinZoom()))
        return;
    const QRect contents = contentsRect();
    const int cx = contents.left() + contents.width() / 2;
    const int cy = contents.top() + contents.height() / 2;
    painter.setPen(QPen(color, 1, Qt::DotLine));
    GUI::DrawShadowedLine(painter, QLine(contents.left(), cy, contents.right(), cy), 1);
    GUI::DrawShadowedLine(painter, QLine(cx, contents.top(), cx, contents.bottom()), 1);
}

void CRawModuleImage::DrawGridLines(QPainter &painter, QColor color, QPoint ptOffset, int iSpacing)
{
    // With a spacing of 0 the loops below would not move on and would not end.
    if (iSpacing <= 0)
        return;
    const QRect contents = contentsRect();
    const int cx = contents.left() + contents.width() / 2;
    const int cy = contents.top() + contents.height() / 2;
    const int half = iSpacing / 2;
    painter.setPen(QPen(color, 1, Qt::SolidLine));
    // Symmetric about the middle, which lies between two lines.
    for (int x = cx - half; contents.contains(x, cy); x -= iSpacing)
        painter.drawLine(QLine(x, contents.top(), x, contents.bottom()).translated(ptOffset));
    for (int x = cx + half; contents.contains(x, cy); x += iSpacing)
        painter.drawLine(QLine(x, contents.top(), x, contents.bottom()).translated(ptOffset));
    for (int y = cy - half; contents.contains(cx, y); y -= iSpacing)
        painter.drawLine(QLine(contents.left(), y, contents.right(), y).translated(ptOffset));
    for (int y = cy + half; contents.contains(cx, y); y += iSpacing)
        painter.drawLine(QLine(contents.left(), y, contents.right(), y).translated(ptOffset));
}
