// The picture label's paint handler: the picture (grey during a project reset), the
// radius circle of the slider being operated, the navigator while a larger picture is
// dragged, the film strip of the slider playback and the progress of browse runs.

#include "views/preview_label.h"

#include "views/image_preview.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_style_interfaces.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "core/scalar_math.h"
#include "views/letterbox.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

const QColor kShadow(0, 0, 0);
const QColor kBright(255, 255, 255);
const QColor kLightYellow(255, 255, 192);

// Text centred in its rectangle, drawn first in black in the shadow rectangle, then in
// its colour.
void drawShadowedText(QPainter &painter, const QRect &shadow, const QRect &text, const QString &content,
                      int pointSize, const QColor &colour)
{
    painter.setFont(QFont(QStringLiteral("Arial"), pointSize));
    painter.setPen(kShadow);
    painter.drawText(shadow, Qt::AlignCenter, content);
    painter.setPen(colour);
    painter.drawText(text, Qt::AlignCenter, content);
}

// False without hooks or without a dock, so the circle is simply left out when no main window is
// attached.
bool isPostProcessingDockVisible()
{
    const IPostProcessingDockStyle *dock = g_MainWindowHooks ? g_MainWindowHooks->PostProcessingDockStyle() : nullptr;
    return dock && dock->IsDockVisible();
}

} // namespace

void _QPreviewLabel::paintEvent(QPaintEvent *event)
{
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Source mode copies pixels instead of blending them. The painter is shared by every step
    // below, so each step sets the mode it needs before it draws.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const bool smooth = MP_UI_GetDisplayQuality() == 1;
    const bool grey = g_MainWindowHooks && g_MainWindowHooks->IsGreyPreview();
    // The view's top left corner in label coordinates with the parent's size, cut to the label.
    // Paint scales around this part, while event->rect() is only what has to be redrawn now.
    const QRect visible = QRect(viewPoint(0, 0), parentWidget()->size()) & rect();
    m_Picture.Paint(painter, picture, size(), event->rect(), visible, smooth, grey);

    paintRadiusCircle(painter);
    // The result is kept for the next paint: once the navigator has appeared it stays for the rest
    // of the press, even if the drag comes back near its start.
    m_bNavigator = paintNavigator(painter);
    // paintNavigator can return early with Source still in force, so blending is switched on here
    // for the film strip images.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintFilmStrip(painter);
    paintBrowseProgress(painter);
}

void _QPreviewLabel::paintRadiusCircle(QPainter &painter)
{
    const float sliderValue = MP_UI_GetSliderValue();
    if (MP_UI_GetShowRadius() == 0 || sliderValue < 1.0f || !isPostProcessingDockVisible())
        return;
    const QSize view = viewSize();
    const QPoint centre = viewPoint(view.width() / 2, view.height() / 2);
    const int cx = centre.x();
    const int cy = centre.y();
    // Picture pixels per label pixel, which turns the slider's value into a diameter on screen. A
    // picture 2000 wide in a label 1000 wide gives r = 2, so a slider value of 40 draws a circle
    // 20 across with a radius of 10.
    const float r = float(pixmap().width()) / float(width());
    float diameter = sliderValue / r;
    if (g_pImagePreview && g_pImagePreview->previewModeButton()->isChecked())
        diameter *= MP_UI_GetPreviewScalingFactor();
    const float radius = diameter / 2.0f;
    const auto t = [](float v) { return int(v); };

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QPen pen = painter.pen();
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    // The radius at 45 degrees up and to the right, a little shorter than the circle's.
    const int e = t(diameter / 2.02f / std::sqrt(2.0f));
    // Each shape is drawn dark first and then light, one pixel apart, so that it stands out on
    // bright and on dark pictures. With a diameter of 101, e is 35: the line runs 35 right and 35
    // up, about 49.5 long against a radius of 50.5.
    pen.setColor(QColor(32, 32, 32));
    painter.setPen(pen);
    painter.drawLine(cx, cy + 1, cx + e, cy - e + 1);
    pen.setColor(kLightYellow);
    painter.setPen(pen);
    painter.drawLine(cx, cy, cx + e, cy - e);

    pen.setStyle(Qt::SolidLine);
    pen.setColor(QColor(32, 32, 32));
    painter.setPen(pen);
    painter.drawEllipse(t(float(cx) + 1.0f - radius), t(float(cy) + 1.0f - radius), t(diameter), t(diameter));
    pen.setColor(QColor(224, 224, 224));
    painter.setPen(pen);
    painter.drawEllipse(t(float(cx) - radius), t(float(cy) - radius), t(diameter), t(diameter));

    // Scale bar under the circle with ticks at both ends and in the middle.
    pen.setWidth(1);
    pen.setColor(kBright);
    painter.setPen(pen);
    const int left = t(float(cx) - radius);
    const int right = t(float(cx) + radius);
    // The bar lies 4 pixels below the circle's lowest point and the ticks point up towards it.
    // With cy = 100 and a radius of 50 the bar is at 154, the end ticks reach 149 and the middle
    // tick 151.
    const int y0 = t(float(cy) + radius + 4.0f);
    painter.drawLine(left, y0, right, y0);
    painter.drawLine(left, y0, left, t(float(cy) + radius + 4.0f - 5.0f));
    painter.drawLine(cx, y0, cx, t(float(cy) + radius + 4.0f - 3.0f));
    painter.drawLine(right, y0, right, t(float(cy) + radius + 4.0f - 5.0f));

    // The ends of the scale: 0 and the slider's value.
    const auto endRect = [&](float x, float shift) {
        return QRect(t(x - 20.0f + shift), t(float(cy) + radius - 17.0f + shift), 40, 20);
    };
    const float leftEnd = float(cx) - radius;
    const float rightEnd = float(cx) + radius;
    drawShadowedText(painter, endRect(leftEnd, 1.0f), endRect(leftEnd, 0.0f), QStringLiteral("0"), 10, kLightYellow);
    drawShadowedText(painter, endRect(rightEnd, 1.0f), endRect(rightEnd, 0.0f),
                     QString::asprintf("%i", int(sliderValue)), 10, kLightYellow);
    const QString caption = g_pImagePreview ? g_pImagePreview->sliderLabelText() : QString();
    drawShadowedText(painter, QRect(cx - 49, t(float(cy) + radius + 4.0f), 100, 20),
                     QRect(cx - 50, t(float(cy) + radius + 3.0f), 100, 20), caption, 14, kLightYellow);
    // The painter goes on to the navigator, whose one-pixel frames need antialiasing off to stay
    // sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// Returns whether the navigator was drawn. It needs a pressed mouse and a label larger than the
// view in at least one direction. To appear it also needs a left press or a drag of at least 5
// pixels (25 squared); after that m_bNavigator from the last paint is enough.
bool _QPreviewLabel::paintNavigator(QPainter &painter)
{
    const QSize view = viewSize();
    const int labelWidth = width();
    const int labelHeight = height();
    const bool larger = labelWidth > view.width() || labelHeight > view.height();
    if (!m_pScrollArea->isPressed() || !larger ||
        !(m_bNavigator || m_pScrollArea->isLeftPress() || m_pScrollArea->dragDistanceSquared() >= 25))
        return false;

    const QPixmap picture = pixmap();
    // The box is 30 percent of the view but no larger than the picture. A view of 1000 by 800 and
    // a picture of 3000 by 2000 give 300 by 240, which FitSizeIntoBox then receives together with
    // the picture's size.
    int w = MP_Clamp(int(0.3f * float(view.width())), 0, picture.width());
    int h = MP_Clamp(int(0.3f * float(view.height())), 0, picture.height());
    FitSizeIntoBox(w, h, picture.width(), picture.height());
    const QPoint place = viewPoint(25, view.height() - h - 25);
    int x = place.x();
    int y = place.y();
    // The label may be larger than the view in one direction and smaller in the other. There the
    // view's edge lies outside the label, so the place is taken from the label's own edge. With a
    // label 600 high and h = 200, a y above 378 becomes 375.
    if (x < 0)
        x = 25;
    if (y > labelHeight - h - 22)
        y = labelHeight - h - 25;

    QPen pen{QColor(Qt::gray)};
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidth(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the given width and height. Both
    // rectangles therefore end on the same right and bottom lines, and the grey of the first stays
    // visible only at the top and left. The thumbnail keeps a margin of 5 pixels on all sides,
    // frame included.
    painter.drawRect(x - 6, y - 6, w + 10, h + 10);
    pen.setColor(QColor(Qt::darkGray));
    painter.setPen(pen);
    painter.setBrush(QColor(QRgb(MP_UI_GetBackgroundColor())).darker(300));
    painter.drawRect(x - 5, y - 5, w + 9, h + 9);
    painter.setBrush(Qt::NoBrush);

    // Fast to twice the size, then smooth to the size: sharp enough and cheap for any
    // picture. Made once per picture and size.
    if (m_iNavigatorKey != picture.cacheKey() || m_NavigatorThumbnail.size() != QSize(w, h)) {
        m_NavigatorThumbnail = picture.scaled(2 * w, 2 * h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The key is stored with the thumbnail because another picture can lead to the same w and
        // h, and the size alone would then keep the old thumbnail.
        m_iNavigatorKey = picture.cacheKey();
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(x, y, m_NavigatorThumbnail);
    // The half-transparent black has to be blended to dim the thumbnail to about half; in Source
    // mode it would replace it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1)), QColor(0, 0, 0, 128));

    // The part on screen, undimmed and framed.
    QPoint a = viewPoint(0, 0);
    a.setX(std::max(0, a.x()));
    a.setY(std::max(0, a.y()));
    QPoint b = viewPoint(view.width(), view.height());
    b.setX(std::min(labelWidth, b.x()));
    b.setY(std::min(labelHeight, b.y()));
    // Label coordinates become thumbnail coordinates by proportion. If columns 500 to 1500 of a
    // label 2000 wide are on screen and w is 300, ax is 75 and bx is 225. The corners were cut to
    // the label first, so the part stays inside the thumbnail.
    const int ax = int(float(a.x()) / float(labelWidth) * float(w));
    const int ay = int(float(a.y()) / float(labelHeight) * float(h));
    const int bx = int(float(b.x()) / float(labelWidth) * float(w));
    const int by = int(float(b.y()) / float(labelHeight) * float(h));
    pen.setColor(QColor(224, 224, 255));
    pen.setWidth(2);
    painter.setPen(pen);
    // Source again, so that the undimmed pixels replace the dimmed ones.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QPoint(x + ax, y + ay), m_NavigatorThumbnail, QRect(ax, ay, bx - ax, by - ay));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawRect(x + ax, y + ay, bx - ax - 1, by - ay - 1);
    return true;
}

void _QPreviewLabel::paintFilmStrip(QPainter &painter)
{
    if (MP_UI_GetRealtimePreview() == 0) {
        // Outside playback the counter is held at 0, so the next playback starts with the strip at
        // its first position.
        m_iFilmStripCounter = 0;
        return;
    }
    if (!m_FilmStrip.isNull()) {
        // Along the top and the bottom edge, one pixel further left per paint.
        const int stripWidth = m_FilmStrip.width();
        // The strip wraps after its own width, and the loops run one strip beyond the label to
        // fill the gap this opens on the right. With a strip of 100, a label of 320 and an offset
        // of 99, the copies start at -99, 1, 101, 201 and 301.
        const int offset = m_iFilmStripCounter % stripWidth;
        for (int x = 0; x < width() + stripWidth; x += stripWidth)
            painter.drawImage(x - offset, 0, m_FilmStrip);
        for (int x = 0; x < width() + stripWidth; x += stripWidth)
            painter.drawImage(x - offset, height() - m_FilmStrip.height(), m_FilmStrip);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QSize view = viewSize();
    // How much higher the view is than the label, 0 when the label fills it. The text is centred
    // in a box made higher by e, so it moves down by half of e: a view of 800 over a label of 600
    // lowers it by 100.
    const int e = std::max(0, view.height() - height());
    const auto viewRect = [this](int x, int y, int dx, int dy) {
        const QPoint corner = viewPoint(x, y);
        return QRect(corner, corner + QPoint(dx, dy));
    };
    const QString caption = g_pImagePreview ? g_pImagePreview->playbackText() : QString();
    drawShadowedText(painter, viewRect(0, 30, view.width(), 30 + e), viewRect(-2, 28, view.width(), 30 + e), caption,
                     18, kBright);
    drawShadowedText(painter, viewRect(0, 30, view.width(), 72 + e), viewRect(-2, 28, view.width(), 72 + e),
                     tr("Leertaste zum stoppen"), 12, kLightYellow);
    ++m_iFilmStripCounter;
}

// Builds the texts without drawing. A mode other than 1 and 2 leaves the title empty and without a
// percentage, and the remaining time stays empty until progress and step time are both above 0.
_QPreviewLabel::SBrowseProgressLines _QPreviewLabel::browseProgressLines(int mode, float progress, float stepTime)
{
    SBrowseProgressLines lines;
    if (mode == 1) {
        lines.title = tr("Vorschaubilder werden erzeugt");
        lines.hint = tr("Bitte einen Moment Geduld");
    } else if (mode == 2) {
        lines.title = tr("Galerie wird erstellt");
        lines.hint = tr("ESC zum abbrechen");
    }
    if (!lines.title.isEmpty())
        lines.title += QString::asprintf(" ... %3.0f%%", double(progress * 100.0f));
    // One dot on each side of the hint for every full tenth: progress 0.35 gives three.
    for (int i = 0; i < int(progress * 10.0f); ++i)
        lines.hint = QStringLiteral(". ") + lines.hint + QStringLiteral(" .");
    if (progress > 0.0f && stepTime > 0.0f) {
        // Extrapolates from the part already done, with a tenth added and milliseconds turned into
        // seconds. A stepTime of 30000 at progress 0.25 gives 33 * 0.75 / 0.25 = 99, and the extra
        // second makes it 100, shown as 1 minute and 40 seconds. The test above keeps progress 0
        // out of the division.
        const int seconds = 1 - int(stepTime * -1.1f / 1000.0f * (1.0f - progress) / progress);
        const int minutes = seconds / 60;
        const int rest = seconds % 60;
        QString time;
        if (minutes >= 2)
            time = QStringLiteral("%1 %2 %3 %4").arg(minutes).arg(tr("Minuten")).arg(rest).arg(tr("Sekunden"));
        else if (minutes == 1)
            time = QStringLiteral("%1 %2 %3 %4").arg(1).arg(tr("Minute")).arg(rest).arg(tr("Sekunden"));
        else
            time = QStringLiteral("%1 %2").arg(rest).arg(tr("Sekunden"));
        lines.remaining = tr("verbleibende Berechnungszeit") + QStringLiteral(": ") + time;
    }
    return lines;
}

void _QPreviewLabel::paintBrowseProgress(QPainter &painter)
{
    const int mode = MP_UI_GetBrowseMode();
    if (mode <= 0)
        return;
    const SBrowseProgressLines lines =
        browseProgressLines(mode, MP_UI_GetBrowseProgress(), MP_UI_GetBrowseStepTime());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QSize view = viewSize();
    const int e = std::max(0, view.height() - height());
    const auto drawLine = [&](int extentY, const QString &text, int pointSize, const QColor &colour) {
        const QPoint shadow = viewPoint(2, 32);
        const QPoint corner = viewPoint(0, 30);
        // All lines share one corner and differ only in the height of their box, so centring
        // spreads them out. With e = 0 the heights 25, 72 and 114 put their middles about 42, 66
        // and 87 pixels below the view's top.
        const QPoint extent(view.width(), extentY + e);
        drawShadowedText(painter, QRect(shadow, shadow + extent), QRect(corner, corner + extent), text, pointSize,
                         colour);
    };
    drawLine(25, lines.title, 18, kBright);
    drawLine(72, lines.hint, 12, kLightYellow);
    if (!lines.remaining.isEmpty())
        drawLine(114, lines.remaining, 11, kBright);
}
