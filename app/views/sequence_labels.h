#pragma once
// The sequence player's two pictures. The frame view shows the player's pair of
// neighbouring images cross-faded, letterboxed inside its border, with the file name of
// the nearer image while the mouse is over the picture or the timeline. The timeline shows
// every image as one film strip with a play head at the player's position; pressing and
// dragging on the strip seeks. Each renders into a grow-only buffer of its own; anything
// that keeps a render from happening leaves the previous picture in place.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/image_buffers.h"

#include <QRectF>

class CSequencePlayer;

class CSequenceImageLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    CSequenceImageLabel(CSequencePlayer *player, QWidget *parent);

    // Renders the player's frame pair and shows it.
    void UpdateImage();
    bool IsFileNameShown() const { return m_bShowFileName; }
    // The caption: the file name of the nearer image of the pair; empty without a pair.
    QString FileNameText() const;
    // Where the picture lies inside the label; empty before the first render.
    QRectF ImageRect() const { return m_ImageRect; }

public slots:
    void OnShowFileName(bool bState);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawFileName(QPainter &painter);

    CSequencePlayer *m_pPlayer;
    bool m_bShowFileName = false;
    QRectF m_ImageRect;
    Helper::CGrowingBuffer<uint> m_Pixels;
};

class CSequenceTimelineLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    CSequenceTimelineLabel(CSequencePlayer *player, QWidget *parent);

    // Rebuilds the film strip when it is marked, then repaints (the play head moves).
    void UpdateTimeline();
    bool IsDragging() const { return m_bDragging; }
    bool IsStripMarked() const { return m_bRebuildStrip; }
    QRectF StripRect() const { return m_StripRect; }
    // The play head's column, -1 without a strip.
    float GetPlayheadX() const;

signals:
    void SigShowFileName(bool bShow);
    void SigSequencePosRel(float fPosRel);

public slots:
    void OnUpdateTimeline();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawPlayhead(QPainter &painter);
    float RelativePosition(float x) const;

    CSequencePlayer *m_pPlayer;
    bool m_bRebuildStrip = false;
    bool m_bDragging = false;
    QRectF m_StripRect;
    Helper::CGrowingBuffer<uint> m_Pixels;
};
