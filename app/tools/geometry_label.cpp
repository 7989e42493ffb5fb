/*
 * Ties the mouse, the list commands and the renderer to one fixed array of shape slots.
 * UpdatePreview lays out the view, collects the shapes' parameters and leaves a rendered pixmap,
 * which paintEvent then draws with the shapes on top. Nothing is rendered before SetImageSize has
 * given the size of the current image, and the mouse, animation and paint handlers leave the
 * shapes alone until a pixmap exists. Commands that change the selection first set all slots idle,
 * then mark one slot as selected and emit its signal.
 */
#include "tools/geometry_label.h"

#include "foundation/Helper/text_utilities.h"
#include "foundation/main_window_hooks.h"
#include "foundation/thread_safe_pixmap.h"
#include "tools/geometry_painter.h"
#include "tools/geometry_shapes.h"
#include "views/label_renderers.h"
#include "views/letterbox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

CGeometryLabel::CGeometryLabel(CGeometryPainter *painter) : GUI::CBaseLabel(painter), m_pPainter(painter)
{
    // Slots are created once and reused: adding or deleting a shape changes a slot's contents, not
    // the array. Without a painter the slots exist but their signals are not connected here.
    for (int n = 0; n < eGEOMETRIES; ++n) {
        auto *geometry = new CGeometry(this, n);
        m_apGeometries[size_t(n)] = geometry;
        if (painter) {
            connect(geometry, &CGeometry::SigUpdateGeometry, painter, &CGeometryPainter::OnUpdateGeometry);
            connect(geometry, &CGeometry::SigSelectionChanged, painter, &CGeometryPainter::OnSelectionChanged);
        }
    }
    // Move events must arrive with no button held, or handles could not react to hovering.
    setMouseTracking(true);
    ResetView();
}

CGeometryLabel::~CGeometryLabel()
{
    for (CGeometry *&geometry : m_apGeometries) {
        delete geometry;
        geometry = nullptr;
    }
    m_RenderBuffer.Destroy();
}

// Sets the image size to 0 x 0, which keeps UpdatePreview from rendering. A pixmap already set on
// the label stays, so HasPicture is unaffected.
void CGeometryLabel::ResetView()
{
    m_fAnimationPhase = 0.0f;
    m_iImageWidth = 0;
    m_iImageHeight = 0;
    m_OuterRect = Helper::CBoundedRect();
    m_ImageRect = Helper::CBoundedRect();
    for (CGeometry *geometry : m_apGeometries)
        geometry->Reset();
    std::memset(m_afGeometryParams, 0, sizeof(m_afGeometryParams));
}

void CGeometryLabel::SetImageSize(int width, int height)
{
    m_iImageWidth = width;
    m_iImageHeight = height;
}

bool CGeometryLabel::HasPicture() const
{
    const QPixmap current = pixmap();
    return Helper::IsValidPixmap(&current);
}

// An early return leaves the former pixmap on display. From the layout step on, the rectangles may
// already be new even if the rendering then fails.
void CGeometryLabel::UpdatePreview()
{
    int width = 0, height = 0;
    const uint16_t *image = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
    // The image size is fixed for one opening of the painter.
    if (m_iImageWidth <= 0 || m_iImageHeight <= 0 || !image || width != m_iImageWidth || height != m_iImageHeight)
        return;
    const QRect contents = contentsRect();
    const int viewWidth = contents.width(), viewHeight = contents.height();
    // Both sides must exceed 12 pixels, so the render area below is at least 1 x 1.
    if (viewWidth <= 2 * eBORDER || viewHeight <= 2 * eBORDER)
        return;
    m_OuterRect.SetHorizontalRange(0, viewWidth - 1);
    m_OuterRect.SetVerticalRange(0, viewHeight - 1);

    // A view of 812 x 612 gives a render area of 800 x 600; inside the view it covers x 6 to 805
    // and y 6 to 605.
    const int renderWidth = viewWidth - 2 * eBORDER, renderHeight = viewHeight - 2 * eBORDER;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    MP_UI_CalcFitRect(renderWidth, renderHeight, width, height, &left, &top, &right, &bottom);
    Helper::CBoundedRect area;
    area.SetHorizontalRange(eBORDER, viewWidth - 1 - eBORDER);
    area.SetVerticalRange(eBORDER, viewHeight - 1 - eBORDER);
    area.SetToMaximum();
    Helper::CBoundedRectF fitted;
    fitted.SetValues(left, top, right, bottom);
    m_ImageRect = Helper::CBoundedRect::FromRelative(area, fitted);
    m_ImageRect.SetRangeToValues();

    // The mouse may hover a little beyond the image, to reach handles on its border.
    m_OuterRect.SetValues(m_ImageRect.Left() - eBORDER, m_ImageRect.Top() - eBORDER, m_ImageRect.Right() + eBORDER,
                          m_ImageRect.Bottom() + eBORDER);
    // An image that fills the 812-wide view spans x 6 to 805, so the outer rectangle spans 0 to
    // 811 and stays within the view.
    m_OuterRect.SetRangeToValues();

    // Runs after both rectangles have their new values, so a shape that reads them through the
    // label gets the current layout.
    for (CGeometry *geometry : m_apGeometries)
        if (geometry->IsUsed())
            geometry->UpdateHandles();

    // Null with a count of 0 hands the renderer no shapes; this is the case while the mouse is
    // outside the painter or the display mode is 0.
    const float *params = nullptr;
    int paramCount = 0;
    if (m_pPainter && m_pPainter->IsMouseInside() && m_pPainter->DisplayMode() != 0) {
        // Cleared first, so a slot that writes nothing leaves zeros and not its values from the
        // previous render. Each slot has 8 floats, 256 in all.
        std::memset(m_afGeometryParams, 0, sizeof(m_afGeometryParams));
        for (const CGeometry *geometry : m_apGeometries)
            geometry->WriteParams(m_afGeometryParams);
        params = m_afGeometryParams;
        paramCount = 8 * eGEOMETRIES;
    }

    // One 32-bit word per pixel. The buffer is only recreated when too small, so shrinking the
    // view reuses it.
    const unsigned words = unsigned(renderWidth) * unsigned(renderHeight);
    if (m_RenderBuffer.ElementCount() < words)
        m_RenderBuffer.tCreate(words, Helper::eCP_ON_CREATE);
    quint32 *pixels = m_RenderBuffer.HandleClearPolicy();
    if (!pixels)
        return;
    const float strength = m_pPainter ? m_pPainter->DisplayStrength() : 0.5f;
    if (MP_UI_RenderGeometryLabel(renderWidth, renderHeight, pixels, width, height, image, params, paramCount,
                                  strength) != 1)
        return;
    // The QImage borrows the buffer without copying it, so the buffer must stay alive and
    // unchanged until the pixmap has been made from it.
    QImage picture(reinterpret_cast<const uchar *>(pixels), renderWidth, renderHeight, renderWidth * 4,
                   QImage::Format_ARGB32);
    CThreadSafePixmap request(&picture);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    setPixmap(request.m_Pixmap);
}

void CGeometryLabel::AdvanceAnimation(float fElapsedMs)
{
    if (!HasPicture())
        return;
    const float sum = m_fAnimationPhase + fElapsedMs;
    // Wraps the phase into one pulse: 1990 plus 25 gives 2015, which becomes 15. The floor also
    // brings a negative sum back into range, so -10 becomes 1990.
    const float phase = sum - 2000.0f * std::floor(sum / 2000.0f);
    // The comparison is false for NaN too, so an unusable sum restarts the pulse at 0 and cannot
    // stick in the phase.
    m_fAnimationPhase = phase > 0.0f ? phase : 0.0f;
}

// The edges count as inside.
bool CGeometryLabel::IsInOuterRect(QPoint point) const
{
    if (m_OuterRect.Right() < m_OuterRect.Left() || m_OuterRect.Bottom() < m_OuterRect.Top())
        return false;
    if (m_OuterRect.Right() == 0 && m_OuterRect.Bottom() == 0)
        return false; // never set up
    return point.x() >= m_OuterRect.Left() && point.x() <= m_OuterRect.Right() && point.y() >= m_OuterRect.Top() &&
           point.y() <= m_OuterRect.Bottom();
}

// ---------------------------------------------------------------------------------------
// List operations

void CGeometryLabel::SetAllIdle()
{
    for (CGeometry *geometry : m_apGeometries) {
        // The drag is ended before the state changes, so EndDrag still meets the slot in its
        // dragging state. Its result is dropped here, unlike in HandOverDrag.
        geometry->EndDrag();
        geometry->SetState(CGeometry::eSTATE_IDLE);
    }
}

void CGeometryLabel::HandOverDrag()
{
    // The button is still held: its release will find no drag and send nothing, so the
    // shape goes to the operator now, as the release would have sent it.
    for (CGeometry *geometry : m_apGeometries)
        if (geometry->EndDrag())
            emit geometry->SigUpdateGeometry();
}

int CGeometryLabel::SelectedIndex() const
{
    for (int n = 0; n < eGEOMETRIES; ++n)
        if (m_apGeometries[size_t(n)]->IsSelected())
            return n;
    return -1;
}

int CGeometryLabel::UsedCount() const
{
    int count = 0;
    for (const CGeometry *geometry : m_apGeometries)
        count += geometry->IsUsed() ? 1 : 0;
    return count;
}

bool CGeometryLabel::HasEmptySlot() const
{
    return UsedCount() < eGEOMETRIES;
}

namespace
{
// Returns the lowest unused slot, or -1 when all 32 are taken; callers then do nothing.
int geometryFirstEmpty(const std::array<CGeometry *, CGeometryLabel::eGEOMETRIES> &geometries)
{
    for (int n = 0; n < CGeometryLabel::eGEOMETRIES; ++n)
        if (!geometries[size_t(n)]->IsUsed())
            return n;
    return -1;
}
} // namespace

void CGeometryLabel::AddGeometry(bool bPositive)
{
    const int target = geometryFirstEmpty(m_apGeometries);
    if (target < 0)
        return;
    // Comes after the check for a free slot, so a refused add keeps the current selection and any
    // drag.
    SetAllIdle();
    CGeometry *geometry = m_apGeometries[size_t(target)];
    geometry->InitDefault(bPositive);
    geometry->SetState(CGeometry::eSTATE_SELECTED);
    emit geometry->SigSelectionChanged();
}

void CGeometryLabel::SelectGeometry(int index)
{
    if (index < 0 || index >= eGEOMETRIES || !m_apGeometries[size_t(index)]->IsUsed())
        return;
    // Must precede SetAllIdle, which would end the drag without emitting its update.
    HandOverDrag();
    SetAllIdle();
    m_apGeometries[size_t(index)]->SetState(CGeometry::eSTATE_SELECTED);
    emit m_apGeometries[size_t(index)]->SigSelectionChanged();
}

// Steps through the slots up to the highest one in use and wraps at both ends. This relies on used
// slots having no gaps, as DeleteSelected keeps them, because SelectGeometry ignores an unused
// target.
void CGeometryLabel::SelectOther(bool bNext)
{
    int last = -1;
    for (int n = 0; n < eGEOMETRIES; ++n)
        if (m_apGeometries[size_t(n)]->IsUsed())
            last = n;
    if (last < 0)
        return;
    // With slots 0 to 3 in use, next from 3 gives 4 and wraps to 0; previous from 0 gives -1, a
    // huge unsigned value, and wraps to 3. With no selection (-1), next gives slot 0 and previous
    // the last slot.
    const int selected = SelectedIndex();
    // Taken unsigned, a step before slot 0 lies beyond every slot and wraps.
    const unsigned target = unsigned(bNext ? selected + 1 : selected - 1);
    if (target <= unsigned(last))
        SelectGeometry(int(target));
    else
        SelectGeometry(bNext ? 0 : last);
}

void CGeometryLabel::DuplicateSelected()
{
    // Looked up before SetAllIdle, after which no slot would count as selected.
    const int source = SelectedIndex();
    const int target = geometryFirstEmpty(m_apGeometries);
    if (source < 0 || target < 0)
        return;
    SetAllIdle();
    CGeometry *copy = m_apGeometries[size_t(target)];
    copy->CopyFrom(*m_apGeometries[size_t(source)]);
    copy->Data().fCenterX.SetValue(0.5f);
    copy->Data().fCenterY.SetValue(0.5f);
    // Set after CopyFrom, so the copy ends up selected whatever state the copying leaves.
    copy->SetState(CGeometry::eSTATE_SELECTED);
    emit copy->SigSelectionChanged();
}

void CGeometryLabel::DeleteSelected()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        return;
    SetAllIdle();
    // Closes the gap in ascending order, so each slot is read before it is overwritten. Deleting
    // slot 1 of 0 to 4 copies 2 to 1, 3 to 2, 4 to 3 and the empty 5 to 4.
    for (int k = selected; k < eGEOMETRIES - 1; ++k)
        m_apGeometries[size_t(k)]->CopyFrom(*m_apGeometries[size_t(k + 1)]);
    // The last slot has no successor to copy from; without the reset a full list would keep its
    // last shape twice.
    m_apGeometries[eGEOMETRIES - 1]->Reset();
    // Selects the highest slot still in use, slot 3 in the example above. If none is left, nothing
    // is selected and no signal is sent.
    for (int n = eGEOMETRIES - 1; n >= 0; --n)
        if (m_apGeometries[size_t(n)]->IsUsed()) {
            m_apGeometries[size_t(n)]->SetState(CGeometry::eSTATE_SELECTED);
            emit m_apGeometries[size_t(n)]->SigSelectionChanged();
            break;
        }
}

// Only the range is checked; unused slots are passed on to Invert as well, which InvertAll does
// for the whole array.
void CGeometryLabel::InvertGeometry(int index)
{
    if (index >= 0 && index < eGEOMETRIES)
        m_apGeometries[size_t(index)]->Invert();
}

void CGeometryLabel::InvertSelected()
{
    const int selected = SelectedIndex();
    if (selected >= 0)
        InvertGeometry(selected);
}

void CGeometryLabel::InvertAll()
{
    for (int n = 0; n < eGEOMETRIES; ++n)
        InvertGeometry(n);
}

void CGeometryLabel::LoadFromPicker(const IGeometryPositions *picker)
{
    for (CGeometry *geometry : m_apGeometries)
        geometry->LoadFromPicker(picker);
}

void CGeometryLabel::StoreToPicker(IGeometryPositions *picker) const
{
    for (const CGeometry *geometry : m_apGeometries)
        geometry->StoreToPicker(picker);
}

// ---------------------------------------------------------------------------------------
// Mouse and painting

void CGeometryLabel::mousePressEvent(QMouseEvent *event)
{
    // Every slot sees the event, not just the first one hit, and the preview is requested once
    // after all have reacted.
    if (HasPicture()) {
        for (CGeometry *geometry : m_apGeometries)
            geometry->MousePress(event, false);
        emit SigUpdate();
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

void CGeometryLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        for (CGeometry *geometry : m_apGeometries)
            geometry->MouseRelease(event);
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CGeometryLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        for (CGeometry *geometry : m_apGeometries)
            geometry->MouseMove(event);
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CGeometryLabel::leaveEvent(QEvent *event)
{
    // No further move events come once the mouse has left, so a highlighted handle would otherwise
    // stay highlighted.
    if (HasPicture()) {
        for (CGeometry *geometry : m_apGeometries)
            geometry->ClearHandleHover();
        emit SigUpdate();
    }
    GUI::CBaseLabel::leaveEvent(event);
}

void CGeometryLabel::paintEvent(QPaintEvent *)
{
    if (!HasPicture())
        return;
    QPainter painter(this);
    // The pixmap replaces what lies beneath it, alpha included, and is not blended with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QPixmap picture = pixmap();
    // The same border offset as in the layout of UpdatePreview, so picture and shapes line up.
    painter.drawPixmap(eBORDER, eBORDER, picture);
    // Shapes show only while the mouse is over the painter, so the plain result can be
    // judged by moving the mouse away.
    if (!m_pPainter || !m_pPainter->IsMouseInside())
        return;
    for (const CGeometry *geometry : m_apGeometries) {
        if (!geometry->IsUsed())
            continue;
        // Save and restore keep one shape's painter settings from reaching the next. Handles are
        // painted last and so lie above the shape's other marks.
        painter.save();
        geometry->PaintBoundingRect(painter);
        geometry->PaintCrossHair(painter);
        geometry->PaintCenter(painter);
        geometry->PaintHandles(painter);
        painter.restore();
    }
}
