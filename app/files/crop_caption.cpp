/*
 * Derives the font size, margin and text rectangle from the target's size, then draws an optional
 * band and the text over it. Band and text share one font, rectangle and alignment, so the band
 * fits the text. PaintCropCaption makes the painter's whole device the target and passes preview
 * as false, so bTextBackground has no effect on that path.
 */
#include "files/crop_caption.h"

#include "files/crop_data.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

void DrawCropCaption(QPainter *painter, const Helper::CBoundedRect &target, const SCropData &crop, bool preview)
{
    // Indexed by iTextSize, which is why the check below holds it to 0..2. In a target of 3000 x
    // 2000, size 1 gives 2000 / 30, about 66.7 points, with margins of 100 pixels.
    static constexpr int kCaptionDivisors[3] = {40, 30, 20};
    const int w = target.Right() - target.Left();
    const int h = target.Bottom() - target.Top();
    if (!painter || !painter->device() || w <= 0 || h <= 0 || crop.iTextSize < 0 || crop.iTextSize > 2)
        return;
    const QPaintDevice *device = painter->device();
    const int margin = std::max(1, h / 20);
    const double size = std::max(0.01, double(std::min(w, h)) / kCaptionDivisors[crop.iTextSize]);
    QFont font(crop.strFont);
    font.setPointSizeF(size);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(font);
    const QRect textRect(target.Left(), target.Top() + margin, std::min(w, device->width()),
                         std::min(h - 2 * margin, device->height()));
    const int alignment = int(Qt::AlignHCenter | (crop.bTextBottom ? Qt::AlignBottom : Qt::AlignTop));
    if (preview && !crop.strText.isEmpty() && crop.bTextBackground) {
        // The band around the laid-out text, widened a little more to the left and top,
        // never beyond the target.
        const QFontMetrics metrics(font, const_cast<QPaintDevice *>(device));
        // QRect::right() and bottom() name the last pixel inside, hence the + 1 for the far edges
        // below. At 40 points the band reaches about 14 pixels further left, 10 right, 8 up and 6
        // down.
        const QRect bounds = metrics.boundingRect(textRect, alignment, crop.strText);
        const float fsize = float(size);
        const int left = std::max(target.Left(), bounds.left() - Helper::Round(fsize * 0.35f));
        const int right = std::min(target.Right(), bounds.right() + 1 + Helper::Round(fsize * 0.25f));
        const int top = std::max(target.Top(), bounds.top() - Helper::Round(fsize * 0.2f));
        const int bottom = std::min(target.Bottom(), bounds.bottom() + 1 + Helper::Round(fsize * 0.15f));
        if (right > left && bottom > top) {
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->fillRect(QRect(left, top, right - left, bottom - top), QColor(64, 64, 64, 128));
        }
    }
    painter->setPen(QColor(255, 255, 255, 255));
    // Set after the band, which needs SourceOver to let the picture show through.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawText(textRect, alignment, crop.strText);
    painter->restore();
}

void PaintCropCaption(QPainter *painter, const SCropData &crop)
{
    if (!painter || !painter->device())
        return;
    const int width = painter->device()->width();
    const int height = painter->device()->height();
    if (width <= 0 || height <= 0)
        return;
    Helper::CBoundedRect target;
    target.SetHorizontalRange(0, width);
    target.SetVerticalRange(0, height);
    target.SetValues(0, 0, width, height);
    DrawCropCaption(painter, target, crop, false);
}
