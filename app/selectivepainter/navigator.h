#pragma once
// The selective painter's navigator: a small overview of the whole picture with the part
// the canvas shows marked on it. A click or drag moves the canvas's zoom centre to the
// point under the pointer; a wheel turn zooms the canvas.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/rect_f.h"

#include <QPointF>
#include <QRect>

class CSePa_Radar : public GUI::iCBaseLabel
{
    Q_OBJECT
public:
    explicit CSePa_Radar(QWidget *parent);

    // Empty pixmap, no display rectangle, the whole image marked.
    void Reset();

    // Where the pixmap is drawn: fitted into the area inside the border and centred; null
    // without a pixmap or room.
    void UpdateDisplayRect();
    // The canvas's visible area on the navigator, in widget pixels; all zero while the
    // pixmap is drawn a pixel wide or less.
    QRect GetZoomAreaRect() const;
    // Image-relative; outside 0..1 beside the pixmap, (-1, -1) before the first paint.
    QPointF ToImageRelPos(const QPoint &point) const;

    QRect GetDisplayRect() const { return m_DisplayRect; }
    Helper::CRectF GetZoomArea() const { return m_ZoomArea; }
    bool IsDragging() const { return m_bDragging; }

public slots:
    // Stored only: the window's update pass repaints the navigator.
    void OnSetZoomAera(Helper::CRectF fRectZoomAeraRel);

signals:
    void SigSetZoomCenter(QPointF centre);
    void SigWheel(int delta);
    void SigUpdate(quint32 flags);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bDragging = false;
    QRect m_DisplayRect;
    Helper::CRectF m_ZoomArea = Helper::CRectF(0, 0, 1, 1);
};
