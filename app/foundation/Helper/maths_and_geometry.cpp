/*
 * Small numeric, geometric and colour helpers that keep no state between calls. Scalar rules come
 * first and the rest builds on them: the colour and ping-pong interpolations end in the int
 * Interpolate, Distance takes the root of SquaredDistance, and Angle finishes in NormalizeAngle.
 * Many results pass through BoundedClamp as their last step, since float arithmetic can land
 * slightly outside the wanted range. Degenerate input mostly gets a plain fallback, such as 0 or
 * the unchanged argument.
 */
#include "foundation/Helper/maths_and_geometry.h"

#include "foundation/Helper/bounded_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Helper
{

int Round(float x)
{
    return x >= 0.0f ? int(x + 0.5f) : int(x - 0.5f);
}

// Scales, rounds and scales back: 1.25 with one decimal becomes 12.5, then 13, then 1.3. Round
// goes through int, so the scaled value has to fit one.
float RoundToDecimals(float x, unsigned decimals)
{
    if (decimals > 8)
        return x;
    if (decimals == 0)
        return float(Round(x));
    const float scale = std::pow(10.0f, float(decimals));
    return float(Round(x * scale)) / scale;
}

float LogBase(float base, float x)
{
    // The negated comparisons also turn NaN away, which a plain base <= 1 test would let through.
    if (!(base > 1.0f) || !(x >= 1.0f))
        return 0.0f;
    return std::log(x) / std::log(base);
}

bool FuzzyEqual(float a, float b)
{
    // The tolerance is absolute. From 16 upward neighbouring floats lie further apart than this,
    // so there only identical values count as equal.
    return std::fabs(a - b) < 1.1920929e-6f;
}

bool IsInRange(int value, int min, int max)
{
    return min <= value && value <= max;
}

bool IsValidIndex(int index, int count)
{
    return count >= 1 && index >= 0 && index <= count - 1;
}

// Shifts value by whole lengths of the inclusive range. For 0..9 the length is 10: -1 moves up
// once to 9, and 25 moves down twice to 5.
int Wrap(int value, int min, int max)
{
    const int length = max - min + 1;
    if (length > 0) {
        if (value < min)
            value += int(std::ceil(float(min - value) / float(length))) * length;
        if (value > max)
            value += int(std::floor(float(max - value) / float(length))) * length;
    }
    return BoundedClamp(value, min, max);
}

// Brings degrees into range by adding or removing whole turns: -90 becomes 270 and 450 becomes 90.
float NormalizeAngle(float a)
{
    // One branch only: a whole multiple above 360 lands on 360 and stays there.
    if (a < 0.0f)
        a += std::ceil(-a / 360.0f) * 360.0f;
    else if (a > 360.0f)
        a += std::floor((360.0f - a) / 360.0f) * 360.0f;
    else if (a == 360.0f)
        a = 0.0f;
    return BoundedClamp(a, 0.0f, 360.0f);
}

int Interpolate(int start, int end, float t)
{
    // t is not checked, so a value outside 0..1 overshoots here and is left to the clamp below.
    // Halves round away from zero: 10 to 20 at 0.25 gives 12.5, then 13.
    const float c = float(end - start) * t + float(start);
    const int r = c >= 0.0f ? int(c + 0.5f) : int(c - 0.5f);
    return BoundedClamp(r, start, end);
}

quint16 Interpolate(quint16 start, quint16 end, float t)
{
    // The int casts select the int overload; without them this function would call itself without
    // end.
    return quint16(Interpolate(int(start), int(end), t));
}

QColor Interpolate(const QColor &start, const QColor &end, float t)
{
    return QColor(Interpolate(start.red(), end.red(), t), Interpolate(start.green(), end.green(), t),
                  Interpolate(start.blue(), end.blue(), t), Interpolate(start.alpha(), end.alpha(), t));
}

// Rises from 0 to 1 over the first half and falls back over the second: 0.25 and 0.75 both give
// 0.5. Outside 0..1 the phase is 0, so the callers return their start value.
static float PingPongPhase(float t)
{
    if (t < 0.0f || t > 1.0f)
        return 0.0f;
    if (t <= 0.5f)
        return 2.0f * t;
    return 1.0f - (t - 0.5f) * 2.0f;
}

int InterpolatePingPong(int start, int end, float t)
{
    return Interpolate(start, end, PingPongPhase(t));
}

QColor InterpolatePingPong(const QColor &start, const QColor &end, float t)
{
    return Interpolate(start, end, PingPongPhase(t));
}

// With a positive offset the phase repeats, otherwise it runs once and stays at 1. Time 3 and
// period 2 give 1.5, held at 1; an offset of 0.25 makes it 1.75, wrapped to 0.75.
float AnimationPhase(float time, float period, float offset)
{
    if (!(time > 0.0f && period > 0.0f))
        return 0.0f;
    float v = time / period;
    if (offset > 0.0f) {
        v += offset;
        v -= std::floor(v);
    }
    return BoundedClamp(v, 0.0f, 1.0f);
}

float Distance(const QPointF &a, const QPointF &b)
{
    return std::sqrt(SquaredDistance(a, b));
}

float SquaredDistance(const QPointF &a, const QPointF &b)
{
    // Subtracting in double before narrowing keeps small differences between large coordinates.
    const float dx = float(a.x() - b.x());
    const float dy = float(a.y() - b.y());
    return dx * dx + dy * dy;
}

float Angle(const QPointF &from, const QPointF &to)
{
    // Points that coincide have no direction; they count as 0 degrees.
    if (std::fabs(from.x() - to.x()) <= 1e-12 && std::fabs(from.y() - to.y()) <= 1e-12)
        return NormalizeAngle(0.0f);
    // Screen y grows downward; negate it so that 90 degrees points up.
    const float angle = std::atan2(-float(to.y() - from.y()), float(to.x() - from.x())) * 57.295776f;
    return NormalizeAngle(angle);
}

QPoint Clamp(const QPoint &value, const QPoint &bound1, const QPoint &bound2)
{
    return QPoint(BoundedClamp(value.x(), bound1.x(), bound2.x()), BoundedClamp(value.y(), bound1.y(), bound2.y()));
}

QPointF Clamp(const QPointF &value, const QPointF &bound1, const QPointF &bound2)
{
    return QPointF(BoundedClamp(value.x(), bound1.x(), bound2.x()), BoundedClamp(value.y(), bound1.y(), bound2.y()));
}

// Each dimension is chosen separately, so the result can mix both: 10 x 5 and 4 x 8 give 4 x 5.
QSize BoundedTo(const QSize &a, const QSize &b)
{
    return QSize(std::min(a.width(), b.width()), std::min(a.height(), b.height()));
}

QPoint BoundedTo(const QPoint &a, const QPoint &b)
{
    return QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
}

QPoint ExpandedTo(const QPoint &a, const QPoint &b)
{
    return QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

static int RoundAwayFromZero(qreal v)
{
    return v >= 0 ? int(v + 0.5) : int(v - 0.5);
}

// Without round the fraction is cut toward zero: -1.7 becomes -1, with round it becomes -2.
QPoint ToPoint(const QPointF &p, bool round)
{
    if (round)
        return QPoint(RoundAwayFromZero(p.x()), RoundAwayFromZero(p.y()));
    return QPoint(int(p.x()), int(p.y()));
}

// Edges are clamped one by one and are inclusive. A rectangle wholly outside does not become empty
// but shrinks to a strip on the border: columns 150..199 against 0..99 become 99..99, one pixel
// wide.
void ClampRect(QRect &rect, const QRect &bounds)
{
    const int left = BoundedClamp(rect.left(), bounds.left(), bounds.right());
    const int right = BoundedClamp(rect.right(), bounds.left(), bounds.right());
    const int top = BoundedClamp(rect.top(), bounds.top(), bounds.bottom());
    const int bottom = BoundedClamp(rect.bottom(), bounds.top(), bounds.bottom());
    rect.setCoords(left, top, right, bottom);
}

static bool IsValidRect(const QRect &rect)
{
    return rect.left() <= rect.right() && rect.top() <= rect.bottom();
}

bool IsRectLargerThan(const QRect &rect, const QSize &size)
{
    return IsValidRect(rect) && rect.width() > size.width() && rect.height() > size.height();
}

bool IsRectAtLeast(const QRect &rect, const QSize &size)
{
    return IsValidRect(rect) && rect.width() >= size.width() && rect.height() >= size.height();
}

bool IsInsideSize(const QPoint &p, const QSize &size)
{
    return p.x() >= 0 && p.x() <= size.width() - 1 && p.y() >= 0 && p.y() <= size.height() - 1;
}

// For 200 x 100 and a ratio of 1:1, mode 1 gives 200 x 200, mode 2 gives 100 x 100, and the
// default also gives 100 x 100 because the area is too wide. Sizes or ratios that are not positive
// return size unchanged, which also keeps the divisions below valid.
QSizeF FitToAspectRatio(const QSizeF &size, const QSizeF &ratio, int mode)
{
    if (size.width() <= 0 || size.height() <= 0 || ratio.width() <= 0 || ratio.height() <= 0)
        return size;
    const float r = float(ratio.width()) / float(ratio.height());
    const float a = float(size.width()) / float(size.height());
    QSizeF result = size;
    switch (mode) {
    case 1:
        result.setHeight(float(size.width()) / r);
        break;
    case 2:
        result.setWidth(r * float(size.height()));
        break;
    default:
        if (r < a)
            result.setWidth(r * float(size.height()));
        else if (r > a)
            result.setHeight(float(size.width()) / r);
        break;
    }
    return result;
}

QSize FitToAspectRatio(const QSize &size, const QSize &ratio, int mode)
{
    return FitToAspectRatio(QSizeF(size), QSizeF(ratio), mode).toSize();
}

// Scales the channels so that the largest reaches 1, keeping their proportions and alpha: 0.5,
// 0.25, 0 becomes 1, 0.5, 0. Black has nothing to scale and is returned as it is, like colours not
// held as RGB.
QColor FullBrightness(const QColor &c)
{
    if (c.spec() != QColor::Rgb)
        return c;
    const float m = std::max({float(c.redF()), float(c.greenF()), float(c.blueF())});
    if (!(m > 0.0f))
        return c;
    const float scale = 1.0f / m;
    QColor result = c;
    result.setRgbF(BoundedClamp(float(c.redF()) * scale, 0.0f, 1.0f),
                   BoundedClamp(float(c.greenF()) * scale, 0.0f, 1.0f),
                   BoundedClamp(float(c.blueF()) * scale, 0.0f, 1.0f), c.alphaF());
    return result;
}

int ColorDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace Helper

// Maps fractions of outer to absolute positions: with outer from 100 to 300, a relative left of
// 0.25 gives 150. The new rectangle takes over the ranges of outer's top left corner, and a
// negative extent counts as 0.
Helper::CBoundedRect Helper::CBoundedRect::FromRelative(const CBoundedRect &outer, const CBoundedRectF &relative)
{
    CBoundedRect rect;
    rect.SetHorizontalRange(outer.TopLeft().X().Min(), outer.TopLeft().X().Max());
    rect.SetVerticalRange(outer.TopLeft().Y().Min(), outer.TopLeft().Y().Max());
    const float w = float(std::max(0, outer.Right() - outer.Left()));
    const float h = float(std::max(0, outer.Bottom() - outer.Top()));
    rect.SetValues(outer.Left() + Round(w * relative.Left()), outer.Top() + Round(h * relative.Top()),
                   outer.Left() + Round(w * relative.Right()), outer.Top() + Round(h * relative.Bottom()));
    return rect;
}
