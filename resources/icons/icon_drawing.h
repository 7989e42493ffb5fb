#pragma once
// What the small drawing programs of the button pictures share: their palette and the
// saving of one picture at 16 and 32 pixels ("16_<name>.png", "32_<name>.png").

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

namespace icon_drawing
{

const QColor kLight(225, 225, 225);
const QColor kDark(70, 70, 70);
const QColor kFrame(40, 40, 40);
const QColor kMark(255, 140, 0);

using Painting = std::function<void(QPainter &, double side)>;

inline void Save(const QString &name, const Painting &paint)
{
    for (int side : {16, 32}) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, side);
        painter.end();
        picture.save(QStringLiteral("%1_%2.png").arg(side).arg(name));
    }
}

} // namespace icon_drawing
