/*
 * Holds one shape slot of the painter: its record in fractions of the image, the conversion to and
 * from view pixels, the mouse handling and the drawing. Mouse events drive a state from idle over
 * hovered and selected to moving or resizing and back to selected; comparisons rely on the numeric
 * order of these states. A drag writes new fractions as the mouse moves, while the signal for the
 * new geometry follows at the release. Handles cache their pixel position and visibility, so
 * UpdateHandles has to run after the record or the image rectangle changes and before hit tests or
 * painting.
 */
#include "tools/geometry_shapes.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "tools/geometry_label.h"
#include "tools/geometry_painter.h"
#include "tools/geometry_positions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// The handles in creation order: the four corners clockwise from the top left, then the
// middles of the left, top, right and bottom edges.
constexpr int kGeometryHandleDirections[CGeometry::eHANDLES] = {
    SGeometryHandle::eDIR_LEFT | SGeometryHandle::eDIR_TOP,
    SGeometryHandle::eDIR_TOP | SGeometryHandle::eDIR_RIGHT,
    SGeometryHandle::eDIR_RIGHT | SGeometryHandle::eDIR_BOTTOM,
    SGeometryHandle::eDIR_LEFT | SGeometryHandle::eDIR_BOTTOM,
    SGeometryHandle::eDIR_LEFT,
    SGeometryHandle::eDIR_TOP,
    SGeometryHandle::eDIR_RIGHT,
    SGeometryHandle::eDIR_BOTTOM};

// The smallest half size a handle drag leaves, in view pixels: the shape never flips.
constexpr int kGeometryMinHalfSize = 11;
// How far from its centre a shape can be picked up, in view pixels.
constexpr int kGeometryCenterReach = 30;
// One full pulse of an idle marker: PaintCenter divides the label's animation phase by this, so a
// phase of 1000 is the middle of the pulse.
constexpr float kGeometryPulseMs = 2000.0f;

// A value from a picker: NaN counts as the low end of 0..1.
float geometryPickerValue(float value)
{
    // Just NaN is replaced here; a number outside 0..1 goes on to SetValue as it is.
    return std::isnan(value) ? 0.0f : value;
}

// a + (b - a) * k per channel with k rising from 0 to 1 over the first half of t and
// falling back over the second; t outside 0..1 gives a.
QColor geometryMixColor(const QColor &a, const QColor &b, float t)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // gives a.
    if (!(t >= 0.0f && t <= 1.0f))
        return a;
    // t = 0.25 and t = 0.75 both give k = 0.5, and t = 0.5 gives 1, the full colour b.
    const float k = t <= 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
    const auto channel = [k](int from, int to) {
        // The difference may be negative, so a channel can fall as well as rise: from 0 to 128
        // with k = 0.5 gives 64. The clamp keeps rounding from leaving the range between the two
        // ends.
        const int value = from + Helper::Round(float(to - from) * k);
        return std::clamp(value, std::min(from, to), std::max(from, to));
    };
    // Alpha is not mixed; the result is opaque whatever a and b carry.
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The outline: four dashed lines whose dashes scale with the edge.
void geometryPaintDashedRect(QPainter &painter, const SGeometryRect &r)
{
    // A small shape still shows its outline.
    const auto dashedPen = [](int length) {
        // Dash lengths count in pen widths, and with a pen of width 1 that means pixels. An edge
        // of 640 gets dashes of 10 and gaps of 20; an edge of 20 would get fractions of a pixel,
        // so both are raised to 1.
        QPen pen(QColor(255, 255, 255), 1, Qt::CustomDashLine);
        const qreal dash = std::max<qreal>(qreal(length) / 64.0, 1.0);
        const qreal gap = std::max<qreal>(qreal(length) / 32.0, 1.0);
        pen.setDashPattern({dash, gap});
        return pen;
    };
    // Width and height differ, so each pair of edges needs its own pen. Top and left start at the
    // top left corner, bottom and right at the bottom right one, which makes the dash pattern
    // point symmetric.
    painter.setPen(dashedPen(r.right - r.left));
    painter.drawLine(r.left, r.top, r.right, r.top);
    painter.drawLine(r.right, r.bottom, r.left, r.bottom);
    painter.setPen(dashedPen(r.bottom - r.top));
    painter.drawLine(r.left, r.top, r.left, r.bottom);
    painter.drawLine(r.right, r.bottom, r.right, r.top);
}

// Both painter overlays (outline, cross-hair) draw by difference once a shape is chosen.
void geometryOverlayMode(QPainter &painter, int state)
{
    // Relies on selected, moving and resizing being numbered above hovered. A shape that is just
    // hovered overwrites the pixels below with plain white lines.
    painter.setCompositionMode(state >= CGeometry::eSTATE_SELECTED ? QPainter::CompositionMode_Difference
                                                                   : QPainter::CompositionMode_Source);
}
} // namespace

// ---------------------------------------------------------------------------------------
// SGeometryData

void SGeometryData::Reset()
{
    eType = eGEOMETRY_NONE;
    for (Helper::CBoundedFloat *value :
         {&fHalfWidth, &fHalfHeight, &fSharpness, &fExponent, &fIntensity, &fCenterX, &fCenterY})
        value->SetValue(0.0f);
}

// The counterpart of LoadFromPicker, which reads the same order back; StoreToPicker and
// WriteParams both go through here. The type is translated explicitly, so a value outside the enum
// is written as empty.
void SGeometryData::ToFloats(float out[8]) const
{
    out[0] = eType == eGEOMETRY_POSITIVE ? 1.0f : eType == eGEOMETRY_NEGATIVE ? 2.0f : 0.0f;
    out[1] = fHalfWidth.Value();
    out[2] = fHalfHeight.Value();
    out[3] = fSharpness.Value();
    out[4] = fExponent.Value();
    out[5] = fIntensity.Value();
    out[6] = fCenterX.Value();
    out[7] = fCenterY.Value();
}

// ---------------------------------------------------------------------------------------
// SGeometryHandle

void SGeometryHandle::Reset()
{
    bVisible = bHovered = bDragging = false;
    Position = QPoint();
    GrabOffset = QPoint();
}

// Works out the cached position and visibility from the slot's current rectangle. Painting,
// hovering and pressing use the cached values and do not recompute them.
void SGeometryHandle::Update()
{
    // Cleared first, so that the early return below leaves the handle hidden; its old Position
    // then stays but is not used for painting or dragging.
    bVisible = false;
    const SGeometryRect r = pGeometry->GetBoundingRect();
    const Helper::CBoundedRect &image = pGeometry->Label()->ImageRect();
    if (!r.IsValid() || image.Right() < image.Left() || image.Bottom() < image.Top())
        return;
    const QPoint c = pGeometry->GetCenterPixel();
    // An edge on the image border needs more room: the handle would sit half outside.
    const auto place = [](int dir, int lowBit, int highBit, int low, int high, int centre, int imageLow, int imageHigh,
                          int *at) {
        // Handles one axis at a time: a direction bit puts the handle on that side of the
        // rectangle, no bit puts it level with the centre. The return value says whether there is
        // enough room on this axis.
        if (dir & lowBit) {
            *at = low;
            // With the centre at 100 and the left side at 85 there are 15 pixels: enough inside
            // the image, too few when 85 is the image border. The limit of 10 lies just below
            // kGeometryMinHalfSize, so a shape dragged to its smallest size keeps its corner
            // handles away from the border.
            return centre - low >= (low == imageLow ? 22 : 10);
        }
        if (dir & highBit) {
            *at = high;
            return high - centre >= (high == imageHigh ? 22 : 10);
        }
        *at = centre;
        // Reached for the free axis of an edge handle. The longer arm decides, so a shape cut off
        // by the image still gets the handle: arms of 20 and 50 pass, arms of 42 and 42 do not.
        // Smaller shapes are left with their corners.
        return std::max(high - centre, centre - low) >= 43;
    };
    int x = 0, y = 0;
    const bool fitsX =
        place(iDirection, eDIR_LEFT, eDIR_RIGHT, r.left, r.right, c.x(), image.Left(), image.Right(), &x);
    const bool fitsY =
        place(iDirection, eDIR_TOP, eDIR_BOTTOM, r.top, r.bottom, c.y(), image.Top(), image.Bottom(), &y);
    Position = QPoint(x, y);
    // Corners need room on both axes, and so do edge handles, whose free axis has the stricter
    // limit of 43.
    bVisible = fitsX && fitsY;
}

// Looks for the smallest distance along rows and columns, not diagonally. A corner without any
// visible neighbour returns INT_MAX, which IsNear cuts down to its upper limit.
int SGeometryHandle::GetSpacing() const
{
    const QPoint c = pGeometry->GetCenterPixel();
    int spacing = INT_MAX;
    // An edge handle also keeps its distance from the centre marker; corners start without a
    // limit.
    if (iDirection == eDIR_LEFT || iDirection == eDIR_RIGHT)
        spacing = std::abs(Position.x() - c.x());
    else if (iDirection == eDIR_TOP || iDirection == eDIR_BOTTOM)
        spacing = std::abs(Position.y() - c.y());
    // Handles with equal top and bottom bits share a row and are compared by x; equal left and
    // right bits mean a shared column, compared by y. The left and right edge handles have no row
    // bits at all and so count as one row.
    const int rowBits = eDIR_TOP | eDIR_BOTTOM;
    const int columnBits = eDIR_LEFT | eDIR_RIGHT;
    for (const SGeometryHandle &other : pGeometry->Handles()) {
        if (&other == this || !other.bVisible)
            continue;
        if ((other.iDirection & rowBits) == (iDirection & rowBits))
            spacing = std::min(spacing, std::abs(Position.x() - other.Position.x()));
        if ((other.iDirection & columnBits) == (iDirection & columnBits))
            spacing = std::min(spacing, std::abs(Position.y() - other.Position.y()));
    }
    return std::max(spacing, 0);
}

bool SGeometryHandle::IsNear(QPoint point) const
{
    // Just under half the spacing keeps the circles of two neighbours apart: 50 gives 24. The
    // floor of 10 wins where handles are crowded (16 gives 7, raised to 10), and from 62 on the
    // reach stays at 30.
    const int reach = std::clamp(GetSpacing() / 2 - 1, 10, 30);
    const QPoint d = point - Position;
    // The products are formed in double because int could overflow. Cutting to int lets a distance
    // of 10.9 still count as 10.
    return int(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())) <= reach;
}

// Serves both uses of a move: while dragging it resizes the shape, otherwise, with no button down,
// it refreshes the hover flag. A hidden handle ignores the event.
void SGeometryHandle::MouseMove(const QMouseEvent *event)
{
    const Helper::CBoundedRect &image = pGeometry->Label()->ImageRect();
    if (!bVisible || image.Right() < image.Left() || image.Bottom() < image.Top())
        return;
    // Taking off the offset from the press keeps the handle from jumping to the pointer when it
    // was grabbed a few pixels beside its position.
    const QPoint p = event->position().toPoint() - GrabOffset;
    if (bDragging) {
        // The half size is measured from the centre, so the opposite side moves along. With the
        // centre at 100, pulling the left handle to 60 gives 40 and a shape from 60 to 140;
        // pulling it to 95 or past the centre gives the minimum of 11.
        const QPoint c = pGeometry->GetCenterPixel();
        const QPoint half = pGeometry->GetHalfSizePixel();
        // An edge handle changes one axis; the other one keeps its current half size.
        int dx = half.x(), dy = half.y();
        if (iDirection & eDIR_LEFT)
            dx = std::max(c.x() - p.x(), kGeometryMinHalfSize);
        else if (iDirection & eDIR_RIGHT)
            dx = std::max(p.x() - c.x(), kGeometryMinHalfSize);
        if (iDirection & eDIR_TOP)
            dy = std::max(c.y() - p.y(), kGeometryMinHalfSize);
        else if (iDirection & eDIR_BOTTOM)
            dy = std::max(p.y() - c.y(), kGeometryMinHalfSize);
        // Changes the record alone. The handle's Position follows at the next UpdateHandles.
        pGeometry->SetHalfSizePixel(dx, dy);
    } else if (event->buttons() == Qt::NoButton) {
        // Each handle decides for itself, so several can be hovered at once where their reaches
        // overlap.
        bHovered = pGeometry->Label()->IsInOuterRect(p) && IsNear(p);
    }
}

void SGeometryHandle::Paint(QPainter &painter) const
{
    if (!bVisible)
        return;
    painter.setBrush(bHovered ? QColor(255, 255, 255) : QColor(160, 160, 160));
    painter.setPen(QPen(QColor(32, 32, 32), 1, Qt::SolidLine));
    // Outline of the top left bracket, whose arms run right and down. The other three corners
    // mirror it by sign: (9, -1) becomes (-9, 1) at the bottom right.
    static constexpr QPoint corner[11] = {{-1, -3}, {7, -3}, {9, -1}, {9, 1},  {7, 3},  {3, 3},
                                          {3, 7},   {1, 9},  {-1, 9}, {-3, 7}, {-3, -1}};
    static constexpr QPoint vertical[8] = {{-3, -7}, {-1, -9}, {1, -9}, {3, -7}, {3, 7}, {1, 9}, {-1, 9}, {-3, 7}};
    static constexpr QPoint horizontal[8] = {{-9, -1}, {-7, -3}, {7, -3}, {9, -1}, {9, 1}, {7, 3}, {-7, 3}, {-9, 1}};
    // Sized for the bracket, the longest of the three outlines; the two bars use 8 points.
    QPoint points[11];
    unsigned count = 0;
    const bool left = iDirection & eDIR_LEFT, right = iDirection & eDIR_RIGHT;
    const bool top = iDirection & eDIR_TOP, bottom = iDirection & eDIR_BOTTOM;
    if ((left || right) && (top || bottom)) {
        // The bracket reaches into the shape from its corner.
        const int sx = left ? 1 : -1;
        const int sy = top ? 1 : -1;
        for (const QPoint &point : corner)
            points[count++] = Position + QPoint(point.x() * sx, point.y() * sy);
    } else {
        // A handle on the left or right edge is an upright bar along that edge, one on the top or
        // bottom a flat bar.
        for (const QPoint &point : (left || right) ? vertical : horizontal)
            points[count++] = Position + point;
    }
    GUI::DrawPolygon(painter, points, count);
}

// ---------------------------------------------------------------------------------------
// CGeometry

CGeometry::CGeometry(CGeometryLabel *label, int index)
    : m_iIndex(index), m_pLabel(label), m_apHandles{SGeometryHandle(this, kGeometryHandleDirections[0]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[1]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[2]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[3]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[4]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[5]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[6]),
                                                    SGeometryHandle(this, kGeometryHandleDirections[7])}
{
    // The handles keep a pointer to this slot. Nothing here asks the label for anything, so a slot
    // can be built before the label has an image rectangle.
    Reset();
}

// Index and label stay, since they tie the slot to its place in the picker. No signal is sent,
// even when a selection or a drag is dropped.
void CGeometry::Reset()
{
    m_eState = eSTATE_IDLE;
    m_DragOffset = QPoint();
    m_Data.Reset();
    for (SGeometryHandle &handle : m_apHandles)
        handle.Reset();
}

void CGeometry::InitDefault(bool bPositive)
{
    Reset();
    m_Data.eType = bPositive ? SGeometryData::eGEOMETRY_POSITIVE : SGeometryData::eGEOMETRY_NEGATIVE;
    // A half size is a fraction of the whole image side: 0.25 on 400 pixels is 100 to each side of
    // the centre, 200 across.
    m_Data.fHalfWidth.SetValue(0.25f);
    m_Data.fHalfHeight.SetValue(0.25f);
    m_Data.fSharpness.SetValue(0.5f);
    m_Data.fExponent.SetValue(0.5f);
    m_Data.fIntensity.SetValue(1.0f);
    m_Data.fCenterX.SetValue(0.5f);
    m_Data.fCenterY.SetValue(0.5f);
}

void CGeometry::CopyFrom(const CGeometry &other)
{
    // Runs before the copy, so other must be a different slot: copying a slot from itself would
    // leave it empty. The slot keeps its own index.
    Reset();
    m_Data = other.m_Data;
}

void CGeometry::LoadFromPicker(const IGeometryPositions *picker)
{
    Reset();
    if (!picker)
        return;
    float values[8];
    picker->getGeometry(values, unsigned(m_iIndex));
    // Tested before rounding because NaN, infinity or a huge number has no valid int. 1.2 rounds
    // to 1 and is positive; 5 or -1 passes the test but matches no type and gives an empty slot.
    const int type = std::isfinite(values[0]) && std::fabs(values[0]) < 8.0f ? Helper::Round(values[0]) : 0;
    m_Data.eType = type == 1   ? SGeometryData::eGEOMETRY_POSITIVE
                   : type == 2 ? SGeometryData::eGEOMETRY_NEGATIVE
                               : SGeometryData::eGEOMETRY_NONE;
    // The seven values are taken over for an empty type too; IsUsed looks at the type alone.
    m_Data.fHalfWidth.SetValue(geometryPickerValue(values[1]));
    m_Data.fHalfHeight.SetValue(geometryPickerValue(values[2]));
    m_Data.fSharpness.SetValue(geometryPickerValue(values[3]));
    m_Data.fExponent.SetValue(geometryPickerValue(values[4]));
    m_Data.fIntensity.SetValue(geometryPickerValue(values[5]));
    m_Data.fCenterX.SetValue(geometryPickerValue(values[6]));
    m_Data.fCenterY.SetValue(geometryPickerValue(values[7]));
}

void CGeometry::StoreToPicker(IGeometryPositions *picker) const
{
    if (!picker)
        return;
    float values[8];
    // An empty slot is stored as well, with type 0.0, which is how a removed shape reaches the
    // picker.
    m_Data.ToFloats(values);
    picker->setGeometry(values, unsigned(m_iIndex));
}

void CGeometry::WriteParams(float *params) const
{
    if (!params)
        return;
    // Without a painter the mode counts as 0, and then the state of this slot decides.
    const int mode = g_pGeometryPainter ? g_pGeometryPainter->DisplayMode() : 0;
    // A skipped slot leaves its eight floats as they are, so the caller has to supply an array
    // with defined contents.
    if (mode != 2 && (m_eState < eSTATE_HOVERED || m_eState > eSTATE_RESIZING))
        return;
    // Slot 3 fills floats 24 to 31.
    m_Data.ToFloats(params + 8 * m_iIndex);
}

void CGeometry::Invert()
{
    if (m_Data.eType == SGeometryData::eGEOMETRY_POSITIVE)
        m_Data.eType = SGeometryData::eGEOMETRY_NEGATIVE;
    else if (m_Data.eType == SGeometryData::eGEOMETRY_NEGATIVE)
        m_Data.eType = SGeometryData::eGEOMETRY_POSITIVE;
}

QPoint CGeometry::GetCenterPixel() const
{
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    // Width is right minus left, so fraction 0 falls on the left column and 1 on the right one. An
    // image 10..410 with centre 0.5 gives 10 + 200 = 210. A rectangle one pixel wide counts as no
    // image.
    const int w = image.Right() - image.Left(), h = image.Bottom() - image.Top();
    if (w <= 0 || h <= 0)
        return QPoint();
    const int x = image.Left() + Helper::Round(float(w) * m_Data.fCenterX.Value());
    const int y = image.Top() + Helper::Round(float(h) * m_Data.fCenterY.Value());
    return QPoint(std::clamp(x, image.Left(), image.Right()), std::clamp(y, image.Top(), image.Bottom()));
}

QPoint CGeometry::GetHalfSizePixel() const
{
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    const int w = image.Right() - image.Left(), h = image.Bottom() - image.Top();
    if (w <= 0 || h <= 0)
        return QPoint();
    // Limited to the full image side, not to half of it: a shape centred on one border can still
    // reach the other.
    return QPoint(std::clamp(Helper::Round(float(w) * m_Data.fHalfWidth.Value()), 0, w),
                  std::clamp(Helper::Round(float(h) * m_Data.fHalfHeight.Value()), 0, h));
}

SGeometryRect CGeometry::GetBoundingRect() const
{
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    if (image.Right() - image.Left() <= 0 || image.Bottom() - image.Top() <= 0)
        return SGeometryRect();
    const QPoint c = GetCenterPixel();
    const QPoint half = GetHalfSizePixel();
    SGeometryRect r;
    // Each side is cut off at the image on its own, so the centre need not be in the middle:
    // centre 20 and half size 50 in an image from 0 give 0..70. Code that needs the real size uses
    // GetHalfSizePixel.
    r.left = std::clamp(c.x() - half.x(), image.Left(), image.Right());
    r.top = std::clamp(c.y() - half.y(), image.Top(), image.Bottom());
    r.right = std::clamp(c.x() + half.x(), image.Left(), image.Right());
    r.bottom = std::clamp(c.y() + half.y(), image.Top(), image.Bottom());
    return r;
}

void CGeometry::SetCenterPixel(QPoint point)
{
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    const int w = image.Right() - image.Left(), h = image.Bottom() - image.Top();
    if (w <= 0 || h <= 0)
        return;
    // The inverse of GetCenterPixel: 210 in an image 10..410 gives 200 / 400 = 0.5.
    m_Data.fCenterX.SetValue(float(point.x() - image.Left()) / float(w));
    m_Data.fCenterY.SetValue(float(point.y() - image.Top()) / float(h));
}

void CGeometry::SetHalfSizePixel(int dx, int dy)
{
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    const int w = image.Right() - image.Left(), h = image.Bottom() - image.Top();
    if (w <= 0 || h <= 0)
        return;
    // Keeps negative sizes out; the minimum of 11 pixels is applied by the handle drag, not here.
    m_Data.fHalfWidth.SetValue(std::max(0.0f, float(dx) / float(w)));
    m_Data.fHalfHeight.SetValue(std::max(0.0f, float(dy) / float(h)));
}

void CGeometry::UpdateHandles()
{
    for (SGeometryHandle &handle : m_apHandles)
        handle.Update();
}

bool CGeometry::IsCenterHit(QPoint point) const
{
    // A selected shape is grabbed by its rectangle or handles in IsHit, so its centre no longer
    // counts as a target.
    if (m_eState != eSTATE_IDLE && m_eState != eSTATE_HOVERED)
        return false;
    if (!m_pLabel->IsInOuterRect(point))
        return false;
    const QPoint d = point - GetCenterPixel();
    // A fixed circle around the centre, whatever the shape's size. For a small shape it reaches
    // beyond the rectangle.
    return int(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())) <= kGeometryCenterReach;
}

bool CGeometry::IsHit(QPoint point) const
{
    const SGeometryRect r = GetBoundingRect();
    if (r.IsValid() && point.x() >= r.left && point.x() <= r.right && point.y() >= r.top && point.y() <= r.bottom)
        return true;
    // A handle can be hovered from outside the rectangle, since its reach extends in all
    // directions; such a press must not deselect the shape.
    return std::any_of(m_apHandles.begin(), m_apHandles.end(),
                       [](const SGeometryHandle &handle) { return handle.bVisible && handle.bHovered; });
}

// Selects a hovered shape, starts a drag on a selected one, or deselects it when the press misses.
// bForced skips the hit test for the press that has just made the selection.
void CGeometry::MousePress(const QMouseEvent *event, bool bForced)
{
    if (!IsUsed() || !Helper::IsLeftButton(event->button()))
        return;
    const QPoint point = event->position().toPoint();
    if (m_eState == eSTATE_HOVERED) {
        // The order matters: the own state is set after this call, so the slot ends up selected
        // whatever the call does to it, and the signal goes out when the new state is in place.
        m_pLabel->SetAllIdle();
        m_eState = eSTATE_SELECTED;
        emit SigSelectionChanged();
        // The same press goes on to start a drag. It is forced because a shape is picked within 30
        // pixels of its centre, which may lie outside a small rectangle.
        MousePress(event, true);
        return;
    }
    if (m_eState != eSTATE_SELECTED)
        return;
    if (!bForced && !IsHit(point)) {
        m_eState = eSTATE_IDLE;
        return;
    }
    bool dragging = false;
    // All hovered handles are taken along, each with its own offset from the pointer.
    for (SGeometryHandle &handle : m_apHandles)
        if (handle.bVisible && handle.bHovered) {
            handle.bDragging = true;
            handle.GrabOffset = point - handle.Position;
            dragging = true;
        }
    if (dragging) {
        m_eState = eSTATE_RESIZING;
    } else {
        m_eState = eSTATE_MOVING;
        // Remembers where the body was grabbed, so the centre does not jump to the pointer at the
        // first move.
        m_DragOffset = point - GetCenterPixel();
    }
}

void CGeometry::MouseMove(const QMouseEvent *event)
{
    if (!IsUsed())
        return;
    switch (m_eState) {
    case eSTATE_IDLE:
    case eSTATE_HOVERED:
        // With a button held the state is left alone, so dragging one shape across another does
        // not light that one up.
        if (event->buttons() == Qt::NoButton)
            m_eState = IsCenterHit(event->position().toPoint()) ? eSTATE_HOVERED : eSTATE_IDLE;
        break;
    case eSTATE_SELECTED:
    case eSTATE_RESIZING:
        // In the selected state this refreshes the hover flags that the next press relies on;
        // while resizing it moves the dragged side.
        for (SGeometryHandle &handle : m_apHandles)
            handle.MouseMove(event);
        break;
    case eSTATE_MOVING:
        SetCenterPixel(event->position().toPoint() - m_DragOffset);
        break;
    default:
        break;
    }
}

void CGeometry::MouseRelease(const QMouseEvent *event)
{
    if (!IsUsed())
        return;
    const bool left = Helper::IsLeftButton(event->button());
    if (left)
        for (SGeometryHandle &handle : m_apHandles)
            if (handle.bVisible) {
                handle.bHovered = handle.bDragging = false;
                handle.GrabOffset = QPoint();
            }
    bool changed = false;
    if (left && m_eState == eSTATE_MOVING) {
        m_DragOffset = QPoint();
        m_eState = eSTATE_SELECTED;
        changed = true;
    } else if (left && m_eState == eSTATE_RESIZING) {
        m_eState = eSTATE_SELECTED;
        changed = true;
    }
    // Treats the release as a move, so hover matches the pointer at once instead of at the next
    // mouse movement. The state is back at selected by then.
    MouseMove(event);
    // Sent last, so receivers see the finished state. A press and release without movement also
    // counts as a finished drag.
    if (changed)
        emit SigUpdateGeometry();
}

bool CGeometry::EndDrag()
{
    if (m_eState != eSTATE_MOVING && m_eState != eSTATE_RESIZING)
        return false;
    for (SGeometryHandle &handle : m_apHandles) {
        handle.bDragging = false;
        handle.GrabOffset = QPoint();
    }
    m_DragOffset = QPoint();
    m_eState = eSTATE_SELECTED;
    return true;
}

void CGeometry::ClearHandleHover()
{
    for (SGeometryHandle &handle : m_apHandles)
        handle.bHovered = false;
}

QColor CGeometry::GetTypeColor() const
{
    // An empty slot gets the colour of a positive one.
    return m_Data.eType == SGeometryData::eGEOMETRY_NEGATIVE ? QColor(255, 128, 128) : QColor(128, 255, 128);
}

// Changes composition mode and brush without restoring them, so callers wrap it in save and
// restore.
bool CGeometry::BeginOverlay(QPainter &painter, SGeometryRect *rect) const
{
    if (m_eState < eSTATE_HOVERED || m_eState > eSTATE_RESIZING)
        return false;
    *rect = GetBoundingRect();
    if (!rect->IsValid())
        return false;
    geometryOverlayMode(painter, m_eState);
    painter.setBrush(Qt::NoBrush);
    return true;
}

void CGeometry::PaintBoundingRect(QPainter &painter) const
{
    SGeometryRect r;
    // The difference mode is the outline's alone: the marker and the handles drawn after it
    // take the label's mode.
    painter.save();
    if (BeginOverlay(painter, &r))
        geometryPaintDashedRect(painter, r);
    painter.restore();
}

void CGeometry::PaintCrossHair(QPainter &painter) const
{
    SGeometryRect r;
    painter.save();
    if (BeginOverlay(painter, &r)) {
        painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
        const QPoint c = GetCenterPixel();
        // Each arm ends at the cut-off rectangle, so arms differ in length near the image border.
        // Starting at the centre lines the dots up the same way in all four.
        painter.drawLine(c, QPoint(r.left, c.y()));
        painter.drawLine(c, QPoint(r.right, c.y()));
        painter.drawLine(c, QPoint(c.x(), r.top));
        painter.drawLine(c, QPoint(c.x(), r.bottom));
    }
    painter.restore();
}

void CGeometry::PaintCenter(QPainter &painter) const
{
    // The marker's opacity must not carry over to the handles drawn after it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QColor fill = GetTypeColor();
    QColor ring(0, 0, 0);
    if (m_eState == eSTATE_IDLE) {
        // An idle marker pulses between grey and its type colour.
        const float phase = m_pLabel->AnimationPhase();
        // Over one pulse the fill goes from grey to the type colour and back: phase 500 gives t1 =
        // 0.25, halfway to the colour, and phase 1000 the full colour.
        const float t1 = phase > 0.0f ? phase / kGeometryPulseMs : 0.0f;
        float t2 = 0.0f;
        if (phase > 0.0f) {
            // The ring runs half a pulse ahead, wrapped into 0..1: it is brightest just as the
            // fill is grey, and black at phase 1000, where the fill has its full colour.
            const float shifted = phase / kGeometryPulseMs + 0.5f;
            t2 = shifted - std::floor(shifted);
        }
        fill = geometryMixColor(QColor(64, 64, 64), GetTypeColor(), t1);
        ring = geometryMixColor(QColor(0, 0, 0), QColor(128, 128, 128), t2);
    }
    const QPoint c = GetCenterPixel();
    // Drawn from the largest to the smallest, so each circle leaves a rim of the one before.
    painter.setBrush(ring);
    GUI::DrawCircle(painter, c, 6);
    painter.setBrush(fill);
    GUI::DrawCircle(painter, c, 5);
    painter.setBrush(fill.lighter(120));
    GUI::DrawCircle(painter, c, 3);

    // The opacity set below needs a blending mode, so the sign lets the circles shine through.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setOpacity(0.4);
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::SolidLine));
    painter.drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
    // The horizontal bar alone reads as a minus; a positive shape gets the second bar that makes
    // it a plus.
    if (m_Data.eType == SGeometryData::eGEOMETRY_POSITIVE)
        painter.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
    painter.restore();
}

void CGeometry::PaintHandles(QPainter &painter) const
{
    // While the body is being moved the handles are left out, although they still belong to the
    // selected shape.
    if (m_eState != eSTATE_SELECTED && m_eState != eSTATE_RESIZING)
        return;
    for (const SGeometryHandle &handle : m_apHandles)
        handle.Paint(painter);
}
