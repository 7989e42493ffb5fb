#pragma once
// The master preview of the RAW module: the selected exposure developed with the current
// values. Over the picture: zoom and panning, the undeveloped exposure while the right
// button is held, a display-only brightness, and two picking modes that take a neutral
// colour or a horizon line from the picture for the value controls.

#include "raw/raw_module_preview_label.h"

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class CRawModule;
struct SRawModuleShortcutKeys;

class CRawModuleImage : public CRawModuleLabel
{
    Q_OBJECT
public:
    enum EMode { eMODE_NORMAL = 0, eMODE_DRAG = 1, eMODE_PICK_COLOR = 2, eMODE_PICK_ROTATE = 3 };

    explicit CRawModuleImage(CRawModule *parent);

    // The view as constructed (zoom, centre, brightness, picking), without pictures.
    void Reset();
    // Drops the picture and the composed frames (after the dialog closed).
    void ClearImages();
    // The module's update: with recalculate a new picture of that exposure is requested;
    // a pending request starts when the thread is free. Refreshes the picking cursor and
    // reports the colour under the mouse.
    void UpdateImage(bool recalculate, int exposureIdx, const SRawModuleData &data);

    float GetZoom() const { return m_fZoom; }
    float GetMaxZoom() const;
    void SetZoom(float zoom);
    void ZoomBy(float factor);
    // Zooms so that `scale` screen pixels show one picture pixel, centred on ptRel (0..1).
    void ZoomTo(QPointF ptRel, float scale);
    // The display gamma (1: none); the picked and reported colours are not affected.
    float GetBrightness() const { return m_fBrightness; }
    void SetBrightness(float brightness) { m_fBrightness = brightness; }
    int GetMode() const { return m_eMode; }
    QPointF GetCenter() const { return m_ptCenter; }
    QRectF GetDrawRect() const { return m_rcImage; }
    int GetRotateValue() const { return m_iRotateValue; }
    int GetRotateMax() const { return m_iRotateMax; }
    // The last paint drew the composition grid.
    bool IsGridDrawn() const { return m_bGridDrawn; }

    void UpdateImageRect();
    // The widget point as a position in the picture, 0..1 inside it; (-1, -1) without one.
    QPointF MapToImage(QPoint pt) const;
    bool IsInImage(QPoint pt) const;
    bool PickColorAt(QColor &color, QPointF ptRel) const;
    void EmitMouseColor();

    static void SetUpShortcuts(CRawModuleImage *image, const SRawModuleShortcutKeys &keys);

    // The picture is fitted into whatever room the window gives: its size must not ask
    // the layout for more.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void SigPickColor(bool bState);
    void SigSetColor(QColor color);
    void SigPickRotate(bool bState);
    void SigSetRotate(int iValue);
    void SigMouseColor(bool bVisible, QColor color);

public slots:
    void OnWheel(int iDelta);
    void OnZoomIn();
    void OnZoomOut();
    void OnPickColor(bool bState);
    void OnPickRotate(bool bState);
    void OnResetZoom();
    void OnAbort();

protected:
    Helper::CGrowingBuffer<ushort> *GetCalcBuffer() override { return &PreviewBuffer(); }
    void ImageChanged(const Helper::SBufferView &view) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize PixmapSize() const;
    void PickColor(QPointF ptRel);
    void StartPickingRotate();
    void PickRotate(QPoint pt);
    int CalcPickedRotate();
    void EndPickColor();
    void EndPickRotate();
    void RefreshPickCursor();
    void DrawImage(QPainter &painter);
    void UpdateBrightnessTable();
    void ApplyBrightness();
    bool DrawGrid(QPainter &painter);
    void DrawCenterLines(QPainter &painter, QColor color);
    void DrawGridLines(QPainter &painter, QColor color, QPoint ptOffset, int iSpacing);
    void DrawRotateSector(QPainter &painter);
    void DrawRotateLine(QPainter &painter);

    CRawModule *m_pModule;
    int m_eMode = eMODE_NORMAL;
    bool m_bOverImage = false;
    bool m_bResetZoom = false;
    bool m_bGridDrawn = false;
    float m_fZoom = 1.0f;
    float m_fBrightness = 1.0f;
    QPointF m_ptCenter = QPointF(0.5, 0.5);
    QSizeF m_szFitRatio = QSizeF(1.0, 1.0);
    QPointF m_ptDrag;
    QRectF m_rcImage;
    QImage m_imgFrame;
    QImage m_imgOverlay;
    int m_iRotateStep = 1;
    int m_iRotateBase = 0;
    int m_iRotateValue = 0;
    int m_iRotateMax = 0;
    int m_iRotateAxis = 0;
    bool m_bRotateInBounds = false;
    QLineF m_lnRotate;
    float m_fLutGamma = 0.0f;
    int m_aBrightnessLut[256] = {};
};
