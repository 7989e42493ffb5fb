#pragma once
// Numbers that carry their own allowed range, and a non-owning view of a 16-bit pixel
// buffer. Crop frames, geometry selections and the painters keep their positions in
// these so that no setter can leave the range.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace Helper
{

// Clamps between two bounds that may come in either order. With max < min the roles
// swap: anything above min becomes min, anything below max becomes max.
template <typename T> constexpr T BoundedClamp(T value, T min, T max)
{
    if (max >= min) {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    if (value > min)
        return min;
    if (value < max)
        return max;
    return value;
}

// A value with its range; the range is 0..1 until SetRange changes it.
template <typename T> class CBoundedValue
{
public:
    constexpr CBoundedValue() = default;
    constexpr explicit CBoundedValue(T start) : m_Value(BoundedClamp<T>(start, T(0), T(1))) {}

    T SetValue(T value)
    {
        m_Value = BoundedClamp(value, m_Min, m_Max);
        return m_Value;
    }
    void SetRange(T min, T max)
    {
        m_Min = min;
        m_Max = max;
        m_Value = BoundedClamp(m_Value, m_Min, m_Max);
    }
    constexpr T Value() const { return m_Value; }
    constexpr T Min() const { return m_Min; }
    constexpr T Max() const { return m_Max; }

private:
    T m_Value = T(0);
    T m_Min = T(0);
    T m_Max = T(1);
};

using CBoundedFloat = CBoundedValue<float>;
using CBoundedInt = CBoundedValue<qint32>;

template <typename T> class CBoundedPointT
{
public:
    constexpr CBoundedPointT() = default;
    constexpr CBoundedPointT(T x, T y) : m_X(x), m_Y(y) {}

    void SetValues(T x, T y)
    {
        m_X.SetValue(x);
        m_Y.SetValue(y);
    }
    void Reset() { SetValues(T(0), T(0)); }

    CBoundedValue<T> &X() { return m_X; }
    CBoundedValue<T> &Y() { return m_Y; }
    const CBoundedValue<T> &X() const { return m_X; }
    const CBoundedValue<T> &Y() const { return m_Y; }

protected:
    CBoundedValue<T> m_X;
    CBoundedValue<T> m_Y;
};

// Two bounded points: the first holds left and top, the second right and bottom.
template <typename T> class CBoundedRectT
{
public:
    void SetValues(T left, T top, T right, T bottom)
    {
        m_TopLeft.SetValues(left, top);
        m_BottomRight.SetValues(right, bottom);
    }
    CBoundedPointT<T> &TopLeft() { return m_TopLeft; }
    CBoundedPointT<T> &BottomRight() { return m_BottomRight; }
    const CBoundedPointT<T> &TopLeft() const { return m_TopLeft; }
    const CBoundedPointT<T> &BottomRight() const { return m_BottomRight; }

    T Left() const { return m_TopLeft.X().Value(); }
    T Top() const { return m_TopLeft.Y().Value(); }
    T Right() const { return m_BottomRight.X().Value(); }
    T Bottom() const { return m_BottomRight.Y().Value(); }

protected:
    CBoundedPointT<T> m_TopLeft;
    CBoundedPointT<T> m_BottomRight;
};

using CBoundedPointF = CBoundedPointT<float>;
using CBoundedRectF = CBoundedRectT<float>;

class CBoundedPoint : public CBoundedPointT<qint32>
{
public:
    using CBoundedPointT<qint32>::CBoundedPointT;
    QPoint ToQPoint() const { return QPoint(m_X.Value(), m_Y.Value()); }
};

// An integer rectangle in pixels whose edges each keep their own bounds. A new one is all
// zero, bounds included, so that every edge stays 0 until its range is set.
class CBoundedRect : public CBoundedRectT<qint32>
{
public:
    CBoundedRect()
    {
        SetHorizontalRange(0, 0);
        SetVerticalRange(0, 0);
    }

    // Right and bottom are the last column and row, so the corners are inclusive.
    QRect ToQRect() const { return QRect(QPoint(Left(), Top()), QPoint(Right(), Bottom())); }

    void SetLeft(qint32 value) { m_TopLeft.X().SetValue(value); }
    void SetTop(qint32 value) { m_TopLeft.Y().SetValue(value); }
    void SetRight(qint32 value) { m_BottomRight.X().SetValue(value); }
    void SetBottom(qint32 value) { m_BottomRight.Y().SetValue(value); }
    // The bounds of the left and right edges, or of the top and bottom edges.
    void SetHorizontalRange(qint32 min, qint32 max)
    {
        m_TopLeft.X().SetRange(min, max);
        m_BottomRight.X().SetRange(min, max);
    }
    void SetVerticalRange(qint32 min, qint32 max)
    {
        m_TopLeft.Y().SetRange(min, max);
        m_BottomRight.Y().SetRange(min, max);
    }
    // Left and top at their minimum, right and bottom at their maximum, as stored.
    void SetToMaximum()
    {
        SetValues(m_TopLeft.X().Min(), m_TopLeft.Y().Min(), m_BottomRight.X().Max(), m_BottomRight.Y().Max());
    }
    // The present rectangle becomes its own limits.
    void SetRangeToValues()
    {
        const qint32 left = Left(), top = Top(), right = Right(), bottom = Bottom();
        SetHorizontalRange(left, right);
        SetVerticalRange(top, bottom);
    }
    // The rectangle at the relative edges (fractions) of outer, within outer's left and
    // top bounds; each product is formed in single precision and rounded halves away
    // from zero.
    static CBoundedRect FromRelative(const CBoundedRect &outer, const CBoundedRectF &relative);
};

// A view of someone else's 16-bit samples; it never frees or copies them.
struct SBufferView {
    SBufferView() = default;
    SBufferView(quint16 *data, const QSize &size) : pData(data), Size(size) {}

    void Set(quint16 *data, const QSize &size)
    {
        pData = data;
        Size = size;
    }
    void Reset() { Set(nullptr, QSize(0, 0)); }
    bool IsValid() const { return pData != nullptr && Size.width() > 0 && Size.height() > 0; }

    quint16 *pData = nullptr;
    QSize Size = QSize(0, 0);
};

} // namespace Helper
