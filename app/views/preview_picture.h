#pragma once
// The central view's picture as the label shows it: the pixmap scaled to the label's
// size, kept between paints. Only the part around what the user sees is scaled (the
// label of a zoomed 24-megapixel picture can be far larger than the screen), so a pan
// within that part only copies pixels, and a zoom scales no more than the screen's worth.
// Strong reductions sample halved copies of the picture, made once per picture, so that
// smooth drawing never reads more than about four source pixels per screen pixel.

#include <QImage>
#include <QPixmap>
#include <QRect>

#include <vector>

class QPainter;

class CPreviewPicture
{
public:
    // The pixmap as a 32-bit image, made once per pixmap; null for a null pixmap.
    const QImage &Source(const QPixmap &pixmap);

    // Draws the rectangle `exposed` of the pixmap scaled to `scene` (label coordinates)
    // with the painter's current composition mode. `visible` is the part of the label on
    // screen: what has to be scaled anew covers it with a margin of a quarter of its size
    // on each side. smooth chooses bilinear sampling over nearest pixels; grey paints
    // every pixel as the grey (11 R + 16 G + 5 B) / 32.
    void Paint(QPainter &painter, const QPixmap &pixmap, QSize scene, QRect exposed, QRect visible, bool smooth,
               bool grey);

    // The part of the scene the last paints left scaled (for tests and diagnostics).
    QRect CachedRect() const { return m_CacheRect; }

private:
    // Makes the copies of the picture halved up to `level` times (0 is the picture) and
    // returns the deepest one there is.
    int MakeLevel(int level);
    void Render(QRect target);

    qint64 m_iSourceKey = 0;
    std::vector<QImage> m_Levels;
    QImage m_Cache;
    QRect m_CacheRect;
    QSize m_CacheScene;
    bool m_bCacheSmooth = false;
    bool m_bCacheGrey = false;
};
