#pragma once
// The picture label of the central image view and the scroll area that holds it. The
// view sizes the label to picture size times zoom; the label draws the picture scaled to
// itself with its overlays, reports the pointer's picture position and colour, turns
// wheel steps into zoom requests and shows a pixel magnifier while the position picker's
// pipette is active. The scroll area scrolls by grab and drag, shows the source picture
// while the right button is held and turns a left double click into fit / 1:1.

#include "views/preview_picture.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

class _QScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit _QScrollArea(QWidget *parent = nullptr);

    // The press that is in progress, read by the label's navigator.
    bool isPressed() const { return m_bPressed; }
    bool isLeftPress() const { return m_bLeftPress; }
    int dragDistanceSquared() const { return m_iDragDistanceSquared; }

signals:
    // Press position minus current position, and the scroll-bar values at the press.
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY, quint32 uiScrollStartX, quint32 uiScrollStartY);
    void sizeUpdated();
    void doubleClick();
    // true while the right button is down.
    void SigSwapImage(bool bOriginal);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_iPressX = 0;
    int m_iPressY = 0;
    int m_iScrollStartX = 0;
    int m_iScrollStartY = 0;
    bool m_bPressed = false;
    int m_iDragDistanceSquared = 0;
    bool m_bLeftPress = false;
};

class _QPreviewLabel : public QLabel
{
    Q_OBJECT
public:
    explicit _QPreviewLabel(_QScrollArea *scrollArea);
    ~_QPreviewLabel() override;

    // Read by the post-processing dock's magnifier lock.
    bool isPointerInside() const { return m_bPointerInside; }

    // The three lines shown while a dock runs through its entries (browse mode 1) or the
    // preset gallery renders (2): title with the progress, hint with dots that grow with
    // it, and the remaining time from the time per step (ms); empty lines are not shown.
    struct SBrowseProgressLines {
        QString title;
        QString hint;
        QString remaining;
    };
    static SBrowseProgressLines browseProgressLines(int mode, float progress, float stepTime);
    QLabel *magnifierWindow() const { return m_pMagnifier; }

signals:
    // Pointer position in picture pixels and the picture's colour there (0xAARRGGBB).
    void moveSignal(QPoint pos, QRgb rgb);
    // The wheel's delta (120 per notch) and the pointer position in picture pixels.
    void wheelZoom(qint32 iDelta, QPoint iPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Picture pixel under a label position; false without a picture.
    bool picturePosition(QPointF labelPos, QPoint &pos);
    bool isPipetteActive() const;
    void updateMagnifier(QPoint pos, QPoint globalPos);

    // The overlays of the paint handler, in drawing order (preview_label_painting.cpp).
    void paintRadiusCircle(QPainter &painter);
    bool paintNavigator(QPainter &painter);
    void paintFilmStrip(QPainter &painter);
    void paintBrowseProgress(QPainter &painter);
    // A label point for a point of the scroll area's viewport.
    QPoint viewPoint(int x, int y) const;
    QSize viewSize() const;

    _QScrollArea *m_pScrollArea;
    QLabel *m_pMagnifier;
    bool m_bPointerInside = false;
    bool m_bNavigator = false;
    int m_iFilmStripCounter = 0;
    QImage m_FilmStrip;
    // The picture at the label's size, kept between paints, and the navigator's thumbnail.
    CPreviewPicture m_Picture;
    QPixmap m_NavigatorThumbnail;
    qint64 m_iNavigatorKey = 0;
};

// What the position picker is doing: 4 while its pipette picks a colour, 0 for a
// position pick, -1 otherwise. The picker writes it; the image view's label reads it.
extern int g_PickerPickMode;
