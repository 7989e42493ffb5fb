#pragma once
// The shapes of the geometry painter. One shape is a superellipse (rhombus, ellipse or
// nearly a rectangle) with a centre, two half sizes, an edge sharpness and an intensity;
// it adds to the area where its operator acts (positive) or takes away from it
// (negative). Everywhere the shape travels as eight floats in the order of SGeometryData:
// type, half width, half height, sharpness, exponent, intensity, centre x, centre y, all
// fractions of the image; the type as 1.0 (positive), 2.0 (negative) or 0.0 (empty).
//
// The painter's view owns 32 slots (CGeometry), one per geometry of the position picker;
// a slot's index is the shape's identity towards the picker and the engine.

#include "foundation/Helper/bounded_values.h"

#include <QColor>
#include <QObject>
#include <QPoint>

#include <array>

class CGeometry;
class CGeometryLabel;
class IGeometryPositions;
class QMouseEvent;
class QPainter;

struct SGeometryData {
    enum EType { eGEOMETRY_NONE = 0, eGEOMETRY_POSITIVE = 1, eGEOMETRY_NEGATIVE = 2 };

    int eType = eGEOMETRY_NONE;
    Helper::CBoundedFloat fHalfWidth{0.0f};
    Helper::CBoundedFloat fHalfHeight{0.0f};
    Helper::CBoundedFloat fSharpness{0.0f};
    Helper::CBoundedFloat fExponent{0.0f};
    Helper::CBoundedFloat fIntensity{0.0f};
    Helper::CBoundedFloat fCenterX{0.0f};
    Helper::CBoundedFloat fCenterY{0.0f};

    // Type none and all seven values 0.
    void Reset();
    bool IsUsed() const { return eType != eGEOMETRY_NONE; }
    // The eight floats in record order.
    void ToFloats(float out[8]) const;
};

// An inclusive rectangle in view pixels (right and bottom are the last column and row).
struct SGeometryRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool IsValid() const { return right >= left && bottom >= top; }
};

// One of the eight resize handles of a slot.
struct SGeometryHandle {
    enum EDirection { eDIR_LEFT = 1, eDIR_TOP = 2, eDIR_RIGHT = 4, eDIR_BOTTOM = 8 };

    SGeometryHandle(CGeometry *geometry, int direction) : pGeometry(geometry), iDirection(direction) {}

    void Reset();
    // Placement on the slot's bounding rectangle and visibility.
    void Update();
    // The room to the nearest neighbouring handle, from which the reach follows.
    int GetSpacing() const;
    bool IsNear(QPoint point) const;
    void MouseMove(const QMouseEvent *event);
    void Paint(QPainter &painter) const;

    CGeometry *pGeometry;
    int iDirection;
    bool bVisible = false;
    bool bHovered = false;
    bool bDragging = false;
    QPoint Position;
    QPoint GrabOffset;
};

class CGeometry : public QObject
{
    Q_OBJECT
public:
    enum EState { eSTATE_IDLE = 0, eSTATE_HOVERED = 1, eSTATE_SELECTED = 2, eSTATE_MOVING = 3, eSTATE_RESIZING = 4 };
    enum { eHANDLES = 8 };

    CGeometry(CGeometryLabel *label, int index);

    // State idle, no drag, record emptied, handles reset.
    void Reset();
    // As Reset, then a positive or negative shape centred in the image, half as wide and
    // half as high as the image, elliptic, sharpness 0.5, intensity 1.
    void InitDefault(bool bPositive);
    // As Reset, then the other slot's record.
    void CopyFrom(const CGeometry &other);
    // Geometry m_iIndex of the picker; without a picker the slot stays empty.
    void LoadFromPicker(const IGeometryPositions *picker);
    void StoreToPicker(IGeometryPositions *picker) const;
    // The eight floats into floats 8 * index .. 8 * index + 7 of 256, when the painter
    // shows all shapes or this one is hovered or selected.
    void WriteParams(float *params) const;
    // Positive becomes negative and the other way round; an empty slot stays empty.
    void Invert();

    bool IsUsed() const { return m_Data.IsUsed(); }
    bool IsSelected() const { return m_eState >= eSTATE_SELECTED; }

    // View pixels; zero while the view has no image rectangle.
    QPoint GetCenterPixel() const;
    QPoint GetHalfSizePixel() const;
    SGeometryRect GetBoundingRect() const;
    void SetCenterPixel(QPoint point);
    void SetHalfSizePixel(int dx, int dy);
    void UpdateHandles();

    bool IsCenterHit(QPoint point) const;
    bool IsHit(QPoint point) const;

    void MousePress(const QMouseEvent *event, bool bForced);
    void MouseMove(const QMouseEvent *event);
    void MouseRelease(const QMouseEvent *event);
    void ClearHandleHover();
    // Ends a drag of the body or a handle as a release would, without the write-back
    // signal: the slot stays selected. False when no drag was under way.
    bool EndDrag();

    QColor GetTypeColor() const;
    // The two overlays leave the painter's state as they found it.
    void PaintBoundingRect(QPainter &painter) const;
    void PaintCrossHair(QPainter &painter) const;
    // The bounding rectangle of a hovered, selected or edited shape with the painter set up
    // for the dashed overlays; false (painter untouched) otherwise.
    bool BeginOverlay(QPainter &painter, SGeometryRect *rect) const;
    void PaintCenter(QPainter &painter) const;
    void PaintHandles(QPainter &painter) const;

    const SGeometryData &Data() const { return m_Data; }
    SGeometryData &Data() { return m_Data; }
    int State() const { return m_eState; }
    void SetState(int state) { m_eState = state; }
    int Index() const { return m_iIndex; }
    CGeometryLabel *Label() const { return m_pLabel; }
    const std::array<SGeometryHandle, eHANDLES> &Handles() const { return m_apHandles; }

signals:
    void SigUpdateGeometry();
    void SigSelectionChanged();

private:
    int m_iIndex;
    CGeometryLabel *m_pLabel;
    int m_eState = eSTATE_IDLE;
    QPoint m_DragOffset;
    std::array<SGeometryHandle, eHANDLES> m_apHandles;
    SGeometryData m_Data;
};
