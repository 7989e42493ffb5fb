#pragma once
// The stencil painter's overview: the whole unchanged image fitted into a small label,
// with the part the working view shows outlined. A press or drag puts the point under the
// mouse at the working view's centre, the wheel zooms the working view; the overview keeps
// no view state of its own.

#include "foundation/GUI/image_labels.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>

class CStencilPainter;

class CStencilPainterRadarLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CStencilPainterRadarLabel(CStencilPainter *painter);

    void UpdateLayout();
    // The image point under pos (x of the width, y of the height; beyond 0..1 in the
    // margins); (-1, -1) while nothing is laid out.
    QPointF ToImageRelPos(const QPoint &pos) const;
    QRectF ToWidgetRect(const QRectF &rectRel) const;
    const QRectF &TargetRect() const { return m_RectTarget; }

signals:
    void SigSetZoomCenter(QPointF);
    void SigWheel(int, QPoint);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kStencilRadarMargin = 3;

    CStencilPainter *m_pPainter;
    bool m_bDragging = false;
    QRectF m_RectContents;
    QRectF m_RectSource;
    QRectF m_RectTarget;
};
