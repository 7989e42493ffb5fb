/*
 * Places a split line inside the fitted image, moves it with the mouse and renders the two
 * pictures on either side of it. The line is stored only as an orientation and a fraction of its
 * travel; GetLine derives pixels from these on each call, so the line keeps its place when the
 * area changes size. UpdatePicture sets the area, passes the line to the renderer as fractions and
 * stores the pixmap. Mouse events change the split and emit SigUpdate, on which the dock redraws
 * unless locked; painting lays the line over the stored pixmap.
 */
#include "views/compare_split.h"

#include "views/luminance_label.h"

#include "core/engine_state.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "foundation/options_access.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/compare_rendering.h"
#include "views/letterbox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Hover reach of the line, and how close the line may come to either end of its travel.
constexpr int kHoverReach = 12;
constexpr double kMargin = 10.0;
// In a square area a diagonal held 20 pixels from its corner still shows 40 pixels of line.
constexpr double kDiagonalMargin = 20.0;

QColor frameColor(int variant)
{
    return QColor(QRgb(MP_UI_GetFrameColor(variant)));
}

} // namespace

void CCompareSplit::Clear()
{
    m_bHover = false;
    m_bDragging = false;
    m_iOrientation = eNone;
    m_GrabOffset = QPoint();
    m_Position.SetValue(0.0f);
    m_Area.SetValues(0, 0, 0, 0);
}

bool CCompareSplit::HasArea() const
{
    return m_Area.Right() - m_Area.Left() > 0 && m_Area.Bottom() - m_Area.Top() > 0;
}

bool CCompareSplit::Contains(const QPoint &point) const
{
    return point.x() >= m_Area.Left() && point.x() <= m_Area.Right() && point.y() >= m_Area.Top() &&
           point.y() <= m_Area.Bottom();
}

// The position is left alone, so after a resize the line stands at the same fraction. A rect from
// 0 to 200 gives an area from 0 to 199; one spanning 9 gives none.
void CCompareSplit::SetImageRect(const Helper::CBoundedRect &rect)
{
    m_Area.SetValues(0, 0, 0, 0);
    if (rect.Right() - rect.Left() < 10 || rect.Bottom() - rect.Top() < 10)
        return;
    m_Area = rect;
    m_Area.SetRight(m_Area.Right() - 1);
    m_Area.SetBottom(m_Area.Bottom() - 1);
    m_Area.SetRangeToValues();
}

float CCompareSplit::GetTravel() const
{
    const float w = float(std::max(0, m_Area.Right() - m_Area.Left()));
    const float h = float(std::max(0, m_Area.Bottom() - m_Area.Top()));
    switch (m_iOrientation) {
    case eVertical:
        return w;
    case eHorizontal:
        return h;
    case eDiagonalDown:
    case eDiagonalUp:
        // A corner lies w * h / diagonal away from the diagonal, and the line travels from one
        // corner to the opposite one, twice that: 300 by 400 gives 2 * 120000 / 500 = 480.
        return w > 0.0f && h > 0.0f ? 2.0f * w * h / std::sqrt(w * w + h * h) : 0.0f;
    default:
        return 0.0f;
    }
}

// The order of the end points matters: GetLine takes the normal's direction from it and
// GetDistance its sign. Position 0 is at the left for the vertical line, at the bottom for the
// horizontal one, at the top left for eDiagonalDown and at the bottom left for eDiagonalUp.
QLineF CCompareSplit::GetBaseLine() const
{
    const double l = m_Area.Left(), t = m_Area.Top(), r = m_Area.Right(), b = m_Area.Bottom();
    const double w = std::max(0.0, r - l), h = std::max(0.0, b - t);
    switch (m_iOrientation) {
    case eVertical:
        return QLineF(l + 0.5 * w, t, l + 0.5 * w, b);
    case eHorizontal:
        return QLineF(l, t + 0.5 * h, r, t + 0.5 * h);
    case eDiagonalDown:
        return QLineF(r, t, l, b);
    case eDiagonalUp:
        return QLineF(l, t, r, b);
    default:
        return QLineF();
    }
}

QLine CCompareSplit::GetLine() const
{
    if (!HasArea())
        return QLine();
    const double travel = GetTravel();
    QLineF base = GetBaseLine();
    // The normal through the base line's midpoint spans the whole travel; position 0 is
    // its start, 1 its end.
    const QPointF middle = base.center();
    QLineF normal = base.normalVector();
    normal.translate(middle - normal.p1());
    normal.setLength(travel / 2.0);
    normal.setP1(middle - (normal.p2() - middle));
    const double margin =
        m_iOrientation == eDiagonalDown || m_iOrientation == eDiagonalUp ? kDiagonalMargin : kMargin;
    // With a travel of 200 and a margin of 10, position 0.01 asks for 2 pixels and is held at 10.
    // A travel below two margins would make the limits of the clamp cross, so the line stays in
    // the middle instead.
    if (travel > 2.0 * margin)
        normal.setLength(std::clamp(travel * double(m_Position.Value()), margin, travel - margin));
    else
        normal.setLength(travel / 2.0);
    // A shifted diagonal keeps its full length and sticks out of the area until ClipLine trims it.
    base.translate(normal.p2() - middle);
    const QLine line(Helper::Round(float(base.x1())), Helper::Round(float(base.y1())), Helper::Round(float(base.x2())),
                     Helper::Round(float(base.y2())));
    return ClipLine(line, m_Area);
}

// Slides each end along the line to the edge it has passed: with a slope of 0.5, an end at (-20,
// 40) moves to (0, 50) for a left edge at 0. The four tests run in turn on the corrected point,
// since the move to one edge can leave it beyond another. The line is expected to cross the area.
QLine CCompareSplit::ClipLine(const QLine &line, const Helper::CBoundedRect &area)
{
    const float dx = float(line.x2() - line.x1());
    const float dy = float(line.y2() - line.y1());
    // An axis-parallel line has no slope to divide by; 0 leaves the other coordinate unchanged.
    const float kx = line.y2() != line.y1() ? dx / dy : 0.0f;
    const float ky = line.x2() != line.x1() ? dy / dx : 0.0f;
    const auto clip = [&](QPoint p) {
        if (p.x() < area.Left()) {
            p.ry() -= int(float(p.x() - area.Left()) * ky);
            p.rx() = area.Left();
        }
        if (p.y() < area.Top()) {
            p.rx() -= int(float(p.y() - area.Top()) * kx);
            p.ry() = area.Top();
        }
        if (p.x() > area.Right()) {
            p.ry() -= int(float(p.x() - area.Right()) * ky);
            p.rx() = area.Right();
        }
        if (p.y() > area.Bottom()) {
            p.rx() -= int(float(p.y() - area.Bottom()) * kx);
            p.ry() = area.Bottom();
        }
        return p;
    };
    return QLine(clip(line.p1()), clip(line.p2()));
}

QPoint CCompareSplit::GetLineCentre() const
{
    const QLine line = GetLine();
    return QPoint(qRound((line.x1() + line.x2()) * 0.5), qRound((line.y1() + line.y2()) * 0.5));
}

// Negative on the side towards position 1, so callers subtract it: for a vertical line at x = 100
// the point x = 120 gives -20, and with a travel of 200 the position rises by 0.1.
float CCompareSplit::GetDistance(const QPoint &p) const
{
    const QLine line = GetLine();
    const float dx = float(line.x1() - line.x2());
    const float dy = float(line.y1() - line.y2());
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0f))
        return FLT_MAX;
    return (float(line.y1() - p.y()) * dx - float(line.x1() - p.x()) * dy) / d;
}

QLineF CCompareSplit::GetRelativeLine() const
{
    if (!HasArea())
        return QLineF();
    const QLine line = GetLine();
    const float w = float(m_Area.Right() - m_Area.Left());
    const float h = float(m_Area.Bottom() - m_Area.Top());
    const auto relative = [](int v, int origin, float size) {
        return double(std::clamp(float(v - origin) / size, 0.0f, 1.0f));
    };
    return QLineF(relative(line.x1(), m_Area.Left(), w), relative(line.y1(), m_Area.Top(), h),
                  relative(line.x2(), m_Area.Left(), w), relative(line.y2(), m_Area.Top(), h));
}

// While dragging, the point less the grab offset is where the line's centre should be, so taking
// hold a few pixels off does not make the line jump. Hover is tested only with no button held, so
// a drag begun elsewhere does not light up the line.
void CCompareSplit::MouseMove(const QPoint &point, bool noButtonHeld)
{
    if (m_bDragging) {
        const float travel = GetTravel();
        if (travel > 0.0f)
            m_Position.SetValue(m_Position.Value() - GetDistance(point - m_GrabOffset) / travel);
    } else if (noButtonHeld) {
        // The distance is cut to whole pixels, so 12.9 still counts as within reach.
        m_bHover = HasArea() && Contains(point) && std::abs(int(GetDistance(point))) <= kHoverReach;
    }
}

void CCompareSplit::Grab(const QPoint &point)
{
    m_GrabOffset = point - GetLineCentre();
    m_bDragging = true;
}

void CCompareSplit::MousePress(const QPoint &point, Qt::MouseButton button)
{
    if (!HasArea() || !Contains(point) || !Helper::IsLeftButton(button))
        return;
    if (!m_bDragging && m_bHover)
        Grab(point);
    if (m_bDragging)
        return;
    // A click beside the line moves the line there and takes hold of it.
    const float travel = GetTravel();
    if (travel > 0.0f) {
        m_Position.SetValue(m_Position.Value() - GetDistance(point) / travel);
        // Passes true although a button is down, because only that branch tests hover. The margin
        // can hold the line out of reach: a click 5 pixels from a diagonal's end leaves the line
        // at 20, 15 away, so it moves but is not grabbed.
        MouseMove(point, true);
        if (m_bHover)
            Grab(point);
    }
}

// The point need not lie in the area, as a drag may end outside it. Hover is tested afresh after
// Leave, so a pointer still over the line keeps it highlighted.
void CCompareSplit::MouseRelease(const QPoint &point, Qt::MouseButton button)
{
    if (!HasArea() || !Helper::IsLeftButton(button))
        return;
    Leave();
    MouseMove(point, true);
}

void CCompareSplit::Leave()
{
    m_bHover = false;
    m_bDragging = false;
    m_GrabOffset = QPoint();
}

void CCompareSplit::Paint(QPainter *painter) const
{
    painter->save();
    if (HasArea()) {
        painter->setClipRect(m_Area.ToQRect(), Qt::ReplaceClip);
        const QLine line = GetLine();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(frameColor(m_bHover ? 1 : 0), 3, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(line);
        painter->setPen(QPen(frameColor(m_bHover ? 2 : 1), 1, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(line);
        painter->restore();

        const int l = m_Area.Left(), t = m_Area.Top(), r = m_Area.Right(), b = m_Area.Bottom();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(frameColor(0), 1, Qt::SolidLine, Qt::FlatCap));
        // drawRect's outline reaches one pixel beyond the rect's right and bottom, so this frame
        // ends at r - 1 and the next at r.
        painter->drawRect(QRect(QPoint(l + 1, t + 1), QPoint(r - 2, b - 2)));
        painter->setPen(QPen(frameColor(1), 1, Qt::SolidLine, Qt::FlatCap));
        painter->drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
    }
    painter->restore();
}

CCompareLabel::CCompareLabel(QWidget *parent) : GUI::CBaseLabel(parent), m_pSplit(new CCompareSplit)
{
    m_pSplit->Clear();
    // Without tracking, moves arrive only while a button is held, and hover could not work.
    setMouseTracking(true);
    setMinimumSize(100, 100);
    // Ignored keeps the pixmap's own size from steering the layout, which would feed each render
    // back into the next size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

CCompareLabel::~CCompareLabel()
{
    delete m_pSplit;
}

void CCompareLabel::UpdatePicture(int m, bool flipSide, bool greyDisplay, const CLuminanceLabel *bar)
{
    const SCompareSources sources = m_Sources ? m_Sources() : SCompareSources();
    const bool stage = sources.postProcessingStage;
    const SCompareImage &first = stage ? sources.series : sources.master;
    const SCompareImage &second = stage ? sources.result : sources.series;
    if (!first.pixels || !second.pixels || first.width != second.width || first.height != second.height ||
        first.width <= 0 || first.height <= 0)
        return;

    const int w = contentsRect().width();
    const int h = contentsRect().height();
    float left, top, right, bottom;
    MP_UI_CalcLabelImageRect(w, h, first.width, first.height, &left, &top, &right, &bottom);
    Helper::CBoundedRectF relative;
    relative.SetValues(left, top, right, bottom);
    Helper::CBoundedRect outer;
    outer.SetHorizontalRange(0, w);
    outer.SetVerticalRange(0, h);
    outer.SetToMaximum();
    m_pSplit->SetImageRect(Helper::CBoundedRect::FromRelative(outer, relative));

    if (w <= 0 || h <= 0)
        return;
    m_Buffer.tCreate(unsigned(w) * unsigned(h), Helper::eCP_NO_CLEAR);
    uint *pixels = m_Buffer.HandleClearPolicy();
    if (!pixels)
        return;
    const QLineF line = m_pSplit->GetRelativeLine();
    const bool gamma = g_OptionSwitches && g_OptionSwitches->DisplayGammaOnView();
    const float low = bar ? bar->Threshold(0) : 0.0f;
    const float high = bar ? bar->Threshold(1) : 1.0f;
    MP_UI_RenderCompareLabel(w, h, pixels, first.width, first.height, first.pixels, second.pixels, gamma ? 1 : 0,
                             gamma && !stage ? 1 : 0, float(line.x1()), float(line.y1()), float(line.x2()),
                             float(line.y2()), flipSide ? 1 : 0, low, high, m, greyDisplay ? 0 : 1);
    // The image borrows the buffer without copying, so m_Buffer must stay unchanged until the
    // pixmap has been made.
    QImage image(reinterpret_cast<uchar *>(pixels), w, h, 4 * w, QImage::Format_ARGB32);
    CThreadSafePixmap request(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    setPixmap(request.m_Pixmap);
}

// Gates the mouse and paint handlers: before the first picture nothing is drawn and no SigUpdate
// goes out.
bool CCompareLabel::HasPicture() const
{
    const QPixmap shown = pixmap();
    return Helper::IsValidPixmap(&shown);
}

void CCompareLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        if (m_pSplit->HasArea())
            m_pSplit->MouseMove(event->position().toPoint(), event->buttons() == Qt::NoButton);
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CCompareLabel::mousePressEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        m_pSplit->MousePress(event->position().toPoint(), event->button());
        emit SigUpdate();
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

void CCompareLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        m_pSplit->MouseRelease(event->position().toPoint(), event->button());
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CCompareLabel::leaveEvent(QEvent *event)
{
    if (HasPicture()) {
        if (m_pSplit->HasArea())
            m_pSplit->Leave();
        emit SigUpdate();
    }
    GUI::CBaseLabel::leaveEvent(event);
}

// The label's own painting would draw the pixmap again over the line; it is left out.
void CCompareLabel::paintEvent(QPaintEvent *)
{
    if (!HasPicture())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QPixmap shown = pixmap();
    painter.drawPixmap(0, 0, shown);
    m_pSplit->Paint(&painter);
}
