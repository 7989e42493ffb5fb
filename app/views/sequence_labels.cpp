/*
 * Both labels render the player's frames into a buffer, store the result as the label's pixmap and
 * later paint only that pixmap, so a repaint does no rendering. UpdateImage and UpdateTimeline
 * also set the rectangle in which the picture lies; painting, the play head and the mouse handling
 * all depend on it, so nothing but the border shows until an update has run. The timeline reports
 * seeks as relative positions through a signal and reads the play head's place back from the
 * player's settings. Its strip is rebuilt only after OnUpdateTimeline has marked it.
 */
#include "views/sequence_labels.h"

#include "views/sequence_player.h"

#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/sequence_rendering.h"

#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace
{

// Both labels use the same border width.
constexpr float kLabelBorder = 3.0f;

// Makes room for the picture; null when the memory cannot be had.
uint *PictureBuffer(Helper::CGrowingBuffer<uint> &buffer, const QSize &size)
{
    try {
        buffer.tCreate(unsigned(size.width()) * unsigned(size.height()), Helper::eCP_ON_CREATE);
    } catch (const std::bad_alloc &) {
        // Running out of memory becomes a skipped render here instead of an exception that leaves
        // the update.
        return nullptr;
    }
    return buffer.HandleClearPolicy();
}

// The rendered buffer as the label's picture. The pixels are opaque, so they are taken
// as RGB32; the copy matters, because a pixmap made from an image over foreign memory
// keeps pointing at that memory, and the buffer is written again by the next render and
// moves when it grows.
void ShowBuffer(QLabel *label, uint *pixels, const QSize &size)
{
    const QImage picture(reinterpret_cast<uchar *>(pixels), size.width(), size.height(), size.width() * 4,
                         QImage::Format_RGB32);
    QImage copy = picture.copy();
    CThreadSafePixmap pixmap(&copy);
    // A null pixmap would empty the label, so after a failed conversion the picture before it
    // stays.
    if (!pixmap.m_Pixmap.isNull())
        label->setPixmap(pixmap.m_Pixmap);
}

} // namespace

// ---- Frame view

CSequenceImageLabel::CSequenceImageLabel(CSequencePlayer *player, QWidget *parent)
    : GUI::CBaseLabel(parent), m_pPlayer(player)
{
    SetBorderWidth(kLabelBorder);
    setMouseTracking(true);
}

void CSequenceImageLabel::UpdateImage()
{
    // Cleared first, so that a return before the new rectangle is known leaves no picture area and
    // paintEvent draws only the border. A return further down keeps the older pixmap, which is
    // then drawn into the new rectangle.
    m_ImageRect = QRectF();
    const QRectF area = GetImageRect();
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(area.width() > 0.0 && area.height() > 0.0))
        return;
    const ISequenceFrameSource &frames = m_pPlayer->FrameSource();
    const QSize frameSize = frames.FrameSize();
    if (frameSize.isEmpty())
        return;
    const QSizeF fitted = Helper::FitToAspectRatio(area.size(), QSizeF(frameSize), 0);
    // Centres the fitted picture in the area: 900 by 600 inside 1000 by 600 starts 50 pixels from
    // the left. std::max keeps a fitted size slightly above the area from moving the picture over
    // the border.
    m_ImageRect =
        QRectF(area.x() + std::max(0.0, area.width() - fitted.width()) / 2.0,
               area.y() + std::max(0.0, area.height() - fitted.height()) / 2.0, fitted.width(), fitted.height());
    const QSize output = fitted.toSize();
    if (output.isEmpty())
        return;
    uint *pixels = PictureBuffer(m_Pixels, output);
    if (!pixels || !m_pPlayer->IsFramePairValid())
        return;

    const SSequenceFramePair &pair = m_pPlayer->FramePair();
    const uint16_t *imageA = frames.FrameImage(pair.m_iFirst), *imageB = frames.FrameImage(pair.m_iSecond);
    const uint16_t *weightA = frames.FrameWeightPlane(pair.m_iFirst),
                   *weightB = frames.FrameWeightPlane(pair.m_iSecond);
    const int16_t *deGhostA = frames.FrameDeGhostPlane(pair.m_iFirst);
    const int16_t *deGhostB = frames.FrameDeGhostPlane(pair.m_iSecond);
    // The blend reads the image, weight and ghost planes of both frames, so one missing plane is
    // enough to skip the render.
    if (!imageA || !imageB || !weightA || !weightB || !deGhostA || !deGhostB)
        return;
    const SSequencePlayerSettings &settings = m_pPlayer->Settings();
    // Only a result of 0 counts as a finished picture. On any other the buffer is not shown and
    // the label keeps its pixmap.
    if (MP_UI_RenderExposureBlend(frameSize.width(), frameSize.height(), imageA, weightA, deGhostA, imageB, weightB,
                                  deGhostB, output.width(), output.height(), pixels, pair.m_fFraction,
                                  settings.m_fWeight, 1, settings.m_bBlend ? 1 : 0) == 0)
        ShowBuffer(this, pixels, output);
}

void CSequenceImageLabel::OnShowFileName(bool bState)
{
    // Entering the picture and the slot can both ask for the same state; only a change costs a
    // repaint.
    if (bState == m_bShowFileName)
        return;
    m_bShowFileName = bState;
    repaint();
}

void CSequenceImageLabel::enterEvent(QEnterEvent *event)
{
    OnShowFileName(true);
    GUI::CBaseLabel::enterEvent(event);
}

void CSequenceImageLabel::leaveEvent(QEvent *event)
{
    OnShowFileName(false);
    GUI::CBaseLabel::leaveEvent(event);
}

void CSequenceImageLabel::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap();
    if (!Helper::IsValidPixmap(&picture))
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    GUI::DrawStyleBorder(this, &painter);
    if (m_ImageRect.width() > 0.0 && m_ImageRect.height() > 0.0) {
        // The target rectangle stretches the pixmap when their sizes differ, for example when the
        // label was resized but the last render was skipped.
        painter.drawPixmap(m_ImageRect.toRect(), picture);
        if (m_bShowFileName)
            DrawFileName(painter);
    }
}

QString CSequenceImageLabel::FileNameText() const
{
    if (!m_pPlayer->IsFramePairValid())
        return QString();
    const SSequenceFramePair &pair = m_pPlayer->FramePair();
    // A fraction below 0.5 names the first image; exactly 0.5 already names the second.
    return m_pPlayer->FrameSource().FrameFileName(pair.m_fFraction < 0.5f ? pair.m_iFirst : pair.m_iSecond);
}

void CSequenceImageLabel::DrawFileName(QPainter &painter)
{
    const QRect contents = contentsRect();
    if (contents.isEmpty() || !m_pPlayer->IsFramePairValid())
        return;
    const QString name = FileNameText();
    painter.save();
    // paintEvent works in Source mode, which would not blend the soft edges of the letters with
    // the picture. The save and restore around this keep the change, the font and the pen local.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(16);
    painter.setFont(font);
    const QRect text = contents.adjusted(16, 16, -16, -16);
    const int alignment = Qt::AlignBottom | Qt::AlignHCenter;
    painter.setPen(QColor(46, 46, 46));
    // A dark copy one pixel to the right and down keeps the white name readable on bright
    // pictures.
    painter.drawText(text.translated(1, 1), alignment, name);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(text, alignment, name);
    painter.restore();
}

// ---- Timeline

CSequenceTimelineLabel::CSequenceTimelineLabel(CSequencePlayer *player, QWidget *parent)
    : GUI::CBaseLabel(parent), m_pPlayer(player)
{
    SetBorderWidth(kLabelBorder);
    setMouseTracking(false);
}

void CSequenceTimelineLabel::UpdateTimeline()
{
    m_StripRect = QRectF();
    const QRectF area = GetImageRect();
    if (!(area.width() > 0.0 && area.height() > 0.0))
        return;
    // The rectangle follows the label on every update, even when the strip is not rebuilt;
    // paintEvent then stretches the existing strip into it.
    m_StripRect = area;
    const QSize output = area.size().toSize();
    uint *pixels = output.isEmpty() ? nullptr : PictureBuffer(m_Pixels, output);

    if (m_bRebuildStrip && pixels) {
        const ISequenceFrameSource &frames = m_pPlayer->FrameSource();
        const int count = frames.FrameCount();
        const QSize frameSize = frames.FrameSize();
        // A strip needs at least two frames and a known frame size; otherwise the previous one
        // stays.
        if (count >= 2 && !frameSize.isEmpty()) {
            std::vector<const uint16_t *> images(size_t(count), nullptr);
            for (int n = 0; n < count; ++n)
                images[size_t(n)] = frames.FrameImage(n);
            if (MP_UI_RenderFilmStrip(frameSize.width(), frameSize.height(), output.width(), output.height(), count,
                                      images.data(), pixels, m_pPlayer->Settings().m_bBlend ? 1 : 0) == 0)
                ShowBuffer(this, pixels, output);
        }
    }
    // The mark is cleared whether or not a strip was made, so one mark means one attempt. An empty
    // area has already returned above and keeps the mark for a later update.
    m_bRebuildStrip = false;
    update();
}

void CSequenceTimelineLabel::OnUpdateTimeline()
{
    std::printf("CSequenceTimelineLabel::OnUpdateTimeline:\n");
    std::fflush(stdout);
    // Only marks the strip. Rendering waits for the next UpdateTimeline, so several marks before
    // it cost one rebuild.
    m_bRebuildStrip = true;
}

float CSequenceTimelineLabel::GetPlayheadX() const
{
    if (!(m_StripRect.width() > 0.0 && m_StripRect.height() > 0.0))
        return -1.0f;
    const float left = float(m_StripRect.x()), width = float(m_StripRect.width());
    // The position is a fraction of the strip: 0.25 on a strip that starts at 3 and is 400 wide
    // gives column 103. The clamp holds the head on the strip for positions outside 0 to 1.
    return std::clamp(left + m_pPlayer->Settings().m_fPosition * width, left, left + width);
}

void CSequenceTimelineLabel::DrawPlayhead(QPainter &painter)
{
    const float x = GetPlayheadX();
    // GetPlayheadX answers -1 when there is no strip, and then no line is drawn.
    if (x < 0.0f)
        return;
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawLine(QPointF(x, m_StripRect.top()), QPointF(x, m_StripRect.top() + m_StripRect.height()));
}

void CSequenceTimelineLabel::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap();
    if (!Helper::IsValidPixmap(&picture))
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    GUI::DrawStyleBorder(this, &painter);
    if (m_StripRect.width() > 0.0 && m_StripRect.height() > 0.0)
        painter.drawPixmap(m_StripRect.toRect(), picture);
    // Drawn over the strip at paint time and not into the pixmap, so moving the head needs only a
    // repaint.
    DrawPlayhead(painter);
}

float CSequenceTimelineLabel::RelativePosition(float x) const
{
    if (!(m_StripRect.width() > 0.0))
        return 0.0f;
    // The reverse of GetPlayheadX: column 103 on a strip from 3 with a width of 400 gives 0.25.
    // Columns left or right of the strip give 0 or 1.
    return std::clamp((x - float(m_StripRect.x())) / float(m_StripRect.width()), 0.0f, 1.0f);
}

void CSequenceTimelineLabel::mousePressEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    // The border around the strip neither seeks nor starts a drag.
    if (m_StripRect.width() > 0.0 && m_StripRect.height() > 0.0 && m_StripRect.toRect().contains(position.toPoint())) {
        m_bDragging = true;
        emit SigSequencePosRel(RelativePosition(float(position.x())));
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

void CSequenceTimelineLabel::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget when the mouse leaves it, so a drag goes on
    // outside the strip and the clamp in RelativePosition holds it at the ends.
    if (m_bDragging)
        emit SigSequencePosRel(RelativePosition(float(event->position().x())));
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CSequenceTimelineLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared on every release, wherever the mouse is, so later moves do not seek.
    m_bDragging = false;
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CSequenceTimelineLabel::enterEvent(QEnterEvent *event)
{
    // The timeline has no caption of its own; it only signals that the name should be shown, and
    // leaveEvent takes that back.
    emit SigShowFileName(true);
    GUI::CBaseLabel::enterEvent(event);
}

void CSequenceTimelineLabel::leaveEvent(QEvent *event)
{
    emit SigShowFileName(false);
    GUI::CBaseLabel::leaveEvent(event);
}
