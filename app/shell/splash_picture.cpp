// The splash picture. An installation may supply its own; otherwise the program draws
// one: a grey scale from black to white laid round a ring, the product's name and its
// version.

#include "shell/startup.h"

#include "foundation/program_version.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

namespace
{

constexpr int kWidth = 620;
constexpr int kHeight = 340;
constexpr int kRingSteps = 12;

QPixmap DrawSplashPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0.0, QColor(58, 58, 58));
    background.setColorAt(1.0, QColor(24, 24, 24));
    painter.fillRect(picture.rect(), background);

    // The tonal ring: twelve steps from black to white, as a print's zones run.
    const QRectF ring(40, 70, 200, 200);
    const QRectF hole = ring.adjusted(46, 46, -46, -46);
    for (int step = 0; step < kRingSteps; ++step) {
        const int grey = step * 255 / (kRingSteps - 1);
        QPainterPath segment;
        const double start = 90.0 - step * 360.0 / kRingSteps;
        const double span = -360.0 / kRingSteps + 1.5;
        segment.arcMoveTo(ring, start);
        segment.arcTo(ring, start, span);
        segment.arcTo(hole, start + span, -span);
        segment.closeSubpath();
        painter.fillPath(segment, QColor(grey, grey, grey));
        // The dark steps would vanish into the background without an edge.
        painter.strokePath(segment, QPen(QColor(110, 110, 110), 1.0));
    }

    painter.setPen(QColor(235, 235, 235));
    QFont title = painter.font();
    title.setPixelSize(46);
    title.setWeight(QFont::Light);
    painter.setFont(title);
    painter.drawText(QRectF(270, 110, 330, 60), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(kProductName));

    QFont detail = painter.font();
    detail.setPixelSize(15);
    detail.setWeight(QFont::Normal);
    painter.setFont(detail);
    painter.setPen(QColor(170, 170, 170));
    painter.drawText(QRectF(272, 172, 330, 24), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(kProgramVersionText));
    painter.drawLine(QPointF(272, 168), QPointF(560, 168));
    return picture;
}

} // namespace

QPixmap SplashPicture(const QString &programFolder)
{
    const QString supplied = programFolder + QStringLiteral("/images/velquinstartup.png");
    if (QFileInfo(supplied).isFile()) {
        QPixmap picture(supplied);
        if (!picture.isNull())
            return picture;
    }
    return DrawSplashPicture();
}
