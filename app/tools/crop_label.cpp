/*
 * Shows the picture with a crop frame that can be moved and resized, and draws the help lines and
 * caption preview over it. The selection keeps three rectangles in label pixels: the bounds of the
 * image, the initial frame and the current frame. SetImageRect() lays them out once after each
 * reset, and then Drag() and MoveBy() change only the current one. Mouse moves mark handles as
 * hovered, a press turns hovered ones into pressed ones, and further moves drag the first pressed
 * one. UpdateHandles() has to follow a change of the frame, because hover tests and drags use the
 * stored handle positions.
 */
#include "tools/crop_label.h"

#include "core/engine_state.h"
#include "files/crop_caption.h"
#include "files/crop_data.h"
#include "foundation/GUI/drawing_helpers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/shortcut_manager.h"
#include "tools/crop_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The handles' direction bits, in the order that decides which pressed handle wins.
constexpr int kCropHandleDirections[9] = {3, 6, 12, 9, 2, 8, 1, 4, 16};
// An index into the handle array, not a direction bit. The bits are 1 left, 2 top, 4 right and 8
// bottom, corners combine two of them (3 is top left), and 16 moves the whole frame.
constexpr int kCropMoveHandle = 8;

int cropClampTo(int value, const int range[2])
{
    return Helper::BoundedClamp(value, range[0], range[1]);
}

// Compares the four edges only; the ranges the rectangles carry do not count.
bool cropSameRect(const Helper::CBoundedRect &a, const Helper::CBoundedRect &b)
{
    return a.Left() == b.Left() && a.Top() == b.Top() && a.Right() == b.Right() && a.Bottom() == b.Bottom();
}

// A rectangle whose ranges are its values.
Helper::CBoundedRect cropFixedRect(int left, int top, int right, int bottom)
{
    Helper::CBoundedRect rect;
    rect.SetHorizontalRange(left, right);
    rect.SetVerticalRange(top, bottom);
    rect.SetValues(left, top, right, bottom);
    return rect;
}

} // namespace

// ---- CSelection

CCropLabel::CSelection::CSelection(CCropLabel *label) : m_pLabel(label)
{
    // The handles must exist before Reset(), which walks through all nine.
    for (int i = 0; i < 9; ++i)
        m_apHandles[size_t(i)] = std::make_unique<CHandle>(this, kCropHandleDirections[i]);
    Reset();
}

// Side length below which handles would crowd each other. Along one edge two corner handles reach
// 3 units inwards and the middle bar takes 6, together 12; the extra 4 pixels leave a gap of 2 on
// either side of the bar. A handle size of 5 gives 64.
int CCropLabel::CSelection::MinimumSize() const
{
    return 12 * m_pLabel->Window()->HandleSize() + 4;
}

// Returns to the state without a layout and ends any drag. The empty bounds are the signal for
// SetImageRect() to lay out the frame again. The enabled flag is not touched.
void CCropLabel::CSelection::Reset()
{
    m_fMinAspect = m_fMaxAspect = 1.0f;
    m_iSpiralOrientation = -1;
    // Right and bottom get the same values as left and top, so width and height are 0 and
    // BoundsValid() fails.
    for (Helper::CBoundedRect *rect : {&m_rectBounds, &m_rectInitial, &m_rectSelection})
        rect->SetValues(rect->TopLeft().X().Min(), rect->TopLeft().Y().Min(), rect->TopLeft().X().Min(),
                        rect->TopLeft().Y().Min());
    m_vDrawnX.clear();
    m_vDrawnY.clear();
    for (auto &handle : m_apHandles) {
        handle->m_bVisible = handle->m_bHover = handle->m_bPressed = false;
        handle->m_ptPosition = handle->m_ptGrabOffset = QPoint();
    }
}

// Right and bottom are inclusive, so an image one pixel wide has a width of 0 here and counts as
// having no bounds.
bool CCropLabel::CSelection::BoundsValid() const
{
    return m_rectBounds.Right() - m_rectBounds.Left() > 0 && m_rectBounds.Bottom() - m_rectBounds.Top() > 0;
}

// Tells whether the frame counts as a crop. Normally this means it differs from the whole image,
// so a frame fitted to a ratio counts at once if it leaves part of the image out. With
// eFREE_AB_FIXED the fitted frame is the starting point and only a change from it counts.
bool CCropLabel::CSelection::HasCrop() const
{
    if (!BoundsValid())
        return false;
    if (m_pLabel->Window()->CropData().aspectRatio.eRatio == CAspectRatio::eFREE_AB_FIXED)
        return !cropSameRect(m_rectSelection, m_rectInitial);
    return !cropSameRect(m_rectSelection, m_rectBounds);
}

// The edges belong to the selection. Without a crop nothing is inside, so a frame over the whole
// image cannot be picked up and moved.
bool CCropLabel::CSelection::IsInSelection(QPoint point) const
{
    return HasCrop() && m_rectSelection.Left() <= point.x() && point.x() <= m_rectSelection.Right() &&
           m_rectSelection.Top() <= point.y() && point.y() <= m_rectSelection.Bottom();
}

// Gives the frame as fractions of the bounds, or the whole image as 0, 0, 1, 1 when there is no
// crop. With bounds from 10 to 110, a frame from 35 to 85 gives 0.25 and 0.75. HasCrop() has
// already ruled out a width or height of 0, so the divisions hold.
Helper::CBoundedRectF CCropLabel::CSelection::GetRelativeSelection() const
{
    Helper::CBoundedRectF relative;
    relative.SetValues(0.0f, 0.0f, 1.0f, 1.0f);
    if (!HasCrop())
        return relative;
    const float left = float(m_rectBounds.Left()), top = float(m_rectBounds.Top());
    const float width = float(m_rectBounds.Right() - m_rectBounds.Left());
    const float height = float(m_rectBounds.Bottom() - m_rectBounds.Top());
    relative.SetValues((float(m_rectSelection.Left()) - left) / width, (float(m_rectSelection.Top()) - top) / height,
                       (float(m_rectSelection.Right()) - left) / width,
                       (float(m_rectSelection.Bottom()) - top) / height);
    return relative;
}

// The reverse of GetRelativeSelection(), rounded to whole pixels: 0.25 of bounds from 10 to 110
// gives 35. Without bounds the request is dropped, so the layout has to come first. Neither the
// ratio nor the minimum size is checked.
void CCropLabel::CSelection::SetRelativeSelection(const Helper::CBoundedRectF &relative)
{
    if (!BoundsValid())
        return;
    const int left = m_rectBounds.Left(), top = m_rectBounds.Top();
    const float width = float(m_rectBounds.Right() - left), height = float(m_rectBounds.Bottom() - top);
    m_rectSelection.SetLeft(left + Helper::Round(width * relative.Left()));
    m_rectSelection.SetRight(left + Helper::Round(width * relative.Right()));
    m_rectSelection.SetTop(top + Helper::Round(height * relative.Top()));
    m_rectSelection.SetBottom(top + Helper::Round(height * relative.Bottom()));
}

// Gives the largest rectangle of the current ratio that fits into rect, centred in it. A ratio of
// 0 or less means a free shape and returns rect unchanged.
Helper::CBoundedRect CCropLabel::CSelection::FitAspect(const Helper::CBoundedRect &rect) const
{
    const float aspect = m_pLabel->Window()->CropData().fAspect;
    const float w = float(rect.Right() - rect.Left()), h = float(rect.Bottom() - rect.Top());
    if (!(aspect > 0.0f) || h <= 0.0f)
        return rect;
    // A ratio no wider than the rectangle keeps the height, a wider one keeps the width. For 200
    // by 100, ratio 1 gives 100 by 100 with 50 free on the left and right, and ratio 4 gives 200
    // by 50 with 25 free above and below.
    const float fittedW = aspect <= w / h ? h * aspect : w;
    const float fittedH = aspect <= w / h ? h : w / aspect;
    const float ex = std::max(0.0f, (w - fittedW) / 2.0f), ey = std::max(0.0f, (h - fittedH) / 2.0f);
    Helper::CBoundedRect fitted = rect;
    fitted.SetValues(Helper::Round(float(rect.Left()) + ex), Helper::Round(float(rect.Top()) + ey),
                     Helper::Round(float(rect.Left()) + fittedW + ex), Helper::Round(float(rect.Top()) + fittedH + ey));
    return fitted;
}

// Places the handles on the current frame and decides which can be used. Drag() measures a move
// from the stored position of the move handle, so with old positions the same distance would be
// added again at the next mouse move.
void CCropLabel::CSelection::UpdateHandles()
{
    if (!BoundsValid())
        return;
    const int l = m_rectSelection.Left(), t = m_rectSelection.Top();
    const int r = m_rectSelection.Right(), b = m_rectSelection.Bottom();
    const int minimum = MinimumSize();
    const bool fixedAspect = m_pLabel->Window()->CropData().fAspect > 0.0f;
    const bool wide = r - l >= minimum, high = b - t >= minimum;
    const QPoint positions[9] = {{l, t},           {r, t},           {r, b},
                                 {l, b},           {(l + r) / 2, t}, {(l + r) / 2, b},
                                 {l, (t + b) / 2}, {r, (t + b) / 2}, {(l + r) / 2, (t + b) / 2}};
    // The order matches the positions above. Corners need a free ratio and room both ways; the top
    // and bottom bars depend on the height, the side bars on the width. With a minimum of 64, a
    // frame of 100 by 50 keeps only the side bars and the move handle.
    const bool visible[9] = {!fixedAspect && wide && high,
                             !fixedAspect && wide && high,
                             !fixedAspect && wide && high,
                             !fixedAspect && wide && high,
                             high,
                             high,
                             wide,
                             wide,
                             true};
    for (int i = 0; i < 9; ++i) {
        m_apHandles[size_t(i)]->m_ptPosition = positions[i];
        m_apHandles[size_t(i)]->m_bVisible = visible[i];
    }
}

// Shifts the frame without changing its size. Where it would leave the bounds it stops at the
// edge: with bounds from 0 to 99, a frame from 70 to 90 moved by 20 ends at 79 to 99.
void CCropLabel::CSelection::MoveBy(int dx, int dy)
{
    const int l = m_rectSelection.Left(), t = m_rectSelection.Top();
    const int r = m_rectSelection.Right(), b = m_rectSelection.Bottom();
    const int w = r - l, h = b - t;
    if ((dx == 0 && dy == 0) || w < 1 || h < 1 || m_rectBounds.Right() - m_rectBounds.Left() < 1 ||
        m_rectBounds.Bottom() - m_rectBounds.Top() < 1)
        return;
    int left = l + dx, right = r + dx, top = t + dy, bottom = b + dy;
    if (left < m_rectBounds.Left()) {
        left = m_rectBounds.Left();
        // The opposite edge is set again from the old width, otherwise the stop at the bounds
        // would shrink the frame.
        right = left + w;
    }
    if (top < m_rectBounds.Top()) {
        top = m_rectBounds.Top();
        bottom = top + h;
    }
    if (right > m_rectBounds.Right()) {
        right = m_rectBounds.Right();
        left = right - w;
    }
    if (bottom > m_rectBounds.Bottom()) {
        bottom = m_rectBounds.Bottom();
        top = bottom - h;
    }
    m_rectSelection.SetLeft(left);
    m_rectSelection.SetTop(top);
    m_rectSelection.SetRight(right);
    m_rectSelection.SetBottom(bottom);
}

// Gives the lowest and highest position each edge may take in a drag, judged from the frame before
// the drag changes it. The minimum size keeps opposite edges apart and the bounds limit the rest.
CCropLabel::CSelection::SEdgeRanges CCropLabel::CSelection::GetEdgeRanges() const
{
    const int l = m_rectSelection.Left(), t = m_rectSelection.Top();
    const int r = m_rectSelection.Right(), b = m_rectSelection.Bottom();
    const int bl = m_rectBounds.Left(), bt = m_rectBounds.Top(), br = m_rectBounds.Right(), bb = m_rectBounds.Bottom();
    const float m = float(MinimumSize());
    const SCropData &crop = m_pLabel->Window()->CropData();
    SEdgeRanges ranges;
    const int cx = (l + r) / 2, cy = (t + b) / 2;
    if (!crop.bCenterCrop) {
        ranges = {{bl, Helper::Round(float(r) - m)},
                  {bt, Helper::Round(float(b) - m)},
                  {Helper::Round(float(l) + m), br},
                  {Helper::Round(float(t) + m), bb}};
    } else {
        // In a centred crop each edge has a mirror image that must stay inside too. With bounds
        // from 0 to 199 and a centre of 80, the right edge may go no further than 160, because its
        // mirror is then at 0. Each side keeps half the minimum size from the centre.
        ranges = {{2 * cx - br, Helper::Round(float(cx) - m / 2.0f)},
                  {2 * cy - bb, Helper::Round(float(cy) - m / 2.0f)},
                  {Helper::Round(float(cx) + m / 2.0f), 2 * cx - bl},
                  {Helper::Round(float(cy) + m / 2.0f), 2 * cy - bt}};
    }
    // For a frame smaller than the minimum or close to an edge, the sums above can fall outside
    // the bounds; this pulls all limits back in.
    const auto clampAll = [&] {
        for (int i = 0; i < 2; ++i) {
            ranges.left[i] = std::clamp(ranges.left[i], bl, br);
            ranges.right[i] = std::clamp(ranges.right[i], bl, br);
            ranges.top[i] = std::clamp(ranges.top[i], bt, bb);
            ranges.bottom[i] = std::clamp(ranges.bottom[i], bt, bb);
        }
    };
    clampAll();
    const float a = crop.fAspect;
    if (crop.bCenterCrop && a > 0.0f) {
        // Taken once before any limit changes, so the four tests below compare the same sizes,
        // whichever of them adjusts a limit.
        const float minW = float(ranges.right[0] - ranges.left[1]), maxW = float(ranges.right[1] - ranges.left[0]);
        const float minH = float(ranges.bottom[0] - ranges.top[1]), maxH = float(ranges.bottom[1] - ranges.top[0]);
        // With a fixed ratio the stricter dimension rules both. At ratio 2 and a minimum of 64
        // each way, the height of 64 asks for a width of 128. A greatest size of 200 by 80
        // likewise cuts the width to 160.
        if (minH > minW / a) {
            ranges.right[0] = Helper::Round(float(cx) + minH * a / 2.0f);
            ranges.left[1] = Helper::Round(float(cx) - minH * a / 2.0f);
        }
        if (maxH < maxW / a) {
            ranges.right[1] = Helper::Round(float(cx) + maxH * a / 2.0f);
            ranges.left[0] = Helper::Round(float(cx) - maxH * a / 2.0f);
        }
        if (minH < minW / a) {
            ranges.bottom[0] = Helper::Round(float(cy) + minW / a / 2.0f);
            ranges.top[1] = Helper::Round(float(cy) - minW / a / 2.0f);
        }
        if (maxH > maxW / a) {
            ranges.bottom[1] = Helper::Round(float(cy) + maxW / a / 2.0f);
            ranges.top[0] = Helper::Round(float(cy) - maxW / a / 2.0f);
        }
        // The limits just derived from the ratio are rounded and have to be held inside the bounds
        // again.
        clampAll();
    }
    return ranges;
}

// Takes the edges as the drag left them and changes them in place to fit the ratio. The centre is
// that of the frame before the drag. The ratio must be above 0, as it is used as a divisor.
void CCropLabel::CSelection::ApplyAspect(int direction, int &left, int &top, int &right, int &bottom, int cx,
                                         int cy) const
{
    const SCropData &crop = m_pLabel->Window()->CropData();
    const float a = crop.fAspect;
    const float halfMinimum = float(MinimumSize()) / 2.0f;
    const int bl = m_rectBounds.Left(), bt = m_rectBounds.Top(), br = m_rectBounds.Right(), bb = m_rectBounds.Bottom();
    const int inLeft = left, inTop = top, inRight = right, inBottom = bottom;
    // The dragged edge sets the other dimension, about the centre; then the dragged edge
    // is placed from that dimension as it now is, so that the frame has the ratio at
    // every mouse move (and so when the button is let go) and not only one move later.
    if (direction & (1 | 4)) {
        // The height grows evenly about the centre, so the nearer of the top and bottom bounds
        // limits it.
        const float room = float(std::min(cy - bt, bb - cy));
        const float half = Helper::BoundedClamp(float(inRight - inLeft + 1) / (2.0f * a), halfMinimum, room);
        top = Helper::Round(float(cy) - half);
        bottom = Helper::Round(float(cy) + half);
        // The width comes from the rounded and limited height, not from the pointer. At ratio 2 a
        // dragged width of 200 asks for half a height of 50; with room for only 40, the height
        // becomes 80 and the width 160, so the dragged edge stays behind the pointer.
        const float width = float(bottom - top) * a;
        // Without a centred crop the edge opposite the dragged one stays put; with it, both sides
        // move evenly about the centre.
        if (!crop.bCenterCrop) {
            if (direction & 1)
                left = Helper::Round(float(inRight) - width);
            else
                right = Helper::Round(float(inLeft) + width);
        } else {
            left = Helper::Round(float(cx) - width / 2.0f);
            right = Helper::Round(float(cx) + width / 2.0f);
        }
    } else if (direction & (2 | 8)) {
        // The same steps with the roles swapped: the dragged height sets the width about the
        // horizontal centre, then the width as placed sets the height.
        const float room = float(std::min(cx - bl, br - cx));
        const float half =
            Helper::BoundedClamp(float(Helper::Round(a * 0.5f * float(inBottom - inTop + 1))), halfMinimum, room);
        left = Helper::Round(float(cx) - half);
        right = Helper::Round(float(cx) + half);
        const float height = float(right - left) / a;
        if (!crop.bCenterCrop) {
            if (direction & 2)
                top = Helper::Round(float(inBottom) - height);
            else
                bottom = Helper::Round(float(inTop) + height);
        } else {
            top = Helper::Round(float(cy) - height / 2.0f);
            bottom = Helper::Round(float(cy) + height / 2.0f);
        }
    }
}

// Changes the frame for the pressed handle. Edges are worked out in local variables and stored
// once at the end, so the limits and the centre refer to the frame as it was before this move.
void CCropLabel::CSelection::Drag(QPoint mouse)
{
    if (!BoundsValid())
        return;
    CHandle *handle = nullptr;
    // One press can mark several handles. The first in array order wins: corners before edge bars,
    // and the move handle last.
    for (auto &candidate : m_apHandles)
        if (candidate->m_bPressed) {
            handle = candidate.get();
            break;
        }
    if (!handle)
        return;
    // Taking off the grab offset keeps the handle from jumping to the pointer. A handle at 100
    // pressed at 104 goes to 120 when the pointer is at 124. The result is then held inside the
    // bounds.
    const QPoint wanted = mouse - handle->m_ptGrabOffset;
    const QPoint p(std::clamp(wanted.x(), m_rectBounds.Left(), m_rectBounds.Right()),
                   std::clamp(wanted.y(), m_rectBounds.Top(), m_rectBounds.Bottom()));
    if (handle->m_iDirection == 16) {
        // The distance is measured from the handle's stored position, which UpdateHandles() keeps
        // at the centre of the frame.
        const QPoint delta = p - handle->m_ptPosition;
        MoveBy(delta.x(), delta.y());
        return;
    }
    const SCropData &crop = m_pLabel->Window()->CropData();
    const SEdgeRanges ranges = GetEdgeRanges();
    int left = m_rectSelection.Left(), top = m_rectSelection.Top();
    int right = m_rectSelection.Right(), bottom = m_rectSelection.Bottom();
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    const int direction = handle->m_iDirection;
    const bool fixedAspect = crop.fAspect > 0.0f;
    const bool corner = (direction & (1 | 4)) && (direction & (2 | 8));
    // Corners do nothing under a fixed ratio; UpdateHandles() hides them in that case.
    if (fixedAspect && corner)
        return;
    // Each edge of the handle follows the pointer; a centred crop mirrors it about the
    // centre on the opposite edge.
    if (direction & 1) {
        left = cropClampTo(p.x(), ranges.left);
        if (crop.bCenterCrop)
            right = cropClampTo(2 * cx - left, ranges.right);
    }
    if (direction & 2) {
        top = cropClampTo(p.y(), ranges.top);
        if (crop.bCenterCrop)
            bottom = cropClampTo(2 * cy - top, ranges.bottom);
    }
    if (direction & 4) {
        right = cropClampTo(p.x(), ranges.right);
        if (crop.bCenterCrop)
            left = cropClampTo(2 * cx - right, ranges.left);
    }
    if (direction & 8) {
        bottom = cropClampTo(p.y(), ranges.bottom);
        if (crop.bCenterCrop)
            top = cropClampTo(2 * cy - bottom, ranges.top);
    }
    if (fixedAspect) {
        ApplyAspect(direction, left, top, right, bottom, cx, cy);
        // Where the edge ranges cut the edges the ratio placed, the other two follow the
        // cut, so that the frame keeps the ratio.
        const float a = crop.fAspect;
        // Compares the edges placed by the ratio with what their ranges allow. Only the pair in
        // the dragged direction can set off the correction below.
        const int cutLeft = cropClampTo(left, ranges.left), cutRight = cropClampTo(right, ranges.right);
        const int cutTop = cropClampTo(top, ranges.top), cutBottom = cropClampTo(bottom, ranges.bottom);
        if ((direction & (1 | 4)) && (cutLeft != left || cutRight != right)) {
            // The height follows from the shortened width. Edges cut to 0 and 199 at ratio 2 give
            // half a height of 49.75, so about a middle of 100 the top goes to 50 and the bottom
            // to 150.
            const float half = float(cutRight - cutLeft) / (2.0f * a);
            const int middle = (top + bottom) / 2;
            top = Helper::Round(float(middle) - half);
            bottom = Helper::Round(float(middle) + half);
        } else if ((direction & (2 | 8)) && (cutTop != top || cutBottom != bottom)) {
            const float half = float(cutBottom - cutTop) * a / 2.0f;
            const int middle = (left + right) / 2;
            left = Helper::Round(float(middle) - half);
            right = Helper::Round(float(middle) + half);
        }
    }
    // The edges are clamped once more because ApplyAspect() and the correction above can place
    // them outside their ranges.
    m_rectSelection.SetLeft(cropClampTo(left, ranges.left));
    m_rectSelection.SetTop(cropClampTo(top, ranges.top));
    m_rectSelection.SetRight(cropClampTo(right, ranges.right));
    m_rectSelection.SetBottom(cropClampTo(bottom, ranges.bottom));
}

// ---- Handles

void CCropLabel::CHandle::Paint(QPainter &painter, int index, int unit) const
{
    // The index is the position in the handle array and picks the shape: 0 to 3 are corners, 4 and
    // 5 lying bars, 6 and 7 upright bars. The outline is built around the origin and then moved to
    // the handle.
    const int u = unit;
    QPoint points[11];
    unsigned count = 0;
    if (index < 4) {
        // An L for the top left corner, its arms running 3 units right and down along the frame,
        // with tips cut off by 2 pixels. This is the longer outline and sets the size of the point
        // array.
        const QPoint corner[11] = {{2 - u, -u},    {3 * u - 2, -u}, {3 * u, 2 - u}, {3 * u, u - 2},
                                   {3 * u - 2, u}, {u, u},          {u, 3 * u - 2}, {u - 2, 3 * u},
                                   {2 - u, 3 * u}, {-u, 3 * u - 2}, {-u, 2 - u}};
        // The other corners are mirror images: index 1 is flipped sideways, 3 upside down and 2
        // both ways.
        const int sx = index == 1 || index == 2 ? -1 : 1;
        const int sy = index == 2 || index == 3 ? -1 : 1;
        for (const QPoint &point : corner)
            points[count++] = QPoint(point.x() * sx, point.y() * sy);
    } else {
        const QPoint bar[8] = {{-3 * u, 2 - u}, {2 - 3 * u, -u}, {3 * u - 2, -u}, {3 * u, 2 - u},
                               {3 * u, u - 2},  {3 * u - 2, u},  {2 - 3 * u, u},  {-3 * u, u - 2}};
        const bool vertical = index == 6 || index == 7;
        // Swapping x and y turns the lying bar into an upright one.
        for (const QPoint &point : bar)
            points[count++] = vertical ? QPoint(point.y(), point.x()) : point;
    }
    for (unsigned i = 0; i < count; ++i)
        points[i] += m_ptPosition;
    painter.setPen(QPen(m_bHover ? QColor(64, 64, 64) : QColor(32, 32, 32), 1, Qt::SolidLine));
    painter.setBrush(m_bHover ? QColor(255, 255, 255) : QColor(160, 160, 160));
    GUI::DrawPolygon(painter, points, count);
}

// ---- The label

CCropLabel::CCropLabel(CCropWindow *window) : GUI::CBaseLabel(window), m_pWindow(window)
{
    setObjectName(QStringLiteral("CropLabel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hovering needs move events while no button is held, which Qt sends only with mouse tracking
    // on.
    setMouseTracking(true);
    // Held by a plain pointer and deleted in the destructor.
    m_pSelection = new CSelection(this);
}

CCropLabel::~CCropLabel()
{
    delete m_pSelection;
}

// Forgets frame and image rectangle but not the picture, so the label goes on painting it, without
// a frame until SetImageRect() runs.
void CCropLabel::ResetView()
{
    m_pSelection->Reset();
    m_rectImage = Helper::CBoundedRect();
}

bool CCropLabel::HasPicture() const
{
    return !pixmap().isNull();
}

// Tells the label which part of it the image covers, as fractions of the area inside the margin.
// The image rectangle is updated on each call, the frame is laid out only when there are no
// bounds.
void CCropLabel::SetImageRect(const Helper::CBoundedRectF &fractions)
{
    const int u = m_pWindow->HandleSize();
    // The margin of 2 units leaves room for handles, which reach 1 unit beyond the frame. A label
    // of 420 by 320 with a handle size of 5 gives an area from 10, 10 to 410, 310. paintEvent()
    // draws the pixmap at the same offset.
    const Helper::CBoundedRect area = cropFixedRect(2 * u, 2 * u, width() - 2 * u, height() - 2 * u);
    m_rectImage = Helper::CBoundedRect::FromRelative(area, fractions);
    CSelection &selection = *m_pSelection;
    if (selection.m_rectBounds.Right() - selection.m_rectBounds.Left() > 0 &&
        selection.m_rectBounds.Bottom() - selection.m_rectBounds.Top() > 0)
        return;
    // The bounds are the image's pixels, right and bottom inclusive; later renderings do
    // not move them until a reset.
    Helper::CBoundedRect bounds = m_rectImage;
    bounds.SetRight(m_rectImage.Right() - 1);
    bounds.SetBottom(m_rectImage.Bottom() - 1);
    bounds.SetRangeToValues();
    selection.m_rectBounds = bounds;
    // Bounds come first, then the frame fitted into them, then the current frame as its copy.
    // HasCrop() compares against both of the earlier ones.
    selection.m_rectInitial = selection.FitAspect(bounds);
    selection.m_rectSelection = selection.m_rectInitial;
    const float minimum = float(selection.MinimumSize());
    const int imageHeight = m_rectImage.Bottom() - m_rectImage.Top();
    // The narrowest frame has the minimum width at full height, the widest the full width at
    // minimum height. An image of 400 by 300 with a minimum of 64 allows ratios from about 0.21 to
    // 6.25. The typed aspect values are held within these limits.
    selection.m_fMinAspect = imageHeight > 0 ? minimum / float(imageHeight) : 1.0f;
    selection.m_fMaxAspect = float(m_rectImage.Right() - m_rectImage.Left()) / minimum;
}

void CCropLabel::SetUpShortcuts(CShortcutManager &manager)
{
    manager.SetCategory(QStringLiteral("CropWindow"));
    auto *mapper = new QSignalMapper(this);
    static const char *const kCropMoveActions[4] = {"moveLeft", "moveRight", "moveUp", "moveDown"};
    for (int variant = 0; variant < 3; ++variant)
        for (int action = 0; action < 4; ++action) {
            // An action without a configured key has no shortcut and is skipped.
            QShortcut *shortcut = manager.CreateShortcut(this, QString::fromLatin1(kCropMoveActions[action]), variant);
            if (!shortcut)
                continue;
            // Holding the key down moves the frame once, not repeatedly.
            shortcut->setAutoRepeat(false);
            // One number carries both variant and action. Variant 1 with moveUp gives 1 * 4 + 2 =
            // 6, which OnMoveSelection() takes apart again.
            mapper->setMapping(shortcut, variant * 4 + action);
            connect(shortcut, &QShortcut::activated, mapper, qOverload<>(&QSignalMapper::map));
        }
    connect(mapper, &QSignalMapper::mappedInt, this, &CCropLabel::OnMoveSelection);
}

void CCropLabel::DrawText(QPainter *painter, const Helper::CBoundedRect &target, const SCropData &crop, bool preview)
{
    DrawCropCaption(painter, target, crop, preview);
}

// Moves the frame by keyboard. Index 6 gives variant 1, a step of 5 pixels, and action 2, up, so
// MoveBy(0, -5) is called. Indices outside 0 to 11 would read past the step table and are refused.
void CCropLabel::OnMoveSelection(int iIdx)
{
    if (!HasPicture() || iIdx < 0 || iIdx > 11)
        return;
    static constexpr int kCropMoveSteps[3] = {1, 5, 10};
    const int step = kCropMoveSteps[iIdx / 4];
    const int action = iIdx % 4;
    m_pSelection->MoveBy(action == 0 ? -step : action == 1 ? step : 0, action == 2 ? -step : action == 3 ? step : 0);
    emit SigUpdate(0);
}

// Marks what the pointer could grab. Several handles can be hovered at once, for instance a corner
// and the inside of the frame. Hidden and pressed handles keep their state.
void CCropLabel::UpdateHover(QPoint mouse)
{
    const int reach = 3 * m_pWindow->HandleSize();
    for (int i = 0; i < 9; ++i) {
        CHandle &handle = *m_pSelection->m_apHandles[size_t(i)];
        if (!handle.m_bVisible || handle.m_bPressed)
            continue;
        if (i == kCropMoveHandle) {
            handle.m_bHover = m_pSelection->IsInSelection(mouse);
        } else {
            const QPoint d = mouse - handle.m_ptPosition;
            // The reach is a circle of 3 units about the handle's centre. With a handle size of 5,
            // a pointer 9 right and 12 below is exactly 15 away and still counts.
            handle.m_bHover = std::sqrt(float(d.x() * d.x() + d.y() * d.y())) <= float(reach);
        }
    }
}

void CCropLabel::mousePressEvent(QMouseEvent *event)
{
    const CSelection &selection = *m_pSelection;
    const bool bounds = selection.m_rectBounds.Right() - selection.m_rectBounds.Left() > 0 &&
                        selection.m_rectBounds.Bottom() - selection.m_rectBounds.Top() > 0;
    if (HasPicture() && bounds) {
        if (event->button() == Qt::LeftButton) {
            const QPoint mouse = event->position().toPoint();
            // Relies on the hover marks left by the last move. Every hovered handle is marked as
            // pressed, and Drag() later picks one by array order.
            for (auto &handle : m_pSelection->m_apHandles)
                if (handle->m_bVisible && handle->m_bHover) {
                    handle->m_bPressed = true;
                    handle->m_ptGrabOffset = mouse - handle->m_ptPosition;
                }
        }
        emit SigUpdate(3);
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

// Ends the drag for all visible handles. The hover marks are cleared with it and found anew once
// no button is held, since the frame may now lie elsewhere under the pointer.
void CCropLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        if (event->button() == Qt::LeftButton) {
            for (auto &handle : m_pSelection->m_apHandles)
                if (handle->m_bVisible) {
                    handle->m_bPressed = handle->m_bHover = false;
                    handle->m_ptGrabOffset = QPoint();
                }
            if (event->buttons() == Qt::NoButton)
                UpdateHover(event->position().toPoint());
        }
        emit SigUpdate(3);
    }
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

// A double click inside the crop gives it up.
void CCropLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (HasPicture() && m_pSelection->HasCrop() && m_pSelection->IsInSelection(event->position().toPoint())) {
        // The next rendering fits the selection anew.
        m_pSelection->Reset();
        emit SigUpdate(3);
    }
    GUI::CBaseLabel::mouseDoubleClickEvent(event);
}

void CCropLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        const QPoint mouse = event->position().toPoint();
        const bool dragging = std::any_of(m_pSelection->m_apHandles.begin(), m_pSelection->m_apHandles.end(),
                                          [](const auto &handle) { return handle->m_bPressed; });
        // A drag goes on while any handle is pressed. Hover is tested only with no button held, so
        // a move with another button down leaves the marks alone.
        if (dragging)
            m_pSelection->Drag(mouse);
        else if (event->buttons() == Qt::NoButton)
            UpdateHover(mouse);
        emit SigUpdate(0);
    }
    GUI::CBaseLabel::mouseMoveEvent(event);
}

// Clears the hover marks and also ends a drag that is still running, so no handle stays pressed
// once the pointer is gone.
void CCropLabel::leaveEvent(QEvent *event)
{
    if (HasPicture()) {
        for (auto &handle : m_pSelection->m_apHandles)
            if (handle->m_bVisible)
                handle->m_bHover = handle->m_bPressed = false;
        emit SigUpdate(3);
    }
    GUI::CBaseLabel::leaveEvent(event);
}

// Paints in layers: picture, caption, frame, help lines, handles. Later ones cover earlier ones,
// so frame and handles stay visible over the caption.
void CCropLabel::paintEvent(QPaintEvent *)
{
    if (!HasPicture())
        return;
    const int u = m_pWindow->HandleSize();
    QPainter painter(this);
    // Source mode copies the pixmap's pixels, transparency included, instead of blending them with
    // what is there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(2 * u, 2 * u, pixmap());
    const CSelection &selection = *m_pSelection;
    const SCropData &crop = m_pWindow->CropData();
    // The caption is placed relative to the cropped part of the image, so it moves with the frame.
    // Only save mode has one.
    if (m_pWindow->Mode() == CCropWindow::eModeSave)
        DrawText(&painter, Helper::CBoundedRect::FromRelative(m_rectImage, selection.GetRelativeSelection()), crop,
                 true);
    const bool bounds = selection.m_rectBounds.Right() - selection.m_rectBounds.Left() > 0 &&
                        selection.m_rectBounds.Bottom() - selection.m_rectBounds.Top() > 0;
    if (bounds) {
        const int l = selection.m_rectSelection.Left(), t = selection.m_rectSelection.Top();
        const int r = selection.m_rectSelection.Right(), b = selection.m_rectSelection.Bottom();
        painter.setPen(QPen(QColor(QRgb(MP_UI_GetFrameColor(1))), 1, Qt::DashDotLine));
        painter.drawLine(l, t, r, t);
        painter.drawLine(r, t, r, b);
        painter.drawLine(r, b, l, b);
        painter.drawLine(l, b, l, t);
        PaintHelpLines(painter);
    }
    // During a drag the handles are left out, which keeps the edges of the frame in view. The move
    // handle is never drawn, as the loop stops before its index.
    const bool anyPressed = std::any_of(selection.m_apHandles.begin(), selection.m_apHandles.end(),
                                        [](const auto &handle) { return handle->m_bVisible && handle->m_bPressed; });
    if (!anyPressed)
        for (int i = 0; i < kCropMoveHandle; ++i)
            if (selection.m_apHandles[size_t(i)]->m_bVisible)
                selection.m_apHandles[size_t(i)]->Paint(painter, i, u);
}

void CCropLabel::PaintHelpLines(QPainter &painter)
{
    const SCropData &crop = m_pWindow->CropData();
    CSelection &selection = *m_pSelection;
    const int l = selection.m_rectSelection.Left(), t = selection.m_rectSelection.Top();
    const int r = selection.m_rectSelection.Right(), b = selection.m_rectSelection.Bottom();
    const int w = r - l, h = b - t;
    if (crop.iHelperMode == 1 && crop.fHelperRatio > 0.0f) {
        // Lines are drawn at the ratio and at its complement. A third across a frame 300 wide puts
        // them 100 and 200 pixels from the left. The limits keep them off the frame's edges.
        const float r1 = std::clamp(crop.fHelperRatio, 0.1f, 0.9f);
        const float r2 = std::clamp(1.0f - crop.fHelperRatio, 0.1f, 0.9f);
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        for (const float ratio : {r1, r2}) {
            const int x = l + Helper::Round(float(w) * ratio);
            const int y = t + Helper::Round(float(h) * ratio);
            GUI::DrawShadowedLine(painter, QLine(x, t, x, b), 1);
            GUI::DrawShadowedLine(painter, QLine(l, y, r, y), 1);
        }
    }
    const QPoint centre(qRound((l + r) / 2.0), qRound((t + b) / 2.0));
    const int shorter = std::min(w, h);
    // With other help lines on, the ring is drawn only if the shorter side has at least 120
    // pixels.
    if (crop.bEnableCenter && (crop.iHelperMode == 0 || shorter >= 120)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        // A dark ring 5 wide under a white one 3 wide leaves a dark rim of 1 pixel on both sides,
        // so the mark shows on light and dark pictures. The diagonals below use the same method.
        painter.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 5, Qt::SolidLine));
        painter.drawEllipse(centre, 6, 6);
        painter.setPen(QPen(QColor(255, 255, 255), 3, Qt::SolidLine));
        painter.drawEllipse(centre, 6, 6);
        painter.restore();
    }
    if (crop.bCenterCrop && shorter >= 120) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(0.5);
        const QPointF c(centre);
        for (const QPointF corner : {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)}) {
            const QPointF along = c - corner;
            const double length = std::hypot(along.x(), along.y());
            if (length <= 36.0)
                continue;
            const QPointF unit = along / length;
            // Each diagonal ends 18 pixels short of the corner and of the centre, which leaves the
            // ring of radius 6 free. At a length of 36 or less nothing would remain between the
            // two ends, hence the test above.
            const QLineF line(corner + unit * 18.0, c - unit * 18.0);
            painter.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 3, Qt::SolidLine));
            painter.drawLine(line);
            painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::SolidLine));
            painter.drawLine(line);
        }
        painter.restore();
    }
    if (crop.iHelperMode == 2 && w > 0 && h > 0) {
        // Landscape or portrait with some hysteresis, so a nearly square selection does
        // not flip while it is dragged.
        const float ratio = float(w) / float(h);
        // Kept in the selection between paints: -1 undecided, 0 landscape, 1 portrait. A frame of
        // 100 by 102 has a ratio of 0.98, which stays landscape if it was landscape, portrait if
        // it was portrait, and starts as portrait when undecided.
        int &orientation = selection.m_iSpiralOrientation;
        if (orientation == -1)
            orientation = ratio >= 1.0f ? 0 : 1;
        else if (orientation == 0)
            orientation = ratio >= 0.95f ? 0 : 1;
        else
            orientation = ratio > 1.05f ? 0 : 1;
        // The lists of drawn lines hold for one spiral only; kept from the last paint they would
        // suppress its lines.
        selection.m_vDrawnX.clear();
        selection.m_vDrawnY.clear();
        PaintSpiralStep(painter, orientation, l, t, r, b, 0);
    }
}

// Cuts a part off the rectangle, draws a quarter arc in it and calls itself for the rest. The type
// names the side cut off: 0 left, 1 top, 2 right, 3 bottom, so the spiral winds inwards clockwise.
// The flips swap left with right or top with bottom.
void CCropLabel::PaintSpiralStep(QPainter &painter, int type, int left, int top, int right, int bottom, int depth)
{
    const SCropData &crop = m_pWindow->CropData();
    const float ratio = crop.fHelperRatio;
    // The recursion ends when a side falls below 5 pixels, and at 32 steps at the latest.
    if (right < left || bottom < top || !(ratio > 0.0f) || depth >= 32 ||
        std::min(right - left + 1, bottom - top + 1) < 5)
        return;
    const float e = std::clamp(ratio, 0.1f, 0.9f), f = std::clamp(1.0f - ratio, 0.1f, 0.9f);
    const bool fx = crop.bHelperFlipX, fy = crop.bHelperFlipY;
    const auto cutX = [&](float fraction) {
        return std::clamp(left + Helper::Round(float(right - left) * fraction), left, right);
    };
    const auto cutY = [&](float fraction) {
        return std::clamp(top + Helper::Round(float(bottom - top) * fraction), top, bottom);
    };
    QRect square, rest;
    switch (type) {
    case 0: {
        // The part cut off is the larger one. At a ratio of 0.381966 and a width of 1000 the cut
        // lies 618 from the left, or 382 when flipped, with the square then to its right. Both
        // parts include the cut line.
        const int x = cutX(fx ? e : f);
        square = fx ? QRect(QPoint(x, top), QPoint(right, bottom)) : QRect(QPoint(left, top), QPoint(x, bottom));
        rest = fx ? QRect(QPoint(left, top), QPoint(x, bottom)) : QRect(QPoint(x, top), QPoint(right, bottom));
        break;
    }
    case 1: {
        const int y = cutY(fy ? e : f);
        square = fy ? QRect(QPoint(left, y), QPoint(right, bottom)) : QRect(QPoint(left, top), QPoint(right, y));
        rest = fy ? QRect(QPoint(left, top), QPoint(right, y)) : QRect(QPoint(left, y), QPoint(right, bottom));
        break;
    }
    case 2: {
        // For types 2 and 3 the square lies at the far side, so the two fractions trade places
        // compared with types 0 and 1.
        const int x = cutX(fx ? f : e);
        square = fx ? QRect(QPoint(left, top), QPoint(x, bottom)) : QRect(QPoint(x, top), QPoint(right, bottom));
        rest = fx ? QRect(QPoint(x, top), QPoint(right, bottom)) : QRect(QPoint(left, top), QPoint(x, bottom));
        break;
    }
    default: {
        const int y = cutY(fy ? f : e);
        square = fy ? QRect(QPoint(left, top), QPoint(right, y)) : QRect(QPoint(left, y), QPoint(right, bottom));
        rest = fy ? QRect(QPoint(left, y), QPoint(right, bottom)) : QRect(QPoint(left, top), QPoint(right, y));
        break;
    }
    }
    if (square.right() < square.left() || square.bottom() < square.top())
        return;
    CSelection &selection = *m_pSelection;
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    // Both frames share the cut line and the outer edges. The lists keep an edge from being drawn
    // twice, which would fill the gaps of the dotted pen where the pattern starts elsewhere. From
    // the second step on, at most the new cut is added.
    for (const QRect &frame : {rest, square}) {
        for (const int y : {frame.top(), frame.bottom()})
            if (!selection.m_vDrawnY.contains(y)) {
                painter.drawLine(frame.left(), y, frame.right(), y);
                selection.m_vDrawnY.append(y);
            }
        for (const int x : {frame.left(), frame.right()})
            if (!selection.m_vDrawnX.contains(x)) {
                painter.drawLine(x, frame.top(), x, frame.bottom());
                selection.m_vDrawnX.append(x);
            }
    }
    // Flips change which quarter of the ellipse is needed. Both together turn it by half, while
    // one flip swaps neighbouring quarters, so the direction of the turn depends on whether the
    // type is even or odd.
    int turn = 0;
    if (fx && fy)
        turn = 2;
    else if (fx)
        turn = type == 0 || type == 2 ? 1 : -1;
    else if (fy)
        turn = type == 0 || type == 2 ? -1 : 1;
    // Adding 4 keeps the value from going negative: type 0 with a turn of -1 gives quadrant 3.
    const int quadrant = (type + turn + 4) % 4;
    const int qw = square.right() - square.left() + 1, qh = square.bottom() - square.top() + 1;
    static constexpr int kCropArcStart[4] = {90, 0, 270, 180};
    // The ellipse is twice as large as the square and is shifted so that the chosen quarter fills
    // it. Quadrant 0 starts at the square's top left corner, and its upper left quarter, from 90
    // to 180 degrees, covers the square. If the part is not truly square, the arc is stretched to
    // match.
    const QPoint shift[4] = {{0, 0}, {-qw, 0}, {-qw, -qh}, {0, -qh}};
    QRect ellipse(square.topLeft() + shift[quadrant],
                  QSize(Helper::Round(2.0f * float(qw)), Helper::Round(2.0f * float(qh))));
    ellipse.adjust(0, 0, -1, -1);
    painter.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
    GUI::DrawShadowedArc(painter, ellipse, kCropArcStart[quadrant], 90, 1);
    // The rest becomes the next rectangle, and the type moves on to the next side.
    PaintSpiralStep(painter, (type + 1) % 4, rest.left(), rest.top(), rest.right(), rest.bottom(), depth + 1);
}
