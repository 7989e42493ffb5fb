#pragma once
// The two small views beside the colour module's zoom view: the overview (radar) picture
// of the whole result, on which the zoom view's visible area is marked and moved, and the
// histogram of the module's result.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/image_buffers.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

namespace ColorModule
{

class IZoomImageOwner;

class CRadarImage : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CRadarImage(IZoomImageOwner *owner, QWidget *parent = nullptr);

    // Rebuilds the picture from the program's current result (update flag 8); keeps the
    // last picture while there is none (false). Throws Helper::CExceptionInvalidParameter
    // when the picture would have no size.
    bool UpdatePicture();
    // Centres the picture, fitted, in the image rectangle.
    void UpdatePictureRect();

    const QImage &Picture() const { return m_Picture; }
    QRectF PictureRect() const { return m_PictureRect; }
    QRectF ZoomArea() const { return m_ZoomArea; }

signals:
    void SigUpdate(uint flags);
    void SigWheel(int delta);
    void SigSetZoomCenter(QPointF centreRel);

public slots:
    void OnSetZoomArea(QRectF fRectZoomAreaRel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void MoveZoomCentre(const QPointF &widgetPos);

    IZoomImageOwner *m_pOwner;
    Helper::CARGB32Buffer m_PictureBuffer;
    QImage m_Picture;
    QRectF m_PictureRect;
    QRectF m_ZoomArea;
};

class CHistogrammImage : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CHistogrammImage(IZoomImageOwner *owner, QWidget *parent = nullptr);

    // Redraws the histogram of the module's result (update flag 32); false while there is
    // no result or the drawing fails. Throws Helper::CExceptionInvalidParameter for a
    // widget without size.
    bool UpdatePicture();
    const QImage &Picture() const { return m_Picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IZoomImageOwner *m_pOwner;
    Helper::CARGB32Buffer m_PictureBuffer;
    QImage m_Picture;
};

} // namespace ColorModule
