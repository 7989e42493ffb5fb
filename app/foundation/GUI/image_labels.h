#pragma once
// Base classes of the tool windows' image views: a border width, the rectangle inside it
// where the image goes, and widget positions as fractions (0..1) of the label. The views
// paint themselves with the style colours below.

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QPainter;

namespace GUI
{

class CBaseLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CBaseLabel(QWidget *parent = nullptr);

    // Negative widths store 0.
    void SetBorderWidth(float width) { m_fBorderWidth = width > 0.0f ? width : 0.0f; }
    float GetBorderWidth() const { return m_fBorderWidth; }
    // (0, 0, 0, 0) without a pixmap.
    QRectF GetPixmapRectF() const;
    QRectF GetContentsRectF() const { return QRectF(contentsRect()); }
    // The contents moved in by the border; empty when the border leaves no room.
    QRectF GetImageRect() const;
    // The position divided by the contents size, each axis clamped to 0..1; the contents'
    // origin is not subtracted.
    QPointF ToRelativePos(const QPointF &position) const;
    QPointF ToRelativePos(const QPoint &position) const { return ToRelativePos(QPointF(position)); }

private:
    float m_fBorderWidth = 0.0f;
};

// The integer variant used by the selective painter's views.
class iCBaseLabel : public QLabel
{
    Q_OBJECT
public:
    explicit iCBaseLabel(QWidget *parent = nullptr);

    void SetBorderWidth(int width) { m_iBorderWidth = width > 0 ? width : 0; }
    int GetBorderWidth() const { return m_iBorderWidth; }
    // The null rectangle without a pixmap.
    QRect GetPixmapRect() const;
    QRect GetContentsRect() const { return contentsRect(); }
    QRect GetImageRect() const;
    QPointF ToRelativePos(const QPoint &position) const;

private:
    int m_iBorderWidth = 0;
};

// A one-pixel frame around the widget's contents in the style border colour.
void DrawStyleBorder(const QWidget *widget, QPainter *painter);
// Opaque black when the style gives no colour.
QColor GetStyleBackgroundColor();
QColor GetStyleBackgroundColorPlus2();

} // namespace GUI
