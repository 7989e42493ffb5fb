/*
 * Turns the owner's result pictures into small 32-bit pictures that the paint handlers draw. Each
 * UpdatePicture fills a pixel buffer and wraps it in a QImage that neither copies nor owns the
 * pixels, so buffer and image must be replaced together. Neither schedules a repaint; that is left
 * to the caller. The radar view also exchanges positions as fractions of the picture: a zoom area
 * comes in to be outlined, and a centre goes out when the left button is pressed or dragged.
 */
#include "colormodule/overview_pictures.h"

#include "colormodule/zoom_image.h"
#include "core/resample.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "views/display_conversion.h"
#include "views/histogram_rendering.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace ColorModule
{

CRadarImage::CRadarImage(IZoomImageOwner *owner, QWidget *parent) : GUI::CBaseLabel(parent), m_pOwner(owner) {}

bool CRadarImage::UpdatePicture()
{
    const SImageView source = m_pOwner->ProgramResult();
    const QRectF contents = GetContentsRectF();
    if (!source.IsValid() || contents.isEmpty())
        return false;
    const QSize fitted = Helper::FitToAspectRatio(contents.size(), QSizeF(source.width, source.height), 0).toSize();
    // toSize rounds, so a very long picture can lose a side: 1000 by 2 fitted to a width of 100 is
    // 0.2 high and rounds to 0.
    if (fitted.width() < 1 || fitted.height() < 1)
        throw Helper::CExceptionInvalidParameter();
    // The resampled picture lives only for this call.
    Helper::CRGB48Buffer scaled;
    scaled.Create(fitted, Helper::eCP_ON_CREATE);
    m_PictureBuffer.Create(fitted, Helper::eCP_ON_CREATE);
    quint16 *scaledPixels = scaled.HandleClearPolicy();
    quint32 *picture = m_PictureBuffer.HandleClearPolicy();
    MP_MT_ResampleRGB16(float(fitted.width()), float(fitted.height()), float(fitted.width()), float(source.width),
                        float(source.height), 0.0f, 0.0f, float(source.width), float(source.height), source.data,
                        scaledPixels);
    MP_UI_ConvertRGB48ToARGB32(fitted.width(), fitted.height(), scaledPixels, picture);
    m_Picture = QImage(reinterpret_cast<uchar *>(picture), fitted.width(), fitted.height(), 4 * fitted.width(),
                       QImage::Format_RGB32);
    // Needs the new m_Picture, whose size sets the aspect ratio.
    UpdatePictureRect();
    return true;
}

// Starts from an empty rectangle so that an early return also turns off painting and zoom
// dragging. A 100 by 100 picture in a 200 by 100 area gets a margin of 50 on the left.
void CRadarImage::UpdatePictureRect()
{
    m_PictureRect = QRectF();
    const QRectF r = GetImageRect();
    if (r.isEmpty() || m_Picture.isNull())
        return;
    const QSizeF size = Helper::FitToAspectRatio(r.size(), QSizeF(m_Picture.size()), 0);
    m_PictureRect = QRectF(r.topLeft() + QPointF(std::max(r.width() - size.width(), 0.0) / 2.0,
                                                 std::max(r.height() - size.height(), 0.0) / 2.0),
                           size);
}

void CRadarImage::OnSetZoomArea(QRectF area)
{
    m_ZoomArea = area;
    update();
}

void CRadarImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), QColor(0, 0, 0));
    if (m_Picture.isNull() || m_PictureRect.isEmpty())
        return;
    painter.drawImage(m_PictureRect, m_Picture);
    if (m_ZoomArea.isEmpty())
        return;
    // The zoom view's visible part, in picture coordinates.
    const QRectF marked(m_PictureRect.x() + m_ZoomArea.x() * m_PictureRect.width(),
                        m_PictureRect.y() + m_ZoomArea.y() * m_PictureRect.height(),
                        m_ZoomArea.width() * m_PictureRect.width(), m_ZoomArea.height() * m_PictureRect.height());
    painter.setPen(QPen(QColor(255, 255, 255), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so moving it half a pixel inwards keeps its full width
    // inside the marked area.
    painter.drawRect(marked.adjusted(0.5, 0.5, -0.5, -0.5));
}

void CRadarImage::resizeEvent(QResizeEvent *event)
{
    GUI::CBaseLabel::resizeEvent(event);
    // The existing picture is stretched to the new rectangle until UpdatePicture resamples it.
    UpdatePictureRect();
}

// With the picture at x 50 and 100 wide, a press at 75 sends 0.25. Drags beyond the picture send
// values below 0 or above 1.
void CRadarImage::MoveZoomCentre(const QPointF &p)
{
    if (m_PictureRect.isEmpty())
        return;
    emit SigSetZoomCenter(QPointF((p.x() - m_PictureRect.x()) / m_PictureRect.width(),
                                  (p.y() - m_PictureRect.y()) / m_PictureRect.height()));
}

void CRadarImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        MoveZoomCentre(event->position());
    GUI::CBaseLabel::mousePressEvent(event);
}

void CRadarImage::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() is NoButton; the held buttons are in buttons().
    if (event->buttons() & Qt::LeftButton)
        MoveZoomCentre(event->position());
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CRadarImage::wheelEvent(QWheelEvent *event)
{
    emit SigWheel(event->angleDelta().y());
    event->accept();
}

CHistogrammImage::CHistogrammImage(IZoomImageOwner *owner, QWidget *parent) : GUI::CBaseLabel(parent), m_pOwner(owner)
{
}

bool CHistogrammImage::UpdatePicture()
{
    const SImageView result = m_pOwner->ModuleResult();
    if (!result.IsValid())
        return false;
    const int w = width();
    const int h = height();
    if (w < 1 || h < 1)
        throw Helper::CExceptionInvalidParameter();
    m_PictureBuffer.Create(QSize(w, h), Helper::eCP_ON_CREATE);
    quint32 *picture = m_PictureBuffer.HandleClearPolicy();
    std::memset(picture, 0, size_t(w) * size_t(h) * sizeof(quint32));
    if (MP_UI_RenderHistogram(result.data, picture, w, result.width, result.height, w, h, 1, 1, 1, 1, 0, 1) != 0)
        return false;
    m_Picture = QImage(reinterpret_cast<uchar *>(picture), w, h, 4 * w, QImage::Format_RGB32);
    return true;
}

void CHistogrammImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawn unscaled from the corner, so after a resize the picture keeps its old size until
    // UpdatePicture runs again.
    if (!m_Picture.isNull())
        painter.drawImage(QPoint(0, 0), m_Picture);
}

} // namespace ColorModule
