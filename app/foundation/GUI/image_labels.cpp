/*
 * Works out where an image goes inside a label and which fraction of the label a position stands
 * for, once in floating point and once in whole pixels. Both label classes start from the widget's
 * contents rectangle and take the border off each side. The style colours all pass through
 * StyleColor, and each caller decides what happens when it yields none: the border is left out,
 * the backgrounds turn black.
 */
#include "foundation/GUI/image_labels.h"

#include "foundation/GUI/style_tags.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <optional>

namespace GUI
{

namespace
{

// The placeholder's expanded text read as six hexadecimal digits, red in the high byte.
std::optional<QColor> StyleColor(const char *placeholder)
{
    bool ok = false;
    // "1A2B3C" gives red 26, green 43 and blue 60. Text that is no hexadecimal number, such as one
    // with a leading #, clears ok and yields no colour.
    const uint rgb = ReplaceStyleTags(QString::fromLatin1(placeholder)).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255);
}

} // namespace

CBaseLabel::CBaseLabel(QWidget *parent) : QLabel(parent) {}

QRectF CBaseLabel::GetPixmapRectF() const
{
    const QPixmap pixmap = this->pixmap();
    if (pixmap.isNull())
        return QRectF(0, 0, 0, 0);
    return QRectF(0, 0, pixmap.width(), pixmap.height());
}

QRectF CBaseLabel::GetImageRect() const
{
    const QRectF contents = GetContentsRectF();
    const qreal border = m_fBorderWidth;
    // The comparison is strict, so an image rectangle has a size above zero: contents of 100 by 80
    // with border 10 leave 80 by 60 at (10, 10), while a width of 20 leaves nothing.
    if (contents.width() > 2 * border && contents.height() > 2 * border)
        return QRectF(contents.x() + border, contents.y() + border, contents.width() - 2 * border,
                      contents.height() - 2 * border);
    return QRectF(0, 0, 0, 0);
}

QPointF CBaseLabel::ToRelativePos(const QPointF &position) const
{
    const QRectF contents = GetContentsRectF();
    QPointF relative(0, 0);
    if (contents.width() > 0 && contents.height() > 0) {
        // Position 50 in a width of 200 gives 0.25; positions beyond the edges, as in a drag that
        // leaves the label, stop at 0 or 1.
        relative.setX(std::clamp(position.x() / contents.width(), 0.0, 1.0));
        relative.setY(std::clamp(position.y() / contents.height(), 0.0, 1.0));
    }
    return relative;
}

iCBaseLabel::iCBaseLabel(QWidget *parent) : QLabel(parent) {}

QRect iCBaseLabel::GetPixmapRect() const
{
    const QPixmap pixmap = this->pixmap();
    if (pixmap.isNull())
        return QRect();
    return QRect(0, 0, pixmap.width(), pixmap.height());
}

QRect iCBaseLabel::GetImageRect() const
{
    const QRect contents = GetContentsRect();
    const int border = m_iBorderWidth;
    // Shrinks at the right and bottom by both borders, then moves by one: 0 to 99 with border 10
    // becomes 0 to 79, then 10 to 89.
    if (contents.isValid() && contents.width() > 2 * border && contents.height() > 2 * border)
        return contents.adjusted(0, 0, -2 * border, -2 * border).translated(border, border);
    return QRect();
}

QPointF iCBaseLabel::ToRelativePos(const QPoint &position) const
{
    const QRect contents = GetContentsRect();
    QPointF relative(0, 0);
    if (contents.isValid() && contents.width() > 0 && contents.height() > 0) {
        // Converted before dividing, since an integer division would drop the fraction.
        relative.setX(std::clamp(float(position.x()) / float(contents.width()), 0.0f, 1.0f));
        relative.setY(std::clamp(float(position.y()) / float(contents.height()), 0.0f, 1.0f));
    }
    return relative;
}

void DrawStyleBorder(const QWidget *widget, QPainter *painter)
{
    if (!widget || !painter)
        return;
    painter->save();
    const QRect contents = widget->contentsRect();
    const int x1 = contents.left(), y1 = contents.top(), x2 = contents.right(), y2 = contents.bottom();
    // QRect's right and bottom are the last pixels inside, so equal corners still mean one pixel
    // to draw; empty contents fail this test.
    if (x2 >= x1 && y2 >= y1) {
        if (const std::optional<QColor> color = StyleColor("STYLE_BORDERCOLOR")) {
            QPen pen(Qt::SolidLine);
            pen.setWidth(1);
            pen.setColor(*color);
            painter->setPen(pen);
            painter->drawLine(x2, y2, x1, y2);
            painter->drawLine(x2, y2, x2, y1);
            painter->drawLine(x1, y1, x2, y1);
            painter->drawLine(x1, y1, x1, y2);
        }
    }
    painter->restore();
}

QColor GetStyleBackgroundColor()
{
    return StyleColor("STYLE_BACKGROUND").value_or(QColor(0, 0, 0, 255));
}

QColor GetStyleBackgroundColorPlus2()
{
    // The whole placeholder, +2 included, goes to ReplaceStyleTags; nothing is added to the colour
    // here.
    return StyleColor("STYLE_BACKGROUND+2").value_or(QColor(0, 0, 0, 255));
}

} // namespace GUI
