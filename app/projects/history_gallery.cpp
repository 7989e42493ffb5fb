// One frame of the history viewer's gallery: a background gradient, a curved row of up to
// eleven thumbnails with faint mirror images, the details of the entry under the mouse
// fading in, and the position bar. Positions and sizes are single precision throughout;
// the frame is drawn into the engine's shared scratch buffer, which every frame reuses.

#include "projects/history_view.h"

#include "core/engine_buffers.h"
#include "core/engine_timer.h"
#include "core/scalar_math.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/thread_safe_pixmap.h"

#include <QFileInfo>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace
{

// The thumbnail lies beside the entry file, and its name is derived from the entry's:
// "a/hist_12.ini" gives "a/image_12.png". Only the file name is rewritten, so a folder with
// "hist_" in its name is left alone.
QString ThumbnailPathOf(const QString &entryPath)
{
    const QFileInfo info(entryPath);
    QString name = info.fileName();
    name.replace(QStringLiteral("hist_"), QStringLiteral("image_"));
    name.replace(QStringLiteral(".ini"), QStringLiteral(".png"));
    return info.path() + QLatin1Char('/') + name;
}

// Text that does not parse as hexadecimal gives 0, hence black. The mask drops a possible alpha
// byte, since FillBackground sets its own.
uint32_t StyleColor(const char *placeholder)
{
    return GUI::ReplaceStyleTags(QString::fromLatin1(placeholder)).toUInt(nullptr, 16) & 0xFFFFFFu;
}

// Rows above the middle in c1, then a gradient towards c2 at the bottom.
void FillBackground(uint32_t *pixels, int width, int height, uint32_t c1, uint32_t c2)
{
    const int half = height / 2;
    const auto channel = [](uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); };
    for (int y = 0; y < height; ++y) {
        uint32_t colour = c1;
        // A height of 1 halves to 0, and the second test then keeps the division below from
        // dividing by zero.
        if (y >= half && half > 0) {
            colour = 0;
            for (int shift : {16, 8, 0}) {
                const int a = channel(c1, shift), b = channel(c2, shift);
                // Signed arithmetic is needed because b may be smaller than a. With height 200, a
                // = 40 and b = 60, row 150 gets 40 + 50 * 20 / 100 = 50; dividing first would lose
                // the small steps.
                colour |= uint32_t(a + (y - half) * (b - a) / half) << shift;
            }
        }
        std::fill(pixels + size_t(y) * width, pixels + size_t(y + 1) * width, 0xFF000000u | colour);
    }
}

} // namespace

// The weight is a parabola, 1 in the middle and 0 at the left and right edges, and it drives
// spacing, height and size together. For w = 1200, h = 600, j = 1 and frac = 0, x starts at 800,
// the weight is 0.889, the outward push moves x to about 889 and the baseline is 380. Beyond three
// steps from the middle the weight turns negative and the scale falls to its lower limit. The
// image height must not be 0, so calcView skips null images first.
HDRHistoryView::SPlacement HDRHistoryView::PlaceThumbnail(int j, float frac, int galleryWidth, int galleryHeight,
                                                          int imageWidth, int imageHeight)
{
    const float w = float(galleryWidth), h = float(galleryHeight);
    const float c = w * 0.5f;
    float x = (float(j) - frac) * w / 6.0f + c;
    const float d = x - c;
    const float weight = 1.0f - (d / c) * (d / c);
    x = x + d * weight * 0.5f;
    const float baseline = h * weight * 0.15f + h * 0.5f;
    const float aspect = float(imageWidth) / float(imageHeight);
    // Evens out the visual size of different formats: 4:3 gives 1, a square about 1.07 and 16:9
    // about 0.93.
    const float p = MP_ClampF(std::pow(1.3333334f / aspect, 0.25f), 0.5f, 1.5f);
    const float scale = MP_ClampF(p * 2.59f * weight * w / 3000.0f, 0.001f, 999.0f);
    return {x, weight, baseline, scale};
}

// Cuts the middle out, so that the start of a path and the file name at its end both stay
// readable. A width of 1400 allows 100 characters; a longer title keeps 48 from each end.
QString HDRHistoryView::ShortTitle(const QString &title, int galleryWidth)
{
    const int limit = galleryWidth / 14;
    if (title.size() <= limit)
        return title;
    const int keep = std::max(3, limit / 2 - 2);
    return title.left(keep) + QStringLiteral(" ... ") + title.right(keep);
}

int HDRHistoryView::findCachedImage(const QString &path) const
{
    for (int slot = kCacheSlots - 1; slot >= 0; --slot)
        if (m_Cache[slot].path == path)
            return slot;
    return -1;
}

// Returns the slot that holds the picture, loading it on the calling thread if needed. The slot
// may be given to another path by a later call, so use the image before asking for the next one.
int HDRHistoryView::getCachedImage(const QString &path)
{
    int slot = findCachedImage(path);
    if (slot >= 0)
        return slot;
    for (int i = 0; i < kCacheSlots && slot < 0; ++i)
        if (m_Cache[i].path.isEmpty())
            slot = i;
    if (slot < 0) {
        // With no slot free, slots are reused in turn. The counter moves only here, so the first
        // one replaced after a clear is slot 0, which was also filled first.
        slot = m_iNextSlot;
        m_iNextSlot = (m_iNextSlot + 1) % kCacheSlots;
    }
    // A file that fails to load keeps its slot with an empty image and is not tried again.
    m_Cache[slot].image = QImage(path);
    m_Cache[slot].path = path;
    return slot;
}

// An empty path is what marks a slot as free, so the path has to go together with the image.
void HDRHistoryView::clearImageCache()
{
    for (SCacheSlot &slot : m_Cache) {
        slot.path.clear();
        slot.image = QImage();
    }
    m_iNextSlot = 0;
}

void HDRHistoryView::DrawDetails(QImage &frame, const QString &entry, int index, int count)
{
    const int w = m_iWidth, h = m_iHeight;
    QString title = m_pEntries->GetHistoryEntryProjectPath(entry);
    if (title.isEmpty()) {
        const QStringList images = m_pEntries->GetHistoryEntryImagePaths(entry);
        // value(0) gives an empty string for an entry without images, where at(0) would be out of
        // range.
        title = images.value(0);
        const int imageCount = m_pEntries->GetHistoryEntryImageCount(entry);
        if (imageCount >= 2)
            title += QStringLiteral(" (+%1)").arg(imageCount - 1);
    }
    title = ShortTitle(title, w);
    // The comparison uses the shortened title because that is what m_sTitle holds. While it stays
    // the same, the opacity grows with the last frame's drawing time: 20 ms adds 0.1. Another
    // title starts again from 0.
    if (title == m_sTitle) {
        m_fTitleOpacity = MP_ClampF(m_fTitleOpacity + m_pGalleryLabel->m_fLastDrawMs * 0.005f, 0.0f, 1.0f);
    } else {
        m_sTitle = title;
        m_fTitleOpacity = 0.0f;
    }

    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font(QStringLiteral("Arial"), w / 240 + 12);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 240));
    painter.setOpacity(m_fTitleOpacity);
    const auto line = [&](float f, const QString &text) {
        painter.drawText(QRect(0, int(f * float(h)), w, int(0.05f * float(h))), Qt::AlignCenter, text);
    };
    line(0.03f, tr("Eintrag") + QStringLiteral(" %1 / %2").arg(index + 1).arg(count));
    line(0.08f, m_sTitle);
    const int width = m_pEntries->GetHistoryEntryWidth(entry);
    const int height = m_pEntries->GetHistoryEntryHeight(entry);
    if (width >= 1 && height >= 1)
        line(0.13f, tr("Auflösung") + QString::asprintf(": %d x %d ", width, height) +
                        QString::asprintf(" - %.2f ", double(float(width) * float(height) / 1000000.0f)) +
                        tr("Megapixel"));
    const QString camera = m_pEntries->GetHistoryEntryCameraData(entry);
    if (!camera.isEmpty() && !camera.contains(QStringLiteral("unknown"), Qt::CaseInsensitive))
        line(0.85f, tr("Kameradaten") + QStringLiteral(": ") + camera);
    line(0.90f, tr("Hinzugefügt") + QStringLiteral(": ") + m_pEntries->GetHistoryEntryDateTime(entry));
}

// Runs once per timer tick, and also from showEvent to measure the drawing time. It moves the
// shown position towards the target, draws the frame, and leaves the hovered entry and the bar's
// area behind for doubleClick and mousePressed.
void HDRHistoryView::calcView()
{
    const double stamp = MP_GetTimeStamp();
    const int w = m_iWidth, h = m_iHeight;
    auto *pixels = static_cast<uint32_t *>(MP_GetScratchBuffer(uint64_t(w) * uint64_t(h) * 4));

    const int kind = ImagesShown() ? 0 : 1;
    const float last = m_fLastIndex[kind];
    float &target = m_fTarget[kind];
    float &shown = m_fShown[kind];
    if (m_pAutomaticButton->isChecked()) {
        // Phase 0 aims at the last entry and phase 0.5 at the first. Dividing the step by the last
        // index keeps the pace steady, about 4.3 seconds of cycle per entry; the lower limit of 1
        // avoids a division by zero.
        target = (std::cos(6.2831855f * m_fAutoPhase) + 1.0f) * 0.5f * last;
        m_fAutoPhase += (m_fSyncTime / 30.0f * 0.007f) / std::max(1.0f, last);
        if (m_fAutoPhase > 1.0f)
            m_fAutoPhase -= 1.0f;
    }
    // Each frame closes a share of the gap, scaled by the frame time so the speed does not depend
    // on it. At 33.33 ms the share is about 0.11: from 10 towards 20 the next position is 11.1.
    shown = shown - (shown - target) * m_fSyncTime / 30.0f * 0.1f;
    shown = MP_ClampF(shown, 0.0f, last);

    const QStringList list = CurrentList();
    const int count = int(list.size());
    const float g = shown;
    QString hovered;

    if (pixels && w > 0 && h > 0) {
        // The image wraps the scratch pixels without copying them, so FillBackground and the
        // painters write to the same memory.
        QImage frame(reinterpret_cast<uchar *>(pixels), w, h, w * 4, QImage::Format_RGB32);
        FillBackground(pixels, w, h, StyleColor("STYLE_BACKGROUND"), StyleColor("STYLE_BACKGROUND+6"));

        const QPoint mouse = m_pGalleryArea->CurrentPosition();
        int hoveredIndex = -1;
        {
            // The block ends this painter before DrawDetails opens its own, as an image takes one
            // active painter at a time.
            QPainter painter(&frame);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // Position 7.3 puts entry 7 at j = 0 and shifts the whole row left by 0.3 of a step.
            const int whole = int(std::trunc(g));
            const float frac = g - std::trunc(g);
            for (int j = -5; j <= 5; ++j) {
                const int i = whole + j;
                if (i < 0 || i >= count)
                    continue;
                const QImage &image = m_Cache[getCachedImage(ThumbnailPathOf(list.at(i)))].image;
                if (image.isNull())
                    continue;
                const SPlacement place = PlaceThumbnail(j, frac, w, h, image.width(), image.height());
                const int sw = int(float(image.width()) * place.scale);
                const int sh = int(float(image.height()) * place.scale);
                const int left = int(place.x - float(sw) * 0.5f);
                const int top = int(place.baseline - float(sh));
                float opacity = 0.75f - (1.0f - place.weight) * 0.7f;
                // The right and bottom edges are exclusive. Where thumbnails overlap, the later
                // index wins, which is also the one painted on top.
                if (left <= mouse.x() && mouse.x() < int(place.x + float(sw) * 0.5f) && top <= mouse.y() &&
                    mouse.y() < int(place.baseline)) {
                    hoveredIndex = i;
                    hovered = list.at(i);
                    opacity = 1.0f;
                }
                if (sw <= 0 || sh <= 0)
                    continue;
                const QImage scaled = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                painter.setOpacity(opacity);
                painter.drawImage(left, top, scaled);
                const int mirrorHeight = int(float(sh) * 0.5f);
                if (mirrorHeight > 0) {
                    painter.setOpacity(0.09f - (1.0f - place.weight) * 0.085f);
                    const QImage mirror = scaled.scaled(sw, mirrorHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                              .mirrored(false, true);
                    painter.drawImage(left, int(place.weight * 40.0f + place.baseline), mirror);
                }
            }
        }

        // Forgetting the title makes the details fade in afresh when the mouse returns to the same
        // entry.
        if (hoveredIndex < 0) {
            m_sTitle.clear();
            m_fTitleOpacity = 0.0f;
        } else {
            DrawDetails(frame, list.at(hoveredIndex), hoveredIndex, count);
        }

        QPainter painter(&frame);
        const QColor white(255, 255, 255, 240);
        if (count == 0) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            QFont font(QStringLiteral("Arial"), 24);
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(white);
            painter.drawText(QRect(0, int(0.45f * float(h)), w, int(0.1f * float(h))), Qt::AlignCenter,
                             tr("keine Einträge gefunden"));
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QFont font = painter.font();
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(white);
        painter.setBrush(white);
        const int barY = int(0.98f * float(h));
        painter.setOpacity(0.5);
        painter.drawLine(0, barY, w, barY);
        painter.setOpacity(1.0);
        // A single entry has no range to show, and count - 1 would be a zero divisor.
        if (count >= 2)
            painter.drawEllipse(QRect(int(float(w - 11) * g / float(count - 1)) + 1, barY - 3, 6, 6));
        painter.end();
        // The clickable strip is taller than the drawn line, so it is easy to hit: for h = 600 it
        // runs from about 566 to 610.
        m_iBarX0 = 0;
        m_iBarY0 = int(0.96f * float(h)) - 10;
        m_iBarX1 = w;
        m_iBarY1 = h + 10;

        CThreadSafePixmap pixmap(&frame);
        CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
        m_pGalleryLabel->setPixmap(pixmap.m_Pixmap);
    }
    // Stored on every pass, so it becomes empty when the mouse is over no thumbnail or nothing was
    // drawn.
    m_sHoveredEntryPath = hovered;
    m_pGalleryLabel->m_fLastDrawMs = float(MP_GetElapsedMs(stamp));
}
