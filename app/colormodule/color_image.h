#pragma once
// The colour wheel in the body of a colour layer: it shows the layer's source selection
// on a hue/saturation wheel (hue 0 red at the top, growing clockwise; saturation 0.1 at
// radius 50, 1 at the rim) and lets the user edit it with the mouse. Two hue spokes bound
// the hue range, two arcs the saturation range, and the sector between them drags as a
// whole. Colours outside the selection are shown darkened.
//
// The layer list drives the widget: on every update of the module it calls
// UpdateHoverPart and ApplyDrag, and with update flag 16 CreateBackgroundImage and
// CreateWheelImage, and repaints when one of them returned true. The wheels of all
// layers share one pixel buffer, so each is shaded again right before it is shown.

#include "foundation/GUI/image_labels.h"

#include <QImage>
#include <QPointF>

struct SColorLayerData;

namespace ColorModule
{

// The layer that owns a wheel: the record the wheel edits, and the module's realtime
// switch (a drag recalculates the result at once when it is on).
class IColorImageOwner
{
public:
    virtual ~IColorImageOwner() = default;
    virtual SColorLayerData &ColorImageLayerData() = 0;
    virtual bool ColorImageRealtime() const = 0;
};

class CColorImage : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    // The wheel parts under the mouse or being dragged.
    enum EPart { ePartNone = 0, ePartHueMin = 1, ePartHueMax = 2, ePartSatMin = 3, ePartSatMax = 4, ePartAll = 5 };

    explicit CColorImage(IColorImageOwner *owner, QWidget *parent = nullptr);
    ~CColorImage() override;

    void Init();
    void Deinit();
    void CleanUp();

    bool UpdateHoverPart();
    bool ApplyDrag();
    bool CreateBackgroundImage();
    // Throws Helper::CExceptionInvalidParameter for a widget without size.
    bool CreateWheelImage();
    bool ShadeWheelImage(float sourceValue);
    // The greyed picture of a disabled wheel is made again at the next paint.
    void InvalidateGreyscale() { m_bGreyscaleValid = false; }

    // The range ends as the wheel sets them (false when the value stays).
    bool SetHueMin(float hue);
    bool SetHueMax(float hue);
    bool SetSatMin(float saturation);
    bool SetSatMax(float saturation);
    bool MoveSelection(float hue, float saturation);

    int HoverPart() const { return m_iHoverPart; }
    int DragPart() const { return m_iDragPart; }
    const QImage &WheelImage() const { return m_WheelImage; }

    // Geometry of the wheel in widget coordinates.
    QPointF Centre() const;
    int RimRadius() const;
    static float HueAngle(float hue); // degrees, counter-clockwise from the positive x axis
    float SatRadius(float saturation) const;
    float RadiusSat(float radius) const;
    QPointF CentreMarker() const;

    static int InstanceCount();
    static int InitCount();
    static const QImage &SharedBaseCircle();

signals:
    void SigUpdate(uint flags);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SColorLayerData &Data() const;
    int WheelSize() const;
    bool WheelViewsSharedBuffer() const;
    float HalfHueWidth() const; // of the current hue range, 0..0.5 turns
    bool IsOnHueSpoke(float hue, float halfWidth) const;
    bool IsOnHueLimit(float halfWidth) const;
    bool IsInHueSector() const;
    bool IsInSatRange() const;
    bool IsOnSatArc(float saturation, float tolerance) const;
    bool IsOnSatLimit(float tolerance) const;
    bool IsInSelection() const;
    void PaintLimits(QPainter &painter);

    IColorImageOwner *m_pOwner;
    bool m_bInitialized = false;
    bool m_bMouseInside = false;
    bool m_bGreyscaleValid = false;
    QPointF m_MousePos;
    int m_iHoverPart = ePartNone;
    int m_iDragPart = ePartNone;
    float m_fAngleOffset = 0.0f;  // degrees
    float m_fLengthOffset = 0.0f; // pixels
    float m_fHalfHueWidth = 0.0f; // degrees
    float m_fHalfSatWidth = 0.0f; // pixels
    QImage m_WheelImage;          // a view on the shared buffer
};

} // namespace ColorModule
