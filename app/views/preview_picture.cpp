/*
 * Paints a pixmap at any scene size from one scaled rectangle that is kept between calls. Paint
 * calls Source first, which drops the halved copies and the kept rectangle when the pixmap's key
 * has changed, and then Render if the kept rectangle does not serve. Render relies on that order,
 * because it reads the first level and divides by the scene's size without checking either. An
 * empty m_CacheRect means that nothing usable is kept.
 */
#include "views/preview_picture.h"

#include "views/picture_scaling.h"

#include <QPainter>

#include <algorithm>

namespace {

const uint32_t *pixels(const QImage &image)
{
    return reinterpret_cast<const uint32_t *>(image.constBits());
}

int rowLength(const QImage &image)
{
    // The scaling functions count rows in pixels, and every image here has 4 bytes per pixel.
    return int(image.bytesPerLine() / 4);
}

} // namespace

const QImage &CPreviewPicture::Source(const QPixmap &pixmap)
{
    if (pixmap.cacheKey() != m_iSourceKey || m_Levels.empty()) {
        m_iSourceKey = pixmap.cacheKey();
        m_Levels.clear();
        // The kept rectangle was scaled from the previous picture; emptying it forces a new render
        // even at the same scene size.
        m_CacheRect = QRect();
        // Raster pixmaps hand out their image without a copy; other formats become the
        // 32-bit layouts the scaler reads.
        QImage image = pixmap.toImage();
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        m_Levels.push_back(std::move(image));
    }
    return m_Levels.front();
}

int CPreviewPicture::MakeLevel(int level)
{
    while (int(m_Levels.size()) <= level) {
        const QImage &larger = m_Levels.back();
        // Rounding up keeps the last odd column and row and stops at 1 instead of 0: a width of 5
        // becomes 3, then 2, then 1.
        QImage halved((larger.width() + 1) / 2, (larger.height() + 1) / 2, larger.format());
        if (halved.isNull())
            break; // no memory for it: the larger copy serves, sampled less smoothly
        MP_MT_HalvePictureARGB32(larger.width(), larger.height(), rowLength(larger), pixels(larger),
                                 rowLength(halved), reinterpret_cast<uint32_t *>(halved.bits()));
        // This can move the vector's images, so `larger` must not be used after it; each pass
        // fetches it again.
        m_Levels.push_back(std::move(halved));
    }
    return std::min(level, int(m_Levels.size()) - 1);
}

void CPreviewPicture::Paint(QPainter &painter, const QPixmap &pixmap, QSize scene, QRect exposed, QRect visible,
                            bool smooth, bool grey)
{
    const QRect sceneRect(QPoint(0, 0), scene);
    // An empty scene makes this empty too, which keeps zero sizes away from the ratios in Render.
    exposed &= sceneRect;
    if (exposed.isEmpty() || Source(pixmap).isNull())
        return;
    const bool cached = !m_CacheRect.isEmpty() && m_CacheScene == scene && m_bCacheSmooth == smooth &&
                        m_bCacheGrey == grey && m_CacheRect.contains(exposed);
    if (!cached) {
        m_CacheScene = scene;
        m_bCacheSmooth = smooth;
        m_bCacheGrey = grey;
        const int marginX = visible.width() / 4;
        const int marginY = visible.height() / 4;
        // With 1000 by 800 on screen the margins are 250 and 200, so up to 1500 by 1200 is scaled
        // and small pans are served from it.
        QRect target = visible.adjusted(-marginX, -marginY, marginX, marginY) & sceneRect;
        if (!target.contains(exposed))
            target = exposed; // a paint beyond the screen, such as a grab of the whole label
        Render(target);
        if (m_CacheRect.isEmpty())
            return;
    }
    // The source rectangle counts from the kept part's corner: scene column 2100 is column 350
    // when that part starts at 1750.
    painter.drawImage(exposed.topLeft(), m_Cache, exposed.translated(-m_CacheRect.topLeft()));
}

void CPreviewPicture::Render(QRect target)
{
    const QImage::Format format = m_Levels.front().format();
    const double ratioX = double(m_Levels.front().width()) / double(m_CacheScene.width());
    const double ratioY = double(m_Levels.front().height()) / double(m_CacheScene.height());
    // Smooth reductions by 2 or more sample the halved copy at which the reduction
    // left is below 2, where four neighbours still cover every source pixel.
    int level = 0;
    if (m_bCacheSmooth) {
        // The smaller ratio decides, so neither direction is halved further than it is reduced. A
        // ratio of 6 goes to 3 and 1.5, which gives level 2 with 1.5 left for the scaler.
        for (double r = std::min(ratioX, ratioY); r >= 2.0; r /= 2.0)
            ++level;
    }
    level = MakeLevel(level);
    const QImage &sampled = m_Levels[size_t(level)];
    const double levelScale = double(int64_t(1) << level);

    if (m_Cache.size() != target.size() || m_Cache.format() != format)
        m_Cache = QImage(target.size(), format);
    if (m_Cache.isNull()) {
        // Without memory the rectangle is emptied, so Paint draws nothing and the next paint tries
        // again.
        m_CacheRect = QRect();
        return;
    }
    MP_MT_RenderScaledPictureARGB32(sampled.width(), sampled.height(), rowLength(sampled), pixels(sampled),
                                    ratioX / levelScale, ratioY / levelScale, target.x(), target.y(),
                                    target.width(), target.height(), rowLength(m_Cache),
                                    reinterpret_cast<uint32_t *>(m_Cache.bits()), m_bCacheSmooth ? 1 : 0,
                                    m_bCacheGrey ? 1 : 0);
    m_CacheRect = target;
}
